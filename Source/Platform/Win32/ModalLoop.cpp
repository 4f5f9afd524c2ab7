#include "Platform/Win32/ModalLoop.h"

#include "Platform/Win32/Screen.h"
#include "Platform/Win32/WindowState.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <set>
#include <string>

namespace Win32StandIn {

namespace {

// Between looks at the queue while the tests' manual timer clock runs: moving it does not wake
// the screen. Otherwise the wait ends when something arrives (the person's input, a message
// posted or sent from another thread, a signal's wake-up) or the next timer is due.
constexpr std::chrono::milliseconds kManualClockPollPeriod{10};

std::chrono::steady_clock::time_point NextLook()
{
  auto due = std::chrono::steady_clock::time_point::max();
  if (!NextTimerDueHere(&due) && IsTimerClockManual())
    due = std::chrono::steady_clock::now() + kManualClockPollPeriod;
  return due;
}

// Owners deeper than this are a loop of owners, not a chain.
constexpr int kMostOwners = 64;

// The window, or one it belongs to (its parent, its owner, theirs), was taken away from the screen
// by another program: a menu or box of an editor whose host destroyed the window it was shown in
// would otherwise stay on the screen, with no one to close it.
bool IsTakenAwayWithItsOwner(HWND window)
{
  for (int depth = 0; window != nullptr && depth < kMostOwners; ++depth)
  {
    if (Screen().IsTakenAway(window))
      return true;
    HWND const up = GetParent(window);
    window = up != nullptr ? up : GetWindow(window, GW_OWNER);
  }
  return false;
}

} // namespace

bool RunModalLoop(HWND watched, std::function<bool()> const& done, TModalFilter const& filter)
{
  for (;;)
  {
    if (done())
      return true;
    if (!Screen().Update() || (watched != nullptr && (!IsWindow(watched) || IsTakenAwayWithItsOwner(watched))))
      return false;
    bool handled = false;
    MSG message{};
    while (!done() && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
      handled = true;
      if (message.message == WM_QUIT)
      {
        PostQuitMessage(static_cast<int>(message.wParam));
        return false;
      }
      if (filter && filter(message))
        continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!handled && !done())
      Screen().Wait(NextLook());
  }
}

char const* RegisterModalClass(char const* name, WNDPROC procedure)
{
  static std::mutex lock;
  static std::set<std::string>& registered = *new std::set<std::string>;
  std::lock_guard<std::mutex> guard(lock);
  if (registered.insert(name).second)
  {
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = name;
    RegisterClassA(&windowClass);
  }
  return name;
}

void UseModalFont(HDC dc)
{
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
}

POINT CentredOn(HWND owner, SIZE size)
{
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  RECT around = area;
  if (owner != nullptr)
    GetWindowRect(owner, &around);
  LONG const x = around.left + (around.right - around.left - size.cx) / 2;
  LONG const y = around.top + (around.bottom - around.top - size.cy) / 2;
  return POINT{std::max(area.left, std::min(x, area.right - size.cx)),
               std::max(area.top, std::min(y, area.bottom - size.cy))};
}

} // namespace Win32StandIn
