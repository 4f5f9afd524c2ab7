// MP3 inputs as other writers, taggers and damage leave them: the frames that decode are
// rendered, and what stood in their way is said once.

#include "HostOptions.h"
#include "MpegSweep.h"
#include "ProgramRun.h"
#include "RunReading.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using namespace std::string_literals;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;
using ZentuTest::After;
using ZentuTest::Occurrences;
using ZentuTest::FirstDifference;
using ZentuTest::Frames;
using ZentuTest::WriteSweep;

std::string BigEndian32(std::uint32_t value)
{
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

class MpegInputTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ASSERT_TRUE(WriteSweep(File("whole.mp3"), 22050, 1.0) && WriteSweep(File("long.mp3"), 44100, 5.6))
        << "the audio library here does not write MP3";
    whole = ReadFile(File("whole.mp3"));
    ASSERT_GT(whole.size(), 200u);
    wholeSamples = Render("whole.mp3", whole).samples;
    ASSERT_FALSE(wholeSamples.empty());
  }

  struct SRendered
  {
    ZentuTest::SProgramRun run;
    std::vector<float> samples;
  };

  SRendered Render(const std::string& name, const std::string& bytes)
  {
    WriteFile(File(name), bytes);
    std::filesystem::remove(File("out.wav"));
    SRendered rendered{ZentuTest::RunHostProgram({"-q", "-i", File(name), "-o", File("out.wav")}), {}};
    if (rendered.run.code == kExitOK)
    {
      SF_INFO info{};
      rendered.samples = ZentuTest::ReadInterleaved(File("out.wav"), info);
    }
    return rendered;
  }

  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  ZentuTest::CTempFolder folder{"wavelorn-mpeg-"};
  std::string whole;
  std::vector<float> wholeSamples;
};

// Bytes before the first frame that the audio library does not look past: sox reads every frame
// after them, without a word, and so does the host.
TEST_F(MpegInputTest, BytesBeforeTheFirstFrameAreLookedPast)
{
  std::string body = "TIT2"s + BigEndian32(6) + "\0\0\x03Title"s;
  body.resize(300, '\0');
  std::mt19937 random(5);
  std::string junk(5000, '\0');
  for (char& byte : junk)
    byte = static_cast<char>(random());
  std::string large = body;
  large.resize(1200000, '\0');
  const struct
  {
    const char* name;
    std::string bytes;
  } cases[] = {
      // 300 as syncsafe is 0x0000022C; written as a plain number it reads as 172.
      {"a version 4 tag whose size is not syncsafe", "ID3\x04\0\0"s + BigEndian32(300) + body + whole},
      {"a tag of a version not known", "ID3\x05\0\0\0\0\x02\x2C"s + body + whole},
      // Too far to be found by a look past junk: only the tag's size, read as a plain number, leads there.
      {"a version 4 tag of 1.2 MB whose size is not syncsafe", "ID3\x04\0\0"s + BigEndian32(1200000) + large + whole},
      {"5000 bytes of junk", junk + whole},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    const SRendered rendered = Render("in.mp3", c.bytes);
    ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
    EXPECT_EQ(rendered.run.err.find("warning"), std::string::npos) << rendered.run.err;
    EXPECT_EQ(rendered.samples, wholeSamples);
  }
}

// A Xing tag that counts other frames than the stream holds, and a LAME tag whose checksum
// fails, give way to the frames that decode, with a warning that says which.
TEST_F(MpegInputTest, ATagThatDisagreesWithTheFramesGivesWay)
{
  const std::size_t count = whole.find("Info") != std::string::npos ? whole.find("Info") + 8 : whole.find("Xing") + 8;
  const std::size_t lame = whole.find("LAME");
  ASSERT_LT(count, 64u);
  ASSERT_NE(lame, std::string::npos);
  // The whole file's count is the frames its audio holds.
  std::uint32_t frames = 0;
  for (std::size_t n = 0; n < 4; ++n)
    frames = frames << 8 | static_cast<unsigned char>(whole[count + n]);
  const std::string held = "its audio holds " + std::to_string(frames) + ";";
  const struct
  {
    const char* name;
    std::size_t at;
    std::string field;
    std::string words;
  } cases[] = {
      {"a count of 1", count, BigEndian32(1), "counts 1 MPEG frame and " + held},
      {"a count of 0", count, BigEndian32(0), "counts 0 MPEG frames and " + held},
      {"a count of 0xFFFFFFFF", count, BigEndian32(0xFFFFFFFF), "counts 4294967295 MPEG frames"},
      {"a delay and padding of 4095", lame + 21, "\xFF\xFF\xFF", "LAME tag of"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::string bytes = whole;
    bytes.replace(c.at, c.field.size(), c.field);
    const SRendered rendered = Render("in.mp3", bytes);
    ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
    EXPECT_EQ(Occurrences(rendered.run.err, "warning:"), 1u) << rendered.run.err;
    EXPECT_NE(rendered.run.err.find(c.words), std::string::npos) << rendered.run.err;
    EXPECT_EQ(After(rendered.run.err, "; the "), static_cast<std::int64_t>(rendered.samples.size()))
        << rendered.run.err;
    // A count alone is put right: the delay and padding stand. Without them, the frames decoded
    // hold the same samples, later by the delay.
    if (c.at == count)
      EXPECT_EQ(rendered.samples, wholeSamples);
    else
    {
      ASSERT_GT(rendered.samples.size(), wholeSamples.size());
      EXPECT_NE(std::search(rendered.samples.begin(), rendered.samples.end(), wholeSamples.begin() + 100,
                            wholeSamples.end() - 100),
                rendered.samples.end());
    }
  }
}

// Bytes that break the chain of frames in its middle: the frames before them and those after them
// are rendered, as decoded from the whole file, and the damage is said once.
TEST_F(MpegInputTest, TheFramesAfterDamageAreRendered)
{
  const std::string bytes = ReadFile(File("long.mp3"));
  const std::vector<float> expected = Render("long.mp3", bytes).samples;
  ASSERT_FALSE(expected.empty());
  std::mt19937 random(3);
  std::string junk(4096, '\0');
  for (char& byte : junk)
    byte = static_cast<char>(random());
  std::string holed = bytes;
  holed.insert(bytes.size() / 2, junk);
  const SRendered rendered = Render("holed.mp3", holed);
  ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
  EXPECT_EQ(Occurrences(rendered.run.err, "warning:"), 1u) << rendered.run.err;
  const std::int64_t at = After(rendered.run.err, "is damaged at frame ");
  ASSERT_GT(at, 0) << rendered.run.err;
  EXPECT_EQ(After(rendered.run.err, "went on past the damage, and "),
            static_cast<std::int64_t>(rendered.samples.size()))
      << rendered.run.err;
  EXPECT_EQ(FirstDifference(rendered.samples, expected, 1), at);
  // What follows the damage is the whole file's to its end, the frames lost early (the decoder
  // that starts anew rounds a little otherwise).
  ASSERT_LT(rendered.samples.size(), expected.size());
  const std::size_t lost = expected.size() - rendered.samples.size();
  EXPECT_EQ(lost % 1152, 0u);
  EXPECT_LE(lost, 8u * 1152);
  const std::size_t tail = static_cast<std::size_t>(at) + (rendered.samples.size() - static_cast<std::size_t>(at)) / 2;
  float most = 0;
  for (std::size_t n = tail; n < rendered.samples.size(); ++n)
    most = std::max(most, std::fabs(expected[n + lost] - rendered.samples[n]));
  EXPECT_LT(most, 1e-5f);
}

// Damage after which no frame decodes: only the frames before it are rendered, and the warning
// says no more.
TEST_F(MpegInputTest, DamageThatEndsTheFramesIsNoneGoneOnPast)
{
  std::string bytes = ReadFile(File("long.mp3"));
  std::mt19937 random(0);
  for (std::size_t n = bytes.size() / 2; n < bytes.size(); ++n)
    bytes[n] = static_cast<char>(random());
  const SRendered rendered = Render("in.mp3", bytes);
  ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
  EXPECT_EQ(Occurrences(rendered.run.err, "warning:"), 1u) << rendered.run.err;
  const std::int64_t at = After(rendered.run.err, "is damaged at frame ");
  EXPECT_EQ(at, static_cast<std::int64_t>(rendered.samples.size())) << rendered.run.err;
  EXPECT_NE(rendered.run.err.find("; only the " + std::to_string(at) + " before it are rendered"), std::string::npos)
      << rendered.run.err;
}

// Zeros over one frame, the first of the audio, one of the next or the last, of a stream whose
// first frame counts the others and of one without it: the frames before them are rendered as
// from the whole file (a frame whose own audio data ends before the zeros among them), those
// after them too, and one warning names the place; where the tags count the audio, it says the
// frames lost. A damaged stream is never called cut short, nor are the decoder's notes beside it.
TEST_F(MpegInputTest, ZerosOverAFrameAreSaidOnceWithTheirPlace)
{
  ASSERT_TRUE(WriteSweep(File("narrow.mp3"), 8000, 3.0));
  const std::string narrow = ReadFile(File("narrow.mp3"));
  const std::vector<std::string> narrowFrames = Frames(narrow);
  ASSERT_GT(narrowFrames.size(), 10u);
  const std::string untagged = narrow.substr(narrowFrames.front().size());
  const struct
  {
    const char* name;
    std::string bytes;
    bool tagged; // its first frame counts the others
    std::size_t samples; // of a frame
  } streams[] = {
      {"22.05 kHz (MPEG-2)", whole, true, 576},
      {"8 kHz (MPEG-2.5)", narrow, true, 576},
      {"8 kHz (MPEG-2.5) without the frame that counts the others", untagged, false, 576},
  };
  for (const auto& stream : streams)
  {
    const std::vector<float> clean = Render("clean.mp3", stream.bytes).samples;
    ASSERT_FALSE(clean.empty()) << stream.name;
    const std::vector<std::string> frames = Frames(stream.bytes);
    ASSERT_GT(frames.size(), 5u) << stream.name;
    const std::size_t first = stream.tagged ? 1 : 0;
    for (const std::size_t zeroed : {first, first + 1, first + 2, frames.size() - 1})
    {
      // A stream without a count may end wherever a frame ends, or start after zeros.
      if (!stream.tagged && (zeroed == 0 || zeroed + 1 == frames.size()))
        continue;
      SCOPED_TRACE(std::string(stream.name) + ", frame " + std::to_string(zeroed) + " zeroed");
      std::string bytes;
      for (std::size_t n = 0; n < frames.size(); ++n)
        bytes += n == zeroed ? std::string(frames[n].size(), '\0') : frames[n];
      const SRendered rendered = Render("in.mp3", bytes);
      ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
      const std::string& err = rendered.run.err;
      EXPECT_EQ(Occurrences(err, "\n"), 1u) << err;
      EXPECT_EQ(Occurrences(err, "warning:"), 1u) << err;
      EXPECT_EQ(err.find("cut short"), std::string::npos) << err;
      const std::int64_t at = After(err, "is damaged at frame ");
      ASSERT_GE(at, 0) << err;
      const auto audioBefore = static_cast<std::int64_t>((zeroed - first) * stream.samples);
      if (!stream.tagged)
      {
        EXPECT_EQ(at, audioBefore) << err;
      }
      EXPECT_GE(FirstDifference(rendered.samples, clean, 1), at);
      EXPECT_GE(rendered.samples.size() + 2 * stream.samples, clean.size());
      EXPECT_LE(rendered.samples.size(), clean.size());
      if (stream.tagged)
      {
        EXPECT_EQ(After(err, "rendered ("), static_cast<std::int64_t>(clean.size() - rendered.samples.size()))
            << err;
      }
    }
  }
}

// A 22.05 kHz stream (MPEG-2, half the bytes a frame of MPEG-1's rate) without the frame that
// counts the others, its last frame cut short: the whole frames are rendered, and the cut said.
TEST_F(MpegInputTest, ACutMpeg2StreamWithoutACountIsSaidToBeCut)
{
  std::vector<std::string> frames = Frames(whole);
  ASSERT_GT(frames.size(), 3u);
  frames.erase(frames.begin());
  std::string stream;
  for (const std::string& frame : frames)
    stream += frame;
  const SRendered rendered = Render("in.mp3", stream.substr(0, stream.size() - 10));
  ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
  EXPECT_EQ(rendered.samples.size(), (frames.size() - 1) * 576);
  EXPECT_EQ(Occurrences(rendered.run.err, "warning:"), 1u) << rendered.run.err;
  EXPECT_NE(rendered.run.err.find("is cut short"), std::string::npos) << rendered.run.err;
}

// MP3 in a WAV (format tag 0x55), which the library counts by a guess from the size of its data
// and its first frame: the stream is rendered as the same stream alone is, however far its frames
// run past the guess or fall short of it, without a word; one cut short is said to be, with the
// frames it holds. Streams as the library writes them, their tag frame kept and left out: the
// sweep, and ten seconds of a stereo tone at a variable rate and at a constant one.
TEST_F(MpegInputTest, AnMp3InAWavIsRenderedAsItsStreamAlone)
{
  const auto tone = [&](const char* name, int mode) {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    SNDFILE* file = sf_open(File(name).c_str(), SFM_WRITE, &info);
    if (file == nullptr)
      return std::string();
    sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    std::vector<float> samples(2 * 441000);
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = 0.3f * std::sin(0.03f * static_cast<float>(n));
    sf_writef_float(file, samples.data(), 441000);
    sf_close(file);
    return ReadFile(File(name));
  };
  const std::string variable = tone("variable.mp3", SF_BITRATE_MODE_VARIABLE);
  const std::string constant = tone("constant.mp3", SF_BITRATE_MODE_CONSTANT);
  // The frames after the first (the tag's).
  const auto untagged = [](const std::string& stream) {
    const std::vector<std::string> frames = Frames(stream);
    std::string rest;
    for (std::size_t n = 1; n < frames.size(); ++n)
      rest += frames[n];
    return rest;
  };
  const struct
  {
    const char* name;
    std::string stream;
    int channels;
    std::uint32_t rate;
  } rows[] = {
      {"sweep, tagged", whole, 1, 22050},
      {"sweep, untagged", untagged(whole), 1, 22050},
      {"variable rate, tagged", variable, 2, 44100},
      {"variable rate, untagged", untagged(variable), 2, 44100},
      {"constant rate, untagged", untagged(constant), 2, 44100},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    ASSERT_GT(row.stream.size(), 2000u);
    const SRendered alone = Render("alone.mp3", row.stream);
    ASSERT_EQ(alone.run.code, kExitOK) << alone.run.err;
    ASSERT_FALSE(alone.samples.empty());
    const std::string file = ZentuTest::MpegWave(row.stream, static_cast<std::uint32_t>(row.channels), row.rate);
    const SRendered wrapped = Render("in.wav", file);
    ASSERT_EQ(wrapped.run.code, kExitOK) << wrapped.run.err;
    EXPECT_EQ(wrapped.run.err, "");
    EXPECT_EQ(wrapped.samples, alone.samples);
    // The last 1000 bytes of the stream cut off.
    const SRendered cutAlone = Render("alone.mp3", row.stream.substr(0, row.stream.size() - 1000));
    const SRendered cutWrapped = Render("in.wav", file.substr(0, file.size() - row.stream.size() % 2 - 1000));
    ASSERT_EQ(cutWrapped.run.code, kExitOK) << cutWrapped.run.err;
    EXPECT_EQ(cutWrapped.samples, cutAlone.samples);
    EXPECT_NE(cutWrapped.run.err.find(
                  "is cut short: its audio ends after " +
                  std::to_string(cutWrapped.samples.size() / static_cast<std::size_t>(row.channels)) + " frames"),
              std::string::npos)
        << cutWrapped.run.err;
    // Cut inside its first frame: refused as the stream alone is, in the same words.
    const SRendered early =
        Render("in.wav", file.substr(0, file.size() - row.stream.size() % 2 - row.stream.size() + 100));
    EXPECT_EQ(early.run.code, kExitFile);
    EXPECT_NE(early.run.err.find("it holds not one whole frame of MPEG audio that decodes"), std::string::npos)
        << early.run.err;
  }
}

} // namespace
