#pragma once

// The configuration every instance of the process shares: the data file paths and the global
// settings. One TAudioPluginConfig exists per process (GetPluginConfig); tests and hosts that
// know their module's file may make their own.

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"

#include <atomic>
#include <mutex>

namespace Zentu::Audio::Plugin {

class IStaticSettings
{
public:
  // The first call sizes the global lists for these parameters and loads the global settings
  // file; later calls (from any instance) do nothing.
  virtual void Initialize(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputInfos,
                          const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputInfos) = 0;
  virtual CAudioPluginDefaultSettings& GetDefaultSettings() = 0;
  virtual const IAudioPluginDataPath& GetDataPaths() = 0;
  virtual ~IStaticSettings() = default;
};

template <class Paths>
class TAudioPluginConfig : public virtual IStaticSettings
{
public:
  // The paths of the module that holds this code.
  TAudioPluginConfig() : m_settings(&m_paths) {}
  // The paths of the module at modulePath.
  explicit TAudioPluginConfig(const char* modulePath) : m_paths(modulePath), m_settings(&m_paths) {}
  TAudioPluginConfig(const TAudioPluginConfig&) = delete;
  TAudioPluginConfig& operator=(const TAudioPluginConfig&) = delete;
  ~TAudioPluginConfig() override = default;

  void Initialize(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputInfos,
                  const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputInfos) override
  {
    // Instances may be created on several host threads at once.
    std::lock_guard<std::mutex> guard(m_initializeLock);
    if (m_initialized.load())
      return;
    m_settings.SetParameterInfos(inputInfos, outputInfos);
    m_settings.Load();
    m_initialized.store(true);
  }
  CAudioPluginDefaultSettings& GetDefaultSettings() override { return m_settings; }
  const IAudioPluginDataPath& GetDataPaths() override { return m_paths; }
  bool IsInitialized() const { return m_initialized.load(); }

private:
  std::mutex m_initializeLock;
  std::atomic<bool> m_initialized{false};
  Paths m_paths;
  // Declared after the paths it reads, so destroyed before them.
  CAudioPluginDefaultSettings m_settings;
};

using CAudioPluginConfig = TAudioPluginConfig<CAudioPluginDllFilePaths>;

// The process-wide configuration, made on the first call and never destroyed.
IStaticSettings& GetPluginConfig();

} // namespace Zentu::Audio::Plugin
