// The live window (--show) with the host's allocations failing from the Nth on, for a spread of N
// over opening the editor, running it and closing it that takes every one of the allocations
// around the state's commit and at the run's end: wherever memory runs short the run ends done or
// saying so, never by a signal.

#include "Host/Live/LiveEditorFixture.h"
#include "Host/MemorySweep.h"
#include "HostOptions.h"

#include "Support/FailingAllocations/FailingAllocations.h"
#include "Support/PrivateFontConfig.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;

#ifdef WAVELORN_FAILING_ALLOCATIONS

constexpr int kRows = 6;
// Module and instance come first, in a tenth of what a run allocates; the editor after them.
constexpr unsigned long kDenseStep = ZentuTest::kUnderSanitizer ? 3989 : 797;
constexpr unsigned long kSparseStep = ZentuTest::kUnderSanitizer ? 2003 : 997;
// Every one of so many allocations before the state's rename (the window's closing, the state
// saved) and after it (counted from it), and of half as many at the run's end.
constexpr unsigned long kWindow = ZentuTest::kUnderSanitizer ? 40 : 80;

struct SShownRun
{
  bool shown = false; // the editor showed, and the test closed its window
  int code = -1;
  std::string err;
  std::vector<std::string> left; // temporary files left beside the state
  bool stateKept = true;         // the old state file is as it was
  ZentuTest::SAllocationCount counted; // when asked for
};

class LiveAllocationFailureTest : public ZentuTest::LiveDisplayFixture, public ::testing::WithParamInterface<int>
{
protected:
  LiveAllocationFailureTest() : LiveDisplayFixture("wavelorn-live-alloc-") {}

  // --show saving its state over an old file, in a folder with settings of its own; its window
  // closed as a person closes it once the editor shows its picture.
  SShownRun RunFailingFrom(const ZentuTest::SFailurePoint& from, bool count = false)
  {
    ZentuTest::CTempFolder run("wavelorn-live-alloc-run-");
    const std::string state = (run.Path() / "s.state").string();
    ZentuTest::WriteFile(state, "old");
    const std::string own = run.Path().string();
    std::vector<std::string> environment = ZentuTest::FailingAllocationsEnvironment(
        WAVELORN_FAILING_ALLOCATIONS, from, count ? (run.Path() / "count").string() : "");
    // Short of memory, no run may write the machine's font caches.
    const ZentuTest::CPrivateFontConfig fonts;
    environment.insert(environment.end(),
                       {"DISPLAY=" + display.GetName(), "XDG_CONFIG_HOME=" + own, "HOME=" + own, fonts.Variable()});
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, {"--show", "-m", WAVELORN_TEST_MODULE, "--save-state", state},
                                    environment, (run.Path() / "out").string(), (run.Path() / "err").string(), own);
    SShownRun result;
    if (!program.IsStarted())
      return result;
    Window editor = 0;
    result.shown = program.WaitWhileRunning([&] {
      editor = ZentuTest::ClientWindowHolding(x, "Wavelorn");
      return editor != 0 && ZentuTest::IsPainted(x, editor);
    });
    if (result.shown)
      ZentuTest::SendClose(x, editor);
    result.code = program.Wait();
    result.err = program.Err();
    result.left = ZentuTest::LeftTemporaryFiles(run.Path());
    result.stateKept = ZentuTest::ReadFile(state) == "old";
    if (count)
      result.counted = ZentuTest::ReadAllocationCount(ZentuTest::ReadFile(run.Path() / "count"));
    return result;
  }
};

// Every N of the row's share: exit 0 (closed, the state saved) or 3 (said to be memory, the old
// state kept), never a signal, an abort or a sanitizer's report; no temporary file left.
TEST_P(LiveAllocationFailureTest, AShownRunShortOfMemoryAtAnyAllocationEndsCleanly)
{
  const SShownRun whole = RunFailingFrom({}, true);
  ASSERT_TRUE(whole.shown) << whole.err;
  ASSERT_EQ(whole.code, kExitOK) << whole.err;
  ASSERT_GT(whole.counted.total, 0UL) << "the failing allocations' library counted nothing";
  ASSERT_GT(whole.counted.renamedAt, 0UL) << "the failing allocations' library saw no state put in place";
  const std::vector<ZentuTest::SFailurePoint> spread =
      ZentuTest::SpreadOfN(whole.counted, whole.counted.total / 10, kDenseStep, kSparseStep, kWindow, 1);
  const std::vector<std::string> paths = {WAVELORN_TEST_MODULE, WAVELORN_HOST_PROGRAM};
  int failed = 0;
  int shortOfMemory = 0;
  for (const ZentuTest::SFailurePoint& from : ZentuTest::RowOfSpread(spread, GetParam(), kRows))
  {
    const SShownRun run = RunFailingFrom(from);
    const std::string at = "failing from allocation " + ZentuTest::Describe(from) + " of about " +
                           std::to_string(whole.counted.total) + (run.shown ? " (shown): " : ": ");
    EXPECT_TRUE(run.code == kExitOK || run.code == kExitModule) << at << "exit " << run.code << "\n" << run.err;
    EXPECT_TRUE(run.code != kExitModule || ZentuTest::SaysMemory(run.err, paths)) << at << run.err;
    EXPECT_FALSE(ZentuTest::BlamesTheSkin(run.err)) << at << run.err;
    EXPECT_TRUE(run.code == kExitOK || run.stateKept) << at << "exit " << run.code << " changed the old state";
    EXPECT_TRUE(run.code != kExitOK || !run.stateKept) << at << "done, and the old state left as it was";
    EXPECT_TRUE(run.left.empty()) << at << "left " << ZentuTest::Names(run.left);
    shortOfMemory += run.code == kExitModule && ZentuTest::SaysMemory(run.err, paths) ? 1 : 0;
    // Enough to tell the fault.
    if (HasFailure() && ++failed >= 3)
      return;
  }
  EXPECT_GT(shortOfMemory, 0) << "no run of the row ended short of memory: did any allocation fail?";
}

INSTANTIATE_TEST_SUITE_P(Rows, LiveAllocationFailureTest, ::testing::Range(0, kRows));

#endif

} // namespace
