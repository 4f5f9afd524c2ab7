/*
 * Builds the parameters, curves, strings, formula objects, animators and recorders that a model
 * declares. A handler checks the id, asks the exposure for use flags, and treats an unused object
 * as success without creating it. Otherwise it fills the object from the attributes, passes it to
 * the model, and then queues persistence and the connections to other objects. That order matters,
 * since the queued commands keep the object's address and resolve identifiers later. Enumeration
 * names take a detour through CEnumNames, because they refer to the info inside an object that the
 * model must own first.
 */
#include "Zentu/SkinEngine/ModelObjectElements.h"

#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamAnimation.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/DataModel/Objects/CaptureValueParam.h"
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"
#include "Zentu/DataModel/Objects/ParamTextEnumValueBuilderString.h"
#include "Zentu/DataModel/Objects/SurfaceFromCurveOverTime.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/FormulaObjectBindings.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ModelNames.h"
#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"
#include "Zentu/SkinEngine/PublishedPropertyRegistration.h"
#include "Zentu/SkinEngine/SkinAttributeReaders.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <memory>
#include <string>
#include <vector>

namespace Zentu {
namespace SkinEngine {
namespace ModelObjects {

using namespace ModelNames;

namespace {

using Core::IMessageLog;
using DataModel::Objects::CParamInfo;
using DataModel::Objects::CParamTextEnumValueBuilderString;

bool IsEmpty(const char* text)
{
  return text == nullptr || *text == '\0';
}

// Joins an axis prefix and a plain name: "x_" and "max" give "x_max", and the empty prefix of a
// parameter leaves "max".
std::string Attribute(const char* prefix, const char* name)
{
  return std::string(prefix) + name;
}

// A number that does not parse keeps the info's value.
template <class Set>
void ReadNumber(const Attributes& attributes, const std::string& name, Set set)
{
  // A positive result from ParseDouble is taken as success. For an absent attribute it is given
  // null, and set is then not expected to be called.
  double value = 0.0;
  if (ParseDouble(attributes.GetValue(name.c_str()), value) > 0)
    set(static_cast<float>(value));
}

// The value names of an enumerated axis; added to the model only once the object that holds the
// info is in the model, so that the model deletes the names before the info they point into.
class CEnumNames
{
public:
  // Names still pending, as when the model refused the parameter, are detached from the info
  // before the vector deletes them. After AddToModel the list is empty and the loop does nothing.
  ~CEnumNames()
  {
    for (auto& entry : m_pending)
      entry.builder->SetInfo(nullptr);
  }

  void Add(std::string id, std::unique_ptr<CParamTextEnumValueBuilderString> builder)
  {
    // Just stores the pair; the model is not touched until AddToModel.
    m_pending.push_back({std::move(id), std::move(builder)});
  }

  // The AND of the adds (true when there is none).
  bool AddToModel(ISkinModel& model)
  {
    bool result = true;
    // AddString stands on the left of the &&, so the remaining names are still added after one is
    // refused. release() hands the builder to the model.
    for (auto& entry : m_pending)
      result = model.AddString(entry.id.c_str(), entry.builder.release(),
                               UseFlags::kRegister | UseFlags::kInfo | UseFlags::kDefault, Owned::kByModel) &&
               result;
    // The entries now hold null builders, and the destructor would call SetInfo through them if
    // they were left in the list.
    m_pending.clear();
    return result;
  }

private:
  struct CEntry
  {
    // Complete identifier for the model, with the axis prefix and suffix already in it.
    std::string id;
    std::unique_ptr<CParamTextEnumValueBuilderString> builder;
  };
  // Filled while the attributes are read and emptied by AddToModel; one list can hold the names of
  // several axes of the same object.
  std::vector<CEntry> m_pending;
};

// Reads one axis, or a whole parameter when the prefix is empty, into info. The steps build on
// each other: the type sets a starting range, the attributes override it, and an enumeration list
// finally replaces the maximum. The result covers just the name and comment; a number that cannot
// be read or a range that does not fit does not make it false.
bool ReadParamInfoAttributes(CSkinModelFactory& factory, const Attributes& attributes, const char* id,
                             const char* prefix, CParamInfo& info, CEnumNames& names)
{
  const std::string typeName = Attribute(prefix, kType);
  const char* typeText = attributes.GetValue(typeName.c_str());
  // An absent type attribute gives type 2, whereas a present one goes through ParseParamType
  // whatever it says.
  const int type = typeText != nullptr ? ParseParamType(typeText) : 2;
  info.SetType(type);
  // These two types start from the range 0 to 1. It is set before the attributes are read, so an
  // explicit min or max still wins.
  if (type == 0 || type == 3)
  {
    info.SetMin(0.0f);
    info.SetMax(1.0f);
  }
  const std::string maxName = Attribute(prefix, kMax);
  ReadNumber(attributes, maxName, [&info](float v) { info.SetMax(v); });
  ReadNumber(attributes, Attribute(prefix, kMin), [&info](float v) { info.SetMin(v); });
  ReadNumber(attributes, Attribute(prefix, kDefault), [&info](float v) { info.SetDefault(v); });
  // Unlike the numbers, an absent unit overwrites what the info held with an empty text.
  const char* unit = attributes.GetValue(Attribute(prefix, kUnit).c_str());
  info.SetUnit(unit != nullptr ? unit : "");
  const bool result = factory.ReadNameAndComment(attributes, prefix, info);

  const char* values = attributes.GetValue(Attribute(prefix, kEnumValues).c_str());
  // The list is used just when the type attribute is present and reads exactly "enumeration";
  // otherwise it is ignored without a message.
  if (values == nullptr || typeText == nullptr || std::string(typeText) != kEnumeration)
    return result;
  // Counts separators, which is the span of the range and one less than the number of names:
  // "Off;Low;High" gives 2, for the values 0, 1 and 2 when the minimum is 0.
  int count = 0;
  for (const char* c = values; *c != '\0'; ++c)
    count += *c == ';' ? 1 : 0;
  // Checked just when a maximum was written. With min 0, max 3 and the list "Off;Low;High" the
  // span is 3 against 2, so a warning is logged.
  if (attributes.GetValue(maxName.c_str()) != nullptr && info.GetMax() - info.GetMin() != static_cast<float>(count))
    factory.LogAtElement(IMessageLog::kWarning,
                         "the number of values in the enumeration list is different from specified min/max range");
  // The list wins over a written maximum: with a minimum of 1 and two separators the maximum
  // becomes 3.
  info.SetMax(info.GetMin() + static_cast<float>(count));
  // The builder keeps working on this info, so the info must stay at its address; it lives inside
  // a heap object that is moved by pointer and never copied.
  auto builder = std::make_unique<CParamTextEnumValueBuilderString>(&info);
  builder->SetValue(values);
  builder->GetInfo().SetName("Enum Values");
  if (IsEmpty(id))
    return result; // the texts stay in the info
  // For id "mode" and no prefix the name is "mode.enum_values"; for id "band" and prefix "y_" it
  // is "bandy_.enum_values".
  names.Add(std::string(id) + prefix + ".enum_values", std::move(builder));
  return result;
}

// Returns true when the id is absent or empty, after logging the caller's message, so callers
// return false on true.
bool MissingId(CSkinModelFactory& factory, const char* id, const char* message)
{
  if (!IsEmpty(id))
    return false;
  factory.LogAtElement(IMessageLog::kError, message);
  return true;
}

// For setters that take the captured object by reference. The operation's type is deduced from the
// argument, so an overloaded setter has to be cast by the caller.
template <class Object, class Capture, class Operation>
void QueueByRef(CSkinModelFactory& factory, Object& object, Operation operation, const char* id)
{
  factory.GetObjectLinks().push_back(
      std::make_unique<TConnectByRefCommand<Object, Capture>>(&factory.GetLookup(), &object, operation, id));
}

// For setters that take a pointer; otherwise the same as QueueByRef.
template <class Object, class Capture, class Operation>
void QueueByPointer(CSkinModelFactory& factory, Object& object, Operation operation, const char* id)
{
  factory.GetObjectLinks().push_back(
      std::make_unique<TConnectCommand<Object, Capture>>(&factory.GetLookup(), &object, operation, id));
}

} // namespace

bool OnParam(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create parameter, id field is empty."))
    return false;
  // Zero flags mean that nothing uses this parameter. It is left out and the element still counts
  // as read, with no message.
  const int flags = factory.GetExposure().GetParamUseFlags(id);
  if (flags == 0)
    return true;
  // Held until the model takes it, so that a failure on the way leaves nothing behind.
  auto param = std::make_unique<DataModel::Objects::CCaptureParam>();
  CEnumNames names;
  bool result = ReadParamInfoAttributes(factory, attributes, id, "", param->GetInfo(), names);
  // Has to follow the reading of the attributes, because the starting value is the default that
  // was just read.
  param->SetValue(param->GetInfo().GetDefault());
  // Ownership leaves this function here, so param must not be used below. On a refusal nothing is
  // queued, and the pending names are dropped with the list.
  if (!factory.GetModel().AddParam(id, param.release(), flags, Owned::kByModel))
    return false;
  // The names go in after the parameter whose info they refer to. A failed name makes the element
  // fail but keeps the parameter.
  result = names.AddToModel(factory.GetModel()) && result;
  factory.QueuePersistence(attributes, id);
  // on_value_changed_script needs a script host; this system has none.
  return result;
}

bool OnCurve(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create curve, id field is empty."))
    return false;
  const int flags = factory.GetExposure().GetCurveUseFlags(id);
  if (flags == 0)
    return true;
  auto curve = std::make_unique<DataModel::Objects::CCaptureCurve>();
  CEnumNames names;
  bool result = ReadParamInfoAttributes(factory, attributes, id, "x_", curve->GetInfo().GetXInfo(), names);
  // The y axis is read even when the x axis failed, so both infos are filled. Both axes share one
  // list of names.
  result = ReadParamInfoAttributes(factory, attributes, id, "y_", curve->GetInfo().GetYInfo(), names) && result;
  // The curve starts flat at the y default: a y_default of 0.5 gives 0.5 for any x. It needs the y
  // info to have been read.
  curve->SetValue(Math::CConstantFunction(curve->GetInfo().GetYInfo().GetDefault()));
  result = factory.GetModel().AddCurve(id, curve.release(), flags, Owned::kByModel) && result;
  result = names.AddToModel(factory.GetModel()) && result;
  factory.QueuePersistence(attributes, id);
  return result;
}

bool OnString(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create string, id field is empty."))
    return false;
  // Strings ask just whether they are used, as they are always registered with the same flag
  // below.
  if (!factory.GetExposure().IsUsed(id))
    return true;
  auto text = std::make_unique<DataModel::Objects::CCaptureString>();
  const char* defaultText = attributes.GetValue(kDefault);
  text->GetInfo().SetDefaultText(defaultText != nullptr ? defaultText : "");
  const bool result = factory.ReadNameAndComment(attributes, "", text->GetInfo());
  // The default text has been stored in the info by now, so an absent default gives an empty
  // string as the value.
  text->SetValue(text->GetInfo().GetDefaultText());
  // A duplicate is logged by the model; the element still counts as read.
  factory.GetModel().AddString(id, text.release(), UseFlags::kRegister, Owned::kByModel);
  factory.QueuePersistence(attributes, id);
  return result;
}

namespace {

// Shared tail of the three formula elements. The add callback makes the one call that differs, and
// its false means the model refused the object, after which nothing is queued. axesRead carries
// the outcome of reading the attributes into the result, so a bad name or comment fails the
// element but keeps the object.
template <class Object, class Add>
bool AddFormulaObject(CSkinModelFactory& factory, const Attributes& attributes, const char* id,
                      std::unique_ptr<Object> owned, bool axesRead, CEnumNames& names, Add add)
{
  // Remembered because owned is empty after the release, while the bindings still need the object.
  Object* const object = owned.get();
  if (!add(owned.release()))
    return false;
  // The names are added first, so they reach the model even if axesRead is false.
  const bool result = names.AddToModel(factory.GetModel()) && axesRead;
  factory.QueuePersistence(attributes, id);
  // Queues the connections for the objects the formula refers to. They wait in the same queue as
  // the others, so the formula may name objects declared later.
  QueueFormulaBindings(*object, factory.GetLookup(), factory.GetObjectLinks());
  return result;
}

} // namespace

bool OnFormulaParam(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create param, id field is empty."))
    return false;
  // Built before the use flags are asked for, so a broken formula is reported even for a parameter
  // that nothing uses.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IConstant>> formula(
      BuildParametrizedConstant(attributes.GetValue(kFormula)));
  if (formula == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create param, invalid formula.");
    return false;
  }
  const int flags = factory.GetExposure().GetParamUseFlags(id);
  if (flags == 0)
    return true;
  // The local pointer lets go just after construction has succeeded; if make_unique threw, the
  // formula would still be deleted here.
  auto object = std::make_unique<DataModel::Objects::CParametrizedCaptureParam>(formula.get());
  formula.release();
  CEnumNames names;
  const bool axes = ReadParamInfoAttributes(factory, attributes, id, "", object->GetInfo(), names);
  // The object is known here by its concrete type, so the cast chooses the interface under which
  // the model stores it as a read-only parameter.
  return AddFormulaObject(factory, attributes, id, std::move(object), axes, names, [&](auto* added) {
    return factory.GetModel().AddConstParam(id, static_cast<IConstParamWrapper*>(added), flags, Owned::kByModel);
  });
}

bool OnFormulaCurve(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create curve, id field is empty."))
    return false;
  // The variable name is taken through the element description, so it may come from a default
  // there; the formula has to be written in the element.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IFunction>> formula(
      BuildParametrizedFunction(attributes.GetValue(kFormula), element.Text(attributes, kVariable)));
  if (formula == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create curve, invalid formula.");
    return false;
  }
  const int flags = factory.GetExposure().GetCurveUseFlags(id);
  if (flags == 0)
    return true;
  // The formula changes owner in the same two steps as in OnFormulaParam.
  auto object = std::make_unique<DataModel::Objects::CParametrizedCaptureCurve>(formula.get());
  formula.release();
  CEnumNames names;
  bool axes = ReadParamInfoAttributes(factory, attributes, id, "x_", object->GetInfo().GetXInfo(), names);
  // The call comes before && axes, so a failure on the x axis does not leave the y axis unread.
  axes = ReadParamInfoAttributes(factory, attributes, id, "y_", object->GetInfo().GetYInfo(), names) && axes;
  return AddFormulaObject(factory, attributes, id, std::move(object), axes, names, [&](auto* added) {
    return factory.GetModel().AddConstCurve(id, static_cast<IConstCurveWrapper*>(added), flags, Owned::kByModel);
  });
}

bool OnFormulaSurface(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create surface, id field is empty."))
    return false;
  // As with the other formula elements, the formula is checked before the use flags. It takes two
  // variables, one for each horizontal axis.
  std::unique_ptr<Math::TIParametrizedFunction<Math::IBinaryFunction>> formula(BuildParametrizedBinaryFunction(
      attributes.GetValue(kFormula), element.Text(attributes, kXVariable), element.Text(attributes, kYVariable)));
  if (formula == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create surface, invalid formula.");
    return false;
  }
  const int flags = factory.GetExposure().GetSurfaceUseFlags(id);
  if (flags == 0)
    return true;
  auto object = std::make_unique<DataModel::Objects::CParametrizedCaptureSurface>(formula.get());
  formula.release();
  CEnumNames names;
  // Three axes are read into one list of names; their prefixes keep identifiers such as "s" + "x_"
  // and "s" + "z_" apart.
  bool axes = ReadParamInfoAttributes(factory, attributes, id, "x_", object->GetInfo().GetXInfo(), names);
  axes = ReadParamInfoAttributes(factory, attributes, id, "y_", object->GetInfo().GetYInfo(), names) && axes;
  axes = ReadParamInfoAttributes(factory, attributes, id, "z_", object->GetInfo().GetZInfo(), names) && axes;
  return AddFormulaObject(factory, attributes, id, std::move(object), axes, names, [&](auto* added) {
    return factory.GetModel().AddConstSurface(id, static_cast<IConstSurfaceWrapper*>(added), flags, Owned::kByModel);
  });
}

namespace {

// The animator as the model's writable-wrapper form of a parameter.
class CModelParamAnimation : public DataModel::Objects::CCaptureParamAnimation, public virtual IParamWrapper
{
public:
  using CCaptureParamAnimation::CCaptureParamAnimation;
};

} // namespace

bool OnParamAnimator(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  const char* id = attributes.GetValue(kId);
  const char* target = attributes.GetValue(kParamId);
  // An animator without a param_id is useless, so its id is dropped here and it fails through the
  // same check and message as a missing id.
  if (IsEmpty(target) && !IsEmpty(id))
    id = nullptr;
  if (MissingId(factory, id, "Cannot create parameter animator, id field is empty."))
    return false;
  const int flags = factory.GetExposure().GetParamUseFlags(id);
  if (flags == 0)
    return true;
  ISkinModel& model = factory.GetModel();
  auto* animator = new CModelParamAnimation(model.GetTimerProvider());
  // The animator is registered as an ordinary writable parameter under its own id, so other
  // elements can refer to it.
  if (!model.AddParam(id, static_cast<IParamWrapper*>(animator), flags, Owned::kByModel))
    return false;
  factory.QueuePersistence(attributes, id);
  // The model already owns the animator through AddParam. Registering it as pausable with
  // ownership as well would give it two owners.
  model.AddPausable(animator, Owned::kByCaller);
  // Connect is overloaded, and the cast picks the version that takes a writable parameter by
  // reference.
  QueueByRef<CModelParamAnimation, ICaptureParam>(
      factory, *animator, static_cast<void (CModelParamAnimation::*)(ICaptureParam&)>(&CModelParamAnimation::Connect),
      target);
  bool result = factory.ExposeRefreshTime(attributes, id, *animator);
  result = factory.ExposeEnabledState(attributes, id, "", *animator) && result;
  int duration = -1;
  // Some leading number is enough here, so "500ms" sets 500, while OnParamAnimatedLink would
  // ignore that text. An absent or unreadable value, or -1, leaves the animator's own duration.
  if (ParseInt(attributes.GetValue(kDurationMs), duration) > 0 && duration != -1)
  {
    animator->SetDuration(duration);
    animator->ApplyDuration();
  }
  return result;
}

namespace {

// What the two recorders share: duration, refresh time, name, comment and the paused start.
template <class Recorder>
bool SetUpRecorder(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes,
                   const char* id, Recorder& recorder)
{
  // Read through the element description, so unlike the animator the recorder has its duration set
  // in every case.
  recorder.SetDuration(element.Int(attributes, kDurationMs));
  const bool refreshed = factory.ExposeRefreshTime(attributes, id, recorder);
  const char* comment = attributes.GetValue(kComment);
  const char* name = attributes.GetValue(kName);
  auto& info = recorder.GetInfo();
  // Null when the event provider cannot be notified directly; the texts are then stored without
  // telling listeners.
  auto* notify = dynamic_cast<Core::INotify*>(&info.GetEventProvider());
  // Comment and name are stored and announced one after the other, so listeners are called twice
  // and still see the previous name the first time.
  info.StoreComment(comment != nullptr ? comment : "");
  if (notify != nullptr)
    notify->Notify();
  info.StoreName(name != nullptr ? name : "");
  if (notify != nullptr)
    notify->Notify();
  // The state is set here, before the recorder is in the model, and published under the recorder's
  // id by the caller afterwards.
  recorder.SetPaused(IsAttributeEqual(attributes, kPaused, kTrue));
  // Carries just the outcome of the refresh time; the other steps report nothing.
  return refreshed;
}

} // namespace

bool OnCurveFromParamOverTime(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  using DataModel::Objects::CCurveFromParamOverTime;
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create curve, id field is empty."))
    return false;
  const int flags = factory.GetExposure().GetCurveUseFlags(id);
  if (flags == 0)
    return true;
  ISkinModel& model = factory.GetModel();
  // The recorder starts on the model's placeholder parameter, so it has a valid source until the
  // queued SetParam command replaces it.
  auto owned = std::make_unique<CCurveFromParamOverTime>(&model.GetMissingParam(), model.GetTimerProvider());
  const bool refreshed = SetUpRecorder(factory, element, attributes, id, *owned);
  // The raw pointer is kept for the queue and for publishing, since the model owns the recorder
  // after the next call.
  auto* recorder = owned.release();
  if (!model.AddConstCurve(id, static_cast<IConstCaptureCurve*>(recorder), flags, Owned::kByModel))
    return false;
  factory.QueuePersistence(attributes, id);
  QueueByRef<CCurveFromParamOverTime, IConstCaptureParam>(factory, *recorder, &CCurveFromParamOverTime::SetParam,
                                                          attributes.GetValue(kParamId));
  // Tested after the recorder is registered and its source queued, so a failed refresh time costs
  // the published paused state but not the recorder itself.
  if (!refreshed)
    return false;
  return PublishPausedState(model, id, *recorder);
}

bool OnSurfaceFromCurveOverTime(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes)
{
  using DataModel::Objects::CCaptureSurfaceFromCurveOverTime;
  const char* id = attributes.GetValue(kId);
  // An absent or empty id ends here without a log entry, so the return value is the one sign of
  // the failure.
  if (IsEmpty(id))
    return false;
  const int flags = factory.GetExposure().GetSurfaceUseFlags(id);
  if (flags == 0)
    return true;
  ISkinModel& model = factory.GetModel();
  // Starts on the placeholder curve in the same way as the curve recorder starts on the
  // placeholder parameter.
  auto owned = std::make_unique<CCaptureSurfaceFromCurveOverTime>(&model.GetMissingCurve(), model.GetTimerProvider());
  const bool refreshed = SetUpRecorder(factory, element, attributes, id, *owned);
  auto* recorder = owned.release();
  if (!model.AddConstSurface(id, static_cast<IConstCaptureSurface*>(recorder), flags, Owned::kByModel))
    return false;
  factory.QueuePersistence(attributes, id);
  // The source is a curve here, and the recorder is registered as a surface. A curve_id that is
  // absent is still queued, as null.
  QueueByRef<CCaptureSurfaceFromCurveOverTime, IConstCaptureCurve>(
      factory, *recorder, &CCaptureSurfaceFromCurveOverTime::SetCurve, attributes.GetValue(kCurveId));
  // Same rule as for the curve recorder: the surface stays in the model, but its paused state is
  // not published.
  if (!refreshed)
    return false;
  return PublishPausedState(model, id, *recorder);
}

bool OnCurveValueParam(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  using DataModel::Objects::CCaptureCurveValueParam;
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create curve, id field is empty."))
    return false;
  const int flags = factory.GetExposure().GetParamUseFlags(id);
  if (flags == 0)
    return true;
  ISkinModel& model = factory.GetModel();
  // Built on placeholders for both inputs, so the value can be read before, or without, the queued
  // connections.
  auto* param = new CCaptureCurveValueParam(&model.GetMissingCurve(), &model.GetMissingParam());
  if (!model.AddConstParam(id, static_cast<IConstCaptureParam*>(param), flags, Owned::kByModel))
    return false;
  const char* curveId = attributes.GetValue(kCurveId);
  const char* xId = attributes.GetValue(kXParamId);
  // The curve is connected even when the x parameter is missing; the element then still fails
  // below.
  if (curveId != nullptr)
    QueueByPointer<CCaptureCurveValueParam, IConstCaptureCurve>(factory, *param, &CCaptureCurveValueParam::SetCurve,
                                                                curveId);
  if (curveId != nullptr && xId != nullptr)
    QueueByPointer<CCaptureCurveValueParam, IConstCaptureParam>(factory, *param, &CCaptureCurveValueParam::SetXParam,
                                                                xId);
  // The parameter is already in the model and stays there on its placeholders, even though the
  // element is reported as failed.
  if (curveId == nullptr || xId == nullptr)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create curve, an id field is missing.");
    return false;
  }
  return true;
}

bool OnSurfaceValueParam(CSkinModelFactory& factory, const CModelElement& /*element*/, const Attributes& attributes)
{
  using DataModel::Objects::CCaptureSurfaceValueParam;
  const char* id = attributes.GetValue(kId);
  if (MissingId(factory, id, "Cannot create surface, id field is empty."))
    return false;
  const int flags = factory.GetExposure().GetParamUseFlags(id);
  if (flags == 0)
    return true;
  ISkinModel& model = factory.GetModel();
  // Both axis inputs start on the same placeholder parameter until their connections run.
  auto* param =
      new CCaptureSurfaceValueParam(&model.GetMissingSurface(), &model.GetMissingParam(), &model.GetMissingParam());
  if (!model.AddConstParam(id, static_cast<IConstCaptureParam*>(param), flags, Owned::kByModel))
    return false;
  const char* surfaceId = attributes.GetValue(kSurfaceId);
  const char* xId = attributes.GetValue(kXParamId);
  const char* yId = attributes.GetValue(kYParamId);
  // complete works as a chain in the order surface, x, y: the first missing identifier stops the
  // later ones from being queued. With surface_id and y_param_id but no x_param_id, just the
  // surface is connected.
  bool complete = surfaceId != nullptr;
  if (complete)
    QueueByPointer<CCaptureSurfaceValueParam, IConstCaptureSurface>(factory, *param,
                                                                    &CCaptureSurfaceValueParam::SetSurface, surfaceId);
  complete = complete && xId != nullptr;
  if (complete)
    QueueByPointer<CCaptureSurfaceValueParam, IConstCaptureParam>(factory, *param,
                                                                  &CCaptureSurfaceValueParam::SetXParam, xId);
  complete = complete && yId != nullptr;
  if (complete)
    QueueByPointer<CCaptureSurfaceValueParam, IConstCaptureParam>(factory, *param,
                                                                  &CCaptureSurfaceValueParam::SetYParam, yId);
  // One message covers whichever identifier was missing. What was queued before the gap stays
  // queued, and the parameter stays in the model.
  if (!complete)
  {
    factory.LogAtElement(IMessageLog::kError, "Cannot create surface, an id field is missing.");
    return false;
  }
  return true;
}

} // namespace ModelObjects
} // namespace SkinEngine
} // namespace Zentu
