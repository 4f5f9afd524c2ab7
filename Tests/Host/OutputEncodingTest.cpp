// What an output holds of its input's encoding: a lossy one's decoded audio kept whole, frames
// no more than were rendered, read by sox as by the audio library, the same bytes on every run,
// and the input's tags as far as its type holds them.

#include "Input/AudioFiles.h"
#include "Output/AudioSink.h"
#include "FifoReader.h"
#include "HostOptions.h"
#include "ProgramRun.h"
#include "SoxReader.h"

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
    {"s8.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 48000},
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
    {"nms16.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_16, 8000, 12345, true},
    {"nms24.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_24, 8000, 12345, true},
    {"nms32.wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_32, 8000, 12345, true},
    {"adpcm.vox", SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, 8000},
    {"g721.au", SF_FORMAT_AU | SF_FORMAT_G721_32, 8000},
    {"g721.wav", SF_FORMAT_WAV | SF_FORMAT_G721_32, 8000, 12345, true},
    {"g723-24.au", SF_FORMAT_AU | SF_FORMAT_G723_24, 8000},
    {"g723-40.au", SF_FORMAT_AU | SF_FORMAT_G723_40, 8000},
    {"l3.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000},
    {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000},
    {"opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000},
};

// What an output of a subtype is written as where sox does not read it: PCM of its depth for
// ALAC (which the library garbles at 32 bits) and DWVW.
int WidelyRead(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_ALAC_16:
  case SF_FORMAT_DWVW_16:
    return SF_FORMAT_PCM_16;
  case SF_FORMAT_ALAC_24:
  case SF_FORMAT_DWVW_24:
    return SF_FORMAT_PCM_24;
  case SF_FORMAT_ALAC_32:
    return SF_FORMAT_PCM_32;
  default:
    return subtype;
  }
}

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
// Ogg, all lossy, holds the frames), for sox as for the audio library. Lossy encodings are
// written as what keeps them, the others again as they are; a note names a lossy encoding, or
// the bits lost on the way.
TEST_F(OutputEncodingTest, EachEncodingIsWrittenAsWhatKeepsItsDecodedAudio)
{
  const bool soxReadsOpus = ZentuTest::SoxReadsOpus(folder.Path());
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
      if (written != SF_FORMAT_OPUS || soxReadsOpus)
      {
        const ZentuTest::SSoxRead sox = ZentuTest::ReadWithSox(output, folder.Path());
        EXPECT_EQ(sox.counted, in.frames) << "sox --i: " << sox.err;
        EXPECT_EQ(sox.decoded, in.frames) << "sox: " << sox.err;
      }
      // What its own type takes is written in it again where that keeps it and sox reads it.
      if (type == LowerExtension(input.name) && !lossy)
      {
        EXPECT_EQ(written, WidelyRead(subtype));
      }
      // 8-bit stays 8-bit, as each type stores it: unsigned in WAV, signed in the others.
      if ((subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8) && type != "ogg")
      {
        EXPECT_EQ(written, type == "wav" ? SF_FORMAT_PCM_U8 : SF_FORMAT_PCM_S8);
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

// The serial number of an Ogg file's stream.
std::uint32_t OggSerial(const std::string& bytes)
{
  std::uint32_t serial = 0;
  for (int n = 3; bytes.size() >= 18 && n >= 0; --n)
    serial = serial << 8 | static_cast<unsigned char>(bytes[14 + n]);
  return serial;
}

// Ogg outputs of other audio carry streams of other serial numbers: joined end to end, as streams
// and playlists chain them, each is read whole after the one before. Of one serial, a reader
// takes the second for more of the first, and loses most of it.
TEST_F(OutputEncodingTest, OggOutputsOfOtherAudioChainWhole)
{
  struct SLink
  {
    const char* name;
    int format;
    int frames;
    int turns = 0; // the frame from which its samples are negated; 0 for none
  };
  // The second of each pair starts as the first does and goes on longer, past the pages a
  // serial is drawn from; or as long, its first pages alike and those after its first 2 s not.
  const SLink pairs[][2] = {
      {{"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 12345}, {"b.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 960000}},
      {{"a.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 12345}, {"b.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS, 960000}},
      {{"c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 288000},
       {"d.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 288000, 96000}},
  };
  for (const auto& pair : pairs)
  {
    std::string joined;
    std::vector<std::uint32_t> serials;
    for (const SLink& link : pair)
    {
      SCOPED_TRACE(link.name);
      std::vector<float> samples = NoisyTone(link.frames, 48000);
      for (std::size_t n = static_cast<std::size_t>(link.turns); link.turns > 0 && n < samples.size(); ++n)
        samples[n] = -samples[n];
      ASSERT_TRUE(WriteAudio(File(link.name), samples, 48000, link.format));
      const std::string output = File(std::string(link.name) + ".ogg");
      const SRun run = RunHostProgram({"-q", "-i", File(link.name), "-o", output});
      ASSERT_EQ(run.code, kExitOK) << run.err;
      const std::string bytes = ZentuTest::ReadFile(output);
      serials.push_back(OggSerial(bytes));
      joined += bytes;
    }
    SCOPED_TRACE(pair[0].name);
    EXPECT_NE(serials[0], serials[1]);
    if ((pair[0].format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
      continue;
    // sox reads a chain whole from a stream; from a file it loses links of any serials.
    ZentuTest::WriteFile(folder.Path() / "joined.ogg", joined);
    ZentuTest::CHostProgram sox("/bin/sh", {"-c", "cat joined.ogg | sox -t ogg - -n stat"}, {}, File("sox.out"),
                                File("sox.err"), folder.Path().string());
    ASSERT_EQ(sox.Wait(), 0) << ZentuTest::ReadFile(File("sox.err"));
    EXPECT_EQ(ZentuTest::NumberAfter(ZentuTest::ReadFile(File("sox.err")), "Samples read:"),
              pair[0].frames + pair[1].frames);
  }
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

// Whether text is UTF-8 cut at a character's end.
bool IsWholeUtf8(const std::string& text)
{
  for (std::size_t n = 0; n < text.size();)
  {
    const auto lead = static_cast<unsigned char>(text[n]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || n + length > text.size())
      return false;
    n += length;
  }
  return true;
}

// Tags longer than a type holds whole break no output: each is cut at a character's end to what
// the type holds, or left out where it has no place for its kind or its text, and one note names
// every tag not written whole. Every output opens in the audio library, in the host and in sox,
// with every frame. The AIFF, WAV and CAF of such tags were refused by the library, or had no
// size for their text or their audio; a 20 MB FLAC tag broke its metadata.
TEST_F(OutputEncodingTest, TagsAreCutToWhatEachTypeHoldsWhole)
{
  // Two-byte characters after one of one: a cut at an even count falls within a character.
  std::string title = "x";
  for (int n = 0; n < 4500; ++n)
    title += "\xC3\xA9";
  const CTags longTags = {{SF_STR_TITLE, title},
                          {SF_STR_COMMENT, std::string(60000, 'c')},
                          {SF_STR_ARTIST, "An artist"},
                          {SF_STR_DATE, "2026"},
                          {SF_STR_ALBUM, std::string(3000, 'a')}};
  struct SRow
  {
    SInput input;
    CTags tags;
  };
  const SRow rows[] = {
      {{"long.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 4800}, longTags},
      {{"cover.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000, 4800},
       {{SF_STR_TITLE, "Cover"}, {SF_STR_COMMENT, std::string(1 << 20, 'p')}}},
      // The Opus header holds some 51,200 bytes of tags: an Opus output of them is cut.
      {{"long.opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 4800},
       {{SF_STR_TITLE, title}, {SF_STR_COMMENT, std::string(40000, 'c')}}},
      // Tags its reader takes whole, past what an Opus output is given: cut all the same.
      {{"full.opus.ogg", SF_FORMAT_OGG | SF_FORMAT_OPUS, 48000, 4800},
       {{SF_STR_TITLE, "A title"}, {SF_STR_COMMENT, std::string(50993, 'c')}}},
      // FLAC, CAF and Ogg hold UTF-8 text alone.
      {{"latin.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000, 4800},
       {{SF_STR_TITLE, "\xE9t\xE9"}, {SF_STR_ARTIST, "An artist"}}},
  };
  for (const SRow& row : rows)
  {
    const SInput& input = row.input;
    SCOPED_TRACE(input.name);
    ASSERT_TRUE(WriteAudio(File(input.name), NoisyTone(input.frames, input.rate), input.rate, input.format, row.tags));
    const CTags held = ReadTags(File(input.name));
    ASSERT_EQ(held.size(), row.tags.size());
    for (const std::string type : kOutputTypes)
    {
      SCOPED_TRACE(type);
      const std::string output = File(std::string(input.name) + "." + type);
      const SRun run = RunHostProgram({"-i", File(input.name), "-o", output});
      ASSERT_EQ(run.code, kExitOK) << run.err;
      const std::size_t at = run.err.find("note: the tags of '" + File(input.name) + "' that '" + output + "'");
      const std::string note = at == std::string::npos ? "" : run.err.substr(at, run.err.find('\n', at) - at);
      const CTags back = ReadTags(output);
      bool whole = true;
      for (const auto& tag : held)
      {
        SCOPED_TRACE(tag.first);
        const auto written = back.find(tag.first);
        const std::string text = written == back.end() ? "" : written->second;
        EXPECT_EQ(tag.second.compare(0, text.size(), text), 0) << "not the start of the input's";
        EXPECT_TRUE(!IsWholeUtf8(tag.second) || IsWholeUtf8(text));
        whole = whole && text == tag.second;
      }
      EXPECT_EQ(note.empty(), whole) << run.err;
      if (type == "au")
      {
        EXPECT_TRUE(Contains(note, "left out (AU has no place for tags)")) << note;
      }
      if (type == "aiff" && held.count(SF_STR_DATE) > 0)
      {
        EXPECT_TRUE(Contains(note, "the date and album left out (AIFF has no place for them)")) << note;
      }
      // The types whose tags are UTF-8, by the name a note gives them.
      const std::map<std::string, std::string> utf8Only = {{"flac", "FLAC"}, {"ogg", "Ogg"}, {"caf", "CAF"}};
      const bool latinLeftOut = utf8Only.count(type) > 0 && std::string(input.name) == "latin.wav";
      // A long text is cut, not left out, and leaves room for the others.
      if (type != "au" && !latinLeftOut)
      {
        EXPECT_EQ(back.count(SF_STR_TITLE), 1u);
        EXPECT_EQ(back.count(SF_STR_COMMENT), held.count(SF_STR_COMMENT));
        EXPECT_EQ(back.count(SF_STR_ARTIST), held.count(SF_STR_ARTIST));
      }
      // An Opus input gives an Opus output, of 48,000 bytes of tags at the most.
      if (type == "ogg" && (input.format & SF_FORMAT_SUBMASK) == SF_FORMAT_OPUS)
      {
        std::size_t bytes = 0;
        for (const auto& tag : back)
          bytes += tag.second.size();
        EXPECT_LE(bytes, 48000u);
        EXPECT_TRUE(Contains(note, "(an Opus file holds 48000 bytes of tags in all)")) << note;
      }
      if (latinLeftOut)
      {
        EXPECT_EQ(back.count(SF_STR_TITLE), 0u);
        EXPECT_EQ(back.count(SF_STR_ARTIST), 1u);
        EXPECT_TRUE(Contains(note, "the title left out (" + utf8Only.at(type) + " holds UTF-8 text alone)")) << note;
      }
      SF_INFO info{};
      EXPECT_EQ(ReadInterleaved(output, info).size(), static_cast<std::size_t>(input.frames));
      CFileSource source;
      std::string error;
      EXPECT_TRUE(source.Open(output, error)) << error;
      EXPECT_EQ(source.GetFrames(), input.frames);
      if ((info.format & SF_FORMAT_SUBMASK) != SF_FORMAT_OPUS)
      {
        const ZentuTest::SSoxRead sox = ZentuTest::ReadWithSox(output, folder.Path());
        EXPECT_EQ(sox.decoded, input.frames) << "sox: " << sox.err;
      }
    }
  }
}

// Where a type holds so many bytes of tags in all, the shortest are kept whole and the longest
// share what they leave: a long comment leaves a long title more than a third of the room. Past
// the room, the tags are cut with the note, an Opus file's as any other's.
TEST_F(OutputEncodingTest, TheRoomForAllTagsIsSharedShortestFirst)
{
  std::string title = "x";
  for (int n = 0; n < 4500; ++n)
    title += "\xC3\xA9";
  const std::string caf = " (a CAF file holds 16000 bytes of tags in all)";
  struct SRow
  {
    const char* name;
    int format;
    CTags tags;
    std::map<int, std::size_t> kept; // the bytes kept of each text, from its start
    std::string note;
  };
  const SRow rows[] = {
      {"CAF",
       SF_FORMAT_CAF | SF_FORMAT_PCM_16,
       {{SF_STR_TITLE, title}, {SF_STR_ARTIST, "An artist"}, {SF_STR_COMMENT, std::string(60000, 'c')}},
       {{SF_STR_TITLE, 7995}, {SF_STR_ARTIST, 9}, {SF_STR_COMMENT, 7996}},
       "the title cut to 7995 of its 9001 bytes" + caf + "; the comment cut to 7996 of its 60000 bytes" + caf},
      {"Opus",
       SF_FORMAT_OGG | SF_FORMAT_OPUS,
       {{SF_STR_TITLE, "A title"}, {SF_STR_COMMENT, std::string(50993, 'c')}},
       {{SF_STR_TITLE, 7}, {SF_STR_COMMENT, 47993}},
       "the comment cut to 47993 of its 50993 bytes (an Opus file holds 48000 bytes of tags in all)"},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    CAudioTags tags;
    for (const auto& tag : row.tags)
      tags.Set(tag.first, tag.second);
    std::string note;
    const CAudioTags fitted = tags.FittedTo(row.format, note);
    std::map<int, std::size_t> kept;
    for (const auto& tag : fitted.Get())
    {
      kept[tag.first] = tag.second.size();
      EXPECT_EQ(row.tags.at(tag.first).compare(0, tag.second.size(), tag.second), 0) << "not the start of the text";
    }
    EXPECT_EQ(kept, row.kept);
    EXPECT_EQ(note, row.note);
  }
}

// The tags are counted in the bytes a WAV or AIFF is expected to take, so that one near its
// 4 GiB is not found too long only as it passes them; as they are written, cut to what the type
// holds.
TEST_F(OutputEncodingTest, TheBytesExpectedCountTheTags)
{
  CAudioTags tags;
  tags.Set(SF_STR_TITLE, std::string(300, 't'));
  tags.Set(SF_STR_COMMENT, std::string(301, 'c'));
  tags.Set(SF_STR_ARTIST, std::string(10000, 'a'));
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
