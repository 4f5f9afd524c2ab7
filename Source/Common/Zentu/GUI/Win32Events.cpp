/*
 * Decodes the packed parameters of window messages into points, keys, buttons and sizes. Each
 * answer is worked out from the native event when asked for, and few methods check the message
 * type, so the dispatcher must pick the class that fits the message. Mouse buttons come from the
 * message itself, while modifier keys come from the thread's keyboard state.
 */
#include "Zentu/GUI/Win32Events.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

namespace {

Core::C2DPoint PointOf(LPARAM lParam, Core::C2DPoint const& offset)
{
  auto const value = static_cast<ULONG_PTR>(lParam);
  // The words must be taken as signed, since a captured mouse can be left of or above the client
  // area. An lParam of 0xFFF60014 gives x 20 and y -10; an offset of (5, 5) makes that (25, -5).
  return Core::C2DPoint(int16_t(LOWORD(value)) + offset.x, int16_t(HIWORD(value)) + offset.y);
}

bool ModifierDown(int key)
{
  // The high bit means the key is down; the low bit is the toggle state and is masked out.
  // GetKeyState matches the messages this thread has taken from its queue, not the keyboard at
  // this instant.
  return (GetKeyState(ModifierVirtualKey(key)) & 0x8000) != 0;
}

} // namespace

int ModifierVirtualKey(int key)
{
  switch (key)
  {
  case eKeyAlt:
    return VK_MENU;
  case eKeyShift:
    return VK_SHIFT;
  case eKeyControl:
    return VK_CONTROL;
  default:
    return 0;
  }
}

CWin32NativeEvent::CWin32NativeEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
  : m_message(message), m_wParam(wParam), m_lParam(lParam), m_window(window)
{
}

CWin32NativeEvent::CWin32NativeEvent(INativeEvent const& other)
  : m_message(other.GetMessage()),
    m_wParam(other.GetWParam()),
    m_lParam(other.GetLParam()),
    m_window(other.GetWindowHandle())
{
}

Core::C2DPoint CWin32PositionEvent::GetPosition() const
{
  return PointOf(m_event.GetLParam(), m_offset);
}

Core::C2DPoint CWin32MouseEvent::GetPosition() const
{
  return PointOf(m_event.GetLParam(), m_offset);
}

bool CWin32MouseEvent::IsKeyDown(int key) const
{
  return ModifierDown(key);
}

bool CWin32MouseEvent::IsButtonDown(int button) const
{
  WPARAM const flags = m_event.GetWParam();
  switch (button)
  {
  case eButtonLeft:
    return (flags & MK_LBUTTON) != 0;
  case eButtonRight:
    return (flags & MK_RBUTTON) != 0;
  case eButtonMiddle:
    return (flags & MK_MBUTTON) != 0;
  case eButtonExtra:
    // Either of the two X buttons counts as the extra button.
    return (flags & (MK_XBUTTON1 | MK_XBUTTON2)) != 0;
  default:
    return false;
  }
}

bool CWin32MouseEvent::IsAnyButtonDown() const
{
  return (m_event.GetWParam() & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON | MK_XBUTTON1 | MK_XBUTTON2)) != 0;
}

int CWin32MouseWheelEvent::GetDelta() const
{
  // The signed high word holds the rotation, negative when turned towards the user. Division
  // truncates towards zero: -240 gives -2, and 60 gives 0.
  return int16_t(HIWORD(m_event.GetWParam())) / WHEEL_DELTA;
}

bool CWin32MouseWheelEvent::IsKeyDown(int key) const
{
  return ModifierDown(key);
}

Core::C2DPoint CWin32SizeEvent::GetSize() const
{
  return PointOf(m_event.GetLParam(), Core::C2DPoint());
}

IKeyEvent::EKey CWin32KeyEvent::GetKey() const
{
  // Has to come first, because WM_CHAR carries a character code, not a virtual key. The code of
  // '.' is 0x2E, which the switch would take for VK_DELETE.
  if (m_event.GetMessage() == WM_CHAR)
    return eCharacter;
  switch (int(m_event.GetWParam()))
  {
  case VK_RETURN:
    return eReturn;
  case VK_SPACE:
    return eSpace;
  case VK_TAB:
    return eTab;
  case VK_ESCAPE:
    return eEscape;
  case VK_SHIFT:
    return eShift;
  case VK_MENU:
    return eAlt;
  case VK_UP:
    return eUp;
  case VK_DOWN:
    return eDown;
  case VK_LEFT:
    return eLeft;
  case VK_RIGHT:
    return eRight;
  case VK_PRIOR:
    return ePageUp;
  case VK_NEXT:
    return ePageDown;
  case VK_DELETE:
    return eDelete;
  case VK_BACK:
    return eBackspace;
  default:
    return eOther;
  }
}

char CWin32KeyEvent::GetCharacter() const
{
  return m_event.GetMessage() == WM_CHAR ? char(m_event.GetWParam()) : char(0xFF);
}

bool CWin32KeyEvent::IsKeyDown(int key) const
{
  return ModifierDown(key);
}

int CWin32KeyEvent::GetRepeatCount() const
{
  return LOWORD(static_cast<ULONG_PTR>(m_event.GetLParam()));
}

UINT CWin32HotKeyEvent::GetKey() const
{
  // WM_HOTKEY packs the virtual key above the modifier flags: Ctrl+F5 arrives as 0x00740002, so
  // this answers 0x74 and GetModifiers answers 2.
  return HIWORD(static_cast<ULONG_PTR>(m_event.GetLParam()));
}

UINT CWin32HotKeyEvent::GetModifiers() const
{
  return LOWORD(static_cast<ULONG_PTR>(m_event.GetLParam()));
}

Core::C2DRectangle CWin32OpenEvent::GetCreateRectangle() const
{
  // The structure is only valid while WM_CREATE is being handled; the returned rectangle is a copy
  // and may be kept.
  auto const* create = reinterpret_cast<CREATESTRUCTA const*>(m_event.GetLParam());
  if (create == nullptr)
    return Core::C2DRectangle();
  return Core::C2DRectangle(create->x, create->y, create->cx, create->cy);
}

} // namespace GUI
} // namespace Zentu
