/*
 * Builds the image-based knob, slider, meter and linear meter that a skin asks for, and registers
 * their four tags with the elements handler. Each begin handler creates its widget on the model's
 * placeholder parameter, binds it to the one the attributes name, applies configuration and
 * images, then passes it to Place. The order matters: Place reads the widget's size, so the
 * catalogs must be filled and the graphics' sizes updated before it runs. Configuration failures
 * are kept in flags and returned at the end, so the widget is still placed when one occurs.
 */
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamMeter.h"
#include "Zentu/DataModel/GUIWidgets/LinearParamSlider.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageCatalog.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIImageReaders.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"

#include <memory>
#include <string>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
namespace Widgets = DataModel::GUIWidgets;

// The slider's widget states: disabled, normal, focus, mouse over.
const SImageState kSliderStates[] = {{nullptr, GUI::IWidgetBase::eNormal},
                                     {"_disabled", GUI::IWidgetBase::eDisabled},
                                     {"_hover", GUI::IWidgetBase::eMouseOver},
                                     {"_focus", GUI::IWidgetBase::eFocus}};
// Meters know two states where sliders know four: there is no hover or focus entry, and the state
// values come from InactiveWidget rather than IWidgetBase.
const SImageState kMeterStates[] = {{nullptr, DataModel::GUIWidgets::InactiveWidget::eActive},
                                    {"_disabled", DataModel::GUIWidgets::InactiveWidget::eInactive}};

// pixel_range: -1, like a value that is no number, keeps the widget's own.
template <class TWidget>
void ApplyPixelRange(const Attributes& attributes, TWidget& widget)
{
  // The -1 passed as fallback doubles as the "not given" mark tested below; other results, 0
  // included, go to the widget.
  const int pixels = ReadPixelsOr(attributes, "pixel_range", -1);
  if (pixels != -1)
    widget.SetPixelRange(pixels);
}

// Places the widget at the size its images give, replaced by width and height where given and
// sizable.
bool Place(CSkinUIElementsHandler& builder, GUI::CLightWidget* widget, const Attributes& attributes, bool sizable)
{
  // The incoming attributes are const, so the changed width and height go into a copy that also
  // carries the remaining attributes to AddLightWidget.
  Containers::CNamedAttributes sized;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
  names->First();
  values->First();
  // Names and values come from two separate iterators, so both must advance together for a name to
  // stay with its value; the loop stops when either one is done.
  for (; !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    sized.SetValue(names->Get(), values->Get());
  // This is the size the graphics worked out from their images, so it is right only after
  // UpdateSize or UpdateSizes.
  const Core::C2DPoint size = widget->GetSize();
  int given = 0;
  // Only the success of ReadInt counts; the number read is not used. Images of 120x20 with
  // width="200" and no height give 200x20 when sizable. When not sizable, both attributes are
  // overwritten and the result is 120x20.
  if (!sizable || !ReadInt(attributes, "width", given))
    sized.SetValue("width", std::to_string(size.x).c_str());
  if (!sizable || !ReadInt(attributes, "height", given))
    sized.SetValue("height", std::to_string(size.y).c_str());
  return builder.AddLightWidget(widget, sized);
}

// Builds a draggable knob whose look comes from a strip of images. Its size is that of the images:
// Place is called with sizable false, so width and height in the skin have no effect.
bool OnBeginImageParamKnob(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.PushTextStyle(attributes);
  // The knob is held by a raw pointer until Place hands it to the builder. A return in between
  // would leak it, which is why later failures are collected instead of ending the method.
  auto* knob = new Widgets::CGUIImageParamKnob(builder.GetModel().GetMissingParam());
  builder.GetBindings().WritableParam(knob->GetControl(), attributes);
  Widgets::CParamKnobGraphics& graphics = knob->GetKnobGraphics();
  // Two images are assumed when images_count is absent or not a number. This has to stay ahead of
  // the control configuration, or it would undo a positions_count read there.
  int count = 2;
  graphics.SetImagesCount(ReadInt(attributes, "images_count", count) ? count : 2);
  // A positions_count read here overrides the images count's.
  const bool configured = ApplyControlConfigAttributes(builder, knob->GetControl(), attributes, "");
  ApplyPixelRange(attributes, *knob);
  // Two separate attributes: orientation sets the drag direction, image_orientation the direction
  // of the image strip. Anything but "horizontal", or no value, gives false for either.
  knob->SetHorizontalDrag(IsWord(attributes, "orientation", "horizontal"));
  graphics.SetHorizontalStrip(IsWord(attributes, "image_orientation", "horizontal"));
  ApplyImageStates(builder.GetImageSource(), attributes, graphics.GetCatalog());
  graphics.UpdateSize();
  graphics.Update();
  // Each result goes into its own constant first. Chaining the calls with && would skip Place
  // after a failed step and leave the knob without a place in the skin.
  const bool pushed = ExposePushedState(attributes, builder, knob->GetPushableState());
  const bool placed = Place(builder, knob, attributes, false);
  return configured && pushed && placed;
}

// Builds a slider from a bar, drawn from an empty and a full set of images, and a thumb with
// images of its own. Unlike the knob it can be stretched, so width and height from the skin win
// over the image size.
bool OnBeginImageParamSlider(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.PushTextStyle(attributes);
  auto* slider = new Widgets::CSkinLinearParamSlider(builder.GetModel().GetMissingParam());
  builder.GetBindings().WritableParam(slider->GetControl(), attributes);
  // Set before the control configuration, so that a positions_count in the skin can still replace
  // it.
  slider->GetControl().SetPositionsCount(-1);
  slider->SetHorizontal(IsWord(attributes, "orientation", "horizontal"));
  const bool configured = ApplyControlConfigAttributes(builder, slider->GetControl(), attributes, "");
  Widgets::CSkinParamLinearSliderGraphics& graphics = slider->GetSliderGraphics();
  Widgets::CMultiBitmapLinearDrawer& bar = graphics.GetBar();
  const CImageSource source = builder.GetImageSource();
  // Absent margins become 0, while absent centres are passed on as -1, so the graphics can tell a
  // missing centre from one at 0.
  bar.SetMarginBefore(ReadPixelsOr(attributes, "margin_before", 0));
  bar.SetMarginAfter(ReadPixelsOr(attributes, "margin_after", 0));
  graphics.SetBarCenter(ReadPixelsOr(attributes, "h_center", -1), ReadPixelsOr(attributes, "v_center", -1));
  graphics.SetThumbCenter(ReadPixelsOr(attributes, "thumb_h_center", -1),
                          ReadPixelsOr(attributes, "thumb_v_center", -1));
  // The empty and the full catalog share the base name "image" and the four slider states; the
  // added "_selected" part is what separates them.
  ApplyImageStates(source, attributes, {"image"}, kSliderStates, bar.GetEmptyCatalog());
  ApplyImageStates(source, attributes, {"image", "_selected"}, kSliderStates, bar.GetFullCatalog());
  ApplyImageStates(source, attributes, {"thumb_image"}, kSliderStates, graphics.GetThumb().GetCatalog());
  // Must follow the three catalogs and come before Place, which takes the resulting size for a
  // width or height the skin leaves out.
  graphics.UpdateSizes();
  ApplyPixelRange(attributes, *slider);
  const bool placed = Place(builder, slider, attributes, true);
  return configured && placed;
}

// Builds a meter that shows a parameter without changing it: the viewer gets a read-only binding,
// and ExposeValue takes the place of the control configuration. There is no drag direction, pixel
// range or pushed state to set. As with the knob, the images fix the size.
bool OnBeginImageParamMeter(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.PushTextStyle(attributes);
  auto* meter = new Widgets::CGUIImageParamMeter(builder.GetModel().GetMissingParam());
  builder.GetBindings().ReadOnlyParam(meter->GetViewer(), attributes);
  Widgets::CGUIImageParamMeterGraphics& graphics = meter->GetMeterGraphics();
  int count = 2;
  graphics.SetImagesCount(ReadInt(attributes, "images_count", count) ? count : 2);
  graphics.SetHorizontalStrip(IsWord(attributes, "image_orientation", "horizontal"));
  const bool configured = ExposeValue(attributes, meter->GetViewer(), builder);
  ApplyImageStates(builder.GetImageSource(), attributes, {"image"}, kMeterStates, graphics.GetCatalog());
  graphics.UpdateSize();
  graphics.Update();
  const bool placed = Place(builder, meter, attributes, false);
  return configured && placed;
}

// The read-only counterpart of the slider: the same bar margins and the same three image sets, but
// with the two meter states and no centres or pixel range. The orientation is set on the bar
// itself, and the skin may give the size.
bool OnBeginImageParamLinearMeter(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.PushTextStyle(attributes);
  auto* meter = new Widgets::CGUIImageParamLinearMeter(builder.GetModel().GetMissingParam());
  builder.GetBindings().ReadOnlyParam(meter->GetViewer(), attributes);
  Widgets::CGUIImageParamLinearMeterGraphics& graphics = meter->GetMeterGraphics();
  Widgets::CMultiBitmapLinearDrawer& bar = graphics.GetBar();
  const CImageSource source = builder.GetImageSource();
  bar.SetHorizontal(IsWord(attributes, "orientation", "horizontal"));
  const bool configured = ExposeValue(attributes, meter->GetViewer(), builder);
  bar.SetMarginBefore(ReadPixelsOr(attributes, "margin_before", 0));
  bar.SetMarginAfter(ReadPixelsOr(attributes, "margin_after", 0));
  ApplyImageStates(source, attributes, {"image"}, kMeterStates, bar.GetEmptyCatalog());
  ApplyImageStates(source, attributes, {"image", "_selected"}, kMeterStates, bar.GetFullCatalog());
  ApplyImageStates(source, attributes, {"thumb_image"}, kMeterStates, graphics.GetThumb().GetCatalog());
  graphics.UpdateSizes();
  const bool placed = Place(builder, meter, attributes, true);
  return configured && placed;
}

// Shared by the four elements, since each is bound through a single param_id. It reports success
// even when the attribute is absent.
bool OnPrePassParam(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  builder.AddUsedId(attributes.GetValue("param_id"));
  return true;
}

} // namespace

// Ties each tag to its begin handler, to the way its end is treated (a widget in all four cases)
// and to the pre-pass handler that notes its parameter id.
void AddKnobElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"IMAGE_PARAM_KNOB", &OnBeginImageParamKnob, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement({"IMAGE_PARAM_SLIDER", &OnBeginImageParamSlider, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement({"IMAGE_PARAM_METER", &OnBeginImageParamMeter, EElementEnd::kWidget, &OnPrePassParam});
  builder.AddElement(
      {"IMAGE_PARAM_LINEAR_METER", &OnBeginImageParamLinearMeter, EElementEnd::kWidget, &OnPrePassParam});
}

} // namespace SkinEngine
} // namespace Zentu
