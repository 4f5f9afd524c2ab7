// The live window (--show) short of memory wherever it may be: limits swept over the band where
// the run makes its module, instance, editor and fonts. By default the sweep steps 2 MB at a
// time; ZENTU_MEMORY_SWEEP_STEP=1 sweeps every megabyte (any other number of megabytes likewise).

#include "Host/Live/LiveEditorFixture.h"
#include "Host/MemorySweep.h"
#include "HostOptions.h"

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
  bool shown = false; // the editor showed, and the test interrupted the run
  int code = -1;
  std::string err;
  std::vector<std::string> left; // temporary files left beside the state
  bool stateKept = true;         // the old state file is as it was
};

class LiveMemorySweepTest : public ZentuTest::LiveDisplayFixture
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
    ZentuTest::CHostProgram program(
        "/usr/bin/prlimit",
        ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM,
                                {"--show", "-m", WAVELORN_TEST_MODULE, "--save-state", state}),
        {"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + own, "HOME=" + own, "MALLOC_ARENA_MAX=1"},
        (run.Path() / "out").string(), (run.Path() / "err").string(), own);
    SShownRun result;
    if (!program.IsStarted())
      return result;
    // Shown once painted: an editor made may still lack the memory for its first picture.
    result.shown = program.WaitWhileRunning([&] {
      const Window editor = ZentuTest::ClientWindowHolding(x, "Wavelorn");
      return editor != 0 && ZentuTest::IsPainted(x, editor);
    });
    if (result.shown)
      program.Signal(SIGTERM);
    result.code = program.Wait();
    result.err = program.Err();
    result.left = ZentuTest::LeftTemporaryFiles(run.Path());
    result.stateKept = ZentuTest::ReadFile(state) == "old";
    return result;
  }
};

std::string Names(const std::vector<std::string>& names)
{
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

bool LoadsModule(const SShownRun& run)
{
  return run.code != -1 && run.err.find("cannot load module") == std::string::npos &&
         run.err.find("error while loading shared libraries") == std::string::npos;
}

// Every limit from the least at which the module loads to the least at which the editor runs:
// a run that ends by itself ends with the module's failure ("not enough memory ..."), never by
// a signal, its old state kept; one whose editor showed ends on SIGTERM with the state saved (or
// with that failure); none leaves a temporary file.
TEST_F(LiveMemorySweepTest, AShownRunShortOfMemoryAnywhereEndsCleanly)
{
#ifdef WAVELORN_SANITIZED
  GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
#endif
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const std::size_t floor = 64 * kSweepMegabyte;
  const std::size_t ample = 1024 * kSweepMegabyte;
  const SShownRun plain = RunLimited(ample);
  ASSERT_TRUE(plain.shown) << plain.err;
  ASSERT_EQ(plain.code, kExitInterrupted + SIGTERM) << plain.err;
  const std::size_t shows = ZentuTest::LeastLimit(floor, ample, [this](std::size_t limit) {
    return RunLimited(limit).code == kExitInterrupted + SIGTERM;
  });
  const std::size_t loads =
      ZentuTest::LeastLimit(floor, shows, [this](std::size_t limit) { return LoadsModule(RunLimited(limit)); });
  ASSERT_LT(loads, shows) << "no band between loading the module and showing the editor";

  const std::size_t step = ZentuTest::SweepStepMegabytes(2) * kSweepMegabyte;
  std::cout << "sweeping " << loads / kSweepMegabyte << " to " << shows / kSweepMegabyte << " MB\n";
  int failed = 0;
  for (std::size_t limit = loads; limit <= shows; limit += step)
  {
    const SShownRun run = RunLimited(limit);
    const std::string at = "at " + std::to_string(limit / kSweepMegabyte) + " MB (band " +
                           std::to_string(loads / kSweepMegabyte) + " to " + std::to_string(shows / kSweepMegabyte) +
                           " MB): ";
    if (run.shown)
      EXPECT_TRUE(run.code == kExitInterrupted + SIGTERM || run.code == kExitModule)
          << at << "shown, then exit " << run.code << "\n"
          << run.err;
    else
    {
      EXPECT_TRUE(run.code == kExitOK || run.code == kExitModule) << at << "exit " << run.code << "\n" << run.err;
      EXPECT_TRUE(run.code == kExitOK || run.stateKept) << at << "exit " << run.code << " changed the old state";
    }
    if (run.code == kExitModule)
      EXPECT_NE(run.err.find("memory"), std::string::npos) << at << run.err;
    EXPECT_TRUE(run.left.empty()) << at << "left " << Names(run.left);
    if (HasFailure() && ++failed >= 3)
      break; // enough to tell the fault
  }
}

} // namespace
