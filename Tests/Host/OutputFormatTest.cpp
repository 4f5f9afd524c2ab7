// The output file's form: sizes past what a header counts, encodings an output type cannot
// write, precision kept and samples clipped.

#include "Output/AudioSink.h"
#include "FifoReader.h"
#include "HostOptions.h"
#include "ProgramRun.h"

#include "Support/Eventually.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CFifoReader;
using ZentuTest::CTempFolder;
using ZentuTest::ReadInterleaved;
using ZentuTest::RunHostProgram;
using SRun = ZentuTest::SProgramRun;

const char* const kOutputTypes[] = {"wav", "aiff", "au", "caf", "flac", "ogg"};

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

// Writes interleaved samples as format; false when the library here cannot write it.
bool WriteAudio(const std::string& path, const std::vector<float>& samples, int channels, int rate, int format)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  if (!sf_format_check(&info))
    return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

// A sine of the peak in every channel.
std::vector<float> Sine(int channels, int frames, double peak, int rate = 48000)
{
  std::vector<float> samples(static_cast<std::size_t>(channels * frames));
  for (int n = 0; n < frames; ++n)
    for (int c = 0; c < channels; ++c)
      samples[static_cast<std::size_t>(n * channels + c)] =
          static_cast<float>(peak * std::sin(2.0 * M_PI * 441.0 * (n + 7 * c) / rate));
  return samples;
}

// The frames a reader gets to the end, whatever the header announces (a stream's FLAC: none).
std::int64_t FramesReadBack(const std::string& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return -1;
  std::vector<float> block(static_cast<std::size_t>(4096 * info.channels));
  std::int64_t frames = 0;
  for (sf_count_t got; (got = sf_readf_float(file, block.data(), 4096)) > 0;)
    frames += got;
  sf_close(file);
  return frames;
}

std::string Head(const std::string& path, std::size_t bytes)
{
  return ZentuTest::ReadFile(path).substr(0, bytes);
}

// The limit of 32-bit sized files lowered while it lives.
class CLoweredLimit
{
public:
  explicit CLoweredLimit(std::int64_t bytes) { CFileSink::SetSizeLimit(bytes); }
  ~CLoweredLimit() { CFileSink::SetSizeLimit(0); }
  CLoweredLimit(const CLoweredLimit&) = delete;
  CLoweredLimit& operator=(const CLoweredLimit&) = delete;
};

class OutputFormatTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-output-"};
};

SF_INFO Info(int format, int channels, int rate)
{
  SF_INFO info{};
  info.format = format;
  info.channels = channels;
  info.samplerate = rate;
  return info;
}

// The choice is taken from the length before anything is written: the 3800 s of 24-bit stereo
// at 192 kHz that wrapped the WAV header come to the very bytes its wrapped file had.
TEST(OutputSizeChoice, EachTypeByItsLength)
{
  constexpr std::int64_t kLong = 729600000;
  EXPECT_EQ(ExpectedBytes(Info(SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 192000), kLong), 4377600044);
  EXPECT_EQ(ExpectedBytes(Info(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000), 0), 44);
  EXPECT_EQ(ExpectedBytes(Info(SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000), 3), 48);
  // A block encoding is not counted short.
  EXPECT_GE(ExpectedBytes(Info(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 48000), kLong), kLong);

  struct SCase
  {
    int format;
    std::int64_t frames;
    ESizeChoice choice;
  };
  const SCase cases[] = {
      {SF_FORMAT_WAV | SF_FORMAT_PCM_24, kLong, ESizeChoice::kRF64},
      {SF_FORMAT_WAV | SF_FORMAT_FLOAT, kLong, ESizeChoice::kRF64},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1073741814, ESizeChoice::kAsIs}, // the last frame that fits
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1073741815, ESizeChoice::kRF64},
      {SF_FORMAT_WAV | SF_FORMAT_PCM_16, -1, ESizeChoice::kGrowingRF64},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, kLong, ESizeChoice::kRefused},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, kLong, ESizeChoice::kAsIs},
      {SF_FORMAT_AIFF | SF_FORMAT_PCM_16, -1, ESizeChoice::kAsIs}, // refused as it passes
      {SF_FORMAT_AU | SF_FORMAT_PCM_24, kLong, ESizeChoice::kAsIs},
      {SF_FORMAT_CAF | SF_FORMAT_PCM_24, kLong, ESizeChoice::kAsIs},
      {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, kLong, ESizeChoice::kAsIs},
      {SF_FORMAT_OGG | SF_FORMAT_VORBIS, kLong, ESizeChoice::kAsIs},
  };
  for (const SCase& test : cases)
  {
    const std::int64_t bytes = test.frames < 0 ? -1 : ExpectedBytes(Info(test.format, 2, 192000), test.frames);
    EXPECT_EQ(ChooseForSize(test.format & SF_FORMAT_TYPEMASK, bytes), test.choice)
        << std::hex << test.format << std::dec << " " << test.frames << " frames, " << bytes << " bytes";
  }
}

// With the limit lowered below a second of audio, each output type is run as a user runs it.
TEST_F(OutputFormatTest, AnOutputPastItsSizeLimitIsWrittenOrRefusedByItsType)
{
  const std::vector<float> audio = Sine(2, 48000, 0.5);
  ASSERT_TRUE(WriteAudio(File("in.wav"), audio, 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  const CLoweredLimit lowered(64 * 1024);
  for (const char* type : kOutputTypes)
  {
    const std::string output = File(std::string("out.") + type);
    ZentuTest::WriteFile(output, "kept");
    const SRun run = RunHostProgram({"-i", File("in.wav"), "-o", output});
    SCOPED_TRACE(type);
    if (std::string(type) == "aiff")
    {
      EXPECT_EQ(run.code, kExitFile);
      EXPECT_TRUE(Contains(run.err, "out.aiff': its 48000 frames take 192054 bytes, past the 4 GiB an AIFF file "
                                    "holds; write it as .wav, .caf, .au or .flac\n"))
          << run.err;
      EXPECT_EQ(ZentuTest::ReadFile(output), "kept");
      continue;
    }
    ASSERT_EQ(run.code, kExitOK) << run.err;
    SF_INFO info{};
    const std::vector<float> back = ReadInterleaved(output, info);
    EXPECT_EQ(info.frames, 48000);
    EXPECT_EQ(back.size(), audio.size());
    const bool wav = std::string(type) == "wav";
    EXPECT_EQ(Head(output, 4) == "RF64", wav);
    EXPECT_EQ(Contains(run.out, "(RF64, as its 192"), wav) << run.out;
  }
}

// An input's tags, carried into the output, push it past its limit where its audio alone does not:
// a WAV is RF64 from the start and whole, an AIFF refused before anything is written.
TEST_F(OutputFormatTest, TheTagsCountTowardsAnOutputsLimit)
{
  const std::vector<float> audio = Sine(2, 48000, 0.5);
  SF_INFO in = Info(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 48000);
  SNDFILE* file = sf_open(File("tagged.wav").c_str(), SFM_WRITE, &in);
  ASSERT_NE(file, nullptr);
  // Each within the 2 KB the library reads of a WAV's text.
  const std::string title(1000, 't');
  const std::string comment(2000, 'c');
  sf_set_string(file, SF_STR_TITLE, title.c_str());
  sf_set_string(file, SF_STR_COMMENT, comment.c_str());
  sf_writef_float(file, audio.data(), 48000);
  ASSERT_EQ(sf_close(file), 0);
  for (const char* type : {"wav", "aiff"})
  {
    SCOPED_TRACE(type);
    const std::string output = File(std::string("out.") + type);
    ZentuTest::WriteFile(output, "kept");
    // Room for the audio and a third of the tags.
    const std::int64_t untagged = ExpectedBytes(Info(ContainerOf(output) | SF_FORMAT_PCM_16, 2, 48000), 48000);
    ASSERT_GT(untagged, 192000);
    const CLoweredLimit lowered(untagged + 1100);
    const SRun run = RunHostProgram({"-i", File("tagged.wav"), "-o", output});
    if (std::string(type) == "aiff")
    {
      EXPECT_EQ(run.code, kExitFile);
      EXPECT_TRUE(Contains(run.err, "out.aiff': its 48000 frames take ")) << run.err;
      EXPECT_EQ(ZentuTest::ReadFile(output), "kept");
      continue;
    }
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(Head(output, 4), "RF64");
    EXPECT_TRUE(Contains(run.out, "(RF64, as its ")) << run.out;
    EXPECT_EQ(FramesReadBack(output), 48000);
    SNDFILE* back = sf_open(output.c_str(), SFM_READ, &in);
    ASSERT_NE(back, nullptr);
    const char* kept = sf_get_string(back, SF_STR_COMMENT);
    EXPECT_EQ(kept != nullptr ? std::string(kept) : "", comment);
    sf_close(back);
  }
}

// Below the limit a WAV keeps the bytes of the plain writer, and says nothing of RF64.
TEST_F(OutputFormatTest, AWAVBelowItsLimitIsPlainWAV)
{
  const std::vector<float> audio = Sine(2, 4800, 0.5);
  ASSERT_TRUE(WriteAudio(File("in.wav"), audio, 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  const SRun run = RunHostProgram({"-i", File("in.wav"), "-o", File("out.wav")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(ZentuTest::ReadFile(File("out.wav")), ZentuTest::ReadFile(File("in.wav")));
  EXPECT_FALSE(Contains(run.out, "RF64")) << run.out;
}

// A length unknown when the file is opened: a WAV grows as RF64 (turned back into WAV at its
// end below 4 GiB); another sized in 32 bits fails the write that passes its limit, as does one
// whose length was misjudged.
TEST_F(OutputFormatTest, AFileOfUnknownLengthStopsAtItsLimit)
{
  struct SCase
  {
    const char* name;
    std::int64_t declared;
    bool fails;
    const char* types;
  };
  const SCase cases[] = {
      {"grown.wav", -1, false, ""},
      {"grown.aiff", -1, true, ".wav, .caf, .au or .flac"},
      {"misjudged.wav", 100, true, ".caf, .au or .flac"},
      {"grown.au", -1, false, ""},
      {"grown.caf", -1, false, ""},
  };
  const CLoweredLimit lowered(64 * 1024);
  const std::vector<float> left(4096, 0.25f);
  const std::vector<float> right(4096, -0.25f);
  const float* const channels[] = {left.data(), right.data()};
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    CFileSink sink;
    std::string error;
    ASSERT_TRUE(sink.Open(File(test.name), ContainerOf(test.name), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16,
                          test.declared, error))
        << error;
    int blocks = 0;
    bool written = true;
    while (written && blocks < 16)
    {
      written = sink.Write(channels, 4096);
      blocks += written ? 1 : 0;
    }
    EXPECT_EQ(!written, test.fails);
    if (test.fails)
    {
      EXPECT_LE(blocks * 4096 * 4, 64 * 1024);
      EXPECT_TRUE(Contains(sink.GetError(), std::string("4 GiB")));
      EXPECT_TRUE(Contains(sink.GetError(), std::string("write it as ") + test.types)) << sink.GetError();
      continue;
    }
    ASSERT_TRUE(sink.Close()) << sink.GetError();
    SF_INFO info{};
    ReadInterleaved(File(test.name), info);
    EXPECT_EQ(info.frames, 16 * 4096);
    EXPECT_EQ(sink.DescribeRF64(), "");
  }
}

// A FIFO takes what the audio library writes as a stream: no type whose header must be
// rewritten at the end, and AU with its size left unknown, which no length passes.
TEST_F(OutputFormatTest, AFIFOOutputTakesOnlyTypesWithoutASizeToRewrite)
{
  ASSERT_TRUE(WriteAudio(File("in.wav"), Sine(2, 4800, 0.5), 2, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
  for (const char* type : kOutputTypes)
  {
    SCOPED_TRACE(type);
    CFifoReader reader(File(std::string("fifo.") + type));
    ASSERT_TRUE(reader.IsMade());
    const SRun run = RunHostProgram({"-q", "-i", File("in.wav"), "-o", File(std::string("fifo.") + type)});
    const std::string bytes = reader.Take();
    const std::string name(type);
    if (name == "wav" || name == "aiff" || name == "caf")
    {
      EXPECT_EQ(run.code, kExitFile);
      EXPECT_TRUE(Contains(run.err, "a FIFO takes .au, .flac or .ogg")) << run.err;
      continue;
    }
    ASSERT_EQ(run.code, kExitOK) << run.err;
    ZentuTest::WriteFile(File(std::string("read.") + type), bytes);
    EXPECT_EQ(FramesReadBack(File(std::string("read.") + type)), 4800);
    if (name == "au")
    {
      EXPECT_EQ(bytes.substr(8, 4), std::string(4, '\xFF'));
    }
  }
}

struct SEncoding
{
  const char* name;
  int format;
};

// Every encoding the library here writes, so reads.
const SEncoding kEncodings[] = {
    {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},      {"s8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},
    {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},      {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
    {"32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32},      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
    {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE},  {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW},
    {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW},      {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM},
    {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM},    {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610},
    {"g721.au", SF_FORMAT_AU | SF_FORMAT_G721_32},     {"g723-24.au", SF_FORMAT_AU | SF_FORMAT_G723_24},
    {"g723-40.au", SF_FORMAT_AU | SF_FORMAT_G723_40},  {"nms.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_16},
    {"16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},    {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {"opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS},      {"alac16.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16},
    {"alac32.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_32}, {"l3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

// An encoding an output type cannot write falls back to the type's usual form, whether the
// format check or the encoder refuses it.
TEST_F(OutputFormatTest, EveryReadableEncodingRendersToEveryOutputType)
{
  const int frames = 4800;
  for (const SEncoding& encoding : kEncodings)
  {
    SCOPED_TRACE(encoding.name);
    const std::string input = File(encoding.name);
    ASSERT_TRUE(WriteAudio(input, Sine(1, frames, 0.5), 1, 48000, encoding.format))
        << "the audio library here does not write it";
    SF_INFO in{};
    ReadInterleaved(input, in);
    for (const char* type : kOutputTypes)
    {
      const std::string output = File(std::string("out-") + encoding.name + "." + type);
      const SRun run = RunHostProgram({"-q", "-i", input, "-o", output});
      EXPECT_EQ(run.code, kExitOK) << type << ": " << run.err;
      // Nor is a whole input, MP3's of an estimated length among them, said to be cut short.
      EXPECT_EQ(run.err, "") << type;
      // Far below 4 GiB a WAV is a plain one, whatever its input's length was known as.
      if (std::string(type) == "wav")
      {
        EXPECT_EQ(ZentuTest::ReadFile(output).substr(12, 4), "fmt ") << encoding.name;
      }
      SF_INFO info{};
      ReadInterleaved(output, info);
      EXPECT_GT(info.frames, 0) << type;
    }
  }
}

// Floats and 32-bit integers keep 24 bits in FLAC, and a note says so; what FLAC holds as it is
// goes unsaid.
TEST_F(OutputFormatTest, FLACKeepsTwentyFourBitsOfDeeperSources)
{
  struct SCase
  {
    const char* name;
    int format;
    int written;
    const char* note;
  };
  const SCase cases[] = {
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, SF_FORMAT_PCM_24,
       "holds 32-bit floats; the output is written "
       "as 24-bit integers, the most FLAC stores"},
      {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE, SF_FORMAT_PCM_24,
       "holds 64-bit floats; the output is written "
       "as 24-bit integers, the most FLAC stores"},
      {"32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, SF_FORMAT_PCM_24,
       "holds 32-bit integers; the output is written "
       "as 24-bit integers, the most FLAC stores"},
      {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_PCM_16, nullptr},
      {"24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_PCM_24, nullptr},
  };
  const std::vector<float> sweep = Sine(2, 4800, 0.9);
  for (const SCase& test : cases)
  {
    SCOPED_TRACE(test.name);
    ASSERT_TRUE(WriteAudio(File(test.name), sweep, 2, 48000, test.format));
    SF_INFO in{};
    const std::vector<float> source = ReadInterleaved(File(test.name), in);
    const std::string output = File(std::string(test.name) + ".flac");
    const SRun run = RunHostProgram({"-i", File(test.name), "-o", output});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(Contains(run.err, "FLAC"), test.note != nullptr) << run.err;
    if (test.note != nullptr)
    {
      EXPECT_TRUE(Contains(run.err, std::string(test.name) + "' " + test.note + "\n")) << run.err;
    }
    SF_INFO info{};
    const std::vector<float> back = ReadInterleaved(output, info);
    EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, test.written);
    ASSERT_EQ(back.size(), source.size());
    const double step = test.written == SF_FORMAT_PCM_24 ? 1.0 / (1 << 23) : 1.0 / (1 << 15);
    for (std::size_t n = 0; n < back.size(); ++n)
      ASSERT_NEAR(back[n], source[n], step) << n;
  }
  // Notes are for a run that is not quiet.
  EXPECT_EQ(RunHostProgram({"-q", "-i", File("float.wav"), "-o", File("quiet.flac")}).err, "");
}

// Samples beyond full scale are held at it in every integer encoding and counted; 1.0 itself
// is full scale, NaN is not beyond it.
TEST_F(OutputFormatTest, IntegerOutputsClipAndCountWhatPassesFullScale)
{
  const SEncoding encodings[] = {
      {"16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},     {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
      {"s8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8},   {"32.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_32},
      {"ulaw.au", SF_FORMAT_AU | SF_FORMAT_ULAW},       {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW},
      {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM}, {"16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
  };
  // Held long enough for an ADPCM's step to reach them.
  std::vector<float> samples;
  for (const float value : {0.5f, 1.0f, -1.0f, 1.5f, -3.0f, 0.0f})
    samples.insert(samples.end(), 200, value);
  const float* const channels[] = {samples.data()};
  for (const SEncoding& encoding : encodings)
  {
    SCOPED_TRACE(encoding.name);
    const bool integer = (encoding.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT;
    CFileSink sink;
    std::string error;
    ASSERT_TRUE(sink.Open(File(encoding.name), encoding.format & SF_FORMAT_TYPEMASK, 1, 48000, encoding.format,
                          static_cast<std::int64_t>(samples.size()), error))
        << error;
    // In two writes: the first clipped frame is counted across them.
    ASSERT_TRUE(sink.Write(channels, 500));
    const float* const rest[] = {samples.data() + 500};
    ASSERT_TRUE(sink.Write(rest, 700));
    ASSERT_TRUE(sink.Close()) << sink.GetError();
    EXPECT_EQ(sink.GetClipped(), integer ? 400 : 0);
    EXPECT_EQ(sink.GetFirstClippedFrame(), integer ? 600 : -1);
    SF_INFO info{};
    const std::vector<float> back = ReadInterleaved(File(encoding.name), info);
    // An ADPCM fills its last block.
    ASSERT_GE(back.size(), samples.size());
    // The end of each held stretch, after an ADPCM's step settled.
    for (std::size_t held = 0; held < 6; ++held)
    {
      const float got = back[held * 200 + 190];
      const float wanted = integer ? std::max(-1.0f, std::min(1.0f, samples[held * 200])) : samples[held * 200];
      EXPECT_NEAR(got, wanted, 0.07f) << held;
    }
  }
}

// A user hears once how much was clipped and where it began, also with -q; a float output keeps
// it all and says nothing.
TEST_F(OutputFormatTest, ClippingIsSaidOnceWithItsCountAndFirstTime)
{
  std::vector<float> hot = Sine(2, 48000, 0.5);
  for (std::size_t n = 2 * 24000; n < 2 * 24010; ++n)
    hot[n] = n % 2 == 0 ? 1.5f : -1.25f;
  ASSERT_TRUE(WriteAudio(File("hot.wav"), hot, 2, 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT));
  const std::string said =
      "warning: 20 samples beyond full scale clipped in '" + File("hot.flac") + "' (the first at 0.500 s)\n";
  for (const bool quiet : {false, true})
  {
    std::vector<std::string> arguments = {"-i", File("hot.wav"), "-o", File("hot.flac")};
    if (quiet)
      arguments.insert(arguments.begin(), "-q");
    const SRun run = RunHostProgram(arguments);
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_TRUE(Contains(run.err, said)) << run.err;
    EXPECT_EQ(run.err.find("beyond full scale"), run.err.rfind("beyond full scale"));
  }
  SF_INFO info{};
  const std::vector<float> flac = ReadInterleaved(File("hot.flac"), info);
  EXPECT_NEAR(flac[2 * 24000], 1.0f, 1e-6f);
  EXPECT_NEAR(flac[2 * 24000 + 1], -1.0f, 1e-6f);

  const SRun kept = RunHostProgram({"-i", File("hot.wav"), "-o", File("hot.wav.caf")});
  ASSERT_EQ(kept.code, kExitOK) << kept.err;
  EXPECT_FALSE(Contains(kept.err, "full scale")) << kept.err;
  EXPECT_EQ(ReadInterleaved(File("hot.wav.caf"), info), hot);
}

} // namespace

namespace {

// What an output type takes is said where --output is explained, whatever the line breaks.
TEST(OutputHelp, TheOutputOptionSaysWhatEachTypeTakes)
{
  std::string help;
  for (const char c : UsageText("wavelorn-host", "m.dpm"))
    if (!std::isspace(static_cast<unsigned char>(c)) || (!help.empty() && help.back() != ' '))
      help += std::isspace(static_cast<unsigned char>(c)) ? ' ' : c;
  const std::size_t from = help.find("-o, --output");
  const std::size_t to = help.find("-m, --module");
  ASSERT_LT(from, to);
  const std::string output = help.substr(from, to - from);
  for (const char* words :
       {"a WAV past 4 GiB is written as RF64", "an AIFF cannot pass 4 GiB", "a FIFO takes .au, .flac or .ogg",
        "samples beyond full scale are clipped in integer files", "FLAC keeps at most 24 bits"})
    EXPECT_TRUE(Contains(output, words)) << words << "\n" << output;
}

} // namespace
