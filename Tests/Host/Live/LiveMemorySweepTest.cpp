// The live window (--show) short of memory wherever it may be: limits swept over the band where
// the run makes its module, instance, editor and fonts, with the machine's fonts and with only the
// Droid fallback font. By default the sweep steps 2 MB at a time; ZENTU_MEMORY_SWEEP_STEP=1 sweeps
// every megabyte (any other number of megabytes likewise).

#include "Host/Live/LiveEditorFixture.h"
#include "Host/MemorySweep.h"
#include "HostOptions.h"
#include "Support/PrivateFontConfig.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::kSweepMegabyte;

struct SShownRun
{
  bool shown = false; // a window of the run showed, and the test interrupted the run
  int code = -1;
  std::string err;
  std::vector<std::string> left; // temporary files left beside the state
  bool stateKept = true;         // the old state file is as it was
  int listedFonts = -1;          // by the font configuration after the run
};

// None for the machine's fonts, else the folders of the only fonts; a run's font caches are its own.
using FontFolders = std::vector<std::string>;

class LiveMemorySweepTest : public ZentuTest::LiveDisplayFixture, public ::testing::WithParamInterface<FontFolders>
{
protected:
  LiveMemorySweepTest() : LiveDisplayFixture("wavelorn-live-sweep-") {}

  // --show saving its state over an old file, as a new user would run it, under the limit; ended
  // with SIGTERM once the editor shows its picture. One arena for all threads, so that the space taken does
  // not depend on how many run.
  SShownRun RunLimited(std::size_t limit)
  {
    ZentuTest::CTempFolder run("wavelorn-live-sweep-run-");
    const std::string state = (run.Path() / "s.state").string();
    ZentuTest::WriteFile(state, "old");
    const std::string own = run.Path().string();
    const auto fonts = ZentuTest::MakeFontConfig(GetParam());
    ZentuTest::CHostProgram program(
        "/usr/bin/prlimit",
        ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM,
                                {"--show", "-m", WAVELORN_TEST_MODULE, "--save-state", state}),
        {"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + own, "HOME=" + own, "MALLOC_ARENA_MAX=1",
         fonts->Variable()},
        (run.Path() / "out").string(), (run.Path() / "err").string(), own);
    SShownRun result;
    if (!program.IsStarted())
      return result;
    // Shown once a window of its own is painted, the editor or a box it raised that waits for the
    // person (one that could load no skin for want of memory says so): an editor made may still
    // lack the memory for its first picture.
    result.shown = program.WaitWhileRunning([&] {
      for (const Window window : ZentuTest::ClientWindows(x))
        if (ZentuTest::IsPainted(x, window))
          return true;
      return false;
    });
    if (result.shown)
      program.Signal(SIGTERM);
    result.code = program.Wait();
    result.err = program.Err();
    result.left = ZentuTest::LeftTemporaryFiles(run.Path());
    result.stateKept = ZentuTest::ReadFile(state) == "old";
    result.listedFonts = ZentuTest::ListedFonts(fonts->File());
    return result;
  }
};

// Every limit from the least at which the module loads to the least at which the editor runs,
// and below, down to where the program starts: a run that ends by itself ends with the module's
// failure ("not enough memory ...", never a skin to choose or software to reinstall), never by a
// signal, its old state kept unless it says it saved it (an editor without a skin); one whose
// editor showed ends on SIGTERM with the state saved (or with that failure); none leaves a
// temporary file, nor font caches that miss fonts.
TEST_P(LiveMemorySweepTest, AShownRunShortOfMemoryAnywhereEndsCleanly)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  for (const std::string& folder : GetParam())
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is missing (scripts/install-deps installs it)";
  const int wholeList = ZentuTest::ListedFonts(ZentuTest::MakeFontConfig(GetParam())->File());
  ASSERT_GT(wholeList, 0);
  const SShownRun plain = RunLimited(1024 * kSweepMegabyte);
  ASSERT_TRUE(plain.shown) << plain.err;
  ASSERT_EQ(plain.code, kExitInterrupted + SIGTERM) << plain.err;
  const ZentuTest::SSweepBand band =
      ZentuTest::FindBand([this](std::size_t limit) { return RunLimited(limit).code == kExitInterrupted + SIGTERM; },
                          [this](std::size_t limit) {
                            const SShownRun run = RunLimited(limit);
                            return ZentuTest::LoadedModule(run.code, run.err);
                          });
  const std::size_t loads = band.loads;
  const std::size_t shows = band.completes;
  ASSERT_LT(loads, shows) << "no band between loading the module and showing the editor";

  const std::size_t step = ZentuTest::SweepStepMegabytes(2) * kSweepMegabyte;
  std::cout << "sweeping " << loads / kSweepMegabyte << " to " << shows / kSweepMegabyte
            << " MB, and below down to where the program starts\n";
  int failed = 0;
  // Whether to go on after the run at that limit: not once enough failed to tell the fault.
  const auto check = [&](std::size_t limit, const SShownRun& run) {
    const std::string at = "at " + std::to_string(limit / kSweepMegabyte) + " MB (band " +
                           std::to_string(loads / kSweepMegabyte) + " to " + std::to_string(shows / kSweepMegabyte) +
                           " MB): ";
    if (run.shown)
      EXPECT_TRUE(run.code == kExitInterrupted + SIGTERM || run.code == kExitModule)
          << at << "shown, then exit " << run.code << "\n"
          << run.err;
    else
      EXPECT_TRUE(run.code == kExitOK || run.code == kExitModule) << at << "exit " << run.code << "\n" << run.err;
    // An editor that could load no skin ends the run with the state saved, as a signal does.
    const bool saidSaved = run.err.find("the state was saved") != std::string::npos;
    EXPECT_TRUE(run.code == kExitOK || run.stateKept != saidSaved)
        << at << "exit " << run.code << (run.stateKept ? " kept" : " changed") << " the old state\n"
        << run.err;
    EXPECT_TRUE(run.code != kExitModule ||
                ZentuTest::SaysMemory(run.err, {WAVELORN_TEST_MODULE, WAVELORN_HOST_PROGRAM}))
        << at << run.err;
    EXPECT_FALSE(ZentuTest::BlamesTheSkin(run.err)) << at << run.err;
    EXPECT_TRUE(run.left.empty()) << at << "left " << ZentuTest::Names(run.left);
    EXPECT_EQ(run.listedFonts, wholeList)
        << at << "the font caches it left list " << run.listedFonts << " of " << wholeList << " fonts";
    return !(HasFailure() && ++failed >= 3);
  };
  for (std::size_t limit = loads; limit <= shows; limit += step)
    if (!check(limit, RunLimited(limit)))
      return;
  const std::size_t below = ZentuTest::StepBelowBand(step);
  for (std::size_t limit = loads - below; limit > below; limit -= below)
  {
    const SShownRun run = RunLimited(limit);
    if (!ZentuTest::StartedProgram(run.code, run.err) || !check(limit, run))
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, LiveMemorySweepTest,
                         ::testing::Values(FontFolders{}, FontFolders{ZentuTest::kDroidFontFolder}),
                         [](const ::testing::TestParamInfo<FontFolders>& info) {
                           return info.param.empty() ? "MachineFonts" : "DroidFallbackOnly";
                         });

} // namespace
