/*
 * Builds the push button, toggle and menu button for a capture parameter, each in an image form
 * and an invisible form. A begin handler creates its widget on the model's missing parameter,
 * queues the binding to the real one, applies the control configuration and then places the
 * widget. Image forms must load their images before placement, because their size is read back
 * from the widget; invisible forms are placed as click areas instead. Failures are gathered in
 * flags and returned at the end, so a bad attribute does not stop the remaining steps.
 */
#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamDropDownList.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamSwitches.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIImageReaders.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <memory>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;

// The size is fitted after the images are in the catalog, and callers run this before
// PlaceAtOwnSize, which reads the resulting widget size.
void LoadPushableImages(CSkinUIElementsHandler& builder, const Attributes& attributes,
                        Widgets::CPushableImageWidgetGraphics& graphics)
{
  ApplyImageStates(builder.GetImageSource(), attributes, graphics.GetCatalog());
  graphics.FitSizeToImages();
}

// The image forms take the size of their images: the element gives no width or height.
bool PlaceAtOwnSize(CSkinUIElementsHandler& builder, GUI::CLightWidget* widget, const Attributes& attributes)
{
  // The measured size is passed as if the element had given it: a 40 by 18 widget yields width 40
  // and height 18, both marked as set. The casts drop any fraction.
  SWidgetSize size;
  size.width = static_cast<int>(widget->GetSize().x);
  size.height = static_cast<int>(widget->GetSize().y);
  size.widthUnset = false;
  size.heightUnset = false;
  return CreateWidgetContainer(builder, attributes, widget, true, size);
}

// Only the word "false" turns wrapping off.
bool ReadLoop(const Attributes& attributes)
{
  return !IsWord(attributes, "loop", "false");
}

// Unlike the toggle and the menu button, this widget draws from a strip of images_count pictures,
// so it sets up its knob graphics directly instead of using LoadPushableImages.
bool OnBeginImageParamButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* button = new Widgets::CGUIImageParamButton(builder.GetModel().GetMissingParam());
  builder.GetBindings().WritableParam(button->GetControl(), attributes);
  Widgets::CParamKnobGraphics& graphics = button->GetKnobGraphics();
  int count = 2;
  // The literal 2 is repeated so that a failed read gives 2 whatever ReadInt left in count;
  // images_count="5" gives 5.
  graphics.SetImagesCount(ReadInt(attributes, "images_count", count) ? count : 2);
  graphics.SetHorizontalStrip(IsWord(attributes, "image_orientation", "horizontal"));
  button->SetLoop(ReadLoop(attributes));
  const bool configured = ApplyControlConfigAttributes(builder, button->GetControl(), attributes, "");
  // Count and orientation are already set when the strip is loaded, and UpdateSize follows both,
  // so the size read by PlaceAtOwnSize reflects all three.
  ApplyImageStates(builder.GetImageSource(), attributes, {"image"}, kPushableImageStates, graphics);
  graphics.UpdateSize();
  graphics.Update();
  const bool pushed = ExposePushedState(attributes, builder, button->GetPushableState());
  // Placement stands first in the chain so that short-circuiting cannot skip it: the widget is
  // placed even when configured or pushed is false, and the handler still returns false.
  return PlaceAtOwnSize(builder, button, attributes) && configured && pushed;
}

// With no images to measure, the area comes from PlaceClickArea, and no pushed state is published,
// so the result rests on placement and configuration alone.
bool OnBeginInvisibleParamButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* button = new Widgets::CGUIInvisibleParamButton(builder.GetModel().GetMissingParam());
  builder.GetBindings().WritableParam(button->GetControl(), attributes);
  button->SetLoop(ReadLoop(attributes));
  const bool configured = ApplyControlConfigAttributes(builder, button->GetControl(), attributes, "");
  return PlaceClickArea(builder, button, attributes) && configured;
}

// Configuring before binding is equivalent to the buttons' reverse order: WritableParam only
// queues the connection, so the control still holds the missing parameter during either call.
bool OnBeginImageParamToggleSwitch(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* toggle = new Widgets::CGUIImageParamToggleSwitch(builder.GetModel().GetMissingParam());
  const bool configured = ApplyControlConfigAttributes(builder, toggle->GetControl(), attributes, "");
  builder.GetBindings().WritableParam(toggle->GetControl(), attributes);
  LoadPushableImages(builder, attributes, toggle->GetImageGraphics());
  const bool pushed = ExposePushedState(attributes, builder, toggle->GetPushableState());
  return PlaceAtOwnSize(builder, toggle, attributes) && configured && pushed;
}

// Differs from the image toggle in having neither pictures nor a published pushed state;
// configuration and binding are the same.
bool OnBeginInvisibleParamToggleSwitch(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* toggle = new Widgets::CGUIInvisibleParamToggleSwitch(builder.GetModel().GetMissingParam());
  const bool configured = ApplyControlConfigAttributes(builder, toggle->GetControl(), attributes, "");
  builder.GetBindings().WritableParam(toggle->GetControl(), attributes);
  return PlaceClickArea(builder, toggle, attributes) && configured;
}

// The control configuration and the value texts of a menu button's action, then its binding;
// the configuration's result.
bool ConfigureMenuAction(CSkinUIElementsHandler& builder, const Attributes& attributes,
                         Widgets::CDropDownListButtonAction& action)
{
  // Held back rather than returned at once, so a menu whose configuration fails still gets its
  // value format and its binding.
  const bool configured = ApplyControlConfigAttributes(builder, action.GetControl(), attributes, "");
  builder.GetModelFactory().ParseValueFormat(attributes, action.GetTextViewer().GetConverter());
  builder.GetBindings().WritableParam(action.GetControl(), attributes);
  return configured;
}

// The parameter side lives in the drop-down action and the pictures in the image graphics, so each
// is set up through its own accessor before the widget is measured and placed.
bool OnBeginImageParamMenuButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* menu = new Widgets::CGUIImageParamDropDownList(builder.GetModel().GetMissingParam());
  const bool configured = ConfigureMenuAction(builder, attributes, menu->GetDropDownAction());
  LoadPushableImages(builder, attributes, menu->GetImageGraphics());
  const bool pushed = ExposePushedState(attributes, builder, menu->GetPushedState());
  return PlaceAtOwnSize(builder, menu, attributes) && configured && pushed;
}

// Shares ConfigureMenuAction with the image form, so a change to the menu's attributes there
// reaches both.
bool OnBeginInvisibleParamMenuButton(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  auto* menu = new Widgets::CGUIInvisibleParamDropDownList(builder.GetModel().GetMissingParam());
  const bool configured = ConfigureMenuAction(builder, attributes, menu->GetDropDownAction());
  return PlaceClickArea(builder, menu, attributes) && configured;
}

// Records the parameter's identifier as used without creating a widget. It reads the unprefixed
// param_id, the same attribute the begin handlers bind. It returns true even when the attribute is
// absent, leaving that report to the linking pass.
bool OnPrePassParam(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("param_id"));
  return true;
}

} // namespace

// Every element here ends as a widget and shares the pre-pass handler. A new parameter button
// needs that handler too, or its param_id is not recorded as used.
void AddButtonElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"IMAGE_PARAM_BUTTON", &OnBeginImageParamButton, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement({"INVISIBLE_PARAM_BUTTON", &OnBeginInvisibleParamButton, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"IMAGE_PARAM_TOGGLE_SWITCH", &OnBeginImageParamToggleSwitch, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"INVISIBLE_PARAM_TOGGLE_SWITCH", &OnBeginInvisibleParamToggleSwitch, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement({"IMAGE_PARAM_MENU_BUTTON", &OnBeginImageParamMenuButton, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"INVISIBLE_PARAM_MENU_BUTTON", &OnBeginInvisibleParamMenuButton, EElementEnd::kWidget, &OnPrePassParam});
}

} // namespace SkinEngine
} // namespace Zentu
