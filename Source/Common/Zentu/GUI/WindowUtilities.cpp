/*
 * Answers questions about windows and widgets, and changes their parent, opacity, cursor or frame.
 * Functions given a plain HWND first ask CWidgetBase::FromHandle whether a framework widget stands
 * behind it; if so the widget does the work, otherwise the Win32 call or helper does. The geometry
 * functions convert between client and screen coordinates, and no state is kept here.
 */
#include "Zentu/GUI/WindowUtilities.h"

#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/GUI/WidgetBase.h"
#include "Zentu/GUI/Window.h"

#include "Platform/Win32/ImageFiles.h"

namespace Zentu {
namespace GUI {

namespace {

Core::C2DRectangle Offset(Core::C2DRectangle rect, Core::C2DPoint const& by)
{
  rect.x += by.x;
  rect.y += by.y;
  return rect;
}

} // namespace

HWND GetTopLevelWindow(IWidget const& widget)
{
  return GetTopLevelWin32Window(widget.GetHandle());
}

bool IsInActiveWindow(IWidget const& widget)
{
  HWND const top = GetTopLevelWindow(widget);
  // Without the null test, a widget with no top-level window would count as active whenever the
  // calling thread has no active window, since both handles would be null.
  return top != nullptr && top == GetActiveWindow();
}

// Siblings are compared in screen coordinates, the one system they share. For example, (10, 10,
// 50, 50) in a widget at (100, 100) becomes (110, 110, 50, 50); a sibling at (140, 90) sized 100 x
// 100 overlaps it in (140, 110, 20, 50), and is invalidated in its own (0, 20, 20, 50).
void InvalidateTransparentSiblingsAbove(Core::C2DRectangle const& rectangle, IWidget& widget)
{
  Core::C2DRectangle const screen = Offset(rectangle, widget.GetScreenPosition());
  // GW_HWNDPREV steps upwards in the z-order, so siblings below the widget are not visited.
  for (HWND sibling = GetWindow(widget.GetHandle(), GW_HWNDPREV); sibling != nullptr;
       sibling = GetWindow(sibling, GW_HWNDPREV))
  {
    IWidget* const above = IsWindowVisible(sibling) ? CWidgetBase::FromHandle(sibling) : nullptr;
    if (above == nullptr)
      continue;
    Core::C2DRectangle const area = GetWin32WindowScreenRect(sibling);
    Core::C2DRectangle const overlap = Core::C2DRectangle::Intersect(screen, area);
    if (overlap.width > 0 && overlap.height > 0 && above->IsTransparent())
      above->InvalidateRect(Offset(overlap, Core::C2DPoint(-area.x, -area.y)), false);
  }
}

void SetParentWindow(HWND child, HWND parent)
{
  if (child == nullptr)
    return;
  IWidget* const childWidget = CWidgetBase::FromHandle(child);
  IWidget* const parentWidget = CWidgetBase::FromHandle(parent);
  // Both ends must be widgets for SetParentWidget. SetParent does not change window styles, so a
  // window without WS_CHILD is left where it is.
  if (childWidget != nullptr && parentWidget != nullptr)
    childWidget->SetParentWidget(*parentWidget);
  else if (HasWin32Style(child, WS_CHILD))
    SetParent(child, parent);
}

bool IsWindowOpaque(HWND window)
{
  if (IWidget* widget = CWidgetBase::FromHandle(window))
    return !widget->IsTransparent();
  return !HasWin32ExStyle(window, WS_EX_LAYERED);
}

void SetWindowOpacity(HWND window, float opacity)
{
  if (IWidget* widget = CWidgetBase::FromHandle(window))
    widget->SetOpacity(opacity);
  else
    SetWin32WindowOpacity(window, opacity);
}

HCURSOR LoadCursorFile(char const* path)
{
  if (path == nullptr)
    return nullptr;
  // Zero sizes with LR_DEFAULTSIZE give the system's cursor size. Without LR_SHARED the cursor
  // belongs to the caller, who frees it with DestroyCursor.
  return static_cast<HCURSOR>(LoadImageA(nullptr, path, IMAGE_CURSOR, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

void SetCursorIfChanged(HCURSOR cursor)
{
  if (GetCursor() != cursor)
    SetCursor(cursor);
}

HCURSOR GetSystemCursorHandle(int index)
{
  return CResourcesManager::GetSystemCursorHandle(index);
}

bool CreateToolFrame(CWindow& window, HWND owner)
{
  return window.CreateFrame(owner, WS_EX_TOOLWINDOW);
}

bool IsFrameworkWidget(HWND window)
{
  return CWidgetBase::FromHandle(window) != nullptr;
}

Core::C2DPoint ClientToScreenPoint(IWidget const& widget, Core::C2DPoint const& point)
{
  POINT converted{point.x, point.y};
  ClientToScreen(widget.GetHandle(), &converted);
  return Core::C2DPoint(converted.x, converted.y);
}

Core::C2DPoint ScreenToClientPoint(IWidget const& widget, Core::C2DPoint const& point)
{
  POINT converted{point.x, point.y};
  ScreenToClient(widget.GetHandle(), &converted);
  return Core::C2DPoint(converted.x, converted.y);
}

Core::C2DPoint GetWindowScreenPosition(HWND window)
{
  Core::C2DRectangle const rect = GetWin32WindowScreenRect(window);
  return Core::C2DPoint(rect.x, rect.y);
}

Core::C2DPoint GetWindowOuterSize(HWND window)
{
  Core::C2DRectangle const rect = GetWin32WindowScreenRect(window);
  return Core::C2DPoint(rect.width, rect.height);
}

} // namespace GUI
} // namespace Zentu
