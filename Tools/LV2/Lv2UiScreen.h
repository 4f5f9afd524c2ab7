#pragma once

// The X display the editors of an LV2 host are shown on. The process has one stand-in screen,
// bound to the thread that shows its windows: the plug-in's UI thread (CUiThread), which opens it
// when it starts and closes it when it ends. Another thread asking while it is open gets none.

#include "Platform/X11/X11Screen.h"

#include <memory>
#include <string>

namespace WavelornLV2 {

class CUiScreen
{
public:
  // The calling thread's screen, opened when it has none. Null, with a message, when no display
  // opens or the screen is another thread's.
  static std::shared_ptr<CUiScreen> Acquire(std::string& error);

  ~CUiScreen();
  CUiScreen(const CUiScreen&) = delete;
  CUiScreen& operator=(const CUiScreen&) = delete;

  Win32StandIn::CX11Screen& Get() { return m_screen; }

private:
  CUiScreen() = default;

  Win32StandIn::CX11Screen m_screen;
};

} // namespace WavelornLV2
