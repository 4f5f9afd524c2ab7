#pragma once

// Properties of the widgets, layout cells and skin window a skin builds, published in the skin
// model as parameters under "<id>.<name>" (the window's under fixed names), so that links,
// formulas and widgets of the skin can read and drive them. A property is created only when the
// skin uses its identifier; an absent or empty id publishes nothing. Each function returns the
// result of the model's add (false for a duplicate identifier, which the model logs), true when
// nothing was published; the functions that publish several properties stop at the first failure.
// Owners must outlive the model's wrappers or the model must disconnect them first.

namespace Zentu {
namespace GUI {
class CLightWidgetLayoutCell;
class CWidgetLayoutCell;
class IObject;
class IWidgetBase;
} // namespace GUI
namespace Layout {
class CGroupLayoutCell;
class IGroupLayoutCell;
class ILayoutOptions;
} // namespace Layout

namespace SkinEngine {

class ISkinModel;
class ISkinWindow;

// Ranges of the published margins and spacing, from the element's min_/max_ attributes.
struct CLayoutPropertyRanges
{
  int minHMargin = -100;
  int maxHMargin = 100;
  int minVMargin = -100;
  int maxVMargin = 100;
  int minSpacing = -100;
  int maxSpacing = 100;
};

// "mouse_over" (read-only), "focus" and "opacity"; each follows the widget's own event.
bool PublishMouseOver(ISkinModel& model, const char* id, GUI::IWidgetBase& widget);
bool PublishFocus(ISkinModel& model, const char* id, GUI::IObject& object);
bool PublishOpacity(ISkinModel& model, const char* id, GUI::IObject& object);

// "h_align", "v_align" and "flex" of a cell's options in its parent.
bool PublishAlignmentProperties(ISkinModel& model, const char* id, Layout::ILayoutOptions& options);
// "h_margin", "v_margin", "internal_h_align", "internal_v_align" and "display" of a group.
bool PublishGroupProperties(ISkinModel& model, const char* id, Layout::IGroupLayoutCell& group,
                            const CLayoutPropertyRanges& ranges);
// "layout_type" and "spacing" of a row, column or stack.
bool PublishLayoutTypeProperties(ISkinModel& model, const char* id, Layout::CGroupLayoutCell& group,
                                 const CLayoutPropertyRanges& ranges);

// "visible": whether a widget's cell shows its widget.
bool PublishWidgetCellVisible(ISkinModel& model, const char* id, GUI::CWidgetLayoutCell& cell);
bool PublishWidgetCellVisible(ISkinModel& model, const char* id, GUI::CLightWidgetLayoutCell& cell);

// "window.opacity" (default the opacity the skin gave) and "window.loaded" (read-only, follows
// the loaded event).
bool PublishWindowProperties(ISkinModel& model, ISkinWindow& window, float opacity);

} // namespace SkinEngine
} // namespace Zentu
