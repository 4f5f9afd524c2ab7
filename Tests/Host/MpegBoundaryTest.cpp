// Damage in an MP3 stream at the edges that decide what is kept: zeros that start where a frame's
// own audio data ends, a byte before or a byte after, in MPEG-1 and MPEG-2; and damage early in a
// stream whose LAME tag gives the encoder's delay, after which the samples stand where the clean
// decode has them.

#include "HostOptions.h"
#include "Input/MpegStream.h"
#include "MpegSweep.h"
#include "ProgramRun.h"
#include "RunReading.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::After;
using ZentuTest::FirstDifference;
using ZentuTest::Frames;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;
using ZentuTest::WriteSweep;

// The samples the decoder puts before a stream's first, on top of the encoder's delay.
constexpr std::size_t kDecoderDelay = 529;

unsigned Bits(const std::string& bytes, std::size_t from, unsigned at, unsigned count)
{
  unsigned value = 0;
  for (unsigned n = at; n < at + count; ++n)
    value = value << 1 | ((static_cast<unsigned char>(bytes[from + n / 8]) >> (7 - n % 8)) & 1u);
  return value;
}

// Where the audio data of the mono layer III frame at at ends, counted from at: its side
// information's part2_3_length over its granules, less what main_data_begin puts in the frames
// before. The frame's start when none of its data lies in it.
std::size_t AudioDataEnd(const std::string& bytes, std::size_t at)
{
  const bool mpeg1 = (static_cast<unsigned char>(bytes[at + 1]) & 0x08) != 0;
  const bool crc = (bytes[at + 1] & 1) == 0;
  const std::size_t side = at + 4 + (crc ? 2 : 0);
  const std::size_t sideBytes = mpeg1 ? 17 : 9;
  const unsigned begin = Bits(bytes, side, 0, mpeg1 ? 9 : 8);
  // Mono: main_data_begin, the private bits (and MPEG-1's scale factor selection), then each
  // granule's fields, part2_3_length first.
  const unsigned first = mpeg1 ? 9 + 5 + 4 : 8 + 1;
  const unsigned stride = mpeg1 ? 59 : 63;
  unsigned bits = 0;
  for (unsigned granule = 0; granule < (mpeg1 ? 2u : 1u); ++granule)
    bits += Bits(bytes, side, first + granule * stride, 12);
  const std::size_t data = (bits + 7) / 8;
  return side + sideBytes + (data > begin ? data - begin : 0) - at;
}

// The LAME tag's encoder delay in the first frame.
std::size_t LameDelay(const std::string& frame)
{
  const std::size_t lame = frame.find("LAME");
  if (lame == std::string::npos || lame + 24 > frame.size())
    return 0;
  return (static_cast<unsigned char>(frame[lame + 21]) << 4) | (static_cast<unsigned char>(frame[lame + 22]) >> 4);
}

class MpegBoundaryTest : public ::testing::Test
{
protected:
  struct SStream
  {
    const char* name;
    int rate;
    std::size_t samples; // of a frame
  };
  static constexpr SStream kStreams[] = {{"MPEG-1", 44100, 1152}, {"MPEG-2", 22050, 576}};

  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  std::vector<std::string> Sweep(const SStream& stream, bool busy = false)
  {
    const std::string name = std::string("sweep-") + std::to_string(stream.rate) + (busy ? "-busy" : "") + ".mp3";
    if (!WriteSweep(File(name), stream.rate, 1.5, busy))
      return {};
    return Frames(ReadFile(File(name)));
  }

  SMpegStream Walk(const std::string& bytes)
  {
    WriteFile(File("walked.mp3"), bytes);
    const int fd = ::open(File("walked.mp3").c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    const SMpegStream stream = ReadMpegStream(fd, bytes.size());
    ::close(fd);
    return stream;
  }

  struct SRendered
  {
    ZentuTest::SProgramRun run;
    std::vector<float> samples;
  };
  SRendered Render(const std::string& bytes)
  {
    WriteFile(File("in.mp3"), bytes);
    std::filesystem::remove(File("out.wav"));
    SRendered rendered{ZentuTest::RunHostProgram({"-q", "-i", File("in.mp3"), "-o", File("out.wav")}), {}};
    if (rendered.run.code == kExitOK)
    {
      SF_INFO info{};
      rendered.samples = ZentuTest::ReadInterleaved(File("out.wav"), info);
    }
    return rendered;
  }

  ZentuTest::CTempFolder folder{"wavelorn-mpeg-edge-"};
};

// Zeros from a place in a frame through the whole frame after it: where they start at or past the
// end of the frame's own audio data, the frame is kept and the gap starts at its end; a byte
// before, it is lost with the gap from its start. The render says the damage a frame later for
// the kept frame, and what it renders before is the clean decode's.
TEST_F(MpegBoundaryTest, ZerosAtTheEndOfAFramesAudioDataKeepItAndABeforeLoseIt)
{
  for (const SStream& stream : kStreams)
  {
    SCOPED_TRACE(stream.name);
    const std::vector<std::string> frames = Sweep(stream, true);
    ASSERT_GT(frames.size(), 20u) << "the audio library here does not write MP3";
    std::string whole;
    for (const std::string& frame : frames)
      whole += frame;
    const std::vector<float> clean = Render(whole).samples;
    ASSERT_FALSE(clean.empty());

    // A frame in the middle whose audio data ends inside it, away from both its ends, on a byte
    // other than zero (zeros of its own would stand for the damage's).
    std::size_t k = frames.size() / 2;
    std::size_t dataEnd = 0;
    for (; k + 2 < frames.size(); ++k)
    {
      dataEnd = AudioDataEnd(frames[k], 0);
      if (dataEnd > 40 && dataEnd + 2 < frames[k].size() && frames[k][dataEnd - 1] != 0)
        break;
    }
    ASSERT_LT(k + 2, frames.size()) << "no frame's audio data ends inside it";
    std::size_t start = 0;
    for (std::size_t n = 0; n < k; ++n)
      start += frames[n].size();
    const std::size_t end = start + frames[k].size();
    const std::size_t next = end + frames[k + 1].size();

    std::int64_t keptAt = -1;
    std::int64_t lostAt = -1;
    for (const int shift : {-1, 0, 1})
    {
      SCOPED_TRACE("zeros from the data's end " + std::to_string(shift));
      const bool kept = shift >= 0;
      std::string bytes = whole;
      const std::size_t from = start + dataEnd + static_cast<std::size_t>(static_cast<long>(shift));
      std::fill(bytes.begin() + static_cast<long>(from), bytes.begin() + static_cast<long>(next), '\0');

      const SMpegStream walked = Walk(bytes);
      ASSERT_EQ(walked.gaps.size(), 1u);
      EXPECT_EQ(walked.gaps[0].at, kept ? end : start);
      EXPECT_EQ(walked.gaps[0].at + walked.gaps[0].bytes, next);
      EXPECT_EQ(walked.firstFrames, kept ? k + 1 : k);

      const SRendered rendered = Render(bytes);
      ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
      const std::int64_t at = After(rendered.run.err, "is damaged at frame ");
      ASSERT_GT(at, 0) << rendered.run.err;
      EXPECT_GE(FirstDifference(rendered.samples, clean, 1), at);
      (kept ? keptAt : lostAt) = at;
    }
    EXPECT_EQ(keptAt - lostAt, static_cast<std::int64_t>(stream.samples));
  }
}

// Whole frames zeroed early in a stream whose LAME tag gives the delay: the first part keeps what
// the delay leaves of it, and every sample after the gap stands where the clean decode has it,
// less the frames lost, whether or not the frames before the gap held more than the delay.
TEST_F(MpegBoundaryTest, AfterEarlyDamageTheSamplesStandWhereTheCleanDecodeHasThem)
{
  for (const SStream& stream : kStreams)
  {
    const std::vector<std::string> frames = Sweep(stream);
    ASSERT_GT(frames.size(), 20u) << "the audio library here does not write MP3";
    const std::size_t delay = LameDelay(frames[0]) + kDecoderDelay;
    ASSERT_GT(delay, kDecoderDelay) << "the first frame holds no LAME tag";
    std::string whole;
    for (const std::string& frame : frames)
      whole += frame;
    const std::vector<float> clean = Render(whole).samples;
    ASSERT_FALSE(clean.empty());
    const std::size_t s = stream.samples;
    // The first frames lost, and how many.
    for (const auto& [first, lost] : {std::pair<std::size_t, std::size_t>{2, 1}, {2, 2}, {3, 1}, {4, 2}})
    {
      SCOPED_TRACE(std::string(stream.name) + ": frames " + std::to_string(first) + " on, " + std::to_string(lost) +
                   " zeroed");
      // The frame before the zeros ends on a byte other than zero: it is kept whole.
      ASSERT_NE(frames[first - 1].back(), '\0');
      std::string bytes;
      for (std::size_t n = 0; n < frames.size(); ++n)
        bytes += n >= first && n < first + lost ? std::string(frames[n].size(), '\0') : frames[n];
      const SRendered rendered = Render(bytes);
      ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;

      // The frame that counts the others holds no audio; the delay is cut from the whole's start.
      const std::size_t before = (first - 1) * s;
      const std::size_t firstPart = before > delay ? before - delay : 0;
      const std::size_t resumes = (first - 1 + lost) * s;
      const std::size_t cleanAt = resumes > delay ? resumes - delay : 0;
      ASSERT_GE(cleanAt, firstPart);
      const std::size_t shift = cleanAt - firstPart;
      EXPECT_EQ(rendered.samples.size() + shift, clean.size());
      ASSERT_GE(FirstDifference(rendered.samples, clean, 1), static_cast<std::int64_t>(firstPart));
      // Past the frames the decoder needs to start anew on (its reservoir of bits lost in the gap).
      float most = 0.0f;
      for (std::size_t n = rendered.samples.size() / 2; n < rendered.samples.size(); ++n)
        most = std::max(most, std::fabs(rendered.samples[n] - clean[n + shift]));
      EXPECT_LT(most, 1e-5f);
    }
  }
}

} // namespace
