/*
 * Keeps the pointer to the screen in use and routes clipboard, selection and window queries
 * through it. With no screen set, callers get a null object, so they need not test for null.
 * Clipboard calls reach the screen only on its own thread; otherwise they use texts held here
 * under one lock. The window and timer queries read the shared window state under the user lock.
 */
#include "Platform/Win32/Screen.h"

#include "Platform/Win32/Kernel32.h"
#include "Platform/Win32/WindowState.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>

namespace Win32StandIn {

namespace {

class CNullScreen final : public IScreen
{
public:
  bool IsLive() const override { return false; }
  DWORD GetThreadId() const override { return 0; }
  bool Update() override { return true; }
  void Wait(std::chrono::steady_clock::time_point deadline) override { std::this_thread::sleep_until(deadline); }
  // Nothing to interrupt: Wait here sleeps for its full time.
  void Wake() override {}
};

// Made in place and never destroyed: a screen's destructor asks for it as the screen goes, and
// asking must neither allocate (memory may be short then) nor throw.
IScreen& NullScreen()
{
  alignas(CNullScreen) static unsigned char storage[sizeof(CNullScreen)];
  // Initialising a local static is thread-safe, so simultaneous first callers get the same object.
  static CNullScreen* const screen = new (storage) CNullScreen;
  return *screen;
}

std::atomic<IScreen*> g_screen{nullptr}; // none set

std::mutex g_clipboardLock;
// Allocated and never freed, so they remain usable while other static objects are destroyed at
// exit.
std::string& g_clipboard = *new std::string; // what was copied while no screen shared a clipboard
std::string& g_primary = *new std::string;   // what was selected while no screen shared a selection

} // namespace

IScreen& Screen()
{
  IScreen* const screen = g_screen.load(std::memory_order_acquire);
  return screen != nullptr ? *screen : NullScreen();
}

void SetScreen(IScreen* screen)
{
  // Release here pairs with the acquire in Screen, so a thread that sees the pointer also sees the
  // screen fully built.
  g_screen.store(screen, std::memory_order_release);
}

bool IsScreenLiveHere()
{
  IScreen const& screen = Screen();
  return screen.IsLive() && screen.GetThreadId() == GetCurrentThreadId();
}

std::string ReadClipboardText()
{
  std::string text;
  // On another thread, or when the screen declines, the process's own text answers instead.
  if (IsScreenLiveHere() && Screen().ReadClipboard(text))
    return text;
  std::lock_guard<std::mutex> guard(g_clipboardLock);
  return g_clipboard;
}

void WriteClipboardText(std::string const& text)
{
  {
    // The own copy is written even when a screen takes the text, so reads on other threads find
    // it. The lock ends before the screen is called.
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    g_clipboard = text;
  }
  if (IsScreenLiveHere())
    Screen().WriteClipboard(text);
}

std::string ReadPrimaryText()
{
  std::string text;
  if (IsScreenLiveHere() && Screen().ReadPrimary(text))
    return text;
  std::lock_guard<std::mutex> guard(g_clipboardLock);
  return g_primary;
}

void WritePrimaryText(std::string const& text)
{
  {
    std::lock_guard<std::mutex> guard(g_clipboardLock);
    g_primary = text;
  }
  if (IsScreenLiveHere())
    Screen().WritePrimary(text);
}

std::vector<STopLevelWindow> VisibleTopLevelWindows(DWORD threadId)
{
  std::vector<STopLevelWindow> windows;
  // The lock covers the whole walk, and titles and class names are copied so the result stays
  // usable after it is released.
  TUserLock lock(UserLock());
  for (HWND handle : State().topLevel)
  {
    CWindow const* const window = FindRecord(handle);
    if (window == nullptr || window->state != EWindowState::alive || (window->style & WS_VISIBLE) == 0 ||
        window->queue->threadId != threadId)
      continue;
    RECT const insets = WindowInsets(*window);
    POINT const origin = ClientOriginOnScreen(*window);
    // Insets are taken off both sides: 200 wide with 8 on each gives 184. A window smaller than
    // its insets gives 0, not a negative size.
    LONG const width = std::max<LONG>(0, window->rect.right - window->rect.left - insets.left - insets.right);
    LONG const height = std::max<LONG>(0, window->rect.bottom - window->rect.top - insets.top - insets.bottom);
    windows.push_back(STopLevelWindow{handle, RECT{origin.x, origin.y, origin.x + width, origin.y + height},
                                      window->style, window->exStyle, window->owner, window->text,
                                      window->windowClass != nullptr ? window->windowClass->name : std::string()});
  }
  return windows;
}

bool NextTimerDueHere(std::chrono::steady_clock::time_point* due)
{
  TUserLock lock(UserLock());
  // Under a manual clock this is false without looking at the queue, and due is left as it was.
  return !IsTimerClockManual() && NextTimerDue(*CurrentQueue(), due);
}

} // namespace Win32StandIn
