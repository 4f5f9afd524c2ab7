// The host program's render (with its editor's snapshot, the state and the curves) with its
// allocations failing from the Nth on, for a spread of N that is dense over the editor's making
// and unmaking: wherever memory runs short the run ends done or saying so, never by a signal.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"

#include "Support/FailingAllocations/FailingAllocations.h"
#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

#ifdef WAVELORN_FAILING_ALLOCATIONS

const char* const kOutputs[] = {"o.wav", "s.state", "c.csv", "p.png"};
constexpr int kRows = 8;
// Steps of the spread: a sanitized run takes several times as long.
constexpr unsigned long kDenseStep = ZentuTest::kUnderSanitizer ? 743 : 149;
constexpr unsigned long kSparseStep = ZentuTest::kUnderSanitizer ? 2459 : 499;

struct SFailedRun : ZentuTest::SEndedRun
{
  unsigned long counted = 0; // allocations counted, when asked for
};

// A render over old files of the outputs' names, in a folder of its own with settings of its
// own, so that every run starts alike; the allocations fail from the Nth on (0: none).
SFailedRun RunFailingFrom(unsigned long n, bool withEditor, bool count = false)
{
  CTempFolder folder("wavelorn-alloc-");
  CTempFolder logs("wavelorn-alloc-log-");
  ZentuTest::WriteOldOutputs(folder.Path(), kOutputs);
  const auto file = [&](const char* name) { return (folder.Path() / name).string(); };
  std::vector<std::string> arguments = {"-q",           "-m",         ZentuTest::ModulePath(), "-o",
                                        file("o.wav"),  "--save-state", file("s.state"),       "--curves",
                                        file("c.csv")};
  if (withEditor)
    arguments.insert(arguments.end(), {"--snapshot", file("p.png")});
  std::vector<std::string> environment = ZentuTest::FailingAllocationsEnvironment(
      WAVELORN_FAILING_ALLOCATIONS, n, count ? (logs.Path() / "count").string() : "");
  // Short of memory, no run may write the machine's font caches.
  const ZentuTest::CPrivateFontConfig fonts;
  environment.push_back(fonts.Variable());
  environment.push_back("XDG_CONFIG_HOME=" + folder.Path().string());
  environment.push_back("HOME=" + folder.Path().string());
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, environment, (logs.Path() / "out").string(),
                                  (logs.Path() / "err").string(), folder.Path().string());
  SFailedRun run{ZentuTest::WaitForEnd(program, folder.Path(), kOutputs, logs.Path() / "err")};
  if (run.code != -1 && count)
    run.counted = std::strtoul(ZentuTest::ReadFile(logs.Path() / "count").c_str(), nullptr, 10);
  return run;
}

class AllocationFailureTest : public ::testing::TestWithParam<int>
{
};

// Every N of the row's share: exit 0 or 3 (never a signal, an abort from an exception out of a
// destructor, or a sanitizer's report), said to be memory, no temporary file left, the old
// outputs kept unless the run completed.
TEST_P(AllocationFailureTest, ARenderShortOfMemoryAtAnyAllocationEndsCleanly)
{
  const SFailedRun whole = RunFailingFrom(0, true, true);
  ASSERT_EQ(whole.code, kExitOK) << whole.err;
  ASSERT_GT(whole.counted, 0UL) << "the failing allocations' library counted nothing";
  // The editor is made once the rest of a run without it is ready: its making starts after half
  // of what such a run allocates, to be safe.
  const SFailedRun bare = RunFailingFrom(0, false, true);
  ASSERT_EQ(bare.code, kExitOK) << bare.err;
  ASSERT_LT(bare.counted, whole.counted);
  const std::vector<unsigned long> spread =
      ZentuTest::SpreadOfN(whole.counted, bare.counted / 2, kDenseStep, kSparseStep);
  int failed = 0;
  for (const unsigned long n : ZentuTest::RowOfSpread(spread, GetParam(), kRows))
  {
    const SFailedRun run = RunFailingFrom(n, true);
    const std::string at = "failing from allocation " + std::to_string(n) + " of " + std::to_string(whole.counted) + ": ";
    ZentuTest::ExpectEndedCleanly(at, run,
                                  {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM});
    // Enough to tell the fault.
    if (HasFailure() && ++failed >= 3)
      return;
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, AllocationFailureTest, ::testing::Range(0, kRows));

#endif

} // namespace
