// Selecting text and choosing from lists on a display of the test's own, as a person does with
// the X server's pointer and keys: the selection another program reads, the middle button that
// pastes it, and the keys of drop-down lists and of the editor's list pop-ups.

#include "Host/Live/LiveEditorFixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using ZentuTest::SPicture;
using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// The settings dialog's skin file path box, in the dialog's coordinates: its left and right
// ends and its middle row.
constexpr int kSkinPathLeft = 25;
constexpr int kSkinPathRight = 473;
constexpr int kSkinPathY = 63;
// The MIDI page's first "Response" list.
constexpr int kResponseListX = 460;
constexpr int kResponseListY = 128;

class LiveSelectionTest : public ZentuTest::LiveEditorFixture
{
protected:
  LiveSelectionTest() : LiveEditorFixture("wavelorn-selection-") {}

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(LiveEditorFixture::SetUp());
    requestor = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  }

  // The selection's text as another program pastes it; "(none)" when nobody gives it.
  std::string Selection(const char* name)
  {
    std::string text;
    return ZentuTest::PasteSelection(x, requestor, name, text, std::chrono::seconds(5)) ? text : "(none)";
  }

  Window requestor = 0;
};

// A double click on a word of the skin path box offers it to other programs as the primary
// selection; a middle click pastes it where it lands, and a drag selects.
TEST_F(LiveSelectionTest, ADoubleClickedWordIsThePrimarySelectionAndTheMiddleButtonPastesIt)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Err();
  // The box's text replaced by words whose middle one is wide.
  Click(dialog, kSkinPathLeft + 20, kSkinPathY);
  Press(XK_a, {XK_Control_L});
  const std::string wide(20, 'w');
  Type("a " + wide + " c");

  Click(dialog, kSkinPathLeft + 60, kSkinPathY, 1, 2);
  EXPECT_TRUE(WaitFor([&] { return Selection("PRIMARY") == wide; })) << Selection("PRIMARY");

  // Pasted at the end of the text, right of which the click lands.
  Click(dialog, kSkinPathRight - 10, kSkinPathY, 2);
  Press(XK_a, {XK_Control_L});
  EXPECT_TRUE(WaitFor([&] { return Selection("PRIMARY") == "a " + wide + " c" + wide; })) << Selection("PRIMARY");

  // A drag from the left end over the first word and into the second.
  PointAt(dialog, kSkinPathLeft + 1, kSkinPathY);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  PointAt(dialog, kSkinPathLeft + 30, kSkinPathY);
  PointAt(dialog, kSkinPathLeft + 60, kSkinPathY);
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);
  EXPECT_TRUE(WaitFor([&] {
    const std::string selected = Selection("PRIMARY");
    return selected.size() > 3 && selected.size() < 2 + wide.size() && selected.rfind("a w", 0) == 0;
  })) << Selection("PRIMARY");
  // The clipboard is another thing: nothing was copied.
  EXPECT_EQ(Selection("CLIPBOARD"), "(none)");
  Press(XK_Escape);
}

// F4 drops a dialog's list and closes it again; closed, End chooses.
TEST_F(LiveSelectionTest, FFourOpensADialogsList)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Err();
  PointAt(dialog, 300, 400);
  Press(XK_Next, {XK_Control_L});
  // The page shows the list's dark arrow at its right.
  ASSERT_TRUE(WaitFor([&] {
    const SPicture shown = Picture(dialog);
    int dark = 0;
    for (int py = kResponseListY - 8; py < kResponseListY + 8; ++py)
      for (int px = kResponseListX + 20; px < kResponseListX + 40; ++px)
      {
        const std::size_t at = static_cast<std::size_t>(py * shown.width + px);
        dark += at < shown.pixels.size() && (shown.pixels[at] & 0xFFu) < 90 && ((shown.pixels[at] >> 8) & 0xFFu) < 90
                    ? 1
                    : 0;
      }
    return dark > 3;
  })) << "no MIDI page";
  // The list takes the focus with a click that drops it; Escape closes it and leaves the focus.
  const std::size_t windows = WindowCount();
  Click(dialog, kResponseListX, kResponseListY);
  ASSERT_NE(AwaitNewWindow(windows), 0u) << "the MIDI page's list did not open";
  Press(XK_Escape);
  ASSERT_TRUE(AwaitWindowCount(windows));
  PointAt(dialog, 300, 400);
  Press(XK_F4);
  EXPECT_NE(AwaitNewWindow(windows), 0u) << "F4 did not open the list";
  Press(XK_F4);
  EXPECT_TRUE(AwaitWindowCount(windows)) << "F4 did not close the list";
  EXPECT_NE(Find("Global Settings"), 0u);
  const SPicture before = Picture(dialog);
  Press(XK_End);
  EXPECT_TRUE(WaitFor([&] { return Picture(dialog).pixels != before.pixels; })) << "End chose nothing";
  Press(XK_Escape);
}

// The editor's own lists (a pop-up menu of the parameter's values) choose with End, Home, a
// first letter and the wheel, then Return.
TEST_F(LiveSelectionTest, HomeEndAFirstLetterAndTheWheelChooseInTheEditorsListPopUps)
{
  Start();
  const struct
  {
    const char* name;
    std::vector<KeySym> keys;
    std::vector<unsigned> wheel; // buttons 4 (up) and 5 (down)
    const char* chosen;
  } steps[] = {
      // Each changes the value the step before chose.
      {"End", {XK_End}, {}, "Trigger"},
      {"Home", {XK_Home}, {}, "Flow"},
      {"a first letter", {XK_l}, {}, "Loop"},
      {"the wheel down past the end", {}, {5, 5, 5, 5}, "Trigger"},
      {"the wheel down and up from the current value", {}, {5, 5, 4}, "Loop"},
      {"another first letter", {XK_t}, {}, "Trigger"},
  };
  for (const auto& step : steps)
  {
    const std::size_t windows = WindowCount();
    Click(editor, kViewModeButtonX, kMenuButtonY);
    const Window menu = AwaitNewWindow(windows);
    ASSERT_NE(menu, 0u) << step.name;
    for (KeySym key : step.keys)
      Press(key);
    for (unsigned button : step.wheel)
      ZentuTest::ClickButton(x, button);
    Press(XK_Return);
    EXPECT_TRUE(AwaitWindowCount(windows)) << step.name;
    EXPECT_TRUE(WaitFor([&] { return LastPrinted("View Mode") == step.chosen; }))
        << step.name << ": " << LastPrinted("View Mode");
  }
}

} // namespace
