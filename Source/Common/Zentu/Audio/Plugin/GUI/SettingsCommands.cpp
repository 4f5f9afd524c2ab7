/*
 * Runs the global and the preset settings dialogs. Each opening fills a fresh set of copies, lets
 * a modal dialog edit them and writes them back only when it was accepted. Global values go to the
 * default settings and are saved; preset values go to the MIDI controller, the use-global flags
 * and the editor's skin fields within one undo step. Either way the skin is reloaded only when the
 * path in effect has changed and the skin window exists.
 */
#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/MIDICCMessageTimerProxy.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include <cstdlib>
#include <string>

namespace Zentu::Audio::Plugin {
namespace {

// A missing parameter set counts as empty, so a list sized from it gets no entries.
int CountOf(const IInputParams* params)
{
  return params != nullptr ? params->GetCount() : 0;
}

int CountOf(const IConstOutputParams* params)
{
  return params != nullptr ? params->GetCount() : 0;
}

// The host's parameter vectors as the dialog reads them: names and descriptions only.
template <class Params>
class TParamsView : public IConstSettingsParams
{
public:
  // Borrows the parameter set, which must outlive the view. Over a null one the view reports a
  // count of 0 and answers null for every index.
  explicit TParamsView(const Params* params) : m_params(params) {}
  int GetCount() const override { return CountOf(m_params); }
  const DataModel::TIConstCaptureObject<float, DataModel::Objects::IConstParamInfo>* Get(int index) const override
  {
    return m_params != nullptr ? m_params->Get(index) : nullptr;
  }

private:
  const Params* m_params;
};

// A skin path typed as "~" or "~/..." names the home folder, as a shell and the file dialogs read it.
std::string TypedSkinPath(const DataModel::CCaptureText& typed)
{
  const std::string path = typed.GetValue() != nullptr ? typed.GetValue() : "";
  // rfind at position 0 is a prefix test. With HOME set to /home/u, "~/a.xml" becomes
  // "/home/u/a.xml" and "~" becomes "/home/u"; "~x/a.xml" fails both tests and is kept as typed.
  if (path != "~" && path.rfind("~/", 0) != 0)
    return path;
  const char* home = std::getenv("HOME");
  // Without a home folder the text stays as typed; expanding it would turn "~/a.xml" into
  // "/a.xml", a path from the root.
  if (home == nullptr || home[0] == '\0')
    return path;
  return std::string(home) + path.substr(1);
}

} // namespace

// Shows one dialog over the given copies and answers whether the user accepted it. It answers
// false, as for a cancelled dialog, when there is no controller, when a dialog is already open or
// when the native window cannot be created; state is then left as it was.
bool CAudioPluginSkinGUI::RunSettingsDialog(CSettingsCopies& copies, bool preset, Serialization::CMemDataObject& state)
{
  IMIDIController* controller = m_connections.GetMIDIController();
  if (controller == nullptr || m_openDialog != nullptr)
    return false;
  // "Learn" sees the controller messages on the skin window's timers.
  CConstMIDICCMessageTimerProxy lastMessage(controller->GetLastMessage(), m_skinWindow.GetTimerProvider());
  // The dialog receives the views and the message proxy by address. They are declared before it
  // and so are destroyed after it; keep that order.
  const TParamsView<IInputParams> inputs(m_connections.GetInputParams());
  const TParamsView<IConstOutputParams> outputs(m_connections.GetOutputParams());
  CSettingsDialogArguments arguments;
  arguments.lastMessage = &lastMessage;
  arguments.skinFile = &copies.skinFile;
  arguments.inputParams = &inputs;
  arguments.midiInput = &copies.midiInput;
  arguments.midiOutput = &copies.midiOutput;
  arguments.automation = &copies.automation;
  arguments.outputParams = &outputs;
  if (preset)
  {
    arguments.useGlobalSkin = &copies.useGlobalSkin;
    arguments.midiInputUseGlobal = &copies.midiInputUseGlobal;
    arguments.midiOutputUseGlobal = &copies.midiOutputUseGlobal;
    arguments.automationUseGlobal = &copies.automationUseGlobal;
  }
  else
  {
    arguments.refreshRate = &copies.refreshRate;
  }

  CPluginSettingsDialog dialog(arguments);
  // Kept hidden until it has its title, position and remembered state, so the user does not see it
  // being set up.
  dialog.SetVisible(false);
  // The frame supplies the owner while the skin window has not been created.
  HWND owner = m_skinWindow.IsCreated() ? m_skinWindow.GetOwnerWindowHandle() : m_frame.GetOwnerWindowHandle();
  if (!dialog.CreateNativeWindow(owner))
    return false;
  const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo();
  // The null tests must come first, because a std::string cannot be built from a null pointer. A
  // product named "Abc" gives "Abc Global Settings"; without a name the title is just "Global
  // Settings".
  std::string title = product != nullptr && product->GetName() != nullptr ? std::string(product->GetName()) + " " : "";
  title += preset ? "Current Preset Settings" : "Global Settings";
  dialog.SetTitle(title.c_str());
  dialog.CenterOnParent();
  dialog.LoadState(state);
  dialog.SetVisible(true);
  // Points at a local object, so it must be cleared as soon as ShowModal returns. While it is set,
  // a second call is turned away at the top.
  m_openDialog = &dialog;
  const bool accepted = dialog.ShowModal();
  m_openDialog = nullptr;
  // The tab is remembered whatever the outcome.
  state.Clear();
  dialog.SaveState(state);
  return accepted;
}

void CAudioPluginSkinGUI::OpenGlobalSettings()
{
  CSettingsCopies copies;
  if (!FillGlobalSettingsCopies(copies))
    return;
  if (RunSettingsDialog(copies, false, m_globalDialogState))
    ApplyGlobalSettings(copies);
}

void CAudioPluginSkinGUI::OpenPresetSettings()
{
  CSettingsCopies copies;
  if (!FillPresetSettingsCopies(copies))
    return;
  if (RunSettingsDialog(copies, true, m_presetDialogState))
    ApplyPresetSettings(copies);
}

bool CAudioPluginSkinGUI::FillGlobalSettingsCopies(CSettingsCopies& copies)
{
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  if (settings == nullptr)
    return false;
  const int inputs = CountOf(m_connections.GetInputParams());
  const int outputs = CountOf(m_connections.GetOutputParams());
  // The lists are sized to the parameter counts before the stored settings are read into them.
  copies.midiInput = CMIDICCSettings(inputs);
  copies.midiOutput = CMIDICCSettings(outputs);
  copies.automation = CAutomationSettings(outputs);
  settings->GetInputCCSettings(copies.midiInput);
  settings->GetOutputCCSettings(copies.midiOutput);
  settings->GetAutomationSettings(copies.automation);
  copies.refreshRate.SetValue(settings->GetOutputRefreshRate());
  copies.skinFile.SetValue(GetGlobalSkinPath().GetString());
  return true;
}

void CAudioPluginSkinGUI::ApplyGlobalSettings(const CSettingsCopies& copies)
{
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  if (settings == nullptr)
    return;
  settings->SetInputCCSettings(copies.midiInput);
  settings->SetOutputCCSettings(copies.midiOutput);
  settings->SetAutomationSettings(copies.automation);
  // A skin file the user entered is the user's choice, wherever it lies.
  const std::string skinFile = TypedSkinPath(copies.skinFile);
  // Compared before SetSkinFile stores the new path; a path equal to the present one is not
  // remembered again.
  if (GetGlobalSkinPath().NotEqualsString(skinFile.c_str()))
    RememberChosenSkin(skinFile.c_str());
  settings->SetSkinFile(skinFile.c_str());
  settings->SetOutputRefreshRate(copies.refreshRate.GetValue());
  SaveGlobalSettings(*settings);
  // Asked for again now that the new settings are stored, so the comparison below uses the path in
  // effect from here on.
  const Core::CCharString globalSkin = GetGlobalSkinPath();
  // A preset with a skin of its own is not touched by a new global one. The undo step covers only
  // this change of skin, since the global settings were stored before it began.
  if (m_useGlobalSkin && globalSkin.NotEqualsString(m_skinFile) && m_skinWindow.IsCreated())
  {
    BeginUndoStep();
    m_skinFile = globalSkin;
    LoadSkinWithFallback(true);
    RecordUndoPoint();
  }
}

bool CAudioPluginSkinGUI::FillPresetSettingsCopies(CSettingsCopies& copies)
{
  IMIDIController* controller = m_connections.GetMIDIController();
  if (controller == nullptr)
    return false;
  // Assigned into the copies, so edits in the dialog do not reach the controller until
  // ApplyPresetSettings writes them.
  copies.midiInput = controller->GetInputCCSettings();
  copies.midiOutput = controller->GetOutputCCSettings();
  copies.automation = controller->GetAutomationSettings();
  copies.skinFile.SetValue(m_skinFile.GetString());
  copies.useGlobalSkin.SetValue(m_useGlobalSkin);
  // A flag the connections do not provide leaves its copy at the value it was constructed with.
  if (const Core::TIValue<bool>* flag = m_connections.GetMIDIInputUseGlobal())
    copies.midiInputUseGlobal.SetValue(flag->GetValue());
  if (const Core::TIValue<bool>* flag = m_connections.GetMIDIOutputUseGlobal())
    copies.midiOutputUseGlobal.SetValue(flag->GetValue());
  if (const Core::TIValue<bool>* flag = m_connections.GetAutomationOutputUseGlobal())
    copies.automationUseGlobal.SetValue(flag->GetValue());
  return true;
}

void CAudioPluginSkinGUI::ApplyPresetSettings(const CSettingsCopies& copies)
{
  IMIDIController* controller = m_connections.GetMIDIController();
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  // The controller is the destination and the default settings are the source for lists that
  // follow the global ones, so both are required. The test precedes the undo step, so a refused
  // call captures nothing.
  if (controller == nullptr || settings == nullptr)
    return;
  BeginUndoStep();
  // A list that follows the global one takes the global values, whatever was edited.
  if (copies.midiInputUseGlobal.GetValue())
    settings->GetInputCCSettings(controller->GetInputCCSettings());
  else
    CopyMIDICCSettings(copies.midiInput, controller->GetInputCCSettings());
  // Each list obeys its own flag: the input can take the global values while the output keeps what
  // was edited.
  if (copies.midiOutputUseGlobal.GetValue())
    settings->GetOutputCCSettings(controller->GetOutputCCSettings());
  else
    CopyMIDICCSettings(copies.midiOutput, controller->GetOutputCCSettings());
  if (copies.automationUseGlobal.GetValue())
    settings->GetAutomationSettings(controller->GetAutomationSettings());
  else
    CopyAutomationSettings(copies.automation, controller->GetAutomationSettings());
  if (Core::TIValue<bool>* flag = m_connections.GetMIDIInputUseGlobal())
    flag->SetValue(copies.midiInputUseGlobal.GetValue());
  if (Core::TIValue<bool>* flag = m_connections.GetMIDIOutputUseGlobal())
    flag->SetValue(copies.midiOutputUseGlobal.GetValue());
  if (Core::TIValue<bool>* flag = m_connections.GetAutomationOutputUseGlobal())
    flag->SetValue(copies.automationUseGlobal.GetValue());

  // Set before the path is worked out, because the next statement chooses by it.
  m_useGlobalSkin = copies.useGlobalSkin.GetValue();
  const Core::CCharString newPath =
      m_useGlobalSkin ? GetGlobalSkinPath() : Core::CCharString(TypedSkinPath(copies.skinFile).c_str());
  // Only a path entered for the preset itself is remembered here. The test needs the old
  // m_skinFile, so it must run before the assignment below.
  if (!m_useGlobalSkin && newPath.NotEqualsString(m_skinFile))
    RememberChosenSkin(newPath.GetString());
  if (newPath.NotEqualsString(m_skinFile) && m_skinWindow.IsCreated())
  {
    m_skinFile = newPath;
    LoadSkinWithFallback(true);
  }
  // Pushed after the skin change too, so that one recorded point covers lists, flags and skin;
  // listeners are told only once all of it is in place.
  RecordUndoPoint();
  m_stateChangedEvent.Notify();
}

} // namespace Zentu::Audio::Plugin
