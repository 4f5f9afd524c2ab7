// What an output holds of its input's encoding: a lossy one's decoded audio kept whole, frames
// no more than were rendered, the same bytes on every run, and the input's tags.

#include "AudioFiles.h"
#include "AudioSink.h"
#include "FifoReader.h"
#include "HostOptions.h"
#include "ProgramRun.h"

#include "Support/Eventually.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::ReadInterleaved;
using ZentuTest::RunHostProgram;
using SRun = ZentuTest::SProgramRun;

const char* const kOutputTypes[] = {"wav", "aiff", "au", "caf", "flac", "ogg"};

bool Contains(const std::string& text, const std::string& part)
{
  return text.find(part) != std::string::npos;
}

using CTags = std::map<int, std::string>;

// Writes mono samples as format with tags; false when the library here cannot write it.
bool WriteAudio(const std::string& path, const std::vector<float>& samples, int rate, int format,
                const CTags& tags = {})
{
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = rate;
  info.format = format;
  if (!sf_format_check(&info))
    return false;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  for (const auto& tag : tags)
    sf_set_string(file, tag.first, tag.second.c_str());
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto frames = static_cast<sf_count_t>(samples.size());
  // VOX writes whole bytes: a frame more of an odd count.
  const bool written = sf_writef_float(file, samples.data(), frames) >= frames;
  return sf_close(file) == 0 && written;
}

// A tone under noise of a printed seed, an odd number of frames: what a codec's blocks do not
// divide, and what a lossy codec cannot take again unchanged.
std::vector<float> NoisyTone(int frames, int rate)
{
  const unsigned seed = 7;
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
  std::vector<float> samples(static_cast<std::size_t>(frames));
  for (int n = 0; n < frames; ++n)
    samples[static_cast<std::size_t>(n)] =
        static_cast<float>(0.4 * std::sin(2.0 * M_PI * 441.0 * n / rate)) + noise(random);
  return samples;
}

CTags ReadTags(const std::string& path)
{
  CTags tags;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return tags;
  for (const int kind : {SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST, SF_STR_COMMENT, SF_STR_DATE,
                         SF_STR_ALBUM, SF_STR_LICENSE, SF_STR_TRACKNUMBER, SF_STR_GENRE})
    if (const char* text = sf_get_string(file, kind))
      tags[kind] = text;
  sf_close(file);
  return tags;
}

class OutputEncodingTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-encoding-"};
};

struct SInput
{
  const char* name;
  int format;
  int rate;
  int frames = 12345;
  // The file holds the frames written, which the library reads on to the end of a block (a
  // WAV's fact chunk counts them); otherwise it holds what the library reads.
  bool counted = false;
};

// Every encoding the library here writes, so reads, in a container of an output type where one
// takes it; the headerless ones by the names they are known by.
const SInput kInputs[] = {
    {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000},
    {"s8.au", SF_FORMAT_AU | SF_FORMAT_PCM_S8, 48000},
    {"16.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000},
    {"24.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_24, 48000},
    {"32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 48000},
    {"float.au", SF_FORMAT_AU | SF_FORMAT_FLOAT, 48000},
    {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 48000},
    {"alaw.caf", SF_FORMAT_CAF | SF_FORMAT_ALAW, 48000},
    {"dwvw16.aiff", SF_FORMAT_AIFF | SF_FORMAT_DWVW_16, 48000},
    {"dwvw24.aiff", SF_FORMAT_AIFF | SF_FORMAT_DWVW_24, 48000},
    {"16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000},
    {"alac16.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_16, 48000},
    {"alac24.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_24, 48000},
    {"alac32.caf", SF_FORMAT_CAF | SF_FORMAT_ALAC_32, 48000},
    {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 48000},
    {"ima.aiff", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 48000},
    {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 48000, 12345, true},
    {"gsm.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 12345, true},
    {"gsm.aiff", SF_FORMAT_AIFF | SF_FORMAT_GSM610, 8000},
    {"raw.gsm", SF_FORMAT_RAW | SF_FORMAT_GSM610, 8000},
    {"nms16.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_16, 8000},
    {"nms24.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_24, 8000},
    {"nms32.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_32, 8000},
    {"adpcm.vox", SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, 8000},
    {"g721.au", SF_FORMAT_AU | SF_FORMAT_G721_32, 8000},
    {"g721.wav", SF_FORMAT_WAV | SF_FORMAT_G721_32, 8000},
    {"g723-24.au", SF_FORMAT_AU | SF_FORMAT_G723_24, 8000},
    {"g723-40.au", SF_FORMAT_AU | SF_FORMAT_G723_40, 8000},
    {"l3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000},
    {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000},
    {"opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
};

bool IsFloatDecoded(int subtype)
{
  return subtype == SF_FORMAT_MPEG_LAYER_III || subtype == SF_FORMAT_VORBIS || subtype == SF_FORMAT_OPUS;
}

// The note a run gives of an input's encoding in an output type; "" for none.
std::string NoteOf(const SInput& input, const std::string& path, const std::string& type)
{
  const int subtype = input.format & SF_FORMAT_SUBMASK;
  const char* lossy = LossyEncodingName(subtype);
  const std::string holds = "wavelorn-host: note: '" + path + "' holds ";
  if (type == "flac" && IsFloatDecoded(subtype))
    return holds + lossy +
           " audio, decoded as 32-bit floats; the output is written as 24-bit integers, the most FLAC stores\n";
  if (type == "flac" && (subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_ALAC_32))
    return holds + "32-bit integers; the output is written as 24-bit integers, the most FLAC stores\n";
  if (type == "flac" && subtype == SF_FORMAT_FLOAT)
    return holds + "32-bit floats; the output is written as 24-bit integers, the most FLAC stores\n";
  if (type == "ogg")
    return "";
  if (lossy != nullptr)
    return holds + lossy + " audio, which loses more each time it is encoded; the output holds what was rendered as " +
           (IsFloatDecoded(subtype) ? "32-bit floats" : "16-bit integers") + "\n";
  if (subtype == SF_FORMAT_PCM_32 || subtype == SF_FORMAT_ALAC_32)
    return holds + "32-bit integers; the plug-in processes 32-bit floats, so the output keeps 24 bits of each sample\n";
  return "";
}

// Each input rendered to each output type holds its decoded audio: every frame and no more,
// every sample exact where the type stores what it is given (to 24 bits for FLAC of floats;
// Ogg, all lossy, holds the frames). Lossy encodings are written as what keeps them, the others
// again as they are; a note names a lossy encoding, or the bits lost on the way.
TEST_F(OutputEncodingTest, EachEncodingIsWrittenAsWhatKeepsItsDecodedAudio)
{
  for (const SInput& input : kInputs)
  {
    SCOPED_TRACE(input.name);
    ASSERT_TRUE(WriteAudio(File(input.name), NoisyTone(input.frames, input.rate), input.rate, input.format))
        << "the audio library here does not write it";
    SF_INFO in{};
    std::vector<float> decoded = ReadInterleaved(File(input.name), in);
    ASSERT_GT(in.frames, 0);
    if (input.counted)
    {
      ASSERT_GE(in.frames, input.frames);
      in.frames = input.frames;
      decoded.resize(static_cast<std::size_t>(input.frames));
    }
    const int subtype = input.format & SF_FORMAT_SUBMASK;
    const bool lossy = LossyEncodingName(subtype) != nullptr;
    for (const std::string type : kOutputTypes)
    {
      SCOPED_TRACE(type);
      const std::string output = File(std::string(input.name) + "." + type);
      const SRun run = RunHostProgram({"-i", File(input.name), "-o", output});
      ASSERT_EQ(run.code, kExitOK) << run.err;
      const std::string note = NoteOf(input, File(input.name), type);
      EXPECT_EQ(Contains(run.err, "note:"), !note.empty()) << run.err;
      EXPECT_TRUE(Contains(run.err, note)) << run.err;
      SF_INFO out{};
      const std::vector<float> back = ReadInterleaved(output, out);
      EXPECT_EQ(out.frames, in.frames);
      const int written = out.format & SF_FORMAT_SUBMASK;
      // What its own type takes is written in it again where that keeps it.
      if (type == LowerExtension(input.name) && !lossy && subtype != SF_FORMAT_ALAC_32)
      {
        EXPECT_EQ(written, subtype);
      }
      // Ogg stores nothing but what loses: Opus stays Opus.
      if (type == "ogg")
      {
        EXPECT_EQ(written, subtype == SF_FORMAT_OPUS ? SF_FORMAT_OPUS : SF_FORMAT_VORBIS);
      }
      if (type == "flac" && IsFloatDecoded(subtype))
      {
        EXPECT_EQ(written, SF_FORMAT_PCM_24);
      }
      if (type == "ogg" || back.size() != decoded.size())
        continue;
      if (lossy && type != "flac")
      {
        EXPECT_EQ(written, IsFloatDecoded(subtype) ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_16);
      }
      const double step = written == SF_FORMAT_PCM_24 ? 1.0 / (1 << 23) : 0.0;
      std::size_t off = 0;
      std::size_t first = 0;
      for (std::size_t n = back.size(); n-- > 0;)
        if (std::fabs(back[n] - decoded[n]) > step)
        {
          ++off;
          first = n;
        }
      EXPECT_EQ(off, 0u) << "samples off of " << back.size() << ", the first " << first << ": " << back[first]
                         << " for " << decoded[first] << " written as " << std::hex << out.format;
    }
  }
}

// The frames of a source read to its end in blocks of count.
std::vector<float> ReadSource(CFileSource& source, int count)
{
  std::vector<float> all;
  std::vector<float> block(static_cast<std::size_t>(count));
  float* const channels[] = {block.data()};
  for (int got; (got = source.Read(channels, count)) > 0;)
    all.insert(all.end(), block.begin(), block.begin() + got);
  return all;
}

// A block-coded WAV holds the frames its fact chunk counts: the library reads on to the end of
// the last block, and a GSM 6.10 one of an odd number of blocks a block further, decoded from
// its pad byte. The host reads those frames and no more, the same from a file or a pipe and in
// blocks of any size, as the library decodes them.
TEST_F(OutputEncodingTest, ABlockCodedWAVHoldsTheFramesItsFactChunkCounts)
{
  struct SRow
  {
    const char* name;
    int format;
    int frames;
    // The fact chunk's count, where a writer counts other than the library here (0: as written).
    std::uint32_t fact = 0;
  };
  const SRow rows[] = {
      {"odd-whole.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 960},
      {"odd-part.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 700},
      {"even.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1000},
      {"ms.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 700},
      {"ima.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 700, 700},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File(row.name);
    ASSERT_TRUE(WriteAudio(path, NoisyTone(row.frames, 8000), 8000, row.format));
    if (row.fact != 0)
    {
      std::string bytes = ZentuTest::ReadFile(path);
      const std::size_t fact = bytes.find("fact");
      ASSERT_NE(fact, std::string::npos);
      for (int n = 0; n < 4; ++n)
        bytes[fact + 8 + n] = static_cast<char>(row.fact >> (8 * n));
      FILE* file = std::fopen(path.c_str(), "wb");
      ASSERT_NE(file, nullptr);
      ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
      ASSERT_EQ(std::fclose(file), 0);
    }
    SF_INFO in{};
    std::vector<float> decoded = ReadInterleaved(path, in);
    ASSERT_GT(in.frames, row.frames);
    decoded.resize(static_cast<std::size_t>(row.frames));
    for (const int block : {1, 160, 4096})
    {
      SCOPED_TRACE("blocks of " + std::to_string(block));
      CFileSource file;
      std::string error;
      ASSERT_TRUE(file.Open(path, error)) << error;
      EXPECT_EQ(file.GetFrames(), row.frames);
      EXPECT_EQ(ReadSource(file, block), decoded);
      // A pipe is read whole first and then as a file is.
      int ends[2];
      ASSERT_EQ(::pipe(ends), 0);
      const std::string bytes = ZentuTest::ReadFile(path);
      const bool written = ::write(ends[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
      ::close(ends[1]);
      CFileSource pipe;
      const bool opened = written && pipe.Open("/dev/fd/" + std::to_string(ends[0]), error);
      ::close(ends[0]);
      ASSERT_TRUE(opened) << error;
      EXPECT_EQ(pipe.GetFrames(), row.frames);
      EXPECT_EQ(ReadSource(pipe, block), decoded);
    }
    const SRun run = RunHostProgram({"-q", "-i", path, "-o", File(std::string(row.name) + ".out.wav")});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    SF_INFO out{};
    EXPECT_EQ(ReadInterleaved(File(std::string(row.name) + ".out.wav"), out).size(), decoded.size());
  }
}

// An 8-bit mono AIFF of an odd length is padded to an even one: its reader, and this one, get
// the frames rendered and not the pad byte, with tags after the audio or not.
TEST_F(OutputEncodingTest, AnOddEightBitMonoAIFFHoldsItsFramesAndNoMore)
{
  const SInput inputs[] = {
      {"ulaw.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 48000},
      {"alaw.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 48000},
      {"u8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 48000},
      {"s8.au", SF_FORMAT_AU | SF_FORMAT_PCM_S8, 48000},
  };
  for (const SInput& input : inputs)
    for (const bool tagged : {false, true})
    {
      SCOPED_TRACE(std::string(input.name) + (tagged ? " tagged" : ""));
      const CTags tags = tagged ? CTags{{SF_STR_TITLE, "Odd"}, {SF_STR_COMMENT, "five"}} : CTags{};
      // Ending far from silence, where the pad byte read as a frame clicks.
      const std::vector<float> samples = {0.25f, -0.5f, 0.75f, 0.5f, 0.25f};
      ASSERT_TRUE(WriteAudio(File(input.name), samples, input.rate, input.format, tags));
      SF_INFO in{};
      const std::vector<float> decoded = ReadInterleaved(File(input.name), in);
      ASSERT_EQ(in.frames, 5);
      const std::string output = File(std::string(input.name) + ".aiff");
      const SRun run = RunHostProgram({"-q", "-i", File(input.name), "-o", output});
      ASSERT_EQ(run.code, kExitOK) << run.err;
      SF_INFO out{};
      EXPECT_EQ(ReadInterleaved(output, out), decoded);
      EXPECT_EQ(out.frames, 5);
      EXPECT_EQ(ReadTags(output), ReadTags(File(input.name)));
      // The count other readers trust: COMM's.
      const std::string bytes = ZentuTest::ReadFile(output);
      const std::size_t comm = bytes.find("COMM");
      ASSERT_NE(comm, std::string::npos);
      EXPECT_EQ(bytes.substr(comm + 10, 4), std::string("\0\0\0\5", 4));
    }
}

// The same input and options give the same bytes on every run, in every type: a run in another
// second than the one before, as a float file's PEAK chunk holds the time; Ogg's serial number
// is drawn at random. A checksum of an Ogg page that does not match fails its reader.
TEST_F(OutputEncodingTest, EveryTypeGivesTheSameBytesOnEveryRun)
{
  const CTags tags = {{SF_STR_TITLE, "Twice"}, {SF_STR_ARTIST, "The host"}};
  ASSERT_TRUE(WriteAudio(File("float.wav"), NoisyTone(4801, 48000), 48000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, tags));
  ASSERT_TRUE(WriteAudio(File("opus.ogg"), NoisyTone(4801, 48000), 48000, SF_FORMAT_OGG | SF_FORMAT_OPUS, tags));
  struct SCase
  {
    const char* input;
    std::string type;
  };
  std::vector<SCase> cases;
  for (const char* type : kOutputTypes)
    cases.push_back({"float.wav", type});
  cases.push_back({"opus.ogg", "ogg"});
  const auto renderAll = [&](const std::string& name) {
    std::vector<std::string> bytes;
    for (const SCase& test : cases)
    {
      SCOPED_TRACE(std::string(test.input) + " to " + test.type);
      const std::string output = File(name + test.input + "." + test.type);
      const SRun run = RunHostProgram({"-q", "-i", File(test.input), "-o", output});
      EXPECT_EQ(run.code, kExitOK) << run.err;
      bytes.push_back(ZentuTest::ReadFile(output));
      SF_INFO info{};
      EXPECT_EQ(ReadInterleaved(output, info).size(), 4801u);
      EXPECT_EQ(ReadTags(output).count(SF_STR_TITLE), test.type == "au" ? 0u : 1u);
    }
    return bytes;
  };
  const std::vector<std::string> first = renderAll("first-");
  const std::time_t before = std::time(nullptr);
  ASSERT_TRUE(ZentuTest::Eventually([&] { return std::time(nullptr) != before; }));
  const std::vector<std::string> second = renderAll("second-");
  for (std::size_t n = 0; n < cases.size(); ++n)
  {
    SCOPED_TRACE(std::string(cases[n].input) + " to " + cases[n].type);
    EXPECT_EQ(first[n].size(), second[n].size());
    EXPECT_TRUE(first[n] == second[n]);
  }
  // A FIFO takes the very bytes of the file.
  ZentuTest::CFifoReader reader(File("fifo.ogg"));
  ASSERT_TRUE(reader.IsMade());
  const SRun run = RunHostProgram({"-q", "-i", File("float.wav"), "-o", File("fifo.ogg")});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::string streamed = reader.Take();
  EXPECT_EQ(streamed.size(), first[5].size());
  EXPECT_TRUE(streamed == first[5]);
}

// Every tag the library reads of an input is written to each output type that holds its kind.
TEST_F(OutputEncodingTest, TagsAreWrittenToEachTypeThatHoldsThem)
{
  const CTags all = {{SF_STR_TITLE, "A title"},    {SF_STR_COPYRIGHT, "(c) nobody"}, {SF_STR_SOFTWARE, "a writer"},
                     {SF_STR_ARTIST, "An artist"}, {SF_STR_COMMENT, "A comment"},    {SF_STR_DATE, "2026-12-15"},
                     {SF_STR_ALBUM, "An album"},   {SF_STR_LICENSE, "A licence"},    {SF_STR_TRACKNUMBER, "7"},
                     {SF_STR_GENRE, "Noise"}};
  const std::vector<int> aiffKinds = {SF_STR_TITLE, SF_STR_COPYRIGHT, SF_STR_SOFTWARE, SF_STR_ARTIST, SF_STR_COMMENT};
  const SInput inputs[] = {
      {"tagged.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000},
      {"tagged.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000},
      {"tagged.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000},
      {"tagged.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 48000},
      {"tagged.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 48000},
  };
  for (const SInput& input : inputs)
  {
    SCOPED_TRACE(input.name);
    ASSERT_TRUE(WriteAudio(File(input.name), NoisyTone(4800, input.rate), input.rate, input.format, all));
    const CTags held = ReadTags(File(input.name));
    ASSERT_GE(held.size(), 5u);
    for (const std::string type : kOutputTypes)
    {
      SCOPED_TRACE(type);
      const std::string output = File(std::string(input.name) + "." + type);
      const SRun run = RunHostProgram({"-q", "-i", File(input.name), "-o", output});
      ASSERT_EQ(run.code, kExitOK) << run.err;
      CTags wanted;
      for (const auto& tag : held)
      {
        const int kind = tag.first;
        const bool takes = type == "au"     ? false
                           : type == "aiff" ? std::find(aiffKinds.begin(), aiffKinds.end(), kind) != aiffKinds.end()
                           : type == "wav"  ? kind != SF_STR_LICENSE
                                            : true;
        if (takes)
          wanted.insert(tag);
      }
      EXPECT_EQ(ReadTags(output), wanted);
      SF_INFO info{};
      EXPECT_EQ(ReadInterleaved(output, info).size(), 4800u);
    }
  }
}

// The tags are counted in the bytes a WAV or AIFF is expected to take, so that one near its
// 4 GiB is not found too long only as it passes them.
TEST_F(OutputEncodingTest, TheBytesExpectedCountTheTags)
{
  CAudioTags tags;
  tags.Set(SF_STR_TITLE, std::string(300, 't'));
  tags.Set(SF_STR_COMMENT, std::string(301, 'c'));
  const std::vector<float> samples(1000, 0.25f);
  const float* const channels[] = {samples.data()};
  for (const char* name : {"tagged.wav", "tagged.aiff"})
  {
    SCOPED_TRACE(name);
    CFileSink sink;
    sink.SetTags(tags);
    std::string error;
    ASSERT_TRUE(sink.Open(File(name), ContainerOf(name), 1, 48000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1000, error))
        << error;
    ASSERT_TRUE(sink.Write(channels, 1000));
    ASSERT_TRUE(sink.Close()) << sink.GetError();
    SF_INFO info{};
    info.format = ContainerOf(name) | SF_FORMAT_PCM_16;
    info.channels = 1;
    info.samplerate = 48000;
    EXPECT_EQ(ExpectedBytes(info, 1000, tags), static_cast<std::int64_t>(ZentuTest::ReadFile(File(name)).size()));
  }
}

} // namespace
