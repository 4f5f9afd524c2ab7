// Whole inputs whose headers the audio library cannot take as they are, or whose headers and audio
// disagree: every frame the file holds is rendered with the tags it names, and what the header got
// wrong is said.

#include "HostOptions.h"
#include "Input/AudioFiles.h"
#include "ProgramRun.h"
#include "SoxReader.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

// value's bytes, most significant first where big.
std::string Bytes(std::uint64_t value, int count, bool big)
{
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (int n = 0; n < count; ++n)
    bytes[static_cast<std::size_t>(big ? count - 1 - n : n)] = static_cast<char>(value >> (8 * n));
  return bytes;
}

// A RIFF (little-endian) or IFF (big) chunk, padded to an even length; a CAF chunk.
std::string RiffChunk(const std::string& name, const std::string& body)
{
  return name + Bytes(body.size(), 4, false) + body + std::string(body.size() & 1, '\0');
}

std::string IffChunk(const std::string& name, const std::string& body)
{
  return name + Bytes(body.size(), 4, true) + body + std::string(body.size() & 1, '\0');
}

std::string CafChunk(const std::string& name, const std::string& body)
{
  return name + Bytes(body.size(), 8, true) + body;
}

// text of bytes letters, a new letter every so often: no writer or reader shortens it unseen.
std::string Letters(std::size_t bytes)
{
  std::string text(bytes, 'a');
  for (std::size_t n = 0; n < bytes; ++n)
    text[n] = static_cast<char>('a' + n / 7 % 26);
  return text;
}

// The bytes the test's process has read by its calls to read so far (its rchar), or -1.
std::int64_t BytesReadSoFar()
{
  const std::string io = ZentuTest::ReadFile("/proc/self/io");
  const std::size_t at = io.find("rchar: ");
  return at == std::string::npos ? -1 : std::stoll(io.substr(at + 7));
}

// A tone of frames as format, as the audio library writes it; its bytes, and its samples as the
// library reads them back in samples.
std::string Tone(const std::string& path, int format, int channels, int frames, std::vector<float>& samples)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 8000;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return {};
  std::vector<float> tone(static_cast<std::size_t>(frames * channels));
  for (std::size_t n = 0; n < tone.size(); ++n)
    tone[n] = static_cast<float>(0.5 * std::sin(0.02 * static_cast<double>(n)));
  sf_writef_float(file, tone.data(), frames);
  sf_close(file);
  samples = ZentuTest::ReadInterleaved(path, info);
  return ZentuTest::ReadFile(path);
}

// bytes with a chunk put in before the chunk named before (after the first 12 bytes where it is
// null), and the container's size at 4 grown by it where the type has one.
std::string WithChunk(std::string bytes, const char* before, const std::string& chunk, int sizeBytes, bool big)
{
  const std::size_t at = before == nullptr ? 12 : bytes.find(before, 12);
  if (at == std::string::npos)
    return {};
  bytes.insert(at, chunk);
  if (sizeBytes == 4)
  {
    std::uint64_t size = 0;
    for (int n = 0; n < 4; ++n)
      size |=
          static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[4 + static_cast<std::size_t>(big ? 3 - n : n)]))
          << (8 * n);
    bytes.replace(4, 4, Bytes(size + chunk.size(), 4, big));
  }
  return bytes;
}

// The tags of an audio file by kind, as the library reads them.
std::map<int, std::string> TagsOf(const std::string& path)
{
  std::map<int, std::string> tags;
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {{0, "unreadable"}};
  for (int kind = SF_STR_FIRST; kind <= SF_STR_LAST; ++kind)
    if (const char* text = sf_get_string(file, kind); text != nullptr && *text != '\0')
      tags[kind] = text;
  sf_close(file);
  return tags;
}

class WholeInputTest : public ::testing::Test
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-whole-"};
};

// Headers whose chunks the library refuses, though they hold nothing the audio needs: AIFF text
// chunks longer than its buffer (a title, artist, comment or copyright of 9,000 characters, as
// sox writes a long comment), a WAV list of 10,000 INFO entries or of 2,000 cue points and their
// labels, a CAF info chunk of 60,000 bytes. Each renders all its frames, with its tags as the
// library reads them of a chunk it takes (none of a COMT chunk's), into a FLAC output that holds
// them whole.
TEST_F(WholeInputTest, ChunksTheLibraryCannotTakeAreLeftOutOfItsViewAndTheirTagsRead)
{
  const std::string long9k = Letters(9000);
  std::string entries = RiffChunk("INAM", "Whole");
  for (int n = 0; n < 10000; ++n)
    entries += RiffChunk("ICMT", "comment " + std::to_string(n) + '\0');
  std::string cues = Bytes(2000, 4, false);
  std::string labels = "adtl";
  for (int n = 1; n <= 2000; ++n)
  {
    cues += Bytes(n, 4, false) + Bytes(n * 2, 4, false) + "data" + std::string(8, '\0') + Bytes(n * 2, 4, false);
    labels += RiffChunk("labl", Bytes(n, 4, false) + "label " + std::to_string(n) + '\0');
  }
  const std::string cafInfo =
      Bytes(2, 4, true) + "artist" + '\0' + Letters(60000) + '\0' + "title" + '\0' + "Info" + '\0';
  const std::string comment = Bytes(1, 2, true) + Bytes(0, 4, true) + Bytes(0, 2, true) + Bytes(9000, 2, true) + long9k;
  const struct
  {
    const char* name;
    const char* input;
    int format;
    const char* before; // the chunk the new ones go before; null: after the container's header
    std::string chunks;
    std::map<int, std::string> tags;
  } rows[] = {
      {"AIFF title", "in.aiff", SF_FORMAT_AIFF, nullptr, IffChunk("NAME", long9k), {{SF_STR_TITLE, long9k}}},
      {"AIFF artist", "in.aiff", SF_FORMAT_AIFF, nullptr, IffChunk("AUTH", long9k), {{SF_STR_ARTIST, long9k}}},
      {"AIFF comment", "in.aiff", SF_FORMAT_AIFF, nullptr, IffChunk("ANNO", long9k), {{SF_STR_COMMENT, long9k}}},
      {"AIFF copyright",
       "in.aiff",
       SF_FORMAT_AIFF,
       nullptr,
       IffChunk("(c) ", long9k + '\x01'),
       {{SF_STR_COPYRIGHT, long9k + '.'}}},
      {"AIFF comments as sox writes them",
       "in.aiff",
       SF_FORMAT_AIFF,
       nullptr,
       IffChunk("COMT", comment) + IffChunk("NAME", "Named"),
       {{SF_STR_TITLE, "Named"}}},
      {"WAV of 10,000 INFO entries",
       "in.wav",
       SF_FORMAT_WAV,
       "data",
       RiffChunk("LIST", "INFO" + entries),
       {{SF_STR_TITLE, "Whole"}, {SF_STR_COMMENT, "comment 9999"}}},
      {"WAV of 2,000 cue points",
       "in.wav",
       SF_FORMAT_WAV,
       "data",
       RiffChunk("LIST", "INFO" + RiffChunk("IART", "Cued")) + RiffChunk("cue ", cues) + RiffChunk("LIST", labels),
       {{SF_STR_ARTIST, "Cued"}}},
      {"CAF of a 60,000-byte artist",
       "in.caf",
       SF_FORMAT_CAF,
       "data",
       CafChunk("info", cafInfo),
       {{SF_STR_ARTIST, Letters(60000)}, {SF_STR_TITLE, "Info"}}},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File(row.input);
    std::vector<float> samples;
    const std::string plain = Tone(path, row.format | SF_FORMAT_PCM_16, 2, 4410, samples);
    ASSERT_EQ(samples.size(), 2u * 4410);
    const int sizeBytes = row.format == SF_FORMAT_CAF ? 0 : 4;
    const std::string bytes = WithChunk(plain, row.before, row.chunks, sizeBytes, row.format == SF_FORMAT_AIFF);
    ASSERT_FALSE(bytes.empty());
    ZentuTest::WriteFile(path, bytes);
    const std::string output = File("out.flac");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "");
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), samples);
    EXPECT_EQ(TagsOf(output), row.tags);
  }
}

// A WAV's data chunk of no size (0, as a recorder that ended before going back to its header
// leaves it, or 0xFFFFFFFF, as a stream's): its audio up to the chunks after it (an odd length of
// it padded first), or to the file's end, is rendered with a warning; none of a chunk after it
// is taken for audio, and a fact count that fits the data so found stands. Mono 24-bit and GSM
// 6.10 in 65-byte blocks of 320 frames.
TEST_F(WholeInputTest, AudioOfNoSizeIsReadUpToTheChunksAfterIt)
{
  const std::string list = RiffChunk("LIST", "INFO" + RiffChunk("ISFT", "Recorder"));
  const struct
  {
    const char* name;
    int format;
    int channels;
    int frames;
    std::uint32_t size;
    std::string after;
    int rendered;
  } rows[] = {
      {"size 0", SF_FORMAT_PCM_16, 2, 4410, 0, "", 4410},
      {"size 0, chunks after", SF_FORMAT_PCM_16, 2, 4410, 0, list + RiffChunk("cue ", Bytes(0, 4, false)), 4410},
      {"size 0xFFFFFFFF, a chunk after", SF_FORMAT_PCM_16, 2, 4410, 0xFFFFFFFFu, list, 4410},
      {"odd and padded", SF_FORMAT_PCM_24, 1, 1001, 0, list, 1001},
      {"GSM with its fact count", SF_FORMAT_GSM610, 1, 16000, 0xFFFFFFFFu, list, 16000},
      {"no audio", SF_FORMAT_PCM_16, 2, 0, 0, list, 0},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File("in.wav");
    std::vector<float> samples;
    std::string bytes = Tone(path, SF_FORMAT_WAV | row.format, row.channels, row.frames, samples);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(row.frames * row.channels));
    const std::size_t data = bytes.find("data", 12);
    ASSERT_NE(data, std::string::npos);
    bytes.replace(data + 4, 4, Bytes(row.size, 4, false));
    // An odd length of audio is padded before the next chunk.
    if (!row.after.empty() && bytes.size() % 2 == 1)
      bytes += '\0';
    ZentuTest::WriteFile(path, bytes + row.after);
    const std::string output = File("out.wav");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    const std::string warning = row.rendered == 0 ? ""
                                                  : "wavelorn-host: warning: the header of '" + path +
                                                        "' gives its audio no size (a recording not finished?); all "
                                                        "the audio it holds is rendered (" +
                                                        std::to_string(row.rendered) + " frames)\n";
    EXPECT_EQ(run.err, warning);
    SF_INFO info{};
    const std::vector<float> rendered = ZentuTest::ReadInterleaved(output, info);
    EXPECT_EQ(info.frames, row.rendered);
    EXPECT_EQ(rendered, samples);
  }
}

// A recorder that cannot go back to its header leaves RIFF and data sizes of -1 (or 0) however
// long it records; sox writing to a pipe gives the data the size that marks a length not known
// (of AIFF, the COMM count and SSND size of as many frames as fit in 0x7F000000 bytes). The audio
// runs to the file's end, past the 2 GiB of the mark and the 4 GiB a data size can count: every
// frame is counted and read from the data's start, and "all" said only where the header gave no
// size. Audio of the mark's own length that chunks follow is a file of that length. The files
// are sparse: a header, the first frame, a hole to the end, and the chunks after it. Opening one
// reads a few MiB of its end to find where the audio stops, never the whole file.
TEST_F(WholeInputTest, AudioOfNoSizeIsReadToTheEndPastWhatADataSizeCounts)
{
  constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;
  constexpr std::uint64_t kAiffMark = 0x7F000000;
  enum class EKind
  {
    kWav,
    kAiff,
    kAifcFloats,
    kAifcLittleEndian, // sowt
  };
  const struct
  {
    const char* name;
    EKind kind;
    int channels;
    int bits;
    std::uint32_t riffSize; // WAV's alone: an AIFF's sizes are sox's mark
    std::uint32_t dataSize;
    std::uint64_t audioBytes; // 0: the AIFF mark's, a chunk after it
    bool saidOpen;
  } rows[] = {
      {"sizes of -1, 16-bit stereo", EKind::kWav, 2, 16, 0xFFFFFFFFu, 0xFFFFFFFFu, 4 * kGiB + kGiB / 2, true},
      {"data size 0, 24-bit mono", EKind::kWav, 1, 24, 0, 0, 4 * kGiB + kGiB / 2, true},
      {"sox's mark, 16-bit stereo", EKind::kWav, 2, 16, 0x7FFFF024u, 0x7FFFF000u, 3 * kGiB, false},
      {"sox's AIFF mark, 16-bit stereo", EKind::kAiff, 2, 16, 0, 0, 3 * kGiB, false},
      {"sox's AIFF mark, 24-bit mono past 4 GiB", EKind::kAiff, 1, 24, 0, 0, 4 * kGiB + kGiB / 2, false},
      {"sox's AIFF mark, 8-bit stereo past 4 GiB", EKind::kAiff, 2, 8, 0, 0, 4 * kGiB + 6, false},
      {"sox's AIFF-C mark, floats past 4 GiB", EKind::kAifcFloats, 2, 32, 0, 0, 5 * kGiB, false},
      {"the AIFF-C mark, little-endian past 4 GiB", EKind::kAifcLittleEndian, 2, 16, 0, 0, 4 * kGiB + 4, false},
      {"the AIFF mark's length, a chunk after it", EKind::kAiff, 2, 16, 0, 0, 0, false},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const bool aiff = row.kind != EKind::kWav;
    const bool big = aiff && row.kind != EKind::kAifcLittleEndian;
    const std::uint64_t frameBytes = static_cast<std::uint64_t>(row.channels * row.bits / 8);
    // The first frame's samples: a half and minus a half, in the top bytes of integers.
    std::string first;
    for (int channel = 0; channel < row.channels; ++channel)
    {
      const bool floats = row.kind == EKind::kAifcFloats;
      const std::string top = floats ? (channel % 2 == 0 ? "\x3F" : "\xBF") : (channel % 2 == 0 ? "\x40" : "\xC0");
      const std::string low(static_cast<std::size_t>(row.bits / 8 - 1), '\0');
      first += big ? top + low : low + top;
    }
    std::string header;
    if (row.kind == EKind::kWav)
    {
      const std::string format = Bytes(1, 2, false) + Bytes(static_cast<std::uint64_t>(row.channels), 2, false) +
                                 Bytes(44100, 4, false) + Bytes(44100 * frameBytes, 4, false) +
                                 Bytes(frameBytes, 2, false) + Bytes(static_cast<std::uint64_t>(row.bits), 2, false);
      header = "RIFF" + Bytes(row.riffSize, 4, false) + "WAVE" + RiffChunk("fmt ", format) + "data" +
               Bytes(row.dataSize, 4, false);
    }
    else
    {
      // 44100 Hz as an 80-bit float; sox's mark in the COMM count, the SSND and FORM sizes.
      const std::string rate = std::string("\x40\x0E\xAC\x44", 4) + std::string(6, '\0');
      const std::uint64_t marked = kAiffMark / frameBytes;
      // AIFF-C's coding and its name, a count and the letters.
      const std::string coding = row.kind == EKind::kAifcFloats ? "fl32" + std::string(1, '\x0D') + "32-bit floats"
                                 : row.kind == EKind::kAifcLittleEndian ? "sowt" + std::string(2, '\0')
                                                                        : "";
      const std::string comm =
          IffChunk("COMM", Bytes(static_cast<std::uint64_t>(row.channels), 2, true) + Bytes(marked, 4, true) +
                               Bytes(static_cast<std::uint64_t>(row.bits), 2, true) + rate + coding);
      const std::string chunks = (coding.empty() ? "" : IffChunk("FVER", Bytes(0xA2805140, 4, true))) + comm;
      header = "FORM" + Bytes(4 + chunks.size() + 16 + marked * frameBytes, 4, true) +
               (coding.empty() ? "AIFF" : "AIFC") + chunks + "SSND" + Bytes(8 + marked * frameBytes, 4, true) +
               std::string(8, '\0');
    }
    const std::uint64_t audioBytes = row.audioBytes > 0 ? row.audioBytes : kAiffMark / frameBytes * frameBytes;
    const std::string after = row.audioBytes > 0 ? "" : IffChunk("NAME", "Marked");
    const std::string path = File(aiff ? "long.aiff" : "long.wav");
    {
      std::ofstream file(path, std::ios::binary);
      file << header << first;
    }
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header.size() + audioBytes)), 0);
    {
      std::ofstream file(path, std::ios::binary | std::ios::app);
      file << after;
    }

    CFileSource source;
    std::string error;
    const std::int64_t before = BytesReadSoFar();
    ASSERT_TRUE(source.Open(path, error)) << error;
    EXPECT_LT(BytesReadSoFar() - before, 64 << 20);
    EXPECT_EQ(source.GetFrames(), static_cast<std::int64_t>(audioBytes / frameBytes));
    EXPECT_EQ(source.IsSizeOpen(), row.saidOpen);
    EXPECT_FALSE(source.IsTruncated());
    EXPECT_EQ(source.GetHeaderMended(), "");
    EXPECT_EQ(source.GetUnfitComm(), "");
    EXPECT_EQ(source.GetUnread(), "");
    std::vector<std::vector<float>> buffers(static_cast<std::size_t>(row.channels), std::vector<float>(64));
    std::vector<float*> channels;
    for (auto& buffer : buffers)
      channels.push_back(buffer.data());
    ASSERT_EQ(source.Read(channels.data(), 64), 64);
    for (int channel = 0; channel < row.channels; ++channel)
    {
      EXPECT_EQ(buffers[static_cast<std::size_t>(channel)][0], channel % 2 == 0 ? 0.5f : -0.5f);
      EXPECT_EQ(buffers[static_cast<std::size_t>(channel)][1], 0.0f);
    }
  }

  // IMA ADPCM of no size, 3 GiB of blocks of 512 bytes and 505 frames: the library counts no more
  // frames than an int holds, and no more are said to be rendered.
  const std::string path = File("ima.wav");
  std::vector<float> samples;
  std::string header = Tone(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 4082, samples);
  header.resize(header.find("data", 12) + 8);
  header.replace(header.size() - 4, 4, Bytes(0xFFFFFFFFu, 4, false));
  ZentuTest::WriteFile(path, header);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header.size() + 3 * kGiB)), 0);
  CFileSource source;
  std::string error;
  ASSERT_TRUE(source.Open(path, error)) << error;
  const std::int64_t counted = std::numeric_limits<int>::max() / 505 * 505;
  EXPECT_EQ(source.GetFrames(), counted);
  EXPECT_FALSE(source.IsSizeOpen());
  EXPECT_EQ(source.GetUnfitFactFrames(), 0);
  EXPECT_EQ(source.GetHeaderMended(), "gives its audio no size, and holds " + std::to_string(3 * kGiB / 512 * 505) +
                                          " frames of it where the audio library reads no more than " +
                                          std::to_string(counted) + "; only those are rendered");
}

// A WAV of no size whose last MiB are all but every place of them a chunk's name, chunks of no
// size that run on past the most a writer puts after its audio: no chain of them ends the audio,
// which runs to the file's end, and opening the file reads a bounded few of their headers rather
// than walking from each of their places.
TEST_F(WholeInputTest, ChunkNamesAllOverTheEndOfAudioOfNoSizeCostABoundedWalk)
{
  constexpr std::size_t kTail = 16 << 20;
  const std::string path = File("names.wav");
  std::vector<float> samples;
  std::string header = Tone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1, samples);
  header.resize(header.find("data", 12) + 8);
  header.replace(header.size() - 4, 4, Bytes(0, 4, false));
  std::string tail;
  tail.reserve(kTail);
  while (tail.size() < kTail)
    tail += "AAAA" + Bytes(0, 4, false);
  ZentuTest::WriteFile(path, header + std::string(4096, '\0') + tail);
  CFileSource source;
  std::string error;
  const std::int64_t before = BytesReadSoFar();
  ASSERT_TRUE(source.Open(path, error)) << error;
  EXPECT_LT(BytesReadSoFar() - before, 64 << 20);
  EXPECT_EQ(source.GetFrames(), static_cast<std::int64_t>((4096 + kTail) / 4));
  EXPECT_TRUE(source.IsSizeOpen());
}

// An AIFF whose COMM chunk counts other than the frames of its whole SSND chunk: the chunk's
// frames are rendered, and the disagreement said as a WAV's fact count's is. IMA ADPCM's COMM
// chunk counts packets of 64 frames: 69 of them hold the 4,416 frames of the 4,410 written, and
// the audio library writes them over the channels, 34; a count that fits neither is given in
// both readings.
TEST_F(WholeInputTest, AnAiffFrameCountThatDisagreesWithItsAudioIsSaid)
{
  const std::string path = File("in.aiff");
  const std::string output = File("out.wav");
  const struct
  {
    const char* name;
    int format;
    std::uint32_t counted;
    const char* said; // what the COMM chunk is said to count; "": nothing said
    std::int64_t held;
  } rows[] = {
      {"PCM, half", SF_FORMAT_PCM_16, 2205, "2205 frames", 4410},
      {"PCM, twice", SF_FORMAT_PCM_16, 8820, "8820 frames", 4410},
      {"PCM, none", SF_FORMAT_PCM_16, 0, "0 frames", 4410},
      {"PCM, all", SF_FORMAT_PCM_16, 4410, "", 4410},
      {"IMA ADPCM, ten times", SF_FORMAT_IMA_ADPCM, 690,
       "690 packets of 64 frames (44160 frames; 88320 read over its 2 channels, as the audio library writes the count)",
       4416},
      {"IMA ADPCM, a hundred times", SF_FORMAT_IMA_ADPCM, 6900,
       "6900 packets of 64 frames (441600 frames; 883200 read over its 2 channels, as the audio library writes the "
       "count)",
       4416},
      {"IMA ADPCM, none", SF_FORMAT_IMA_ADPCM, 0, "0 packets of 64 frames (0 frames)", 4416},
      {"IMA ADPCM, one packet short", SF_FORMAT_IMA_ADPCM, 68,
       "68 packets of 64 frames (4352 frames; 8704 read over its 2 channels, as the audio library writes the count)",
       4416},
      {"IMA ADPCM, the library's count less four", SF_FORMAT_IMA_ADPCM, 30,
       "30 packets of 64 frames (1920 frames; 3840 read over its 2 channels, as the audio library writes the count)",
       4416},
      {"IMA ADPCM, all", SF_FORMAT_IMA_ADPCM, 69, "", 4416},
      {"IMA ADPCM, all over the channels", SF_FORMAT_IMA_ADPCM, 34, "", 4416},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::vector<float> samples;
    std::string bytes = Tone(path, SF_FORMAT_AIFF | row.format, 2, 4410, samples);
    ASSERT_EQ(samples.size(), static_cast<std::size_t>(2 * row.held));
    const std::size_t comm = bytes.find("COMM");
    ASSERT_NE(comm, std::string::npos);
    bytes.replace(comm + 10, 4, Bytes(row.counted, 4, true));
    ZentuTest::WriteFile(path, bytes);
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    const std::string held = std::to_string(row.held);
    EXPECT_EQ(run.err, *row.said != '\0'
                           ? "wavelorn-host: warning: the COMM chunk of '" + path + "' counts " + row.said +
                                 " and its audio holds " + held + "; all " + held + " are rendered\n"
                           : "");
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), samples);
  }
}

// What a WAV, Wave64 or AIFF file holds after its audio's chunk that the audio library does not
// read (a second chunk of audio, within its RIFF or FORM chunk or past the size that gives, audio
// past the size its chunk gives, before a chunk or not) is said with its place, and the frames
// before it rendered alone; the header's count of frames is then not said to be all rendered.
// Zeros there are padding. Sox is said to read none of it only where it renders what the host
// does: of two SSND chunks it reads the second, and a Wave64 file's audio on to its end.
TEST_F(WholeInputTest, AudioAfterTheAudioChunkThatIsNotReadIsSaid)
{
  constexpr std::size_t kFrames = 4410;
  const std::string wav = File("in.wav");
  const std::string aiff = File("in.aiff");
  const std::string w64 = File("in.w64");
  std::vector<float> samples;
  const std::string wavWhole = Tone(wav, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kFrames, samples);
  const std::string aiffWhole = Tone(aiff, SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, kFrames, samples);
  const std::string w64Whole = Tone(w64, SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, kFrames, samples);
  ASSERT_EQ(samples.size(), 2 * kFrames);
  // The file's chunks before its audio's, its audio, and what follows the audio's chunk.
  const std::size_t data = wavWhole.find("data", 12);
  const std::size_t ssnd = aiffWhole.find("SSND", 12);
  ASSERT_EQ(wavWhole.size(), data + 8 + 4 * kFrames);
  ASSERT_EQ(aiffWhole.size(), ssnd + 16 + 4 * kFrames);
  const std::string wavHead = wavWhole.substr(0, data);
  const std::string aiffHead = aiffWhole.substr(0, ssnd);
  // Each type's audio, little-endian and big-endian, in halves.
  const std::string audio = wavWhole.substr(data + 8);
  const std::string aiffAudio = aiffWhole.substr(ssnd + 16);
  const std::size_t half = audio.size() / 2;
  const std::string offset(8, '\0');
  const std::string list = RiffChunk("LIST", "INFO" + RiffChunk("ISFT", "Recorder"));
  // The audio's chunk giving its audio 4000 bytes (1000 frames) less than follow it.
  const std::string wavShort = wavHead + "data" + Bytes(audio.size() - 4000, 4, false) + audio;
  const std::string aiffShort = aiffHead + "SSND" + Bytes(audio.size() + 8 - 4000, 4, true) + offset + aiffAudio;
  // A Wave64 chunk: its GUID (the name, then the tail all but riff's share), a size that counts
  // its header, its body, and zeros up to an 8-byte boundary.
  const auto wave64Chunk = [](const std::string& name, const std::string& body) {
    return name + std::string("\xF3\xAC\xD3\x11\x8C\xD1\x00\xC0\x4F\x8E\xDB\x8A", 12) +
           Bytes(24 + body.size(), 8, false) + body + std::string((8 - body.size() % 8) % 8, '\0');
  };
  const std::size_t w64Data = w64Whole.find("data", 40);
  ASSERT_EQ(w64Whole.size(), w64Data + 24 + 4 * kFrames);
  const std::string w64Short = w64Whole.substr(0, w64Data) + wave64Chunk("data", audio.substr(0, audio.size() - 4000)) +
                               audio.substr(audio.size() - 4000);
  const std::string wavTwo = wavHead + RiffChunk("data", audio.substr(0, half)) + RiffChunk("data", audio.substr(half));
  const std::string aiffTwo = aiffHead + IffChunk("SSND", offset + aiffAudio.substr(0, half)) +
                              IffChunk("SSND", offset + aiffAudio.substr(half));
  const std::string comm = "wavelorn-host: warning: the COMM chunk of 'NAME' counts 4410 frames and its audio holds ";
  const auto unread = [](const std::string& what, std::size_t rendered, bool soxToo = true) {
    return "wavelorn-host: warning: 'NAME' holds " + what + " after its audio, which is not read" +
           (soxToo ? " (sox reads none of it either)" : "") + "; only the first " + std::to_string(rendered) +
           " frames are rendered\n";
  };
  // Mono 24-bit audio of an odd size, its pad byte left out before the chunk after it.
  std::vector<float> odd;
  const std::string oddWhole = Tone(File("odd.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1, 1001, odd);
  ASSERT_EQ(odd.size(), 1001u);
  const std::string oddUnpadded = oddWhole.substr(0, oddWhole.find("data", 12) + 8 + 3003);
  const struct
  {
    const char* name;
    std::string bytes;
    std::size_t rendered;
    std::string words;
    const std::vector<float>& source;
    std::size_t counted = 0; // the bytes the RIFF or FORM size counts; 0: them all
  } rows[] = {
      {"WAV of two data chunks", wavTwo, kFrames / 2,
       unread("a second data chunk at byte " + std::to_string(data + 8 + half) + " (2205 frames)", 2205), samples},
      {"WAV of two data chunks, the RIFF size counting the first", wavTwo, kFrames / 2,
       unread("a second data chunk at byte " + std::to_string(data + 8 + half) + " (2205 frames)", 2205), samples,
       data + 8 + half},
      {"AIFF of two SSND chunks", aiffTwo, kFrames / 2,
       comm + "2205\n" +
           unread("a second SSND chunk at byte " + std::to_string(ssnd + 16 + half) + " (2205 frames)", 2205, false),
       samples},
      {"AIFF of two SSND chunks, the FORM size counting the first", aiffTwo, kFrames / 2,
       comm + "2205\n" +
           unread("a second SSND chunk at byte " + std::to_string(ssnd + 16 + half) + " (2205 frames)", 2205, false),
       samples, ssnd + 16 + half},
      {"W64 of a data size short", w64Short, kFrames - 1000,
       unread("4000 bytes in no chunk at byte " + std::to_string(w64Short.size() - 4000) + " (1000 frames)", 3410,
              false),
       samples},
      {"W64 of a data size short, a chunk after", w64Short + wave64Chunk("junk", std::string(16, '\0')), kFrames - 1000,
       unread("4000 bytes in no chunk at byte " + std::to_string(w64Short.size() - 4000) + " (1000 frames)", 3410,
              false),
       samples},
      {"W64 of two data chunks",
       w64Whole.substr(0, w64Data) + wave64Chunk("data", audio.substr(0, half)) +
           wave64Chunk("data", audio.substr(half)),
       kFrames / 2,
       unread("a second data chunk at byte " + std::to_string(w64Data + 24 + half + 4) + " (2205 frames)", 2205, false),
       samples},
      {"W64 of zeros after its data", w64Whole + std::string(4000, '\0'), kFrames, "", samples},
      {"W64 of a chunk after its data", w64Whole + wave64Chunk("junk", std::string(16, '\0')), kFrames, "", samples},
      // The last chunk of an odd size, its pad left out as some writers leave it.
      {"W64 of a chunk of an odd size unpadded after its data",
       w64Whole + wave64Chunk("junk", std::string(5, '\x01')).substr(0, 24 + 5), kFrames, "", samples},
      // A marker chunk, whose GUID starts with no name.
      {"W64 of markers after its data",
       w64Whole + std::string("\x56\x62\xF7\xAB\x2D\x39\xD2\x11\x86\xC7\x00\xC0\x4F\x8E\xDB\x8A", 16) +
           Bytes(32, 8, false) + std::string(8, '\x01'),
       kFrames, "", samples},
      {"WAV of a data size short", wavShort, kFrames - 1000,
       unread("4000 bytes in no chunk at byte " + std::to_string(wavShort.size() - 4000) + " (1000 frames)", 3410),
       samples},
      {"WAV of a data size short, a chunk after", wavShort + list, kFrames - 1000,
       unread("4000 bytes in no chunk at byte " + std::to_string(wavShort.size() - 4000) + " (1000 frames)", 3410),
       samples},
      {"AIFF of an SSND size short", aiffShort, kFrames - 1000,
       comm + "3410\n" +
           unread("4000 bytes in no chunk at byte " + std::to_string(aiffShort.size() - 4000) + " (1000 frames)", 3410),
       samples},
      {"WAV of zeros after its data", wavWhole + std::string(4000, '\0'), kFrames, "", samples},
      {"WAV of a chunk after its data", wavWhole + list, kFrames, "", samples},
      {"WAV of an odd size unpadded, a chunk after", oddUnpadded + list, 1001, "", odd},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const bool big = row.bytes.compare(0, 4, "FORM") == 0;
    const bool wave64 = row.bytes.compare(0, 4, "riff") == 0;
    const std::string path = big ? aiff : wave64 ? w64 : wav;
    const std::size_t width = &row.source == &odd ? 1 : 2;
    std::string bytes = row.bytes;
    if (wave64)
      bytes.replace(16, 8, Bytes(row.counted > 0 ? row.counted : bytes.size(), 8, false));
    else
      bytes.replace(4, 4, Bytes((row.counted > 0 ? row.counted : bytes.size()) - 8, 4, big));
    ZentuTest::WriteFile(path, bytes);
    const std::string output = File("out.wav");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    std::string words = row.words;
    for (std::size_t at = words.find("NAME"); at != std::string::npos; at = words.find("NAME"))
      words.replace(at, 4, path);
    EXPECT_EQ(run.err, words);
    SF_INFO info{};
    const std::vector<float> rendered = ZentuTest::ReadInterleaved(output, info);
    EXPECT_EQ(rendered, std::vector<float>(row.source.begin(),
                                           row.source.begin() + static_cast<std::ptrdiff_t>(width * row.rendered)));
    // What sox renders of the file, as floats: the host's frames where the words say so.
    const std::string soxOutput = File("sox.wav");
    ZentuTest::CHostProgram sox(ZentuTest::kSoxProgram, {path, "-e", "floating-point", "-b", "32", soxOutput}, {},
                                File("sox.out"), File("sox.err"));
    ASSERT_EQ(sox.Wait(), 0) << ZentuTest::ReadFile(File("sox.err"));
    if (words.find("(sox reads none of it either)") != std::string::npos)
    {
      EXPECT_EQ(ZentuTest::ReadInterleaved(soxOutput, info), rendered);
    }
    else if (words.find("after its audio, which is not read") != std::string::npos)
    {
      EXPECT_NE(ZentuTest::ReadInterleaved(soxOutput, info), rendered);
    }
  }
}

// Audio after the audio's chunk of a block-coded WAV is counted in frames, each block's many, as
// the frames rendered before it are.
TEST_F(WholeInputTest, BlockCodedAudioAfterTheAudioChunkIsCountedInFrames)
{
  const std::string path = File("in.wav");
  std::vector<float> samples;
  const std::string whole = Tone(path, SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 8000, samples);
  ASSERT_FALSE(whole.empty());
  const std::size_t fmt = whole.find("fmt ");
  const std::size_t data = whole.find("data", 12);
  ASSERT_NE(fmt, std::string::npos);
  ASSERT_NE(data, std::string::npos);
  const auto little = [&](std::size_t at, int count) {
    std::uint64_t value = 0;
    for (int n = count - 1; n >= 0; --n)
      value = value << 8 | static_cast<unsigned char>(whole[at + static_cast<std::size_t>(n)]);
    return value;
  };
  const std::uint64_t blockBytes = little(fmt + 8 + 12, 2);
  const std::uint64_t blockFrames = little(fmt + 8 + 18, 2);
  const std::uint64_t audioBytes = little(data + 4, 4);
  ASSERT_GT(blockFrames, 1u);
  ASSERT_GE(audioBytes / blockBytes, 4u);
  const std::string audio = whole.substr(data + 8, audioBytes);
  const std::size_t first = static_cast<std::size_t>(blockBytes);
  std::string bytes = whole.substr(0, data) + RiffChunk("data", audio.substr(0, first)) +
                      RiffChunk("data", audio.substr(first));
  bytes.replace(4, 4, Bytes(bytes.size() - 8, 4, false));
  ZentuTest::WriteFile(path, bytes);
  const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", File("out.wav")});
  EXPECT_EQ(run.code, kExitOK) << run.err;
  const std::uint64_t after = (audio.size() - first) / blockBytes * blockFrames;
  EXPECT_NE(run.err.find("a second data chunk at byte " + std::to_string(data + 8 + first) + " (" +
                         std::to_string(after) + " frames) after its audio"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("only the first " + std::to_string(blockFrames) + " frames are rendered"), std::string::npos)
      << run.err;
}

// A WAV the library says has no data chunk, where it has one: what the header read shows is said
// instead, and an old output is kept.
TEST_F(WholeInputTest, AWavWhoseDataTheLibraryMissesIsRefusedForWhatItIs)
{
  const std::string path = File("in.wav");
  const std::string output = File("out.wav");
  std::vector<float> samples;
  const std::string whole = Tone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 441, samples);
  const std::size_t fmt = whole.find("fmt ");
  const std::size_t data = whole.find("data");
  ASSERT_LT(fmt, data);
  const std::string format = whole.substr(fmt, data - fmt);
  const std::string audio = whole.substr(data);
  const struct
  {
    const char* name;
    std::string chunks;
    const char* reason;
  } rows[] = {
      {"its format after its audio", audio + format,
       "its format chunk comes after its audio, where the audio library does not look for it"},
      {"no format", audio, "it has no format chunk"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    ZentuTest::WriteFile(path, "RIFF" + Bytes(row.chunks.size() + 4, 4, false) + "WAVE" + row.chunks);
    ZentuTest::WriteFile(output, "earlier output");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitFile) << run.err;
    EXPECT_EQ(run.err, "wavelorn-host: cannot read '" + path + "': " + row.reason + "\n");
    EXPECT_EQ(ZentuTest::ReadFile(output), "earlier output");
  }
}

} // namespace
