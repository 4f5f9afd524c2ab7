// MIDI controllers reaching the live window (--show --midi): a short input plays in a loop and
// the event file's controllers go with every lap; the editor's MIDI Input page learns and maps
// them, used through the X server's pointer as a person uses it.

#include "Host/HostProcess.h"
#include "Host/Live/FactorySkinPlaces.h"
#include "Host/ProgramRun.h"
#include "HostOptions.h"

#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "Support/XProbe.h"

#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>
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

// One lap of the input: a second of a tone.
void WriteStereo(const std::string& path, double seconds)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  std::vector<float> samples(static_cast<std::size_t>(2 * seconds * 44100));
  for (std::size_t n = 0; n < samples.size() / 2; ++n)
    samples[2 * n] = samples[2 * n + 1] = 0.8f * std::sin(6.2831853f * 300.0f * static_cast<float>(n) / 44100.0f);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size() / 2));
  sf_close(file);
}

class LiveMidiTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    x = ZentuTest::OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
    ASSERT_NO_FATAL_FAILURE(WriteStereo(Path("lap.wav"), 1.0));
  }
  void TearDown() override
  {
    if (x != nullptr)
      XCloseDisplay(x);
  }

  std::string Path(const char* name) const { return (folder.Path() / name).string(); }
  std::string Out() const { return ZentuTest::ReadFile(Path("stdout.txt")); }
  std::string Err() const { return ZentuTest::ReadFile(Path("stderr.txt")); }

  // --show on the one-second input with the factory module and skin, its settings the test's own.
  void Start(std::vector<std::string> arguments)
  {
    arguments.insert(arguments.begin(), {"--show", "-i", Path("lap.wav"), "--save-state", Path("after.state")});
    const std::string home = folder.Path().string();
    program = std::make_unique<ZentuTest::CHostProgram>(
        WAVELORN_HOST_PROGRAM, arguments,
        std::vector<std::string>{"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + home, "HOME=" + home},
        Path("stdout.txt"), Path("stderr.txt"), home);
    ASSERT_TRUE(program->IsStarted());
    ASSERT_TRUE(WaitFor([&] { return (editor = ZentuTest::TopWindowHolding(x, "Wavelorn")) != 0; })) << Err();
  }
  // SIGTERM ends the run with the state saved.
  std::string StopAndReadState()
  {
    program->Signal(SIGTERM);
    EXPECT_EQ(program->Wait(), WavelornHost::kExitInterrupted + SIGTERM) << Err();
    return ZentuTest::ReadFile(Path("after.state"));
  }

  // The values the host printed for "Delay", in order.
  std::vector<std::string> PrintedDelays() const
  {
    std::vector<std::string> delays;
    std::istringstream lines(Out());
    std::string line;
    while (std::getline(lines, line))
      if (line.rfind("Delay = ", 0) == 0)
        delays.push_back(line.substr(8));
    return delays;
  }
  // Waits until the printed delays end with laps of low, high (at least laps of them).
  bool AwaitLaps(const std::string& low, const std::string& high, std::size_t laps)
  {
    return WaitFor([&] {
      const std::vector<std::string> delays = PrintedDelays();
      std::size_t seen = 0;
      for (std::size_t n = delays.size(); n >= 2 && delays[n - 2] == low && delays[n - 1] == high; n -= 2)
        ++seen;
      return seen >= laps;
    });
  }

  void Click(Window window, int px, int py, unsigned button = 1)
  {
    ZentuTest::PointAt(x, window, px, py);
    ZentuTest::ClickButton(x, button);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  std::vector<std::uint32_t> Pixels(Window window)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, window, &attributes);
    return ZentuTest::ShownPixels(x, window, attributes.width, attributes.height);
  }
  // The dark pixels of the Delay row's channel and controller boxes: their digits.
  std::vector<bool> DelayNumbers(Window dialog)
  {
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, dialog, &attributes);
    const std::vector<std::uint32_t> pixels = Pixels(dialog);
    std::vector<bool> ink;
    if (pixels.empty())
      return ink;
    for (int py = kDelayRowY - 8; py <= kDelayRowY + 8; ++py)
      for (int px = kDelayNumbersLeft; px <= kDelayNumbersRight; ++px)
      {
        const std::uint32_t pixel = pixels[static_cast<std::size_t>(py * attributes.width + px)];
        ink.push_back(((pixel >> 16) & 0xFF) + ((pixel >> 8) & 0xFF) + (pixel & 0xFF) < 200);
      }
    return ink;
  }

  // The editor's menu, its "Preset Settings..." entry, and the dialog it opens, painted.
  Window OpenPresetSettings()
  {
    const std::size_t before = ZentuTest::TopWindows(x).size();
    Click(editor, kMenuX, kMenuY, 3);
    Window menu = 0;
    if (!WaitFor([&] {
          const std::vector<ZentuTest::STopWindow> tops = ZentuTest::TopWindows(x);
          menu = tops.size() > before ? tops.back().window : 0;
          return menu != 0;
        }))
      return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Click(menu, kMenuEntryX, kPresetSettingsEntryY);
    Window dialog = 0;
    WaitFor([&] { return (dialog = ZentuTest::TopWindowHolding(x, "Current Preset Settings")) != 0; });
    if (dialog == 0 || !WaitFor([&] { return !Pixels(dialog).empty(); }))
      return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return dialog;
  }

  ZentuTest::CVirtualDisplay display;
  ZentuTest::CTempFolder folder{"wavelorn-midi-"};
  Display* x = nullptr;
  std::unique_ptr<ZentuTest::CHostProgram> program;
  Window editor = 0;
};

// Controller 7 on channel 3 moves "Delay" over 0 to 300 ms: 20 is 47.2 ms, 100 is 236.2 ms.
const char* const kMovesEachLap = "0.2 3 7 20\n0.6 3 7 100\n";

TEST_F(LiveMidiTest, AControllerTheMIDIInputPageMapsMovesItsParameterOnEveryLap)
{
  ZentuTest::WriteFile(
      Path("delay.state"),
      ZentuTest::StateChunk("<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
                            "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
                            "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
                            "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>"));
  ZentuTest::WriteFile(Path("moves.midi"), kMovesEachLap);
  ASSERT_NO_FATAL_FAILURE(Start({"--load-state", Path("delay.state"), "--midi", Path("moves.midi")}));
  EXPECT_TRUE(AwaitLaps("47.2", "236.2", 3)) << Out() << Err();
  StopAndReadState();
}

TEST_F(LiveMidiTest, LearnArmedOnARowTakesTheControllerThatArrivesAndItsMappingThenMovesTheParameter)
{
  // Channel 5, controller 20: no row of the page starts with it.
  ZentuTest::WriteFile(Path("learn.midi"), "0.2 5 20 20\n0.6 5 20 100\n");
  ASSERT_NO_FATAL_FAILURE(Start({"--midi", Path("learn.midi")}));
  // Unmapped, the controllers move nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  EXPECT_TRUE(PrintedDelays().empty()) << Out();

  const Window dialog = OpenPresetSettings();
  ASSERT_NE(dialog, 0u) << Out() << Err();
  Click(dialog, kMIDIInputTabX, kTabY);
  Click(dialog, kUseGlobalX, kUseGlobalY); // this preset's own mapping
  const std::vector<bool> before = DelayNumbers(dialog);
  ASSERT_FALSE(before.empty());
  Click(dialog, kDelayLearnX, kDelayRowY);
  // The next lap's controller shows in the row's channel and controller boxes.
  EXPECT_TRUE(WaitFor([&] { return DelayNumbers(dialog) != before; })) << "Learn took no controller";
  Click(dialog, kDelayLearnX, kDelayRowY);
  Click(dialog, kDelayEnableX, kDelayRowY);
  Click(dialog, kOkX, kOkY);
  ASSERT_TRUE(WaitFor([&] { return ZentuTest::TopWindowHolding(x, "Current Preset Settings") == 0; }));

  EXPECT_TRUE(AwaitLaps("47.2", "236.2", 2)) << Out() << Err();
  const std::string state = StopAndReadState();
  const std::size_t row = state.find("<setting4>");
  ASSERT_NE(row, std::string::npos) << state.substr(56);
  const std::string delayRow = state.substr(row, state.find("</setting4>", row) - row);
  for (const char* field : {"<channel>5</channel>", "<number>20</number>", "<enabled>1</enabled>"})
    EXPECT_NE(delayRow.find(field), std::string::npos) << field << " in " << delayRow;
}

} // namespace
