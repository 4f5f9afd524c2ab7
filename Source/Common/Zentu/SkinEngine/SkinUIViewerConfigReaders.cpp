/*
 * Carries viewer and control settings from skin attributes into the data model objects, then
 * publishes parameters bound to those same objects. ApplyViewerConfigAttributes is the common
 * core: the control, curve, surface and meter functions call it with a prefix or axis
 * configuration and add their own properties. Settings are applied before publication because the
 * published defaults are read back from the object. Results are gathered in separate variables
 * before being combined, so one failed publication does not keep the later steps from running.
 */
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"

#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/DataModel/Controls/SurfaceViewer.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Zentu {
namespace SkinEngine {

using Attributes = Containers::IConstNamedAttributes;
using DataModel::Controls::IParamViewerConfig;
using DataModel::Objects::CParamInfo;

namespace {

// Type codes handed to CParamInfo through MakeInfo.
constexpr int kTypeSwitch = 0;
constexpr int kTypeList = 1;
constexpr int kTypeContinuous = 2;

constexpr int kDefaultFineRatio = 10;
constexpr float kDefaultMaxZoom = 10.0f;
// What a skin can ask for: far beyond any display, far below what would make the drawers'
// loops or the mapping's arithmetic run away.
constexpr long kMaxPositionsCount = 1L << 20;
// Bounds the ratio in both directions, since negative ratios are accepted too.
constexpr long kMaxFineRatio = 1L << 20;
constexpr float kMaxZoom = 1.0e6f;

// The returned pointer belongs to buffer: it is valid only until the buffer is changed or
// destroyed, so the caller must keep the buffer alive while using the name.
const char* Prefixed(const char* prefix, const char* name, std::string& buffer)
{
  buffer.assign(prefix != nullptr ? prefix : "");
  buffer += name;
  return buffer.c_str();
}

// The local buffer holds just the lookup key. What is returned is the attribute's value, or null
// when absent, and not a pointer into that buffer.
const char* Text(const Attributes& attributes, const char* prefix, const char* name)
{
  std::string buffer;
  return attributes.GetValue(Prefixed(prefix, name, buffer));
}

bool HasId(const char* id)
{
  return id != nullptr && id[0] != '\0';
}

// strtod; false when absent, not a number or not finite.
bool ReadReal(const char* text, float& value)
{
  if (text == nullptr)
    return false;
  char* end = nullptr;
  const double read = std::strtod(text, &end);
  // Rejecting "inf" and "nan" here keeps them out of the zoom and offset arithmetic, where
  // std::min would not reliably stop a NaN.
  if (end == text || !std::isfinite(read))
    return false;
  value = static_cast<float>(read);
  return true;
}

float RealOr(const char* text, float fallback)
{
  float value = fallback;
  return ReadReal(text, value) ? value : fallback;
}

int ResponseCurveCode(const char* word)
{
  struct SCode
  {
    const char* word;
    int code;
  };
  // Code 0 is a real curve ("log3"), so it cannot serve as a "not found" mark. Codes 3 and 9 have
  // no word here.
  static const SCode kCodes[] = {{"log3", 0}, {"log2", 1},   {"log1", 2},  {"square_root", 4}, {"log", 5},
                                 {"exp", 7},  {"square", 8}, {"exp1", 10}, {"exp2", 11},       {"exp3", 12}};
  if (word != nullptr)
    for (const SCode& entry : kCodes)
      if (std::strcmp(word, entry.word) == 0)
        return entry.code;
  // Null, unknown words and "linear" itself, which is not in the table, all end here.
  return 6; // linear
}

// Null matches no word, so an absent attribute takes the same branch as an unrecognised one.
bool IsText(const char* text, const char* word)
{
  return text != nullptr && std::strcmp(text, word) == 0;
}

// texts is a semicolon-separated list of value names, such as "horizontal;vertical"; without it
// the parameter gets no text converter.
CParamInfo MakeInfo(const char* label, int type, float min, float max, float defaultValue, const char* texts = nullptr)
{
  return CParamInfo(label, type, min, max, defaultValue, nullptr, nullptr,
                    texts != nullptr ? new DataModel::Objects::CEnumToText(texts, 0) : nullptr);
}

// Writable "<id>.<prefix><word>"; make() gives the new wrapper.
template <class Make>
bool Publish(ISkinModel& model, const char* id, const char* prefix, const char* word, Make make)
{
  // Having no id is not an error: there is nothing to name the property after, so callers see
  // success.
  if (!HasId(id))
    return true;
  const Core::CCharString name = MakePropertyId(id, prefix, word);
  return PublishParamProperty(model, name.GetString(), [&](const char*) { return make(); });
}

// Call this after the configuration has been set: the count, zoom and offset it holds at that
// moment become the defaults of the published parameters. The wrappers keep its address, so the
// configuration must outlive their use.
bool PublishConfig(CSkinUIElementsHandler& builder, IParamViewerConfig& config, const Attributes& attributes,
                   const char* prefix)
{
  ISkinModel& model = builder.GetModel();
  const char* id = attributes.GetValue("id");
  const bool count = Publish(model, id, prefix, "positions_count", [&] {
    const CParamInfo info =
        MakeInfo("Positions Count", kTypeList, 0.0f, 1.0f, static_cast<float>(config.GetPositionsCount()));
    return DataModel::CreateParamWrapper<IParamViewerConfig>(&config, info, &IParamViewerConfig::GetPositionsCount,
                                                             &IParamViewerConfig::SetPositionsCount);
  });
  // Upper end of the published zoom range, whose lower end is 1: a max_zoom of "4" publishes 1 to
  // 4.
  const float maxZoom = RealOr(Text(attributes, prefix, "max_zoom"), kDefaultMaxZoom);
  const bool zoom = Publish(model, id, prefix, "zoom", [&] {
    const CParamInfo info = MakeInfo("Zoom", kTypeContinuous, 1.0f, maxZoom, config.GetZoom());
    return DataModel::CreateParamWrapper<IParamViewerConfig>(&config, info, &IParamViewerConfig::GetZoom,
                                                             &IParamViewerConfig::SetZoom, nullptr, nullptr,
                                                             &config.GetZoomEvents());
  });
  const bool offset = Publish(model, id, prefix, "offset", [&] {
    const CParamInfo info = MakeInfo("Offset", kTypeContinuous, 0.0f, 1.0f, config.GetOffset());
    return DataModel::CreateParamWrapper<IParamViewerConfig>(&config, info, &IParamViewerConfig::GetOffset,
                                                             &IParamViewerConfig::SetOffset, nullptr, nullptr,
                                                             &config.GetOffsetEvents());
  });
  return count && zoom && offset;
}

} // namespace

// Absent attributes are not neutral, except for positions_count: the curve goes back to linear,
// zoom to 1, offset to 0, zoom_positions to on and the scale to non-logarithmic. Values set on the
// configuration beforehand are therefore overwritten.
bool ApplyViewerConfigAttributes(CSkinUIElementsHandler& builder, IParamViewerConfig& config,
                                 const Attributes& attributes, const char* prefix)
{
  // Traced through the test below: "-1" or no number makes no call, "-5" passes -1, "0" passes 0
  // and "2000000" is cut to 1048576.
  long count = 0;
  // -1 leaves the configuration's own count; other negative counts make it continuous.
  if (ParseLong(Text(attributes, prefix, "positions_count"), count) && count != -1)
    config.SetPositionsCount(static_cast<int>(count < -1 ? -1 : std::min(count, kMaxPositionsCount)));
  config.SetResponseCurve(ResponseCurveCode(Text(attributes, prefix, "response_curve")));
  const bool reverse =
      builder.GetModelFactory().ExposeReverseState(attributes, attributes.GetValue("id"), prefix, config);
  config.SetZoom(std::min(RealOr(Text(attributes, prefix, "zoom"), 1.0f), kMaxZoom));
  config.SetOffset(RealOr(Text(attributes, prefix, "offset"), 0.0f));
  // The two switches have opposite defaults: zoom_positions is on unless the text is exactly
  // "false", while the scale is logarithmic only when it is exactly "log".
  config.SetZoomPositions(!IsText(Text(attributes, prefix, "zoom_positions"), "false"));
  config.SetLogScale(IsText(Text(attributes, prefix, "scale"), "log"));
  // Must follow the setters above, because PublishConfig reads its defaults from the
  // configuration.
  const bool published = PublishConfig(builder, config, attributes, prefix);
  return reverse && published;
}

bool ApplyViewerConfigAttributes(CSkinUIElementsHandler& builder, DataModel::Controls::IParamViewer& viewer,
                                 const Attributes& attributes, const char* prefix)
{
  // The cast selects the configuration overload. Passing viewer as it is would choose this same
  // function again and recurse without end.
  return ApplyViewerConfigAttributes(builder, static_cast<IParamViewerConfig&>(viewer), attributes, prefix);
}

// Extends the viewer configuration with what a control needs: a fine ratio and a writable
// position. The control is registered for capture even when a publication failed, so a false
// result does not mean that nothing was done.
bool ApplyControlConfigAttributes(CSkinUIElementsHandler& builder, DataModel::Controls::IParamControl& control,
                                  const Attributes& attributes, const char* prefix)
{
  using DataModel::Controls::IParamControl;
  const bool configured =
      ApplyViewerConfigAttributes(builder, static_cast<IParamViewerConfig&>(control), attributes, prefix);
  long ratio = kDefaultFineRatio;
  if (!ParseLong(Text(attributes, prefix, "fine_ratio"), ratio))
    ratio = kDefaultFineRatio;
  // Limited on both sides as a long, before narrowing to int: "5000000" becomes 1048576 and
  // "-5000000" becomes -1048576.
  control.SetFineRatio(static_cast<int>(std::max(std::min(ratio, kMaxFineRatio), -kMaxFineRatio)));
  // Published as "<id>.<prefix>value" with a setter, so writing the parameter moves the control.
  // ExposeValue offers the same position without a setter.
  const bool value = Publish(builder.GetModel(), attributes.GetValue("id"), prefix, "value", [&] {
    const CParamInfo info = MakeInfo("Value", kTypeList, 0.0f, 1.0f, control.GetPosition());
    return DataModel::CreateParamWrapper<IParamControl>(&control, info, &IParamControl::GetPosition,
                                                        &IParamControl::SetPosition, nullptr, nullptr,
                                                        &control.GetPositionEvent());
  });
  builder.AddWidgetCapture(&control);
  return configured && value;
}

bool ApplyOrientationAttribute(const Attributes& attributes, CSkinUIElementsHandler& builder,
                               DataModel::Controls::ICurveViewer& viewer, const char* prefix)
{
  using DataModel::Controls::ICurveViewer;
  // Shared by both axes. With the prefix "x_curve." it holds "x_curve.x_" and then "x_curve.y_",
  // giving attribute names such as "x_curve.x_zoom".
  std::string buffer;
  const bool x = ApplyViewerConfigAttributes(builder, viewer.GetXConfig(), attributes, Prefixed(prefix, "x_", buffer));
  // Refilling the buffer invalidates the x prefix, which is fine only because the call for the x
  // axis has already returned.
  const bool y = ApplyViewerConfigAttributes(builder, viewer.GetYConfig(), attributes, Prefixed(prefix, "y_", buffer));
  // The attribute is looked up without the prefix, although the published property carries it. It
  // is set before publishing so that IsVertical supplies the right default, 1 for vertical and 0
  // for horizontal.
  viewer.SetVertical(IsText(attributes.GetValue("orientation"), "vertical"));
  const bool orientation = Publish(builder.GetModel(), attributes.GetValue("id"), prefix, "orientation", [&] {
    const CParamInfo info =
        MakeInfo("Orientation", kTypeSwitch, 0.0f, 1.0f, viewer.IsVertical() ? 1.0f : 0.0f, "horizontal;vertical");
    return DataModel::CreateParamWrapper<ICurveViewer>(&viewer, info, &ICurveViewer::IsVertical,
                                                       &ICurveViewer::SetVertical, nullptr, nullptr,
                                                       &viewer.GetMappingEvent());
  });
  return x && y && orientation;
}

bool ApplyXYZConfigAttributes(DataModel::Controls::ISurfaceViewer& viewer, CSkinUIElementsHandler& builder,
                              const Attributes& attributes)
{
  const bool x = ApplyViewerConfigAttributes(builder, viewer.GetXConfig(), attributes, "x_");
  const bool y = ApplyViewerConfigAttributes(builder, viewer.GetYConfig(), attributes, "y_");
  const bool z = ApplyViewerConfigAttributes(builder, viewer.GetZConfig(), attributes, "z_");
  // Combined only here: chaining the calls themselves with && would leave the later axes
  // unconfigured after a failure.
  return x && y && z;
}

bool ExposeValue(const Attributes& attributes, DataModel::Controls::IParamViewer& viewer,
                 CSkinUIElementsHandler& builder)
{
  using DataModel::Controls::IParamViewer;
  const bool configured = ApplyViewerConfigAttributes(builder, viewer, attributes, "");
  const char* id = attributes.GetValue("id");
  // Without an id only the publication is skipped; the configuration has been applied and its
  // result still counts.
  if (!HasId(id))
    return configured;
  const Core::CCharString name = MakePropertyId(id, nullptr, "value");
  // The wrapper receives a getter and the position event but no setter, which is what makes the
  // value read-only.
  const bool published = PublishConstParamProperty(builder.GetModel(), name.GetString(), [&](const char*) {
    const CParamInfo info = MakeInfo("Value", kTypeContinuous, 0.0f, 1.0f, viewer.GetPosition());
    return DataModel::CreateConstParamWrapper<IParamViewer>(&viewer, info, &IParamViewer::GetPosition,
                                                            &viewer.GetPositionEvent());
  });
  return configured && published;
}

// Does the publication steps by hand instead of going through Publish, because a wrapper with a
// setter has to be registered as a constant parameter.
bool ExposePushedState(const Attributes& attributes, CSkinUIElementsHandler& builder,
                       DataModel::GUIWidgets::CPushableWidgetState& state)
{
  using State = DataModel::GUIWidgets::CPushableWidgetState;
  const char* id = attributes.GetValue("id");
  if (!HasId(id))
    return true;
  const Core::CCharString name = MakePropertyId(id, nullptr, "pushed");
  ISkinModel& model = builder.GetModel();
  const int flags = model.GetExposure().GetParamUseFlags(name.GetString());
  // Tested before the wrapper is created, so a property the skin does not use costs no allocation
  // and counts as success.
  if (flags == 0)
    return true;
  // Writable underneath, but the skin sees it as read-only, as it sees "<id>.mouse_over".
  const CParamInfo info = MakeInfo("Pushed", kTypeSwitch, 0.0f, 2.0f, state.IsPushed() ? 1.0f : 0.0f, "up;down");
  DataModel::IParamWrapper* wrapper = DataModel::CreateParamWrapper<State>(
      &state, info, &State::IsPushed, &State::SetPushed, nullptr, nullptr, &state.GetValueChangedEvents());
  return model.AddConstParam(name.GetString(), static_cast<DataModel::IConstParamWrapper*>(wrapper), flags, 1);
}

int ParsePenStyle(const char* text)
{
  // The order is significant: a style's code is its index plus one, so "dot" at index 1 gives 2.
  // That leaves 0 for the solid pen; a new word must go at the end and the loop bound must grow
  // with it.
  static const char* const kStyles[] = {"dash", "dot", "dash_dot", "dash_dot_dot"};
  for (int i = 0; i < 4; ++i)
    if (IsText(text, kStyles[i]))
      return i + 1;
  return Styles::kSolidPen;
}

int ParseDrawStyle(const Attributes& attributes)
{
  const char* text = attributes.GetValue("draw_style");
  if (IsText(text, "points"))
    return Styles::kPointsDraw;
  if (IsText(text, "wireframe"))
    return Styles::kWireframeDraw;
  // The fallback code is 2, not 0: 0 means points, so a zero-initialised style would not be the
  // same as an absent attribute.
  return Styles::kSolidDraw;
}

} // namespace SkinEngine
} // namespace Zentu
