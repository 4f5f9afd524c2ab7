/*
 * Builds the pads that control several parameters at once: a two-axis pad, an image joystick, a
 * scratch pad and a zoom selector. Every axis has a prefix such as "x_", and the same prefix
 * selects its parameter id, its configuration and, where there are any, its published properties.
 * Each begin handler creates the widget with the placeholder parameter on all axes, binds those
 * the skin names, configures the controls and ends in PlacePad. Errors along the way are gathered
 * into the result and do not stop the widget from being placed.
 */
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/DataModel/GUIWidgets/GUIImageParamJoystick.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"
#include "Zentu/DataModel/GUIWidgets/ParamScratchPad.h"
#include "Zentu/DataModel/GUIWidgets/XYZoomSelector.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIImageReaders.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
using DataModel::Controls::CParamControl;

constexpr int kTypeList = 1;

// These begin with a comma because WarnNotConnected puts the element's name in front:
// "XY_PARAM_PAD, not connected to any parameter (x or y)".
const char* const kNoParamXY = ", not connected to any parameter (x or y)";
const char* const kNoParamXYZ = ", not connected to any parameter (x, y or z)";

// Tests presence only, so an empty value counts as given. The prefix "x_" with the name "param_id"
// looks up "x_param_id".
bool HasPrefixed(const Attributes& attributes, const char* prefix, const char* name)
{
  return attributes.GetValue((std::string(prefix) + name).c_str()) != nullptr;
}

// Binds the control to prefix + "param_id" when the skin names one; true when it did. An axis
// the skin leaves out keeps the placeholder and gives no link error.
bool BindAxis(CSkinBindings& bindings, CParamControl& control, const Attributes& attributes, const char* prefix)
{
  if (!HasPrefixed(attributes, prefix, "param_id"))
    return false;
  bindings.WritableParam(control, attributes, prefix);
  return true;
}

void WarnNotConnected(CSkinUIElementsHandler& builder, const char* element, const char* what)
{
  const std::string text = std::string(element) + what;
  builder.GetLog().Log(Core::IMessageLog::kWarning, text.c_str(), 0);
}

// Each control's configuration under its prefix; true when every one succeeded.
bool ApplyControlConfigs(CSkinUIElementsHandler& builder, const Attributes& attributes,
                         std::initializer_list<std::pair<CParamControl*, const char*>> controls)
{
  bool result = true;
  // The call stands before "&& result" so that the remaining controls are still configured after
  // one has failed.
  for (const auto& control : controls)
    result = ApplyControlConfigAttributes(builder, *control.first, attributes, control.second) && result;
  return result;
}

// The widget takes width and height (0 for an unset one, which the layout sizes) and is placed
// mouse-sensitive by default.
bool PlacePad(CSkinUIElementsHandler& builder, const Attributes& attributes, GUI::CLightWidget* widget)
{
  // The size is used twice: as the widget's starting size, and again by the container, which also
  // gets the flags telling an unset dimension from a real 0.
  const SWidgetSize size = ReadWidgetSize(attributes);
  widget->SetSize(Core::C2DPoint(size.widthUnset ? 0 : size.width, size.heightUnset ? 0 : size.height));
  return CreateWidgetContainer(builder, attributes, widget, true, size);
}

// Builds the two-axis pad. One bound axis is enough: the warning comes only when both are left
// out, and even then the pad is created and placed.
bool OnBeginXYParamPad(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  ICaptureParam& missing = builder.GetModel().GetMissingParam();
  auto* pad = new DataModel::GUIWidgets::CGUIParamMouseCoordinates(missing, missing);
  CSkinBindings bindings = builder.GetBindings();
  const bool x = BindAxis(bindings, pad->GetXControl(), attributes, "x_");
  const bool y = BindAxis(bindings, pad->GetYControl(), attributes, "y_");
  if (!x && !y)
    WarnNotConnected(builder, "XY_PARAM_PAD", kNoParamXY);
  // Configures both controls, bound or not, so an axis left on the placeholder still takes its
  // attributes.
  const bool configs =
      ApplyControlConfigs(builder, attributes, {{&pad->GetXControl(), "x_"}, {&pad->GetYControl(), "y_"}});
  // PlacePad comes first in the expression because the pad must be handed over even when a
  // configuration failed.
  return PlacePad(builder, attributes, pad) && configs;
}

// The enabled state of a bound axis: "false" switches it off; published as id.<prefix>enabled.
bool ApplyAxisEnabled(CSkinUIElementsHandler& builder, CParamControl& control, const Attributes& attributes,
                      const char* prefix)
{
  // Any text other than "false" leaves the control as it is; nothing here switches it on.
  if (IsWord(attributes, (std::string(prefix) + "enabled").c_str(), "false"))
    control.Enable(false);
  return PublishEnabledState(builder.GetModel(), attributes.GetValue("id"), prefix, control);
}

// Builds the joystick with three optional axes. Unlike the scratch pad, it disables the control of
// each axis the skin leaves out and publishes an enabled property for each bound one.
bool OnBeginXYZImageParamJoystick(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  ICaptureParam& missing = builder.GetModel().GetMissingParam();
  auto* joystick = new DataModel::GUIWidgets::CGUIImageParamJoystick(missing, missing, missing);
  CSkinBindings bindings = builder.GetBindings();
  bool result = true;
  bool any = false;
  const char* const prefixes[] = {"x_", "y_", "z_"};
  CParamControl* const controls[] = {&joystick->GetXControl(), &joystick->GetYControl(), &joystick->GetZControl()};
  for (int axis = 0; axis < 3; ++axis)
  {
    // Only a bound axis gets an enabled property. With just x_param_id given, x is published while
    // y and z are disabled and stay unpublished.
    if (BindAxis(bindings, *controls[axis], attributes, prefixes[axis]))
    {
      any = true;
      result = ApplyAxisEnabled(builder, *controls[axis], attributes, prefixes[axis]) && result;
    }
    else
      controls[axis]->Enable(false);
  }
  // The same condition under which the loop found z unbound. The loop disabled only the z control;
  // the joystick as a whole has to be told separately.
  if (!HasPrefixed(attributes, "z_", "param_id"))
    joystick->DisableZ();
  if (!any)
    WarnNotConnected(builder, "XYZ_IMAGE_PARAM_JOYSTICK", kNoParamXYZ);
  result = ApplyControlConfigs(builder, attributes,
                               {{controls[0], prefixes[0]}, {controls[1], prefixes[1]}, {controls[2], prefixes[2]}}) &&
           result;

  DataModel::GUIWidgets::CImageJoystickGraphics& thumb = joystick->GetJoystickGraphics();
  ApplyImageStates(builder.GetImageSource(), attributes, {"thumb_image"}, kPushableImageStates, thumb);
  // The fallback is the thumb's present margin, so an attribute the skin omits changes nothing.
  thumb.SetMarginX(ReadPixelsOr(attributes, "h_margin", thumb.GetMarginX()));
  thumb.SetMarginY(ReadPixelsOr(attributes, "v_margin", thumb.GetMarginY()));
  result = ExposePushedState(attributes, builder, joystick->GetPushableState()) && result;
  return PlacePad(builder, attributes, joystick) && result;
}

using CScratchPad = DataModel::GUIWidgets::CParamScratchPad;

// Describes one axis by its prefix and its getter and setter on the pad, so a single loop can
// read, set and publish all three ranges.
struct CPixelRangeAxis
{
  const char* prefix;
  int32_t (CScratchPad::*get)() const;
  void (CScratchPad::*set)(int32_t);
};

const CPixelRangeAxis kPixelRangeAxes[] = {{"x_", &CScratchPad::GetXPixelRange, &CScratchPad::SetXPixelRange},
                                           {"y_", &CScratchPad::GetYPixelRange, &CScratchPad::SetYPixelRange},
                                           {"z_", &CScratchPad::GetZPixelRange, &CScratchPad::SetZPixelRange}};

// Each axis's pixel range (prefix + "pixel_range"; -1 or text that is no number keeps the pad's
// own), then with an id its property id.<prefix>pixel_range.
bool ApplyPixelRanges(CSkinUIElementsHandler& builder, const Attributes& attributes, CScratchPad& pad)
{
  bool result = true;
  for (const CPixelRangeAxis& axis : kPixelRangeAxes)
  {
    const int pixels = ReadPixelsOr(attributes, (std::string(axis.prefix) + "pixel_range").c_str(), -1);
    if (pixels != -1)
      (pad.*axis.set)(pixels);
    // Checked after the range has been set: a pad without an id still gets its pixel range but
    // publishes no property.
    const char* id = attributes.GetValue("id");
    if (id == nullptr || id[0] == '\0')
      continue;
    // With the id "pad" and the first axis, this gives "pad.x_pixel_range".
    const Core::CCharString name = MakePropertyId(id, axis.prefix, "pixel_range");
    result = PublishParamProperty(builder.GetModel(), name.GetString(),
                                  [&](const char* full) {
                                    // The last argument is the pad's range as it stands now, read
                                    // after the skin's value was set. The upper bound is 2 to the
                                    // power 31, which a float holds exactly, while the largest
                                    // int32_t value does not fit one.
                                    const DataModel::Objects::CParamInfo info(full, kTypeList, 0.0f, 2147483648.0f,
                                                                              float((pad.*axis.get)()));
                                    // The wrapper is given the pad's address with the axis's
                                    // getter and setter, so the pad must stay alive as long as the
                                    // property is used through it.
                                    return DataModel::CreateParamWrapper(&pad, info, axis.get, axis.set);
                                  }) &&
             result;
  }
  return result;
}

// Builds the three-axis scratch pad. An unbound z switches the third axis off, while an unbound x
// or y just stays on the placeholder. Pixel ranges are applied and published before the pad is
// placed.
bool OnBeginXYZParamScratchPad(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  ICaptureParam& missing = builder.GetModel().GetMissingParam();
  auto* pad = new DataModel::GUIWidgets::CParamScratchPad(missing, missing, missing);
  CSkinBindings bindings = builder.GetBindings();
  const bool x = BindAxis(bindings, pad->GetXControl(), attributes, "x_");
  const bool y = BindAxis(bindings, pad->GetYControl(), attributes, "y_");
  const bool z = BindAxis(bindings, pad->GetZControl(), attributes, "z_");
  if (!z)
    pad->DisableZ();
  if (!x && !y && !z)
    WarnNotConnected(builder, "XYZ_PARAM_SCRATCH_PAD", kNoParamXYZ);
  const bool configs = ApplyControlConfigs(
      builder, attributes, {{&pad->GetXControl(), "x_"}, {&pad->GetYControl(), "y_"}, {&pad->GetZControl(), "z_"}});
  const bool published = ApplyPixelRanges(builder, attributes, *pad);
  return PlacePad(builder, attributes, pad) && configs && published;
}

// Builds the zoom selector with six controls: position, zoom and offset for both x and y. The
// results of BindAxis are dropped, so no warning is logged when some or all of them are unbound.
bool OnBeginXYZoomSelectPad(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  ICaptureParam& missing = builder.GetModel().GetMissingParam();
  auto* pad = new DataModel::GUIWidgets::CGUIXYZoomSelector(missing, missing, missing, missing, missing, missing);
  CSkinBindings bindings = builder.GetBindings();
  BindAxis(bindings, pad->GetXControl(), attributes, "x_");
  BindAxis(bindings, pad->GetYControl(), attributes, "y_");
  BindAxis(bindings, pad->GetXZoomControl(), attributes, "x_zoom_");
  BindAxis(bindings, pad->GetYZoomControl(), attributes, "y_zoom_");
  BindAxis(bindings, pad->GetXOffsetControl(), attributes, "x_offset_");
  BindAxis(bindings, pad->GetYOffsetControl(), attributes, "y_offset_");
  // The selector rectangle starts out white, and the color attribute can replace that.
  Graphics::CRGBColor color(255, 255, 255);
  ReadColor(attributes, "color", color);
  pad->GetSelectorGraphics().GetRectangle().SetColor(color);
  const bool configs = ApplyControlConfigs(builder, attributes,
                                           {{&pad->GetXControl(), "x_"},
                                            {&pad->GetYControl(), "y_"},
                                            {&pad->GetXZoomControl(), "x_zoom_"},
                                            {&pad->GetYZoomControl(), "y_zoom_"},
                                            {&pad->GetXOffsetControl(), "x_offset_"},
                                            {&pad->GetYOffsetControl(), "y_offset_"}});
  return PlacePad(builder, attributes, pad) && configs;
}

// Marks the parameter ids an element refers to as used. The array arrives as a plain pointer
// without its length, so TCount must equal its number of entries: a smaller count would miss ids,
// a larger one would read past the end.
template <const char* const* TNames, int TCount>
bool OnPrePassIds(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  for (int i = 0; i < TCount; ++i)
    builder.AddUsedId(attributes.GetValue(TNames[i]));
  return true;
}

// These lists must match the prefixes the begin handlers bind: an axis bound there as "x_zoom_"
// appears here as "x_zoom_param_id". A new axis has to be added in both places.
const char* const kXYIds[] = {"x_param_id", "y_param_id"};
const char* const kXYZIds[] = {"x_param_id", "y_param_id", "z_param_id"};
const char* const kZoomIds[] = {"x_param_id",      "y_param_id",        "x_zoom_param_id",
                                "y_zoom_param_id", "x_offset_param_id", "y_offset_param_id"};

} // namespace

// Registers the four pads, each with the id list for its axes. The joystick and the scratch pad
// share one list because both use x, y and z.
void AddPadElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"XY_PARAM_PAD", &OnBeginXYParamPad, EElementEnd::kWidget, &OnPrePassIds<kXYIds, 2>});
  builder.AddElement(
      {"XYZ_IMAGE_PARAM_JOYSTICK", &OnBeginXYZImageParamJoystick, EElementEnd::kWidget, &OnPrePassIds<kXYZIds, 3>});
  builder.AddElement(
      {"XYZ_PARAM_SCRATCH_PAD", &OnBeginXYZParamScratchPad, EElementEnd::kWidget, &OnPrePassIds<kXYZIds, 3>});
  builder.AddElement({"XY_ZOOM_SELECT_PAD", &OnBeginXYZoomSelectPad, EElementEnd::kWidget, &OnPrePassIds<kZoomIds, 6>});
}

} // namespace SkinEngine
} // namespace Zentu
