#pragma once

// The modal settings dialog: a tab widget with the pages "General", "MIDI Input", "MIDI
// Output" and "Automation Output" over "Ok" and "Cancel". It edits the objects it is given in
// place (the caller gives copies and applies them after "Ok"); Escape and "Cancel" end it
// with false. Its state is the selected tab. Window thread only; every argument is borrowed
// and must outlive the dialog.

#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Audio/Plugin/GUI/AutomationSettingsPane.h"
#include "Zentu/Audio/Plugin/GUI/GeneralSettingsPane.h"
#include "Zentu/Audio/Plugin/GUI/MIDICCSettingsPane.h"
#include "Zentu/GUI/Button.h"
#include "Zentu/GUI/IsolationWidget.h"
#include "Zentu/GUI/TabWidget.h"
#include "Zentu/GUI/Window.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/Serialization/Serializable.h"

#include <memory>

namespace Zentu::Audio::Plugin {

// What the dialog edits; a null pointer leaves its control out. The global dialog gives the
// refresh rate and no flags, the preset dialog the four flags and no refresh rate.
struct CSettingsDialogArguments
{
  IConstMIDICCMessage* lastMessage = nullptr;
  DataModel::CCaptureText* skinFile = nullptr;
  const IConstSettingsParams* inputParams = nullptr;
  Containers::IVector<IMIDICCSetting>* midiInput = nullptr;
  Containers::IVector<IMIDICCSetting>* midiOutput = nullptr;
  Containers::IVector<IAutomationSetting>* automation = nullptr;
  Core::TIValue<double>* refreshRate = nullptr;
  Core::TIValue<bool>* useGlobalSkin = nullptr;
  Core::TIValue<bool>* midiInputUseGlobal = nullptr;
  Core::TIValue<bool>* midiOutputUseGlobal = nullptr;
  Core::TIValue<bool>* automationUseGlobal = nullptr;
  const IConstSettingsParams* outputParams = nullptr;
};

class CPluginSettingsDialog : public GUI::CWindow,
                              public GUI::CWidgetEventsTarget,
                              public virtual Serialization::ISerializable
{
public:
  // lastMessage, skinFile, the parameters and the three setting lists are required.
  explicit CPluginSettingsDialog(const CSettingsDialogArguments& arguments);
  ~CPluginSettingsDialog() override;

  bool CreateNativeWindow(HWND owner) override { return CreateDialog(owner); }
  GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
  // Runs until the window is gone; true only after "Ok".
  virtual bool ShowModal();

  // "v" 0 and "tab", the selected tab.
  bool Serialize(Serialization::IWriteDataStream& out) const override { return SaveState(out); }
  bool DeSerialize(const Serialization::IReadDataStream& in) override { return LoadState(in); }
  bool SaveState(Serialization::IWriteDataStream& out) const;
  bool LoadState(const Serialization::IReadDataStream& in);

  bool OnCreate(const GUI::IWindowCreateEvent& event) override { return BuildLayout(event); }
  void OnDestroy(const GUI::IEvent& event) override;
  bool BuildLayout(const GUI::IWindowCreateEvent& event);
  void OnOk();
  void OnCancel();

  GUI::Widgets::CTabWidget& GetTabWidget() { return m_tabs; }
  CGeneralSettingsPane& GetGeneralPane() { return m_general; }
  CMIDICCSettingsPane& GetMIDIInputPane() { return m_midiInput; }
  CMIDICCSettingsPane& GetMIDIOutputPane() { return m_midiOutput; }
  CAutomationSettingsPane& GetAutomationPane() { return m_automation; }
  GUI::Widgets::CButton& GetOkButton() { return m_ok; }
  GUI::Widgets::CButton& GetCancelButton() { return m_cancel; }

private:
  // The dialog's whole client area, in the dialog face colour behind the tabs and buttons.
  class CDialogFace : public GUI::CIsolationWidget
  {
  public:
    CDialogFace();
    Graphics::I2DGraphics* GetGraphics() override { return &m_face; }

  private:
    Graphics::CColorDrawer m_face;
  };

  const CSettingsDialogArguments m_arguments;
  CDialogFace m_content;
  GUI::Widgets::CTabWidget m_tabs;
  CGeneralSettingsPane m_general;
  CMIDICCSettingsPane m_midiInput;
  CMIDICCSettingsPane m_midiOutput;
  CAutomationSettingsPane m_automation;
  GUI::Widgets::CButton m_ok;
  GUI::Widgets::CButton m_cancel;
  bool m_result = false;
  // The tab the state asked for, applied when the tabs exist.
  int m_currentTab = 0;
  std::unique_ptr<Core::ICommand> m_okConnection;
  std::unique_ptr<Core::ICommand> m_cancelConnection;
};

} // namespace Zentu::Audio::Plugin
