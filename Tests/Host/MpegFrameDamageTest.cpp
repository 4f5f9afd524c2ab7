// MP3 streams as the audio library writes them (a Xing and a LAME tag in their first frame, and
// the same without that frame), alone and in a WAV, with the damage ordinary files meet: a frame
// header whose bit rate was lost (its index 0, which the decoder takes for a free bit rate) and
// a run of zeros from inside a header; and MP3, Vorbis and Opus files cut while the host reads
// them. What the bytes hold is rendered to the end, a pipe gives what the name gives, and one
// warning says what was lost, and where, in the words the other formats use.

#include "HostOptions.h"
#include "HostProcess.h"
#include "MpegSweep.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "StreamedRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::FirstDifference;
using ZentuTest::Frames;
using ZentuTest::Occurrences;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;

class MpegFrameDamageTest : public ::testing::Test
{
protected:
  struct SRendered
  {
    ZentuTest::SProgramRun run;
    std::vector<float> samples;
  };

  // The render of bytes by the name given, or piped (read whole first, as a pipe is).
  SRendered Render(const std::string& name, const std::string& bytes, bool piped = false)
  {
    std::filesystem::remove(File("out.wav"));
    SRendered rendered;
    if (piped)
      rendered.run = ZentuTest::RunWithStreamedInput(folder.Path(), bytes, File("out.wav"));
    else
    {
      WriteFile(File(name), bytes);
      rendered.run = ZentuTest::RunHostProgram({"-q", "-i", File(name), "-o", File("out.wav")});
    }
    if (rendered.run.code == kExitOK)
    {
      SF_INFO info{};
      rendered.samples = ZentuTest::ReadInterleaved(File("out.wav"), info);
    }
    return rendered;
  }

  // seconds of a stereo tone over noise as the library writes the type, in mode's bit rates
  // where it is MP3; empty where it does not write it.
  std::string Written(const std::string& name, int format, int rate, double seconds, int mode = -1, double level = -1)
  {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* file = sf_open(File(name).c_str(), SFM_WRITE, &info);
    if (file == nullptr)
      return {};
    if (mode >= 0)
      sf_command(file, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    if (level >= 0)
      sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<float> samples(2 * frames);
    std::minstd_rand random(11);
    std::uniform_real_distribution<float> noise(-0.1f, 0.1f);
    for (std::size_t n = 0; n < frames; ++n)
    {
      const double t = static_cast<double>(n) / rate;
      samples[2 * n] = static_cast<float>(0.4 * std::sin(2 * M_PI * (300 + 200 * t) * t)) + noise(random);
      samples[2 * n + 1] = static_cast<float>(0.3 * std::sin(2 * M_PI * 660 * t)) + noise(random);
    }
    const bool written =
        sf_writef_float(file, samples.data(), static_cast<sf_count_t>(frames)) == static_cast<sf_count_t>(frames);
    return sf_close(file) == 0 && written ? ReadFile(File(name)) : std::string();
  }

  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  ZentuTest::CTempFolder folder{"wavelorn-mpegframe-"};
};

// An MP3 stream as a row's damage takes it: its frames, the samples of one, whether its first
// counts the others (a Xing or Info tag, and LAME's delay after it).
struct SStream
{
  const char* name;
  std::string bytes;
  std::uint32_t channels;
  std::uint32_t rate;
  std::size_t frameSamples;
  bool constant; // of one bit rate
};

// The first frame from frame 50 on whose header, with the bit rate's second bit turned on, gives
// the bytes of it and the next frame (a bit rate doubled); 0 where none does.
std::size_t DoublingFrame(const std::vector<std::string>& frames)
{
  constexpr int kKilobits[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  for (std::size_t k = 50; k + 2 < frames.size(); ++k)
  {
    const auto byte = static_cast<unsigned char>(frames[k][2]);
    const int index = (byte >> 4) | 0x4;
    const std::size_t size = static_cast<std::size_t>(144000 * kKilobits[index] / 44100 + ((byte >> 1) & 1));
    if ((byte & 0x40) == 0 && size == frames[k].size() + frames[k + 1].size())
      return k;
  }
  return 0;
}

// The frame of the decode at which the audio of frame k of stream starts: the frame that counts
// the others holds none, and the decoder cuts the delay its LAME tag gives and its own 529.
std::int64_t AudioBefore(const std::vector<std::string>& frames, std::size_t k, std::size_t frameSamples)
{
  const std::string& first = frames.front();
  const bool tagged = first.find("Xing") != std::string::npos || first.find("Info") != std::string::npos;
  if (!tagged || k == 0)
    return static_cast<std::int64_t>(k * frameSamples);
  const std::size_t lame = first.find("LAME");
  const std::int64_t delay =
      lame == std::string::npos
          ? 0
          : (static_cast<unsigned char>(first[lame + 21]) << 4 | static_cast<unsigned char>(first[lame + 22]) >> 4) +
                529;
  return std::max<std::int64_t>(static_cast<std::int64_t>((k - 1) * frameSamples) - delay, 0);
}

// A header whose bit rate was lost, in one frame or two (the top half of its third byte cleared):
// its frame's length gives it back, and the whole stream decodes as the undamaged one does; the
// warning names the first place, no frame lost. Zeros from two bytes into a header over 4096
// bytes: the frames before it and those after the zeros are rendered to the stream's end, and the
// warning names where the zeros start and, where a LAME tag counts the audio, the frames lost.
TEST_F(MpegFrameDamageTest, AFrameHeaderWithoutItsBitRateIsReadPast)
{
  const std::string variable =
      Written("variable.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 6, SF_BITRATE_MODE_VARIABLE);
  const std::string constant =
      Written("constant.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 6, SF_BITRATE_MODE_CONSTANT);
  ASSERT_TRUE(ZentuTest::WriteSweep(File("sweep.mp3"), 22050, 6.0)) << "the audio library here does not write MP3";
  ASSERT_GT(variable.size(), 20000u);
  ASSERT_GT(constant.size(), 20000u);
  const std::vector<std::string> constantFrames = Frames(constant);
  ASSERT_GT(constantFrames.size(), 100u);
  const SStream streams[] = {
      {"variable rate", variable, 2, 44100, 1152, false},
      {"constant rate", constant, 2, 44100, 1152, true},
      {"constant rate without the frame that counts the others", constant.substr(constantFrames.front().size()), 2,
       44100, 1152, true},
      {"22.05 kHz sweep (MPEG-2)", ReadFile(File("sweep.mp3")), 1, 22050, 576, false},
  };
  enum class EHarm
  {
    kRateLost, // the frame's third header byte &= 0x0F
    kTwoLost,  // that, and the same in the frame 40 on
    kZeros,    // 4096 zeros from two bytes into the frame
    kRateUp,   // a bit of the bit rate turned on, which doubles it: the frame takes in the next
  };
  const struct
  {
    const char* name;
    EHarm damage;
    int frame; // of the stream's frames; from its end where negative
  } damages[] = {
      {"bit rate lost, the first frame", EHarm::kRateLost, 0},
      {"bit rate lost, frame 1", EHarm::kRateLost, 1},
      {"bit rate lost, frame 2", EHarm::kRateLost, 2},
      {"bit rate lost, a middle frame", EHarm::kRateLost, 100},
      {"bit rate lost, the last frame", EHarm::kRateLost, -1},
      {"bit rate lost in two frames", EHarm::kTwoLost, 60},
      {"zeros from inside a header", EHarm::kZeros, 80},
      {"bit rate doubled", EHarm::kRateUp, 0}, // the first such frame from frame 50 on
  };
  for (const SStream& stream : streams)
  {
    const std::vector<std::string> frames = Frames(stream.bytes);
    ASSERT_GT(frames.size(), 150u) << stream.name;
    for (const bool wrapped : {false, true})
    {
      const std::string name = wrapped ? "in.wav" : "in.mp3";
      const auto contained = [&](const std::string& bytes) {
        return wrapped ? ZentuTest::MpegWave(bytes, stream.channels, stream.rate) : bytes;
      };
      const SRendered clean = Render(name, contained(stream.bytes));
      ASSERT_EQ(clean.run.code, kExitOK) << stream.name << ": " << clean.run.err;
      ASSERT_EQ(clean.run.err, "") << stream.name;
      const auto cleanFrames = static_cast<std::int64_t>(clean.samples.size() / stream.channels);
      for (const auto& damage : damages)
      {
        std::size_t k = damage.frame < 0 ? frames.size() - 1 : static_cast<std::size_t>(damage.frame);
        SCOPED_TRACE(std::string(stream.name) + (wrapped ? ", in a WAV, " : ", alone, ") + damage.name);
        // Only a stream of one bit rate, or one whose frames are counted, tells a doubled rate from
        // the frames' own; a stream of the library's rates holds such a frame.
        if (damage.damage == EHarm::kRateUp && (!stream.constant || (k = DoublingFrame(frames)) == 0))
        {
          EXPECT_FALSE(stream.constant);
          continue;
        }
        std::size_t at = 0;
        for (std::size_t n = 0; n < k; ++n)
          at += frames[n].size();
        std::string bytes = stream.bytes;
        if (damage.damage == EHarm::kZeros)
          bytes.replace(at + 2, 4096, 4096, '\0');
        else if (damage.damage == EHarm::kRateUp)
          bytes[at + 2] = static_cast<char>(bytes[at + 2] ^ 0x40);
        else
          bytes[at + 2] = static_cast<char>(bytes[at + 2] & 0x0F);
        if (damage.damage == EHarm::kTwoLost)
        {
          std::size_t later = at;
          for (std::size_t n = k; n < k + 40; ++n)
            later += frames[n].size();
          bytes[later + 2] = static_cast<char>(bytes[later + 2] & 0x0F);
        }
        const SRendered rendered = Render(name, contained(bytes));
        ASSERT_EQ(rendered.run.code, kExitOK) << rendered.run.err;
        const std::string& err = rendered.run.err;
        const auto done = static_cast<std::int64_t>(rendered.samples.size() / stream.channels);
        const std::int64_t place = AudioBefore(frames, k, stream.frameSamples);
        const std::string said =
            "wavelorn-host: warning: '" + File(name) + "' is damaged at frame " + std::to_string(place) +
            (damage.damage == EHarm::kTwoLost ? " and in 1 more place" : "") +
            "; the decoder went on past the damage, and " + std::to_string(done) + " frames are rendered";
        if (damage.damage != EHarm::kZeros)
        {
          EXPECT_EQ(err, said + " (no frame lost)\n");
          EXPECT_EQ(FirstDifference(rendered.samples, clean.samples, static_cast<int>(stream.channels)), cleanFrames);
          EXPECT_EQ(done, cleanFrames);
        }
        else
        {
          // The frames whose bytes the zeros took, and a few after them that drew on those bytes.
          std::size_t taken = k;
          for (std::size_t end = at; end < at + 2 + 4096; end += frames[taken++].size())
          {
          }
          const std::int64_t lost = cleanFrames - done;
          EXPECT_GE(lost, static_cast<std::int64_t>((taken - k - 1) * stream.frameSamples)) << err;
          EXPECT_LE(lost, static_cast<std::int64_t>((taken - k + 3) * stream.frameSamples)) << err;
          const bool counted = frames.front().find("LAME") != std::string::npos;
          EXPECT_EQ(err, said + (counted ? " (" + std::to_string(lost) + " frames lost)" : std::string()) + "\n");
          EXPECT_GE(FirstDifference(rendered.samples, clean.samples, static_cast<int>(stream.channels)), place);
        }
        const SRendered piped = Render(name, contained(bytes), true);
        EXPECT_EQ(piped.run.code, kExitOK);
        EXPECT_EQ(piped.samples, rendered.samples);
        EXPECT_EQ(piped.run.err, ZentuTest::Replaced(err, "'" + File(name) + "'", "'-'"));
      }
    }
  }
}

// An MP3 in a WAV whose first frames are zeros (a writer's padding cannot be told from them in a
// stream that does not count its frames): the frames after them are rendered as from the stream
// alone, and nothing is said of a cut.
TEST_F(MpegFrameDamageTest, AnMp3InAWavWhoseFirstFramesAreZerosIsReadAsItsStreamAlone)
{
  const std::string constant =
      Written("constant.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 6, SF_BITRATE_MODE_CONSTANT);
  const std::vector<std::string> frames = Frames(constant);
  ASSERT_GT(frames.size(), 100u) << "the audio library here does not write MP3";
  std::string stream = constant.substr(frames.front().size());
  stream.replace(0, 4096, 4096, '\0');
  const SRendered alone = Render("alone.mp3", stream);
  ASSERT_EQ(alone.run.code, kExitOK) << alone.run.err;
  ASSERT_GT(alone.samples.size(), 2u * 44100 * 5);
  const SRendered wrapped = Render("in.wav", ZentuTest::MpegWave(stream, 2, 44100));
  ASSERT_EQ(wrapped.run.code, kExitOK) << wrapped.run.err;
  EXPECT_EQ(wrapped.samples, alone.samples);
  EXPECT_EQ(wrapped.run.err, ZentuTest::Replaced(alone.run.err, "alone.mp3", "in.wav"));
}

// MP3, Vorbis and Opus files cut while the host reads them: the frames read are rendered, and the
// words are those of any file cut while it is read, not damage. The render goes to a FIFO whose
// reader cuts the input once the first bytes came: the pipe's buffer and the host's hold far less
// than the audio kept.
TEST_F(MpegFrameDamageTest, AFileCutWhileItIsReadIsSaidToBe)
{
  const std::string mp3 =
      Written("long.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 44100, 8, SF_BITRATE_MODE_CONSTANT);
  ASSERT_FALSE(mp3.empty()) << "the audio library here does not write MP3";
  // Its frames after the one that counts them, again and again: a stream of minutes, quickly made.
  const std::vector<std::string> frames = Frames(mp3);
  ASSERT_GT(frames.size(), 100u);
  std::string repeated;
  std::int64_t repeatedFrames = 0;
  while (repeated.size() < (std::size_t{3} << 20))
    for (std::size_t n = 1; n < frames.size(); ++n, repeatedFrames += 1152)
      repeated += frames[n];
  const struct
  {
    const char* name;
    const char* file;
    std::string bytes;
    std::int64_t frames;
  } rows[] = {
      {"MP3", "cut.mp3", repeated, repeatedFrames},
      {"MP3 in a WAV", "cut.wav", ZentuTest::MpegWave(repeated, 2, 44100), repeatedFrames},
      {"Vorbis", "cut.ogg", Written("long.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100, 40, -1, 0.0), 40 * 44100},
      {"Opus", "cut.opus", Written("long.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 40, -1, 0.0), 40 * 48000},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    ASSERT_GT(row.bytes.size(), std::size_t{2} << 20);
    const std::string path = File(row.file);
    WriteFile(path, row.bytes);
    const std::size_t kept = row.bytes.size() / 2 + 1001;
    const std::string output = File("out.au");
    std::filesystem::remove(output);
    const ZentuTest::SCutWhileRead cutRun = ZentuTest::RunHostCuttingItsInput(path, kept, output);
    const ZentuTest::SProgramRun& run = cutRun.run;
    const std::string& rendered = cutRun.rendered;
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_TRUE(cutRun.cut);
    // The frames in the AU file: its header's size, then samples of its encoding's bytes.
    ASSERT_GT(rendered.size(), 24u);
    const auto number = [&](std::size_t at) {
      return static_cast<std::size_t>(
          static_cast<unsigned char>(rendered[at]) << 24 | static_cast<unsigned char>(rendered[at + 1]) << 16 |
          static_cast<unsigned char>(rendered[at + 2]) << 8 | static_cast<unsigned char>(rendered[at + 3]));
    };
    const std::size_t encoding = number(12);
    const std::size_t sampleBytes = encoding == 3 ? 2 : encoding == 4 ? 3 : 4;
    const std::size_t held = (rendered.size() - number(4)) / (sampleBytes * number(20));
    EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
    EXPECT_EQ(run.err.find("damaged"), std::string::npos) << run.err;
    EXPECT_EQ(ZentuTest::After(run.err, "' ended after "), static_cast<std::int64_t>(held)) << run.err;
    EXPECT_NE(run.err.find(" frames (cut short while it was read?); only the audio read is rendered\n"),
              std::string::npos)
        << run.err;
    // About half the audio.
    EXPECT_GT(static_cast<std::int64_t>(held), row.frames / 3);
    EXPECT_LT(static_cast<std::int64_t>(held), row.frames * 2 / 3);
    std::filesystem::remove(output);
  }
}

} // namespace
