#pragma once

// The plug-in's preferences shared by every instance of the process, kept in the per-user file
// "global.pref": the global skin file, the default MIDI input and output CC settings (one per
// input or output parameter), the default automation output settings (one per output
// parameter) and the output data refresh rate.
//
// Threads: each list and the skin file have their own recursive lock, held for the whole of
// every operation on them, including the notification after a set (listeners run inside it and
// may read the list again). The refresh rates are atomics. No operation holds two locks.

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/MTEventProvider.h"

#include <atomic>
#include <string>

namespace Zentu::Audio::Plugin {

class IAudioPluginDefaultSettings
{
public:
  // Resets to the defaults, then reads the global settings file. Notifies nothing.
  virtual void Load() = 0;
  // Writes the global settings file when its content changes (replacing it only once the new
  // content is complete). False, with the reason in error, when it could not be written: the
  // file then is as it was.
  virtual bool Save(std::string& error) = 0;
  bool Save()
  {
    std::string error;
    return Save(error);
  }
  virtual void SetSkinFile(const char* path) = 0;
  // Copy the argument into the list through the setters, then notify the list's events.
  virtual void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
  virtual void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) = 0;
  virtual void SetAutomationSettings(const Containers::IConstVector<IAutomationSetting>& settings) = 0;
  // Notifies the refresh rate events when the rate changes.
  virtual void SetOutputRefreshRate(double rate) = 0;
  // out receives a new[] copy that the caller releases with delete[].
  virtual void GetSkinFile(char** out) = 0;
  // Copy the list into out through out's setters (the smaller count of the two).
  virtual void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& out) = 0;
  virtual void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& out) = 0;
  virtual void GetAutomationSettings(Containers::IVector<IAutomationSetting>& out) = 0;
  virtual double GetOutputRefreshRate() = 0;
  // out receives a new[] copy of the factory default skin path.
  virtual void GetDefaultSkinFile(char** out) = 0;
  // Give any list (the global ones or copies) the defaults of the stored parameter infos.
  // They take no lock.
  virtual void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) = 0;
  virtual void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) = 0;
  virtual void ResetAutomationSettings(Containers::IVector<IAutomationSetting>& settings) = 0;
  virtual double GetDefaultOutputRefreshRate() = 0;
  virtual Core::IEventProvider& GetInputCCSettingsEvents() = 0;
  virtual Core::IEventProvider& GetOutputCCSettingsEvents() = 0;
  virtual Core::IEventProvider& GetAutomationSettingsEvents() = 0;
  // Offered for symmetry with the other lists; nothing notifies it.
  virtual Core::IEventProvider& GetFourthEvents() = 0;
  virtual Core::IEventProvider& GetOutputRefreshRateEvents() = 0;
  virtual ~IAudioPluginDefaultSettings() = default;
};

using CParamInfos =
    CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;

class CAudioPluginDefaultSettings : public virtual IAudioPluginDefaultSettings,
                                    public virtual Serialization::ISerializable
{
public:
  static constexpr int kFileVersion = 3;
  static constexpr double kDefaultRefreshRate = 50.0;

  // dataPaths (not owned) must outlive the settings; relative skin paths are relative to this
  // module's factory data folder.
  explicit CAudioPluginDefaultSettings(const IAudioPluginDataPath* dataPaths);
  // The same with the factory data folder given.
  CAudioPluginDefaultSettings(const IAudioPluginDataPath* dataPaths, const char* dataFolder);
  ~CAudioPluginDefaultSettings() override = default;
  CAudioPluginDefaultSettings(const CAudioPluginDefaultSettings&) = delete;
  CAudioPluginDefaultSettings& operator=(const CAudioPluginDefaultSettings&) = delete;

  virtual const char* GetClassId() const { return "{E3E4C470-BBE8-4383-BC84-49C4C2313F9E}"; }
  // No event.
  virtual void SetDefaultOutputRefreshRate(double rate);

  // Once per process, before the first Load: copies the infos, sizes the three lists for them
  // and gives them their defaults.
  void SetParameterInfos(const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& inputs,
                         const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& outputs);

  // A file that exists but cannot be taken is named in a note (TellNote); the defaults stay.
  void Load() override;
  using IAudioPluginDefaultSettings::Save;
  bool Save(std::string& error) override;
  void SetSkinFile(const char* path) override;
  void SetInputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
  void SetOutputCCSettings(const Containers::IConstVector<IMIDICCSetting>& settings) override;
  void SetAutomationSettings(const Containers::IConstVector<IAutomationSetting>& settings) override;
  void SetOutputRefreshRate(double rate) override;
  void GetSkinFile(char** out) override;
  void GetInputCCSettings(Containers::IVector<IMIDICCSetting>& out) override;
  void GetOutputCCSettings(Containers::IVector<IMIDICCSetting>& out) override;
  void GetAutomationSettings(Containers::IVector<IAutomationSetting>& out) override;
  double GetOutputRefreshRate() override { return m_outputRefreshRate.load(std::memory_order_relaxed); }
  void GetDefaultSkinFile(char** out) override;
  void ResetInputCCSettings(Containers::IVector<IMIDICCSetting>& settings) override;
  void ResetOutputCCSettings(Containers::IVector<IMIDICCSetting>& settings) override;
  void ResetAutomationSettings(Containers::IVector<IAutomationSetting>& settings) override;
  double GetDefaultOutputRefreshRate() override { return m_defaultOutputRefreshRate.load(std::memory_order_relaxed); }
  Core::IEventProvider& GetInputCCSettingsEvents() override { return m_inputCCEvents; }
  Core::IEventProvider& GetOutputCCSettingsEvents() override { return m_outputCCEvents; }
  Core::IEventProvider& GetAutomationSettingsEvents() override { return m_automationEvents; }
  Core::IEventProvider& GetFourthEvents() override { return m_fourthEvents; }
  Core::IEventProvider& GetOutputRefreshRateEvents() override { return m_refreshRateEvents; }

  // version, skinFile (relative to the data folder when inside it), the three lists ("item"
  // + "Count", then "item" + index), outputRefreshRate. False when a write fails.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // Takes what is present and valid; list items beyond the lists' sizes are ignored, missing
  // ones keep their values. Files below version 2 have no automation list (reset), below 3 no
  // refresh rate (the default); a missing, non-finite or non-positive rate keeps the current
  // one. False when anything was missing or refused.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  CMIDICCSettings m_inputCCSettings;
  CMIDICCSettings m_outputCCSettings;
  CAutomationSettings m_automationSettings;
  Core::CCharString m_skinFile;
  const IAudioPluginDataPath* m_dataPaths;
  System::CMTEventProvider m_inputCCEvents;
  System::CMTEventProvider m_outputCCEvents;
  System::CMTEventProvider m_automationEvents;
  System::CMTEventProvider m_fourthEvents;
  System::CMTEventProvider m_refreshRateEvents;
  CParamInfos m_inputInfos;
  CParamInfos m_outputInfos;
  mutable System::CCriticalSection m_inputLock;
  mutable System::CCriticalSection m_outputLock;
  mutable System::CCriticalSection m_automationLock;
  mutable System::CCriticalSection m_skinLock;
  Core::CCharString m_dataFolder;
  std::atomic<double> m_outputRefreshRate{kDefaultRefreshRate};
  std::atomic<double> m_defaultOutputRefreshRate{kDefaultRefreshRate};
};

} // namespace Zentu::Audio::Plugin
