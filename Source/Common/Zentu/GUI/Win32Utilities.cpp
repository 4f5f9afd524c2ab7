/*
 * Ties framework objects to window handles and reads or changes a window's style, text, place,
 * stacking and opacity. An object pointer travels in a small global memory block hung on the
 * window as a named property, so setting, getting and removing must use the same name. Removal has
 * to happen while the window still exists, because it is what frees the block. The geometry
 * helpers build on one another: the screen rectangle feeds the parent-relative one, which in turn
 * feeds the relative moves. Whether a window counts as a child is decided by its WS_CHILD style
 * bit.
 */
#include "Zentu/GUI/Win32Utilities.h"

#include "Platform/Win32/Kernel32.h"

#include <vector>

namespace Zentu {
namespace GUI {

char const* const kWidgetProperty = "_CWidgetBase::Ptr_";
char const* const kWindowProperty = "_CWindowBase::Ptr_";

namespace {

// With SWP_NOMOVE and SWP_NOSIZE set, SetWindowPos ignores its position and size arguments, so the
// callers pass zeros.
constexpr UINT kZOrderFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

// A RECT holds edges, with right and bottom exclusive, so the differences are the extent: (10, 20,
// 110, 70) becomes x 10, y 20, width 100, height 50.
Core::C2DRectangle FromRect(RECT const& r)
{
  return Core::C2DRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

void ShowMessage(HWND owner, char const* text, char const* caption, UINT icon)
{
  // MessageBoxA runs its own message loop and returns only after the user has dismissed the box,
  // so messages can reach other windows of the thread meanwhile.
  MessageBoxA(owner, text, caption, MB_OK | icon);
}

} // namespace

void* GetWin32Property(HWND window, char const* name)
{
  HANDLE const block = GetPropA(window, name);
  if (block == nullptr)
    return nullptr;
  void* object = nullptr;
  // The block is movable, so its handle is not an address; it has to be locked before the pointer
  // in it can be read.
  if (void* const* slot = static_cast<void* const*>(GlobalLock(block)))
  {
    object = *slot;
    GlobalUnlock(block);
  }
  return object;
}

void SetWin32Property(HWND window, char const* name, void* object)
{
  // Checked before the allocation, so that no block is made for a handle that cannot hold it.
  if (!IsWindow(window))
    return;
  // Pointer-sized, not the 4 bytes of a 32-bit build.
  HGLOBAL const block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(void*));
  if (void** const slot = static_cast<void**>(GlobalLock(block)))
  {
    *slot = object;
    GlobalUnlock(block);
  }
  // Setting a name a second time replaces its block. SetPropA alone would overwrite the old handle
  // and leave nothing to free it by.
  HANDLE const previous = RemovePropA(window, name);
  if (previous != nullptr)
    GlobalFree(previous);
  SetPropA(window, name, block);
}

void RemoveWin32Property(HWND window, char const* name)
{
  // RemovePropA hands back the stored handle, or null when the name is not there, so a second
  // removal does nothing.
  HANDLE const block = RemovePropA(window, name);
  if (block != nullptr)
    GlobalFree(block);
}

bool HasWin32Style(HWND window, DWORD style)
{
  // Every bit of the mask must be present. WS_CAPTION is two bits, so a window with WS_BORDER
  // alone does not have it.
  return window != nullptr && (DWORD(GetWindowLongA(window, GWL_STYLE)) & style) == style;
}

void SetWin32Style(HWND window, DWORD style, bool on)
{
  if (window == nullptr)
    return;
  DWORD const old = DWORD(GetWindowLongA(window, GWL_STYLE));
  // Bits outside the mask keep their value in both directions.
  SetWindowLongA(window, GWL_STYLE, LONG_PTR(on ? old | style : old & ~style));
}

bool HasWin32ExStyle(HWND window, DWORD style)
{
  return window != nullptr && (DWORD(GetWindowLongA(window, GWL_EXSTYLE)) & style) == style;
}

void SetWin32ExStyle(HWND window, DWORD style, bool on)
{
  if (window == nullptr)
    return;
  DWORD const old = DWORD(GetWindowLongA(window, GWL_EXSTYLE));
  SetWindowLongA(window, GWL_EXSTYLE, LONG_PTR(on ? old | style : old & ~style));
}

Core::CCharString GetWin32WindowText(HWND window)
{
  int const length = GetWindowTextLengthA(window);
  // The buffer starts zeroed, so a failing read yields an empty string. For a length of 5 it has 7
  // bytes, which leaves room for the terminator.
  std::vector<char> buffer(std::size_t(length) + 2, '\0');
  GetWindowTextA(window, buffer.data(), int(buffer.size()));
  return Core::CCharString(buffer.data());
}

void SetWin32WindowText(HWND window, char const* text)
{
  SetWindowTextA(window, text);
}

void ShowWin32Window(HWND window, bool show)
{
  // SW_SHOWNORMAL also activates the window and restores it when it is minimized or maximized.
  ShowWindow(window, show ? SW_SHOWNORMAL : SW_HIDE);
}

void EnableWin32Window(HWND window, bool enable)
{
  EnableWindow(window, enable ? TRUE : FALSE);
}

void FocusWin32Window(HWND window)
{
  ::SetFocus(window);
}

void DestroyWin32Window(HWND window)
{
  DestroyWindow(window);
}

void MoveWin32WindowToTop(HWND window)
{
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kZOrderFlags);
}

void MoveWin32WindowTopMost(HWND window, bool topMost)
{
  SetWindowPos(window, topMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, kZOrderFlags);
}

void MoveWin32WindowAfter(HWND window, HWND after)
{
  // The window lands directly behind the given one in the z-order.
  SetWindowPos(window, after, 0, 0, 0, 0, kZOrderFlags);
}

Core::C2DRectangle GetWin32WindowScreenRect(HWND window)
{
  RECT r{};
  if (window == nullptr || !GetWindowRect(window, &r))
    return Core::C2DRectangle();
  return FromRect(r);
}

Core::C2DRectangle GetWin32WindowRectInParent(HWND window)
{
  Core::C2DRectangle rect = GetWin32WindowScreenRect(window);
  // A top-level rectangle stays in screen coordinates. This matches MoveWindow, which takes parent
  // client coordinates for a child and screen coordinates otherwise.
  if (!HasWin32Style(window, WS_CHILD))
    return rect;
  POINT corner{rect.x, rect.y};
  ScreenToClient(GetParent(window), &corner);
  rect.x = corner.x;
  rect.y = corner.y;
  return rect;
}

Core::C2DRectangle GetWin32ClientArea(HWND window)
{
  RECT client{};
  RECT frame{};
  if (window == nullptr || !GetClientRect(window, &client) || !GetWindowRect(window, &frame))
    return Core::C2DRectangle();
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  // GetClientRect reports left and top as 0, so right and bottom are already the size. With the
  // frame at (100, 100) and the client origin at (108, 131) on screen, the area starts at (8, 31).
  return Core::C2DRectangle(origin.x - frame.left, origin.y - frame.top, client.right, client.bottom);
}

Core::C2DPoint GetWin32ClientSize(HWND window)
{
  RECT client{};
  if (window == nullptr || !GetClientRect(window, &client))
    return Core::C2DPoint();
  return Core::C2DPoint(client.right, client.bottom);
}

void MoveWin32WindowBy(HWND window, Core::C2DPoint const& offset)
{
  if (window == nullptr || (offset.x == 0 && offset.y == 0))
    return;
  // MoveWindow needs a full rectangle, so the present size is passed back unchanged.
  Core::C2DRectangle const rect = GetWin32WindowRectInParent(window);
  MoveWindow(window, rect.x + offset.x, rect.y + offset.y, rect.width, rect.height, TRUE);
}

void MoveWin32ChildWindowBy(HWND window, Core::C2DPoint const& offset)
{
  if (HasWin32Style(window, WS_CHILD))
    MoveWin32WindowBy(window, offset);
}

void SetWin32ClientSize(HWND window, Core::C2DPoint const& size)
{
  if (window == nullptr)
    return;
  RECT r{0, 0, size.x, size.y};
  if (!HasWin32Style(window, WS_CHILD))
    AdjustWindowRectEx(&r, DWORD(GetWindowLongA(window, GWL_STYLE)), FALSE, DWORD(GetWindowLongA(window, GWL_EXSTYLE)));
  // AdjustWindowRectEx grows the rectangle outwards, so left and top turn negative and the
  // differences give the outer size. A 200 by 100 client with 8 pixels at the sides and bottom and
  // 31 on top becomes (-8, -31, 208, 108), that is 216 by 139.
  SetWindowPos(window, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

HWND GetTopLevelWin32Window(HWND window)
{
  // GetParent returns the owner for an owned popup, so the style is tested before each step; the
  // climb stops at the dialog and does not run on to its owner.
  while (window != nullptr && HasWin32Style(window, WS_CHILD))
    window = GetParent(window);
  return window;
}

Core::C2DPoint GetCursorScreenPosition()
{
  POINT p{};
  GetCursorPos(&p);
  return Core::C2DPoint(p.x, p.y);
}

Graphics::CRGBColor GetSystemColor(int kind)
{
  if (kind < 0 || kind > 2)
    return Graphics::CRGBColor(0, 0, 0);
  DWORD const c = GetSysColor(kind == 0 ? COLOR_WINDOWTEXT : COLOR_WINDOW);
  // A COLORREF keeps red in the lowest byte: 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
  return Graphics::CRGBColor(uint8_t(c & 0xFF), uint8_t((c >> 8) & 0xFF), uint8_t((c >> 16) & 0xFF));
}

void SetWin32WindowOpacity(HWND window, float opacity)
{
  // The conversion truncates: 0.5 gives 127 and 0.999 gives 254, which still needs layering, while
  // 1.0 gives 255 and drops it.
  int const alpha = int(opacity * 255.0f);
  if (alpha >= 255)
  {
    SetWin32ExStyle(window, WS_EX_LAYERED, false);
    return;
  }
  // The style comes first, since SetLayeredWindowAttributes fails on a window that is not layered.
  SetWin32ExStyle(window, WS_EX_LAYERED, true);
  SetLayeredWindowAttributes(window, 0, BYTE(alpha < 0 ? 0 : alpha), LWA_ALPHA);
}

void ShowErrorMessage(HWND owner, char const* text, char const* caption)
{
  ShowMessage(owner, text, caption, MB_ICONERROR);
}

void ShowWarningMessage(HWND owner, char const* text, char const* caption)
{
  ShowMessage(owner, text, caption, MB_ICONWARNING);
}

void ShowInformationMessage(HWND owner, char const* text, char const* caption)
{
  ShowMessage(owner, text, caption, MB_ICONINFORMATION);
}

} // namespace GUI
} // namespace Zentu
