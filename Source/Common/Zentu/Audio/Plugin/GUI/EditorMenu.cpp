/*
 * Builds the editor's pop-up menu and carries out several of its entries: factory presets, the
 * About box, the manual, the legal information and the web pages. OpenMenu mixes short-lived
 * actions made for one opening with the editor's own long-lived ones, then tracks the menu at the
 * pointer. The stored website decides both which web entries are enabled and whether the methods
 * behind them open anything. Because the menu is rebuilt each time, a changed website, skin choice
 * or file on disk shows at the next opening.
 */
#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/Preset.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/GUI/Menu.h"

#include "Platform/Win32/Shell32.h"
#include "Platform/Win32/User32.h"

#include <unistd.h>

#include <memory>
#include <string>

namespace Zentu::Audio::Plugin {
namespace {

using DataModel::Objects::CAction;

constexpr const char* kMaker = "Ostrel Audio";
constexpr const char* kRightsLabel = "Rights: ";
constexpr const char* kWebsiteEntry = "Check for Updates";
constexpr const char* kSkinsPageEntry = "Get More Skins";
// Why a web entry is disabled, after its text: the person sees the build has no page to open.
constexpr const char* kNoWebsite = " (no web address in this build)";
constexpr unsigned kIconInformation = 0x40;

using CEditorCommand = Core::TCommand<CAudioPluginSkinGUI>;
using CPresetCommand = Core::TArgCommandWrapper<Core::TArgCommand<CAudioPluginSkinGUI, int>>;

// An action over one of the editor's commands, named with the menu entry's text.
std::unique_ptr<CAction> EditorAction(CAudioPluginSkinGUI& editor, void (CAudioPluginSkinGUI::*member)(),
                                      const char* name)
{
  // The command keeps a plain pointer to the editor, so the action must not outlive it.
  auto action = std::make_unique<CAction>(new CEditorCommand(&editor, member), true);
  action->GetInfo().SetName(name);
  return action;
}

// A page of the maker's site: the home page's address, the path below it and the query that says
// the plug-in asks.
std::string MakerPage(const std::string& website, const char* path)
{
  // Trailing slashes go first, so that the join has exactly one: a home address ending in "//"
  // gives "/Skins/?plugin" after the host for the path "Skins/", and "/?plugin" for an empty path.
  std::string address = website;
  while (!address.empty() && address.back() == '/')
    address.pop_back();
  return address + "/" + path + "?plugin";
}

bool Exists(const Core::CCharString& path)
{
  // An unknown path arrives empty and counts as absent. F_OK asks only whether the path exists, so
  // a folder passes too.
  return path.GetLength() > 0 && access(path.GetString(), F_OK) == 0;
}

// A failed open (no viewer, no browser) is told over the editor, naming what to open by hand.
void OpenWithShell(HWND owner, const char* target)
{
  ShellExecuteA(owner, "open", target, nullptr, nullptr, SW_SHOWNORMAL);
}

} // namespace

void CAudioPluginSkinGUI::OpenMenu()
{
  // These actions live only while the menu is open; the menu only borrows them and the editor's
  // own. Undo, redo and loading a preset are the editor's queued actions: they run after the
  // menu has returned, once nothing of the menu is left on the stack.
  const bool hasWebsite = !m_website.empty();
  auto skinsPage = EditorAction(*this, &CAudioPluginSkinGUI::OpenSkinsWebPage,
                                hasWebsite ? kSkinsPageEntry : (std::string(kSkinsPageEntry) + kNoWebsite).c_str());
  skinsPage->Enable(hasWebsite);
  // Without the maker's site the entry stays where it is, disabled, and says why.
  std::unique_ptr<CAction> noWebsite;
  if (!hasWebsite)
  {
    noWebsite = EditorAction(*this, &CAudioPluginSkinGUI::OpenWebsite, (std::string(kWebsiteEntry) + kNoWebsite).c_str());
    noWebsite->Enable(false);
  }
  auto presetSkin = EditorAction(*this, &CAudioPluginSkinGUI::SetPresetSkin, "Set Preset Skin...");
  auto globalSkin = EditorAction(*this, &CAudioPluginSkinGUI::UseGlobalSkin, "Use Global Skin");
  // A preset that already follows the global skin has nothing to switch back to; the check mark
  // set below shows that state.
  globalSkin->Enable(!m_useGlobalSkin);
  auto presetSettings = EditorAction(*this, &CAudioPluginSkinGUI::OpenPresetSettings, "Preset Settings...");
  auto globalSettings = EditorAction(*this, &CAudioPluginSkinGUI::OpenGlobalSettings, "Global Settings...");

  // Declared after the actions it borrows, so it is destroyed before them.
  GUI::CPopupMenu menu;
  POINT mouse{};
  GetCursorPos(&mouse);

  // Remembered for the check mark below: the submenu and its separator move the later entries down
  // by two positions.
  bool presetsShown = false;
  IPresets* presets = m_connections.GetPresets();
  if (presets != nullptr && presets->GetCount() > 0)
  {
    auto* submenu = new GUI::CMenu("Factory Presets");
    menu.AddSubMenu(submenu, true);
    for (int i = 0; i < presets->GetCount(); ++i)
    {
      // The index is bound into the command now, because a menu entry runs without arguments. The
      // menu takes over the entry, and the entry its command.
      auto* entry = new CAction(
          new CPresetCommand(Core::TArgCommand<CAudioPluginSkinGUI, int>(this, &CAudioPluginSkinGUI::SelectPreset), i),
          true);
      const char* name = presets->Get(i)->GetName();
      entry->GetInfo().SetName(name != nullptr ? name : "");
      submenu->AddItem(entry, true);
    }
    menu.AddSeparator();
    presetsShown = true;
  }

  menu.AddItem(presetSkin.get(), false);
  menu.AddItem(globalSkin.get(), false);
  menu.AddSeparator();
  if (m_undoAction != nullptr && m_redoAction != nullptr)
  {
    menu.AddItem(m_undoAction.get(), false);
    menu.AddItem(m_redoAction.get(), false);
  }
  menu.AddSeparator();
  // Preset files hold the whole instance state, so both entries need one.
  if (m_connections.GetInstanceState() != nullptr)
  {
    menu.AddItem(&m_loadPresetAction, false);
    menu.AddItem(&m_savePresetAction, false);
  }
  menu.AddItem(presetSettings.get(), false);
  menu.AddItem(globalSettings.get(), false);
  menu.AddSeparator();
  Core::CCharString manualPath;
  GetManualPath(manualPath);
  // The manual, like the legal information below, is listed only while its target exists on disk.
  if (Exists(manualPath))
    menu.AddItem(&m_manualAction, false);
  if (hasWebsite)
    menu.AddItem(&m_websiteAction, false);
  else
    menu.AddItem(noWebsite.get(), false);
  menu.AddItem(skinsPage.get(), false);
  menu.AddSeparator();
  Core::CCharString legalPath;
  GetLegalInformationPath(legalPath);
  if (Exists(legalPath))
    menu.AddItem(&m_legalAction, false);
  menu.AddItem(&m_aboutAction, false);

  // Positions count from zero and include separators. With presets the submenu is 0, its separator
  // 1, "Set Preset Skin..." 2 and "Use Global Skin" 3; without presets "Use Global Skin" is 1. An
  // entry added above it must change both numbers.
  menu.SetItemChecked(presetsShown ? 3 : 1, m_useGlobalSkin);
  menu.Track(m_skinWindow, Core::C2DPoint(mouse.x, mouse.y));
}

void CAudioPluginSkinGUI::SelectPreset(int index)
{
  IPresets* presets = m_connections.GetPresets();
  if (presets == nullptr || index < 0 || index >= presets->GetCount())
    return;
  // The step has to begin before the preset changes the state, and the undo point has to follow
  // the change. The inner block ends the guard before the recording, so it covers just the
  // applying of the preset.
  BeginUndoStep();
  {
    const CPresetRead read(*this);
    presets->Get(index)->Apply();
  }
  RecordUndoPoint();
}

void CAudioPluginSkinGUI::DisplayAbout()
{
  const DataModel::Objects::IConstProductInfo* product = m_connections.GetProductInfo();
  std::string caption = "About ";
  std::string text;
  // Without product information the box still opens, under a neutral name and without the rights
  // line.
  if (product != nullptr)
  {
    caption += product->GetName();
    text = std::string(product->GetName()) + " (v" + product->GetVersion() + ")";
  }
  else
  {
    caption += "This Plug-in";
    text = "This Plug-in";
  }
  text += std::string("\n") + kMaker + (m_website.empty() ? "" : " - " + m_website) + "\n";
  // Testing the first character leaves out the line of an empty text; it needs the getter to
  // return a string, not null.
  if (m_skinWindow.GetName()[0] != '\0')
    text += std::string("\nSkin: ") + m_skinWindow.GetName();
  if (m_skinWindow.GetAuthor()[0] != '\0')
    text += std::string("\nSkin design: ") + m_skinWindow.GetAuthor();
  if (m_skinWindow.GetComment()[0] != '\0')
    text += std::string("\nSkin comment: ") + m_skinWindow.GetComment();
  text += std::string("\nSkinning engine version: ") + m_skinWindow.GetEngineVersion();
  if (product != nullptr)
    text += std::string("\n\n") + kRightsLabel + product->GetCopyright();
  MessageBoxA(m_skinWindow.GetHandle(), text.c_str(), caption.c_str(), MB_OK | kIconInformation);
}

void CAudioPluginSkinGUI::GetManualPath(Core::CCharString& path) const
{
  // Without data paths the caller's string stays untouched. OpenMenu passes a fresh one, so Exists
  // then leaves the entry out.
  if (const IAudioPluginDataPath* paths = m_connections.GetDataPaths())
    path = paths->GetManualFilePath();
}

void CAudioPluginSkinGUI::GetLegalInformationPath(Core::CCharString& path) const
{
  if (const IAudioPluginDataPath* paths = m_connections.GetDataPaths())
    path = paths->GetLegalFilePath();
}

void CAudioPluginSkinGUI::OpenManual()
{
  Core::CCharString path;
  GetManualPath(path);
  OpenWithShell(m_frame.GetHandle(), path.GetString());
}

void CAudioPluginSkinGUI::OpenLegalInformation()
{
  Core::CCharString path;
  GetLegalInformationPath(path);
  OpenWithShell(m_frame.GetHandle(), path.GetString());
}

void CAudioPluginSkinGUI::SetWebsite(const char* address)
{
  // Null is stored as empty, which makes the empty string the one sign of a missing site for the
  // menu, the About box and the open methods.
  m_website = address != nullptr ? address : "";
  m_websiteAction.Enable(!m_website.empty());
}

void CAudioPluginSkinGUI::OpenWebsite()
{
  if (!m_website.empty())
    OpenWithShell(m_frame.GetHandle(), MakerPage(m_website, "").c_str());
}

void CAudioPluginSkinGUI::OpenSkinsWebPage()
{
  // Repeats the menu's condition, so a direct call without a website opens nothing.
  if (!m_website.empty())
    OpenWithShell(m_frame.GetHandle(), MakerPage(m_website, "Skins/").c_str());
}

} // namespace Zentu::Audio::Plugin
