// Where the editor's boxes and dialogs come, as a person and a window manager see them: over the
// editor that owns them, transient for it and modal; and what a person is told when a link of
// the menu opens nothing.

#include "Host/Live/LiveEditorFixture.h"

#include <gtest/gtest.h>

#include "Support/WindowManager.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuTest::SPlace;
using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// Entries of the editor's menu, from the menu's top.
constexpr int kSetPresetSkinEntryY = 39;
constexpr int kUserManualEntryY = 220;
constexpr int kLegalInformationEntryY = 287;

class LiveBoxesTest : public ZentuTest::LiveEditorFixture
{
protected:
  LiveBoxesTest() : LiveEditorFixture("wavelorn-boxes-", "1366x768x24") {}

  Atom Intern(const char* name) { return XInternAtom(x, name, False); }
  std::vector<long> Property(Window window, const char* name)
  {
    return ZentuTest::PropertyValues(x, window, Intern(name));
  }
  bool Holds(Window window, const char* property, const char* value)
  {
    const std::vector<long> values = Property(window, property);
    return std::find(values.begin(), values.end(), static_cast<long>(Intern(value))) != values.end();
  }

  SPlace PlaceOf(Window window) { return ZentuTest::PlaceOnScreen(x, window); }

  // centred: unless the box is too tall to be centred with its title bar on the screen.
  void ExpectOwnedBy(Window box, Window owner, bool centred = true)
  {
    Window transientFor = 0;
    EXPECT_NE(XGetTransientForHint(x, box, &transientFor), 0);
    EXPECT_EQ(transientFor, owner) << "not transient for its owner";
    EXPECT_TRUE(Holds(box, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DIALOG"));
    EXPECT_TRUE(Holds(box, "_NET_WM_STATE", "_NET_WM_STATE_MODAL"));
    if (!centred)
      return;
    const SPlace ownerPlace = PlaceOf(owner);
    const SPlace boxPlace = PlaceOf(box);
    EXPECT_NEAR(boxPlace.CentreX(), ownerPlace.CentreX(), 2);
    EXPECT_NEAR(boxPlace.CentreY(), ownerPlace.CentreY(), 2);
  }

  // Opens the editor's menu with a right click and clicks the entry at entryY; true once the
  // menu went.
  bool ChooseMenuEntry(int entryY)
  {
    const Window menu = OpenMenuEntry(entryY);
    return menu != 0 && Gone(menu);
  }
};

TEST_F(LiveBoxesTest, ASkinThatDoesNotParseIsReportedOverTheEditorInOwnedModalBoxes)
{
  std::ofstream(Path("notaskin.xml")) << "this is no skin\n";
  Start();
  ASSERT_TRUE(ChooseMenuEntry(kSetPresetSkinEntryY)) << Err();
  const Window dialog = AwaitWindow("Choose skin for current preset");
  ASSERT_NE(dialog, 0u);
  ExpectOwnedBy(dialog, editor);
  // The file name box has the keys with its text selected: the typed path replaces it.
  ZentuTest::PointAt(x, dialog, 20, 20);
  Type(Path("notaskin.xml").string());
  ZentuTest::TypeKey(x, XK_Return);

  const Window report = AwaitWindow("Skin Parsing Error");
  ASSERT_NE(report, 0u) << Out();
  EXPECT_NE(Out().find("[Skin Parsing Error] There were errors while parsing the skin:"), std::string::npos) << Out();
  ExpectOwnedBy(report, editor);
  ZentuTest::PointAt(x, report, 10, 10);
  ZentuTest::TypeKey(x, XK_Return);
  ASSERT_TRUE(Gone(report));

  const Window error = AwaitWindow("Error");
  ASSERT_NE(error, 0u) << Out();
  ExpectOwnedBy(error, editor);
  ZentuTest::PointAt(x, error, 10, 10);
  ZentuTest::TypeKey(x, XK_Return);
  ASSERT_TRUE(Gone(error));
  // Asked again; cancelled, the editor shows its skin and takes the clicks.
  const Window again = AwaitWindow("Choose skin for current preset");
  ASSERT_NE(again, 0u);
  ZentuTest::PointAt(x, again, 20, 20);
  ZentuTest::TypeKey(x, XK_Escape);
  EXPECT_TRUE(Gone(again));
  EXPECT_FALSE(program->HasExited());
}

// A window manager keeps the editor from being activated while its dialog is open.
TEST_F(LiveBoxesTest, UnderAWindowManagerADialogIsModalAndAClickOnTheEditorLeavesItActive)
{
  ZentuTest::CWindowManager manager(display.GetName());
  if (!manager.IsStarted())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(ZentuTest::AwaitWindowManager(x));
  Start();
  ASSERT_TRUE(ChooseMenuEntry(kGlobalSettingsEntryY)) << Err();
  const Window dialog = AwaitWindow("Global Settings");
  ASSERT_NE(dialog, 0u);
  // Taller than the room above and below the editor: kept on the screen instead.
  ExpectOwnedBy(dialog, editor, false);
  const auto active = [&] {
    const std::vector<long> values = Property(DefaultRootWindow(x), "_NET_ACTIVE_WINDOW");
    return values.empty() ? Window{0} : static_cast<Window>(values[0]);
  };
  ASSERT_TRUE(WaitFor([&] { return active() == dialog; }));
  // The editor's corner, outside the dialog.
  ZentuTest::PointAt(x, editor, 10, PlaceOf(editor).height - 10);
  ZentuTest::ClickButton(x, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(active(), dialog) << "the editor became active under its dialog";
  ZentuTest::PointAt(x, dialog, 20, 20);
  ZentuTest::TypeKey(x, XK_Escape);
  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(WaitFor([&] { return active() == editor; }));
}

// A link whose opener is missing or fails names what it was to open, in a box over the editor.
TEST_F(LiveBoxesTest, ALinkThatOpensNothingTellsWhatToOpen)
{
  const std::filesystem::path bin = Path("bin");
  std::filesystem::create_directories(bin);
  const struct
  {
    bool failingOpener; // a stand-in xdg-open that fails; none at all otherwise
    int entryY;
    const char* told;
  } cases[] = {
      {true, kUserManualEntryY, "[Cannot Open] Could not open the file: "},
      {false, kLegalInformationEntryY, "[Cannot Open] Could not open the folder: "},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.told);
    std::filesystem::remove(bin / "xdg-open");
    if (c.failingOpener)
    {
      std::ofstream(bin / "xdg-open") << "#!/bin/sh\nexit 1\n";
      chmod((bin / "xdg-open").c_str(), 0755);
    }
    Start({}, {"PATH=" + bin.string()});
    ASSERT_TRUE(ChooseMenuEntry(c.entryY)) << Err();
    const Window box = AwaitWindow("Cannot Open");
    ASSERT_NE(box, 0u) << Out() << Err();
    ExpectOwnedBy(box, editor);
    EXPECT_NE(Out().find(c.told), std::string::npos) << Out();
    EXPECT_NE(Out().find(c.failingOpener ? "failed (exit status 1)" : "is not installed"), std::string::npos) << Out();
    ZentuTest::PointAt(x, box, 10, 10);
    ZentuTest::TypeKey(x, XK_Return);
    EXPECT_TRUE(Gone(box));
    program->Signal(SIGKILL);
    program->Wait();
    program.reset();
  }
}

} // namespace
