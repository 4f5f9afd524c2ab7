// Open and save dialogs: what the system dialog is asked, and the answers of the scripted queue.

#include "GUITestSupport.h"

#include "Zentu/GUI/FileDialog.h"

#include "Platform/Win32/CommonDialogs.h"

#include <gtest/gtest.h>

#include <memory>

using namespace GUITest;
using namespace Win32StandIn;
using namespace Zentu::GUI::Dialogs;

namespace {

// The scripted dialog state outlives a single test, so it is reset on both sides: answers or
// records left by one test must not reach the next.
class FileDialogTest : public ::testing::Test
{
protected:
  void SetUp() override { ResetFileDialogs(); }
  void TearDown() override { ResetFileDialogs(); }

  // Shows the dialog; the chosen path, or "<none>".
  static std::string Run(CFileDialog& dialog, HWND owner = nullptr)
  {
    char* result = reinterpret_cast<char*>(&dialog); // must be replaced in every case
    bool const chosen = dialog.Show(owner, result);
    // The return value and the pointer have to agree: a path exactly when something was chosen,
    // null otherwise.
    EXPECT_EQ(chosen, result != nullptr);
    // A chosen path is handed over as a char array that the caller frees with delete[]. After a
    // cancel the pointer is null and nothing is freed.
    std::unique_ptr<char[]> const owned(result);
    return owned ? std::string(owned.get()) : std::string("<none>");
  }

  // Expects exactly one recorded dialog. With none it returns a default record, so the test fails
  // on the count instead of calling front() on an empty vector.
  static CFileDialogRecord Only()
  {
    std::vector<CFileDialogRecord> records = TakeFileDialogs();
    EXPECT_EQ(records.size(), 1u);
    return records.empty() ? CFileDialogRecord{} : records.front();
  }
};

TEST_F(FileDialogTest, AsksWithTheSettingsAndHandsBackTheChosenPath)
{
  CHostWindow host;
  CFileOpenDialog dialog;
  dialog.AddFilter("Skin Files (*.xml)", "xml");
  dialog.AddFilter("All", "*");
  dialog.SetTitle("Choose a skin");
  dialog.SetInitialDirectory("/home/user/skins");
  dialog.SetDefaultExtension("xml");
  // After C++ escaping this holds a double backslash and a double slash; each run must arrive as
  // one forward slash.
  dialog.SetFileName("skins\\\\dark//main.xml");
  QueueFileDialogChoice("/home/user/skins/light.xml");

  EXPECT_EQ(Run(dialog, host.Handle()), "/home/user/skins/light.xml");
  CFileDialogRecord const record = Only();
  EXPECT_FALSE(record.save);
  EXPECT_EQ(record.owner, host.Handle());
  // The explicit length is needed because the string contains nulls: 19 + 6 + 4 + 4 characters for
  // the four terminated parts and 1 for the closing null make 34. The extension "xml" turns into
  // the pattern "*.xml", and "*" into "*.*".
  EXPECT_EQ(record.filter, std::string("Skin Files (*.xml)\0*.xml\0All\0*.*\0\0", 34));
  EXPECT_EQ(record.filterIndex, 1u); // the first filter
  EXPECT_EQ(record.file, "skins/dark/main.xml");
  EXPECT_EQ(record.maxFile, 520u);
  EXPECT_EQ(record.initialDirectory, "/home/user/skins");
  EXPECT_TRUE(record.hasTitle);
  EXPECT_EQ(record.title, "Choose a skin");
  EXPECT_EQ(record.defaultExtension, "xml");
  EXPECT_EQ(record.flags, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST);
}

TEST_F(FileDialogTest, SaveDialogWithoutFiltersOrNameShowsEverythingAndAnEmptyName)
{
  CFileSaveDialog dialog;
  dialog.SetTitle("ignored");
  // A null title takes back the earlier one, so the record must report no title at all.
  dialog.SetTitle(nullptr);
  dialog.SetFilterIndex(2);
  dialog.SetAddToRecent(false);
  dialog.SetShowReadOnly(true);
  dialog.SetFileMustExist(false);
  QueueFileDialogChoice("/tmp/a.preset");

  EXPECT_EQ(Run(dialog), "/tmp/a.preset");
  CFileDialogRecord const record = Only();
  EXPECT_TRUE(record.save);
  EXPECT_EQ(record.owner, nullptr);
  EXPECT_EQ(record.filter, "");
  // The index set on the dialog counts from 0, the one in the record from 1: 2 becomes 3, even
  // with no filter added.
  EXPECT_EQ(record.filterIndex, 3u);
  EXPECT_EQ(record.file, "");
  EXPECT_FALSE(record.hasTitle);
  EXPECT_EQ(record.initialDirectory, "");
  EXPECT_EQ(record.defaultExtension, "");
  // Showing the read-only box drops OFN_HIDEREADONLY and not requiring the file drops
  // OFN_FILEMUSTEXIST, which leaves only the flag from SetAddToRecent(false).
  EXPECT_EQ(record.flags, OFN_DONTADDTORECENT);
}

TEST_F(FileDialogTest, CancelErrorsAndPathsTooLongGiveNothing)
{
  struct CCase
  {
    char const* name;
    bool cancel;
    DWORD error;
    std::string path;
    DWORD expectedError;
  };
  // The buffer of 520 characters includes the terminator: 519 characters fit, 520 do not and give
  // FNERR_BUFFERTOOSMALL. A cancel by the user differs from a failure only in its error code, 0.
  CCase const cases[] = {
      {"cancelled", true, 0, "", 0},
      {"system error", true, CDERR_INITIALIZATION, "", CDERR_INITIALIZATION},
      {"longest path that fits", false, 0, std::string(519, 'p'), 0},
      {"path one too long", false, 0, std::string(520, 'p'), FNERR_BUFFERTOOSMALL},
  };
  for (CCase const& c : cases)
  {
    SCOPED_TRACE(c.name);
    if (c.cancel)
      QueueFileDialogCancel(c.error);
    else
      QueueFileDialogChoice(c.path);
    CFileOpenDialog dialog;
    std::string const result = Run(dialog);
    bool const fits = !c.cancel && c.expectedError == 0;
    EXPECT_EQ(result, fits ? c.path : std::string("<none>"));
    EXPECT_EQ(CommDlgExtendedError(), c.expectedError);
    TakeFileDialogs();
  }
}

TEST_F(FileDialogTest, AnOverlongFileNameIsCutToKeepTheBufferTerminated)
{
  CFileSaveDialog dialog;
  dialog.SetFileName(std::string(600, 'n').c_str());
  QueueFileDialogCancel();
  EXPECT_EQ(Run(dialog), "<none>");
  // Of the 600 characters 519 remain, since the last place in the buffer belongs to the
  // terminator.
  EXPECT_EQ(Only().file, std::string(519, 'n'));
}

// Headless with nothing queued, nobody can answer: the dialog fails, which is no cancellation.
TEST_F(FileDialogTest, AnEmptyQueueFailsAsADialogNobodyCouldAnswer)
{
  CFileOpenDialog dialog;
  EXPECT_EQ(Run(dialog), "<none>");
  EXPECT_EQ(CommDlgExtendedError(), CDERR_DIALOGFAILURE);
  EXPECT_EQ(dialog.GetError(), CDERR_DIALOGFAILURE);
  QueueFileDialogCancel();
  EXPECT_EQ(Run(dialog), "<none>");
  // The failure of the first Show must not linger: a plain cancel afterwards sets the error back
  // to 0.
  EXPECT_EQ(dialog.GetError(), 0u);
}

} // namespace
