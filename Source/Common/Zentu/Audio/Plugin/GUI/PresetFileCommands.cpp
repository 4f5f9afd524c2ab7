/*
 * Moves the instance's state to and from preset files and resets the preset's MIDI controller
 * lists to the global settings. Saving and loading take the same path in opposite directions: a
 * dialog yields a file name, an XML document carries the state, and a failure ends in a logged
 * message box. The two undo helpers bracket a change: one captures the state before it, the other
 * pushes once it is made.
 */
#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/MIDIController.h"
#include "Zentu/Audio/Plugin/PluginFileLimits.h"
#include "Zentu/Audio/Plugin/PluginSettingsKeys.h"
#include "Zentu/GUI/FileDialog.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include "Platform/Win32/User32.h"

#include <tinyxml.h>

#include <filesystem>
#include <memory>
#include <string>

namespace Zentu::Audio::Plugin {
namespace {

constexpr const char* kPresetRoot = "Preset";
constexpr const char* kPresetFilter = "Presets Files (*.preset)";
constexpr const char* kPresetExtension = "preset";
constexpr unsigned kIconError = 0x10;

// A preset file is taken only when it is one: a "Preset" root holding a readable version.
bool IsPresetDocument(const Serialization::CXmlDataObject& document)
{
  const TiXmlElement* root = document.GetElement();
  if (root == nullptr || root->ValueStr() != kPresetRoot)
    return false;
  // Only whether a version can be read counts here; its value is dropped, so no version is refused
  // at this point.
  int version = 0;
  return document.ReadInt(Keys::kVersion, version);
}

// The message, and below it why, when the reason is known.
std::string WithReason(const char* message, const std::string& reason)
{
  return reason.empty() ? std::string(message) : std::string(message) + "\n\n" + reason;
}

} // namespace

void CAudioPluginSkinGUI::BeginUndoStep()
{
  if (Serialization::IHistoryManager* history = m_connections.GetHistory())
    history->TakePresentState();
}

void CAudioPluginSkinGUI::RecordUndoPoint()
{
  if (Serialization::IHistoryManager* history = m_connections.GetHistory())
    history->Push();
}

void CAudioPluginSkinGUI::ShowError(const char* text, const char* caption)
{
  // Logged first, since MessageBoxA does not return until the user has dismissed the box.
  m_log.Log(Core::IMessageLog::kError, text, 0);
  MessageBoxA(m_skinWindow.GetHandle(), text, caption, MB_OK | kIconError);
}

void CAudioPluginSkinGUI::SavePresetFile()
{
  Serialization::ISerializable* state = m_connections.GetInstanceState();
  if (state == nullptr)
    return;
  GUI::Dialogs::CFileSaveDialog dialog;
  dialog.SetTitle("Save Preset As");
  dialog.AddFilter(kPresetFilter, kPresetExtension);
  dialog.SetDefaultExtension(kPresetExtension);
  char* chosen = nullptr;
  if (!dialog.Show(&m_skinWindow, chosen))
    return;
  // Takes over the dialog's buffer at once, so that every later way out releases it with delete[].
  const std::unique_ptr<char[]> owned(chosen);
  std::filesystem::path path(owned.get());
  // "lead" is saved as "lead.preset", while "lead.v2" already has an extension and stays as typed.
  // The += appends to the name without adding a separator.
  if (!path.has_extension())
    path += std::string(".") + kPresetExtension;
  Serialization::CXmlDataObject document(kPresetRoot);
  std::string error;
  // SaveToFile runs only once Serialize has succeeded; when Serialize fails, error is still empty
  // and the message gives no reason.
  const bool saved = state->Serialize(document) && document.SaveToFile(path.string().c_str(), error);
  if (!saved)
    ShowError(WithReason("Could not save preset file.", error).c_str(), "Save Preset Error");
}

void CAudioPluginSkinGUI::LoadPresetFile()
{
  Serialization::ISerializable* state = m_connections.GetInstanceState();
  if (state == nullptr)
    return;
  GUI::Dialogs::CFileOpenDialog dialog;
  dialog.SetTitle("Load Preset");
  dialog.AddFilter(kPresetFilter, kPresetExtension);
  char* chosen = nullptr;
  if (!dialog.Show(&m_skinWindow, chosen))
    return;
  const std::unique_ptr<char[]> path(chosen);
  auto document = std::make_unique<Serialization::CXmlDataObject>(kPresetRoot);
  // Anything but a preset of ours leaves the instance as it was.
  std::string error;
  const bool read = document->LoadFromFile(path.get(), Limits::kMaxPresetFileSize, error);
  // Checked only after a read without an error, so the reader's own reason is not replaced by this
  // one.
  if (read && error.empty() && !IsPresetDocument(*document))
    error = "not a preset of this plug-in";
  bool loaded = false;
  if (read && error.empty())
  {
    // Taken after the document has passed its checks and before DeSerialize touches the instance,
    // so the captured state is the old one.
    BeginUndoStep();
    // Named so that it lives until DeSerialize has returned; an unnamed temporary would end on
    // this line.
    const CPresetRead presetRead(*this);
    loaded = state->DeSerialize(*document);
  }
  if (!loaded)
    ShowError(WithReason("Could not load preset file. Invalid preset file.", error).c_str(), "Load Preset Error");
  RecordUndoPoint();
}

void CAudioPluginSkinGUI::ResetPresetMIDISettings()
{
  IMIDIController* controller = m_connections.GetMIDIController();
  IAudioPluginDefaultSettings* settings = m_connections.GetDefaultSettings();
  if (controller == nullptr || settings == nullptr)
    return;
  BeginUndoStep();
  // The controller's own lists are the destination, so the global values land in them directly.
  settings->GetInputCCSettings(controller->GetInputCCSettings());
  settings->GetOutputCCSettings(controller->GetOutputCCSettings());
  // The lists now hold the global values, and the flags are set to match. A flag the connections
  // do not provide is skipped.
  if (Core::TIValue<bool>* useGlobal = m_connections.GetMIDIInputUseGlobal())
    useGlobal->SetValue(true);
  if (Core::TIValue<bool>* useGlobal = m_connections.GetMIDIOutputUseGlobal())
    useGlobal->SetValue(true);
  RecordUndoPoint();
}

} // namespace Zentu::Audio::Plugin
