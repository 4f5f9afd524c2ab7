// Inputs as a crash or an interrupted copy leaves them: cut short, or damaged in one place. The
// host renders what they hold (and, past the damage, what the decoder finds), says so once with
// the frames rendered, and refuses with a true reason only an input of which nothing decodes.

#include "HostOptions.h"
#include "MemorySweep.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "SoxReader.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;
using ZentuTest::After;
using ZentuTest::Occurrences;
using ZentuTest::FirstDifference;

constexpr int kSeconds = 4;

// A stereo input of the kind: FLAC as sox writes it, the lossy ones as the audio library writes
// them.
bool WriteWhole(const std::string& kind, const std::filesystem::path& path, const std::filesystem::path& folder)
{
  if (kind == "flac")
  {
    ZentuTest::CHostProgram sox(ZentuTest::kSoxProgram,
                                {"-n", "-r", "44100", "-c", "2", "-b", "16", path.string(), "synth",
                                 std::to_string(kSeconds), "sine", "440", "sine", "660", "vol", "0.5"},
                                {}, (folder / "sox.out").string(), (folder / "sox.err").string());
    return sox.Wait() == 0;
  }
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kind == "opus" ? 48000 : 44100;
  info.format = kind == "mp3"    ? SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III
                : kind == "ogg"  ? SF_FORMAT_OGG | SF_FORMAT_VORBIS
                                 : SF_FORMAT_OGG | SF_FORMAT_OPUS;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  const int frames = kSeconds * info.samplerate;
  std::vector<float> samples(2 * static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n)
  {
    const double t = static_cast<double>(n) / info.samplerate;
    // A sweep beside the tone: a decoder that conceals a lost page would repeat a steady tone
    // to the sample.
    samples[2 * static_cast<std::size_t>(n)] =
        static_cast<float>(0.5 * std::sin(2 * M_PI * 440 * t) + 0.3 * std::sin(2 * M_PI * 1234 * t * t));
    samples[2 * static_cast<std::size_t>(n) + 1] = static_cast<float>(0.5 * std::sin(2 * M_PI * 660 * t));
  }
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

enum class EHarm
{
  kNone,
  kCutBytes,     // the last bytes gone
  kKeepFraction, // only the first part kept
  kKeepBytes,    // only the first bytes kept
  kIntoFrame,    // kept to some bytes into a FLAC file's first frame
  kFlipBit,      // one bit of the middle byte turned over
  kZeros,        // 2,000 bytes of the middle zeroed
};

std::string Harmed(std::string bytes, EHarm harm, double amount)
{
  const std::size_t middle = bytes.size() / 2;
  switch (harm)
  {
  case EHarm::kNone:
    break;
  case EHarm::kCutBytes:
    bytes.resize(bytes.size() - static_cast<std::size_t>(amount));
    break;
  case EHarm::kKeepFraction:
    bytes.resize(static_cast<std::size_t>(static_cast<double>(bytes.size()) * amount));
    break;
  case EHarm::kKeepBytes:
    bytes.resize(static_cast<std::size_t>(amount));
    break;
  case EHarm::kIntoFrame:
    // Each of sox's frames starts with the sync code of a fixed block size.
    bytes.resize(bytes.find("\xFF\xF8", 4) + static_cast<std::size_t>(amount));
    break;
  case EHarm::kFlipBit:
    bytes[middle] = static_cast<char>(bytes[middle] ^ 0x10);
    break;
  case EHarm::kZeros:
    bytes.replace(middle, 2000, 2000, '\0');
    break;
  }
  return bytes;
}

// What a run over the input shows.
enum class EEnd
{
  kWhole,   // rendered whole, without a warning
  kCut,     // the frames before the cut rendered, said to be cut short
  kDamaged, // the frames before the damage and after it rendered, said to be damaged
  kRefused, // exit 2 with words, the old output kept
};

struct SCase
{
  const char* name;
  const char* kind;
  EHarm harm;
  double amount;
  EEnd end;
  const char* words; // in the warning or the refusal
};

void PrintTo(const SCase& input, std::ostream* out)
{
  *out << input.name;
}

class DamagedInputTest : public ::testing::TestWithParam<SCase>
{
};

TEST_P(DamagedInputTest, RendersWhatItHoldsAndSaysSoOnce)
{
  const SCase& input = GetParam();
  CTempFolder folder("wavelorn-damaged-");
  const std::filesystem::path whole = folder.Path() / (std::string("whole.") + input.kind);
  ASSERT_TRUE(WriteWhole(input.kind, whole, folder.Path()));
  const std::filesystem::path damaged = folder.Path() / (std::string("damaged.") + input.kind);
  WriteFile(damaged, Harmed(ReadFile(whole), input.harm, input.amount));
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  const std::filesystem::path out = folder.Path() / "out.wav";
  WriteFile(out, "old");

  const ZentuTest::SProgramRun reference = RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()});
  ASSERT_EQ(reference.code, kExitOK) << reference.err;
  const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", damaged.string(), "-o", out.string()});
  EXPECT_TRUE(ZentuTest::LeftTemporaryFiles(folder.Path()).empty());
  if (input.end == EEnd::kRefused)
  {
    EXPECT_EQ(run.code, kExitFile) << run.err;
    EXPECT_NE(run.err.find(input.words), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("does not exist"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(out), "old");
    return;
  }
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(Occurrences(run.err, "warning:"), input.end == EEnd::kWhole ? 0u : 1u) << run.err;
  EXPECT_NE(run.err.find(input.words), std::string::npos) << run.err;
  SF_INFO wholeInfo{};
  SF_INFO info{};
  const std::vector<float> expected = ZentuTest::ReadInterleaved(wholeOut.string(), wholeInfo);
  const std::vector<float> rendered = ZentuTest::ReadInterleaved(out.string(), info);
  ASSERT_EQ(info.channels, 2);
  const auto frames = static_cast<std::int64_t>(rendered.size() / 2);
  // The warning's figures are the render's; the frames before the damage are the whole file's.
  std::int64_t before = frames;
  if (input.end == EEnd::kCut)
  {
    before = After(run.err, "its audio ends after ");
    EXPECT_EQ(before, frames) << run.err;
    EXPECT_EQ(After(run.err, "; the "), frames) << run.err;
    EXPECT_LT(frames, static_cast<std::int64_t>(expected.size() / 2));
  }
  if (input.end == EEnd::kDamaged)
  {
    before = After(run.err, "is damaged at frame ");
    EXPECT_EQ(After(run.err, "past the damage, and "), frames) << run.err;
    EXPECT_GT(frames, before) << run.err;
  }
  // The damage starts where the render parts from the whole file's.
  EXPECT_EQ(FirstDifference(rendered, expected, 2), before) << run.err;
  // A FLAC decoder puts silence in place of the frames lost: the rest is in its place.
  if (std::string(input.kind) == "flac" && input.end == EEnd::kDamaged)
  {
    ASSERT_EQ(rendered.size(), expected.size());
    const std::size_t tail = expected.size() / 4;
    EXPECT_TRUE(std::equal(rendered.end() - static_cast<long>(tail), rendered.end(), expected.end() - static_cast<long>(tail)));
  }
  // sox reads as much of a cut-short FLAC or Vorbis file.
  if (input.end == EEnd::kCut && std::string(input.kind) != "mp3" && std::string(input.kind) != "opus")
  {
    EXPECT_EQ(ZentuTest::ReadWithSox(damaged.string(), folder.Path()).decoded, frames);
  }
}

const SCase kCases[] = {
    {"FlacWhole", "flac", EHarm::kNone, 0, EEnd::kWhole, ""},
    {"FlacCutByOneByte", "flac", EHarm::kCutBytes, 1, EEnd::kCut, "is cut short"},
    {"FlacCutBy5000Bytes", "flac", EHarm::kCutBytes, 5000, EEnd::kCut, "is cut short"},
    {"FlacCutInHalf", "flac", EHarm::kKeepFraction, 0.5, EEnd::kCut, "is cut short"},
    {"FlacFlippedBit", "flac", EHarm::kFlipBit, 0, EEnd::kDamaged, "is damaged at frame"},
    {"FlacZeros", "flac", EHarm::kZeros, 0, EEnd::kDamaged, "is damaged at frame"},
    {"FlacCutInItsFirstFrame", "flac", EHarm::kIntoFrame, 100, EEnd::kRefused,
     "cut short before the end of its first frame of audio"},
    {"Mp3Whole", "mp3", EHarm::kNone, 0, EEnd::kWhole, ""},
    {"Mp3Zeros", "mp3", EHarm::kZeros, 0, EEnd::kDamaged, "is damaged at frame"},
    {"Mp3CutInHalf", "mp3", EHarm::kKeepFraction, 0.5, EEnd::kCut, "is cut short"},
    {"Mp3CutTo12Bytes", "mp3", EHarm::kKeepBytes, 12, EEnd::kRefused, "not one whole frame of MPEG audio"},
    {"Mp3CutTo300Bytes", "mp3", EHarm::kKeepBytes, 300, EEnd::kRefused, "not one whole frame of MPEG audio"},
    {"VorbisWhole", "ogg", EHarm::kNone, 0, EEnd::kWhole, ""},
    {"VorbisCutInHalf", "ogg", EHarm::kKeepFraction, 0.5, EEnd::kCut, "is cut short"},
    {"VorbisZeros", "ogg", EHarm::kZeros, 0, EEnd::kDamaged, "is damaged at frame"},
    {"OpusWhole", "opus", EHarm::kNone, 0, EEnd::kWhole, ""},
    {"OpusZeros", "opus", EHarm::kZeros, 0, EEnd::kDamaged, "is damaged at frame"},
    {"OpusCutInHalf", "opus", EHarm::kKeepFraction, 0.5, EEnd::kCut, "is cut short"},
    {"OpusCutToATenth", "opus", EHarm::kKeepFraction, 0.1, EEnd::kRefused,
     "cut short before the end of its first page of audio"},
};

INSTANTIATE_TEST_SUITE_P(Inputs, DamagedInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

} // namespace
