#pragma once

namespace Zentu::Audio::Plugin {

// Where the plug-in's data files live. Every getter returns a path that stays valid as long as
// the object, "" when it is unknown. Whether the file exists is not checked.
class IAudioPluginDataPath
{
public:
  virtual const char* GetModelFilePath() const = 0;
  virtual const char* GetSharedModelFilePath() const = 0;
  virtual const char* GetManualFilePath() const = 0;
  virtual const char* GetGlobalSettingsFilePath() const = 0;
  virtual const char* GetDefaultSkinFilePath() const = 0;
  virtual const char* GetFactoryPresetsFilePath() const = 0;
  virtual const char* GetLegalFilePath() const = 0;
  virtual ~IAudioPluginDataPath() = default;
};

} // namespace Zentu::Audio::Plugin
