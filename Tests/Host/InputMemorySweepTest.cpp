// An input whose tags take megabytes, rendered short of memory: over the band of address-space
// limits where its decoder reads them, a quarter of a megabyte at a time, the run ends done, or
// with memory said to have run short and the old output kept; never a crash in a decoder that
// does not check its allocations, nor memory told as a damaged file.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "MemorySweep.h"
#include "TaggedInput.h"

#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::kSweepMegabyte;
using ZentuTest::LongComment;

// The input is opened just after the module loads: a run short of memory in its decoder falls
// in this much above the least limit at which the module loads, with a comment of a few
// megabytes.
constexpr std::size_t kDecoderBand = 8 * kSweepMegabyte;

// "229.75".
std::string Megabytes(std::size_t limit)
{
  std::ostringstream text;
  text << std::fixed << std::setprecision(2) << static_cast<double>(limit) / kSweepMegabyte;
  return text.str();
}

// The comment of the audio file at path; empty where it has none or cannot be read.
std::string CommentOf(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  const char* comment = sf_get_string(file, SF_STR_COMMENT);
  const std::string text = comment != nullptr ? comment : "";
  sf_close(file);
  return text;
}

struct SInput
{
  const char* name;
  int format;
  int rate;
  std::size_t comment; // its bytes
  std::size_t id3 = 0; // bytes of an ID3v2 tag put before it
};

void PrintTo(const SInput& input, std::ostream* out)
{
  *out << input.name << " with a comment of " << input.comment << " bytes";
}

// A render of the input into an output of name over an old file of that name, as a new user
// would run it.
ZentuTest::SEndedRun RunTagged(std::size_t limit, const std::string& input, const std::string& name)
{
  CTempFolder folder("wavelorn-decoder-sweep-");
  CTempFolder logs("wavelorn-decoder-sweep-log-");
  const std::string names[] = {name};
  ZentuTest::WriteOldOutputs(folder.Path(), names);
  const std::string output = (folder.Path() / name).string();
  ZentuTest::CHostProgram program(
      "/usr/bin/prlimit",
      ZentuTest::LimitedWords(limit, WAVELORN_HOST_PROGRAM,
                              {"-q", "-m", ZentuTest::ModulePath(), "-i", input, "-o", output}),
      {"MALLOC_ARENA_MAX=1"}, (logs.Path() / "out").string(), (logs.Path() / "err").string(), folder.Path().string());
  return ZentuTest::WaitForEnd(program, folder.Path(), names, logs.Path() / "err");
}

class InputMemorySweepTest : public ::testing::TestWithParam<SInput>
{
};

// Over the band above the least limit at which the module loads, where the input's decoder
// reads the tags, a quarter of a megabyte at a time: the run ends with memory said to have run
// short, the old output kept and nothing left beside it, or done. (What is left of the tags in
// an output is the output's writer's: a WAV output is written here, which holds them in part.)
TEST_P(InputMemorySweepTest, ARunShortOfMemoryForItsInputsTagsEndsCleanly)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers' runtimes take more address space than the limits leave";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit")) << "util-linux's prlimit is missing";
  const SInput& input = GetParam();
  CTempFolder folder("wavelorn-decoder-input-");
  const std::string path = (folder.Path() / input.name).string();
  const std::string written = LongComment(input.comment);
  ASSERT_TRUE(ZentuTest::WriteTagged(path, input.format, input.rate, written, input.rate));
  if (input.id3 > 0)
    ZentuTest::PrefixId3(path, input.id3);
  ASSERT_EQ(CommentOf(path).size(), written.size()) << "the library here does not read back the comment it wrote";
  const std::string output = "x.wav";
  const ZentuTest::SEndedRun plain = RunTagged(1024 * kSweepMegabyte, path, output);
  ASSERT_EQ(plain.code, kExitOK) << plain.err;
  const std::size_t loads =
      ZentuTest::LeastLimit(ZentuTest::kSweepFloor, 1024 * kSweepMegabyte, [&](std::size_t limit) {
        const ZentuTest::SEndedRun run = RunTagged(limit, path, output);
        return ZentuTest::LoadedModule(run.code, run.err);
      });
  std::map<int, int> ends;
  for (std::size_t limit = loads; limit <= loads + kDecoderBand; limit += ZentuTest::kFineSweepStep)
  {
    const ZentuTest::SEndedRun run = RunTagged(limit, path, output);
    const std::string at = std::string(input.name) + " at " + Megabytes(limit) + " MB: ";
    ++ends[run.code];
    ZentuTest::ExpectEndedCleanly(at, run, {ZentuTest::ModulePath(), WAVELORN_HOST_PROGRAM, path});
    if (::testing::Test::HasFailure())
      break;
  }
  std::cout << input.name << ": " << Megabytes(loads) << " to " << Megabytes(loads + kDecoderBand) << " MB:";
  for (const auto& end : ends)
    std::cout << " " << end.second << " ended " << end.first;
  std::cout << "\n";
  EXPECT_GT(ends[kExitModule], 0) << "no run in the band ran short of memory";
}

const SInput kTaggedInputs[] = {
    {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2 * kSweepMegabyte},
    {"vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 2 * kSweepMegabyte},
    {"id3_flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 44100, 2 * kSweepMegabyte, 4096},
};

INSTANTIATE_TEST_SUITE_P(Inputs, InputMemorySweepTest, ::testing::ValuesIn(kTaggedInputs),
                         [](const ::testing::TestParamInfo<SInput>& info) { return std::string(info.param.name); });

} // namespace
