/*
 * Checks the editor's right-click menu by driving it without a user: entries are chosen by
 * position, and the recorded menus, message boxes, file dialogs and shell calls are then compared
 * with what is expected. Answers for file dialogs are queued before the choice that opens them,
 * since the dialog runs while the choice is carried out. The records and queues are shared by the
 * whole process and reading them empties them, so several tests read one just to drop what earlier
 * steps left there. Effects are judged mostly through the instance's written state, its parameter
 * values and the number of undo points.
 */
#include "EditorInstanceFixture.h"

#include "Support/ScriptedScreen.h"

#include "Zentu/Audio/Plugin/AudioPluginPresets.h"

#include "Support/EventCounter.h"

#include <functional>

namespace {

using namespace PluginTest;

// Gives one entry as text, so that a whole menu can be compared as a list of strings. The marks
// have a fixed order, checked before grayed, as in "Use Global Skin [checked] [grayed]", and
// expected texts must keep to it.
std::string Item(const Win32StandIn::CMenuItemRecord& item)
{
  if (item.separator)
    return "-";
  return item.text + (item.checked ? " [checked]" : "") + (item.grayed ? " [grayed]" : "");
}

// Covers one level only. A submenu is compared by a call of its own on the entry's subItems.
std::vector<std::string> Items(const std::vector<Win32StandIn::CMenuItemRecord>& items)
{
  std::vector<std::string> texts;
  for (const auto& item : items)
    texts.push_back(Item(item));
  return texts;
}

// Returns the inside of a preset without an enclosing element, because the callers differ: the
// factory file puts it in Preset0 to Preset2, a single preset file in Preset. The tests read
// param1 back as input 2, so Preset("Slow", "1") makes Inputs().Get(2) 1.0.
std::string Preset(const char* name, const char* param1)
{
  return std::string("<version>2</version><progName>") + name +
         "</progName><bypass>0</bypass><inputParams><paramCount>6</paramCount><param1>" + param1 +
         "</param1></inputParams>";
}

// The editor open in its host window over a data folder with three factory presets, the user
// manual and the legal information.
class EditorMenu : public EditorInstance
{
protected:
  // The files are written before Start, so that the instance and its editor find them from the
  // beginning. A test that wants other files has to drop the instance and start it again.
  void SetUp() override
  {
    // The order here gives the positions in the submenu: path {0, 1} is Slow and {0, 2} is Wide.
    // Slow alone has param1 at 1, so applying it after either of the others shows in input 2.
    Write(Data() / "Presets" / "factory.presets",
          "<?xml version=\"1.0\" ?><Presets><PresetCount>3</PresetCount><Preset0>" + Preset("Fast", "0") +
              "</Preset0><Preset1>" + Preset("Slow", "1") + "</Preset1><Preset2>" + Preset("Wide", "0") +
              "</Preset2></Presets>");
    Write(Data() / "manual.pdf", "%PDF-1.4\n");
    std::filesystem::create_directories(Data() / "Legal");
    Start();
    Open();
    // Drops the menus recorded so far, so that a test counts only its own.
    Win32StandIn::TakeMenuRecords();
  }

  // The menu, then the queued actions of the choice, which run after it has returned.
  std::vector<Win32StandIn::CMenuItemRecord> Choose(const std::vector<int>& path)
  {
    auto items = EditorInstance::Choose(path);
    // Without this, undo, redo and preset loading would still be waiting when the test looks at
    // their results. A test about the waiting itself calls EditorInstance::Choose instead.
    PumpMessages();
    return items;
  }
};

// Positions in the full menu.
constexpr int kSetPresetSkin = 2;
// The separators count too: entry 0 is the factory presets and entry 1 a separator, so the skin
// entries are 2 and 3. The numbers hold only while presets, manual and legal folder are present,
// since a left-out entry moves the ones below it.
constexpr int kUseGlobalSkin = 3;
// Redo has no constant of its own; it is the entry below, kUndo + 1.
constexpr int kUndo = 5;
constexpr int kLoadPreset = 8;
constexpr int kSavePreset = 9;
constexpr int kManual = 13;
constexpr int kWebsite = 14;
constexpr int kSkinsPage = 15;
constexpr int kLegal = 17;
constexpr int kAbout = 18;

TEST_F(EditorMenu, ListsEveryEntryInOrderAndTheCurrentPresetNames)
{
  // An empty path opens the menu and chooses nothing, which gives its entries without side
  // effects.
  const auto items = Choose({});
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(Items(items), (std::vector<std::string>{
                              "Factory Presets", "-", "Set Preset Skin...", "Use Global Skin [checked] [grayed]", "-",
                              "Undo [grayed]", "Redo [grayed]", "-", "Load Preset...", "Save Preset...",
                              "Preset Settings...", "Global Settings...", "-", "User Manual",
                              "Check for Updates (no web address in this build) [grayed]",
                              "Get More Skins (no web address in this build) [grayed]", "-", "Legal Information",
                              "About"}));
  EXPECT_EQ(Items(items[0].subItems), (std::vector<std::string>{"Fast", "Slow", "Wide"}));
  // Nothing was chosen: nothing happened.
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
  EXPECT_TRUE(Win32StandIn::TakeFileDialogs().empty());
}

TEST_F(EditorMenu, ARightClickOnTheSkinOpensTheMenuAfterTheClick)
{
  const HWND skin = m_editor->GetSkinWindow().GetHandle();
  // The position packs x in the low word and y in the high word, so 0x00050005 is the point (5, 5)
  // of the skin window.
  SendMessageA(skin, WM_RBUTTONDOWN, 0, 0x00050005);
  SendMessageA(skin, WM_RBUTTONUP, 0, 0x00050005);
  // Queued: nothing is open until the window thread pumps.
  EXPECT_TRUE(Win32StandIn::TakeMenuRecords().empty());
  PumpMessages();
  const auto menus = Win32StandIn::TakeMenuRecords();
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0].owner, skin);
  // 19 is the full menu with its four separators, the same list as in the test above.
  EXPECT_EQ(menus[0].items.size(), 19u);
}

TEST_F(EditorMenu, WithoutPresetsOrDocumentsTheirEntriesAreLeftOut)
{
  // The instance goes first and is started again after the files are gone, so that the new one
  // meets the folder without them.
  m_instance.reset();
  std::filesystem::remove(Data() / "Presets" / "factory.presets");
  std::filesystem::remove(Data() / "manual.pdf");
  // Removing a folder this way works only while it is empty, as SetUp leaves it. With a file
  // inside, the call would throw.
  std::filesystem::remove(Data() / "Legal");
  Start();
  // The new editor opens in the host window that SetUp already made.
  m_editor->Open(m_host);
  Win32StandIn::TakeMessageBoxes();

  const auto items = Items(Choose({}));
  ASSERT_GE(items.size(), 2u);
  // The separator below the factory presets goes with them, so the skin entry moves from position
  // 2 to 0. The entries further down are therefore counted by their text and not looked up by
  // position.
  EXPECT_EQ(items[0], "Set Preset Skin...");
  EXPECT_EQ(items[1], "Use Global Skin [checked] [grayed]");
  EXPECT_EQ(std::count(items.begin(), items.end(), "User Manual"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Legal Information"), 0);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Check for Updates (no web address in this build) [grayed]"), 1);
  EXPECT_EQ(std::count(items.begin(), items.end(), "Get More Skins (no web address in this build) [grayed]"), 1);
}

// The web entries open the maker's pages when the product has a site; without one they stay in
// their place, disabled, saying why, and neither they nor the skin's website action open anything.
TEST_F(EditorMenu, WebEntriesOpenTheMakersPagesOrSayWhyTheyCannot)
{
  const struct
  {
    const char* website;
    const char* websiteEntry;
    const char* skinsEntry;
    std::vector<std::string> opened;
    // The line breaks at both ends are part of the match. Without them "Ostrel Audio" would also
    // be found in a line that goes on with an address.
    const char* makerLine;
  } cases[] = {
      {"https://maker.example/wavelorn", "Check for Updates", "Get More Skins",
       {"https://maker.example/wavelorn/?plugin", "https://maker.example/wavelorn/Skins/?plugin"},
       "\nOstrel Audio - https://maker.example/wavelorn\n"},
      {"https://maker.example/", "Check for Updates", "Get More Skins",
       {"https://maker.example/?plugin", "https://maker.example/Skins/?plugin"}, "\nOstrel Audio - https://maker.example/\n"},
      {"", "Check for Updates (no web address in this build) [grayed]",
       "Get More Skins (no web address in this build) [grayed]", {}, "\nOstrel Audio\n"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.website);
    m_editor->SetWebsite(c.website);
    const auto items = Items(Choose({}));
    // The count stays the same without a site, because the web entries are disabled and not taken
    // out. The positions used below depend on it.
    ASSERT_EQ(items.size(), 19u);
    EXPECT_EQ(items[kWebsite], c.websiteEntry);
    EXPECT_EQ(items[kSkinsPage], c.skinsEntry);
    Choose({kWebsite});
    Choose({kSkinsPage});
    // Called even when the action is disabled, to show that executing it then opens nothing.
    m_editor->GetWebsiteAction().Execute();
    std::vector<std::string> opened;
    for (const auto& call : Win32StandIn::TakeShellExecutes())
      opened.push_back(call.file);
    std::vector<std::string> expected = c.opened;
    // The skin's action opens the same page as the updates entry, so a site gives three calls:
    // updates page, skins page, updates page again. Without a site the list is empty and front()
    // must not be called on it.
    if (!expected.empty())
      expected.push_back(expected.front());
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(m_editor->GetWebsiteAction().IsEnabled(), c.opened.size() != 0);
    Choose({kAbout});
    const auto boxes = Win32StandIn::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(c.makerLine), std::string::npos) << boxes[0].text;
  }
}

TEST_F(EditorMenu, PresetsSavedAndLoadedThroughTheMenuComeBackWithAnUndoStep)
{
  // The saved state differs from the later one in three places: a parameter value, a controller
  // number and the choice between global and own MIDI settings. A preset that lost one of them
  // would fail the comparison of the whole state.
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  InputCC(1).SetNumber(74);
  const std::string saved = m_instance->WriteState();
  const std::string file = (Data().parent_path() / "walk.preset").string();
  // Queued before the choice, as the dialog takes its answer while Choose pumps the messages.
  Win32StandIn::QueueFileDialogChoice(file);
  Choose({kSavePreset});
  ASSERT_TRUE(std::filesystem::exists(file));

  m_instance->Inputs().Get(2)->SetValue(0.5f);
  InputCC(1).SetNumber(3);
  Internals().GetMIDIInputUseGlobal().SetValue(true);
  // Records the changed values as the current step. The undo after the load must come back to
  // these, 0.5 and the global MIDI settings, and not to the saved ones.
  Internals().GetConnections().GetHistory()->Push();
  Win32StandIn::QueueFileDialogChoice(file);
  Choose({kLoadPreset});
  EXPECT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
  EXPECT_EQ(m_instance->WriteState(), saved);

  // The load is one undo step, which the menu now offers.
  const auto items = Choose({kUndo});
  // The entries were recorded when the menu opened, before the undo was carried out, so this is
  // the state just after the load.
  EXPECT_EQ(Item(items[kUndo]), "Undo");
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 0.5f);
  EXPECT_TRUE(Internals().GetMIDIInputUseGlobal().GetValue());
}

// Undo, redo and loading a preset may rebuild the skin the menu was opened from: they run with
// the window thread's next messages, once the menu has returned.
TEST_F(EditorMenu, UndoRedoAndLoadPresetRunAfterTheMenuHasReturned)
{
  auto& level = *m_instance->Inputs().Get(2);
  auto& history = *Internals().GetConnections().GetHistory();
  // Two recorded steps, 2.0 and then 0.5, leave one step to undo and, after that, one to redo.
  level.SetValue(2.0f);
  history.Push();
  level.SetValue(0.5f);
  history.Push();
  const std::string file = (Data().parent_path() / "later.preset").string();
  Write(file, "<?xml version=\"1.0\" ?><Preset>" + Preset("Later", "1") + "</Preset>");

  // The fixture's own Choose would pump at once and hide the moment between the menu's return and
  // the action, so the base class is called directly.
  EditorInstance::Choose({kUndo});
  EXPECT_EQ(level.GetValue(), 0.5f);
  PumpMessages();
  EXPECT_EQ(level.GetValue(), 2.0f);

  EditorInstance::Choose({kUndo + 1});
  EXPECT_EQ(level.GetValue(), 2.0f);
  PumpMessages();
  EXPECT_EQ(level.GetValue(), 0.5f);

  Win32StandIn::QueueFileDialogChoice(file);
  EditorInstance::Choose({kLoadPreset});
  // Not only the load but also its file dialog waits: before the pump no dialog has been recorded.
  EXPECT_TRUE(Win32StandIn::TakeFileDialogs().empty());
  EXPECT_EQ(level.GetValue(), 0.5f);
  PumpMessages();
  EXPECT_EQ(Win32StandIn::TakeFileDialogs().size(), 1u);
  // The file's param1 is 1, which arrives as 1.0 in input 2 and differs from the 0.5 before it.
  EXPECT_EQ(level.GetValue(), 1.0f);
  EXPECT_EQ(Internals().GetProgramName(), std::string("Later"));
}

TEST_F(EditorMenu, AForeignFileLoadedThroughTheMenuIsRefusedWithItsMessage)
{
  Write(Data().parent_path() / "page.preset", "<html><body>not a preset</body></html>");
  // The whole state is compared, so a file refused only after some of its values had been applied
  // would be noticed.
  const std::string before = m_instance->WriteState();
  Win32StandIn::QueueFileDialogChoice((Data().parent_path() / "page.preset").string());
  Choose({kLoadPreset});
  EXPECT_EQ(Messages(),
            std::vector<std::string>{"Load Preset Error: Could not load preset file. Invalid preset file."});
  EXPECT_EQ(m_instance->WriteState(), before);
}

TEST_F(EditorMenu, AChosenFactoryPresetIsAppliedAndRecorded)
{
  // Entry 0 is the submenu and 1 its second preset, Slow, whose param1 of 1 makes input 2 1.0.
  // Undo then returns to 0.0, the value from before the choice.
  Choose({0, 1});
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 1.0f);
  EXPECT_EQ(Internals().GetProgramName(), std::string("Slow"));
  Choose({kUndo});
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 0.0f);
}

// Editor preset A, a change from the host (B), the editor's change C (a factory preset or a preset
// file): Undo gives back B, the state just before C, whatever set it. Another change from the host
// after that Undo (D) belongs to the state Undo left: Redo gives back C, and Undo then D. The host's
// changes are no steps of the editor's.
TEST_F(EditorMenu, UndoGivesBackTheStateJustBeforeTheEditorsChangeWhateverSetIt)
{
  const std::string file = (Data().parent_path() / "chosen.preset").string();
  Write(file, "<?xml version=\"1.0\" ?><Preset>" + Preset("Chosen", "0") + "</Preset>");
  const struct
  {
    const char* name;
    // An ASSERT inside one of these functions leaves that function only. The test body goes on
    // with the steps after it.
    std::function<void()> change;
  } hosts[] = {
      {"a host's preset", [this] {
         ASSERT_TRUE(m_instance->ReadState("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>Host"
                                           "</progName><bypass>0</bypass><inputParams><paramCount>6</paramCount>"
                                           "<param1>1</param1><param3>0.25</param3></inputParams></Preset>"));
       }},
      {"the host's automation", [this] {
         m_instance->Inputs().Get(2)->SetValue(1.0f);
         m_instance->Inputs().Get(4)->SetValue(0.75f);
       }},
  };
  const struct
  {
    // Both editor changes set param1 to 0 while both host changes set it to 1, so B and C differ
    // in input 2 whichever pair is run.
    const char* name;
    std::function<void()> change;
  } editors[] = {
      {"a factory preset", [this] { Choose({0, 2}); }},
      {"Load Preset...", [this, &file] {
         Win32StandIn::QueueFileDialogChoice(file);
         Choose({kLoadPreset});
       }},
  };
  // The four pairs run on one instance and the history grows from pass to pass, so undo points are
  // compared with a count taken within the pass.
  for (const auto& editor : editors)
    for (const auto& host : hosts)
    {
      SCOPED_TRACE(std::string(host.name) + ", then " + editor.name);
      Choose({0, 0}); // A
      host.change();  // B
      // Taken after the host's change and before the editor's. This text is what Undo has to give
      // back, not preset A.
      const std::string b = m_instance->WriteState();
      const int steps = UndoPoints();
      editor.change(); // C
      ASSERT_TRUE(Win32StandIn::TakeMessageBoxes().empty());
      const std::string afterC = m_instance->WriteState();
      // If C changed nothing, giving back B would prove nothing.
      ASSERT_NE(afterC, b);
      EXPECT_EQ(UndoPoints(), steps + 1) << "the host's change made a step of its own";
      Choose({kUndo});
      EXPECT_EQ(m_instance->WriteState(), b);
      // Set straight on the parameter, as a host would do it, without a step in the history.
      m_instance->Inputs().Get(kDelay)->SetValue(0.5f); // D
      const std::string d = m_instance->WriteState();
      ASSERT_NE(d, b);
      Choose({kUndo + 1});
      EXPECT_EQ(m_instance->WriteState(), afterC);
      // Redo has to keep the state it leaves, D, in the step it came from. If it kept the older B,
      // this second Undo would drop the host's last change.
      Choose({kUndo});
      EXPECT_EQ(m_instance->WriteState(), d) << "Redo lost the host's change made after the Undo";
    }
}

TEST_F(EditorMenu, ShellEntriesOpenOnlyTheFixedTargets)
{
  // Set first, because without a site the two web entries are disabled and there would be two
  // calls and not four.
  m_editor->SetWebsite("https://ostrel.example/wavelorn");
  Choose({kManual});
  Choose({kLegal});
  Choose({kWebsite});
  Choose({kSkinsPage});
  const auto calls = Win32StandIn::TakeShellExecutes();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].file, (Data() / "manual.pdf").string());
  EXPECT_EQ(calls[1].file, (Data() / "Legal").string());
  EXPECT_EQ(calls[2].file, "https://ostrel.example/wavelorn/?plugin");
  EXPECT_EQ(calls[3].file, "https://ostrel.example/wavelorn/Skins/?plugin");
  for (const auto& call : calls)
  {
    EXPECT_EQ(call.verb, "open");
    EXPECT_EQ(call.showCommand, SW_SHOWNORMAL);
  }
}

TEST_F(EditorMenu, AboutBoxNamesProductSkinAndRights)
{
  Choose({kAbout});
  auto boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  const auto& product = *Internals().GetConnections().GetProductInfo();
  EXPECT_EQ(boxes[0].caption, std::string("About ") + product.GetName());
  // The text is compared in full, so it also shows that without a site the maker's line has no
  // address and that this skin adds no lines of its own.
  EXPECT_EQ(boxes[0].text, std::string(product.GetName()) + " (v" + product.GetVersion() +
                               ")\nOstrel Audio\n"
                               "\nSkinning engine version: 1.8\n\nRights: " +
                               product.GetCopyright());

  // A named skin adds its lines, and keeps them when a later load fails.
  Win32StandIn::QueueFileDialogChoice((Data() / "Skins" / "own.xml").string());
  Choose({kSetPresetSkin});
  Write(Data() / "Skins" / "broken.xml", "<SKIN><MODEL>");
  // Two answers are needed: a skin that fails to load is asked for again, and the cancel ends that
  // second question.
  Win32StandIn::QueueFileDialogChoice((Data() / "Skins" / "broken.xml").string());
  Win32StandIn::QueueFileDialogCancel();
  Win32StandIn::TakeMessageBoxes();
  Choose({kSetPresetSkin});
  // Drops the boxes about the broken skin, so that the about box is the only one counted below.
  Win32StandIn::TakeMessageBoxes();
  Choose({kAbout});
  boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The lines still name the skin from own.xml, though broken.xml was the last file chosen.
  EXPECT_NE(boxes[0].text.find("\nSkin: Night\nSkin design: A. Painter\nSkinning engine version: 1.8\n"),
            std::string::npos);
}

// The boxes of a skin that does not parse belong to the editor, though its skin window is gone
// while the file is read: a screen shows them over the editor.
TEST_F(EditorMenu, ASkinThatDoesNotParseIsReportedInBoxesTheEditorOwns)
{
  Write(Data() / "Skins" / "broken.xml", "<SKIN><MODEL>");
  Win32StandIn::QueueFileDialogChoice((Data() / "Skins" / "broken.xml").string());
  Win32StandIn::QueueFileDialogCancel();
  Win32StandIn::TakeMessageBoxes();
  Choose({kSetPresetSkin});
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  // One box comes from the parsing and one from the failed load, in that order. The cancel queued
  // above keeps a third attempt from starting.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, "Skin Parsing Error");
  EXPECT_EQ(boxes[1].caption, "Error");
  for (const auto& box : boxes)
  {
    // The owner may be a child window inside the host, so the walk climbs while a window has the
    // child style and stops at the first top-level one. That must be the host window; a box
    // without an owner would give null and fail.
    HWND top = box.owner;
    while (top != nullptr && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD) != 0)
      top = GetParent(top);
    EXPECT_EQ(top, m_host) << box.caption;
  }
}

// A person at the screen: the menu and the about box are windows taking the keys, and both go.
TEST_F(EditorMenu, OnScreenAboutIsChosenFromTheMenuAndItsBoxShowsAndCloses)
{
  TestSupport::CScriptedScreen screen;
  screen.AddKey(VK_UP); // from nothing highlighted to the last entry
  screen.AddKey(VK_RETURN);
  HWND box = nullptr;
  // Runs while the box is open, the only time its window can be caught. The handle is checked
  // after the call, when the window must be gone.
  screen.Add([&box] { box = GetActiveWindow(); });
  screen.AddKey(VK_RETURN);
  // The steps are set up beforehand because this call returns only after the menu and the box have
  // closed.
  m_editor->OpenMenu();
  EXPECT_TRUE(screen.StepsDone());
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Finding the text at position 0 means that the caption starts with it.
  EXPECT_EQ(boxes[0].caption.rfind("About ", 0), 0u);
  EXPECT_NE(box, m_host);
  EXPECT_FALSE(IsWindow(box));
  EXPECT_EQ(GetActiveWindow(), m_host);
  EXPECT_EQ(GetCapture(), nullptr);
  // A modal box disables its owner while it is shown. If that were not undone, the host would stay
  // deaf to keys and mouse.
  EXPECT_TRUE(IsWindowEnabled(m_host));
}

TEST_F(EditorMenu, PresetSkinChoiceCancelledKeepsTheSkinAsThePresetsOwnAndGlobalSkinComesBack)
{
  const std::string globalSkin = m_editor->GetSkinFile();
  const int undoPoints = UndoPoints();
  ZentuTest::CEventCounter loads(m_editor->GetSkinWindow().GetLoadedEvent());
  Win32StandIn::QueueFileDialogCancel();
  Choose({kSetPresetSkin});
  EXPECT_EQ(Win32StandIn::TakeFileDialogs().at(0).title, "Choose skin for current preset");
  // Cancelling the dialog does not cancel the command: the preset stops following the global skin
  // but keeps the same file. As the file is unchanged, there is no reload and no undo step.
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(m_editor->GetSkinFile(), globalSkin);
  EXPECT_EQ(loads.Take(), 0);
  EXPECT_EQ(UndoPoints(), undoPoints);

  // The preset's own file is the global skin: following it again reloads nothing.
  EXPECT_EQ(Item(Choose({})[kUseGlobalSkin]), "Use Global Skin");
  Choose({kUseGlobalSkin});
  EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(loads.Take(), 0);
  EXPECT_EQ(UndoPoints(), undoPoints);

  // A skin that does not load is asked again, from the file current when the command began;
  // the second choice is kept.
  Write(Data() / "Skins" / "broken.xml", "<SKIN><MODEL>");
  // The answers are used in this order, the broken file first and the working one when the editor
  // asks again.
  Win32StandIn::QueueFileDialogChoice((Data() / "Skins" / "broken.xml").string());
  Win32StandIn::QueueFileDialogChoice((Data() / "Skins" / "own.xml").string());
  Choose({kSetPresetSkin});
  EXPECT_NE(Messages().back().find("Error: Could not load skin. Please choose a valid skin file."), std::string::npos);
  const auto dialogs = Win32StandIn::TakeFileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  // Both dialogs begin at the global skin's file, so the failed choice does not become the start
  // of the second one. Comparing as paths leaves out differences in the separators.
  for (const auto& dialog : dialogs)
    EXPECT_EQ(std::filesystem::path(dialog.file), std::filesystem::path(globalSkin));
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(std::filesystem::path(m_editor->GetSkinFile()).filename(), "own.xml");
  EXPECT_TRUE(m_editor->GetSkinWindow().IsCreated());
  // Two attempts, but one step: only the skin that loaded counts.
  EXPECT_EQ(UndoPoints(), undoPoints + 1);

  Choose({kUseGlobalSkin});
  EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(m_editor->GetSkinFile(), globalSkin);
  EXPECT_TRUE(m_editor->GetSkinWindow().IsCreated());
  // Going back to the global skin changes the file this time, from own.xml, so unlike the first
  // return it makes a step.
  EXPECT_EQ(UndoPoints(), undoPoints + 2);
}

} // namespace
