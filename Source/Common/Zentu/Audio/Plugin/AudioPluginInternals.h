#pragma once

// The format-independent core of one plug-in instance. It owns the instance's filter and editor,
// puts the "Bypass" parameter (input parameter 0) in front of the filter's parameters, and holds
// what belongs to the instance beyond the DSP: the bypass manager, the MIDI controller, the
// three use-global flags, the preset bank, the program name, the undo history, the plug-in
// model, the output objects handed to the editor and the pacing of the output data.
//
// Threads: construction, Connect, SetSampleRate and destruction on the host's thread;
// AdvanceOutputDataSync, GetOutputDataSync, UpdateOutputObjects, the bypass manager and the
// filter on the audio thread, which takes no lock and allocates nothing there once sized (the
// output objects hand values over lock-free, see OutputObjects.h); NotifyOutputChanges and the
// output objects' reads on the editor's threads. The state is read and written from any thread
// (the host's chunks, the editor's undo history and presets), one access at a time: each runs
// through the editor (IPluginGUI::InvokeStateAccess, on its window thread while the window
// exists) under the instance's state lock. Lock order: the editor's lock, then the state lock;
// nothing waits for the editor's window thread while holding the state lock.

#include "Zentu/Audio/DSP/Filter.h"
#include "Zentu/Audio/DSP/FilterBypassManager.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginModel.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/OutputObjects.h"
#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Containers/VectorMux.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/Serialization/XmlDataObject.h"
#include "Zentu/System/CriticalSection.h"

#include <functional>
#include <memory>
#include <vector>

namespace Zentu::Audio::Plugin {

class CAudioPluginInternalsBase : public virtual Serialization::ISerializable
{
public:
  using IStaticSettings = Plugin::IStaticSettings;
  using CBypassInfos =
      CoreUtilities::TDynamicCollection<DataModel::Objects::CParamInfo, DataModel::Objects::IConstParamInfo>;
  using CInputParamInfos = Containers::TConstVectorMux<DataModel::Objects::IConstParamInfo>;

  // The instance state's version.
  static constexpr int kStateVersion = 2;
  // Depth of the undo history.
  static constexpr int kUndoDepth = 128;

  // Writes and reads the values of the input parameters after "Bypass" ("paramCount", then
  // "param" + index from 0), through the host adapter's parameter objects.
  class CInputParamsSerializer : public virtual Serialization::ISerializable
  {
  public:
    explicit CInputParamsSerializer(IInputParams* params) : m_params(params) {}
    bool Serialize(Serialization::IWriteDataStream& out) const override;
    // Missing entries take their parameter's default. False when "paramCount" is missing.
    bool DeSerialize(const Serialization::IReadDataStream& in) override;

  private:
    IInputParams* m_params;
  };

  // filter (required) and editor (may be null) are owned from the call on, also when the
  // constructor throws (they are then deleted once, with the members); productInfo (may be null)
  // is copied; staticSettings (not owned) must outlive the instance.
  CAudioPluginInternalsBase(IStaticSettings& staticSettings, DSP::IFilter* filter, IPluginGUI* editor,
                            const DataModel::Objects::IConstProductInfo* productInfo, double defaultOutputRefreshRate);
  ~CAudioPluginInternalsBase() override;
  CAudioPluginInternalsBase(const CAudioPluginInternalsBase&) = delete;
  CAudioPluginInternalsBase& operator=(const CAudioPluginInternalsBase&) = delete;

  // Once, after construction: the host adapter's parameter objects ("Bypass" first; not owned,
  // they must stay until Disconnect). Hands the connections to the plug-in model and the editor.
  void Connect(IInputParams* inputParams, const IConstOutputParams* outputParams);
  void Disconnect();

  // Host thread, while no block runs. resetParams asks the filter to take its defaults.
  void SetSampleRate(double rate, bool& resetParams);

  const DataModel::Objects::IConstProductInfo& GetProductInfo() const;
  DSP::IOutputDataSync& GetOutputDataSync();
  // Audio thread: counts the block's samples when the filter has no data sync of its own.
  void AdvanceOutputDataSync(int sampleCount);
  // Audio thread, once per display period: publishes the filter's changed output curves,
  // strings and surfaces to the output objects. Allocates nothing and never waits.
  void UpdateOutputObjects();
  // Editor's timer thread: fires the value-changed events of the outputs published since the
  // previous call.
  void NotifyOutputChanges();

  IPresets& GetPresets() { return *m_presets; }
  const IPluginGUIConnections& GetConnections() const { return m_connections; }

  // The instance state (keys in writing order: version, progName, bypass, inputParams,
  // MIDIInputDefault, MIDIInputSettings, MIDIOutputDefault, MIDIOutputSettings, GUI, model,
  // AutomationOutputDefault, AutomationOutputSettings). False when a write failed.
  bool SerializeState(Serialization::IWriteDataStream& out) const;
  // False, and nothing changed, when the stream holds no "version", or is a whole XML document
  // whose root is not "Preset" (it is no instance state).
  bool DeSerializeState(const Serialization::IReadDataStream& in);
  bool Serialize(Serialization::IWriteDataStream& out) const override { return SerializeState(out); }
  bool DeSerialize(const Serialization::IReadDataStream& in) override { return DeSerializeState(in); }

  // Members the host adapter reads directly.
  DSP::IFilter& GetFilter() { return *m_filter; }
  IPluginGUI* GetEditor() { return m_editor.get(); }
  const IPluginGUI* GetEditor() const { return m_editor.get(); }
  DSP::CFilterBypassManager& GetBypassManager() { return m_bypassManager; }
  const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& GetInputParamInfos() const
  {
    return m_inputParamInfos;
  }
  const Containers::IConstVector<DataModel::Objects::IConstParamInfo>& GetOutputParamInfos() const
  {
    return m_filter->GetOutputParamInfos();
  }
  CMIDIController& GetMIDIController() { return m_midiController; }
  DSP::COutputDataSync& GetOwnOutputDataSync() { return m_ownOutputDataSync; }
  CAudioPluginModel& GetPluginModel() { return m_pluginModel; }
  Serialization::CIncrementalHistoryManager& GetHistory() { return m_history; }
  Core::TValue<bool>& GetMIDIInputUseGlobal() { return m_midiInputUseGlobal; }
  Core::TValue<bool>& GetMIDIOutputUseGlobal() { return m_midiOutputUseGlobal; }
  Core::TValue<bool>& GetAutomationOutputUseGlobal() { return m_automationUseGlobal; }
  // Valid until a state is next read into the instance: only where none is read meanwhile.
  const char* GetProgramName() const { return m_programName.GetString(); }
  void SetProgramName(const char* name);
  Serialization::CXmlDataObject& GetPresetsFile() { return m_presetsFile; }
  IStaticSettings& GetStaticSettings() { return *m_staticSettings; }
  CCurveOutputs& GetCurveOutputs() { return m_curveOutputs; }
  const CCurveOutputs& GetCurveOutputs() const { return m_curveOutputs; }
  CStringOutputs& GetStringOutputs() { return m_stringOutputs; }
  CSurfaceOutputs& GetSurfaceOutputs() { return m_surfaceOutputs; }

  // Global settings listeners.
  void OnInputCCSettingsChanged();
  void OnOutputCCSettingsChanged();
  void OnAutomationSettingsChanged();
  void OnOutputRefreshRateChanged();

private:
  using CListener = Core::TCommand<CAudioPluginInternalsBase>;

  // Construction after the settings listeners are registered.
  void FinishConstruction(const DataModel::Objects::IConstProductInfo* productInfo, double defaultOutputRefreshRate);
  void RemoveSettingsListeners();
  // Runs access under the state lock, where the editor can take part in it.
  void AccessState(const std::function<void()>& access) const;
  bool WriteState(Serialization::IWriteDataStream& out) const;
  bool ReadState(const Serialization::IReadDataStream& in);
  void FillConnections(IInputParams* inputParams, const IConstOutputParams* outputParams);
  void PrepareOutputStorage();
  void ReadInputParams(const Serialization::IReadDataStream& in);

  std::unique_ptr<DSP::IFilter> m_filter;
  std::unique_ptr<IPluginGUI> m_editor;
  DSP::CFilterBypassManager m_bypassManager;
  CBypassInfos m_bypassInfo;
  CInputParamInfos m_inputParamInfos;
  CGUIConnections m_connections;
  bool m_connected = false;
  CAudioPluginModel m_pluginModel;
  std::unique_ptr<DataModel::Objects::CProductInfo> m_productInfo;
  CMIDIController m_midiController;
  Core::TValue<bool> m_midiInputUseGlobal{true};
  Core::TValue<bool> m_midiOutputUseGlobal{true};
  Core::TValue<bool> m_automationUseGlobal{true};
  Serialization::CXmlDataObject m_presetsFile;
  Core::CCharString m_programName;
  Serialization::CIncrementalHistoryManager m_history;
  // Makes each read and write of the state one whole step, whichever thread makes it.
  mutable System::CCriticalSection m_stateLock;
  IStaticSettings* m_staticSettings;
  CCurveOutputs m_curveOutputs;
  CStringOutputs m_stringOutputs;
  CSurfaceOutputs m_surfaceOutputs;
  std::vector<char> m_stringChanged;
  CListener m_inputCCListener;
  CListener m_outputCCListener;
  CListener m_automationListener;
  CListener m_refreshRateListener;
  DSP::COutputDataSync m_ownOutputDataSync;
  std::unique_ptr<IPresets> m_presets;
};

// The instance over the process-wide configuration (GetPluginConfig).
class CAudioPluginInternals : public CAudioPluginInternalsBase
{
public:
  CAudioPluginInternals(DSP::IFilter* filter, IPluginGUI* editor,
                        const DataModel::Objects::IConstProductInfo* productInfo, double defaultOutputRefreshRate);
};

} // namespace Zentu::Audio::Plugin
