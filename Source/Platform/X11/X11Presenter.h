#pragma once
// Shows a top-level window of the Win32 stand-in on a real X11 display, and feeds the X pointer
// and keyboard into the stand-in's input as a person at its screen would act: moves and clicks
// at the matching screen point, the wheel, keys, and a rest of the pointer (for hovering).
// The X window shows the stand-in window's client area at its size, follows its size and title,
// and is redrawn from the window's backing store whenever that changed. Closing the X window
// ends the presentation; the stand-in window itself is left to its owner.
//
// A presenter lives on the thread that owns the stand-in window and is pumped by it.

#include "Platform/Win32/User32.h"

#include <chrono>
#include <memory>
#include <string>

namespace Win32StandIn {

class CX11Presenter
{
public:
  CX11Presenter();
  ~CX11Presenter();
  CX11Presenter(const CX11Presenter&) = delete;
  CX11Presenter& operator=(const CX11Presenter&) = delete;

  // Connects to the display (null: the one $DISPLAY names). False, with a message, when there
  // is no display to connect to or it cannot show true colour.
  bool Open(const char* displayName, std::string& error);
  // Shows window's client area in a new X window; false without a display or a live window.
  bool Show(HWND window);
  // Forwards the queued X input, then redraws what changed. False once the X window was
  // closed or the stand-in window is gone.
  bool Pump();
  // Waits until X input arrives or the timeout passes.
  void WaitForInput(std::chrono::milliseconds timeout);

  // The X window's id (0 before Show).
  unsigned long GetXWindow() const;
  // The pictures drawn into the X window so far.
  long GetFramesDrawn() const;

private:
  struct SState;
  std::unique_ptr<SState> m_state;
};

} // namespace Win32StandIn
