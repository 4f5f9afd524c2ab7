/*
 * Builds the 3D part of a skin: a viewer element and the grid, curve and surface objects placed
 * inside it. A pre-pass first marks the ids that elements refer to; the begin handlers then create
 * the objects, apply their attributes and publish properties named after the element's id. The
 * handlers share the builder's current 3D parent: the viewer pushes its scene, and an object is
 * added to that parent and then pushed itself. Attributes are applied before publication, because
 * a published property takes the object's current value as its initial one.
 */
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/DataModel/GUIWidgets/3DColorSurface.h"
#include "Zentu/DataModel/GUIWidgets/3DGrid.h"
#include "Zentu/DataModel/GUIWidgets/3DXYZCurves.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/GUI/GUI3DObjectViewer.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinUIAttributeReaders.h"
#include "Zentu/SkinEngine/SkinUIBindings.h"
#include "Zentu/SkinEngine/SkinUIElementFamilies.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"
#include "Zentu/SkinEngine/SkinUIValueReaders.h"
#include "Zentu/SkinEngine/SkinUIViewerConfigReaders.h"
#include "Zentu/SkinEngine/SkinUIWidgetContainer.h"

#include <cmath>
#include <string>

namespace Zentu {
namespace SkinEngine {
namespace {

using Attributes = Containers::IConstNamedAttributes;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;
using GUI::OpenGL::CGUI3DObjectViewer;
using GUI::OpenGL::I3DObject;

constexpr int kTypeSwitch = 0;
constexpr int kTypeList = 1;
constexpr int kTypeContinuous = 2;
// This is 2 to the power 31. A float cannot hold INT_MAX exactly and would round it to this same
// value.
constexpr float kMaxCount = 2147483648.0f;

// These words must match the ones in PublishViewer's table. The pre-pass marks id plus word as
// used, and a spelling that differs would no longer refer to the published property.
const char* const kTransformNames[] = {"transform.rx", "transform.ry", "transform.rz",
                                       "transform.tx", "transform.ty", "transform.tz"};

bool HasId(const char* id)
{
  return id != nullptr && id[0] != '\0';
}

// A real number; fallback when absent, not a number or not finite (a view takes no NaN).
float ReadRealOr(const Attributes& attributes, const char* name, float fallback)
{
  // ReadFloat may succeed with an infinity or a NaN, so the finite test is needed as well as its
  // result.
  float value = fallback;
  return ReadFloat(attributes, name, value) && std::isfinite(value) ? value : fallback;
}

std::string PropertyName(const char* id, const char* word)
{
  return std::string(id) + "." + word;
}

// Writable id.word over owner's getter and setter, when the skin uses it.
template <class Owner, class Get, class Set>
bool PublishProperty(ISkinModel& model, const char* id, const char* word, const CParamInfo& info, Owner& owner, Get get,
                     Set set, Core::IEventProvider* changed = nullptr, Core::IConstCapture* gesture = nullptr)
{
  // An element without an id has nothing to publish, which counts as success, so handlers can call
  // this without testing the id first.
  if (!HasId(id))
    return true;
  const std::string name = PropertyName(id, word);
  // The lambda works on a copy of info, so the caller's description keeps its empty name and the
  // full name goes into the copy. The captures are references to this call's arguments, so the
  // lambda must not be kept beyond it.
  return PublishParamProperty(model, name.c_str(), [&](const char* full) {
    CParamInfo named(info);
    named.SetName(full);
    // The two null member pointers are cast to give the template its types. The changed event and
    // the gesture events are optional; PublishViewer passes them for the transforms, so that the
    // wrapper also gets the viewer's change, capture and release events.
    return DataModel::CreateParamWrapper(&owner, named, get, set, static_cast<void (Owner::*)()>(nullptr),
                                         static_cast<void (Owner::*)()>(nullptr), changed,
                                         gesture != nullptr ? &gesture->GetCaptureEvents() : nullptr,
                                         gesture != nullptr ? &gesture->GetReleaseEvents() : nullptr);
  });
}

// Read-only id.word text of the viewer's GL context, when the skin uses it.
bool PublishContextText(ISkinModel& model, const char* id, const char* word, CGUI3DObjectViewer& viewer,
                        const char* (GUI::OpenGL::COpenGLWidgetBase::*get)() const)
{
  // Needs a non-null id, because the name is built from it unchecked; PublishViewer returns early
  // when there is none.
  const std::string name = PropertyName(id, word);
  // Tested before the wrapper is created, so a text that the skin does not use costs no object and
  // is not an error.
  if (!model.GetExposure().IsUsed(name.c_str()))
    return true;
  DataModel::Objects::CStringInfo info;
  info.SetName(name.c_str());
  return model.AddConstString(name.c_str(), DataModel::CreateConstStringWrapper(&viewer, info, get), 1, 1);
}

void ApplyViewpoint(CGUI3DObjectViewer& viewer, const Attributes& attributes)
{
  // An absent or non-finite value falls back to the default: no rotation, no sideways shift and -2
  // on z, which lies inside the -20 to 0 range published for transform.tz.
  const float tx = ReadRealOr(attributes, "transform.tx", 0.0f);
  const float ty = ReadRealOr(attributes, "transform.ty", 0.0f);
  const float tz = ReadRealOr(attributes, "transform.tz", -2.0f);
  const float rx = ReadRealOr(attributes, "transform.rx", 0.0f);
  const float ry = ReadRealOr(attributes, "transform.ry", 0.0f);
  const float rz = ReadRealOr(attributes, "transform.rz", 0.0f);
  viewer.SetDefaultTx(tx);
  viewer.SetDefaultTy(ty);
  viewer.SetDefaultTz(tz);
  viewer.SetDefaultRx(rx);
  viewer.SetDefaultRy(ry);
  viewer.SetDefaultRz(rz);
  // The current viewpoint starts at the default, its changes notified.
  viewer.SetTx(tx);
  viewer.SetTy(ty);
  viewer.SetTz(tz);
  viewer.SetRx(rx);
  viewer.SetRy(ry);
  viewer.SetRz(rz);
}

bool PublishViewer(CSkinUIElementsHandler& builder, const Attributes& attributes, CGUI3DObjectViewer& viewer)
{
  const char* id = attributes.GetValue("id");
  // Without an id the whole publication is left out, including the registration of the capture
  // with the skin's UI.
  if (!HasId(id))
    return true;
  using V = CGUI3DObjectViewer;
  ISkinModel& model = builder.GetModel();
  bool result = true;
  // The call stands before "&& result" so that it runs even after an earlier failure; the other
  // order would skip the remaining properties. The ratio's current value is passed as the initial
  // one, so the viewer must be configured before this function is called.
  result = PublishProperty(model, id, "x_ratio", CParamInfo("", kTypeContinuous, 0.0f, 1.0f, viewer.GetXRatio()),
                           viewer, &V::GetXRatio, &V::SetXRatio) &&
           result;
  result = PublishProperty(model, id, "y_ratio", CParamInfo("", kTypeContinuous, 0.0f, 1.0f, viewer.GetYRatio()),
                           viewer, &V::GetYRatio, &V::SetYRatio) &&
           result;
  result = PublishProperty(model, id, "z_ratio", CParamInfo("", kTypeContinuous, 0.0f, 1.0f, viewer.GetZRatio()),
                           viewer, &V::GetZRatio, &V::SetZRatio) &&
           result;
  builder.GetSkinUI().AddCapture(&viewer.GetCapture());
  Core::IConstCapture& gesture = viewer.GetCapture();
  // One row describes one published transform: its word, its range, the accessors and the event
  // that reports a change. The event is held by reference, so the table must not outlive the
  // viewer.
  struct CTransform
  {
    const char* word;
    float min;
    float max;
    float (V::*get)() const;
    void (V::*set)(float);
    Core::IEventProvider& changed;
  };
  const CTransform transforms[] = {
      {"transform.rx", -180.0f, 180.0f, &V::GetRx, &V::SetRx, viewer.GetRxEvent()},
      {"transform.ry", -180.0f, 180.0f, &V::GetRy, &V::SetRy, viewer.GetRyEvent()},
      {"transform.rz", -180.0f, 180.0f, &V::GetRz, &V::SetRz, viewer.GetRzEvent()},
      {"transform.tx", -10.0f, 10.0f, &V::GetTx, &V::SetTx, viewer.GetTxEvent()},
      {"transform.ty", -10.0f, 10.0f, &V::GetTy, &V::SetTy, viewer.GetTyEvent()},
      {"transform.tz", -20.0f, 0.0f, &V::GetTz, &V::SetTz, viewer.GetTzEvent()},
  };
  // The same test as in OnPrePassView3D. That pass marks the six names as used, and here they are
  // registered as persistent; changing one condition without the other would separate the two
  // steps.
  const bool persistent = IsWord(attributes, "persistent_viewpoint", "true");
  for (const CTransform& t : transforms)
  {
    const CParamInfo info("", kTypeContinuous, t.min, t.max, (viewer.*t.get)());
    result = PublishProperty(model, id, t.word, info, viewer, t.get, t.set, &t.changed, &gesture) && result;
    if (persistent)
      builder.GetModelFactory().AddPersistentIdentifier(PropertyName(id, t.word).c_str());
  }
  result = PublishContextText(model, id, "vendor", viewer, &GUI::OpenGL::COpenGLWidgetBase::GetVendor) && result;
  result = PublishContextText(model, id, "renderer", viewer, &GUI::OpenGL::COpenGLWidgetBase::GetRenderer) && result;
  result = PublishContextText(model, id, "version", viewer, &GUI::OpenGL::COpenGLWidgetBase::GetVersion) && result;
  return result;
}

bool OnBeginView3D(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  // Checked before anything is allocated or pushed, so a refused nested viewer leaves the current
  // parent untouched.
  if (builder.GetCurrent3DParent() != nullptr)
  {
    builder.GetLog().Log(Core::IMessageLog::kError, "Cannot instantiate a 3D viewer within another", 0);
    return false;
  }
  // The scene is the root object of the viewer. Once pushed as the current 3D parent, it receives
  // the objects that child elements create through Add3DObject.
  auto* scene = new GUI::OpenGL::C3DCompositeObject();
  auto* viewer = new CGUI3DObjectViewer(scene);
  GiveToModel(builder.GetModel(), viewer);
  builder.Push3DParent(scene);
  // The ratios and the viewpoint are set before PublishViewer, which reads them back as initial
  // values. A missing ratio becomes 1.
  viewer->SetXRatio(ReadRealOr(attributes, "x_ratio", 1.0f));
  viewer->SetYRatio(ReadRealOr(attributes, "y_ratio", 1.0f));
  viewer->SetZRatio(ReadRealOr(attributes, "z_ratio", 1.0f));
  ApplyViewpoint(*viewer, attributes);
  const SWidgetSize size = ReadWidgetSize(attributes);
  // An unset width or height becomes 0 here, while PlaceNativeWidget below still receives the size
  // with its unset marks.
  viewer->SetSize(Core::C2DPoint(size.widthUnset ? 0 : size.width, size.heightUnset ? 0 : size.height));
  // The three results are kept in separate variables so that each step runs even when an earlier
  // one failed; one chained && would stop at the first failure.
  const bool published = PublishViewer(builder, attributes, *viewer);
  const bool common = ApplyNativeWidgetCommonAttributes(builder.GetModel(), builder.GetParser(), *viewer, attributes,
                                                        builder.GetSkinUI().GetRefreshPriority());
  const bool placed = PlaceNativeWidget(builder, *viewer, attributes, size);
  return published && common && placed;
}

// The common attributes of 3D objects and their publications.
bool Apply3DObjectAttributes(CSkinUIElementsHandler& builder, I3DObject& object, const Attributes& attributes)
{
  // Opacity is kept in the object's scale value and limited to 0 to 1: "1.7" gives 1 and "-0.5"
  // gives 0. An absent attribute leaves the object fully opaque.
  object.SetScale(std::fmin(std::fmax(ReadRealOr(attributes, "opacity", 1.0f), 0.0f), 1.0f));
  // The object is hidden just for the exact word "false"; an absent attribute or another word
  // shows it.
  object.SetVisible(!IsWord(attributes, "visible", "false"));
  object.SetPosition(ReadRealOr(attributes, "x_position", 0.0f), ReadRealOr(attributes, "y_position", 0.0f),
                     ReadRealOr(attributes, "z_position", 0.0f));
  const char* id = attributes.GetValue("id");
  ISkinModel& model = builder.GetModel();
  const bool opacity =
      PublishProperty(model, id, "opacity", CParamInfo("", kTypeContinuous, 0.0f, 1.0f, object.GetScale()), object,
                      &I3DObject::GetScale, &I3DObject::SetScale);
  // The texts are numbered from 0, so "false" is 0 and "true" is 1, in step with the initial value
  // taken from IsVisible.
  CParamInfo visibleInfo("", kTypeSwitch, 0.0f, 1.0f, object.IsVisible() ? 1.0f : 0.0f, nullptr, nullptr,
                         new DataModel::Objects::CEnumToText("false;true", 0));
  const bool visible =
      PublishProperty(model, id, "visible", visibleInfo, object, &I3DObject::IsVisible, &I3DObject::SetVisible);
  return opacity && visible;
}

// Adds object (owned by it from now on) to the current 3D parent and makes it the parent of the
// element's children; false, with the error logged, outside a 3D view.
bool Add3DObject(CSkinUIElementsHandler& builder, I3DObject* object)
{
  // The parent is used without a null test, so IsInside3DView must have succeeded before this is
  // called. The object is attached first and pushed second, since pushing changes what the builder
  // reports as the current parent.
  I3DObject* parent = builder.GetCurrent3DParent();
  parent->AddChild(object);
  builder.Push3DParent(object);
  return true;
}

bool IsInside3DView(CSkinUIElementsHandler& builder)
{
  // The begin handlers of the three object elements call this before allocating, so a refusal
  // leaves nothing to free and nothing pushed.
  if (builder.GetCurrent3DParent() != nullptr)
    return true;
  builder.GetLog().Log(Core::IMessageLog::kError, "Cannot create 3D Object outside of a 3D Viewer", 0);
  return false;
}

bool OnBeginGrid3D(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  if (!IsInside3DView(builder))
    return false;
  // The three axes start on the model's placeholder parameter, so the grid is complete before its
  // bindings are made below.
  const IConstParamInfo& missing = builder.GetModel().GetMissingParam().GetInfo();
  auto* grid = new DataModel::GUIWidgets::C3DGrid(missing, missing, missing);
  Add3DObject(builder, grid);
  const bool common = Apply3DObjectAttributes(builder, *grid, attributes);
  // The prefixes and the configs are parallel arrays indexed by axis, so their order must stay the
  // same. Axis 1, for example, reads attributes starting with "y_" into the Y config.
  const char* const prefixes[] = {"x_", "y_", "z_"};
  DataModel::Controls::CParamViewerConfig* const configs[] = {&grid->GetXConfig(), &grid->GetYConfig(),
                                                              &grid->GetZConfig()};
  CSkinBindings bindings = builder.GetBindings();
  bool configured = true;
  for (int axis = 0; axis < 3; ++axis)
  {
    // The call comes before "&& configured" so that a failure on one axis does not keep the
    // following axes from being set up.
    configured = ApplyViewerConfigAttributes(builder, *configs[axis], attributes, prefixes[axis]) && configured;
    bindings.ConfigParamInfo(*configs[axis], attributes, prefixes[axis]);
  }
  return common && configured;
}

bool OnBeginXYCurves3D(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  if (!IsInside3DView(builder))
    return false;
  ISkinModel& model = builder.GetModel();
  // Both viewers start on the model's placeholder curve; the bindings below are made with the "x_"
  // and "y_" attributes.
  auto* curves = new DataModel::GUIWidgets::C3DXYZCurves(model.GetMissingCurve(), model.GetMissingCurve());
  Add3DObject(builder, curves);
  bool result = Apply3DObjectAttributes(builder, *curves, attributes);
  CSkinBindings bindings = builder.GetBindings();
  bindings.Curve(curves->GetXViewer(), attributes, "x_");
  bindings.Curve(curves->GetYViewer(), attributes, "y_");
  result = ApplyOrientationAttribute(attributes, builder, curves->GetXViewer(), "x_curve.") && result;
  result = ApplyOrientationAttribute(attributes, builder, curves->GetYViewer(), "y_curve.") && result;
  // The colour starts as the builder's current text colour, which stays in force when the color
  // attribute does not supply another.
  Graphics::CRGBColor color = builder.GetCurrentTextColor();
  ReadColor(attributes, "color", color);
  curves->SetColor(color);
  // Read like a pixel extent; the object also bounds what a published count can ask.
  int count = DataModel::GUIWidgets::C3DXYZCurves::kDefaultPositionsCount;
  // When the read fails the default is passed explicitly, so it does not matter what ReadInt left
  // in count.
  curves->SetPositionsCount(ReadInt(attributes, "positions_count", count)
                                ? count
                                : DataModel::GUIWidgets::C3DXYZCurves::kDefaultPositionsCount);
  using C = DataModel::GUIWidgets::C3DXYZCurves;
  // The initial value is read back from the object instead of being taken from the attribute, so
  // it reflects the bound that the object applied.
  result = PublishProperty(model, attributes.GetValue("id"), "positions_count",
                           CParamInfo("", kTypeList, 0.0f, kMaxCount, float(curves->GetPositionsCount())), *curves,
                           &C::GetPositionsCount, &C::SetPositionsCount) &&
           result;
  return result;
}

bool OnBeginColorSurface3D(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  if (!IsInside3DView(builder))
    return false;
  using DataModel::GUIWidgets::C3DColorSurface;
  auto* surface = new C3DColorSurface(builder.GetModel().GetMissingSurface());
  Add3DObject(builder, surface);
  bool result = Apply3DObjectAttributes(builder, *surface, attributes);
  builder.GetBindings().Surface(surface->GetViewer(), attributes);
  result = ApplyXYZConfigAttributes(surface->GetViewer(), builder, attributes) && result;
  // The colour range runs from black to white unless low_color or high_color replaces one of its
  // ends.
  Graphics::CRGBColor low(0, 0, 0);
  ReadColor(attributes, "low_color", low);
  surface->SetLowColor(low);
  Graphics::CRGBColor high(255, 255, 255);
  ReadColor(attributes, "high_color", high);
  surface->SetHighColor(high);
  surface->SetDrawStyle(static_cast<DataModel::GUIWidgets::E3DDrawStyle>(ParseDrawStyle(attributes)));
  // Points are not offered: the published style counts from wireframe.
  CParamInfo info("", kTypeList, 1.0f, 2.0f, float(surface->GetDrawStyle()), nullptr, nullptr,
                  new DataModel::Objects::CEnumToText("wireframe;solid", 1));
  // The draw style is set before this point because info was filled from GetDrawStyle. The range 1
  // to 2 goes with the text table, which numbers "wireframe" 1 and "solid" 2.
  result = PublishProperty(builder.GetModel(), attributes.GetValue("id"), "draw_style", info, *surface,
                           &C3DColorSurface::GetDrawStyle, &C3DColorSurface::SetDrawStyle) &&
           result;
  return result;
}

// One function serves the three object elements, with the attribute names fixed at compile time.
// TCount must not exceed the length of the array, because the loop has no other bound. The arrays
// have to stay at namespace scope, as a template argument cannot point to a local one.
template <const char* const* TNames, int TCount>
bool OnPrePassIds(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  for (int i = 0; i < TCount; ++i)
    builder.AddUsedId(attributes.GetValue(TNames[i]));
  return true;
}

// A persistent viewpoint is published even when nothing else in the skin names it.
bool OnPrePassView3D(CSkinUIElementsHandler& builder, const Attributes& attributes)
{
  const char* id = attributes.GetValue("id");
  // Needs both an id and the exact word "true". For id "v" it marks "v.transform.rx" through
  // "v.transform.tz".
  if (HasId(id) && IsWord(attributes, "persistent_viewpoint", "true"))
    for (const char* word : kTransformNames)
      builder.AddUsedId(PropertyName(id, word).c_str());
  return true;
}

const char* const kGridIds[] = {"x_param_info_id", "y_param_info_id", "z_param_info_id"};
const char* const kCurveIds[] = {"x_curve_id", "y_curve_id"};
const char* const kSurfaceIds[] = {"surface_id"};

} // namespace

// Ties a tag to its begin handler, its kind of end and its pre-pass. The viewer has an end kind of
// its own, while the three objects share one. A new element that refers to model ids needs a
// pre-pass entry here, and the count given must agree with its name array.
void Add3DElements(CSkinUIElementsHandler& builder)
{
  builder.AddElement({"VIEW_3D", &OnBeginView3D, EElementEnd::kViewer3D, &OnPrePassView3D});
  builder.AddElement({"GRID_3D", &OnBeginGrid3D, EElementEnd::kObject3D, &OnPrePassIds<kGridIds, 3>});
  builder.AddElement({"XY_CURVES_3D", &OnBeginXYCurves3D, EElementEnd::kObject3D, &OnPrePassIds<kCurveIds, 2>});
  builder.AddElement(
      {"COLOR_SURFACE_3D", &OnBeginColorSurface3D, EElementEnd::kObject3D, &OnPrePassIds<kSurfaceIds, 1>});
}

} // namespace SkinEngine
} // namespace Zentu
