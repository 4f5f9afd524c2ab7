// MIDI controllers reaching the live window (--show --midi): a short input plays in a loop and
// the event file's controllers go with every lap; the editor's MIDI Input page learns and maps
// them, used through the X server's pointer as a person uses it.

#include "Host/Live/LiveEditorFixture.h"
#include "Host/ProgramRun.h"
#include "HostOptions.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

// The settings dialog, in its own coordinates: the "MIDI Input" tab, the page's "Use global
// setting" box, and the row of "Delay" (its channel and controller boxes, "Enable", "Learn").
constexpr int kMIDIInputTabX = 96;
constexpr int kTabY = 15;
constexpr int kUseGlobalX = 30;
constexpr int kUseGlobalY = 40;
constexpr int kDelayRowY = 271;
constexpr int kDelayNumbersLeft = 172;
constexpr int kDelayNumbersRight = 262;
constexpr int kDelayEnableX = 303;
constexpr int kDelayLearnX = 366;
constexpr int kOkX = 564;
constexpr int kOkY = 561;

class LiveMidiTest : public ZentuTest::LiveEditorFixture
{
protected:
  LiveMidiTest() : LiveEditorFixture("wavelorn-midi-") {}

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(LiveEditorFixture::SetUp());
    // One lap of the input: a second of a tone.
    ASSERT_NO_FATAL_FAILURE(WriteStereo(File("lap.wav"), 1.0));
  }

  // --show on the one-second input with the factory module and skin, its settings the test's own.
  void Start(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), {"-i", File("lap.wav"), "--save-state", File("after.state")});
    LiveEditorFixture::Start(arguments);
  }
  // SIGTERM ends the run with the state saved.
  std::string StopAndReadState()
  {
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), WavelornHost::kExitInterrupted + SIGTERM) << Err();
    return ZentuTest::ReadFile(Path("after.state"));
  }

  // Waits until the printed delays end with laps of low, high (at least laps of them).
  bool AwaitLaps(const std::string& low, const std::string& high, std::size_t laps)
  {
    return WaitFor([&] {
      const std::vector<std::string> delays = PrintedValues("Delay");
      std::size_t seen = 0;
      for (std::size_t n = delays.size(); n >= 2 && delays[n - 2] == low && delays[n - 1] == high; n -= 2)
        ++seen;
      return seen >= laps;
    });
  }

  // A click, and a person's pause before the next.
  void ClickAndPause(Window window, int px, int py)
  {
    Click(window, px, py);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  // The dark pixels of the Delay row's channel and controller boxes: their digits.
  std::vector<bool> DelayNumbers(Window dialog)
  {
    const ZentuTest::SPicture shown = Picture(dialog);
    std::vector<bool> ink;
    if (shown.pixels.empty())
      return ink;
    for (int py = kDelayRowY - 8; py <= kDelayRowY + 8; ++py)
      for (int px = kDelayNumbersLeft; px <= kDelayNumbersRight; ++px)
      {
        const std::uint32_t pixel = shown.At(px, py);
        ink.push_back(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200);
      }
    return ink;
  }

  // Whether both boxes' digits are inked (dark): the channel's box is the left half of the numbers.
  static bool ShowsBothNumbers(const std::vector<bool>& ink)
  {
    constexpr int kWidth = kDelayNumbersRight - kDelayNumbersLeft + 1;
    bool left = false;
    bool right = false;
    for (std::size_t n = 0; n < ink.size(); ++n)
      if (ink[n])
        (static_cast<int>(n % kWidth) < kWidth / 2 ? left : right) = true;
    return left && right;
  }

  // The editor's menu, its "Preset Settings..." entry, and the dialog it opens, painted.
  Window OpenPresetSettings()
  {
    const Window dialog = OpenDialog(kPresetSettingsEntryY, "Current Preset Settings");
    if (dialog != 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return dialog;
  }
};

// Controller 7 on channel 3 moves "Delay" over 0 to 300 ms: 20 is 47.2 ms, 100 is 236.2 ms.
const char* const kMovesEachLap = "0.2 3 7 20\n0.6 3 7 100\n";

TEST_F(LiveMidiTest, AControllerTheMIDIInputPageMapsMovesItsParameterOnEveryLap)
{
  ZentuTest::WriteFile(
      File("delay.state"),
      ZentuTest::StateChunk("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
                            "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
                            "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
                            "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>"));
  ZentuTest::WriteFile(File("moves.midi"), kMovesEachLap);
  ASSERT_NO_FATAL_FAILURE(Start({"--load-state", File("delay.state"), "--midi", File("moves.midi")}));
  EXPECT_TRUE(AwaitLaps("47.2", "236.2", 3)) << Out() << Err();
  StopAndReadState();
}

TEST_F(LiveMidiTest, LearnArmedOnARowTakesTheControllerThatArrivesAndItsMappingThenMovesTheParameter)
{
  // Channel 5, controller 20: no row of the page starts with it.
  ZentuTest::WriteFile(File("learn.midi"), "0.2 5 20 20\n0.6 5 20 100\n");
  ASSERT_NO_FATAL_FAILURE(Start({"--midi", File("learn.midi")}));
  // Unmapped, the controllers move nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(PrintedValues("Delay").empty()) << Out();

  const Window dialog = OpenPresetSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  ClickAndPause(dialog, kMIDIInputTabX, kTabY);
  ClickAndPause(dialog, kUseGlobalX, kUseGlobalY); // this preset's own mapping
  // Its boxes, greyed while the global mapping is used, show their digits once the page has taken
  // the click: only then does a change of them tell what Learn did.
  std::vector<bool> before;
  ASSERT_TRUE(WaitFor([&] { return ShowsBothNumbers(before = DelayNumbers(dialog)); })) << "the row stayed greyed";
  ClickAndPause(dialog, kDelayLearnX, kDelayRowY);
  // The next lap's controller shows in the row's channel and controller boxes.
  EXPECT_TRUE(WaitFor([&] { return DelayNumbers(dialog) != before; })) << "Learn took no controller";
  ClickAndPause(dialog, kDelayLearnX, kDelayRowY);
  ClickAndPause(dialog, kDelayEnableX, kDelayRowY);
  ClickAndPause(dialog, kOkX, kOkY);
  ASSERT_TRUE(WaitFor([&] { return Find("Current Preset Settings") == 0; }));

  EXPECT_TRUE(AwaitLaps("47.2", "236.2", 2)) << Out() << Err();
  const std::string state = StopAndReadState();
  const std::size_t row = state.find("<setting4>");
  ASSERT_NE(row, std::string::npos) << state.substr(56);
  const std::string delayRow = state.substr(row, state.find("</setting4>", row) - row);
  for (const char* field : {"<channel>5</channel>", "<number>20</number>", "<enabled>1</enabled>"})
    EXPECT_NE(delayRow.find(field), std::string::npos) << field << " in " << delayRow;
}

} // namespace
