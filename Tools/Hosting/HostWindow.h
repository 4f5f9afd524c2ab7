#pragma once

// The host's window for a plug-in's view: a top-level window whose port the host library hands
// to the effect process, sized to the view and following its size. Lives on the thread that
// creates it (the host's user-interface thread), which must also pump it.

#include "Platform/RTAS/CustomView.h"
#include "Platform/RTAS/EffectProcess.h"
#include "Platform/Win32/User32.h"

#include <string>

namespace WavelornHost {

class CHostWindow
{
public:
  // A window of its own with a frame (--show), or a bare one that another program's window holds
  // (a plug-in's editor in an LV2 host).
  enum class EFrame
  {
    kFramed,
    kBare,
  };

  explicit CHostWindow(const std::string& title, EFrame frame = EFrame::kFramed);
  // Detaches the view, then destroys the window.
  ~CHostWindow();
  CHostWindow(const CHostWindow&) = delete;
  CHostWindow& operator=(const CHostWindow&) = delete;

  // Null when the window could not be created.
  HWND GetWindow() const { return m_window; }

  // Opens the process's view, gives the window's client area the view's size, hands the
  // window's port to the process and shows the window. The process must outlive the attachment.
  // False without a window.
  bool Attach(CEffectProcess& process);
  // Takes the port back from the process; without a window the process closes its editor.
  void Detach();
  bool IsAttached() const { return m_process != nullptr; }

  // Handles a bounded slice of what the thread's queue holds (the rest waits for the next call),
  // and follows a change of the view's size. False once the window is gone (closed by the user
  // or the plug-in).
  bool Pump();
  // Follows a change of the view's size, for a thread whose own loop handles the messages. False
  // once the window is gone.
  bool Follow();

private:
  void FitToView(const SRect16& rect);

  DWORD m_style;
  HWND m_window = nullptr;
  GrafPort m_port;
  CEffectProcess* m_process = nullptr;
  int m_viewChanges = 0;
};

} // namespace WavelornHost
