/*
 * Moves, sizes, stacks, shows and enables windows, and converts between client and screen
 * coordinates. The calls work under UserLock() on the record FindRecord gives for a handle, and
 * fail when there is none. A window's rectangle is relative to its parent's client area, or to the
 * screen for a top-level window, and the client area is that rectangle less the frame insets.
 * Sending a message releases the lock while the window procedure runs, so a record needed
 * afterwards is looked up again.
 */
#include "Platform/Win32/WindowState.h"

#include <algorithm>

namespace Win32StandIn {

namespace {

struct CClientPlace
{
  POINT origin; // in the parent's client area, or on the screen
  SIZE size;
};

// The size is clamped at zero, so a window smaller than its frame has an empty client area, not a
// negative one. With insets of 3 on each side and 22 on top, a 100 by 50 window has a client area
// of 94 by 25.
CClientPlace ClientPlace(CWindow const& window)
{
  RECT const insets = WindowInsets(window);
  RECT const& r = window.rect;
  return CClientPlace{{r.left + insets.left, r.top + insets.top},
                      {std::max<LONG>(0, r.right - r.left - insets.left - insets.right),
                       std::max<LONG>(0, r.bottom - r.top - insets.top - insets.bottom)}};
}

bool IsTopmost(HWND handle)
{
  CWindow const* const window = FindRecord(handle);
  return window != nullptr && (window->exStyle & WS_EX_TOPMOST) != 0;
}

void Reorder(CWindow& window, HWND insertAfter)
{
  std::vector<HWND>& siblings = Siblings(window);
  HWND const handle = window.handle;
  bool const topLevel = window.parent == nullptr;
  // A handle that is no sibling, or the window itself, leaves the order as it was. This must be
  // settled before the window is taken out of the list, or it would drop out for good.
  if (insertAfter != HWND_TOP && insertAfter != HWND_BOTTOM && insertAfter != HWND_TOPMOST &&
      insertAfter != HWND_NOTOPMOST &&
      (insertAfter == handle || std::find(siblings.begin(), siblings.end(), insertAfter) == siblings.end()))
    return;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), handle), siblings.end());
  // The flag is brought up to date before a place is chosen, because the search below depends on
  // it.
  if (topLevel && insertAfter == HWND_TOPMOST)
    window.exStyle |= WS_EX_TOPMOST;
  else if (topLevel && (insertAfter == HWND_NOTOPMOST || insertAfter == HWND_BOTTOM))
    window.exStyle &= ~WS_EX_TOPMOST;
  if (insertAfter == HWND_BOTTOM)
  {
    siblings.push_back(handle);
    return;
  }
  if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST)
  {
    // A top-level window without the topmost flag goes below the topmost ones. With T topmost in
    // the order T, A, B, raising B gives T, B, A.
    auto place = siblings.begin();
    if (topLevel && (window.exStyle & WS_EX_TOPMOST) == 0)
      place = std::find_if(siblings.begin(), siblings.end(), [](HWND h) { return !IsTopmost(h); });
    siblings.insert(place, handle);
    return;
  }
  // The search cannot fail: the check at the top made sure that insertAfter is in the list and is
  // not the window just removed.
  siblings.insert(std::find(siblings.begin(), siblings.end(), insertAfter) + 1, handle);
}

// An asynchronous change to another thread's window is posted, so the caller never waits.
void Notify(TUserLock& lock, CWindow const& window, bool async, UINT message, WPARAM wParam, LPARAM lParam)
{
  if (async && !IsOwnThread(window))
  {
    window.queue->posted.push_back(MSG{window.handle, message, wParam, lParam, TickCount(), {}});
    window.queue->Notify();
    return;
  }
  SendLocked(lock, window.handle, message, wParam, lParam);
}

} // namespace

} // namespace Win32StandIn

using namespace Win32StandIn;

BOOL SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  // Kept for comparison: WM_MOVE and WM_SIZE are sent only when the client area's origin or size
  // really changes.
  CClientPlace const before = ClientPlace(*window);
  RECT& rect = window->rect;
  if ((flags & SWP_NOMOVE) == 0)
  {
    // The far edges shift by the same distance before the near ones are overwritten, which keeps
    // the size. Moving a window with edges 10 and 110 to x = 30 adds 20 to the right edge, giving
    // 30 and 130.
    rect.right += x - rect.left;
    rect.bottom += y - rect.top;
    rect.left = x;
    rect.top = y;
  }
  if ((flags & SWP_NOSIZE) == 0)
  {
    // Measured from the left and top the move above may have set; a negative size counts as zero.
    rect.right = rect.left + std::max(width, 0);
    rect.bottom = rect.top + std::max(height, 0);
  }
  if ((flags & SWP_NOZORDER) == 0)
    Reorder(*window, insertAfter);
  if ((flags & SWP_SHOWWINDOW) != 0)
    window->style |= WS_VISIBLE;
  if ((flags & SWP_HIDEWINDOW) != 0)
  {
    // Must run while the window still counts as shown, so before WS_VISIBLE is cleared.
    InvalidateUncovered(*window);
    window->style &= ~WS_VISIBLE;
  }
  CClientPlace const after = ClientPlace(*window);
  bool const async = (flags & SWP_ASYNCWINDOWPOS) != 0;
  bool const moved = after.origin.x != before.origin.x || after.origin.y != before.origin.y;
  bool const sized = after.size.cx != before.size.cx || after.size.cy != before.size.cy;
  if (moved)
    Notify(lock, *window, async, WM_MOVE, 0, MAKELPARAM(after.origin.x, after.origin.y));
  // The WM_MOVE handler may have destroyed the window; without a record there is no WM_SIZE, but
  // the call still succeeds.
  CWindow const* const still = FindRecord(handle);
  if (sized && still != nullptr)
    Notify(lock, *still, async, WM_SIZE, SIZE_RESTORED, MAKELPARAM(after.size.cx, after.size.cy));
  return TRUE;
}

BOOL MoveWindow(HWND handle, int x, int y, int width, int height, BOOL repaint)
{
  // The null insertAfter equals HWND_TOP, so without SWP_NOZORDER every move would also raise the
  // window.
  return SetWindowPos(handle, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND handle)
{
  return SetWindowPos(handle, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Returns whether the window was shown before, not whether the call worked. Every command except
// SW_HIDE just shows the window, and asking for the state it already has sends nothing.
BOOL ShowWindow(HWND handle, int command)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  bool const was = (window->style & WS_VISIBLE) != 0;
  bool const show = command != SW_HIDE;
  if (was == show)
    return was ? TRUE : FALSE;
  SendLocked(lock, handle, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // The style is changed only after the handler has run, on a record looked up again, so a window
  // destroyed by WM_SHOWWINDOW is left alone and other style changes made by the handler are kept.
  CWindow* const still = FindRecord(handle);
  if (still == nullptr)
    return was ? TRUE : FALSE;
  if (!show)
    InvalidateUncovered(*still);
  still->style = show ? (still->style | WS_VISIBLE) : (still->style & ~WS_VISIBLE);
  return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND handle)
{
  TUserLock lock(UserLock());
  CWindow const* window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  // A window counts as visible only if its ancestors are shown too; the walk ends at the first
  // parent without a record.
  for (; window != nullptr; window = FindRecord(window->parent))
    if ((window->style & WS_VISIBLE) == 0)
      return FALSE;
  return TRUE;
}

BOOL EnableWindow(HWND handle, BOOL enable)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  bool const wasDisabled = (window->style & WS_DISABLED) != 0;
  // Nothing is sent when the window is already in the requested state. The result tells whether it
  // was disabled before the call.
  if (wasDisabled == (enable == FALSE))
    return wasDisabled ? TRUE : FALSE;
  // Unlike in ShowWindow, the style changes first, so the WM_ENABLE handler already sees the new
  // state. The record is not touched after the send.
  window->style = enable ? (window->style & ~WS_DISABLED) : (window->style | WS_DISABLED);
  SendLocked(lock, handle, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND handle)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  return window != nullptr && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL GetWindowRect(HWND handle, RECT* rect)
{
  if (rect == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  POINT offset{0, 0};
  if (CWindow const* const parent = FindRecord(window->parent))
    offset = ClientOriginOnScreen(*parent);
  *rect = RECT{window->rect.left + offset.x, window->rect.top + offset.y, window->rect.right + offset.x,
               window->rect.bottom + offset.y};
  return TRUE;
}

BOOL GetClientRect(HWND handle, RECT* rect)
{
  if (rect == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  CClientPlace const place = ClientPlace(*window);
  *rect = RECT{0, 0, place.size.cx, place.size.cy};
  return TRUE;
}

BOOL ClientToScreen(HWND handle, POINT* point)
{
  if (point == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  POINT const origin = ClientOriginOnScreen(*window);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND handle, POINT* point)
{
  if (point == nullptr)
    return FALSE;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  POINT const origin = ClientOriginOnScreen(*window);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

// Does the reverse of ClientPlace: grows a client rectangle to the window that holds it. For
// WS_CAPTION without a menu, 0, 0, 200, 100 becomes -3, -22, 203, 103.
BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
  if (rect == nullptr)
    return FALSE;
  RECT const insets = FrameInsets(style, exStyle, menu != FALSE);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL menu)
{
  return AdjustWindowRectEx(rect, style, menu, 0);
}
