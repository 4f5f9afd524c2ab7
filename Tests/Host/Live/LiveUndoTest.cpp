// Undo and Redo of the live editor, used through a display of the test's own (bare, or with a
// window manager) as a person uses them: knob keys, clicks, list choices and a drag, each taken
// back on its own, and no Redo over newer changes.

#include "Host/Live/LiveEditorFixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

constexpr int kRedoEntryY = kUndoEntryY + 20;

class LiveUndoTest : public ZentuTest::LiveEditorOnDisplays
{
protected:
  LiveUndoTest() : LiveEditorOnDisplays("wavelorn-undo-", "1366x768x24") {}

  // The "NAME = VALUE" changes the host printed since the mark (several on a line are split).
  std::vector<std::string> Changes() const
  {
    std::vector<std::string> changes;
    std::istringstream lines(Out().substr(mark));
    std::string line;
    while (std::getline(lines, line))
    {
      std::istringstream parts(line);
      std::string part;
      while (std::getline(parts, part, ';'))
        if (part.find(" = ") != std::string::npos)
          changes.push_back(part);
    }
    return changes;
  }
  bool Printed(const std::string& change) const
  {
    for (const std::string& printed : Changes())
      if (printed == change)
        return true;
    return false;
  }
  bool AwaitPrinted(const std::string& change) const
  {
    return WaitFor([&] { return Printed(change); });
  }
  // What was printed from here on is what the next steps look at.
  void Mark() { mark = Out().size(); }

  // The pointer comes over the Delay knob from elsewhere, which gives it the keys, and rests
  // there a moment before a key, as a person's hand does.
  void HoverDelay()
  {
    PointAt(editor, 10, 10);
    PointAt(editor, kDelayKnobX, kKnobY);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // "+" on the keypad (typed without Shift), then "+" as Shift and "=".
  void PlusTwice(const char* first, const char* second)
  {
    Press(XK_KP_Add);
    ASSERT_TRUE(AwaitPrinted(first)) << Out();
    Press(XK_plus, {XK_Shift_L});
    ASSERT_TRUE(AwaitPrinted(second)) << Out();
  }
  void ChooseFromList(int buttonX, int entries, int entry, int buttonY = kMenuButtonY)
  {
    const std::size_t windows = TopWindows().size();
    Click(editor, buttonX, buttonY);
    const Window list = AwaitNewWindow(windows);
    ASSERT_NE(list, 0u) << "the list did not open";
    Click(list, Attributes(list).width / 2, Attributes(list).height * (2 * entry + 1) / (2 * entries));
    ASSERT_TRUE(AwaitWindowCount(windows));
  }
  // Whether the menu's entry is drawn in black, not greyed out.
  bool ShowsEnabled(Window menu, int entryY)
  {
    const ZentuTest::SPicture shown = Picture(menu);
    int black = 0;
    for (int py = entryY - 7; py <= entryY + 7 && !shown.pixels.empty(); ++py)
      for (int px = 0; px < shown.width; ++px)
      {
        const std::uint32_t rgb = shown.At(px, py);
        black += ((rgb >> 16) & 0xFF) < 0x50 && ((rgb >> 8) & 0xFF) < 0x50 && (rgb & 0xFF) < 0x50 ? 1 : 0;
      }
    return black > 10;
  }
  // Opens the editor's menu, answers whether Undo and Redo show enabled, and clicks the entry.
  std::pair<bool, bool> MenuEntry(int entryY)
  {
    const std::size_t windows = TopWindows().size();
    // The hand comes to rest before it clicks.
    PointAt(editor, kMenuX, kMenuY);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    Click(editor, kMenuX, kMenuY, 3);
    const Window menu = AwaitNewWindow(windows);
    EXPECT_NE(menu, 0u) << "the menu did not open: " << Out().substr(mark);
    if (menu == 0)
      return {false, false};
    const std::pair<bool, bool> shown(ShowsEnabled(menu, kUndoEntryY), ShowsEnabled(menu, kRedoEntryY));
    Click(menu, kMenuEntryX, entryY);
    // A greyed entry keeps the menu open: Escape closes it.
    Press(XK_Escape);
    EXPECT_TRUE(AwaitWindowCount(windows));
    return shown;
  }

  std::size_t mark = 0;
};

TEST_P(LiveUndoTest, KeyStepsAndClicksAreUndoneOneByOneAndNewerChangesOutliveRedo)
{
  HoverDelay();
  PlusTwice("Delay = 0.1", "Delay = 0.2");
  Click(editor, kBypassButtonX, kMenuButtonY);
  ASSERT_TRUE(AwaitPrinted("Bypass = On")) << Out();

  // Each gesture is one undo step, a key step as much as a click.
  const char* const undone[] = {"Bypass = Off", "Delay = 0.1", "Delay = 0.0"};
  for (const char* change : undone)
  {
    Mark();
    EXPECT_TRUE(MenuEntry(kUndoEntryY).first) << "Undo is grey before " << change;
    ASSERT_TRUE(AwaitPrinted(change)) << "Undo did not take back a step: " << Out();
    EXPECT_EQ(Changes().size(), 1u) << Out().substr(mark);
  }

  // Three steps to redo. Newer changes end them: Redo is grey and does nothing, Undo takes back
  // the newest change.
  Mark();
  HoverDelay();
  PlusTwice("Delay = 0.1", "Delay = 0.2");
  ChooseFromList(kStereoModeButtonX, 2, 1);
  ChooseFromList(kViewModeButtonX, 3, 1);
  ASSERT_TRUE(AwaitPrinted("Stereo Mode = Mid-Side")) << Out();
  ASSERT_TRUE(AwaitPrinted("View Mode = Loop")) << Out();
  // A drag at a person's pace, acted on to its last move while the button is down; the release
  // ends its gesture.
  PointAt(editor, kTriggerValueKnobX, kKnobY);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  for (int step = 1; step <= 4; ++step)
  {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    PointAt(editor, kTriggerValueKnobX, kKnobY - 5 * step);
  }
  ASSERT_TRUE(AwaitPrinted("Trigger Value = 0.20")) << Out();
  XTestFakeButtonEvent(x, 1, False, CurrentTime);
  XFlush(x);

  Mark();
  const std::pair<bool, bool> shown = MenuEntry(kRedoEntryY);
  EXPECT_TRUE(shown.first) << "Undo is grey after newer changes";
  EXPECT_FALSE(shown.second) << "Redo is offered over newer changes";
  EXPECT_TRUE(MenuEntry(kUndoEntryY).first);
  ASSERT_TRUE(AwaitPrinted("Trigger Value = 0.00")) << "Undo did not take back the drag: " << Out();
  EXPECT_EQ(Changes(), std::vector<std::string>{"Trigger Value = 0.00"}) << "Redo threw newer changes away";
  Mark();
  MenuEntry(kUndoEntryY);
  EXPECT_TRUE(AwaitPrinted("View Mode = Flow")) << Out();
}

// The time span is no control, but it is printed as the controls are, however the editor changes
// it: the wheel over a waveform, the list, a double click on a waveform, and Undo; the span the
// editor opened with is no change, and the list's shortest span is named as the list names it.
TEST_P(LiveUndoTest, EveryChangeOfTheTimeSpanIsPrinted)
{
  const struct
  {
    const char* how;
    std::function<void()> change;
    const char* printed;
  } steps[] = {
      {"the wheel up over a waveform", [this] {
         PointAt(editor, 10, 10);
         PointAt(editor, kWaveformX, kWaveformY);
         std::this_thread::sleep_for(std::chrono::milliseconds(300));
         ZentuTest::ClickButton(x, 4);
       }, "Time Span = 500 ms"},
      {"the list", [this] { ChooseFromList(kTimeSpanButtonX, 11, 5, kTimeSpanButtonY); }, "Time Span = 31.3 ms"},
      {"a double click on a waveform", [this] { Click(editor, kWaveformX, kWaveformY, 1, 2); }, "Time Span = 1 s"},
      {"Undo", [this] { MenuEntry(kUndoEntryY); }, "Time Span = 31.3 ms"},
      {"the list's last entry", [this] { ChooseFromList(kTimeSpanButtonX, 11, 10, kTimeSpanButtonY); },
       "Time Span = 0.977 ms"},
  };
  for (const auto& step : steps)
  {
    SCOPED_TRACE(step.how);
    Mark();
    step.change();
    ASSERT_TRUE(AwaitPrinted(step.printed)) << Out();
    EXPECT_EQ(Changes(), std::vector<std::string>{step.printed});
    if (&step == &steps[0])
    {
      // Printed in order: the start span, had it been told as a change, came before the first.
      mark = 0;
      const std::vector<std::string> all = Changes();
      EXPECT_EQ(std::count_if(all.begin(), all.end(),
                              [](const std::string& change) { return change.rfind("Time Span = ", 0) == 0; }),
                1)
          << Out();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, LiveUndoTest, ::testing::Values(false, true), LiveUndoTest::DisplayName);

} // namespace
