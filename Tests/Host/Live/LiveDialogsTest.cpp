// The editor's dialogs, lists and boxes on a display of the test's own, used through the X
// server's pointer and keys as a person uses them, and judged by what that person sees on the
// screen and by what lands on disk.

#include "Host/Live/LiveEditorFixture.h"
#include "HostOptions.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using ZentuTest::SPicture;
using ZentuTest::STopWindow;
using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// The settings dialog's MIDI page: the "Response" list of the first parameter, and the rows of
// its list when dropped below it.
constexpr int kResponseListX = 460;
constexpr int kResponseListY = 128;
constexpr int kResponseRowHeight = 16;
constexpr int kResponseListTop = 141;
// The file dialog's file name box.
constexpr int kFileNameX = 260;
constexpr int kFileNameY = 250;

bool IsDark(std::uint32_t rgb);
int CountPixels(const SPicture& picture, int left, int top, int right, int bottom, bool (*test)(std::uint32_t));
int DifferentPixels(const SPicture& a, const SPicture& b);

class LiveDialogsTest : public ZentuTest::LiveEditorFixture
{
protected:
  LiveDialogsTest() : LiveEditorFixture("wavelorn-dialogs-") {}

  std::filesystem::path GlobalSettingsFile() const
  {
    return folder.Path() / "Ostrel Audio" / "Wavelorn" / "global.pref";
  }

  // The last value the host printed for the parameter, or NaN.
  double Printed(const std::string& name) const
  {
    const std::string last = LastPrinted(name);
    return last.empty() ? std::nan("") : std::atof(last.c_str());
  }
  bool PrintedLine(const std::string& line) const
  {
    return ("\n" + Out() + "\n").find("\n" + line + "\n") != std::string::npos;
  }

  // The MIDI page shows: the arrow of its first "Response" list is there.
  bool ShowsMIDIPage(Window dialog)
  {
    return CountPixels(Picture(dialog), kResponseListX + 20, kResponseListY - 8, kResponseListX + 40,
                       kResponseListY + 8, IsDark) > 3;
  }
  // Ctrl+Page Down to the second page, unless the dialog opened on it (it keeps its page).
  bool ShowMIDIPage(Window dialog)
  {
    if (!WaitFor([&] { return CountPixels(Picture(dialog), 8, 8, 120, 22, IsDark) > 20; }))
      return false;
    if (ShowsMIDIPage(dialog))
      return true;
    Press(XK_Next, {XK_Control_L});
    return WaitFor([&] { return ShowsMIDIPage(dialog); });
  }
  // Opens the MIDI page's first Response list with the pointer, picks its tenth row, and leaves
  // the pointer over the dialog for its keys.
  void PickTenthResponse(Window dialog)
  {
    ASSERT_TRUE(ShowMIDIPage(dialog));
    const std::size_t windows = TopWindows().size();
    Click(dialog, kResponseListX, kResponseListY);
    const Window list = AwaitNewWindow(windows);
    ASSERT_NE(list, 0u) << "the list did not open";
    Click(dialog, kResponseListX, kResponseListTop + 9 * kResponseRowHeight + kResponseRowHeight / 2);
    EXPECT_TRUE(Gone(list));
    PointAt(dialog, 300, 400);
  }
};

// Whether a square of size x size pixels of pure black lies anywhere in the picture: text is
// black, but no stroke of it is that wide, so such a square is a part nothing painted.
bool HasBlackSquare(const SPicture& picture, int size)
{
  for (int py = 0; py + size <= picture.height; ++py)
    for (int px = 0; px + size <= picture.width; ++px)
    {
      bool black = true;
      for (int dy = 0; dy < size && black; ++dy)
        for (int dx = 0; dx < size && black; ++dx)
          black = picture.At(px + dx, py + dy) == 0;
      if (black)
        return true;
    }
  return false;
}

// A dark line of at least 5 pixels with nothing dark right above or below it, in the lower half
// (where the buttons are): the underline of a letter, which no glyph of the font looks like.
bool HasUnderline(const SPicture& picture)
{
  const auto dark = [&](int px, int py) { return py >= 0 && py < picture.height && IsDark(picture.At(px, py)); };
  for (int py = picture.height / 2; py < picture.height; ++py)
    for (int px = 0; px < picture.width;)
    {
      int end = px;
      while (end < picture.width && dark(end, py))
        ++end;
      bool alone = end - px >= 5;
      for (int i = px; i < end && alone; ++i)
        alone = !dark(i, py - 1) && !dark(i, py + 1);
      if (alone)
        return true;
      px = end + 1;
    }
  return false;
}

int CountPixels(const SPicture& picture, int left, int top, int right, int bottom, bool (*test)(std::uint32_t))
{
  int count = 0;
  for (int py = std::max(0, top); py < std::min(bottom, picture.height); ++py)
    for (int px = std::max(0, left); px < std::min(right, picture.width); ++px)
      count += test(picture.At(px, py)) ? 1 : 0;
  return count;
}

bool IsDark(std::uint32_t rgb)
{
  return ((rgb >> 16) & 0xFF) < 90 && ((rgb >> 8) & 0xFF) < 90 && (rgb & 0xFF) < 90;
}

bool IsDialogFace(std::uint32_t rgb)
{
  return rgb == 0xF0F0F0u;
}

int DifferentPixels(const SPicture& a, const SPicture& b)
{
  if (a.pixels.size() != b.pixels.size())
    return -1;
  int count = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    count += a.pixels[i] != b.pixels[i] ? 1 : 0;
  return count;
}

// Without a window manager a dialog the menu opens takes the keys wherever the pointer is, and
// gives them back to its owner when it closes.
TEST_F(LiveDialogsTest, WithoutAWindowManagerANewDialogTakesTheKeysWhereverThePointerIs)
{
  Start();
  ASSERT_NE(OpenMenuEntry(kGlobalSettingsEntryY), 0u) << Err();
  const Window dialog = AwaitWindow("Global Settings");
  ASSERT_NE(dialog, 0u);
  // A corner of the bare screen, over none of the program's windows: X would send the keys
  // nowhere.
  const auto placeOf = [&](Window window) {
    Window child = 0;
    int left = 0;
    int top = 0;
    XTranslateCoordinates(x, window, DefaultRootWindow(x), 0, 0, &left, &top, &child);
    const XWindowAttributes size = Attributes(window);
    return std::vector<int>{left, top, left + size.width, top + size.height};
  };
  const std::vector<int> box = placeOf(dialog);
  const std::vector<int> owner = placeOf(editor);
  const auto outside = [&](int px, int py) {
    return (px < box[0] || px >= box[2] || py < box[1] || py >= box[3]) &&
           (px < owner[0] || px >= owner[2] || py < owner[1] || py >= owner[3]);
  };
  int pointX = -1;
  int pointY = -1;
  for (const int px : {2, DisplayWidth(x, DefaultScreen(x)) - 2})
    for (const int py : {2, DisplayHeight(x, DefaultScreen(x)) - 2})
      if (outside(px, py))
      {
        pointX = px;
        pointY = py;
      }
  ASSERT_GE(pointX, 0) << "the windows cover the screen";
  XTestFakeMotionEvent(x, DefaultScreen(x), pointX, pointY, CurrentTime);
  XFlush(x);
  Press(XK_Escape);
  EXPECT_TRUE(Gone(dialog)) << "the dialog took no keys";
  EXPECT_TRUE(WaitFor([&] {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    return focus == editor;
  })) << "the keys did not go back to the editor";
  EXPECT_FALSE(program->HasExited());
  Stop();
}

TEST_F(LiveDialogsTest, TheSettingsDialogIsDrawnWholeAndAnswersItsKeysWhereverTheFocusIs)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  SPicture general;
  // Painted once the tabs and the page are there: the captions in the tab row on the dialog face.
  ASSERT_TRUE(WaitFor([&] {
    general = Picture(dialog);
    return CountPixels(general, 8, 8, 120, 22, IsDark) > 20 && CountPixels(general, 8, 6, 120, 24, IsDialogFace) > 400;
  })) << "the tab row is not visible";
  EXPECT_FALSE(HasBlackSquare(general, 5)) << "part of the dialog is unpainted";
  // The buttons' row at the bottom right: "Ok" and "Cancel" captions.
  EXPECT_GT(
      CountPixels(general, general.width - 170, general.height - 30, general.width - 4, general.height - 4, IsDark),
      20);

  // Ctrl+Tab, Ctrl+Page Down and Ctrl+Shift+Tab turn the pages.
  Press(XK_Tab, {XK_Control_L});
  SPicture midi;
  ASSERT_TRUE(WaitFor([&] { return DifferentPixels(midi = Picture(dialog), general) > 2000; })) << "no other page";
  EXPECT_FALSE(HasBlackSquare(midi, 5)) << "part of the MIDI page is unpainted";
  Press(XK_Tab, {XK_Control_L, XK_Shift_L});
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(Picture(dialog), general) < 200; })) << "not back on the first page";
  Press(XK_Next, {XK_Control_L});
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(Picture(dialog), midi) < 200; })) << "Ctrl+Page Down";
  Press(XK_Prior, {XK_Control_L});
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(Picture(dialog), general) < 200; })) << "Ctrl+Page Up";

  // Tab goes from control to control; Escape still reaches the dialog and cancels it.
  for (int i = 0; i < 3; ++i)
    Press(XK_Tab);
  Press(XK_Tab, {XK_Shift_L});
  Press(XK_Escape);
  EXPECT_TRUE(Gone(dialog)) << "Escape did not close the dialog";
  Stop();
}

TEST_F(LiveDialogsTest, GlobalSettingsOkWritesTheSettingsFileWhereItDiffersAndCancelNever)
{
  Start();
  // Opening the editor writes no settings file: only Ok does.
  ASSERT_FALSE(std::filesystem::exists(GlobalSettingsFile()));

  // A response chosen in the list, then Escape: the file stays as it was.
  Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  ASSERT_NO_FATAL_FAILURE(PickTenthResponse(dialog));
  Press(XK_Escape);
  ASSERT_TRUE(Gone(dialog));
  // The dialog's end is over when the editor takes the pointer's clicks again.
  EXPECT_FALSE(std::filesystem::exists(GlobalSettingsFile()));

  // The same choice, then Return anywhere: "Ok" writes it.
  dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  ASSERT_NO_FATAL_FAILURE(PickTenthResponse(dialog));
  Press(XK_Return);
  ASSERT_TRUE(Gone(dialog));
  EXPECT_TRUE(WaitFor([&] {
    return ZentuTest::ReadFile(GlobalSettingsFile()).find("<curve>Exp0</curve>") != std::string::npos;
  })) << ZentuTest::ReadFile(GlobalSettingsFile());

  // Ok again with nothing changed: the file already holds those settings and is not replaced
  // (a replacement is a new file). The dialog opens again only after Ok's work is done.
  const auto inode = [&] {
    struct stat status
    {
    };
    return ::stat(GlobalSettingsFile().c_str(), &status) == 0 ? status.st_ino : ino_t{0};
  };
  const ino_t written = inode();
  dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  ASSERT_TRUE(ShowMIDIPage(dialog));
  Press(XK_Return);
  ASSERT_TRUE(Gone(dialog));
  dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  EXPECT_EQ(inode(), written) << "a second Ok replaced the settings file";
  Press(XK_Escape);
  ASSERT_TRUE(Gone(dialog));
  Stop();
}

TEST_F(LiveDialogsTest, AResponseListOpensDrawsItsRowsAndTakesKeysAndTheWheel)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  ASSERT_TRUE(ShowMIDIPage(dialog));
  const std::size_t windows = TopWindows().size();
  SPicture closed;
  ASSERT_TRUE(WaitFor([&] {
    closed = Picture(dialog);
    return CountPixels(closed, kResponseListX + 20, kResponseListY - 8, kResponseListX + 40, kResponseListY + 8,
                       IsDark) > 3;
  })) << "no arrow at the list's right";
  Click(dialog, kResponseListX, kResponseListY);
  const Window list = AwaitNewWindow(windows);
  ASSERT_NE(list, 0u) << "the list did not open";
  // Thirteen rows of text below the box, as wide as the box.
  const XWindowAttributes rows = Attributes(list);
  EXPECT_GE(rows.height, 13 * kResponseRowHeight);
  EXPECT_GE(rows.width, 60);
  EXPECT_TRUE(WaitFor([&] {
    const SPicture shown = Picture(list);
    int rowsWithText = 0;
    for (int row = 0; row < 13; ++row)
      rowsWithText += CountPixels(shown, 2, 1 + row * kResponseRowHeight, shown.width - 2,
                                  1 + (row + 1) * kResponseRowHeight, IsDark) > 5
                          ? 1
                          : 0;
    // The selected row is drawn light on its highlight.
    return rowsWithText >= 12;
  })) << "the rows are not drawn";
  // Escape closes the list and leaves the dialog.
  Press(XK_Escape);
  EXPECT_TRUE(Gone(list));
  EXPECT_NE(Find("Global Settings"), 0u) << "Escape in the open list closed the dialog";
  // Closed, Down and the wheel choose at once: the box shows another text.
  SPicture before = Picture(dialog);
  Press(XK_Down);
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(Picture(dialog), before) > 20; })) << "Down changed nothing";
  before = Picture(dialog);
  PointAt(dialog, kResponseListX, kResponseListY);
  ZentuTest::ClickButton(x, 5);
  EXPECT_TRUE(WaitFor([&] { return DifferentPixels(Picture(dialog), before) > 20; })) << "the wheel changed nothing";
  Stop();
}

// The host hears a typed value once, when it is entered, never digit by digit; Escape sends nothing.
TEST_F(LiveDialogsTest, TheFineEditDialogShowsTheTypedValueAndSendsItOnceEntered)
{
  Start();
  Click(editor, kDelayKnobX, kKnobY, 1, 2);
  // The dialog is titled with the parameter's name (a tooltip may come and go meanwhile).
  Window edit = AwaitWindow("Delay");
  ASSERT_NE(edit, 0u) << "no fine-edit dialog";
  Type("120");
  // The typed digits in the box, its frame and the unit beside it: dark pixels, nothing unpainted.
  SPicture typed;
  EXPECT_TRUE(WaitFor([&] {
    typed = Picture(edit);
    return CountPixels(typed, 0, 0, 60, typed.height, IsDark) > 30;
  })) << "no digits in the box";
  EXPECT_GT(CountPixels(typed, typed.width - 20, 0, typed.width, typed.height, IsDark), 5) << "no unit";
  EXPECT_FALSE(HasBlackSquare(typed, 4));
  Press(XK_Return);
  EXPECT_TRUE(Gone(edit));
  ASSERT_TRUE(WaitFor([&] { return PrintedLine("Delay = 120.0"); })) << Out();
  EXPECT_FALSE(PrintedLine("Delay = 1.0")) << "a digit reached the host";
  EXPECT_FALSE(PrintedLine("Delay = 12.0")) << "a digit reached the host";

  // Typed, then Escape: the value stays.
  Click(editor, kDelayKnobX, kKnobY, 1, 2);
  edit = AwaitWindow("Delay");
  ASSERT_NE(edit, 0u) << "no fine-edit dialog";
  Type("5");
  Press(XK_Escape);
  EXPECT_TRUE(Gone(edit));
  EXPECT_EQ(Printed("Delay"), 120.0);
  EXPECT_FALSE(PrintedLine("Delay = 5.0")) << Out();
  Stop();
}

TEST_F(LiveDialogsTest, PlusAndMinusStepAKnobAlike)
{
  Start();
  // A click without a move gives the knob the keys and changes nothing.
  Click(editor, kTriggerValueKnobX, kKnobY);
  Press(XK_plus, {XK_Shift_L});
  ASSERT_TRUE(WaitFor([&] { return Printed("Trigger Value") > 0.0; })) << Out();
  const double up = Printed("Trigger Value");
  Press(XK_minus);
  Press(XK_minus);
  EXPECT_TRUE(WaitFor([&] { return std::abs(Printed("Trigger Value") + up) < 1e-3; }))
      << "+ gave " << up << ", then - - gave " << Printed("Trigger Value");
  Stop();
}

TEST_F(LiveDialogsTest, TheStereoModeAndTriggerDirectionListsChooseTheirValues)
{
  Start();
  const struct
  {
    int x;
    const char* chosen;
  } buttons[] = {{kStereoModeButtonX, "Stereo Mode = Mid-Side"},
                 {kTriggerDirectionButtonX, "Trigger Direction = Down"}};
  for (const auto& button : buttons)
  {
    const std::size_t windows = TopWindows().size();
    Click(editor, button.x, kMenuButtonY);
    const Window menu = AwaitNewWindow(windows);
    ASSERT_NE(menu, 0u) << button.chosen;
    // Two entries: a click on the second.
    Click(menu, Attributes(menu).width / 2, Attributes(menu).height * 3 / 4);
    EXPECT_TRUE(WaitFor([&] { return PrintedLine(button.chosen); })) << Out();
    EXPECT_TRUE(Gone(menu));
  }
  Stop();
}

// Each gesture that changed a parameter is one step of the menu's "Undo".
TEST_F(LiveDialogsTest, UndoTakesBackOneGestureAtATime)
{
  Start();
  Click(editor, kBypassButtonX, kMenuButtonY);
  ASSERT_TRUE(WaitFor([&] { return PrintedLine("Bypass = On"); })) << Out();
  const std::size_t windows = TopWindows().size();
  Click(editor, kStereoModeButtonX, kMenuButtonY);
  const Window menu = AwaitNewWindow(windows);
  ASSERT_NE(menu, 0u);
  Click(menu, Attributes(menu).width / 2, Attributes(menu).height * 3 / 4);
  ASSERT_TRUE(WaitFor([&] { return PrintedLine("Stereo Mode = Mid-Side"); })) << Out();
  ASSERT_TRUE(Gone(menu));

  ASSERT_NE(OpenMenuEntry(kUndoEntryY), 0u);
  EXPECT_TRUE(WaitFor([&] { return PrintedLine("Stereo Mode = Stereo"); })) << Out();
  EXPECT_FALSE(PrintedLine("Bypass = Off")) << "one Undo took back two gestures";
  ASSERT_TRUE(WaitFor([&] { return TopWindows().size() == windows; }));
  ASSERT_NE(OpenMenuEntry(kUndoEntryY), 0u);
  EXPECT_TRUE(WaitFor([&] { return PrintedLine("Bypass = Off"); })) << Out();
  Stop();
}

TEST_F(LiveDialogsTest, AMessageBoxIsCentredOnItsOwnerAndAnswersItsUnderlinedLetters)
{
  Start();
  const auto save = [&](const char* name) {
    const std::size_t windows = TopWindows().size();
    OpenMenuEntry(kSavePresetEntryY);
    // The menu goes and the file dialog comes.
    Window dialog = 0;
    WaitFor([&] { return (dialog = Find("Save Preset")) != 0 && TopWindows().size() == windows + 1; });
    if (dialog != 0 && AwaitPainted(dialog))
    {
      // Into the file name box, as a person does before typing.
      Click(dialog, kFileNameX, kFileNameY);
      Type(name);
      // Return once the box shows the name: a key pressed sooner may overtake the characters.
      WaitFor([&] { return CountPixels(Picture(dialog), 85, kFileNameY - 7, 200, kFileNameY + 7, IsDark) > 15; });
      Press(XK_Return);
    }
    return dialog;
  };
  const Window first = save("p1");
  ASSERT_NE(first, 0u) << Out() << Err();
  ASSERT_TRUE(Gone(first));
  // The dialog leaves the screen before the preset is written.
  const std::filesystem::path saved = Path("p1.preset");
  ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(saved); }));
  std::filesystem::last_write_time(saved, std::filesystem::last_write_time(saved) - std::chrono::hours(24));
  const auto old = std::filesystem::last_write_time(saved);

  // Again under the same name: the box asks whether to replace it.
  const Window dialog = save("p1");
  ASSERT_NE(dialog, 0u);
  Window box = 0;
  ASSERT_TRUE(WaitFor([&] {
    const std::vector<STopWindow> tops = TopWindows();
    box = tops.size() >= 3 && tops.back().window != dialog ? tops.back().window : 0;
    return box != 0;
  })) << "no question"
      << [&] {
           std::string names;
           for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
             names += entry.path().filename().string() + " ";
           return names;
         }();
  ASSERT_TRUE(AwaitPainted(box));
  const XWindowAttributes owner = Attributes(dialog);
  const XWindowAttributes asked = Attributes(box);
  EXPECT_NEAR(asked.x + asked.width / 2, owner.x + owner.width / 2, 2);
  EXPECT_NEAR(asked.y + asked.height / 2, owner.y + owner.height / 2, 2);
  // "Yes" and "No" are written without their marks, and the letters are underlined.
  EXPECT_TRUE(HasUnderline(Picture(box))) << "no underlined letter";
  PointAt(box, 10, 10);
  Press(XK_n);
  EXPECT_TRUE(Gone(box)) << "N did not answer";
  EXPECT_EQ(std::filesystem::last_write_time(saved), old) << "replaced after No";
  // Back in the file dialog: Return asks again, Alt+Y replaces.
  PointAt(dialog, 20, 20);
  Press(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return TopWindows().size() >= 3 && Topmost() != dialog; }));
  ASSERT_TRUE(AwaitPainted(Topmost()));
  PointAt(Topmost(), 10, 10);
  Press(XK_y, {XK_Alt_L});
  EXPECT_TRUE(Gone(dialog));
  EXPECT_TRUE(WaitFor([&] { return std::filesystem::last_write_time(saved) != old; })) << "not replaced after Alt+Y";
  Stop();
}

} // namespace
