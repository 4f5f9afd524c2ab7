// The host program's render with its allocations failing from the Nth on, over sets of options
// that between them write every output, read every kind of input and say what was written, for a
// spread of N dense over the editor's making and unmaking that takes every one of the allocations
// around the outputs' commit and at the run's end: wherever memory runs short the run ends done or
// saying so, never by a signal, with its outputs in place whole or not at all.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"

#include "Support/FailingAllocations/FailingAllocations.h"
#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

#ifdef WAVELORN_FAILING_ALLOCATIONS

// Every one of so many allocations before the outputs' last rename is tried, and after their first
// (counted from it), and of half as many at the run's end.
constexpr unsigned long kWindow = ZentuTest::kUnderSanitizer ? 60 : 100;

// A set of options and the files they write; a word "<x>" names the input x the suite made, any
// other file is the output of that name in the run's own folder.
struct SOptionSet
{
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> outputs;
  // Every denseStep-th N from half of what a run without --snapshot allocates on (the editor's
  // making), every sparseStep-th before; with steps alike, every such N from the start.
  unsigned long denseStep;
  unsigned long sparseStep;
  int rows;
};

// The first set is not quiet: its summary, which names every output, is made short of memory too.
const SOptionSet kSets[] = {
    {"EveryOutput",
     {"--midi", "<in.midi>", "-o", "o.wav", "--save-state", "s.state", "--curves", "c.csv", "--midi-out", "m.txt",
      "--snapshot", "p.png"},
     {"o.wav", "s.state", "c.csv", "m.txt", "p.png"},
     ZentuTest::kUnderSanitizer ? 743UL : 449UL,
     ZentuTest::kUnderSanitizer ? 2459UL : 499UL,
     20},
    {"FlacInWithState",
     {"-q", "-i", "<in.flac>", "-o", "o.wav", "--save-state", "s.state"},
     {"o.wav", "s.state"},
     ZentuTest::kUnderSanitizer ? 401UL : 89UL,
     ZentuTest::kUnderSanitizer ? 401UL : 89UL,
     3},
    {"AutomationWithSnapshot",
     {"-q", "-a", "<in.auto>", "-o", "o.wav", "--snapshot", "p.png"},
     {"o.wav", "p.png"},
     ZentuTest::kUnderSanitizer ? 3989UL : 997UL,
     ZentuTest::kUnderSanitizer ? 3989UL : 997UL,
     6},
};

struct SFailedRun : ZentuTest::SEndedRun
{
  ZentuTest::SAllocationCount counted; // when asked for
  std::string folder;                  // where the outputs were, gone with the run
};

class AllocationFailureFixture : public ::testing::Test
{
protected:
  // The inputs the runs read: a FLAC file of the built-in signal, an automation file and a MIDI
  // file.
  static void SetUpTestSuite()
  {
    s_inputs = std::make_unique<CTempFolder>("wavelorn-alloc-in-");
    const std::string flac = (s_inputs->Path() / "in.flac").string();
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, {"-q", "-m", ZentuTest::ModulePath(), "-o", flac}, {},
                                    (s_inputs->Path() / "out").string(), (s_inputs->Path() / "err").string());
    s_inputsMade = program.IsStarted() && program.Wait() == kExitOK;
    // One change comes after the audio: the warning that names it is made too.
    ZentuTest::WriteFile(s_inputs->Path() / "in.auto", "0.5 Delay = 75\n1.5 View Mode = Trigger\n9.0 Delay = 10\n");
    ZentuTest::WriteFile(s_inputs->Path() / "in.midi", "0.5 3 7 100\n1.0 1 1 64\n2.5 3 7 0\n");
  }
  static void TearDownTestSuite() { s_inputs.reset(); }

  // A run of the set over old files of its outputs, in a folder of its own with settings of its
  // own, so that every run starts alike; the allocations fail from the point on (none for n 0). Without
  // the editor when asked; the failingRename-th rename fails when one is given.
  static SFailedRun RunFailingFrom(const SOptionSet& set, const ZentuTest::SFailurePoint& from, bool count = false,
                                   bool bare = false, unsigned long failingRename = 0)
  {
    CTempFolder folder("wavelorn-alloc-");
    CTempFolder logs("wavelorn-alloc-log-");
    std::vector<std::string> arguments = {"-m", ZentuTest::ModulePath()};
    for (const std::string& word : set.arguments)
    {
      if (bare && (word == "--snapshot" || word == "p.png"))
        continue;
      const bool input = word.front() == '<';
      arguments.push_back(input ? (s_inputs->Path() / word.substr(1, word.size() - 2)).string()
                          : word.front() == '-' ? word
                                                : (folder.Path() / word).string());
    }
    ZentuTest::WriteOldOutputs(folder.Path(), set.outputs);
    std::vector<std::string> environment = ZentuTest::FailingAllocationsEnvironment(
        WAVELORN_FAILING_ALLOCATIONS, from, count ? (logs.Path() / "count").string() : "");
    if (failingRename != 0)
      environment.push_back(ZentuTest::FailingRenameVariable(failingRename));
    // Short of memory, no run may write the machine's font caches.
    const ZentuTest::CPrivateFontConfig fonts;
    environment.push_back(fonts.Variable());
    environment.push_back("XDG_CONFIG_HOME=" + folder.Path().string());
    environment.push_back("HOME=" + folder.Path().string());
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, environment, (logs.Path() / "out").string(),
                                    (logs.Path() / "err").string(), folder.Path().string());
    std::vector<std::string> outputs = set.outputs;
    if (bare)
      outputs.erase(std::remove(outputs.begin(), outputs.end(), "p.png"), outputs.end());
    SFailedRun run{ZentuTest::WaitForEnd(program, folder.Path(), outputs, logs.Path() / "err"), {}, folder.Path().string()};
    if (run.code != -1 && count)
      run.counted = ZentuTest::ReadAllocationCount(ZentuTest::ReadFile(logs.Path() / "count"));
    return run;
  }

  static std::unique_ptr<CTempFolder> s_inputs;
  static bool s_inputsMade;
};

std::unique_ptr<CTempFolder> AllocationFailureFixture::s_inputs;
bool AllocationFailureFixture::s_inputsMade = false;

class AllocationFailureTest : public AllocationFailureFixture, public ::testing::WithParamInterface<std::pair<int, int>>
{
};

// Every N of the row's share: exit 0 with every output in place, or 3 said to be memory with every
// old output kept (never a signal, an abort from an exception out of a destructor, or a
// sanitizer's report), no temporary file left. Some N fail the run: else the allocations never
// failed, and the row showed nothing.
TEST_P(AllocationFailureTest, ARunShortOfMemoryAtAnyAllocationEndsCleanly)
{
  ASSERT_TRUE(s_inputsMade) << "the FLAC input could not be made";
  const SOptionSet& set = kSets[GetParam().first];
  const SFailedRun whole = RunFailingFrom(set, {}, true);
  ASSERT_EQ(whole.code, kExitOK) << whole.err;
  ASSERT_GT(whole.counted.total, 0UL) << "the failing allocations' library counted nothing";
  ASSERT_GT(whole.counted.renamedAt, 0UL) << "the failing allocations' library saw no output put in place";
  // The editor is made once the rest of a run without it is ready: its making starts after half
  // of what such a run allocates, to be safe.
  unsigned long denseFrom = 0;
  if (set.denseStep != set.sparseStep)
  {
    const SFailedRun bare = RunFailingFrom(set, {}, true, true);
    ASSERT_EQ(bare.code, kExitOK) << bare.err;
    ASSERT_LT(bare.counted.total, whole.counted.total);
    denseFrom = bare.counted.total / 2;
  }
  const std::vector<ZentuTest::SFailurePoint> spread =
      ZentuTest::SpreadOfN(whole.counted, denseFrom, set.denseStep, set.sparseStep, kWindow, set.outputs.size());
  const std::vector<std::string> paths = {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM};
  int failed = 0;
  int shortOfMemory = 0;
  for (const ZentuTest::SFailurePoint& from : ZentuTest::RowOfSpread(spread, GetParam().second, set.rows))
  {
    const SFailedRun run = RunFailingFrom(set, from);
    const std::string at = "failing from allocation " + ZentuTest::Describe(from) + " of " +
                           std::to_string(whole.counted.total) + " (" + std::to_string(whole.counted.renames) +
                           " renames, the last after " + std::to_string(whole.counted.renamedAt) + "): ";
    ZentuTest::ExpectEndedCleanly(at, run, paths);
    // Once an output is in place the run is done: nothing after may end it as if none was.
    EXPECT_TRUE(from.rename == 0 || run.code == kExitOK) << at << "exit " << run.code << "\n" << run.err;
    shortOfMemory += ZentuTest::EndedShortOfMemory(run, paths) ? 1 : 0;
    // Enough to tell the fault.
    if (HasFailure() && ++failed >= 3)
      return;
  }
  EXPECT_GT(shortOfMemory, 0) << "no run of the row ended short of memory: did any allocation fail?";
}

std::vector<std::pair<int, int>> SetsAndRows()
{
  std::vector<std::pair<int, int>> rows;
  for (int set = 0; set < static_cast<int>(std::size(kSets)); ++set)
    for (int row = 0; row < kSets[set].rows; ++row)
      rows.emplace_back(set, row);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rows, AllocationFailureTest, ::testing::ValuesIn(SetsAndRows()),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& info) {
                           return std::string(kSets[info.param.first].name) + "_" + std::to_string(info.param.second);
                         });

class AllocationFailureCommitTest : public AllocationFailureFixture
{
};

// The second of three outputs cannot be put in place once the first is, while allocations fail
// from just after the first (none fail in the first case): the run ends as a failed rename ends,
// naming what was replaced and what was left as it was, words it made before it replaced anything.
// Never "not enough memory" over an output replaced.
TEST_F(AllocationFailureCommitTest, ARenameFailingAfterAnotherSaysWhatWasReplacedShortOfMemory)
{
  ASSERT_TRUE(s_inputsMade) << "the FLAC input could not be made";
  const SOptionSet set = {"Commit",
                          {"-q", "-i", "<in.flac>", "-o", "o.wav", "--curves", "c.csv", "--save-state", "s.state"},
                          {"o.wav", "c.csv", "s.state"},
                          // Not swept.
                          1,
                          1,
                          1};
  const SFailedRun whole = RunFailingFrom(set, {}, true);
  ASSERT_EQ(whole.code, kExitOK) << whole.err;
  ASSERT_GE(whole.counted.renames, set.outputs.size());
  const unsigned long first = whole.counted.renames - set.outputs.size() + 1;
  for (unsigned long n = 0; n <= 8; ++n)
  {
    const ZentuTest::SFailurePoint from{n == 0 ? 0 : first, n};
    const SFailedRun run = RunFailingFrom(set, from, false, false, first + 1);
    const std::string at = "failing from allocation " + ZentuTest::Describe(from) + ", rename " +
                           std::to_string(first + 1) + " failing: ";
    const std::string folder = run.folder + "/";
    const std::string said = "wavelorn-host: cannot write '" + folder + "c.csv'";
    const std::string replaced =
        "; '" + folder + "o.wav' was replaced already, '" + folder + "s.state' was left as it was\n";
    EXPECT_EQ(run.code, kExitFile) << at << run.err;
    // Short of memory the rename's reason may be lost; never the rest.
    EXPECT_TRUE(run.err == said + ": Is a directory" + replaced || (n > 0 && run.err == said + replaced))
        << at << run.err;
    EXPECT_EQ(run.taken, std::vector<std::string>{"o.wav"}) << at;
    EXPECT_TRUE(run.left.empty()) << at << "left " << ZentuTest::Names(run.left);
  }
}

#endif

} // namespace
