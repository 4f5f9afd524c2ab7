// The host program short of memory wherever it may be: limits swept over the band where a run
// makes its module, instance, editor and fonts, with the machine's fonts and with only the Droid
// fallback font. By default the sweep steps 2 MB at a time; ZENTU_MEMORY_SWEEP_STEP=1 sweeps
// every megabyte (any other number of megabytes likewise).

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"

#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::kSweepMegabyte;

const char* const kOutputs[] = {"o.wav", "s.state", "c.csv", "p.png", "m.mid"};

struct SSweptRun : ZentuTest::SEndedRun
{
  int listedFonts = -1; // by the font configuration after the run
};

// None for the machine's fonts, else the folders of the only fonts; a run's font caches are its own.
using FontFolders = std::vector<std::string>;

// A render with every output named, over old files of those names, as a new user would run it;
// one arena for all threads, so that the space taken does not depend on how many run.
SSweptRun RunLimited(std::size_t limit, const FontFolders& fonts)
{
  CTempFolder folder("wavelorn-sweep-");
  CTempFolder logs("wavelorn-sweep-log-");
  const auto config = ZentuTest::MakeFontConfig(fonts);
  ZentuTest::WriteOldOutputs(folder.Path(), kOutputs);
  const auto file = [&](const char* name) { return (folder.Path() / name).string(); };
  ZentuTest::CHostProgram program("/usr/bin/prlimit",
                                  ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM,
                                                          {"-q", "-m", ZentuTest::ModulePath(), "-o", file("o.wav"),
                                                           "--save-state", file("s.state"), "--curves", file("c.csv"),
                                                           "--snapshot", file("p.png"), "--midi-out", file("m.mid")}),
                                  {"MALLOC_ARENA_MAX=1", config->Variable()}, (logs.Path() / "out").string(),
                                  (logs.Path() / "err").string(), folder.Path().string());
  SSweptRun run{ZentuTest::WaitForEnd(program, folder.Path(), kOutputs, logs.Path() / "err")};
  if (run.code == -1)
    return run;
  run.listedFonts = ZentuTest::ListedFonts(config->File());
  return run;
}

// The number of fonts the configuration lists with its caches made without a limit.
int WholeFontList(const FontFolders& fonts)
{
  return ZentuTest::ListedFonts(ZentuTest::MakeFontConfig(fonts)->File());
}

class HostMemorySweepTest : public ::testing::TestWithParam<FontFolders>
{
};

// Every limit from the least at which the module loads to the least at which the run completes,
// and below, down to where the program starts: the run ends done or with the module's failure,
// said to be memory (never a skin to choose or software to reinstall), never by a signal (a
// crash, an abort from an exception out of a destructor), with no temporary file left, the old
// outputs kept unless it completed, and the font caches it wrote listing every font: fontconfig
// writes what a scan found, and a scan short of memory finds fewer.
TEST_P(HostMemorySweepTest, ARunShortOfMemoryAnywhereEndsCleanly)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const FontFolders& fonts = GetParam();
  for (const std::string& folder : fonts)
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is missing (scripts/install-deps installs it)";
  const int wholeList = WholeFontList(fonts);
  ASSERT_GT(wholeList, 0);
  const SSweptRun plain = RunLimited(1024 * kSweepMegabyte, fonts);
  ASSERT_EQ(plain.code, kExitOK) << plain.err;
  const ZentuTest::SSweepBand band =
      ZentuTest::FindBand([&](std::size_t limit) { return RunLimited(limit, fonts).code == kExitOK; },
                          [&](std::size_t limit) {
                            const SSweptRun run = RunLimited(limit, fonts);
                            return ZentuTest::LoadedModule(run.code, run.err);
                          });
  const std::size_t loads = band.loads;
  const std::size_t renders = band.completes;
  ASSERT_LT(loads, renders) << "no band between loading the module and rendering";

  const std::size_t step = ZentuTest::SweepStepMegabytes(2) * kSweepMegabyte;
  std::cout << "sweeping " << loads / kSweepMegabyte << " to " << renders / kSweepMegabyte
            << " MB, and below down to where the program starts\n";
  int failed = 0;
  // Whether to go on after the run at that limit: not once enough failed to tell the fault.
  const auto check = [&](std::size_t limit, const SSweptRun& run) {
    const std::string at = "at " + std::to_string(limit / kSweepMegabyte) + " MB (band " +
                           std::to_string(loads / kSweepMegabyte) + " to " + std::to_string(renders / kSweepMegabyte) +
                           " MB): ";
    ZentuTest::ExpectEndedCleanly(at, run,
                                  {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM});
    EXPECT_EQ(run.listedFonts, wholeList)
        << at << "the font caches it left list " << run.listedFonts << " of " << wholeList << " fonts";
    return !(::testing::Test::HasFailure() && ++failed >= 3);
  };
  for (std::size_t limit = loads; limit <= renders; limit += step)
    if (!check(limit, RunLimited(limit, fonts)))
      return;
  const std::size_t below = ZentuTest::StepBelowBand(step);
  for (std::size_t limit = loads - below; limit > below; limit -= below)
  {
    const SSweptRun run = RunLimited(limit, fonts);
    if (!ZentuTest::StartedProgram(run.code, run.err) || !check(limit, run))
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, HostMemorySweepTest,
                         ::testing::Values(FontFolders{}, FontFolders{ZentuTest::kDroidFontFolder}),
                         [](const ::testing::TestParamInfo<FontFolders>& info) {
                           return info.param.empty() ? "MachineFonts" : "DroidFallbackOnly";
                         });

} // namespace
