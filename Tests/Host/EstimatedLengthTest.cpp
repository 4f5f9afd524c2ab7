// An MP3 without a frame count of its own: its length is the audio library's guess from the
// stream's size, which the frames read may fall short of. It is no count: neither an early end
// nor a size for the output to fit exactly.

#include "AudioSink.h"
#include "HostOptions.h"
#include "ProgramRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdint>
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

} // namespace
