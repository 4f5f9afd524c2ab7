#pragma once
// Free functions over window handles and widgets: the top-level window, point conversions,
// re-parenting, opacity, cursors, window placement, and the invalidation of transparent sibling
// widgets. The colour lookup, cursor position and message boxes are those of Win32Utilities.h.

#include "Zentu/GUI/GUIObject.h"
#include "Zentu/GUI/Win32Utilities.h"

namespace Zentu {
namespace GUI {

class CWindow;

HWND GetTopLevelWindow(IWidget const& widget);
bool IsInActiveWindow(IWidget const& widget);
// Invalidates, in the transparent framework widgets shown above the widget's window, what
// overlaps rectangle (in the widget's coordinates).
void InvalidateTransparentSiblingsAbove(Core::C2DRectangle const& rectangle, IWidget& widget);
// Framework widgets move by SetParentWidget; other child windows by SetParent. A null child
// changes nothing.
void SetParentWindow(HWND child, HWND parent);
bool IsWindowOpaque(HWND window);
void SetWindowOpacity(HWND window, float opacity);
// Null for a null path (nothing is asked of the system).
HCURSOR LoadCursorFile(char const* path);
void SetCursorIfChanged(HCURSOR cursor);
HCURSOR GetSystemCursorHandle(int index);
bool CreateToolFrame(CWindow& window, HWND owner);
bool IsFrameworkWidget(HWND window);

Core::C2DPoint ClientToScreenPoint(IWidget const& widget, Core::C2DPoint const& point);
Core::C2DPoint ScreenToClientPoint(IWidget const& widget, Core::C2DPoint const& point);
// The top-left corner and the size of the window's rectangle.
Core::C2DPoint GetWindowScreenPosition(HWND window);
Core::C2DPoint GetWindowOuterSize(HWND window);

} // namespace GUI
} // namespace Zentu
