// Headers whose fields disagree with each other or with the file, and tags set after the audio:
// every frame the rest of the header and the file support is rendered, and what was mended said;
// where nothing supports a reading, the fields that disagree are named.

#include "HostOptions.h"
#include "HostProcess.h"
#include "ProgramRun.h"
#include "SoxReader.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

// value's bytes, least significant first, or most where big; those past its eighth are zeros.
std::string Bytes(std::uint64_t value, int count, bool big = false)
{
  std::string bytes(static_cast<std::size_t>(count), '\0');
  for (int n = 0; n < count; ++n)
    bytes[static_cast<std::size_t>(big ? count - 1 - n : n)] = static_cast<char>(n < 8 ? value >> (8 * n) : 0);
  return bytes;
}

// A tone of frames as format, as the audio library writes it, with the tags given set after its
// frames (where a writer that is told them late puts them); its bytes, and its samples as the
// library reads them back in samples.
std::string Tone(const std::string& path, int format, int channels, int frames, std::vector<float>& samples,
                 const std::map<int, std::string>& tags = {})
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
  for (const auto& [kind, text] : tags)
    sf_set_string(file, kind, text.c_str());
  sf_close(file);
  samples = ZentuTest::ReadInterleaved(path, info);
  return ZentuTest::ReadFile(path);
}

// Doubles, big-endian where big, as floats.
std::vector<float> Doubles(const std::string& bytes, bool big)
{
  std::vector<float> samples(bytes.size() / 8);
  for (std::size_t n = 0; n < samples.size(); ++n)
  {
    std::uint64_t bits = 0;
    for (std::size_t b = 0; b < 8; ++b)
      bits |= std::uint64_t{static_cast<unsigned char>(bytes[8 * n + (big ? 7 - b : b)])} << (8 * b);
    double value = 0.0;
    std::memcpy(&value, &bits, sizeof value);
    samples[n] = static_cast<float>(value);
  }
  return samples;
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

class HeaderSenseTest : public ::testing::Test
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }

  // What the shell command sox writes, piped into the program as its standard input: rendered as
  // held, with err and nothing else said.
  void ExpectFromAPipe(const std::string& sox, const std::string& err, const std::vector<float>& held) const
  {
    const std::string streamed = File("streamed.wav");
    const std::string hostErr = File("host.err");
    ZentuTest::CHostProgram stream("/bin/sh",
                                   {"-c", sox + "| '" + WAVELORN_HOST_PROGRAM + "' -m '" + ZentuTest::ModulePath() +
                                              "' -q -i - -o '" + streamed + "' 2> '" + hostErr + "'"},
                                   {}, File("sh.out"), File("sh.err"));
    EXPECT_EQ(stream.Wait(), kExitOK) << ZentuTest::ReadFile(hostErr);
    EXPECT_EQ(ZentuTest::ReadFile(hostErr), err);
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(streamed, info), held);
  }

  CTempFolder folder{"wavelorn-sense-"};
};

// Tags the library writes after the frames, in a chunk past the audio's, are read as it reads
// them of the whole file, in every type that holds them: the file is shown to the library only
// as far as its audio.
TEST_F(HeaderSenseTest, TagsAfterTheAudioAreRead)
{
  const std::map<int, std::string> tags = {{SF_STR_TITLE, "Late"}, {SF_STR_ARTIST, "Someone"}};
  const struct
  {
    const char* input;
    int format;
  } rows[] = {
      {"in.wav", SF_FORMAT_WAV},
      {"in.rf64", SF_FORMAT_RF64},
      {"in.aiff", SF_FORMAT_AIFF},
      {"in.caf", SF_FORMAT_CAF},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.input);
    const std::string path = File(row.input);
    std::vector<float> samples;
    const std::string bytes = Tone(path, row.format | SF_FORMAT_PCM_16, 2, 1000, samples, tags);
    ASSERT_EQ(samples.size(), 2000u);
    // The chunk that holds them comes after the audio's.
    ASSERT_GT(bytes.find("Late"), bytes.size() - 100);
    const std::string output = File("out.flac");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "");
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), samples);
    EXPECT_EQ(TagsOf(output), tags);
  }
}

// A recorder that ended before it went back to its WAV header leaves the data size 0; its LIST
// chunk after the audio, of an odd size and without its pad byte at the file's end, is no audio:
// it is read for its tags, and none of its bytes is rendered.
TEST_F(HeaderSenseTest, AChunkWithoutItsPadByteAfterAudioOfNoSizeIsNoAudio)
{
  const std::string path = File("in.wav");
  std::vector<float> samples;
  std::string bytes = Tone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1000, samples);
  ASSERT_EQ(samples.size(), 2000u);
  const std::size_t data = bytes.find("data", 12);
  ASSERT_NE(data, std::string::npos);
  bytes.replace(data + 4, 4, Bytes(0, 4));
  const std::string list = "INFO" + std::string("INAM") + Bytes(3, 4) + "Odd";
  ZentuTest::WriteFile(path, bytes + "LIST" + Bytes(list.size(), 4) + list);
  const std::string output = File("out.flac");
  const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
  EXPECT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(run.err, "wavelorn-host: warning: the header of '" + path +
                         "' gives its audio no size (a recording not finished?); all the audio it holds is rendered "
                         "(1000 frames)\n");
  SF_INFO info{};
  EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), samples);
  EXPECT_EQ(TagsOf(output), (std::map<int, std::string>{{SF_STR_TITLE, "Odd"}}));
}

// A WAV whose header gives its audio no size, cut while the host reads it: the frames said to be
// all it holds are those read, the frames it held when opened said apart as the count it ended
// short of. The render goes to a FIFO whose reader cuts the input once the first bytes came: the
// pipe's buffer and the host's hold far less than the audio kept.
TEST_F(HeaderSenseTest, AWavOfNoSizeCutWhileItIsReadIsCountedAsRead)
{
  constexpr std::size_t kOpened = 10000000;
  constexpr std::size_t kKept = 1000000;
  const std::string path = File("in.wav");
  std::vector<float> samples;
  std::string header = Tone(path, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 1, samples);
  const std::size_t data = header.find("data", 12);
  ASSERT_NE(data, std::string::npos);
  header.resize(data + 8);
  header.replace(data + 4, 4, Bytes(0xFFFFFFFFu, 4));
  ZentuTest::WriteFile(path, header);
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(header.size() + 4 * kOpened)), 0);
  const ZentuTest::SCutWhileRead cutRun =
      ZentuTest::RunHostCuttingItsInput(path, header.size() + 4 * kKept, File("out.au"));
  const ZentuTest::SProgramRun& run = cutRun.run;
  EXPECT_EQ(run.code, kExitOK) << run.err;
  EXPECT_TRUE(cutRun.cut);
  EXPECT_EQ(run.err, "wavelorn-host: warning: the header of '" + path +
                         "' gives its audio no size (a recording not finished?); all the audio it holds is rendered (" +
                         std::to_string(kKept) + " frames)\nwavelorn-host: warning: '" + path + "' ended after " +
                         std::to_string(kKept) + " of " + std::to_string(kOpened) +
                         " frames (cut short while it was read?); only the audio read is rendered\n");
  // An AU header of 24 bytes, then the frames.
  EXPECT_EQ(cutRun.rendered.size(), 24 + 4 * kKept);
}

// Where a field disagrees with the rest of the header and the file, the reading the rest supports
// is rendered whole with a warning that names the field; where nothing supports one, the input is
// refused for the fields that disagree. Each file is a tone the library writes, patched.
TEST_F(HeaderSenseTest, FieldsThatDisagreeAreMendedOrNamed)
{
  using Patch = std::function<bool(std::string&)>;
  // value's bytes, count long, written skip bytes past the first place of name.
  const auto at = [](const char* name, std::size_t skip, std::uint64_t value, int count, bool big = false) {
    return Patch([=](std::string& bytes) {
      const std::size_t found = bytes.find(name);
      if (found == std::string::npos)
        return false;
      bytes.replace(found + skip, static_cast<std::size_t>(count), Bytes(value, count, big));
      return true;
    });
  };
  const auto both = [](Patch first, Patch second) {
    return Patch([=](std::string& bytes) { return first(bytes) && second(bytes); });
  };
  // A copy of the format chunk put in after the first, its channels and rate as given.
  const auto secondFormat = [](std::uint64_t channels, std::uint64_t rate) {
    return Patch([=](std::string& bytes) {
      const std::size_t format = bytes.find("fmt ", 12);
      if (format == std::string::npos)
        return false;
      std::string chunk = bytes.substr(format, 8 + 16);
      chunk.replace(10, 2, Bytes(channels, 2));
      chunk.replace(12, 4, Bytes(rate, 4));
      bytes.insert(format + chunk.size(), chunk);
      bytes.replace(4, 4, Bytes(bytes.size() - 8, 4));
      return true;
    });
  };
  // A chunk of size zeros put in at the end of an AIFF file, its FORM size made to count it.
  const auto chunkAfter = [](const char* name, std::size_t size) {
    return Patch([=](std::string& bytes) {
      if (bytes.compare(0, 4, "FORM") != 0)
        return false;
      bytes += name + Bytes(size, 4, true) + std::string(size, '\0');
      bytes.replace(4, 4, Bytes(bytes.size() - 8, 4, true));
      return true;
    });
  };
  // Mono 8-bit audio of an odd size, its last frame left out and the COMM count made to say so,
  // then its pad byte and a chunk, the SSND size past the file's end.
  const Patch oddAudioPadAndChunk([](std::string& bytes) {
    const std::size_t comm = bytes.find("COMM");
    const std::size_t ssnd = bytes.find("SSND");
    if (comm == std::string::npos || ssnd == std::string::npos || bytes.size() != ssnd + 16 + 4410)
      return false;
    bytes.pop_back();
    bytes.replace(comm + 10, 4, Bytes(4409, 4, true));
    bytes.replace(ssnd + 4, 4, Bytes(4000000000u, 4, true));
    bytes += std::string(1, '\0') + "APPL" + Bytes(4, 4, true) + "wvln";
    bytes.replace(4, 4, Bytes(bytes.size() - 8, 4, true));
    return true;
  });
  const std::string noSize = "gives its audio no size (a recording not finished?); all the audio it holds is "
                             "rendered (4410 frames)";
  const auto ssndOpen = [](int size) {
    return "gives its SSND chunk a size of " + std::to_string(size) +
           " bytes, which holds no audio (a recording not finished?); the 4410 frames its COMM chunk counts, which "
           "follow it, are read";
  };
  const struct
  {
    const char* name;
    const char* input;
    int format;
    int channels;
    Patch patch;
    // -1: refused; else the frames the library reads of the file whole, or of those left in it.
    int rendered;
    std::string words;
  } rows[] = {
      {"RF64 of a crashed recorder", "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2,
       both(at("ds64", 8, 0, 24), at("data", 4, 0xFFFFFFFFu, 4)), 4410, noSize},
      {"RF64 ds64 data size of -1", "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2,
       at("ds64", 16, ~std::uint64_t{0}, 8), 4410, noSize},
      {"RF64 ds64 table past its chunk", "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2,
       at("ds64", 32, 0xFFFFFFFFu, 4), 4410, "counts 4294967295 sizes in the table of its ds64 chunk, which holds 0"},
      {"RF64 data size other than its ds64's", "in.rf64", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2,
       at("data", 4, 1000, 4), 4410, "gives its audio 1000 bytes in its data chunk and 17640 in its ds64 chunk"},
      {"WAV of 7 bits, mono", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, at("fmt ", 22, 7, 2), 4410,
       "gives 7 bits per sample where its block align and byte rate give 16; it is read as 16-bit"},
      {"WAV of 7 bits, stereo", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, at("fmt ", 22, 7, 2), 4410,
       "gives 7 bits per sample where its block align and byte rate give 16"},
      {"A-law of 24 bits", "in.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 2, at("fmt ", 22, 24, 2), 4410,
       "gives 24 bits per sample to A-law audio, which has 8"},
      {"u-law of 24 bits", "in.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 2, at("fmt ", 22, 24, 2), 4410,
       "gives 24 bits per sample to u-law audio, which has 8"},
      {"W64 data size 0", "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, at("data", 16, 0, 8), 4410,
       "gives its data chunk a size of 0 bytes, less than the chunk's own header"},
      {"W64 data size 23", "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, at("data", 16, 23, 8), 4410,
       "gives its data chunk a size of 23 bytes"},
      // A writer to a pipe that gives the audio no size: a whole file, of which nothing is said.
      {"W64 data size of a stream", "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2,
       at("data", 16, 0x7FFFFFFFFFFFFFFFu, 8), 4410, ""},
      {"W64 data size -1", "in.w64", SF_FORMAT_W64 | SF_FORMAT_FLOAT, 1, at("data", 16, ~std::uint64_t{0}, 8), 4410,
       ""},
      {"WAV of a second format chunk", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, secondFormat(2, 8000), 4410,
       ""},
      {"WAV of a second format chunk unlike its first", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
       secondFormat(1, 44100), 4410, "holds a second format chunk unlike its first; the first is read"},
      {"WAV of 7 bits, no field agreeing", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2,
       both(at("fmt ", 22, 7, 2), at("fmt ", 20, 3, 2)), -1,
       "its bits per sample (7), block align (3) and byte rate (32000) disagree for 2 channels at 8000 Hz"},
      {"AU of size 0", "in.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 2, at(".snd", 8, 0, 4, true), 4410, noSize},
      {"AIFF SSND offset past its audio", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2,
       at("SSND", 8, 0xFFFFFFFFu, 4, true), -1, "its SSND offset points past its audio"},
      // 17,640 bytes of audio, and a chunk of 40,000 after them.
      {"AIFF SSND offset past its audio, inside the file", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2,
       both(chunkAfter("APPL", 40000), at("SSND", 8, 20000, 4, true)), -1, "its SSND offset points past its audio"},
      // A writer that never went back to the audio's size leaves one that holds none.
      {"AIFF SSND size 8", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, at("SSND", 4, 8, 4, true), 4410,
       ssndOpen(8)},
      // Bytes after the audio that the FORM size leaves out, of no chunk.
      {"AIFF SSND size 8, bytes after the audio", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2,
       both(at("SSND", 4, 8, 4, true), Patch([](std::string& bytes) { return bytes.append(999, 'U'), true; })), 4410,
       ssndOpen(8)},
      {"AIFF SSND size 0, mono", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, at("SSND", 4, 0, 4, true), 4410,
       ssndOpen(0)},
      {"AIFF-C of floats SSND size 8", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, at("SSND", 4, 8, 4, true),
       4410, ssndOpen(8)},
      {"AIFF-C of u-law SSND size 8", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_ULAW, 2, at("SSND", 4, 8, 4, true), 4410,
       ssndOpen(8)},
      {"AIFF-C of IMA ADPCM SSND size 8", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 1,
       at("SSND", 4, 8, 4, true), 4416,
       "gives its SSND chunk a size of 8 bytes, which holds no audio (a recording not finished?); the 4416 frames its "
       "COMM chunk counts, which follow it, are read"},
      // A size past the file's end where the file holds all the COMM chunk counts, and no more.
      {"AIFF SSND size past the file's end", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2,
       at("SSND", 4, 4000000000u, 4, true), 4410,
       "gives its SSND chunk a size of 4000000000 bytes, past the file's end, where the file holds the 4410 frames "
       "its COMM chunk counts; those are read\n"},
      {"AIFF SSND size past the file's end, odd-sized audio, its pad and a chunk after", "in.aiff",
       SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 1, oddAudioPadAndChunk, 4409,
       "gives its SSND chunk a size of 4000000000 bytes, past the file's end, where the file holds the 4409 frames "
       "its COMM chunk counts; those are read\n"},
      {"AIFF-C of IMA ADPCM SSND size past the file's end", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 1,
       at("SSND", 4, 4000000000u, 4, true), 4416,
       "gives its SSND chunk a size of 4000000000 bytes, past the file's end, where the file holds the 4416 frames "
       "its COMM chunk counts; those are read\n"},
      {"CAF data size 0", "in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, at("data", 4, 0, 8, true), 4410,
       "gives its data chunk a size of 0 bytes, less than its edit count (a recording not finished?); the audio up "
       "to the file's end is read"},
      {"CAF data size 4", "in.caf", SF_FORMAT_CAF | SF_FORMAT_FLOAT, 1, at("data", 4, 4, 8, true), 4410,
       "gives its data chunk a size of 4 bytes, which holds no audio"},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File(row.input);
    std::vector<float> samples;
    std::string bytes = Tone(path, row.format, row.channels, 4410, samples);
    // The library's frames of the file whole; of a row that leaves frames out, the first of them.
    ASSERT_GE(samples.size(), static_cast<std::size_t>((row.rendered < 0 ? 4410 : row.rendered) * row.channels));
    if (row.rendered >= 0 && row.rendered < 4410)
      samples.resize(static_cast<std::size_t>(row.rendered * row.channels));
    ASSERT_TRUE(row.patch(bytes));
    ZentuTest::WriteFile(path, bytes);
    const std::string output = File("out.wav");
    ZentuTest::WriteFile(output, "earlier output");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", path, "-o", output});
    SF_INFO info{};
    if (row.rendered < 0)
    {
      EXPECT_EQ(run.code, kExitFile) << run.err;
      EXPECT_EQ(run.err, "wavelorn-host: cannot read '" + path + "': " + row.words + "\n");
      EXPECT_EQ(ZentuTest::ReadFile(output), "earlier output");
      continue;
    }
    EXPECT_EQ(run.code, kExitOK) << run.err;
    // Words that end in a newline are all that is said.
    if (row.words.empty() || row.words.back() == '\n')
      EXPECT_EQ(run.err, row.words.empty() ? "" : "wavelorn-host: warning: the header of '" + path + "' " + row.words);
    else
      EXPECT_NE(run.err.find("wavelorn-host: warning: the header of '" + path + "' " + row.words), std::string::npos)
          << run.err;
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), samples);
  }
}

// A writer that cannot go back to give its audio a size (sox writing CAF or Wave64 to a pipe)
// writes its header again at the start of the audio and once more after it, the copies counting
// other frames and peaks than the first: the audio alone is rendered, equal to the source, and the
// copies left out are said, the same whether the file comes by name or straight from the writer's
// pipe. sox writing AIFF to a pipe gives its audio the size that marks a length not known: the
// file is whole, and nothing is said.
TEST_F(HeaderSenseTest, AHeaderWrittenAgainAroundTheAudioIsNoAudio)
{
  const std::string source = File("tone.wav");
  std::vector<float> samples;
  Tone(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, samples);
  ASSERT_EQ(samples.size(), 16000u);
  const std::string caf = "gives its data chunk a size of 4 bytes, which holds no audio (a recording not finished?)";
  const std::string w64 = "gives its data chunk a size of 23 bytes, less than the chunk's own header";
  const struct
  {
    const char* type;
    const char* encoding;
    std::size_t frameBytes;
    std::size_t afterName; // where the header ends, past the data chunk's name; 0: no copies
    std::string size;      // what the header says of the data chunk's size
  } rows[] = {
      {"caf", "-b 16", 4, 16, caf},
      {"caf", "-e floating-point -b 32", 8, 16, caf},
      {"caf", "-e floating-point -b 64", 16, 16, caf},
      {"w64", "-b 16", 4, 24, w64},
      {"w64", "-e floating-point -b 32", 8, 24, w64},
      {"w64", "-e floating-point -b 64", 16, 24, w64},
      {"aiff", "-b 16", 4, 0, ""},
      {"aiff", "-b 24", 6, 0, ""},
      {"aifc", "-e floating-point -b 32", 8, 0, ""},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::string(row.type) + " " + row.encoding);
    const std::string piped = File((std::string("piped.") + row.type).c_str());
    const std::string shellErr = File("sh.err");
    const std::string sox =
        std::string(ZentuTest::kSoxProgram) + " '" + source + "' -t " + row.type + " " + row.encoding + " - ";
    ZentuTest::CHostProgram write("/bin/sh", {"-c", sox + "| cat > '" + piped + "'"}, {}, File("sh.out"), shellErr);
    ASSERT_EQ(write.Wait(), 0) << ZentuTest::ReadFile(shellErr);
    const std::string bytes = ZentuTest::ReadFile(piped);
    std::string words;
    const std::size_t header = row.afterName > 0 ? bytes.find("data") + row.afterName : 0;
    if (row.afterName > 0)
    {
      // The header, the header again, the audio, and the header once more.
      ASSERT_EQ(bytes.size(), 3 * header + 8000 * row.frameBytes);
      words = "wavelorn-host: warning: the header of 'NAME' " + row.size +
              "; the audio up to the file's end is read; it is there again at byte " + std::to_string(header) +
              " and at byte " + std::to_string(bytes.size() - header) +
              " (written again by a writer that could not go back to it); those copies of " + std::to_string(header) +
              " bytes are not read as audio\n";
    }
    else
    {
      // The mark: as many frames as 0x7F000000 bytes hold.
      const std::size_t ssnd = bytes.find("SSND");
      ASSERT_NE(ssnd, std::string::npos);
      ASSERT_EQ(bytes.substr(ssnd + 4, 4), Bytes(0x7F000000 / row.frameBytes * row.frameBytes + 8, 4, true));
    }
    const auto named = [&words](const std::string& name) {
      const std::size_t at = words.find("NAME");
      return at == std::string::npos ? words : std::string(words).replace(at, 4, name);
    };

    // sox writes its 64-bit floats unscaled: the file's own samples, between the copies.
    const std::vector<float> held =
        row.frameBytes == 16 ? Doubles(bytes.substr(2 * header, 8000 * row.frameBytes), row.type[0] == 'c') : samples;

    const std::string output = File("out.wav");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", piped, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, named(piped));
    SF_INFO info{};
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), held);

    ExpectFromAPipe(sox, named("-"), held);
  }
}

// Wave64 coded in blocks that sox writes to a pipe gives its audio a size a little short of the
// most a signed count holds, and its header again before and after the audio: the blocks between
// the copies are rendered as sox writes them to a file, whole or cut inside a block, and the
// copies said.
TEST_F(HeaderSenseTest, BlockCodedWave64FromAPipeLeavesItsHeaderCopiesOut)
{
  const std::string source = File("tone.wav");
  std::vector<float> samples;
  Tone(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, samples);
  for (const char* encoding : {"ima-adpcm", "ms-adpcm"})
  {
    SCOPED_TRACE(encoding);
    const std::string piped = File("piped.w64");
    const std::string written = File("written.w64");
    const std::string shellErr = File("sh.err");
    const std::string sox = std::string(ZentuTest::kSoxProgram) + " -D '" + source + "' -e " + encoding + " -t w64 ";
    ZentuTest::CHostProgram write("/bin/sh", {"-c", sox + "- | cat > '" + piped + "' && " + sox + "'" + written + "'"},
                                  {}, File("sh.out"), shellErr);
    ASSERT_EQ(write.Wait(), 0) << ZentuTest::ReadFile(shellErr);
    const std::string pipedBytes = ZentuTest::ReadFile(piped);
    const std::string writtenBytes = ZentuTest::ReadFile(written);
    const std::size_t header = writtenBytes.find("data") + 24;
    ASSERT_EQ(pipedBytes.size(), writtenBytes.size() + 2 * header);
    // Whole, and cut 100 bytes into the audio's last block.
    for (const std::size_t cut : {std::size_t{0}, header + 100})
    {
      SCOPED_TRACE(cut);
      ZentuTest::WriteFile(piped, pipedBytes.substr(0, pipedBytes.size() - cut));
      ZentuTest::WriteFile(written, writtenBytes.substr(0, writtenBytes.size() - (cut == 0 ? 0 : 100)));
      const std::string output = File("out.wav");
      const std::string expected = File("expected.wav");
      const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", piped, "-o", output});
      EXPECT_EQ(run.code, kExitOK) << run.err;
      EXPECT_NE(run.err.find("' is there again at byte " + std::to_string(header)), std::string::npos) << run.err;
      EXPECT_EQ(run.err.find("cut short"), std::string::npos) << run.err;
      ASSERT_EQ(ZentuTest::RunHostProgram({"-q", "-i", written, "-o", expected}).code, kExitOK);
      SF_INFO info{};
      const std::vector<float> rendered = ZentuTest::ReadInterleaved(output, info);
      EXPECT_GT(rendered.size(), 10000u);
      EXPECT_EQ(rendered, ZentuTest::ReadInterleaved(expected, info));
    }
  }
}

// sox writing a WAV to a pipe whose length it cannot know (an effect changes it) gives the data
// the size that marks a length not known: as many whole blocks as fit in 0x7FFFF000 bytes. The
// audio runs to the file's end, as sox reads it, and nothing is said, by name and from the pipe.
TEST_F(HeaderSenseTest, SoxsWavOfALengthNotKnownIsReadToItsEnd)
{
  const std::string source = File("tone.wav");
  std::vector<float> samples;
  Tone(source, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 8000, samples);
  const struct
  {
    const char* encoding;
    std::uint32_t size; // the data size sox gives
  } rows[] = {
      {"-b 16", 0x7FFFF000u},
      // Frames of 6 bytes, of which 0x7FFFF000 bytes hold no whole number.
      {"-b 24", 0x7FFFEFFCu},
      {"-e ima-adpcm", 0x7FFFF000u},
      // Blocks of 65 bytes.
      {"-e gsm-full-rate -c 1", 0x7FFFEFC2u},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.encoding);
    const std::string piped = File("piped.wav");
    const std::string shellErr = File("sh.err");
    const std::string sox =
        std::string(ZentuTest::kSoxProgram) + " -D '" + source + "' -t wav " + row.encoding + " - speed 1.5 2> /dev/null ";
    ZentuTest::CHostProgram write("/bin/sh", {"-c", sox + "| cat > '" + piped + "'"}, {}, File("sh.out"), shellErr);
    ASSERT_EQ(write.Wait(), 0) << ZentuTest::ReadFile(shellErr);
    std::string bytes = ZentuTest::ReadFile(piped);
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    ASSERT_EQ(bytes.substr(data + 4, 4), Bytes(row.size, 4));
    const std::int64_t frames = ZentuTest::ReadWithSox(piped, folder.Path()).decoded;
    ASSERT_GT(frames, 1000);
    // The same bytes with the sizes they hold, as the library reads them.
    const std::string sized = File("sized.wav");
    bytes.replace(data + 4, 4, Bytes(bytes.size() - data - 8, 4));
    bytes.replace(4, 4, Bytes(bytes.size() - 8, 4));
    ZentuTest::WriteFile(sized, bytes);
    SF_INFO info{};
    std::vector<float> held = ZentuTest::ReadInterleaved(sized, info);
    ASSERT_GE(info.frames, frames);
    held.resize(static_cast<std::size_t>(frames * info.channels));

    const std::string output = File("out.wav");
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram({"-q", "-i", piped, "-o", output});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ZentuTest::ReadInterleaved(output, info), held);

    ExpectFromAPipe(sox, "", held);
  }
}

} // namespace
