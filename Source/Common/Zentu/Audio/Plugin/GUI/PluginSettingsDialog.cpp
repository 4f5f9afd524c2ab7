/*
 * Puts the settings pages on tabs above "Ok" and "Cancel" and reports which button ended the
 * dialog. Creating the window runs BuildLayout, which has to happen before ShowModal sets the
 * focus and enters the modal loop. OnOk and OnCancel store the result and destroy the window,
 * after which ShowModal returns it. The selected tab moves between the saved state and the tab
 * widget through m_currentTab, which OnDestroy refreshes before the tabs are removed.
 */
#include "Zentu/Audio/Plugin/GUI/PluginSettingsDialog.h"

#include "Zentu/GUI/DialogKeys.h"
#include "Zentu/GUI/WidgetLayoutCell.h"
#include "Zentu/Serialization/DataStream.h"

#include "Platform/Win32/User32.h"

namespace Zentu::Audio::Plugin {
namespace {

const Core::C2DPoint kPageSize(665, 510);
const Core::C2DPoint kPagePosition(5, 24);
const Core::C2DPoint kTabsSize(680, 540);

// Shows the "working" cursor while the dialog builds, and the previous one again after.
class CWorkingCursor
{
public:
  CWorkingCursor() : m_previous(GetCursor()), m_working(LoadCursorA(nullptr, IDC_APPSTARTING)) { SetCursor(m_working); }
  ~CWorkingCursor()
  {
    // Restores only if the working cursor is still showing; a cursor set by other code during the
    // build is left alone.
    if (GetCursor() == m_working)
      SetCursor(m_previous);
  }
  CWorkingCursor(const CWorkingCursor&) = delete;
  CWorkingCursor& operator=(const CWorkingCursor&) = delete;

private:
  HCURSOR m_previous;
  HCURSOR m_working;
};

void AddTo(Layout::IGroupLayoutCell& group, Layout::ILayoutCell* cell, int hAlign)
{
  Layout::CLayoutOptions options;
  options.SetHAlign(hAlign);
  group.AddCell(cell, &options, true);
}

} // namespace

CPluginSettingsDialog::CDialogFace::CDialogFace()
  : m_face(Graphics::CRGBColor::FromGDIColor(GetSysColor(COLOR_BTNFACE)))
{
}

CPluginSettingsDialog::CPluginSettingsDialog(const CSettingsDialogArguments& arguments)
  : CWidgetEventsTarget(CWindow::GetWidgetEventsTarget()),
    m_arguments(arguments),
    m_general(*arguments.skinFile, arguments.useGlobalSkin, arguments.refreshRate),
    m_midiInput(*arguments.lastMessage, *arguments.inputParams, *arguments.midiInput, arguments.midiInputUseGlobal),
    m_midiOutput(*arguments.lastMessage, *arguments.outputParams, *arguments.midiOutput, arguments.midiOutputUseGlobal),
    m_automation(*arguments.outputParams, *arguments.automation, arguments.automationUseGlobal)
{
  m_midiOutput.SetOutput(true);
  SetCloseOnEscape(true);
}

CPluginSettingsDialog::~CPluginSettingsDialog()
{
  // The listeners are taken off before the members holding the commands are freed. Both pointers
  // are null if the layout was never completed.
  if (m_okConnection != nullptr)
    m_ok.GetClickEvent().RemoveListener(m_okConnection.get());
  if (m_cancelConnection != nullptr)
    m_cancel.GetClickEvent().RemoveListener(m_cancelConnection.get());
  // Destroyed here, while the panes and tabs still exist and OnDestroy still resolves to this
  // class; in a base destructor neither would hold.
  if (IsCreated())
    Destroy();
  Buttons().Clear();
  // m_content is a member and dies before the base class, so the window must let go of it first.
  SetContentWidget(nullptr);
}

bool CPluginSettingsDialog::ShowModal()
{
  GUI::FocusFirstControl(GetHandle());
  RunModal();
  return m_result;
}

bool CPluginSettingsDialog::SaveState(Serialization::IWriteDataStream& out) const
{
  int tab = m_currentTab;
  if (m_tabs.IsCreated())
    tab = const_cast<GUI::Widgets::CTabWidget&>(m_tabs).GetSelectedTab();
  // The live selection is also stored in the member, which needs the cast in a const method.
  // Without a window the last known tab is written.
  const_cast<CPluginSettingsDialog*>(this)->m_currentTab = tab;
  const bool version = out.WriteInt("v", 0);
  // The tab is written on the left of &&, so a failed version write does not skip it, yet the
  // result is still false.
  return out.WriteInt("tab", tab) && version;
}

bool CPluginSettingsDialog::LoadState(const Serialization::IReadDataStream& in)
{
  int version = 0;
  int tab = 0;
  if (!in.ReadInt("v", version) || !in.ReadInt("tab", tab))
    return false;
  m_currentTab = tab;
  // The number of tabs depends on the arguments: index 3 from a dialog with four pages does not
  // fit one that shows only "General", and is then not selected.
  if (tab >= 0 && tab < m_tabs.GetTabCount())
    m_tabs.SetCurrentTab(tab);
  return true;
}

bool CPluginSettingsDialog::BuildLayout(const GUI::IWindowCreateEvent& event)
{
  CWorkingCursor working;
  if (!CWidgetEventsTarget::OnCreate(event))
    return false;
  if (!m_content.IsCreated() && !m_content.Create(static_cast<GUI::IWindow&>(*this)))
    return false;
  SetContentWidget(&m_content);
  GUI::IWidget* content = GetContentWidget();
  if (content == nullptr)
    return false;

  GUI::CWidgetLayoutCell root(*content, 4, 4, 4, Layout::kVertical);
  root.SetAutoSize(true);
  m_tabs.SetSize(kTabsSize);
  m_tabs.Create(*content);
  AddTo(root, new GUI::CWidgetLayoutCell(m_tabs, 0, 0, 0, Layout::kVertical), Layout::kAlignCenter);
  const auto addPage = [this](const char* caption, CSettingsPane& page) {
    page.SetSize(kPageSize);
    page.SetPosition(kPagePosition);
    m_tabs.AddTab(caption, page);
  };
  addPage("General", m_general);
  // A page with no settings is left out. Both output pages hang on the MIDI output list, so the
  // dialog has from one to four tabs.
  if (m_arguments.midiInput->GetCount() > 0)
    addPage("MIDI Input", m_midiInput);
  if (m_arguments.midiOutput->GetCount() > 0)
  {
    addPage("MIDI Output", m_midiOutput);
    addPage("Automation Output", m_automation);
  }
  m_tabs.SetSize(kTabsSize);

  m_ok.Create(*content);
  m_ok.SetText("Ok");
  m_cancel.Create(*content);
  m_cancel.SetText("Cancel");
  auto* buttons = new Layout::CGroupLayoutCell(0, 0, 2, 2, 5, Layout::kHorizontal);
  AddTo(*buttons, new GUI::CWidgetLayoutCell(m_ok, 0, 0, 0, Layout::kVertical), Layout::kAlignCenter);
  AddTo(*buttons, new GUI::CWidgetLayoutCell(m_cancel, 0, 0, 0, Layout::kVertical), Layout::kAlignCenter);
  AddTo(root, buttons, Layout::kAlignEnd);
  root.ComputeSize();
  // Layout positions are in the parent's window, the face fills the dialog's client area.
  const Core::C2DRectangle client = GetClientArea();
  root.Update(Core::C2DPoint(client.x, client.y));

  // Return anywhere in the dialog means "Ok", as in every dialog.
  GetDefaultButtonManager().SetDefaultButton(&m_ok);
  // Connected once per dialog object; a second run of BuildLayout would otherwise add another
  // listener and handle each click twice.
  if (m_okConnection == nullptr)
  {
    m_okConnection = std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnOk);
    m_ok.GetClickEvent().AddListener(m_okConnection.get());
    m_cancelConnection =
        std::make_unique<Core::TCommand<CPluginSettingsDialog>>(this, &CPluginSettingsDialog::OnCancel);
    m_cancel.GetClickEvent().AddListener(m_cancelConnection.get());
  }
  return true;
}

void CPluginSettingsDialog::OnDestroy(const GUI::IEvent& event)
{
  // Read before RemoveAllTabs, after which there is no selection left to remember.
  if (m_tabs.IsCreated())
    m_currentTab = m_tabs.GetSelectedTab();
  m_tabs.RemoveAllTabs();
  CWidgetEventsTarget::OnDestroy(event);
}

void CPluginSettingsDialog::OnOk()
{
  // Stored before Destroy, because the end of the window lets ShowModal return this value.
  m_result = true;
  Destroy();
}

void CPluginSettingsDialog::OnCancel()
{
  m_result = false;
  Destroy();
}

} // namespace Zentu::Audio::Plugin
