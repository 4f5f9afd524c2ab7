// The file dialogs on screen, driven by a person's keys through a scripted live screen.

#include "Platform/Win32/CommonDialogs.h"
#include "Platform/Win32/User32.h"
#include "Support/ScriptedScreen.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Win32StandIn;

namespace {

// The person's keys: text typed first, then virtual keys.
struct CKeys
{
  std::string typed;
  std::vector<int> keys;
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
    TestSupport::CScriptedScreen screen;
    screen.AddTyping(keys.typed);
    for (int key : keys.keys)
      screen.AddKey(key);
    char file[520] = {};
    std::string const directory = m_folder.Path().string();
    OPENFILENAMEA dialog{};
    dialog.lStructSize = 76;
    dialog.lpstrFilter = "Preset Files (*.preset)\0*.preset\0\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof(file);
    dialog.lpstrInitialDir = directory.c_str();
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
      {"cancel button", true, {"b", {VK_TAB, VK_TAB, VK_RETURN}}, ""},
  };
  for (Case const& c : cases)
    EXPECT_EQ(Run(c.save, c.keys), c.chosen) << c.name;
  std::vector<CFileDialogRecord> const records = TakeFileDialogs();
  ASSERT_EQ(records.size(), std::size(cases));
  EXPECT_TRUE(records[0].save);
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
