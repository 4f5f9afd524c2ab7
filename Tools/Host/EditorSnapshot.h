#pragma once

// The plug-in's editor opened in a host window while the host renders, and its pixels saved as
// a PNG file once a number of display periods went by after the audio.

#include "HostWindow.h"

#include <memory>
#include <string>

namespace WavelornHost {

class CEditorSnapshot
{
public:
  CEditorSnapshot() = default;
  ~CEditorSnapshot();
  CEditorSnapshot(const CEditorSnapshot&) = delete;
  CEditorSnapshot& operator=(const CEditorSnapshot&) = delete;

  // Opens the process's editor in a new host window; false when either cannot be had.
  bool Open(CEffectProcess& process);
  // Lets the editor's window handle what is queued (call after each block).
  void AfterBlock();
  // Runs the window for periods display periods of periodMs each, then writes its pixels. False
  // when the window went away, the run was interrupted or the file could not be written.
  bool Save(const std::string& path, int periods, int periodMs);

private:
  std::unique_ptr<CHostWindow> m_window;
};

} // namespace WavelornHost
