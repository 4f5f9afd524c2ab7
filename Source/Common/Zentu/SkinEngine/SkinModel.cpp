/*
 * Registers parameters, curves, strings, surfaces, actions and collections under ids, together
 * with sub-objects for their infos and limits. The typed Add methods for values funnel into
 * AddObject, which takes ownership if asked, registers the object's interfaces, publishes the
 * sub-objects and lists the object for updates or disconnection. Persistent objects are hooked to
 * two relays that pass their changes on to the model's own events. Teardown has a fixed order:
 * disable, unhook, disconnect, empty the dictionaries, detach the owned objects, delete them
 * newest first.
 */
#include "Zentu/SkinEngine/SkinModel.h"

#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/ModelOwnership.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModelState.h"

#include <cfloat>
#include <type_traits>

namespace Zentu {
namespace SkinEngine {

using DataModel::Objects::CParamInfo;
using DataModel::Objects::IConstParamInfo;

namespace {

// The info every placeholder shows: a continuous parameter named "?" with an empty range.
CParamInfo MakeMissingInfo()
{
  return CParamInfo("?", DataModel::Objects::ParamTypeContinuous, 0.0f, 0.0f, 0.0f, "?");
}

// The interfaces a registered object answers: its change events and its read-only face, its
// writable face unless W is void, and IRefreshTime for a timer proxy.
template <class C, class W, class T>
void Present(CInterfaceObject& presented, T* object)
{
  presented.Add<Core::IValueChangedEventProvider>(object);
  presented.Add<C>(object);
  // With a void W no writable face is registered, which is how the AddConst methods share this
  // template with the writable ones.
  if constexpr (!std::is_void<W>::value)
    presented.Add<W>(object);
  if constexpr (std::is_base_of<Core::IRefreshTime, T>::value)
    presented.AddRefreshTime(object);
}

// The info sub-objects of an object: ".info" of a parameter, the axis infos of a curve or surface.
struct CInfoRow
{
  // suffixes[i] belongs to infos[i], and only the first count entries are read. The pointers lead
  // into the described object, which keeps ownership of its infos.
  const char* suffixes[3];
  IConstParamInfo* infos[3];
  int count;
};

CInfoRow ParamInfoRow(IConstParamInfo& info)
{
  return CInfoRow{{".info", nullptr, nullptr}, {&info, nullptr, nullptr}, 1};
}

template <class C>
CInfoRow CurveInfoRow(C* curve)
{
  auto& info = curve->GetInfo();
  return CInfoRow{{".x_info", ".y_info", nullptr}, {&info.GetXInfo(), &info.GetYInfo(), nullptr}, 2};
}

template <class C>
CInfoRow SurfaceInfoRow(C* surface)
{
  auto& info = surface->GetInfo();
  return CInfoRow{{".x_info", ".y_info", ".z_info"}, {&info.GetXInfo(), &info.GetYInfo(), &info.GetZInfo()}, 3};
}

constexpr CInfoRow kNoInfos{{nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr}, 0};

Core::CCharString Suffixed(const char* id, const char* suffix)
{
  // 'gain' and '.min' give 'gain.min'; the same helper builds display names such as 'Gain Min'.
  Core::CCharString name(id);
  name.Append(suffix);
  return name;
}

} // namespace

// What an added object publishes besides itself: its info sub-objects and, for a parameter, its
// ".default", ".min" and ".max" value sub-objects (writable ones for a model parameter).
struct CSkinModel::CPublication
{
  explicit CPublication(const CInfoRow& row) : infos(row) {}

  static CPublication ModelParam(CParamInfo& info)
  {
    CPublication publication(ParamInfoRow(info));
    publication.values = &info;
    return publication;
  }

  static CPublication Param(IConstParamInfo& info)
  {
    CPublication publication(ParamInfoRow(info));
    publication.constValues = &info;
    return publication;
  }

  CInfoRow infos;
  // At most one of these two is set, and AddObject picks the writable or the read-only value
  // sub-objects by it. Both stay null for curves, strings and surfaces, which therefore publish no
  // '.default', '.min' or '.max'.
  CParamInfo* values = nullptr;
  const IConstParamInfo* constValues = nullptr;
};

CSkinModel::CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                       Core::IMessageLog* log)
  : m_missingAction(nullptr, false),
    m_timerProvider(timerProvider),
    m_threadInvoker(threadInvoker),
    m_objects(log),
    m_persistentHookUp(this, &CSkinModel::OnPersistentChange),
    m_notifyingHookUp(this, &CSkinModel::OnNotifyingChange),
    m_objectRemoved(this, &CSkinModel::OnObjectRemoved)
{
  // Connected before anything can be registered, so that each removal from m_objects also reaches
  // the persistent and exposed dictionaries.
  m_objects.GetRemovedEvent().AddListener(m_objectRemoved);

  // The placeholders are filled once, here. Each shows '?' as its name and says in its comment
  // what kind of object was not found.
  const CParamInfo missing = MakeMissingInfo();

  m_missingParam.GetInfo().CopyFrom(missing);
  m_missingParam.GetInfo().SetComment("Parameter not found");
  m_missingParam.SetValue(0.0f);

  auto& curveInfo = m_missingCurve.GetInfo();
  curveInfo.GetXInfo().CopyFrom(missing);
  curveInfo.GetYInfo().CopyFrom(missing);
  curveInfo.StoreName("?");
  curveInfo.StoreComment("Curve not found");

  auto& surfaceInfo = m_missingSurface.GetInfo();
  surfaceInfo.GetXInfo().CopyFrom(missing);
  surfaceInfo.GetYInfo().CopyFrom(missing);
  surfaceInfo.GetZInfo().CopyFrom(missing);
  surfaceInfo.StoreName("?");
  surfaceInfo.StoreComment("Surface not found");

  m_missingString.GetInfo().SetName("?");
  m_missingString.GetInfo().SetComment("String not found");
  m_missingString.SetValue("?");

  m_missingAction.GetInfo().SetName("?");
  m_missingAction.GetInfo().SetComment("Action not found");
}

CSkinModel::~CSkinModel()
{
  // Clear starts with the same call. By then the model is disabled and its lists are empty, so the
  // repeat has nothing left to disconnect.
  DisconnectAll();
  Clear();
}

// ---- registration ---------------------------------------------------------------------------

bool CSkinModel::Register(const char* id, CInterfaceObject* presented)
{
  // The 1 goes with a handover: callers have released presented and do not delete it, whether the
  // id is accepted or not. The persistent and exposed dictionaries are given 0 for the same
  // objects.
  return m_objects.Add(id, presented, 1);
}

bool CSkinModel::PublishInfos(const char* id, IConstParamInfo* const* infos, const char* const* suffixes, int count)
{
  // Stops at the first refused name and leaves the ones before it registered. A curve 'eq' gets
  // 'eq.x_info' and then 'eq.y_info'.
  bool result = true;
  for (int i = 0; i < count && result; ++i)
  {
    auto presented = std::make_unique<CInterfaceObject>();
    presented->Add<IConstParamInfo>(infos[i]);
    result = Register(Suffixed(id, suffixes[i]).GetString(), presented.release());
  }
  return result;
}

// Besides registering it, the model lists a proxy for value updates and a wrapper for
// disconnection; a timer proxy refreshes through IRefreshTime instead.
template <class C, class W, class T>
bool CSkinModel::AddObject(const char* id, T* object, int flags, int owned, const CPublication& publication)
{
  // An owned object with no flags is deleted at once and the call still returns true, so a caller
  // must not use the object after handing it over without knowing its flags.
  if (owned == 1)
  {
    if (flags == 0)
    {
      // Nothing uses it.
      delete object;
      return true;
    }
    // The model's before anything else can fail, so that a failure leaves nothing behind.
    GiveToModel(*this, object);
  }
  bool result = true;
  // The bits are independent: with kInfo but not kRegister the infos are published although the
  // object itself has no entry. Each later step runs only while result is still true.
  if ((flags & UseFlags::kRegister) != 0)
  {
    auto presented = std::make_unique<CInterfaceObject>();
    Present<C, W>(*presented, object);
    result = Register(id, presented.release());
  }
  if ((flags & UseFlags::kInfo) != 0 && result)
    result = PublishInfos(id, publication.infos.infos, publication.infos.suffixes, publication.infos.count);
  // The flags go along because each value sub-object has a bit of its own; with none of the three
  // set the call publishes nothing and returns true.
  if (result && publication.values != nullptr)
    result = PublishParamValues(id, *publication.values, flags);
  else if (result && publication.constValues != nullptr)
    result = PublishConstParamValues(id, *publication.constValues, flags);
  constexpr bool kTimed = std::is_base_of<Core::IRefreshTime, T>::value;
  // The choice is made at compile time from T, since only a matching type converts to the list's
  // element type. A type that is both a proxy and disconnectable goes to m_proxies only, a list
  // that DisconnectAll empties without calling Disconnect on its entries. Timer proxies go to
  // neither list.
  if (result && flags != 0)
  {
    if constexpr (!kTimed && std::is_base_of<DataModel::IProxyValueUpdate, T>::value)
      m_proxies.push_back(object);
    else if constexpr (!kTimed && std::is_base_of<Core::IDisconnect, T>::value)
      m_disconnectables.push_back(object);
  }
  // A refused object stays with the model but on no disconnect list: it must not keep
  // listening to an owner that may go before the model is cleared.
  if constexpr (!kTimed && std::is_base_of<Core::IDisconnect, T>::value)
  {
    if (!result && owned == 1)
      object->Disconnect();
  }
  return result;
}

// Everything that can fail is done before the value is registered, so that a failure leaves
// neither a registration without its value nor the value behind. A refused name deletes it.
template <class W, class PresentValue>
bool CSkinModel::RegisterOwnedValue(const char* name, W* value, PresentValue present)
{
  std::unique_ptr<W> owned(value);
  auto presented = std::make_unique<CInterfaceObject>();
  present(*presented, value);
  std::unique_ptr<Core::IDestroy> adapter = std::make_unique<TModelOwned<W>>(owned.release());
  // With the slot reserved, the push_back below does not allocate and cannot throw once the name
  // is registered.
  m_ownedObjects.reserve(m_ownedObjects.size() + 1);
  // On a refusal the adapter goes out of scope here and takes the value with it.
  if (!Register(name, presented.release()))
    return false;
  m_ownedObjects.push_back(std::move(adapter));
  return true;
}

bool CSkinModel::PublishParamValues(const char* id, CParamInfo& info, int flags)
{
  // One row per sub-object. The member pointers let a single loop body serve all three: the getter
  // and setter given to the wrapper decide which of the info's numbers it reads and writes.
  struct CRow
  {
    int bit;
    const char* suffix;
    const char* nameSuffix;
    float (IConstParamInfo::*getter)() const;
    void (DataModel::Objects::IParamInfo::*setter)(float);
  };
  static const CRow rows[] = {
      {UseFlags::kDefault, ".default", " Default", &IConstParamInfo::GetDefault,
       &DataModel::Objects::IParamInfo::SetDefault},
      {UseFlags::kMin, ".min", " Min", &IConstParamInfo::GetMin, &DataModel::Objects::IParamInfo::SetMin},
      {UseFlags::kMax, ".max", " Max", &IConstParamInfo::GetMax, &DataModel::Objects::IParamInfo::SetMax},
  };
  bool result = true;
  for (const CRow& row : rows)
  {
    if ((flags & row.bit) == 0)
      continue;
    CParamInfo copy(info);
    copy.SetName(Suffixed(info.GetName(), row.nameSuffix).GetString());
    // The sub-parameter's default is the limit as it stands now. The '.default' row needs no
    // change, because the copy already carries that value.
    if (row.bit != UseFlags::kDefault)
      copy.SetDefault((info.*row.getter)());
    // The copied range belongs to the parameter and not to its limits, so it is opened fully. For
    // a parameter from -12 to 12, '.max' has default 12 and a range of -FLT_MAX to FLT_MAX.
    copy.SetMin(-FLT_MAX);
    copy.SetMax(FLT_MAX);
    DataModel::Objects::IParamInfo* owner = &info;
    // The wrapper works on info itself and not on the copy, which only describes it. It is also
    // given info's event provider, so info has to stay alive until the wrapper has been
    // disconnected.
    IParamWrapper* wrapper =
        DataModel::CreateParamWrapper(owner, copy, row.getter, row.setter, nullptr, nullptr, &info.GetEventProvider());
    // The call stands left of &&, so the remaining rows are still published after one fails; the
    // result is true only if every requested row succeeded. PublishInfos, by contrast, stops at
    // the first failure.
    result = RegisterOwnedValue<IParamWrapper>(Suffixed(id, row.suffix).GetString(), wrapper,
                                               [](CInterfaceObject& presented, IParamWrapper* value) {
                                                 Present<IConstCaptureParam, ICaptureParam>(presented, value);
                                               }) &&
             result;
  }
  return result;
}

bool CSkinModel::PublishConstParamValues(const char* id, const IConstParamInfo& info, int flags)
{
  struct CRow
  {
    int bit;
    const char* suffix;
    const char* nameSuffix;
    float (IConstParamInfo::*getter)() const;
  };
  static const CRow rows[] = {
      {UseFlags::kDefault, ".default", " Default", &IConstParamInfo::GetDefault},
      {UseFlags::kMin, ".min", " Min", &IConstParamInfo::GetMin},
      {UseFlags::kMax, ".max", " Max", &IConstParamInfo::GetMax},
  };
  bool result = true;
  for (const CRow& row : rows)
  {
    if ((flags & row.bit) == 0)
      continue;
    CParamInfo copy(info);
    copy.SetName(Suffixed(info.GetName(), row.nameSuffix).GetString());
    const float value = (info.*row.getter)();
    // A read-only limit cannot be moved through its sub-object, so its range shrinks to the one
    // value. For a parameter from -12 to 12, '.min' shows -12 as minimum, maximum and default, and
    // '.max' shows 12 for all three. '.default' keeps the full range.
    if (row.bit == UseFlags::kMin)
    {
      copy.SetMax(value);
      copy.SetDefault(value);
    }
    else if (row.bit == UseFlags::kMax)
    {
      copy.SetMin(value);
      copy.SetDefault(value);
    }
    // The cast serves the wrapper's parameter type. The getter passed along is a const member
    // function and there is no setter, so nothing is written through this pointer here.
    IConstParamInfo* owner = const_cast<IConstParamInfo*>(&info);
    IConstParamWrapper* wrapper = DataModel::CreateConstParamWrapper(owner, copy, row.getter, &info.GetEventProvider());
    // Evaluated before result, as in PublishParamValues, so one refused name does not hold back
    // the other rows.
    result = RegisterOwnedValue<IConstParamWrapper>(Suffixed(id, row.suffix).GetString(), wrapper,
                                                    [](CInterfaceObject& presented, IConstParamWrapper* value) {
                                                      Present<IConstCaptureParam, void>(presented, value);
                                                    }) &&
             result;
  }
  return result;
}

// ---- parameters -----------------------------------------------------------------------------

bool CSkinModel::AddParam(const char* id, DataModel::Objects::CCaptureParam* param, int flags, int owned)
{
  // Only this overload passes ModelParam, so only here can '.default', '.min' and '.max' be
  // written through. Like the overloads below it reads the object's info before AddObject runs, so
  // param must not be null.
  return AddObject<IConstCaptureParam, ICaptureParam>(id, param, flags, owned,
                                                      CPublication::ModelParam(param->GetInfo()));
}

bool CSkinModel::AddParam(const char* id, IParamWrapper* param, int flags, int owned)
{
  // The parameter's value is writable, but its limits are published read-only, since Param fills
  // constValues.
  return AddObject<IConstCaptureParam, ICaptureParam>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

bool CSkinModel::AddParam(const char* id, IParamProxy* param, int flags, int owned)
{
  return AddObject<IConstCaptureParam, ICaptureParam>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

bool CSkinModel::AddParam(const char* id, IParamTimerProxy* param, int flags, int owned)
{
  // A timer proxy also answers IRefreshTime, and for that reason AddObject puts it on no list.
  return AddObject<IConstCaptureParam, ICaptureParam>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

bool CSkinModel::AddConstParam(const char* id, IConstCaptureParam* param, int flags, int owned)
{
  // The void argument leaves ICaptureParam out, so this entry offers the value for reading only.
  return AddObject<IConstCaptureParam, void>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

bool CSkinModel::AddConstParam(const char* id, IConstParamWrapper* param, int flags, int owned)
{
  return AddObject<IConstCaptureParam, void>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

bool CSkinModel::AddConstParam(const char* id, IConstParamProxy* param, int flags, int owned)
{
  return AddObject<IConstCaptureParam, void>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

bool CSkinModel::AddConstParam(const char* id, IConstParamTimerProxy* param, int flags, int owned)
{
  return AddObject<IConstCaptureParam, void>(id, param, flags, owned, CPublication::Param(param->GetInfo()));
}

// ---- curves, strings, surfaces --------------------------------------------------------------

bool CSkinModel::AddCurve(const char* id, ICaptureCurve* curve, int flags, int owned)
{
  // Curves publish two axis infos and no value sub-objects. The bits for default, minimum and
  // maximum publish nothing here, though any set bit still counts as a use when AddObject lists
  // the object.
  return AddObject<IConstCaptureCurve, ICaptureCurve>(id, curve, flags, owned, CPublication(CurveInfoRow(curve)));
}

bool CSkinModel::AddCurve(const char* id, ICurveProxy* curve, int flags, int owned)
{
  return AddObject<IConstCaptureCurve, ICaptureCurve>(id, curve, flags, owned, CPublication(CurveInfoRow(curve)));
}

bool CSkinModel::AddConstCurve(const char* id, IConstCaptureCurve* curve, int flags, int owned)
{
  return AddObject<IConstCaptureCurve, void>(id, curve, flags, owned, CPublication(CurveInfoRow(curve)));
}

bool CSkinModel::AddConstCurve(const char* id, IConstCurveWrapper* curve, int flags, int owned)
{
  return AddObject<IConstCaptureCurve, void>(id, curve, flags, owned, CPublication(CurveInfoRow(curve)));
}

bool CSkinModel::AddConstCurve(const char* id, IConstCurveProxy* curve, int flags, int owned)
{
  return AddObject<IConstCaptureCurve, void>(id, curve, flags, owned, CPublication(CurveInfoRow(curve)));
}

bool CSkinModel::AddConstCurve(const char* id, IConstCurveTimerProxy* curve, int flags, int owned)
{
  return AddObject<IConstCaptureCurve, void>(id, curve, flags, owned, CPublication(CurveInfoRow(curve)));
}

bool CSkinModel::AddString(const char* id, ICaptureString* text, int flags, int owned)
{
  // With a count of 0 in kNoInfos, the kInfo bit publishes nothing for strings and does not make
  // the call fail.
  return AddObject<IConstCaptureString, ICaptureString>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddString(const char* id, IStringWrapper* text, int flags, int owned)
{
  return AddObject<IConstCaptureString, ICaptureString>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddString(const char* id, IStringProxy* text, int flags, int owned)
{
  return AddObject<IConstCaptureString, ICaptureString>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddConstString(const char* id, IConstCaptureString* text, int flags, int owned)
{
  return AddObject<IConstCaptureString, void>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddConstString(const char* id, IConstStringWrapper* text, int flags, int owned)
{
  return AddObject<IConstCaptureString, void>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddConstString(const char* id, IConstStringProxy* text, int flags, int owned)
{
  return AddObject<IConstCaptureString, void>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddConstString(const char* id, IConstStringTimerProxy* text, int flags, int owned)
{
  return AddObject<IConstCaptureString, void>(id, text, flags, owned, CPublication(kNoInfos));
}

bool CSkinModel::AddSurface(const char* id, ICaptureSurface* surface, int flags, int owned)
{
  // A surface 'map' publishes 'map.x_info', 'map.y_info' and 'map.z_info' when kInfo is set.
  return AddObject<IConstCaptureSurface, ICaptureSurface>(id, surface, flags, owned,
                                                          CPublication(SurfaceInfoRow(surface)));
}

bool CSkinModel::AddSurface(const char* id, ISurfaceProxy* surface, int flags, int owned)
{
  return AddObject<IConstCaptureSurface, ICaptureSurface>(id, surface, flags, owned,
                                                          CPublication(SurfaceInfoRow(surface)));
}

bool CSkinModel::AddConstSurface(const char* id, IConstCaptureSurface* surface, int flags, int owned)
{
  return AddObject<IConstCaptureSurface, void>(id, surface, flags, owned, CPublication(SurfaceInfoRow(surface)));
}

bool CSkinModel::AddConstSurface(const char* id, IConstSurfaceWrapper* surface, int flags, int owned)
{
  return AddObject<IConstCaptureSurface, void>(id, surface, flags, owned, CPublication(SurfaceInfoRow(surface)));
}

bool CSkinModel::AddConstSurface(const char* id, IConstSurfaceProxy* surface, int flags, int owned)
{
  return AddObject<IConstCaptureSurface, void>(id, surface, flags, owned, CPublication(SurfaceInfoRow(surface)));
}

bool CSkinModel::AddConstSurface(const char* id, IConstSurfaceTimerProxy* surface, int flags, int owned)
{
  return AddObject<IConstCaptureSurface, void>(id, surface, flags, owned, CPublication(SurfaceInfoRow(surface)));
}

// ---- actions, collections, links ------------------------------------------------------------

bool CSkinModel::AddAction(const char* id, DataModel::Objects::IConstAction* action, int owned)
{
  auto* presented = new CInterfaceObject();
  presented->Add<DataModel::Objects::IConstAction>(action);
  const bool result = Register(id, presented);
  // Ownership passes whatever the result, so a caller must not delete an owned action after a
  // refusal. Actions are put on no update or disconnect list.
  if (owned == 1)
    GiveToModel(*this, action);
  return result;
}

// C decides what the entry offers: only for exactly ICollection is the writable face added. That
// face is also what GetChangeEvents looks for, so a collection added as IConstCollection can be
// made persistent but is not hooked to the change relays.
template <class C>
bool CSkinModel::AddCollectionObject(const char* id, C* collection, int owned)
{
  auto* presented = new CInterfaceObject();
  presented->Add<DataModel::IConstCollection>(collection);
  if constexpr (std::is_same<C, DataModel::ICollection>::value)
    presented->Add<DataModel::ICollection>(collection);
  const bool result = Register(id, presented);
  if (owned == 1)
    GiveToModel(*this, collection);
  // A refused collection is not listed, yet an owned one stays with the model until Clear.
  if (result)
    m_disconnectables.push_back(collection);
  return result;
}

bool CSkinModel::AddCollection(const char* id, DataModel::IConstCollection* collection, int owned)
{
  return AddCollectionObject(id, collection, owned);
}

bool CSkinModel::AddCollection(const char* id, DataModel::ICollection* collection, int owned)
{
  return AddCollectionObject(id, collection, owned);
}

void CSkinModel::AddPausable(DataModel::IDisconnectAndPause* link, int owned)
{
  // Owned first, so that a failed listing leaves nothing behind.
  if (owned == 1)
    GiveToModel(*this, link);
  m_pausableLinks.push_back(link);
}

void CSkinModel::AddDisconnectable(Core::IDisconnect* object, int owned)
{
  if (owned == 1)
    GiveToModel(*this, object);
  // The list holds a bare pointer, so an object the model does not own must live until
  // DisconnectAll has run.
  m_disconnectables.push_back(object);
}

void CSkinModel::TakeOwnership(Core::IDestroy* adapter)
{
  // Owned from the start: a failed insertion destroys it (and the object it holds), after what
  // listens to the object has let go.
  std::unique_ptr<Core::IDestroy> owned(adapter);
  // A null adapter is ignored, so m_ownedObjects gets no empty entry from here.
  if (owned == nullptr)
    return;
  try
  {
    m_ownedObjects.push_back(std::move(owned));
  }
  catch (...)
  {
    // When the vector cannot grow, push_back leaves owned as it was. The object is therefore still
    // alive while everything is disconnected, and is destroyed as the exception leaves. The model
    // is left disabled, with its update and disconnect lists empty.
    DisconnectAll();
    throw;
  }
}

// ---- persistence and exposure ---------------------------------------------------------------

Core::IEventProvider* CSkinModel::GetChangeEvents(Runtime::IDynamicObject* object)
{
  // Values are asked first, then writable collections. An entry with neither interface, such as an
  // action, gives null, and the callers then hook or unhook nothing.
  if (auto* value = GetInterface<Core::IValueChangedEventProvider>(object))
    return &value->GetValueChangedEvents();
  if (auto* collection = GetInterface<DataModel::ICollection>(object))
    return &collection->GetChangedEvent();
  return nullptr;
}

void CSkinModel::Unhook(Runtime::IDynamicObject* object)
{
  if (Core::IEventProvider* events = GetChangeEvents(object))
  {
    // Both relays are removed each time, because the notify choice made in MakePersistent is not
    // stored.
    events->RemoveListener(&m_persistentHookUp);
    events->RemoveListener(&m_notifyingHookUp);
  }
}

bool CSkinModel::MakePersistent(const char* id, bool notify)
{
  Runtime::IDynamicObject* object = m_objects.Get(id);
  if (object == nullptr)
    return false;
  // The relays are added only after the dictionary has accepted the id, so a refused call adds no
  // listener.
  if (!m_persistentObjects.Add(id, object, 0))
    return false;
  if (Core::IEventProvider* events = GetChangeEvents(object))
  {
    // Every persistent object reports through the first relay. With notify set, one change raises
    // both of the model's change events.
    events->AddListener(&m_persistentHookUp);
    if (notify)
      events->AddListener(&m_notifyingHookUp);
  }
  return true;
}

bool CSkinModel::Expose(const char* id)
{
  Runtime::IDynamicObject* object = m_objects.Get(id);
  if (object == nullptr)
    return false;
  return m_exposedObjects.Add(id, object, 0);
}

// The object is unhooked while it is still alive, and the two dictionaries that merely refer to it
// let go before m_objects does. Only this id is removed: a sub-object such as 'gain.min' has an id
// of its own. The update and disconnect lists and the owned objects stay as they are until
// DisconnectAll or Clear.
void CSkinModel::Remove(const char* id)
{
  if (Runtime::IDynamicObject* object = m_objects.Get(id))
    Unhook(object);
  m_exposedObjects.Remove(id);
  m_persistentObjects.Remove(id);
  m_objects.Remove(id);
}

// The object is compared as well as the id, so an entry that holds a different object under the
// same id is left alone.
void CSkinModel::OnObjectRemoved(ISkinDynamicObjectsDictionary::Entry& entry)
{
  // Through Remove the other dictionaries are already done with it; this catches direct removals.
  if (m_persistentObjects.Get(entry.id) == entry.object)
  {
    Unhook(entry.object);
    m_persistentObjects.Remove(entry.id);
  }
  if (m_exposedObjects.Get(entry.id) == entry.object)
    m_exposedObjects.Remove(entry.id);
}

// The relays pass on no argument, so a listener learns that some persistent object changed but not
// which one.
void CSkinModel::OnPersistentChange()
{
  m_persistentChangeEvents.Notify();
}

void CSkinModel::OnNotifyingChange()
{
  m_notifyingChangeEvents.Notify();
}

// ---- life cycle -----------------------------------------------------------------------------

void CSkinModel::Enable(bool enabled)
{
  // Listeners are told about real changes only. The new state is stored before they are called, so
  // they already read it.
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  m_enableEvents.Notify();
}

void CSkinModel::DisconnectAll()
{
  // Disabling comes first, so that its listeners run while the links are still connected.
  Enable(false);
  // Runs from the destructor: nothing here may allocate.
  m_persistentObjects.ForEachObject([this](Runtime::IDynamicObject* object) { Unhook(object); });
  // Disconnecting may run code that lists more objects: walk by index.
  for (std::size_t i = 0; i < m_disconnectables.size(); ++i)
    m_disconnectables[i]->Disconnect();
  for (std::size_t i = 0; i < m_pausableLinks.size(); ++i)
    m_pausableLinks[i]->Disconnect();
  // Emptied lists make a second call harmless to objects that are gone by then. The dictionaries
  // keep their entries; only Clear empties them.
  m_pausableLinks.clear();
  m_disconnectables.clear();
  m_proxies.clear();
}

void CSkinModel::Clear()
{
  DisconnectAll();
  // m_objects goes last, so that OnObjectRemoved no longer finds the removed ids in the other two
  // dictionaries.
  m_exposedObjects.RemoveAll();
  m_persistentObjects.RemoveAll();
  m_objects.RemoveAll();
  // Owned objects may listen to each other (value sub-objects to their parameter's info,
  // published properties to their owner): detach every one before any is deleted, then delete
  // the most recently handed over first.
  std::vector<std::unique_ptr<Core::IDestroy>> owned;
  // Swapped into a local vector, so that code run by a destructor meets an empty m_ownedObjects
  // and not one that is being taken apart.
  owned.swap(m_ownedObjects);
  for (auto& adapter : owned)
  {
    // Adapters that do not implement IModelOwned have nothing to detach and are skipped; they are
    // still deleted below.
    if (auto* modelOwned = dynamic_cast<IModelOwned*>(adapter.get()))
      modelOwned->DisconnectObject();
  }
  // Written as a loop because a vector does not promise the order in which it destroys its
  // elements. A parameter's '.min' wrapper is handed over after the parameter and so is deleted
  // before it.
  while (!owned.empty())
    owned.pop_back();
}

} // namespace SkinEngine
} // namespace Zentu
