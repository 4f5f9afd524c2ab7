#pragma once

// The editor as the plug-in core sees it, and the connections through which the editor and the
// plug-in model reach the instance. The editor itself lives in its own layer.

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/OutputObjectsInterfaces.h"
#include "Zentu/Audio/Plugin/Preset.h"
#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureObject.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/System/IdleListener.h"

namespace Zentu::Audio {
namespace DSP {
class IProcessInfo;
}

namespace Plugin {

class IAudioPluginModel;

using IInputParams = Containers::IVector<DataModel::TICaptureObject<float, DataModel::Objects::IConstParamInfo>>;
using IConstOutputParams =
    Containers::IConstVector<DataModel::TIConstCaptureObject<float, DataModel::Objects::IConstParamInfo>>;
using IPresets = Containers::IVector<IPreset>;

// Every getter returns a pointer the instance owns, or null when it is not connected.
class IPluginGUIConnections
{
public:
  virtual const DataModel::Objects::IConstProductInfo* GetProductInfo() const = 0;
  virtual const DSP::IProcessInfo* GetProcessInfo() const = 0;
  // The host adapter's parameter objects, "Bypass" first.
  virtual IInputParams* GetInputParams() const = 0;
  virtual const IConstOutputParams* GetOutputParams() const = 0;
  virtual IConstCurveOutputs* GetCurveOutputs() const = 0;
  virtual IConstStringOutputs* GetStringOutputs() const = 0;
  virtual IConstSurfaceOutputs* GetSurfaceOutputs() const = 0;
  virtual IAudioPluginModel* GetPluginModel() const = 0;
  virtual Serialization::ISerializable* GetInstanceState() const = 0;
  virtual Serialization::IHistoryManager* GetHistory() const = 0;
  virtual IMIDIController* GetMIDIController() const = 0;
  virtual IAudioPluginDefaultSettings* GetDefaultSettings() const = 0;
  virtual Core::TIValue<bool>* GetMIDIInputUseGlobal() const = 0;
  virtual Core::TIValue<bool>* GetMIDIOutputUseGlobal() const = 0;
  virtual Core::TIValue<bool>* GetAutomationOutputUseGlobal() const = 0;
  virtual IPresets* GetPresets() const = 0;
  virtual const IAudioPluginDataPath* GetDataPaths() const = 0;
  virtual ~IPluginGUIConnections() = default;
};

// A plain holder of the connection pointers; owns nothing.
class CGUIConnections : public virtual IPluginGUIConnections
{
public:
  CGUIConnections() = default;

  // Copies every pointer of other, or clears them all when other is null.
  void Set(const IPluginGUIConnections* other);

  const DataModel::Objects::IConstProductInfo* GetProductInfo() const override { return m_productInfo; }
  const DSP::IProcessInfo* GetProcessInfo() const override { return m_processInfo; }
  IInputParams* GetInputParams() const override { return m_inputParams; }
  const IConstOutputParams* GetOutputParams() const override { return m_outputParams; }
  IConstCurveOutputs* GetCurveOutputs() const override { return m_curveOutputs; }
  IConstStringOutputs* GetStringOutputs() const override { return m_stringOutputs; }
  IConstSurfaceOutputs* GetSurfaceOutputs() const override { return m_surfaceOutputs; }
  IAudioPluginModel* GetPluginModel() const override { return m_pluginModel; }
  Serialization::ISerializable* GetInstanceState() const override { return m_instanceState; }
  Serialization::IHistoryManager* GetHistory() const override { return m_history; }
  IMIDIController* GetMIDIController() const override { return m_midiController; }
  IAudioPluginDefaultSettings* GetDefaultSettings() const override { return m_defaultSettings; }
  Core::TIValue<bool>* GetMIDIInputUseGlobal() const override { return m_midiInputUseGlobal; }
  Core::TIValue<bool>* GetMIDIOutputUseGlobal() const override { return m_midiOutputUseGlobal; }
  Core::TIValue<bool>* GetAutomationOutputUseGlobal() const override { return m_automationUseGlobal; }
  IPresets* GetPresets() const override { return m_presets; }
  const IAudioPluginDataPath* GetDataPaths() const override { return m_dataPaths; }

  const DataModel::Objects::IConstProductInfo* m_productInfo = nullptr;
  const DSP::IProcessInfo* m_processInfo = nullptr;
  IInputParams* m_inputParams = nullptr;
  const IConstOutputParams* m_outputParams = nullptr;
  IConstCurveOutputs* m_curveOutputs = nullptr;
  IConstStringOutputs* m_stringOutputs = nullptr;
  IConstSurfaceOutputs* m_surfaceOutputs = nullptr;
  IAudioPluginModel* m_pluginModel = nullptr;
  Serialization::ISerializable* m_instanceState = nullptr;
  Serialization::IHistoryManager* m_history = nullptr;
  IMIDIController* m_midiController = nullptr;
  IAudioPluginDefaultSettings* m_defaultSettings = nullptr;
  Core::TIValue<bool>* m_midiInputUseGlobal = nullptr;
  Core::TIValue<bool>* m_midiOutputUseGlobal = nullptr;
  Core::TIValue<bool>* m_automationUseGlobal = nullptr;
  IPresets* m_presets = nullptr;
  const IAudioPluginDataPath* m_dataPaths = nullptr;
};

// The editor. Its window opens and closes independently of the instance; its own state travels
// inside the instance state through its serialization faces (an empty state resets it). Every
// operation but the serialization runs on the host's user-interface thread.
class IPluginGUI : public virtual System::IIdleListener,
                   public virtual Serialization::ISerialize,
                   public virtual Serialization::IDeSerialize
{
public:
  // Null disconnects.
  virtual void SetConnections(const IPluginGUIConnections* connections) = 0;
  // False for a null parent. Opening again while open moves the editor into the new parent.
  virtual bool Open(void* parentWindow) = 0;
  virtual void Close() = 0;
  virtual void Show(bool show) = 0;
  // In the parent's client coordinates.
  virtual void SetBounds(int left, int top, int right, int bottom) = 0;
  virtual void Repaint() = 0;
  virtual void GetSize(int& width, int& height) = 0;
  // A line the host may show about the editor; never null.
  virtual const char* GetInfoText() = 0;
  // The editor's own window inside the parent; null while it is not open.
  virtual void* GetWindowHandle() = 0;
  // Notified after the editor's size changed.
  virtual Core::IEventProvider& GetSizeChangedEvent() = 0;
  // Notified when the user changed something that belongs to the instance state.
  virtual Core::IEventProvider& GetStateChangedEvent() = 0;
  // 0 to 1.
  virtual float GetOpacity() = 0;
  virtual Core::IEventProvider& GetOpacityChangedEvent() = 0;

  // Runs access, from any thread, where the editor's part of the instance state may be read and
  // written, and waits for it: the instance's state reads and writes all come through here. An
  // editor whose window lives on a thread of its own runs it there while the window exists.
  // access must not wait for that thread itself. Without a window of its own, here.
  virtual void InvokeStateAccess(Core::ICommand& access) { access.Execute(); }
  // The value of a persistent parameter of the editor's skin as the instance state holds it,
  // the window open or not (a view of the plug-in beside the editor shows what the editor
  // shows); false when the state holds none. Any thread; never waits for the editor's thread.
  virtual bool ReadPersistentValue(const char* id, float& value) const = 0;
};

} // namespace Plugin
} // namespace Zentu::Audio
