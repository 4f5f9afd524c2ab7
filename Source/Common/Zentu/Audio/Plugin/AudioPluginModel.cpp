/*
 * Loads an instance's own skin model and connects it to a shared one counted in a cache keyed by
 * file path. SetConnections drives both: it loads the shared model first and unloads it last,
 * because the own model is loaded with a pointer to it. Loading, unloading and state transfer test
 * their conditions on the caller's thread, then pass the work to RunOnModelThread and wait. Two
 * relays forward the change events of both models to the instance's own event providers.
 */
#include "Zentu/Audio/Plugin/AudioPluginModel.h"

#include "Zentu/Audio/Plugin/PluginModelFile.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <filesystem>
#include <system_error>

namespace Zentu::Audio::Plugin {

namespace {

// An empty path, which the path getters leave when there are no data paths, counts as no file. The
// error_code overload reports failure as false instead of throwing.
bool FileExists(const Core::CCharString& path)
{
  if (path.GetLength() == 0)
    return false;
  std::error_code error;
  return std::filesystem::is_regular_file(path.GetString(), error);
}

SkinEngine::CSkinModel* CreateModelOnThisThread(System::CMessageLoopThread& thread)
{
  return new SkinEngine::CSkinModel(&thread.GetTimerSerializer(), &thread, nullptr);
}

class CWorkCommand : public virtual Core::ICommand
{
public:
  // Keeps a reference to the caller's function, so the command must not outlive that function;
  // RunOnModelThread waits for the work before either goes.
  explicit CWorkCommand(const std::function<void()>& work) : m_work(work) {}
  void Execute() override { m_work(); }

private:
  const std::function<void()>& m_work;
};

bool HasErrors(const CoreUtilities::CMemMessageLog& log)
{
  return log.GetCount(Core::IMessageLog::kError) > 0;
}

// The model's state as an object named by the model's id.
class CModelStateName
{
public:
  // A null and an empty id both give "model". State saved under one id is not found after the id
  // changes.
  explicit CModelStateName(const SkinEngine::ISkinModel& model)
    : m_name(model.GetId() != nullptr && model.GetId()[0] != '\0' ? model.GetId() : "model")
  {
  }
  const char* Get() const { return m_name.GetString(); }

private:
  Core::CCharString m_name;
};

} // namespace

CSharedModelEntry::CSharedModelEntry() = default;
CSharedModelEntry::~CSharedModelEntry() = default;

// Made while the module loads, after the load-time registrations (RegistrationTable.cpp).
CSharedModelCache& SharedModelCache()
{
  static Core::TNeverDestroyed<CSharedModelCache> cache;
  return cache.Get();
}

CAudioPluginModel::CAudioPluginModel()
  : m_persistentRelay(this, &CAudioPluginModel::OnPersistentChange),
    m_notifyingRelay(this, &CAudioPluginModel::OnNotifyingChange)
{
}

// The thread is released last: both calls before it may run work on it and would otherwise acquire
// it again.
CAudioPluginModel::~CAudioPluginModel()
{
  UnloadModel();
  ReleaseSharedModel();
  m_threadHolder.Release();
}

void CAudioPluginModel::GetModelFilePath(Core::CCharString& out) const
{
  out.Empty();
  if (const IAudioPluginDataPath* paths = m_connections.GetDataPaths())
    out = paths->GetModelFilePath();
}

void CAudioPluginModel::GetSharedModelFilePath(Core::CCharString& out) const
{
  out.Empty();
  if (const IAudioPluginDataPath* paths = m_connections.GetDataPaths())
    out = paths->GetSharedModelFilePath();
}

void CAudioPluginModel::SetConnections(const IPluginGUIConnections* connections)
{
  // Stored first, since the loads below ask m_connections for their paths. Teardown does not
  // depend on it: ReleaseSharedModel finds its entry by the path kept in m_sharedModelFilePath.
  m_connections.Set(connections);
  if (connections != nullptr)
  {
    LoadSharedModelIfAny();
    ReloadModel();
  }
  else
  {
    UnloadModel();
    ReleaseSharedModel();
  }
}

void CAudioPluginModel::RunOnModelThread(const std::function<void()>& work) const
{
  System::CMessageLoopThread* thread = m_threadHolder.Acquire();
  CWorkCommand command(work);
  thread->InvokeSync(&command, false);
}

void CAudioPluginModel::LoadSharedModelIfAny()
{
  // A shared model already held is kept even when new connections name another file.
  if (m_sharedModel != nullptr)
    return;
  Core::CCharString path;
  GetSharedModelFilePath(path);
  if (!FileExists(path))
    return;
  RunOnModelThread([this] { LoadSharedModel(); });
}

void CAudioPluginModel::LoadSharedModel()
{
  GetSharedModelFilePath(m_sharedModelFilePath);
  CSharedModelCache& cache = SharedModelCache();
  const std::string key(m_sharedModelFilePath.GetString());
  auto found = cache.find(key);
  if (found != cache.end())
  {
    CSharedModelEntry& entry = *found->second;
    // A new entry starts at 1 for its creator, so only later holders add to it: the second
    // instance makes it 2.
    ++entry.count;
    entry.events.Notify();
    m_sharedModel = entry.model.get();
  }
  else
  {
    System::CMessageLoopThread& thread = *CModelThreadHolder::GetInstance();
    auto entry = std::make_unique<CSharedModelEntry>();
    entry->model.reset(CreateModelOnThisThread(thread));
    CoreUtilities::CMemMessageLog log;
    entry->model->GetObjects().SetMessageLog(&log);
    SkinEngine::CSkinParser parser(&log);
    SkinEngine::CSkinModelFactory factory(nullptr, &log, parser, *entry->model);
    factory.ParseModelFile(m_sharedModelFilePath.GetString());
    thread.GetTimerSerializer().ResetCounters();
    // The log is local to this call while the model may live on in the cache, so the model must
    // drop its pointer first.
    entry->model->GetObjects().SetMessageLog(nullptr);
    if (HasErrors(log))
      return; // the entry and its model go; the next instance tries again
    // Read before the move, which empties entry. The model keeps its address, so this borrowed
    // pointer holds until the entry is destroyed.
    m_sharedModel = entry->model.get();
    cache.emplace(key, std::move(entry));
  }
  m_sharedModel->GetPersistentChangeEvents().AddListener(&m_persistentRelay);
  m_sharedModel->GetNotifyingChangeEvents().AddListener(&m_notifyingRelay);
}

void CAudioPluginModel::ReloadModel()
{
  // Comes before the file test, so a file that has gone leaves no model rather than the old one.
  UnloadModel();
  Core::CCharString path;
  GetModelFilePath(path);
  if (!FileExists(path))
    return;
  RunOnModelThread([this] { LoadModel(); });
}

void CAudioPluginModel::LoadModel()
{
  System::CMessageLoopThread& thread = *CModelThreadHolder::GetInstance();
  m_model.reset(CreateModelOnThisThread(thread));
  GetModelFilePath(m_modelFilePath);
  CoreUtilities::CMemMessageLog log;
  m_model->GetObjects().SetMessageLog(&log);
  LoadPluginModelFile(&log, *m_model, m_modelFilePath.GetString(), m_connections, &m_persistentRelay, &m_notifyingRelay,
                      m_sharedModel);
  thread.GetTimerSerializer().ResetCounters();
  if (HasErrors(log))
  {
    // Destroyed while the log it still points to exists; a later UnloadModel finds no model and
    // does nothing.
    m_model.reset();
    m_modelFilePath.Empty();
    return;
  }
  m_model->GetNotifyingChangeEvents().AddListener(&m_notifyingRelay);
  m_model->GetPersistentChangeEvents().AddListener(&m_persistentRelay);
  m_model->GetObjects().SetMessageLog(nullptr);
}

void CAudioPluginModel::UnloadModel()
{
  if (m_model == nullptr)
    return;
  RunOnModelThread([this] {
    m_model->GetPersistentChangeEvents().RemoveListener(&m_persistentRelay);
    m_model->GetNotifyingChangeEvents().RemoveListener(&m_notifyingRelay);
    m_model.reset();
    m_modelFilePath.Empty();
  });
}

void CAudioPluginModel::ReleaseSharedModel()
{
  if (m_sharedModel == nullptr)
    return;
  RunOnModelThread([this] {
    m_sharedModel->GetPersistentChangeEvents().RemoveListener(&m_persistentRelay);
    m_sharedModel->GetNotifyingChangeEvents().RemoveListener(&m_notifyingRelay);
    m_sharedModel = nullptr;
    CSharedModelCache& cache = SharedModelCache();
    auto found = cache.find(std::string(m_sharedModelFilePath.GetString()));
    if (found != cache.end())
    {
      std::unique_ptr<CSharedModelEntry> entry;
      // The last holder moves the entry out of the map before the count falls to 0, so its
      // listeners are notified while the entry still exists but can no longer be looked up. With
      // two holders the count goes from 2 to 1 and the entry stays.
      if (found->second->count == 1)
      {
        entry = std::move(found->second);
        cache.erase(found);
      }
      CSharedModelEntry& held = entry != nullptr ? *entry : *found->second;
      --held.count;
      held.events.Notify();
    }
    m_sharedModelFilePath.Empty();
  });
}

const SkinEngine::ISkinModel* CAudioPluginModel::GetModel() const
{
  return m_model.get();
}
SkinEngine::ISkinModel* CAudioPluginModel::GetModel()
{
  return m_model.get();
}
const SkinEngine::ISkinModel* CAudioPluginModel::GetSharedModel() const
{
  return m_sharedModel;
}
SkinEngine::ISkinModel* CAudioPluginModel::GetSharedModel()
{
  return m_sharedModel;
}

bool CAudioPluginModel::Serialize(Serialization::IWriteDataStream& out) const
{
  if (m_model == nullptr)
    return true;
  RunOnModelThread([this, &out] {
    const CModelStateName name(*m_model);
    out.WriteObject(name.Get(), static_cast<const Serialization::ISerialize&>(*m_model));
  });
  return true;
}

bool CAudioPluginModel::DeSerialize(const Serialization::IReadDataStream& in)
{
  if (m_model == nullptr)
    return true;
  RunOnModelThread([this, &in] {
    const CModelStateName name(*m_model);
    if (!in.ReadObject(name.Get(), static_cast<Serialization::IDeSerialize&>(*m_model)))
    {
      // When the object cannot be read, the model still gets a DeSerialize call with an empty
      // source, so its own handling of missing entries decides the outcome.
      const Serialization::CMemDataObject empty;
      static_cast<Serialization::IDeSerialize&>(*m_model).DeSerialize(empty);
    }
  });
  return true;
}

} // namespace Zentu::Audio::Plugin
