// An MP3 without a frame count of its own: its length is the audio library's guess from the
// stream's size, which the frames read may fall short of. It is no count: neither an early end
// nor a size for the output to fit exactly.

#include "Input/AudioFiles.h"
#include "Output/AudioSink.h"
#include "HostOptions.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;

// A second of a sine as a constant-rate MP3 whose first frame, the one that counts the stream's
// frames, is dropped, followed by padding bytes: the guess from its size exceeds what it holds.
// Its guessed length in frames, 0 when it could not be made.
std::int64_t WriteUncountedMp3(const std::string& path, std::size_t padding)
{
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = 48000;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return 0;
  int mode = SF_BITRATE_MODE_CONSTANT;
  sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  std::vector<float> samples(48000);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = 0.5f * static_cast<float>(std::sin(0.05 * static_cast<double>(n)));
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  // MPEG-1 layer III at 48 kHz: a frame takes 144 * bit rate / 48000 bytes, and its padding byte.
  const std::string bytes = ZentuTest::ReadFile(path);
  constexpr int kKilobits[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
      (static_cast<unsigned char>(bytes[1]) & 0xFE) != 0xFA || (static_cast<unsigned char>(bytes[2]) & 0x0C) != 0x04)
    return 0;
  const unsigned char flags = static_cast<unsigned char>(bytes[2]);
  const std::size_t first = static_cast<std::size_t>(144 * 1000 * kKilobits[flags >> 4] / 48000 + ((flags >> 1) & 1));
  if (first == 0 || first >= bytes.size())
    return 0;
  ZentuTest::WriteFile(path, bytes.substr(first) + std::string(padding, '\0'));
  SF_INFO read{};
  SNDFILE* guessed = sf_open(path.c_str(), SFM_READ, &read);
  if (guessed == nullptr)
    return 0;
  sf_close(guessed);
  return read.frames;
}

// A second at a variable bit rate, loud noise at first and silence after, as MPEG-1 layer III
// frames without the first, the one whose tag counts the others: the guess from the stream's size
// at the rate of its loud first frame falls far short of what it holds. The frames' bytes, each
// frame apart; none where the library here does not write MP3.
std::vector<std::string> UncountedVbrFrames(const std::string& path)
{
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = 44100;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return {};
  int mode = SF_BITRATE_MODE_VARIABLE;
  sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
  std::vector<float> samples(44100);
  std::mt19937 noise(7);
  std::uniform_real_distribution<float> loud(-0.8f, 0.8f);
  for (std::size_t n = 0; n < samples.size() / 10; ++n)
    samples[n] = loud(noise);
  sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size()));
  sf_close(file);
  // At 44.1 kHz a frame takes 144 * bit rate / 44100 bytes, and its padding byte.
  const std::string bytes = ZentuTest::ReadFile(path);
  constexpr int kKilobits[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  std::vector<std::string> frames;
  for (std::size_t at = 0; at + 4 <= bytes.size();)
  {
    const unsigned char flags = static_cast<unsigned char>(bytes[at + 2]);
    const std::size_t size = static_cast<std::size_t>(144 * 1000 * kKilobits[flags >> 4] / 44100 + ((flags >> 1) & 1));
    if (static_cast<unsigned char>(bytes[at]) != 0xFF || size == 0)
      return {};
    frames.push_back(bytes.substr(at, size));
    at += size;
  }
  frames.erase(frames.begin());
  return frames;
}

// The library's length for an MP3, its guess where nothing counts the frames.
std::int64_t LibraryFrames(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return 0;
  sf_close(file);
  return info.frames;
}

class EstimatedLengthTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  ZentuTest::CTempFolder folder{"wavelorn-estimate-"};
};

TEST_F(EstimatedLengthTest, ReadingLessThanTheGuessIsNoEarlyEnd)
{
  const std::int64_t guessed = WriteUncountedMp3(File("padded.mp3"), 500);
  ASSERT_GT(guessed, 0) << "the audio library here does not write MP3";
  const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", File("padded.mp3"), "-o", File("out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  SF_INFO info{};
  ZentuTest::ReadInterleaved(File("out.wav"), info);
  // The fixture is what it should be: the guess passes what is there.
  ASSERT_LT(info.frames, guessed);
  EXPECT_EQ(run.err.find("ended after"), std::string::npos) << run.err;
}

// A WAV that a guess would take near the size limit is made to hold more than the guess: the
// output is chosen as for a longer one, past the limit (RF64).
TEST_F(EstimatedLengthTest, AWavOutputIsSizedWithRoomBeyondTheGuess)
{
  const std::int64_t guessed = WriteUncountedMp3(File("uncounted.mp3"), 0);
  ASSERT_GT(guessed, 0) << "the audio library here does not write MP3";
  // The output's own form, the limit aside.
  ASSERT_EQ(ZentuTest::RunHostProgram({"-q", "-i", File("uncounted.mp3"), "-o", File("plain.wav")}).code, kExitOK);
  SF_INFO info{};
  ZentuTest::ReadInterleaved(File("plain.wav"), info);
  ASSERT_EQ(info.format & SF_FORMAT_TYPEMASK, SF_FORMAT_WAV);
  // Between what the guess takes and what a guess with room for more does.
  const std::int64_t exact = ExpectedBytes(info, guessed);
  const std::int64_t roomy = ExpectedBytes(info, guessed + guessed / 64);
  ASSERT_LT(exact + 2, roomy);
  CFileSink::SetSizeLimit((exact + roomy) / 2);
  const ZentuTest::SProgramRun run =
      ZentuTest::RunHostProgram({"-q", "-i", File("uncounted.mp3"), "-o", File("roomy.wav")});
  CFileSink::SetSizeLimit(0);
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(ZentuTest::ReadFile(File("roomy.wav")).substr(0, 4), "RF64");
}

// An MP3 whose guess falls short of it is read to its last frame, each of which gives 1152
// samples: its end is where the decoder stops finding frames, also among zeros that follow it or
// in a last frame cut short. Zeros that more frames follow are damage, which the decoder reads on
// past, and which is said.
TEST_F(EstimatedLengthTest, AStreamBeyondTheGuessIsReadToItsLastFrame)
{
  const std::vector<std::string> frames = UncountedVbrFrames(File("written.mp3"));
  ASSERT_FALSE(frames.empty()) << "the audio library here does not write MP3";
  std::string stream;
  for (const std::string& frame : frames)
    stream += frame;
  const std::int64_t held = static_cast<std::int64_t>(frames.size()) * 1152;
  const std::size_t half = frames.size() / 2;
  std::string firstHalf;
  for (std::size_t n = 0; n < half; ++n)
    firstHalf += frames[n];
  struct
  {
    const char* name;
    std::string bytes;
    std::int64_t frames; // rendered; 0 where the input is damaged: fewer than it holds, and said
  } const cases[] = {
      {"as written", stream, held},
      {"4096 zero bytes after it", stream + std::string(4096, '\0'), held},
      {"its last frame cut short", stream.substr(0, stream.size() - 10), held - 1152},
      {"2048 zero bytes in its middle", firstHalf + std::string(2048, '\0') + stream.substr(firstHalf.size()), 0},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    ZentuTest::WriteFile(File("in.mp3"), c.bytes);
    // The fixture is what it should be: the guess falls short.
    ASSERT_LT(LibraryFrames(File("in.mp3")), held / 2);
    std::filesystem::remove(File("out.wav"));
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", File("in.mp3"), "-o", File("out.wav")});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    SF_INFO info{};
    ZentuTest::ReadInterleaved(File("out.wav"), info);
    if (c.frames == 0)
    {
      EXPECT_NE(run.err.find("wavelorn-host: warning: '" + File("in.mp3") + "' is damaged at frame"), std::string::npos)
          << run.err;
      EXPECT_GT(info.frames, static_cast<std::int64_t>(half) * 1152);
      EXPECT_LE(info.frames, held);
      continue;
    }
    EXPECT_EQ(info.frames, c.frames);
    // A last frame cut short is said to be so; zeros after the stream are no cut.
    EXPECT_EQ(run.err.find("is cut short") != std::string::npos, c.frames < held) << run.err;
  }
}

// Read to its end, the same stream again from its start: the same samples.
TEST_F(EstimatedLengthTest, AStreamBeyondTheGuessReadsAgainFromItsStart)
{
  const std::vector<std::string> frames = UncountedVbrFrames(File("written.mp3"));
  ASSERT_FALSE(frames.empty()) << "the audio library here does not write MP3";
  std::string stream;
  for (const std::string& frame : frames)
    stream += frame;
  ZentuTest::WriteFile(File("in.mp3"), stream);
  CFileSource source;
  std::string error;
  ASSERT_TRUE(source.Open(File("in.mp3"), error)) << error;
  const auto readAll = [&] {
    std::vector<float> samples;
    std::vector<float> block(1000);
    float* channels[] = {block.data()};
    for (int got; (got = source.Read(channels, 1000)) > 0;)
      samples.insert(samples.end(), block.begin(), block.begin() + got);
    return samples;
  };
  const std::vector<float> first = readAll();
  EXPECT_EQ(first.size(), frames.size() * 1152);
  ASSERT_TRUE(source.Rewind());
  EXPECT_EQ(readAll(), first);
}

} // namespace
