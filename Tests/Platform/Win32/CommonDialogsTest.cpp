// The file dialogs on screen, driven by a person's keys through a scripted live screen.

#include "Platform/Win32/CommonDialogs.h"
#include "Platform/Win32/User32.h"
#include "Support/EnvironmentGuard.h"
#include "Support/ScriptedScreen.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Win32StandIn;

namespace {

// The person's keys: text typed first, then virtual keys, then more text and keys.
struct CKeys
{
  std::string typed;
  std::vector<int> keys;
  std::string typedAfter;
  std::vector<int> keysAfter;
};

class FileDialogOnScreenTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    ResetFileDialogs();
    TakeMessageBoxes();
    ZentuTest::WriteFile(m_folder.Path() / "a.preset", "a");
    ZentuTest::WriteFile(m_folder.Path() / "other.txt", "x");
    std::filesystem::create_directory(m_folder.Path() / "sub");
    ZentuTest::WriteFile(m_folder.Path() / "sub" / "c.preset", "c");
  }
  void TearDown() override { ResetInput(); }

  // Runs the dialog with the person's steps; answers the chosen path, "" when cancelled.
  std::string Run(bool save, CKeys const& keys, DWORD flags = OFN_HIDEREADONLY)
  {
    return RunIn(m_folder.Path().string(), save, keys, flags);
  }
  // ... with the caller's initial folder ("" for none) and the name it starts with.
  std::string RunIn(std::string const& directory, bool save, CKeys const& keys, DWORD flags = OFN_HIDEREADONLY,
                    std::string const& name = "")
  {
    TestSupport::CScriptedScreen screen;
    screen.AddText(keys.typed);
    for (int key : keys.keys)
      screen.AddKey(key);
    screen.AddText(keys.typedAfter);
    for (int key : keys.keysAfter)
      screen.AddKey(key);
    char file[520] = {};
    name.copy(file, sizeof(file) - 1);
    OPENFILENAMEA dialog{};
    dialog.lStructSize = 76;
    dialog.lpstrFilter = "Preset Files (*.preset)\0*.preset\0\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof(file);
    dialog.lpstrInitialDir = directory.empty() ? nullptr : directory.c_str();
    dialog.lpstrDefExt = "preset";
    dialog.Flags = flags;
    BOOL const chosen = save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog);
    EXPECT_TRUE(screen.StepsDone());
    EXPECT_EQ(GetCapture(), nullptr);
    return chosen ? std::string(file) : std::string();
  }

  std::string In(std::string const& name) const { return (m_folder.Path() / name).string(); }

  ZentuTest::CTempFolder m_folder{"file-dialog-"};
};

} // namespace

TEST_F(FileDialogOnScreenTest, ThePersonTypesOrPicksANameAndMovesBetweenFolders)
{
  struct Case
  {
    char const* name;
    bool save;
    CKeys keys;
    std::string chosen;
  } const cases[] = {
      {"typed save name gets the extension", true, {"b", {VK_RETURN}}, In("b.preset")},
      // "..", "[sub]", "a.preset": the text file is filtered out, so a fourth Down stays.
      {"picked from the list", false, {"", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}}, In("a.preset")},
      {"into a folder", false, {"", {VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN}}, In("sub/c.preset")},
      {"typed full name", false, {"a.preset", {VK_RETURN}}, In("a.preset")},
      {"cancel", false, {"", {VK_DOWN, VK_DOWN, VK_DOWN, VK_ESCAPE}}, ""},
      // Name box, list, Save, Cancel.
      {"cancel button", true, {"b", {VK_TAB, VK_TAB, VK_TAB, VK_RETURN}}, ""},
      {"typed path relative to the folder", false, {"sub/c.preset", {VK_RETURN}}, In("sub/c.preset")},
      {"typed absolute path", true, {In("sub/new"), {VK_RETURN}}, In("sub/new.preset")},
      {"typed folder, then a name", false, {"sub", {VK_RETURN}, "c.preset", {VK_RETURN}}, In("sub/c.preset")},
      {"typed path from home", false, {"~/sub/c.preset", {VK_RETURN}}, In("sub/c.preset")},
      {"typed parent folder", false, {"sub/../a.preset", {VK_RETURN}}, In("a.preset")},
      // In the list, Backspace goes up and leaves the highlight on the folder it came from.
      {"Backspace in the list", false, {"sub", {VK_RETURN, VK_TAB, VK_BACK, VK_DOWN, VK_RETURN}}, In("a.preset")},
      {"Backspace in the name box edits it", false, {"a.presetx", {VK_BACK, VK_RETURN}}, In("a.preset")},
      {"type-ahead in the list", false, {"", {VK_TAB}, "a", {VK_RETURN}}, In("a.preset")},
      {"type-ahead finds folders too", false, {"", {VK_TAB}, "su", {VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN}}, In("sub/c.preset")},
  };
  ZentuTest::CEnvironmentGuard home("HOME", m_folder.Path().c_str());
  for (Case const& c : cases)
    EXPECT_EQ(Run(c.save, c.keys), c.chosen) << c.name;
  std::vector<CFileDialogRecord> const records = TakeFileDialogs();
  ASSERT_EQ(records.size(), std::size(cases));
  EXPECT_TRUE(records[0].save);
}

// The name box shows what OK takes. Opening, a typed beginning is completed to the first entry
// it begins, the rest selected: Return or OK takes that entry, typing on replaces the rest and
// Delete drops it. Saving, the typed name is the name.
TEST_F(FileDialogOnScreenTest, TheNameBoxHoldsWhatOkTakesWhenTypingFindsALongerEntry)
{
  ZentuTest::WriteFile(m_folder.Path() / "alpha.preset", "a");
  ZentuTest::WriteFile(m_folder.Path() / "alphabet.preset", "a");
  DWORD const mustExist = OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
  struct Case
  {
    char const* name;
    bool save;
    CKeys keys;
    std::string chosen;
  } const cases[] = {
      {"Return takes the completed entry", false, {"alph", {VK_RETURN}}, In("alpha.preset")},
      {"OK takes it too", false, {"alph", {VK_TAB, VK_TAB, VK_RETURN}}, In("alpha.preset")},
      {"typing on replaces the completion", false, {"alphab", {VK_RETURN}}, In("alphabet.preset")},
      {"any case", false, {"ALPHAB", {VK_RETURN}}, In("alphabet.preset")},
      {"Delete drops it", false, {"alph", {VK_DELETE, VK_RETURN, VK_RETURN, VK_ESCAPE}}, ""},
      {"a folder completes and opens", false, {"s", {VK_RETURN}, "c", {VK_RETURN}}, In("sub/c.preset")},
      {"saving keeps the typed name", true, {"alph", {VK_RETURN}}, In("alph.preset")},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Run(c.save, c.keys, mustExist), c.chosen) << c.name;
  std::vector<CMessageBoxRecord> const boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("alph\nFile not found.", 0), 0u) << boxes[0].text;
}

// The name the caller gave stays in the box while the person walks the list to a folder:
// Return, or OK, opens the folder rather than looking for the name.
TEST_F(FileDialogOnScreenTest, ReturnOnAHighlightedFolderOpensItWhateverTheNameBoxHolds)
{
  EXPECT_EQ(RunIn(m_folder.Path().string(), false, {"", {VK_DOWN, VK_DOWN, VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN}},
                  OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "default.preset"),
            In("sub/c.preset"));
  // Found by typing in the list, then OK (the name box, the list, OK).
  EXPECT_EQ(RunIn(m_folder.Path().string(), false,
                  {"", {VK_TAB}, "su", {VK_TAB, VK_RETURN, VK_DOWN, VK_DOWN, VK_RETURN}},
                  OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, "default.preset"),
            In("sub/c.preset"));
  EXPECT_TRUE(TakeMessageBoxes().empty());
}

TEST_F(FileDialogOnScreenTest, ItStartsAtHomeThenWhereTheSameKindOfFileWasLastChosen)
{
  ZentuTest::CEnvironmentGuard home("HOME", m_folder.Path().c_str());
  EXPECT_EQ(RunIn("", false, {"a.preset", {VK_RETURN}}), In("a.preset"));
  EXPECT_EQ(RunIn("", true, {"sub/d", {VK_RETURN}}), In("sub/d.preset"));
  // Saving and loading the same kind share the folder; a cancelled dialog changes nothing.
  EXPECT_EQ(RunIn("", false, {"", {VK_ESCAPE}}), "");
  EXPECT_EQ(RunIn("", false, {"c.preset", {VK_RETURN}}), In("sub/c.preset"));
  ResetFileDialogs();
  EXPECT_EQ(RunIn("", false, {"a.preset", {VK_RETURN}}), In("a.preset"));
}

TEST_F(FileDialogOnScreenTest, SavingOverAFileAsksFirstAndOpeningAMissingFileSaysSo)
{
  // No keeps the dialog; Escape then cancels it.
  EXPECT_EQ(Run(true, {"a", {VK_RETURN, VK_RIGHT, VK_RETURN, VK_ESCAPE}}), "");
  // Yes (the default) takes the file.
  EXPECT_EQ(Run(true, {"a", {VK_RETURN, VK_RETURN}}), In("a.preset"));
  EXPECT_EQ(Run(false, {"missing", {VK_RETURN, VK_RETURN, VK_ESCAPE}}, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST), "");
  std::vector<CMessageBoxRecord> const boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "a.preset already exists.\nDo you want to replace it?");
  EXPECT_EQ(boxes[2].text.rfind("missing\nFile not found.", 0), 0u);
}

TEST_F(FileDialogOnScreenTest, ASaveIntoAFolderThatDoesNotExistSaysSo)
{
  EXPECT_EQ(Run(true, {"nowhere/b", {VK_RETURN, VK_RETURN, VK_ESCAPE}}), "");
  std::vector<CMessageBoxRecord> const boxes = TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("Folder not found."), std::string::npos) << boxes[0].text;
  EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "nowhere"));
}
