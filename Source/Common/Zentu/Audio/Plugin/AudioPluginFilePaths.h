#pragma once

// The process-wide data file paths. The base holds them; CAudioPluginDllFilePaths fills them
// from the module's data folders (DataFolders.h) once, at construction; they never change.

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Core/CharString.h"

namespace Zentu::Audio::Plugin {

class CAudioPluginFilePathsBase : public virtual IAudioPluginDataPath
{
public:
  const char* GetModelFilePath() const override { return m_modelFile.GetString(); }
  const char* GetSharedModelFilePath() const override { return m_sharedModelFile.GetString(); }
  const char* GetManualFilePath() const override { return m_manualFile.GetString(); }
  const char* GetGlobalSettingsFilePath() const override { return m_globalSettingsFile.GetString(); }
  const char* GetDefaultSkinFilePath() const override { return m_defaultSkinFile.GetString(); }
  const char* GetFactoryPresetsFilePath() const override { return m_factoryPresetsFile.GetString(); }
  const char* GetLegalFilePath() const override { return m_legalFile.GetString(); }

protected:
  // Every path from the factory data folder and the per-user folder. An empty per-user folder
  // leaves the global settings path empty (settings are then neither read nor written).
  void FillPaths(const char* dataFolder, const char* userFolder);

private:
  Core::CCharString m_modelFile;
  Core::CCharString m_sharedModelFile;
  Core::CCharString m_manualFile;
  Core::CCharString m_globalSettingsFile;
  Core::CCharString m_defaultSkinFile;
  Core::CCharString m_factoryPresetsFile;
  Core::CCharString m_legalFile;
};

class CAudioPluginDllFilePaths : public CAudioPluginFilePathsBase
{
public:
  // The paths of the module that holds this code; creates the per-user folder.
  CAudioPluginDllFilePaths();
  // The same for the module file at modulePath (a host or a test that knows it).
  explicit CAudioPluginDllFilePaths(const char* modulePath);
};

} // namespace Zentu::Audio::Plugin
