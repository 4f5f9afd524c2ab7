/*
 * Supplies the default answers for messages a window procedure passes on. DefWindowProcA picks a
 * handler by message; some handlers work on the CWindow record, others send further messages that
 * go through the window's own procedure first. Records are looked up by handle and used only under
 * UserLock, and a missing one gives a neutral result. Handlers that go on to paint or set the
 * cursor copy the handle they need and drop the lock first.
 */
#include "Platform/Win32/WindowState.h"

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32Input.h"
#include "Platform/Win32/User32Paint.h"

#include <algorithm>
#include <cstring>

namespace Win32StandIn {

namespace {

LRESULT HitTest(HWND handle, LPARAM lParam)
{
  // The halves are signed: a screen left of or above the origin gives negative coordinates, and
  // 0xFFFF must read as -1, not 65535.
  POINT const point{static_cast<short>(LOWORD(static_cast<ULONG_PTR>(lParam))),
                    static_cast<short>(HIWORD(static_cast<ULONG_PTR>(lParam)))};
  RECT frame{};
  if (!GetWindowRect(handle, &frame))
    return HTNOWHERE;
  if (point.x < frame.left || point.x >= frame.right || point.y < frame.top || point.y >= frame.bottom)
    return HTNOWHERE;
  POINT client = point;
  RECT clientRect{};
  ScreenToClient(handle, &client);
  GetClientRect(handle, &clientRect);
  if (client.x >= 0 && client.y >= 0 && client.x < clientRect.right && client.y < clientRect.bottom)
    return HTCLIENT;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
    return HTNOWHERE;
  RECT const insets = WindowInsets(*window);
  // WS_CAPTION is made of two style bits, one of them WS_BORDER, so a non-zero test would take a
  // merely bordered window for one with a caption.
  bool const caption = (window->style & WS_CAPTION) == WS_CAPTION;
  // The left inset serves as the border's thickness at the top too: with an inset of 4, the first
  // 4 rows are border and the rest above the client area is caption.
  return caption && client.y < 0 && point.y >= frame.top + insets.left ? HTCAPTION : HTBORDER;
}

LRESULT Print(HWND handle, WPARAM dc, LPARAM flags)
{
  if ((flags & PRF_CHECKVISIBLE) != 0 && !IsWindowVisible(handle))
    return 0;
  // The background goes first, or it would cover what WM_PRINTCLIENT draws.
  if ((flags & PRF_ERASEBKGND) != 0)
    SendMessageA(handle, WM_ERASEBKGND, dc, 0);
  if ((flags & PRF_CLIENT) != 0)
    SendMessageA(handle, WM_PRINTCLIENT, dc, flags);
  return 0;
}

LRESULT EraseBackground(HWND handle, WPARAM dc)
{
  HBRUSH brush = nullptr;
  {
    TUserLock lock(UserLock());
    CWindow const* const window = FindRecord(handle);
    if (window != nullptr)
      brush = window->windowClass->info.hbrBackground;
  }
  // Returning 0 tells the sender that nothing was erased; a class value that is not a brush handle
  // ends here as well.
  if (brush == nullptr || dc == 0 || GetObjectType(brush) != OBJ_BRUSH)
    return 0;
  RECT client{};
  GetClientRect(handle, &client);
  FillRect(reinterpret_cast<HDC>(dc), &client, brush);
  return 1;
}

LRESULT Paint(HWND handle)
{
  PAINTSTRUCT paint{};
  // Nothing is drawn, but the pair is needed: BeginPaint validates the update region, and without
  // that WM_PAINT would keep coming.
  BeginPaint(handle, &paint);
  EndPaint(handle, &paint);
  return 0;
}

// The parent decides first; then the class cursor over the client area.
LRESULT SetCursorOf(HWND handle, WPARAM wParam, LPARAM lParam)
{
  // GetParent can also return the owner of a popup, so the style is tested first. A parent that
  // defaults the message asks its own parent in turn, so the outermost window gets the first say.
  HWND const parent = (GetWindowLongA(handle, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(handle) : nullptr;
  if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != 0)
    return TRUE;
  if (LOWORD(static_cast<ULONG_PTR>(lParam)) != HTCLIENT)
    return FALSE;
  HCURSOR cursor = nullptr;
  {
    TUserLock lock(UserLock());
    CWindow const* const window = FindRecord(handle);
    if (window != nullptr)
      cursor = window->windowClass->info.hCursor;
  }
  if (cursor == nullptr)
    return FALSE;
  SetCursor(cursor);
  return TRUE;
}

LRESULT SetText(HWND handle, LPARAM lParam)
{
  TUserLock lock(UserLock());
  CWindow* const window = FindRecord(handle);
  if (window == nullptr)
    return FALSE;
  char const* const text = reinterpret_cast<char const*>(lParam);
  // Null text is stored as an empty string, since a std::string can't be assigned from a null
  // pointer.
  window->text = text != nullptr ? text : "";
  return TRUE;
}

LRESULT GetText(HWND handle, WPARAM capacity, LPARAM lParam)
{
  char* const buffer = reinterpret_cast<char*>(lParam);
  if (buffer == nullptr || capacity == 0)
    return 0;
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  if (window == nullptr)
  {
    buffer[0] = '\0';
    return 0;
  }
  // The capacity includes the NUL, the returned length doesn't: "Hello" with capacity 4 gives
  // "Hel" and 3.
  std::size_t const length = std::min<std::size_t>(window->text.size(), capacity - 1);
  std::memcpy(buffer, window->text.data(), length);
  buffer[length] = '\0';
  return static_cast<LRESULT>(length);
}

LRESULT GetTextLength(HWND handle)
{
  TUserLock lock(UserLock());
  CWindow const* const window = FindRecord(handle);
  // The NUL is not counted, so a buffer for WM_GETTEXT needs one more byte.
  return window != nullptr ? static_cast<LRESULT>(window->text.size()) : 0;
}

} // namespace

} // namespace Win32StandIn

using namespace Win32StandIn;

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  switch (message)
  {
  case WM_CLOSE:
    DestroyWindow(window);
    return 0;
  case WM_SYSCOMMAND:
    // Windows uses the low four bits of wParam internally, so they are masked off before
    // comparing. Sending WM_CLOSE rather than destroying the window lets its procedure refuse.
    if ((wParam & 0xFFF0) == SC_CLOSE)
      SendMessageA(window, WM_CLOSE, 0, 0);
    return 0;
  case WM_NCHITTEST:
    return HitTest(window, lParam);
  case WM_PRINT:
    return Print(window, wParam, lParam);
  case WM_PAINT:
    return Paint(window);
  case WM_SETCURSOR:
    return SetCursorOf(window, wParam, lParam);
  case WM_MOUSEWHEEL:
    // The wheel climbs to the parent until someone handles it.
    if ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0 && GetParent(window) != nullptr)
      return SendMessageA(GetParent(window), message, wParam, lParam);
    return 0;
  case WM_ERASEBKGND:
    return EraseBackground(window, wParam);
  case WM_SETTEXT:
    return SetText(window, lParam);
  case WM_GETTEXT:
    return GetText(window, wParam, lParam);
  case WM_GETTEXTLENGTH:
    return GetTextLength(window);
  default:
    return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  // Calls the procedure directly on this thread; a null one counts as a message answered with 0.
  return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}
