#pragma once

// Where a skin's widgets go. A windowless widget becomes a light child of the current light
// parent, or, without one, in a skin that is not in light mode, or when its element asks for a
// system widget, the root of a light-widget adapter with a native window of its own. Every
// widget gets a layout cell in the current layout group and becomes the parent of its element's
// children; native windows are queued and made when the widgets are built.

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
}
namespace GUI {
class CLightWidget;
class CLightWidgetAdapter;
class CLightWidgetLayoutCell;
class CWidgetLayoutCell;
class ICreatableWidget;
class ILightWidget;
class IWidget;
} // namespace GUI

namespace SkinEngine {

class CSkinUIElementsHandler;

// The size an element gives its widget. An unset dimension follows the widget's content.
struct SWidgetSize
{
  int width = 0;
  int height = 0;
  bool widthUnset = true;
  bool heightUnset = true;
  // Whether the layout cell takes the size as its fixed size.
  bool apply = true;
};

// width and height as integers within the pixel bounds; unset when absent or not a number.
SWidgetSize ReadWidgetSize(const Containers::IConstNamedAttributes& attributes);

// Hosts widget (owned by the skin model from now on, and only then are the builder's widget
// captures listed with the skin) as described above, applies the common widget attributes and
// mouse_sensitive (default mouseSensitive) and pushes it as the parent of the children. False
// when the common attributes or the layout cell failed; the widget is placed and pushed anyway,
// so the element's end stays balanced.
bool CreateWidgetContainer(CSkinUIElementsHandler& builder, const Containers::IConstNamedAttributes& attributes,
                           GUI::CLightWidget* widget, bool mouseSensitive, const SWidgetSize& size);
// An invisible, mouse-sensitive widget: width and height where given (0 otherwise), an unset
// one left to the layout; then as CreateWidgetContainer.
bool PlaceClickArea(CSkinUIElementsHandler& builder, GUI::CLightWidget* widget,
                    const Containers::IConstNamedAttributes& attributes);

// A window-backed widget (a 3D view, an edit box; owned by the caller): its cell, its queued
// window, its registration as native widget; pushed as the native parent of the children.
bool PlaceNativeWidget(CSkinUIElementsHandler& builder, GUI::ICreatableWidget& widget,
                       const Containers::IConstNamedAttributes& attributes, const SWidgetSize& size);
// The adapter that hosts a system widget: as above, without the registration, and pushed with
// its root light widget so that the children become light children inside it.
bool PlaceAdaptedWidget(CSkinUIElementsHandler& builder, GUI::CLightWidgetAdapter& adapter,
                        const Containers::IConstNamedAttributes& attributes, const SWidgetSize& size);

// The layout cell of a widget (layout_type, margins, spacing, its group attributes), added to the
// current group and pushed as the current group; publishes "<id>.visible". Null when a
// publication failed (the cell stays in the layout).
GUI::CWidgetLayoutCell* CreateWidgetLayoutCell(CSkinUIElementsHandler& builder, GUI::IWidget& widget,
                                               const Containers::IConstNamedAttributes& attributes,
                                               const SWidgetSize& size);
GUI::CLightWidgetLayoutCell* CreateLightWidgetLayoutCell(CSkinUIElementsHandler& builder, GUI::ILightWidget& widget,
                                                         const Containers::IConstNamedAttributes& attributes,
                                                         const SWidgetSize& size);

} // namespace SkinEngine
} // namespace Zentu
