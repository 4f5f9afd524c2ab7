/*
 * Answers size, position, visibility, focus and parenting calls for a native widget. Size and
 * position getters ask the live window while m_handle is set and fall back on the stored members
 * otherwise, so they also answer before creation. SetSize and SetPosition store the value and
 * adjust an existing window as well, whereas SetEnabled and SetVisible only change a flag and
 * notify. Several methods branch on IsChildWindow, because a child is measured by its outer
 * rectangle and a top-level window by its client area.
 */
#include "Zentu/GUI/WidgetRoot.h"

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/GUI/WidgetIterator.h"
#include "Zentu/GUI/Win32Utilities.h"

#include <algorithm>

namespace Zentu {
namespace GUI {

CWidgetRoot::CWidgetRoot() = default;

CWidgetRoot::~CWidgetRoot()
{
  delete m_cursor;
}

bool CWidgetRoot::IsChildWindow() const
{
  return HasWin32Style(m_handle, WS_CHILD);
}

Core::C2DPoint CWidgetRoot::RequestedSize() const
{
  return Core::C2DPoint(m_width == CW_USEDEFAULT ? 0 : m_width, m_height == CW_USEDEFAULT ? 0 : m_height);
}

void CWidgetRoot::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  m_enableEvent.Notify();
}

Core::C2DPoint CWidgetRoot::GetSize() const
{
  if (m_handle == nullptr)
    return RequestedSize();
  if (IsChildWindow())
  {
    Core::C2DRectangle const rect = GetWin32WindowScreenRect(m_handle);
    return Core::C2DPoint(rect.width, rect.height);
  }
  return GetWin32ClientSize(m_handle);
}

void CWidgetRoot::SetSize(Core::C2DPoint const& size)
{
  m_width = size.x;
  m_height = size.y;
  // With a window, GetSize reads the window and not the members just stored, so this compares the
  // old size with the new one.
  if (m_handle != nullptr && GetSize() != size)
  {
    // Each branch must set the measure that GetSize reads back. Asking a framed top-level window
    // for 200 by 100 makes its client area that size and the whole window larger.
    if (IsChildWindow())
      SetWindowPos(m_handle, nullptr, 0, 0, size.x, size.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    else
      SetWin32ClientSize(m_handle, size);
  }
}

HWND CWidgetRoot::GetOwnerWindowHandle() const
{
  return GetTopLevelWin32Window(m_handle);
}

void CWidgetRoot::SetVisible(bool visible)
{
  if (visible == m_visible)
    return;
  m_visible = visible;
  m_visibleEvent.Notify();
}

bool CWidgetRoot::IsShown() const
{
  return m_handle != nullptr && IsWindowVisible(m_handle);
}

void CWidgetRoot::SetPosition(Core::C2DPoint const& position)
{
  // Must be worked out before the members change: without a window GetPosition returns them, and
  // with one it overwrites them.
  bool const moves = m_handle != nullptr && position != GetPosition();
  m_x = position.x;
  m_y = position.y;
  if (moves)
    SetWindowPos(m_handle, nullptr, position.x, position.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWidgetRoot::MoveBy(Core::C2DPoint const& offset)
{
  if (m_handle != nullptr)
  {
    MoveWin32WindowBy(m_handle, offset);
    return;
  }
  m_x += offset.x;
  m_y += offset.y;
}

Core::C2DPoint CWidgetRoot::GetPosition() const
{
  if (m_handle != nullptr)
  {
    Core::C2DRectangle const rect = IsChildWindow() ? GetWin32WindowRectInParent(m_handle) : Core::C2DRectangle();
    m_x = rect.x;
    m_y = rect.y;
  }
  return Core::C2DPoint(m_x, m_y);
}

void CWidgetRoot::BringToFront()
{
  MoveWin32WindowToTop(m_handle);
}

// Dropping the focus is limited to a window that holds it, so SetFocus(false) on one widget cannot
// take the focus from another. The leading :: reaches the Win32 function that this method's name
// hides.
void CWidgetRoot::SetFocus(bool focus)
{
  if (m_handle == nullptr)
    return;
  if (focus)
    ::SetFocus(m_handle);
  else if (HasFocus())
    ::SetFocus(nullptr);
}

bool CWidgetRoot::HasFocus() const
{
  return m_handle != nullptr && ::GetFocus() == m_handle;
}

void CWidgetRoot::SetOpacity(float opacity)
{
  opacity = std::min(1.0f, std::max(0.0f, opacity));
  // Done before the equality test, so a window created after the value was stored still receives
  // it when the same opacity is set again.
  if (m_handle != nullptr && !IsChildWindow())
    SetWin32WindowOpacity(m_handle, opacity);
  if (opacity == m_opacity)
    return;
  m_opacity = opacity;
  InvalidateAll();
  m_opacityEvent.Notify();
}

bool CWidgetRoot::HitTest(Core::C2DPoint const& point) const
{
  if (m_handle == nullptr)
    return false;
  // The message takes screen coordinates.
  POINT screen{point.x, point.y};
  ClientToScreen(m_handle, &screen);
  // The window procedure decides the answer. MAKELPARAM keeps the low 16 bits of each coordinate,
  // so -5 travels as 0xFFFB and reads as -5 again when taken as a signed word.
  return SendMessageA(m_handle, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) != HTTRANSPARENT;
}

void CWidgetRoot::InvalidateAll()
{
  if (m_handle != nullptr && IsShown())
    Invalidate(GetClientArea());
}

void CWidgetRoot::SetCursor(ICursor const* cursor)
{
  delete m_cursor;
  m_cursor = cursor != nullptr ? cursor->Clone() : nullptr;
}

void CWidgetRoot::Destroy()
{
  HWND const handle = m_handle;
  if (handle != nullptr)
    DestroyWindow(handle);
  // Cleared only after DestroyWindow returns, because that call sends the destruction messages
  // synchronously and their handlers may still ask for the handle. A second Destroy then does
  // nothing.
  m_handle = nullptr;
}

Core::C2DPoint CWidgetRoot::GetClientSize() const
{
  return m_handle != nullptr ? GetWin32ClientSize(m_handle) : RequestedSize();
}

Core::C2DRectangle CWidgetRoot::GetClientArea() const
{
  if (m_handle != nullptr)
    return GetWin32ClientArea(m_handle);
  return Core::C2DRectangle(Core::C2DPoint(), RequestedSize());
}

IWidget* CWidgetRoot::GetParentWidget() const
{
  // The style test matters because GetParent answers the owner, not a parent, for an owned popup.
  return IsChildWindow() ? WidgetFromHandle(GetParent(m_handle)) : nullptr;
}

void CWidgetRoot::SetParentWidget(IWidget& parent)
{
  if (IsChildWindow())
    SetParent(m_handle, parent.GetHandle());
}

Containers::IIterator<IWidget>* CWidgetRoot::CreateChildIterator() const
{
  // The caller owns the new iterator.
  return new CWidgetIterator(const_cast<CWidgetRoot&>(*this));
}

void CWidgetRoot::PlaceAbove(IWidget& widget)
{
  if (m_handle == nullptr || widget.GetHandle() == nullptr)
    return;
  // The window just above the target becomes the one to insert after. With A, B, C from top to
  // bottom, placing C above B finds A and gives A, C, B. If the target is already topmost there is
  // none, and HWND_TOP is used.
  HWND const above = GetWindow(widget.GetHandle(), GW_HWNDPREV);
  if (above == m_handle)
    return;
  MoveWin32WindowAfter(m_handle, above != nullptr ? above : HWND_TOP);
}

bool CWidgetRoot::IsTabStop() const
{
  return HasWin32Style(m_handle, WS_TABSTOP);
}

void CWidgetRoot::SetTabStop(bool tabStop)
{
  SetWin32Style(m_handle, WS_TABSTOP, tabStop);
}

Core::C2DPoint CWidgetRoot::GetPositionInParent() const
{
  if (m_handle == nullptr)
    return Core::C2DPoint(m_x, m_y);
  Core::C2DRectangle const rect = GetWin32WindowRectInParent(m_handle);
  return Core::C2DPoint(rect.x, rect.y);
}

Core::C2DPoint CWidgetRoot::GetScreenPosition() const
{
  if (m_handle == nullptr)
    return Core::C2DPoint(m_x, m_y);
  Core::C2DRectangle const rect = GetWin32WindowScreenRect(m_handle);
  return Core::C2DPoint(rect.x, rect.y);
}

} // namespace GUI
} // namespace Zentu
