#pragma once
// The stand-in's screen on a real X11 display. Every visible top-level window of the screen's
// thread is an X window of its client size at its screen point: pop-ups (menus, tooltips) are
// override-redirect, owned windows (dialogs) transient for their owner's X window, and modal
// (_NET_WM_STATE_MODAL) while their owner is disabled. X windows
// come, move, show, hide and go as the stand-in windows do (a window manager frames a window
// round the client's place, and a window the stand-in places is moved where that frame, title
// bar first, lies on the screen), show what the stand-in drew (only
// the rectangles it damaged, through shared memory where the server offers it) and feed the
// pointer and keyboard into the stand-in's input as a person at its screen would act.
//
// Every X window names its program (WM_CLASS), its kind (_NET_WM_WINDOW_TYPE: normal, dialog,
// pop-up menu, tooltip) and, unless it is a pop-up, its fixed size: no resizing or maximising,
// and no title bar for a tool window. Keys type what the
// keyboard's own layout gives (through the input method when there is one), and the modifiers
// held are those the server tells with each pointer and key event, let go when the keyboard
// leaves the screen's windows (wherever a person let go of them); the stand-in's
// clipboard is X's CLIPBOARD selection, and the text last selected in it X's PRIMARY. The
// screen's size follows the root window's.
//
// The stand-in's active window has the keyboard: without a window manager the screen sets the X
// focus to it (and the pointer entering an enabled window activates it); a window manager is
// asked to activate it and decides.
//
// The screen reads and flushes the X connection only when something came or was sent: an idle
// program sleeps in Wait without touching it.
//
// Closing an X window (the window manager's close, or the X window destroyed by another client)
// sends WM_CLOSE to its stand-in window, which decides; a disabled window (the owner of a modal
// dialog) ignores the close. A lost connection ends the screen: Update
// answers false from then on.
//
// A top-level window may instead be embedded in another program's X window (a plug-in's editor
// in a host's window): its X window is a child of that one, placed by that program, with no
// window manager's hints but its fixed size; the stand-in window follows where it is on the
// screen, its dialogs are transient for the other program's top-level window (the one a window
// manager manages, as the window is placed when each dialog opens), and a click in it
// takes the keyboard. It is an XEmbed client: the click also asks the embedder above it for its
// keyboard focus, and while the embedder gives it that focus the keys it hands on are the
// window's. The wheel turned over it makes it the active window first, so that the
// notch goes where the pointer is. Its X window destroyed by the other program closes nothing
// but the windows it owns: they leave the screen and are told to close.

#include "Platform/Win32/Screen.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace Win32StandIn {

class CX11Screen final : public IScreen
{
public:
  using TClock = std::chrono::steady_clock;
  // Called on every Update; answers when it next wants one (it is due again at that time).
  using TPacer = std::function<TClock::time_point()>;

  CX11Screen();
  ~CX11Screen() override;
  CX11Screen(const CX11Screen&) = delete;
  CX11Screen& operator=(const CX11Screen&) = delete;

  // Connects to the display (null: the one $DISPLAY names) for the calling thread's windows.
  // False, with a message, when there is no display or it cannot show true colour.
  bool Open(const char* displayName, std::string& error);
  // The screen lives in another program's process (a plug-in's editor in a host): the program's
  // own X connections keep their error handlers, which come back when the screen goes. Before Open.
  void SetGuest();
  // Shows the top-level window, from when it shows, as a child of the other program's X window
  // at its origin. Before the window shows.
  void Embed(HWND window, unsigned long parentXWindow);
  // The program's instance and class names that every X window carries (WM_CLASS); set before
  // the first window shows. By default the program's file name for both.
  void SetWindowClass(std::string instanceName, std::string className);

  bool IsLive() const override;
  DWORD GetThreadId() const override;
  bool Update() override;
  void Wait(TClock::time_point deadline) override;
  void Wake() override;
  SIZE GetSize() const override;
  bool IsTakenAway(HWND window) const override;
  bool ReadClipboard(std::string& text) override;
  bool WriteClipboard(const std::string& text) override;
  bool ReadPrimary(std::string& text) override;
  bool WritePrimary(const std::string& text) override;

  void SetPacer(TPacer pacer);
  // Whether the connection to the display was lost.
  bool IsLost() const;

  // The X window that shows a stand-in window (0 when none does).
  unsigned long GetXWindow(HWND window) const;
  // Updates that sent pixels, and the pixels sent, so far.
  long GetFramesPresented() const;
  long long GetPixelsSent() const;
  // Whether pixels go through shared memory.
  bool UsesSharedMemory() const;

private:
  struct SState;
  std::unique_ptr<SState> m_state;
};

} // namespace Win32StandIn
