#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/MIDIController.h"

namespace Zentu::Audio::Plugin {
namespace {

int CountOf(const IInputParams* params)
{
  return params != nullptr ? params->GetCount() : 0;
}

int CountOf(const IConstOutputParams* params)
{
  return params != nullptr ? params->GetCount() : 0;
}

} // namespace

bool CAudioPluginSkinGUI::FillGlobalSettingsCopies(CSettingsCopies& copies)
{
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  if (settings == nullptr)
    return false;
  const int inputs = CountOf(m_connections.GetInputParams());
  const int outputs = CountOf(m_connections.GetOutputParams());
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
  settings->SetSkinFile(copies.skinFile.GetValue());
  settings->SetOutputRefreshRate(copies.refreshRate.GetValue());
  if (!settings->Save())
    ShowError("Could not save the global settings file.", "Global Settings Error");
  const Core::CCharString globalSkin = GetGlobalSkinPath();
  if (m_useGlobalSkin && globalSkin.NotEqualsString(m_skinFile) && m_skinWindow.IsCreated())
  {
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
  copies.midiInput = controller->GetInputCCSettings();
  copies.midiOutput = controller->GetOutputCCSettings();
  copies.automation = controller->GetAutomationSettings();
  copies.skinFile.SetValue(m_skinFile.GetString());
  copies.useGlobalSkin.SetValue(m_useGlobalSkin);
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
  if (controller == nullptr || settings == nullptr)
    return;
  // A list that follows the global one takes the global values, whatever was edited.
  if (copies.midiInputUseGlobal.GetValue())
    settings->GetInputCCSettings(controller->GetInputCCSettings());
  else
    CopyMIDICCSettings(copies.midiInput, controller->GetInputCCSettings());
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

  m_useGlobalSkin = copies.useGlobalSkin.GetValue();
  const Core::CCharString newPath =
      m_useGlobalSkin ? GetGlobalSkinPath() : Core::CCharString(copies.skinFile.GetValue());
  if (newPath.NotEqualsString(m_skinFile) && m_skinWindow.IsCreated())
  {
    m_skinFile = newPath;
    LoadSkinWithFallback(true);
  }
  RecordUndoPoint();
  m_stateChangedEvent.Notify();
}

} // namespace Zentu::Audio::Plugin
