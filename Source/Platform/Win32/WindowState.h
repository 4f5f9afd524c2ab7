#pragma once
// Inside of the user32 stand-in: classes, windows and thread queues. Every field is read and
// written under UserLock(); window procedures are always called with the lock released.

#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Win32StandIn {

using TUserLock = std::unique_lock<std::mutex>;
std::mutex& UserLock();

struct CNoCaseLess
{
  using is_transparent = void; // looks up by view, without copying the name
  bool operator()(std::string_view a, std::string_view b) const;
};

// A name passed as text or as an integer atom (MAKEINTATOM), as a key to look up: no copy of
// the text is made.
class CNameView
{
public:
  explicit CNameView(char const* name);
  CNameView(CNameView const&) = delete;
  CNameView& operator=(CNameView const&) = delete;
  operator std::string_view() const { return m_view; }

private:
  char m_atom[16] = {};
  std::string_view m_view;
};

// Names compared without case (ASCII letters), as CNoCaseLess orders them.
bool NoCaseEqual(std::string_view a, std::string_view b);

// The properties of a window: a few names, looked up on every message a widget handles, so a
// short list compared by length first beats a tree compared letter by letter.
class CPropertyList
{
public:
  // Null when the name has no data.
  HANDLE Get(std::string_view name) const;
  void Set(std::string_view name, HANDLE data);
  // The data the name had, null when it had none.
  HANDLE Remove(std::string_view name);

private:
  std::vector<std::pair<std::string, HANDLE>> m_entries;
};

struct CWindowClass
{
  WNDCLASSA info{};
  std::string name;
  std::string menuName;
  ATOM atom = 0;
  int windows = 0;
};

struct CThreadQueue;
struct CPaintState;  // Paint.cpp
struct CScrollState; // ScrollBar.cpp

struct CSentMessage
{
  HWND window = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<CThreadQueue> sender;
};

struct CTimer
{
  HWND window = nullptr;
  UINT_PTR id = 0;
  std::chrono::milliseconds period{0};
  std::chrono::steady_clock::time_point due;
  TIMERPROC procedure = nullptr;
};

// The message queue of one thread. Its owner waits on wake; senders wake it with a message.
struct CThreadQueue
{
  DWORD threadId = 0;
  bool alive = true;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<CSentMessage>> sent;
  std::vector<CTimer> timers;
  bool quit = false;
  int quitCode = 0;
  bool newInput = false; // something arrived since the queue was last looked at
  std::condition_variable wake;
  UINT_PTR nextThreadTimerId = 0x7FFF0000;

  void Notify()
  {
    newInput = true;
    wake.notify_all();
    // The screen's thread may be waiting on the screen rather than on wake.
    IScreen& screen = Screen();
    if (screen.GetThreadId() == threadId)
      screen.Wake();
  }
};

// The calling thread's queue, made on first use.
std::shared_ptr<CThreadQueue> const& CurrentQueue();

enum class EWindowState
{
  alive,
  destroying, // WM_DESTROY sent, WM_NCDESTROY not yet
};

struct CWindow
{
  HWND handle = nullptr;
  std::shared_ptr<CWindowClass> windowClass;
  std::shared_ptr<CThreadQueue> queue;
  EWindowState state = EWindowState::alive;
  WNDPROC procedure = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  LONG_PTR userData = 0;
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  bool hasMenu = false;
  HWND parent = nullptr; // null for top-level windows
  HWND owner = nullptr;
  std::vector<HWND> children; // z-order, topmost first
  RECT rect{};                // in the parent's client area, or on the screen
  std::string text;
  std::vector<unsigned char> extra; // cbWndExtra
  CPropertyList properties;
  std::shared_ptr<CPaintState> paint;   // surface and update region, made on first need
  std::shared_ptr<CScrollState> scroll; // the two scroll bars, made on first need
};

struct CUserState
{
  std::map<std::string, std::shared_ptr<CWindowClass>, CNoCaseLess> classes;
  ATOM nextAtom = 0xC000;
  std::unordered_map<HWND, std::unique_ptr<CWindow>> windows;
  std::vector<HWND> topLevel; // z-order, topmost first
  ULONG_PTR nextHandle = 0x10000;
};

CUserState& State();
// By name or by integer atom; null when not registered. The system control classes are
// registered at their first lookup.
std::shared_ptr<CWindowClass> FindClass(char const* name);
// Registers the system class of that name (lock held); null for other names.
std::shared_ptr<CWindowClass> RegisterSystemClassLocked(std::string const& name);
CWindow* FindRecord(HWND handle); // null for unknown handles
std::vector<HWND>& Siblings(CWindow const& window);
bool IsOwnThread(CWindow const& window);

// Frame thickness on each side (left, top, right, bottom) for the given styles.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu);
RECT WindowInsets(CWindow const& window);
POINT ClientOriginOnScreen(CWindow const& window);

// Calls the window's procedure on this thread, or hands the message to the owner thread and
// waits. Takes the lock held and returns with it held.
LRESULT SendLocked(TUserLock& lock, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Handles the messages other threads sent to this thread's queue.
void HandleSentMessages(TUserLock& lock, CThreadQueue& queue);
// Drops what the window left in its queue and answers the senders still waiting on it.
void ForgetQueuedMessages(CWindow const& window);
// Posts the messages ahead of everything waiting in the window's queue: the characters
// TranslateMessage makes of a key come before the keys typed after it.
bool PostAhead(HWND window, std::vector<MSG> const& messages);
// Runs call on the window's thread, from any thread: queued like a posted message and run where
// that thread's loop dispatches it. False (call dropped) when the window is gone.
bool PostCall(HWND window, std::function<void()> call);
// Whether a message passes the filters of PeekMessageA / GetMessageA.
bool PassesFilter(HWND messageWindow, UINT message, HWND filterWindow, UINT filterMin, UINT filterMax);
// Timers of the queue: the earliest due one that passes the filters, turned into WM_TIMER.
bool TakeDueTimer(CThreadQueue& queue, HWND filterWindow, UINT filterMin, UINT filterMax, bool remove, MSG* message);
bool NextTimerDue(CThreadQueue const& queue, std::chrono::steady_clock::time_point* due);
// The timers' clock: the steady clock, or the manual clock of the tests.
std::chrono::steady_clock::time_point TimerNow();
bool IsTimerClockManual();
bool IsTimerProcedure(CThreadQueue const& queue, HWND window, UINT_PTR id, LPARAM procedure);
DWORD TickCount();
// A WM_PAINT for the first window of the queue that passes the filters and needs painting.
bool TakePaintMessage(CThreadQueue& queue, HWND filterWindow, UINT filterMin, UINT filterMax, MSG* message);
// A shown child about to be hidden or destroyed (lock held): what it covered of its parent is
// erased and painted again.
void InvalidateUncovered(CWindow const& window);
// After a top-level window is destroyed (lock not held): when it was active or held the focus,
// its owner is activated and gets back the focus it had before.
void HandOverInput(HWND gone, HWND owner);
// Keys go to the window (null: to the focus again) whatever has the focus.
void GrabKeyboard(HWND window);
// The range, page and position of one of the window's scroll bars (lock held); zeros when it
// never had any.
SCROLLINFO ScrollBarLocked(CWindow const& window, int bar);
// Removes the window's record; its thread's queue no longer knows it.
void EraseWindow(HWND handle);

} // namespace Win32StandIn
