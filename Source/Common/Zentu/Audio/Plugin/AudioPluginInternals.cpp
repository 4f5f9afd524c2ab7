/*
 * Joins a filter, an optional editor, the MIDI settings and a preset bank into one plug-in
 * instance, and saves or restores its state as named entries. Construction copies the global
 * settings into the MIDI controller and picks the bank. Connect has to follow before parameter
 * values can be saved or restored, because WriteState and ReadState reach them through the
 * connections. While audio runs, UpdateOutputObjects publishes changed filter outputs and
 * NotifyOutputChanges raises their events later. Saving and restoring pass through AccessState
 * under m_stateLock, and the settings listeners refresh the controller only while the matching
 * use-global flag is set.
 */
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"

#include "Zentu/Audio/Plugin/AudioPluginPresets.h"
#include "Zentu/Audio/Plugin/PluginFileLimits.h"
#include "Zentu/Audio/Plugin/PluginNotes.h"
#include "Zentu/Core/Lock.h"
#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/Serialization/VectorSerializer.h"

#include <tinyxml.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace Zentu::Audio::Plugin {

namespace {

namespace Key {
// These names are part of the stored format. Renaming one makes saved states lose that entry and
// take its fallback; renaming the version key makes ReadState reject them altogether.
constexpr const char* kVersion = "version";
constexpr const char* kProgramName = "progName";
constexpr const char* kBypass = "bypass";
constexpr const char* kInputParams = "inputParams";
constexpr const char* kParamCount = "paramCount";
constexpr const char* kParam = "param";
constexpr const char* kMIDIInputDefault = "MIDIInputDefault";
constexpr const char* kMIDIInputSettings = "MIDIInputSettings";
constexpr const char* kMIDIOutputDefault = "MIDIOutputDefault";
constexpr const char* kMIDIOutputSettings = "MIDIOutputSettings";
constexpr const char* kGUI = "GUI";
constexpr const char* kModel = "model";
constexpr const char* kAutomationOutputDefault = "AutomationOutputDefault";
constexpr const char* kAutomationOutputSettings = "AutomationOutputSettings";
constexpr const char* kSettingItem = "setting";
} // namespace Key

// A new instance is called "User"; a state read without a name entry turns it into "Default".
constexpr const char* kDefaultProgramName = "User";
constexpr const char* kUnnamedProgramName = "Default";
constexpr const char* kPresetsRoot = "Presets";
constexpr const char* kStateRoot = "Preset";
// The fade of the bypass lasts 10 ms; the factor is kept in single precision.
constexpr float kBypassFadeSeconds = 0.01f;

DataModel::Objects::CParamInfo MakeBypassInfo()
{
  return DataModel::Objects::CParamInfo("Bypass", 0, 0.0f, 1.0f, 0.0f, "", "",
                                        new DataModel::Objects::CEnumToText("Off;On", 0));
}

const DataModel::Objects::IConstProductInfo& EmptyProductInfo()
{
  // Built on the first call and then kept, so the returned reference does not point at a
  // temporary.
  static const Core::TNeverDestroyed<DataModel::Objects::CProductInfo> empty("", "", "", "");
  return empty.Get();
}

template <class List>
bool WriteList(Serialization::IWriteDataStream& out, const char* name, const List& list)
{
  return Serialization::SerializeVector(out, list.GetElements(), name, Key::kSettingItem);
}

// Reads the entries of the elements the list already has; the count entry is not read.
template <class List>
bool ReadList(const Serialization::IReadDataStream& in, const char* name, List& list)
{
  Serialization::TVectorDeSerializer<typename List::Elements> reader(&list.GetElements(), Key::kSettingItem);
  return in.ReadObject(name, reader);
}

// One access to the state, under the state lock.
class CStateAccess : public virtual Core::ICommand
{
public:
  // Lock and function are held by reference, so the command has to run before the caller's
  // function goes out of scope.
  CStateAccess(System::CCriticalSection& lock, const std::function<void()>& access) : m_lock(lock), m_access(access) {}
  void Execute() override
  {
    Core::CAutoLock guard(m_lock);
    m_access();
  }

private:
  System::CCriticalSection& m_lock;
  const std::function<void()>& m_access;
};

float ToBypassStep(double rate)
{
  // The negated comparison also catches NaN, which, like zero and negative rates, gives a step of
  // 0 instead of reaching the division.
  if (!(rate > 0.0))
    return 0.0f;
  // The step per sample that covers 0 to 1 within the fade: at 48000 Hz the fade takes about 480
  // samples, so the step is about 1/480, or 0.00208.
  return static_cast<float>(1.0 / (rate * static_cast<double>(kBypassFadeSeconds)));
}

} // namespace

// --- Input parameters -----------------------------------------------------------------------

bool CAudioPluginInternalsBase::CInputParamsSerializer::Serialize(Serialization::IWriteDataStream& out) const
{
  // The count includes "Bypass", so anything below 2 leaves nothing to store. That is a success,
  // and no "paramCount" is written.
  const int count = m_params != nullptr ? m_params->GetCount() : 0;
  if (count < 2)
    return true;
  // Stored indexes are one lower than parameter indexes. With 4 parameters, "paramCount" is 3 and
  // items 0 to 2 hold the values of parameters 1 to 3.
  bool result = out.WriteInt(Key::kParamCount, count - 1);
  for (int i = 0; i < count - 1; ++i)
  {
    const float value = m_params->Get(i + 1)->GetValue();
    // The write stands to the left of &&, so an earlier failure does not skip it: the remaining
    // values are still written and the failure is still reported.
    result = out.WriteFloat(Serialization::MakeItemName(Key::kParam, i).GetString(), value) && result;
  }
  return result;
}

bool CAudioPluginInternalsBase::CInputParamsSerializer::DeSerialize(const Serialization::IReadDataStream& in)
{
  const int count = m_params != nullptr ? m_params->GetCount() : 0;
  if (count < 2)
    return true;
  // Only the presence of the count is used, not its value. The loop follows the parameters that
  // exist now: with 5 of them and 3 stored values, items 0 to 2 are read and the last parameter
  // gets its default; surplus stored items are ignored.
  int storedCount = 0;
  const bool hasCount = in.ReadInt(Key::kParamCount, storedCount);
  for (int i = 0; i < count - 1; ++i)
  {
    auto* param = m_params->Get(i + 1);
    float value = 0.0f;
    if (in.ReadFloat(Serialization::MakeItemName(Key::kParam, i).GetString(), value))
      param->SetValue(value);
    else
      param->SetValue(param->GetInfo().GetDefault());
  }
  // False does not mean untouched: by now the loop has set every parameter after "Bypass".
  return hasCount;
}

// --- Construction ---------------------------------------------------------------------------

CAudioPluginInternalsBase::CAudioPluginInternalsBase(IStaticSettings& staticSettings, DSP::IFilter* filter,
                                                     IPluginGUI* editor,
                                                     const DataModel::Objects::IConstProductInfo* productInfo,
                                                     double defaultOutputRefreshRate)
  : m_filter(filter),
    m_editor(editor),
    m_bypassInfo(1),
    m_inputParamInfos(&m_bypassInfo, &filter->GetInputParamInfos()),
    m_midiController(m_inputParamInfos.GetCount(), filter->GetOutputParamInfos().GetCount()),
    m_presetsFile(kPresetsRoot),
    m_programName(kDefaultProgramName),
    m_history(this),
    m_staticSettings(&staticSettings),
    m_curveOutputs(filter->GetCurveInfos(), filter->GetOutputCurves()),
    m_stringOutputs(filter->GetStringInfos(), filter->GetOutputStrings()),
    m_surfaceOutputs(filter->GetSurfaceInfos(), filter->GetOutputSurfaces()),
    m_stringChanged(static_cast<std::size_t>(m_stringOutputs.GetCount()), 1),
    m_inputCCListener(this, &CAudioPluginInternalsBase::OnInputCCSettingsChanged),
    m_outputCCListener(this, &CAudioPluginInternalsBase::OnOutputCCSettingsChanged),
    m_automationListener(this, &CAudioPluginInternalsBase::OnAutomationSettingsChanged),
    m_refreshRateListener(this, &CAudioPluginInternalsBase::OnOutputRefreshRateChanged)
{
  // m_inputParamInfos was built over this one-element collection, so filling the slot gives index
  // 0 its description; the filter's own parameters start at index 1.
  m_bypassInfo.GetElements()[0] = MakeBypassInfo();

  // A constructor that throws runs no destructor: the settings, which outlive the instance, must
  // not keep its listeners. The members (the filter and the editor first) free themselves.
  try
  {
    // Registration comes before FinishConstruction copies the settings, so a change made in
    // between still reaches this instance. The callbacks may therefore run before construction
    // ends; they use only the flags, the controller, the settings and the filter, which the
    // initializer list has already set up.
    CAudioPluginDefaultSettings& settings = staticSettings.GetDefaultSettings();
    settings.GetInputCCSettingsEvents().AddListener(&m_inputCCListener);
    settings.GetOutputCCSettingsEvents().AddListener(&m_outputCCListener);
    settings.GetAutomationSettingsEvents().AddListener(&m_automationListener);
    settings.GetOutputRefreshRateEvents().AddListener(&m_refreshRateListener);
    FinishConstruction(productInfo, defaultOutputRefreshRate);
  }
  catch (...)
  {
    RemoveSettingsListeners();
    throw;
  }
}

void CAudioPluginInternalsBase::FinishConstruction(const DataModel::Objects::IConstProductInfo* productInfo,
                                                   double defaultOutputRefreshRate)
{
  CAudioPluginDefaultSettings& settings = m_staticSettings->GetDefaultSettings();
  if (productInfo != nullptr)
    m_productInfo = std::make_unique<DataModel::Objects::CProductInfo>(*productInfo);
  m_history.SetMaxDepth(kUndoDepth);
  // The settings get the default rate and the parameter infos first; only then are values copied
  // out of them into the controller and the data syncs.
  settings.SetDefaultOutputRefreshRate(defaultOutputRefreshRate);
  m_staticSettings->Initialize(m_inputParamInfos, m_filter->GetOutputParamInfos());

  settings.GetInputCCSettings(m_midiController.GetInputCCSettings());
  settings.GetOutputCCSettings(m_midiController.GetOutputCCSettings());
  settings.GetAutomationSettings(m_midiController.GetAutomationSettings());

  // The instance's own sync gets the rate even if the filter brings one; GetOutputDataSync decides
  // which of the two is in use.
  const double refreshRate = settings.GetOutputRefreshRate();
  m_ownOutputDataSync.SetRefreshRate(refreshRate);
  if (DSP::IOutputDataSync* filterSync = m_filter->GetOutputDataSync())
    filterSync->SetRefreshRate(refreshRate);

  std::string error;
  // Both outcomes set m_presets: a loaded file gives the XML bank, anything else the legacy bank.
  // GetPresets relies on this, as it dereferences the pointer without a test.
  if (m_presetsFile.LoadFromFile(m_staticSettings->GetDataPaths().GetFactoryPresetsFilePath(),
                                 Limits::kMaxPresetFileSize, error))
  {
    m_presets = std::make_unique<CAudioPluginXMLPresets>(*this);
    return;
  }
  // No factory presets file is no fault; one that cannot be taken is named.
  if (!error.empty())
    TellNote(error + "; the built-in presets are offered instead.");
  m_presets = std::make_unique<CAudioPluginLegacyPresets>(*this);
}

// Shared by the destructor and the failing constructor. It needs only m_staticSettings, which is
// set before the constructor's body starts.
void CAudioPluginInternalsBase::RemoveSettingsListeners()
{
  CAudioPluginDefaultSettings& settings = m_staticSettings->GetDefaultSettings();
  settings.GetInputCCSettingsEvents().RemoveListener(&m_inputCCListener);
  settings.GetOutputCCSettingsEvents().RemoveListener(&m_outputCCListener);
  settings.GetAutomationSettingsEvents().RemoveListener(&m_automationListener);
  settings.GetOutputRefreshRateEvents().RemoveListener(&m_refreshRateListener);
}

CAudioPluginInternalsBase::~CAudioPluginInternalsBase()
{
  // The editor has to let go of the connections while the objects they point to still exist, so
  // this comes before anything is freed.
  Disconnect();
  m_editor.reset();
  // The history reads the state, the state reads the filter: clear it while both exist.
  m_history.Clear();
  // Either bank was built with a reference to this instance, so it goes while the other members
  // are still alive.
  m_presets.reset();
  // Until this call a settings change can still arrive. The callbacks stay valid because the
  // filter and the controller are members, destroyed only after this body.
  RemoveSettingsListeners();
}

CAudioPluginInternals::CAudioPluginInternals(DSP::IFilter* filter, IPluginGUI* editor,
                                             const DataModel::Objects::IConstProductInfo* productInfo,
                                             double defaultOutputRefreshRate)
  : CAudioPluginInternalsBase(GetPluginConfig(), filter, editor, productInfo, defaultOutputRefreshRate)
{
}

// --- Connections ----------------------------------------------------------------------------

void CAudioPluginInternalsBase::FillConnections(IInputParams* inputParams, const IConstOutputParams* outputParams)
{
  // The connections hold plain pointers to members of this instance, to the shared settings and to
  // the caller's parameter objects. They own nothing, so whoever receives them must drop them
  // before those objects go. The preset pointer is taken as it is now, which is why the bank has
  // to exist first.
  m_connections.m_productInfo = &GetProductInfo();
  m_connections.m_processInfo = &m_filter->GetProcessInfo();
  m_connections.m_inputParams = inputParams;
  m_connections.m_outputParams = outputParams;
  m_connections.m_curveOutputs = &m_curveOutputs;
  m_connections.m_stringOutputs = &m_stringOutputs;
  m_connections.m_surfaceOutputs = &m_surfaceOutputs;
  m_connections.m_pluginModel = &m_pluginModel;
  m_connections.m_instanceState = this;
  m_connections.m_history = &m_history;
  m_connections.m_midiController = &m_midiController;
  m_connections.m_defaultSettings = &m_staticSettings->GetDefaultSettings();
  m_connections.m_midiInputUseGlobal = &m_midiInputUseGlobal;
  m_connections.m_midiOutputUseGlobal = &m_midiOutputUseGlobal;
  m_connections.m_automationUseGlobal = &m_automationUseGlobal;
  m_connections.m_presets = m_presets.get();
  m_connections.m_dataPaths = &m_staticSettings->GetDataPaths();
}

void CAudioPluginInternalsBase::Connect(IInputParams* inputParams, const IConstOutputParams* outputParams)
{
  // The model receives the connections before the editor and Disconnect takes them away in
  // reverse, so the editor does not hold them while the model has none.
  m_connected = true;
  FillConnections(inputParams, outputParams);
  m_pluginModel.SetConnections(&m_connections);
  if (m_editor != nullptr)
    m_editor->SetConnections(&m_connections);
}

void CAudioPluginInternalsBase::Disconnect()
{
  // The host's teardown and the destructor both come here; the editor hears it once.
  if (!m_connected)
    return;
  m_connected = false;
  if (m_editor != nullptr)
    m_editor->SetConnections(nullptr);
  m_pluginModel.SetConnections(nullptr);
}

// --- Audio road -----------------------------------------------------------------------------

void CAudioPluginInternalsBase::SetSampleRate(double rate, bool& resetParams)
{
  m_ownOutputDataSync.SetSampleRate(rate);
  m_bypassManager.SetSampleRate(rate);
  // The step depends on the rate, so it is worked out anew at each rate change to keep the fade's
  // length in seconds the same.
  m_bypassManager.SetStep(ToBypassStep(rate));
  m_filter->SetSampleRate(rate, resetParams);
  // Output sizes follow the rate: the publications after it must find storage that fits.
  PrepareOutputStorage();
}

void CAudioPluginInternalsBase::PrepareOutputStorage()
{
  // The filter's current values serve as the pattern for the storage. Each loop stops at the
  // smaller of the two counts, so a mismatch between infos and values does not index past either.
  const DSP::IOutputCurves& curves = m_filter->GetOutputCurves();
  for (int i = 0; i < m_curveOutputs.GetCount() && i < curves.GetCount(); ++i)
    m_curveOutputs.GetElement(i).PrepareStorage(curves.GetValue(i));
  const DSP::IOutputSurfaces& surfaces = m_filter->GetOutputSurfaces();
  for (int i = 0; i < m_surfaceOutputs.GetCount() && i < surfaces.GetCount(); ++i)
    m_surfaceOutputs.GetElement(i).PrepareStorage(surfaces.GetValue(i));
  const DSP::IOutputStrings& strings = m_filter->GetOutputStrings();
  for (int i = 0; i < m_stringOutputs.GetCount() && i < strings.GetCount(); ++i)
    m_stringOutputs.GetElement(i).PrepareStorage(strings.GetValue(i));
}

const DataModel::Objects::IConstProductInfo& CAudioPluginInternalsBase::GetProductInfo() const
{
  // The instance's own copy wins over the filter's info; the empty info is the last resort. The
  // reference belongs to whichever was chosen, so it must not be kept beyond the instance.
  if (m_productInfo != nullptr)
    return *m_productInfo;
  if (m_filter != nullptr)
    return m_filter->GetProductInfo();
  return EmptyProductInfo();
}

DSP::IOutputDataSync& CAudioPluginInternalsBase::GetOutputDataSync()
{
  // A sync supplied by the filter takes precedence. AdvanceOutputDataSync makes the same test, so
  // the own sync counts samples only when it is the one handed out here.
  if (DSP::IOutputDataSync* filterSync = m_filter->GetOutputDataSync())
    return *filterSync;
  return m_ownOutputDataSync;
}

void CAudioPluginInternalsBase::AdvanceOutputDataSync(int sampleCount)
{
  if (m_filter->GetOutputDataSync() == nullptr)
    m_ownOutputDataSync.AddSamples(sampleCount);
}

void CAudioPluginInternalsBase::UpdateOutputObjects()
{
  // Curves and surfaces are driven by the filter's dirty flags, which are cleared only after a
  // successful publish. Strings have no flag here and are compared instead.
  const DSP::IOutputCurves& curves = m_filter->GetOutputCurves();
  DSP::IDirtyFlags& curvesDirty = m_filter->GetOutputCurvesDirty();
  const int curveCount = m_curveOutputs.GetCount();
  for (int i = 0; i < curveCount && i < curvesDirty.GetCount(); ++i)
  {
    Core::IDirty& dirty = *curvesDirty.Get(i);
    auto& output = m_curveOutputs.GetElement(i);
    // A curve that finds no free slot, or no reader, stays dirty and goes with a later period.
    if (dirty.IsDirty() && output.HasReaders() && output.Publish(curves.GetValue(i)))
      dirty.ClearDirty();
  }

  const DSP::IOutputSurfaces& surfaces = m_filter->GetOutputSurfaces();
  DSP::IDirtyFlags& surfacesDirty = m_filter->GetOutputSurfacesDirty();
  const int surfaceCount = m_surfaceOutputs.GetCount();
  for (int i = 0; i < surfaceCount && i < surfacesDirty.GetCount(); ++i)
  {
    Core::IDirty& dirty = *surfacesDirty.Get(i);
    auto& output = m_surfaceOutputs.GetElement(i);
    if (dirty.IsDirty() && output.HasReaders() && output.Publish(surfaces.GetValue(i)))
      dirty.ClearDirty();
  }

  const DSP::IOutputStrings& strings = m_filter->GetOutputStrings();
  const int stringCount = m_stringOutputs.GetCount();
  for (int i = 0; i < stringCount && i < strings.GetCount(); ++i)
  {
    const char* text = strings.GetValue(i);
    auto& output = m_stringOutputs.GetElement(i);
    // The filter's text is compared with the text the output object holds, so an unchanged string
    // is not published again. The flag vector was sized to the string outputs at construction, so
    // nothing grows here.
    m_stringChanged[static_cast<std::size_t>(i)] =
        !CStringOutputs::Element::Storage::Equals(output.GetCurrentHeld(), text);
    if (m_stringChanged[static_cast<std::size_t>(i)])
      output.Publish(text);
  }
}

void CAudioPluginInternalsBase::NotifyOutputChanges()
{
  // Kept apart from the publishing so that listener code does not run on the audio thread.
  m_curveOutputs.NotifyChanges();
  m_surfaceOutputs.NotifyChanges();
  m_stringOutputs.NotifyChanges();
}

// --- Global settings listeners ----------------------------------------------------------------

void CAudioPluginInternalsBase::OnInputCCSettingsChanged()
{
  // An instance with its own settings ignores global changes; one that follows them copies the
  // whole set again. The next two listeners work the same way.
  if (m_midiInputUseGlobal.GetValue())
    m_staticSettings->GetDefaultSettings().GetInputCCSettings(m_midiController.GetInputCCSettings());
}

void CAudioPluginInternalsBase::OnOutputCCSettingsChanged()
{
  if (m_midiOutputUseGlobal.GetValue())
    m_staticSettings->GetDefaultSettings().GetOutputCCSettings(m_midiController.GetOutputCCSettings());
}

void CAudioPluginInternalsBase::OnAutomationSettingsChanged()
{
  if (m_automationUseGlobal.GetValue())
    m_staticSettings->GetDefaultSettings().GetAutomationSettings(m_midiController.GetAutomationSettings());
}

void CAudioPluginInternalsBase::OnOutputRefreshRateChanged()
{
  // The refresh rate has no use-global flag, so a change always applies, and it goes to whichever
  // sync is in use.
  GetOutputDataSync().SetRefreshRate(m_staticSettings->GetDefaultSettings().GetOutputRefreshRate());
}

// --- Instance state -----------------------------------------------------------------------------

void CAudioPluginInternalsBase::AccessState(const std::function<void()>& access) const
{
  // The lock is taken inside the command, not here. Holding it while the editor passes the command
  // to its window thread could deadlock if that thread were waiting for the same lock.
  CStateAccess command(m_stateLock, access);
  if (m_editor != nullptr)
    m_editor->InvokeStateAccess(command);
  else
    command.Execute();
}

bool CAudioPluginInternalsBase::SerializeState(Serialization::IWriteDataStream& out) const
{
  // Starts as false so that a command that is not run counts as a failure. The lambda writes to
  // this local, so the access must be finished when AccessState returns.
  bool result = false;
  AccessState([&] { result = WriteState(out); });
  return result;
}

bool CAudioPluginInternalsBase::DeSerializeState(const Serialization::IReadDataStream& in)
{
  bool result = false;
  AccessState([&] { result = ReadState(in); });
  return result;
}

void CAudioPluginInternalsBase::SetProgramName(const char* name)
{
  // Takes the lock directly, without the editor, so that the name does not change in the middle of
  // a state read or write. Null is stored as an empty name.
  Core::CAutoLock guard(m_stateLock);
  m_programName = name != nullptr ? name : "";
}

bool CAudioPluginInternalsBase::WriteState(Serialization::IWriteDataStream& out) const
{
  // Runs under the state lock through SerializeState. As in the parameter serializer, a failed
  // write does not stop the later ones; it only makes the final result false.
  bool result = out.WriteInt(Key::kVersion, kStateVersion);
  result = out.WriteString(Key::kProgramName, m_programName.GetString()) && result;
  // Before Connect there are no parameter objects, and both entries are left out. Reading such a
  // state later turns the bypass off and sets the parameters to their defaults.
  if (IInputParams* params = m_connections.GetInputParams())
  {
    const float bypass = params->GetCount() > 0 ? params->Get(0)->GetValue() : 0.0f;
    result = out.WriteFloat(Key::kBypass, bypass) && result;
    result = out.WriteObject(Key::kInputParams, CInputParamsSerializer(params)) && result;
  }
  result = out.WriteBool(Key::kMIDIInputDefault, m_midiInputUseGlobal.GetValue()) && result;
  // The list is stored only when the instance has settings of its own. With the flag true,
  // ReadState takes the global settings and would not look at a list.
  if (!m_midiInputUseGlobal.GetValue())
    result = WriteList(out, Key::kMIDIInputSettings, m_midiController.GetInputCCSettingsList()) && result;
  result = out.WriteBool(Key::kMIDIOutputDefault, m_midiOutputUseGlobal.GetValue()) && result;
  if (!m_midiOutputUseGlobal.GetValue())
    result = WriteList(out, Key::kMIDIOutputSettings, m_midiController.GetOutputCCSettingsList()) && result;
  if (m_editor != nullptr)
    result = out.WriteObject(Key::kGUI, static_cast<const Serialization::ISerialize&>(*m_editor)) && result;
  result = out.WriteObject(Key::kModel, static_cast<const Serialization::ISerialize&>(m_pluginModel)) && result;
  result = out.WriteBool(Key::kAutomationOutputDefault, m_automationUseGlobal.GetValue()) && result;
  if (!m_automationUseGlobal.GetValue())
    result = WriteList(out, Key::kAutomationOutputSettings, m_midiController.GetAutomationSettingsList()) && result;
  return result;
}

void CAudioPluginInternalsBase::ReadInputParams(const Serialization::IReadDataStream& in)
{
  IInputParams* params = m_connections.GetInputParams();
  if (params == nullptr)
    return;
  // Zero, meaning not bypassed, stands for a state without this entry.
  float bypass = 0.0f;
  in.ReadFloat(Key::kBypass, bypass);
  if (params->GetCount() > 0)
    params->Get(0)->SetValue(bypass);
  CInputParamsSerializer reader(params);
  if (!in.ReadObject(Key::kInputParams, reader))
  {
    // An empty object has no items, so every lookup in DeSerialize fails and each parameter takes
    // its default. Without this step the values from before the read would stay.
    const Serialization::CMemDataObject empty;
    reader.DeSerialize(empty);
  }
}

bool CAudioPluginInternalsBase::ReadState(const Serialization::IReadDataStream& in)
{
  // A whole document must be a state document; entries inside other documents (factory presets)
  // and undo snapshots are read as they are.
  if (const auto* document = dynamic_cast<const Serialization::CXmlDataObject*>(&in))
  {
    const TiXmlElement* root = document->GetElement();
    // Rejected before any member is touched. The null test has to come first, since strcmp needs a
    // valid root name.
    if (root == nullptr || std::strcmp(root->Value(), kStateRoot) != 0)
      return false;
  }
  // Whatever lacks the version is no instance state: it must not reset the instance.
  int version = 0;
  // Only the lower bound is checked: 0 and negative versions are refused, while a version above
  // kStateVersion, such as 3, is read by the same rules as 2.
  if (!in.ReadInt(Key::kVersion, version) || version < 1)
    return false;

  char* name = nullptr;
  if (in.ReadString(Key::kProgramName, name))
  {
    // The string from ReadString is not freed here because Attach hands it over to m_programName.
    m_programName.Attach(name);
  }
  else
    m_programName = kUnnamedProgramName;

  ReadInputParams(in);

  CAudioPluginDefaultSettings& settings = m_staticSettings->GetDefaultSettings();
  // The global settings are copied in first in either case, so a stored list is read over them and
  // not over what the instance held before. The output and automation settings below follow the
  // same pattern.
  settings.GetInputCCSettings(m_midiController.GetInputCCSettings());
  // A state without the flag follows the global settings. The variable is set back to true before
  // each further flag, so one answer does not leak into the next.
  bool useGlobal = true;
  in.ReadBool(Key::kMIDIInputDefault, useGlobal);
  m_midiInputUseGlobal.SetValue(useGlobal);
  if (!useGlobal)
    ReadList(in, Key::kMIDIInputSettings, m_midiController.GetInputCCSettingsList());

  settings.GetOutputCCSettings(m_midiController.GetOutputCCSettings());
  useGlobal = true;
  in.ReadBool(Key::kMIDIOutputDefault, useGlobal);
  m_midiOutputUseGlobal.SetValue(useGlobal);
  if (!useGlobal)
    ReadList(in, Key::kMIDIOutputSettings, m_midiController.GetOutputCCSettingsList());

  if (m_editor != nullptr && !in.ReadObject(Key::kGUI, static_cast<Serialization::IDeSerialize&>(*m_editor)))
  {
    // WriteState leaves out the GUI entry when there is no editor, so a valid state may lack it.
    // The empty object makes the editor take part in the read even then, instead of keeping its
    // earlier state unasked.
    const Serialization::CMemDataObject empty;
    static_cast<Serialization::IDeSerialize&>(*m_editor).DeSerialize(empty);
  }

  if (!in.ReadObject(Key::kModel, static_cast<Serialization::IDeSerialize&>(m_pluginModel)))
  {
    // The model gets the same treatment, so a missing entry does not pass it by.
    const Serialization::CMemDataObject empty;
    static_cast<Serialization::IDeSerialize&>(m_pluginModel).DeSerialize(empty);
  }

  settings.GetAutomationSettings(m_midiController.GetAutomationSettings());
  // Version 1 states end here, with the global automation settings and the flag true. The
  // automation entries are looked up only from version 2 on.
  m_automationUseGlobal.SetValue(true);
  if (version >= 2)
  {
    useGlobal = true;
    in.ReadBool(Key::kAutomationOutputDefault, useGlobal);
    m_automationUseGlobal.SetValue(useGlobal);
    if (!useGlobal)
      ReadList(in, Key::kAutomationOutputSettings, m_midiController.GetAutomationSettingsList());
  }
  // Once the version check has passed, missing entries do not fail the read, because each part
  // above has its fallback. False therefore means that nothing was changed.
  return true;
}

} // namespace Zentu::Audio::Plugin
