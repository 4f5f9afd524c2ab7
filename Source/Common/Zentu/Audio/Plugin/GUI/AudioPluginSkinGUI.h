#pragma once

// The plug-in's editor: a child window in the host's window that holds the skin window, the
// preset's skin choice with its fallback chain, and the "GUI" entry of the instance state.
// Every operation but InvokeStateAccess, Serialize and DeSerialize runs on the host's
// user-interface thread, which owns the editor's windows. The editor lock keeps the windows
// from opening or closing while another thread decides where the state is accessed, and while
// it accesses the state of a closed editor.

#include "Zentu/Audio/Plugin/GUI/ActionWrapper.h"
#include "Zentu/Audio/Plugin/GUI/ChosenSkins.h"
#include "Zentu/Audio/Plugin/GUI/PluginSettingsDialog.h"
#include "Zentu/Audio/Plugin/GUI/SettingsCopies.h"
#include "Zentu/Audio/Plugin/GUI/StoredViewReading.h"
#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/System/CriticalSection.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zentu::Audio::Plugin {

// The plain child window of the host's window that the skin window lives in.
class CEditorFrame : public GUI::CWidget
{
public:
  bool CreateNativeWindow(GUI::IWidget& parent) override;
  bool CreateInHostWindow(HWND parent);
  // Without a skin the frame shows the dialog background, not whatever its memory held.
  void DispatchNativeEvent(GUI::INativeEvent& event) override;
};

class CAudioPluginSkinGUI : public virtual IPluginGUI
{
public:
  // This module's factory data folder and the user's skins folder.
  CAudioPluginSkinGUI();
  // dataFolder: where the factory skins lie; userSkinsFolder: the user's own skins ("" none).
  CAudioPluginSkinGUI(const char* dataFolder, const char* userSkinsFolder);
  ~CAudioPluginSkinGUI() override;
  CAudioPluginSkinGUI(const CAudioPluginSkinGUI&) = delete;
  CAudioPluginSkinGUI& operator=(const CAudioPluginSkinGUI&) = delete;

  void SetConnections(const IPluginGUIConnections* connections) override;
  bool Open(void* parentWindow) override;
  void Close() override;
  void Show(bool show) override;
  void SetBounds(int left, int top, int right, int bottom) override;
  void Repaint() override;
  void GetSize(int& width, int& height) override;
  const char* GetInfoText() override { return ""; }
  void* GetWindowHandle() override { return m_frame.GetHandle(); }
  Core::IEventProvider& GetSizeChangedEvent() override { return m_sizeChangedEvent; }
  Core::IEventProvider& GetStateChangedEvent() override { return m_stateChangedEvent; }
  // The skin's opacity as the window shows it: 1 while the editor sits in a host window.
  float GetOpacity() override { return m_skinWindow.GetSkinOpacity(); }
  Core::IEventProvider& GetOpacityChangedEvent() override { return m_skinWindow.GetOpacityChangedEvent(); }
  // The editor's windows run their own timers.
  void OnIdle() override {}

  // While the editor's window exists, on the window thread (the caller waits); else on the
  // calling thread under the editor lock, so that the window does not open meanwhile. A window
  // that goes before it ran the access leaves it to the closed editor.
  void InvokeStateAccess(Core::ICommand& access) override;
  // From a copy kept on every change of the skin's persistent values, at every state read and
  // skin load: a short lock of its own, never the window thread.
  bool ReadPersistentValue(const char* id, float& value) const override;

  // The "GUI" entry: "useDefault", "skinFile" when the preset has its own skin, then the skin
  // window's state. Through InvokeStateAccess; the result is the operation's.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;
  virtual bool SerializeSkinSettings(Serialization::IWriteDataStream& out) const;
  virtual bool DeSerializeSkinSettings(const Serialization::IReadDataStream& in);

  // Loads the current skin file; false leaves the skin window without a window. A file that is
  // not a trusted skin path is not read.
  bool LoadSkin();
  // The plug-in's defines for the next skin parse.
  void SetSkinDefines();
  // The current skin, else one the user chooses, else the global skin, else the factory skin;
  // a global skin the user picked is written to the global settings (an unchanged one is not).
  // Interactive: the user is told of each step in a message box and asked for a skin file;
  // otherwise (a restored state) each step goes to the log only and nobody is asked. A factory
  // skin standing in for a failing global skin replaces it in the global settings only when a
  // person was asked and cancelled, never in a run without one (a dialog nobody could answer).
  // A skin that failed for want of memory is told as such, and nobody is asked for another file.
  bool LoadSkinWithFallback(bool interactive);

  // The global settings' skin file as they hold it; without global settings, the current skin
  // file.
  Core::CCharString GetGlobalSkinPath() const;
  Core::CCharString GetFactorySkinPath() const;
  // Sets the global skin and writes the global settings file, when the path differs from the
  // global skin; a failed write is told to the user and gives false.
  bool SetGlobalSkinPath(const char* path);
  // A skin path is loaded only when it names an ".xml" file (regular, or missing) below the
  // factory data folder or the user's skins folder, or one the user picked (ChooseSkinFile, the
  // settings dialogs).
  bool IsTrustedSkinPath(const char* path) const;

  bool IsUsingGlobalSkin() const { return m_useGlobalSkin; }
  const char* GetSkinFile() const { return m_skinFile.GetString(); }
  SkinEngine::CGUISkinWindow& GetSkinWindow() { return m_skinWindow; }
  // The commands that skins and the menu reach as actions. Undo and redo are null without an
  // undo history.
  DataModel::Objects::IConstAction& GetOpenMenuAction() { return m_openMenuAction; }
  DataModel::Objects::IConstAction& GetLoadPresetAction() { return m_loadPresetAction; }
  DataModel::Objects::IAction& GetSavePresetAction() { return m_savePresetAction; }
  DataModel::Objects::IAction& GetAboutAction() { return m_aboutAction; }
  DataModel::Objects::IAction& GetManualAction() { return m_manualAction; }
  DataModel::Objects::IAction& GetWebsiteAction() { return m_websiteAction; }
  DataModel::Objects::IAction& GetResetMIDIAction() { return m_resetMIDIAction; }
  DataModel::Objects::IAction& GetLegalInformationAction() { return m_legalAction; }
  DataModel::Objects::IConstAction* GetUndoAction() { return m_undoAction.get(); }
  DataModel::Objects::IConstAction* GetRedoAction() { return m_redoAction.get(); }
  // What the fallback chain did without asking the user.
  const CoreUtilities::CMemMessageLog& GetLog() const { return m_log; }

  // Preset files: the whole instance state under a "Preset" root, through file dialogs. A loaded
  // one leaves the view (the time span) as it is.
  void SavePresetFile();
  void LoadPresetFile();
  // The preset's MIDI input and output settings become the global ones again.
  void ResetPresetMIDISettings();

  // The settings dialogs' copies. Fill answers false when the connections lack what the copies
  // are made of. Applying the global copies saves the global settings file (a failure is told
  // to the user) and reloads the skin of a preset that follows the global one when it changed;
  // applying the preset copies records an undo point and notifies the state-changed event.
  bool FillGlobalSettingsCopies(CSettingsCopies& copies);
  void ApplyGlobalSettings(const CSettingsCopies& copies);
  bool FillPresetSettingsCopies(CSettingsCopies& copies);
  void ApplyPresetSettings(const CSettingsCopies& copies);
  // "Global Settings..." and "Preset Settings...": the settings dialog over fresh copies,
  // applied on "Ok". Each dialog kind remembers its own tab.
  void OpenGlobalSettings();
  void OpenPresetSettings();
  // The settings dialog while one runs, else null.
  CPluginSettingsDialog* GetOpenSettingsDialog() const { return m_openDialog; }

  // The pop-up menu at the pointer, built afresh at each opening; the chosen entry runs before
  // it returns, but undo, redo and loading a preset are queued and run after it. Window thread.
  void OpenMenu();
  // Applies the preset of that index, leaving the view as it is, and records an undo point;
  // other indexes do nothing.
  void SelectPreset(int index);
  void DisplayAbout();
  // The maker's home page, whose pages "Check for Updates" and "Get More Skins" open; "" (as
  // made) for a product without one: those entries are then shown disabled, saying why, and the
  // website action is disabled.
  void SetWebsite(const char* address);
  const std::string& GetWebsite() const { return m_website; }
  // The user manual, the legal information folder and the maker's pages: fixed targets only.
  void OpenManual();
  void OpenLegalInformation();
  void OpenWebsite();
  void OpenSkinsWebPage();
  // Leave path as it is when the data paths are unknown.
  void GetManualPath(Core::CCharString& path) const;
  void GetLegalInformationPath(Core::CCharString& path) const;

  // The preset gets a skin of its own, chosen in a file dialog; cancelled, nothing changes.
  void SetPresetSkin();
  // The preset follows the global skin again.
  void UseGlobalSkin();
  // A MIDI input (output) setting changed: during a gesture of the skin's widgets the preset
  // stops following the global MIDI input (output) settings.
  void ClearMIDIInputUseGlobal();
  void ClearMIDIOutputUseGlobal();
  // Asks until a chosen skin loads; false when the user cancels.
  bool ChooseSkinFile();

private:
  // While one lives, this editor's reads of the instance state on its thread leave the skin's
  // persistent values (the view: the time span) as they are: a preset is sound, the view the
  // user's. Both of the editor's preset routes read under one, as a host's preset list leaves
  // the view too.
  class CPresetRead
  {
  public:
    explicit CPresetRead(const CAudioPluginSkinGUI& editor);
    ~CPresetRead();
    CPresetRead(const CPresetRead&) = delete;
    CPresetRead& operator=(const CPresetRead&) = delete;

  private:
    const CAudioPluginSkinGUI* m_outer;
  };

  // Creates the windows and loads the skin under the editor lock; false when nothing was
  // created (no parent, or the windows only moved to a new parent).
  bool OpenWindows(HWND parent);
  void OnSkinWindowResized();
  void NotifySizeChanged() { m_sizeChangedEvent.Notify(); }
  bool LoadSkinChain(bool interactive);
  // A load that failed was cut short by an interruption or the process's end: it says nothing of
  // the skin, nothing stands in for it and nobody is asked or told.
  static bool LoadCutShort();
  // Loads the current skin file, trusted or not; only an ".xml" file that is not special.
  bool LoadSkinFile();
  // The user picked path: it is trusted from now on, also in later sessions.
  void RememberChosenSkin(const char* path);
  // The list of picked skins lives beside the global settings file.
  void UpdateChosenSkinsFile();
  void Tell(bool interactive, const char* text, const char* caption, unsigned icon);
  bool IsWindowOpen() const { return m_skinWindow.IsCreated(); }
  // The editor's own window exists (with or without a skin in it). Under the editor lock, or on
  // the window thread.
  bool IsFrameOpen() const;
  // Before each change of the editor's own that ends in an undo point: the step starts from the
  // state as it is now, whatever changed it since the last one (a host, its automation, MIDI).
  void BeginUndoStep();
  void RecordUndoPoint();
  // The plug-in's objects, the editor's actions and the plug-in's model objects, as far as the
  // skin uses them.
  void RegisterSkinObjects(SkinEngine::CSkinModel& model, const SkinEngine::ISkinModelExposure& used);
  // Registers the actions that the skin refers to, not owned.
  void RegisterSkinActions(SkinEngine::ISkinModel& model, const SkinEngine::ISkinModelExposure& used);
  // The objects of the plug-in's model files, through proxies to the model thread.
  void ExposePluginModels(SkinEngine::ISkinModel& model, const SkinEngine::ISkinModelExposure& used);
  void ListenToPluginModel(bool listen);
  void ClearUseGlobal(Core::TIValue<bool>* flag);
  // Runs the dialog over the copies; true after "Ok". The dialog's state goes to state.
  bool RunSettingsDialog(CSettingsCopies& copies, bool preset, Serialization::CMemDataObject& state);
  void ShowError(const char* text, const char* caption);
  // Saves the global settings file; a failure is told to the user with its reason.
  bool SaveGlobalSettings(IAudioPluginDefaultSettings& settings);
  // Copies the skin window's persistent values; where the skin window's state may be read.
  void KeepPersistentValues();

  bool m_useGlobalSkin = true;
  Core::CCharString m_skinFile;
  Core::CCharString m_dataFolder;
  Core::CCharString m_userSkinsFolder;
  std::string m_website;
  mutable CChosenSkins m_chosenSkins; // reads its list file again at each question
  Core::TCommand<CAudioPluginSkinGUI> m_resizeCommand{this, &CAudioPluginSkinGUI::OnSkinWindowResized};
  Core::TCommand<CAudioPluginSkinGUI> m_sizeNotification{this, &CAudioPluginSkinGUI::NotifySizeChanged};
  Core::CEventProvider m_sizeChangedEvent;
  Core::CEventProvider m_stateChangedEvent;
  Core::TConstCommand<Core::INotify> m_forwardState{static_cast<Core::INotify*>(&m_stateChangedEvent),
                                                    &Core::INotify::Notify};
  // Before the skin window, which reads every state through it.
  CStoredViewReading m_viewReading;
  SkinEngine::CGUISkinWindow m_skinWindow;
  CEditorFrame m_frame;
  CGUIConnections m_connections;
  // Queued ones run after the current window message, once the widget that asked is off the
  // stack: loading a preset or undoing may rebuild the widget tree.
  template <class T>
  using TQueued = DataModel::Objects::TConstAsyncActionWrapper<T>;
  using CImmediate = DataModel::Objects::TActionWrapper<CAudioPluginSkinGUI>;
  TQueued<CAudioPluginSkinGUI> m_openMenuAction{m_skinWindow.GetThreadInvoker(), this, &CAudioPluginSkinGUI::OpenMenu};
  TQueued<CAudioPluginSkinGUI> m_loadPresetAction{m_skinWindow.GetThreadInvoker(), this,
                                                  &CAudioPluginSkinGUI::LoadPresetFile};
  CImmediate m_savePresetAction{this, &CAudioPluginSkinGUI::SavePresetFile};
  CImmediate m_aboutAction{this, &CAudioPluginSkinGUI::DisplayAbout};
  CImmediate m_manualAction{this, &CAudioPluginSkinGUI::OpenManual};
  CImmediate m_websiteAction{this, &CAudioPluginSkinGUI::OpenWebsite};
  CImmediate m_resetMIDIAction{this, &CAudioPluginSkinGUI::ResetPresetMIDISettings};
  CImmediate m_legalAction{this, &CAudioPluginSkinGUI::OpenLegalInformation};
  Core::TCommand<CAudioPluginSkinGUI> m_midiInputFlagCommand{this, &CAudioPluginSkinGUI::ClearMIDIInputUseGlobal};
  Core::TCommand<CAudioPluginSkinGUI> m_midiOutputFlagCommand{this, &CAudioPluginSkinGUI::ClearMIDIOutputUseGlobal};
  // The plug-in model notifies on the model thread; the skin window hears it on its own.
  System::TAsyncCommand<Core::ICommand> m_modelChangeRelay{m_skinWindow.GetThreadInvoker(),
                                                           &m_skinWindow.GetChangeListener(), &Core::ICommand::Execute};
  System::TAsyncCommand<Core::ICommand> m_modelFlagRelay{
      m_skinWindow.GetThreadInvoker(), &m_skinWindow.GetChangedFlagCommand(), &Core::ICommand::Execute};
  IAudioPluginModel* m_listenedModel = nullptr;
  std::unique_ptr<TQueued<Serialization::IHistoryManager>> m_undoAction;
  std::unique_ptr<TQueued<Serialization::IHistoryManager>> m_redoAction;
  mutable System::CCriticalSection m_lock;
  CoreUtilities::CMemMessageLog m_log;
  Serialization::CMemDataObject m_presetDialogState;
  Serialization::CMemDataObject m_globalDialogState;
  CPluginSettingsDialog* m_openDialog = nullptr;
  bool m_resizeListening = false;
  // The skin's persistent parameters as the state holds them, for ReadPersistentValue.
  mutable System::CCriticalSection m_persistentLock;
  std::vector<std::pair<std::string, float>> m_persistentValues;
  Core::TCommand<CAudioPluginSkinGUI> m_keepPersistentCommand{this, &CAudioPluginSkinGUI::KeepPersistentValues};
  // The last skin file dialog could not be shown: nobody was there to answer it.
  bool m_nobodyAsked = false;
  // The last LoadSkin failed where an allocation failed: the skin may be sound.
  bool m_shortOfMemory = false;
};

} // namespace Zentu::Audio::Plugin
