#pragma once

// The plug-in model of one instance: skin-model objects that live without a window, loaded from
// the data folder's "model.model" (one per instance) and "shared.model" (one per process, shared
// by every instance that loads the same file). All model work runs on the process-wide model
// thread, taken lazily by the first operation that finds a model file; callers wait for it.
// The model's state travels inside the instance state under the model's id ("model" without).

#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/SingletonInstance.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/MTEventProvider.h"
#include "Zentu/System/MessageLoopThread.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace Zentu {
namespace SkinEngine {
class ISkinModel;
class CSkinModel;
} // namespace SkinEngine

namespace Audio::Plugin {

class IAudioPluginModel
{
public:
  virtual const SkinEngine::ISkinModel* GetModel() const = 0;
  virtual SkinEngine::ISkinModel* GetModel() = 0;
  virtual const SkinEngine::ISkinModel* GetSharedModel() const = 0;
  virtual SkinEngine::ISkinModel* GetSharedModel() = 0;
  // Relay the persistent, respectively notifying, change events of both models; notified on
  // the model thread.
  virtual Core::IEventProvider& GetPersistentChangeEvents() = 0;
  virtual Core::IEventProvider& GetNotifyingChangeEvents() = 0;
  virtual ~IAudioPluginModel() = default;
};

// One shared model and the number of instances that hold it. Model thread only.
struct CSharedModelEntry
{
  CSharedModelEntry();
  ~CSharedModelEntry();

  Core::CEventProvider events; // notified whenever the count changes
  std::unique_ptr<SkinEngine::CSkinModel> model;
  int count = 1;
};

// The process-wide shared models by file path (exact, case-sensitive). Model thread only; made
// while the module loads.
using CSharedModelCache = std::unordered_map<std::string, std::unique_ptr<CSharedModelEntry>>;
CSharedModelCache& SharedModelCache();

using CModelThreadHolder = Core::TSingletonInstance<System::CMessageLoopThread, System::CCriticalSection>;

class CAudioPluginModel : public virtual IAudioPluginModel, public virtual Serialization::ISerializable
{
public:
  CAudioPluginModel();
  // Unloads the model and releases the shared model, then the model thread.
  ~CAudioPluginModel() override;
  CAudioPluginModel(const CAudioPluginModel&) = delete;
  CAudioPluginModel& operator=(const CAudioPluginModel&) = delete;

  // "" when the connections have no data paths.
  virtual void GetModelFilePath(Core::CCharString& out) const;
  virtual void GetSharedModelFilePath(Core::CCharString& out) const;

  // With connections: loads the shared model when none is held, then (re)loads the model.
  // With null: unloads the model, then releases the shared model.
  void SetConnections(const IPluginGUIConnections* connections);
  void LoadSharedModelIfAny();
  void ReloadModel();
  void UnloadModel();
  void ReleaseSharedModel();

  const SkinEngine::ISkinModel* GetModel() const override;
  SkinEngine::ISkinModel* GetModel() override;
  const SkinEngine::ISkinModel* GetSharedModel() const override;
  SkinEngine::ISkinModel* GetSharedModel() override;
  Core::IEventProvider& GetPersistentChangeEvents() override { return m_persistentChangeEvents; }
  Core::IEventProvider& GetNotifyingChangeEvents() override { return m_notifyingChangeEvents; }

  // The model's state as one object named by its id; nothing without a model. Always true.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Reads that object; without it the model's objects keep their values. Always true.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  // Whether this instance holds the model thread (it does once a model file was found).
  bool HoldsModelThread() const { return m_threadHolder.IsAcquired(); }

private:
  // Runs work on the model thread and waits for it.
  void RunOnModelThread(const std::function<void()>& work) const;
  void LoadSharedModel();
  void LoadModel();
  void OnPersistentChange() { m_persistentChangeEvents.Notify(); }
  void OnNotifyingChange() { m_notifyingChangeEvents.Notify(); }

  std::unique_ptr<SkinEngine::CSkinModel> m_model;
  SkinEngine::CSkinModel* m_sharedModel = nullptr;
  CGUIConnections m_connections;
  mutable CModelThreadHolder m_threadHolder;
  Core::CCharString m_modelFilePath;
  Core::CCharString m_sharedModelFilePath;
  System::CMTEventProvider m_persistentChangeEvents;
  Core::TCommand<CAudioPluginModel> m_persistentRelay;
  System::CMTEventProvider m_notifyingChangeEvents;
  Core::TCommand<CAudioPluginModel> m_notifyingRelay;
};

} // namespace Audio::Plugin
} // namespace Zentu
