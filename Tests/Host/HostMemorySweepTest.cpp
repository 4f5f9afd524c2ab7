// The host program short of memory wherever it may be: limits swept over the band where a run
// makes its module, instance, editor and fonts, with the machine's fonts and with only the Droid
// fallback font. By default the sweep steps 2 MB at a time; ZENTU_MEMORY_SWEEP_STEP=1 sweeps
// every megabyte (any other number of megabytes likewise). Where an encoded output's run starts to
// fit, and where a skin's formulas are parsed, a quarter of a megabyte at a time.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"
#include "TaggedInput.h"

#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::kSweepMegabyte;

const char* const kOutputs[] = {"o.wav", "s.state", "c.csv", "p.png", "m.mid"};

// How far below the least limit at which a run completes its encoder may run short: more than its
// instance and the encoders' room take.
constexpr std::size_t kEncoderBand = 8 * kSweepMegabyte;

// "229.75".
std::string Megabytes(std::size_t limit)
{
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << static_cast<double>(limit) / kSweepMegabyte;
  return text.str();
}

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
    ZentuTest::ExpectEndedCleanly(at, run, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM});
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

// Just below the least limit at which the module loads, the loader is refused the mapping of one
// of the module's libraries for want of room that its cache of library paths took while it looked
// them up: a band a few pages wide, swept a page at a time. Wherever the load fails, the run says
// memory.
TEST(ModuleMemorySweepTest, AModuleWhoseLibrariesFindNoRoomSaysMemory)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const char* const outputs[] = {"o.wav"};
  const auto run = [&](std::size_t limit) {
    CTempFolder folder("wavelorn-module-sweep-");
    CTempFolder logs("wavelorn-module-sweep-log-");
    ZentuTest::WriteOldOutputs(folder.Path(), outputs);
    ZentuTest::CHostProgram program(
        "/usr/bin/prlimit",
        ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM,
                                {"-q", "-m", ZentuTest::ModulePath(), "-o", (folder.Path() / "o.wav").string()}),
        {"MALLOC_ARENA_MAX=1"}, (logs.Path() / "out").string(), (logs.Path() / "err").string());
    return ZentuTest::WaitForEnd(program, folder.Path(), outputs, logs.Path() / "err");
  };
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  std::size_t low = ZentuTest::kSweepFloor;
  std::size_t high = 1024 * kSweepMegabyte;
  const ZentuTest::SEndedRun plain = run(high);
  ASSERT_TRUE(ZentuTest::LoadedModule(plain.code, plain.err)) << plain.err;
  while (high - low > page)
  {
    const std::size_t middle = (low + high) / 2 / page * page;
    const ZentuTest::SEndedRun at = run(middle);
    (ZentuTest::LoadedModule(at.code, at.err) ? high : low) = middle;
  }
  int failed = 0;
  for (std::size_t limit = high - 64 * page; limit < high && failed < 3; limit += page)
  {
    const ZentuTest::SEndedRun at = run(limit);
    if (!ZentuTest::StartedProgram(at.code, at.err))
      continue;
    ZentuTest::ExpectEndedCleanly("at " + std::to_string(limit / 1024) + " KB, the module loading from " +
                                      std::to_string(high / 1024) + " KB: ",
                                  at, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM});
    failed += ::testing::Test::HasFailure() ? 1 : 0;
  }
}

// A render into one encoded output over an old file of its name, as a new user would run it, of
// the input (none: the built-in signal).
ZentuTest::SEndedRun RunEncoding(std::size_t limit, const std::string& name, std::int64_t& frames,
                                 const std::string& input = "")
{
  CTempFolder folder("wavelorn-encoder-sweep-");
  CTempFolder logs("wavelorn-encoder-sweep-log-");
  const std::string names[] = {name};
  ZentuTest::WriteOldOutputs(folder.Path(), names);
  const std::string output = (folder.Path() / name).string();
  std::vector<std::string> arguments = {"-q", "-m", ZentuTest::ModulePath(), "-o", output};
  if (!input.empty())
    arguments.insert(arguments.end(), {"-i", input});
  ZentuTest::CHostProgram program("/usr/bin/prlimit", ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM, arguments),
                                  {"MALLOC_ARENA_MAX=1"}, (logs.Path() / "out").string(),
                                  (logs.Path() / "err").string(), folder.Path().string());
  const ZentuTest::SEndedRun run = ZentuTest::WaitForEnd(program, folder.Path(), names, logs.Path() / "err");
  frames = -1;
  if (run.code == kExitOK)
  {
    SF_INFO info{};
    if (SNDFILE* file = sf_open(output.c_str(), SFM_READ, &info))
    {
      frames = info.frames;
      sf_close(file);
    }
  }
  return run;
}

class EncoderMemorySweepTest : public ::testing::TestWithParam<const char*>
{
};

// The encoders run last, once the module, its instance and the input took their share: over the
// band below the least limit at which a run completes, a quarter of a megabyte at a time, the
// run ends done with the output new and whole, or with memory said to have run short, the old
// output kept and nothing left beside it; never a crash in an encoder that does not check its
// allocations, nor memory told as a format the type refuses.
TEST_P(EncoderMemorySweepTest, ARunShortOfMemoryForItsEncoderEndsCleanly)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const std::string name = GetParam();
  // "tagged.ogg": of an input with a long comment, a megabyte at a time.
  CTempFolder inputs("wavelorn-encoder-sweep-input-");
  const bool tagged = name.rfind("tagged", 0) == 0;
  const std::string input = tagged ? (inputs.Path() / "tagged.flac").string() : "";
  ASSERT_TRUE(!tagged || ZentuTest::WriteTagged(input, SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100,
                                                ZentuTest::LongComment(kSweepMegabyte), 44100));
  const std::size_t step = tagged ? kSweepMegabyte : ZentuTest::kFineSweepStep;
  std::int64_t whole = -1;
  const ZentuTest::SEndedRun plain = RunEncoding(1024 * kSweepMegabyte, name, whole, input);
  ASSERT_EQ(plain.code, kExitOK) << plain.err;
  ASSERT_GT(whole, 0);
  std::int64_t frames = -1;
  const std::size_t completes =
      ZentuTest::LeastLimit(ZentuTest::kSweepFloor, 1024 * kSweepMegabyte,
                            [&](std::size_t limit) { return RunEncoding(limit, name, frames, input).code == kExitOK; });
  const std::size_t lowest = completes - kEncoderBand;
  std::map<int, int> ends;
  for (std::size_t limit = lowest; limit <= completes + kSweepMegabyte; limit += step)
  {
    const ZentuTest::SEndedRun run = RunEncoding(limit, name, frames, input);
    const std::string at = name + " at " + Megabytes(limit) + " MB: ";
    ++ends[run.code];
    ZentuTest::ExpectEndedCleanly(at, run, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM});
    EXPECT_TRUE(run.code != kExitOK || frames == whole) << at << "read back " << frames << " of " << whole << " frames";
    if (::testing::Test::HasFailure())
      break;
  }
  std::cout << name << ": " << Megabytes(lowest) << " to " << Megabytes(completes + kSweepMegabyte) << " MB:";
  for (const auto& end : ends)
    std::cout << " " << end.second << " ended " << end.first;
  std::cout << "\n";
  EXPECT_GT(ends[kExitModule], 0) << "no run in the band ran short of memory";
}

// The person's global skin: a model of formulas, one of a thousand terms, which the editor parses
// as it opens.
class SkinFormulaMemorySweepTest : public ::testing::Test
{
protected:
  SkinFormulaMemorySweepTest()
  {
    const std::filesystem::path user = Config() / "Ostrel Audio" / "Wavelorn";
    std::filesystem::create_directories(user / "Skins");
    std::string terms = "x";
    for (int term = 1; term < 1000; ++term)
      terms += "+x";
    ZentuTest::WriteFile(user / "Skins" / "model.xml",
                         "<SKIN name=\"model\"><MODEL>"
                         "<FORMULA_CURVE id=\"up\" formula=\"x\" x_min=\"0\" x_max=\"1\" y_min=\"0\" y_max=\"1\"/>"
                         "<FORMULA_CURVE id=\"sum\" formula=\"" +
                             terms + "\"/></MODEL></SKIN>\n");
    ZentuTest::WriteFile(user / "global.pref", "<GlobalSettings><version>3</version><skinFile>" +
                                                   (user / "Skins" / "model.xml").string() +
                                                   "</skinFile></GlobalSettings>\n");
  }

  std::filesystem::path Config() const { return m_user.Path() / "config"; }

  // A snapshot render over old outputs.
  ZentuTest::SEndedRun Run(std::size_t limit)
  {
    CTempFolder folder("wavelorn-skin-sweep-");
    const std::string names[] = {"o.wav", "p.png"};
    ZentuTest::WriteOldOutputs(folder.Path(), names);
    const auto file = [&](const std::string& name) { return (folder.Path() / name).string(); };
    ZentuTest::CHostProgram program("/usr/bin/prlimit",
                                    ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM,
                                                            {"-q", "-m", ZentuTest::ModulePath(), "-o", file("o.wav"),
                                                             "--snapshot", file("p.png"), "--snapshot-periods", "1"}),
                                    {"MALLOC_ARENA_MAX=1", "XDG_CONFIG_HOME=" + Config().string(), m_fonts->Variable()},
                                    (m_user.Path() / "out").string(), (m_user.Path() / "err").string(),
                                    folder.Path().string());
    return ZentuTest::WaitForEnd(program, folder.Path(), names, m_user.Path() / "err");
  }

  CTempFolder m_user{"wavelorn-skin-sweep-user-"};
  std::unique_ptr<ZentuTest::CPrivateFontConfig> m_fonts = ZentuTest::MakeFontConfig({});
};

// The formula parser's library leaves its allocations unchecked. From the least limit at which a
// run completes down, a quarter of a megabyte at a time, into the band where the skin is refused
// for want of memory: the run ends done or short of memory, never by a signal, with the old
// outputs kept and nothing left, and memory short is never told as a formula of the skin's at
// fault.
TEST_F(SkinFormulaMemorySweepTest, ASkinsFormulasShortOfMemoryEndCleanly)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const ZentuTest::SEndedRun plain = Run(1024 * kSweepMegabyte);
  ASSERT_EQ(plain.code, kExitOK) << plain.err;
  const std::size_t completes = ZentuTest::LeastLimit(ZentuTest::kSweepFloor, 1024 * kSweepMegabyte,
                                                      [&](std::size_t limit) { return Run(limit).code == kExitOK; });
  // Runs one after another that refused the skin for want of memory: a megabyte of them ends the sweep.
  constexpr int kRefusedBand = 4;
  int refused = 0;
  std::size_t lowest = completes;
  for (std::size_t limit = completes; limit > ZentuTest::kSweepFloor && refused < kRefusedBand;
       limit -= ZentuTest::kFineSweepStep)
  {
    const ZentuTest::SEndedRun run = Run(limit);
    const std::string at = "at " + Megabytes(limit) + " MB (completes at " + Megabytes(completes) + "): ";
    ZentuTest::ExpectEndedCleanly(at, run, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM});
    EXPECT_EQ(run.err.find("formula"), std::string::npos) << at << run.err;
    if (::testing::Test::HasFailure())
      return;
    refused = run.err.find("Could not load skin. There is not enough memory.") != std::string::npos ? refused + 1 : 0;
    lowest = limit;
  }
  std::cout << "swept " << Megabytes(lowest) << " to " << Megabytes(completes) << " MB\n";
  EXPECT_EQ(refused, kRefusedBand) << "no run from " << Megabytes(completes) << " MB down refused the skin for memory";
}

INSTANTIATE_TEST_SUITE_P(Outputs, EncoderMemorySweepTest, ::testing::Values("x.ogg", "x.flac", "tagged.ogg"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           const std::string name = info.param;
                           return name.substr(0, 2) == "x." ? name.substr(2) : name.substr(0, name.find('.'));
                         });

INSTANTIATE_TEST_SUITE_P(Fonts, HostMemorySweepTest,
                         ::testing::Values(FontFolders{}, FontFolders{ZentuTest::kDroidFontFolder}),
                         [](const ::testing::TestParamInfo<FontFolders>& info) {
                           return info.param.empty() ? "MachineFonts" : "DroidFallbackOnly";
                         });

} // namespace
