#pragma once
// Where the stand-in's top-level windows are seen and used. Every top-level window and pop-up
// (the editor, dialogs, menus, message boxes, file dialogs, tooltips) reaches a person through
// this one interface: the null screen shows nothing (headless tests), the X11 screen shows each
// window as an X window and turns the person's input into the stand-in's input.
//
// One screen per process at a time, used from the one thread that owns the windows it shows
// (the screen's thread); only Wake may be called from any thread.

#include "Platform/Win32/User32.h"

#include <chrono>
#include <string>
#include <vector>

namespace Win32StandIn {

class IScreen
{
public:
  virtual ~IScreen() = default;

  // Whether a person sees and uses the windows. Modal UI (menus, message boxes, file dialogs)
  // then runs as real windows of the stand-in; without one it answers from the test queues.
  virtual bool IsLive() const = 0;
  // The thread whose windows the screen shows and whose message waits it serves.
  virtual DWORD GetThreadId() const = 0;

  // Presents what changed since the last call and feeds the person's input into the stand-in.
  // The stand-in calls it on the screen's thread before it waits for messages there, so that
  // every message loop (modal ones included) keeps the screen alive. False once the screen is
  // gone (its connection lost or closed from outside).
  virtual bool Update() = 0;
  // Sleeps on the screen's thread until the person acts, Wake is called, or deadline passes.
  virtual void Wait(std::chrono::steady_clock::time_point deadline) = 0;
  // Ends a Wait early; any thread.
  virtual void Wake() = 0;

  // Whether another program took the top-level window's place on the screen away (destroyed the
  // window of its own that the stand-in window was shown in) while the stand-in window lives on.
  virtual bool IsTakenAway(HWND /*window*/) const { return false; }

  // The screen's size in pixels, as it is now; any thread.
  virtual SIZE GetSize() const { return SIZE{1920, 1080}; }
  // The clipboard shared with the person's other programs, on the screen's thread. False when
  // the screen has none; the stand-in then keeps one of its own.
  virtual bool ReadClipboard(std::string& /*text*/) { return false; }
  virtual bool WriteClipboard(std::string const& /*text*/) { return false; }
  // The same for the text last selected (X's PRIMARY selection), which the middle button pastes.
  virtual bool ReadPrimary(std::string& /*text*/) { return false; }
  virtual bool WritePrimary(std::string const& /*text*/) { return false; }
};

// The screen in use; the null screen when none was set. The caller keeps a set screen alive
// until it sets another (or null) in its place.
IScreen& Screen();
void SetScreen(IScreen* screen);

// Whether modal UI should show itself to a person now: a live screen whose thread is the caller.
bool IsScreenLiveHere();

// The text of the clipboard: the screen's when the caller is on its thread, else the process's own.
std::string ReadClipboardText();
void WriteClipboardText(std::string const& text);
// The text last selected, as the clipboard: the screen's or the process's own.
std::string ReadPrimaryText();
void WritePrimaryText(std::string const& text);

// A top-level window as a screen shows it.
struct STopLevelWindow
{
  HWND window = nullptr;
  RECT client{}; // the client area on the screen
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND owner = nullptr;
  std::string title;
  std::string className;
};

// The visible top-level windows of a thread, topmost first.
std::vector<STopLevelWindow> VisibleTopLevelWindows(DWORD threadId);
// When the calling thread's next timer is due; false when it has none (or the tests' manual
// clock runs them).
bool NextTimerDueHere(std::chrono::steady_clock::time_point* due);

} // namespace Win32StandIn
