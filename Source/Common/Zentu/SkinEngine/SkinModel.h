#pragma once

// The runtime model of a skin, of a plug-in model file or of a collection item: every object by
// identifier, the persistent and the exposed ones apart, the links and connections it pauses
// and disconnects, and the objects handed to it, which it owns until Clear.
//
// Not thread-safe: every operation, and every change of its objects, happens on the thread
// that owns the model (a skin window's thread, or the plug-in model thread).

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/CoreUtilities/DestroyAdapter.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/SkinEngine/DynamicObjectsDictionary.h"
#include "Zentu/SkinEngine/ModelObjectTypes.h"
#include "Zentu/SkinEngine/ModelOwnership.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"

#include <memory>
#include <vector>

namespace Zentu {
namespace System {
class ITimerProvider;
class IThreadInvoker;
} // namespace System

namespace SkinEngine {

class CInterfaceObject;

// flags: the use flags of the identifier (UseFlags: 1 registers the object under id, 2 publishes
// its info sub-objects, 4/8/16 a parameter's ".default", ".min", ".max").
// owned: Owned::kByModel (1) hands the object to the model; with flags 0 it is then deleted at
// once. Any other value (Owned::kByCaller) leaves it with the caller, who keeps it alive as long
// as the model uses it.
// Every add returns false when a registration failed (the all-objects dictionary logs a
// duplicate identifier); a handed-over object is still owned by the model then.
class ISkinModel
{
public:
  // Never null.
  virtual const char* GetId() const = 0;
  virtual void SetId(const char* id) = 0;

  // Placeholders of each kind, named "?", for widgets whose object is missing; valid for the
  // life of the model and never registered.
  virtual ICaptureParam& GetMissingParam() = 0;
  virtual ICaptureCurve& GetMissingCurve() = 0;
  virtual ICaptureString& GetMissingString() = 0;
  virtual ICaptureSurface& GetMissingSurface() = 0;
  virtual DataModel::Objects::IConstAction& GetMissingAction() = 0;

  // As given at construction (may be null); not owned.
  virtual System::ITimerProvider* GetTimerProvider() const = 0;
  virtual System::IThreadInvoker* GetThreadInvoker() const = 0;

  // The model parameter: its value sub-objects are writable.
  virtual bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, int flags, int owned) = 0;
  // Also listed as disconnectable.
  virtual bool AddParam(const char* id, IParamWrapper* param, int flags, int owned) = 0;
  // Also listed as a proxy.
  virtual bool AddParam(const char* id, IParamProxy* param, int flags, int owned) = 0;
  // Also answers IRefreshTime.
  virtual bool AddParam(const char* id, IParamTimerProxy* param, int flags, int owned) = 0;
  virtual bool AddConstParam(const char* id, IConstCaptureParam* param, int flags, int owned) = 0;
  virtual bool AddConstParam(const char* id, IConstParamWrapper* param, int flags, int owned) = 0;
  virtual bool AddConstParam(const char* id, IConstParamProxy* param, int flags, int owned) = 0;
  virtual bool AddConstParam(const char* id, IConstParamTimerProxy* param, int flags, int owned) = 0;

  virtual bool AddCurve(const char* id, ICaptureCurve* curve, int flags, int owned) = 0;
  virtual bool AddCurve(const char* id, ICurveProxy* curve, int flags, int owned) = 0;
  virtual bool AddConstCurve(const char* id, IConstCaptureCurve* curve, int flags, int owned) = 0;
  virtual bool AddConstCurve(const char* id, IConstCurveWrapper* curve, int flags, int owned) = 0;
  virtual bool AddConstCurve(const char* id, IConstCurveProxy* curve, int flags, int owned) = 0;
  virtual bool AddConstCurve(const char* id, IConstCurveTimerProxy* curve, int flags, int owned) = 0;

  virtual bool AddString(const char* id, ICaptureString* text, int flags, int owned) = 0;
  virtual bool AddString(const char* id, IStringWrapper* text, int flags, int owned) = 0;
  virtual bool AddString(const char* id, IStringProxy* text, int flags, int owned) = 0;
  virtual bool AddConstString(const char* id, IConstCaptureString* text, int flags, int owned) = 0;
  virtual bool AddConstString(const char* id, IConstStringWrapper* text, int flags, int owned) = 0;
  virtual bool AddConstString(const char* id, IConstStringProxy* text, int flags, int owned) = 0;
  virtual bool AddConstString(const char* id, IConstStringTimerProxy* text, int flags, int owned) = 0;

  virtual bool AddSurface(const char* id, ICaptureSurface* surface, int flags, int owned) = 0;
  virtual bool AddSurface(const char* id, ISurfaceProxy* surface, int flags, int owned) = 0;
  virtual bool AddConstSurface(const char* id, IConstCaptureSurface* surface, int flags, int owned) = 0;
  virtual bool AddConstSurface(const char* id, IConstSurfaceWrapper* surface, int flags, int owned) = 0;
  virtual bool AddConstSurface(const char* id, IConstSurfaceProxy* surface, int flags, int owned) = 0;
  virtual bool AddConstSurface(const char* id, IConstSurfaceTimerProxy* surface, int flags, int owned) = 0;

  // Always registered under id (no flags); owned 1 gives the model the object whatever the result.
  virtual bool AddAction(const char* id, DataModel::Objects::IConstAction* action, int owned) = 0;
  // Listed as disconnectable when registered.
  virtual bool AddCollection(const char* id, DataModel::IConstCollection* collection, int owned) = 0;
  virtual bool AddCollection(const char* id, DataModel::ICollection* collection, int owned) = 0;

  // Listed links and objects are paused / disconnected by the model; owned 1 also hands them over.
  virtual void AddPausable(DataModel::IDisconnectAndPause* link, int owned) = 0;
  virtual void AddDisconnectable(Core::IDisconnect* object, int owned) = 0;
  // The model deletes the adapter (and so its object) in Clear. When the hand-over fails (out of
  // memory) the model lets go of what its objects listen to first (DisconnectAll), then deletes
  // it: properties published over the object may reach it until then.
  virtual void TakeOwnership(Core::IDestroy* adapter) = 0;
  // Disables the model and lets go of everything its objects listen to; nothing is deleted.
  virtual void DisconnectAll() = 0;

  virtual ISkinModelExposure& GetExposure() = 0;

  // False when id is not registered or already persistent / exposed.
  virtual bool MakePersistent(const char* id, bool notify) = 0;
  virtual bool Expose(const char* id) = 0;

  virtual const ISkinDynamicObjectsDictionary& GetExposedObjects() const = 0;
  virtual ISkinDynamicObjectsDictionary& GetExposedObjects() = 0;
  virtual const ISkinDynamicObjectsDictionary& GetPersistentObjects() const = 0;
  virtual ISkinDynamicObjectsDictionary& GetPersistentObjects() = 0;
  virtual const ISkinDynamicObjectsDictionary& GetObjects() const = 0;
  virtual ISkinDynamicObjectsDictionary& GetObjects() = 0;

  // Unregisters id from the three dictionaries; the object (and its sub-objects) stay.
  virtual void Remove(const char* id) = 0;

  // Fired on every change of a persistent object, respectively of one made persistent with notify.
  virtual Core::IEventProvider& GetPersistentChangeEvents() = 0;
  virtual Core::IEventProvider& GetNotifyingChangeEvents() = 0;

  virtual ~ISkinModel() = default;
};

// Hands object (T has a virtual destructor) to the model, which deletes it in Clear. The object
// is the model's whatever happens: when the hand-over fails (out of memory) it is deleted, once
// the model has let go of what was published over it (the load it is part of fails as a whole).
template <class T>
void GiveToModel(ISkinModel& model, T* object)
{
  std::unique_ptr<T> owned(object);
  std::unique_ptr<TModelOwned<T>> adapter;
  try
  {
    adapter = std::make_unique<TModelOwned<T>>(owned.get());
  }
  catch (...)
  {
    model.DisconnectAll();
    throw;
  }
  owned.release();
  model.TakeOwnership(adapter.release());
}

class CSkinModel : public virtual ISkinModel, public virtual Serialization::ISerializable, public virtual Core::IEnable
{
public:
  // The saved values of the persistent objects (SkinModelState.h).
  class CState;

  // Each argument may be null; none is owned. The log receives the all-objects dictionary's
  // duplicate-identifier errors and the lookups' errors.
  CSkinModel(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker, Core::IMessageLog* log);
  // DisconnectAll, then Clear.
  ~CSkinModel() override;
  CSkinModel(const CSkinModel&) = delete;
  CSkinModel& operator=(const CSkinModel&) = delete;

  // Disables the model, unhooks the persistent objects, disconnects every disconnectable object
  // and pausable link in the order listed, and empties those lists (nothing is deleted).
  void DisconnectAll() override;
  // DisconnectAll, empties the dictionaries (exposed, persistent, all), then deletes the owned
  // objects, the most recently handed over first.
  virtual void Clear();

  // Fills state from the persistent objects; applies state to them (SkinModelState.cpp).
  void GetState(CState& state) const;
  void SetState(const CState& state);

  const char* GetId() const override { return m_id.GetString(); }
  void SetId(const char* id) override { m_id.Assign(id); }

  ICaptureParam& GetMissingParam() override { return m_missingParam; }
  ICaptureCurve& GetMissingCurve() override { return m_missingCurve; }
  ICaptureString& GetMissingString() override { return m_missingString; }
  ICaptureSurface& GetMissingSurface() override { return m_missingSurface; }
  DataModel::Objects::IConstAction& GetMissingAction() override { return m_missingAction; }

  System::ITimerProvider* GetTimerProvider() const override { return m_timerProvider; }
  System::IThreadInvoker* GetThreadInvoker() const override { return m_threadInvoker; }

  bool AddParam(const char* id, DataModel::Objects::CCaptureParam* param, int flags, int owned) override;
  bool AddParam(const char* id, IParamWrapper* param, int flags, int owned) override;
  bool AddParam(const char* id, IParamProxy* param, int flags, int owned) override;
  bool AddParam(const char* id, IParamTimerProxy* param, int flags, int owned) override;
  bool AddConstParam(const char* id, IConstCaptureParam* param, int flags, int owned) override;
  bool AddConstParam(const char* id, IConstParamWrapper* param, int flags, int owned) override;
  bool AddConstParam(const char* id, IConstParamProxy* param, int flags, int owned) override;
  bool AddConstParam(const char* id, IConstParamTimerProxy* param, int flags, int owned) override;
  bool AddCurve(const char* id, ICaptureCurve* curve, int flags, int owned) override;
  bool AddCurve(const char* id, ICurveProxy* curve, int flags, int owned) override;
  bool AddConstCurve(const char* id, IConstCaptureCurve* curve, int flags, int owned) override;
  bool AddConstCurve(const char* id, IConstCurveWrapper* curve, int flags, int owned) override;
  bool AddConstCurve(const char* id, IConstCurveProxy* curve, int flags, int owned) override;
  bool AddConstCurve(const char* id, IConstCurveTimerProxy* curve, int flags, int owned) override;
  bool AddString(const char* id, ICaptureString* text, int flags, int owned) override;
  bool AddString(const char* id, IStringWrapper* text, int flags, int owned) override;
  bool AddString(const char* id, IStringProxy* text, int flags, int owned) override;
  bool AddConstString(const char* id, IConstCaptureString* text, int flags, int owned) override;
  bool AddConstString(const char* id, IConstStringWrapper* text, int flags, int owned) override;
  bool AddConstString(const char* id, IConstStringProxy* text, int flags, int owned) override;
  bool AddConstString(const char* id, IConstStringTimerProxy* text, int flags, int owned) override;
  bool AddSurface(const char* id, ICaptureSurface* surface, int flags, int owned) override;
  bool AddSurface(const char* id, ISurfaceProxy* surface, int flags, int owned) override;
  bool AddConstSurface(const char* id, IConstCaptureSurface* surface, int flags, int owned) override;
  bool AddConstSurface(const char* id, IConstSurfaceWrapper* surface, int flags, int owned) override;
  bool AddConstSurface(const char* id, IConstSurfaceProxy* surface, int flags, int owned) override;
  bool AddConstSurface(const char* id, IConstSurfaceTimerProxy* surface, int flags, int owned) override;
  bool AddAction(const char* id, DataModel::Objects::IConstAction* action, int owned) override;
  bool AddCollection(const char* id, DataModel::IConstCollection* collection, int owned) override;
  bool AddCollection(const char* id, DataModel::ICollection* collection, int owned) override;
  void AddPausable(DataModel::IDisconnectAndPause* link, int owned) override;
  void AddDisconnectable(Core::IDisconnect* object, int owned) override;
  void TakeOwnership(Core::IDestroy* adapter) override;

  ISkinModelExposure& GetExposure() override { return m_exposure; }

  bool MakePersistent(const char* id, bool notify) override;
  bool Expose(const char* id) override;

  const ISkinDynamicObjectsDictionary& GetExposedObjects() const override { return m_exposedObjects; }
  ISkinDynamicObjectsDictionary& GetExposedObjects() override { return m_exposedObjects; }
  const ISkinDynamicObjectsDictionary& GetPersistentObjects() const override { return m_persistentObjects; }
  ISkinDynamicObjectsDictionary& GetPersistentObjects() override { return m_persistentObjects; }
  const ISkinDynamicObjectsDictionary& GetObjects() const override { return m_objects; }
  ISkinDynamicObjectsDictionary& GetObjects() override { return m_objects; }

  void Remove(const char* id) override;

  Core::IEventProvider& GetPersistentChangeEvents() override { return m_persistentChangeEvents; }
  Core::IEventProvider& GetNotifyingChangeEvents() override { return m_notifyingChangeEvents; }

  // The model state as the object "state".
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Reads the object "state"; applies it only when the whole read succeeded.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  // Notifies the enable events only on a change.
  void Enable(bool enabled) override;
  void SetEnabled(bool enabled) { Enable(enabled); }

private:
  struct CPublication;

  // C is the read-only interface of the kind, W its writable one or void.
  template <class C, class W, class T>
  bool AddObject(const char* id, T* object, int flags, int owned, const CPublication& publication);
  bool Register(const char* id, CInterfaceObject* presented);
  bool PublishInfos(const char* id, DataModel::Objects::IConstParamInfo* const* infos, const char* const* suffixes,
                    int count);
  template <class W, class PresentValue>
  bool RegisterOwnedValue(const char* name, W* value, PresentValue present);
  bool PublishParamValues(const char* id, DataModel::Objects::CParamInfo& info, int flags);
  bool PublishConstParamValues(const char* id, const DataModel::Objects::IConstParamInfo& info, int flags);
  template <class C>
  bool AddCollectionObject(const char* id, C* collection, int owned);

  Core::IEventProvider* GetChangeEvents(Runtime::IDynamicObject* object);
  void Unhook(Runtime::IDynamicObject* object);
  void OnPersistentChange();
  void OnNotifyingChange();
  void OnObjectRemoved(ISkinDynamicObjectsDictionary::Entry& entry);

  // A collection count read from a state, kept to what the collection's count property allows.
  int ClampRestoredCount(const char* countId, int count) const;

  std::vector<DataModel::IDisconnectAndPause*> m_pausableLinks;
  std::vector<Core::IDisconnect*> m_disconnectables;
  std::vector<DataModel::IProxyValueUpdate*> m_proxies;
  std::vector<std::unique_ptr<Core::IDestroy>> m_ownedObjects;
  DataModel::Objects::CCaptureParam m_missingParam;
  DataModel::Objects::CCaptureCurve m_missingCurve;
  DataModel::Objects::CCaptureSurface m_missingSurface;
  DataModel::Objects::CCaptureString m_missingString;
  DataModel::Objects::CAction m_missingAction;
  System::ITimerProvider* m_timerProvider;
  System::IThreadInvoker* m_threadInvoker;
  CDynamicObjectsDictionary m_persistentObjects;
  CDynamicObjectsDictionary m_exposedObjects;
  CDynamicObjectsDictionary m_objects;
  Core::CCharString m_id;
  Core::CEventProvider m_notifyingChangeEvents;
  Core::CEventProvider m_persistentChangeEvents;
  Core::CEventProvider m_enableEvents;
  Core::TCommand<CSkinModel> m_persistentHookUp;
  Core::TCommand<CSkinModel> m_notifyingHookUp;
  // Keeps the persistent and exposed dictionaries from holding an object that left the
  // all-objects dictionary by a direct Remove or Detach.
  Core::TArgCommand<CSkinModel, ISkinDynamicObjectsDictionary::Entry&> m_objectRemoved;
  bool m_enabled = false;
  CSkinModelExposure m_exposure;
};

} // namespace SkinEngine
} // namespace Zentu
