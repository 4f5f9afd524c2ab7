// Block-coded inputs (IMA ADPCM in WAV, Wave64 and AIFF; MS ADPCM; GSM 6.10; G.72x; NMS ADPCM;
// ALAC in CAF) cut short: every whole block the file holds is rendered, and of a cut last block the frames whose
// bytes are there where the coding decodes a part, none from bytes that are missing; once said,
// with the frames rendered. A fact count that ends in the data's last block is the audio's length.

#include "HostOptions.h"
#include "Input/AudioFiles.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "SoxReader.h"
#include "ToneFile.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::Occurrences;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;
using ZentuTest::WriteTone;

// All the frames the host reads of path, interleaved, and what is done once the first are read;
// false where it refuses the file.
bool Decoded(const std::string& path, std::vector<float>& samples, const std::function<void()>& firstRead = {})
{
  CFileSource source;
  std::string error;
  if (!source.Open(path, error))
    return false;
  const int channels = source.GetChannels();
  std::vector<std::vector<float>> buffers(static_cast<std::size_t>(channels), std::vector<float>(4096));
  std::vector<float*> pointers;
  for (auto& buffer : buffers)
    pointers.push_back(buffer.data());
  samples.clear();
  for (int got; (got = source.Read(pointers.data(), 4096)) > 0;)
  {
    if (firstRead && samples.empty())
      firstRead();
    for (int n = 0; n < got; ++n)
      for (int c = 0; c < channels; ++c)
        samples.push_back(buffers[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)]);
  }
  return true;
}

// The bytes of the last packet of a CAF file's packet table; 0 where there is none.
std::size_t LastPacketBytes(const std::string& bytes)
{
  const std::size_t table = bytes.find("pakt");
  if (table == std::string::npos || table + 12 + 24 > bytes.size())
    return 0;
  std::uint64_t size = 0;
  for (std::size_t n = 4; n < 12; ++n)
    size = size << 8 | static_cast<unsigned char>(bytes[table + n]);
  // Each size seven bits to a byte, the top bit set on all but its last; zeros pad the table.
  std::size_t last = 0;
  std::size_t value = 0;
  for (std::size_t n = table + 12 + 24; n < std::min<std::size_t>(bytes.size(), table + 12 + size); ++n)
  {
    value = value << 7 | (static_cast<unsigned char>(bytes[n]) & 0x7F);
    if ((static_cast<unsigned char>(bytes[n]) & 0x80) != 0)
      continue;
    if (value > 0)
      last = value;
    value = 0;
  }
  return last;
}

class BlockCodedInputTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  CTempFolder folder{"wavelorn-blocks-"};
};

// Each coding written as the library writes it, its last bytes cut off: inside a block, a whole
// block, one byte. IMA ADPCM in WAV and Wave64 (stereo, blocks of 2,048 bytes and 2,041 frames,
// 22 of them, a fact count of half the frames, which is set aside), in AIFF (stereo, blocks of
// 68 bytes and 64 frames, 690 of them); MS ADPCM (mono, 11 blocks of 2,048 bytes and 4,084
// frames, a fact count of 44,100, which bounds them); GSM 6.10 (mono, 28 blocks of 65 bytes and
// 320 frames, a fact count of 8,820); ALAC in CAF, whose cut packet the library does not decode,
// and whose packet table counts the 44,100 frames. The header's count is said where it is more
// than the frames held: IMA ADPCM in AIFF counts its packets of 64 frames.
TEST_F(BlockCodedInputTest, ACutBlockRendersTheFramesWhoseBytesAreThere)
{
  struct SRow
  {
    const char* name;
    const char* extension;
    int format;
    int channels;
    int rate;
    std::size_t cut;      // bytes cut off the end; 0: the last packet's
    std::int64_t frames;  // the frames rendered
    std::int64_t counted; // the frames the header is said to count; -1: none said
  };
  const int imaWav = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
  const int imaW64 = SF_FORMAT_W64 | SF_FORMAT_IMA_ADPCM;
  const int imaAiff = SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM;
  const int ms = SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM;
  const int gsm = SF_FORMAT_WAV | SF_FORMAT_GSM610;
  const int alac = SF_FORMAT_CAF | SF_FORMAT_ALAC_16;
  const int gsmAiff = SF_FORMAT_AIFF | SF_FORMAT_GSM610;
  const int g721Au = SF_FORMAT_AU | SF_FORMAT_G721_32;
  const int g723Au = SF_FORMAT_AU | SF_FORMAT_G723_24;
  const int g72340Au = SF_FORMAT_AU | SF_FORMAT_G723_40;
  const int g721Wav = SF_FORMAT_WAV | SF_FORMAT_G721_32;
  const int nms = SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_32;
  const int nms16 = SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_16;
  const SRow rows[] = {
      // 21 blocks, then the headers and 130 of 255 groups of 8 frames of the 22nd.
      {"IMA WAV inside a block", "wav", imaWav, 2, 44100, 1000, 21 * 2041 + 1 + 130 * 8, -1},
      {"IMA WAV a block", "wav", imaWav, 2, 44100, 2048, 21 * 2041, -1},
      {"IMA WAV a byte", "wav", imaWav, 2, 44100, 1, 21 * 2041 + 1 + 254 * 8, -1},
      {"IMA W64 inside a block", "w64", imaW64, 2, 44100, 1000, 21 * 2041 + 1 + 130 * 8, -1},
      {"IMA W64 a block", "w64", imaW64, 2, 44100, 2048, 21 * 2041, -1},
      {"IMA W64 a byte", "w64", imaW64, 2, 44100, 1, 21 * 2041 + 1 + 254 * 8, -1},
      // 20 bytes of the 675th block: not the second channel's first sample.
      {"IMA AIFF inside a block", "aiff", imaAiff, 2, 44100, 1000, 675 * 64, 690 * 64},
      {"IMA AIFF a block", "aiff", imaAiff, 2, 44100, 68, 689 * 64, 690 * 64},
      {"IMA AIFF a byte", "aiff", imaAiff, 2, 44100, 1, 689 * 64 + 62, 690 * 64},
      // 10 blocks, then the header and 1,041 bytes of two frames each.
      {"MS ADPCM inside a block", "wav", ms, 1, 44100, 1000, 10 * 4084 + 2 + 1041 * 2, 44100},
      {"MS ADPCM a block", "wav", ms, 1, 44100, 2048, 10 * 4084, 44100},
      // All the frames the fact chunk counts are there.
      {"MS ADPCM a byte", "wav", ms, 1, 44100, 1, 44100, -1},
      {"GSM inside a block", "wav", gsm, 1, 8000, 30, 27 * 320, 8820},
      {"GSM a block", "wav", gsm, 1, 8000, 65, 27 * 320, 8820},
      {"GSM a byte", "wav", gsm, 1, 8000, 1, 27 * 320, 8820},
      // 56 blocks of 33 bytes and 160 frames, none decoded in part.
      {"GSM AIFF inside a block", "aiff", gsmAiff, 1, 8000, 30, 55 * 160, 8820},
      {"GSM AIFF a byte", "aiff", gsmAiff, 1, 8000, 1, 55 * 160, 8820},
      // 74 blocks of 120 frames, 60, 45 and 75 bytes, whose samples' bits follow each other: those
      // whole in the bytes of the last are rendered. AU counts the frames of its blocks.
      {"G.721 AU inside a block", "au", g721Au, 1, 8000, 30, 73 * 120 + 30 * 2, 74 * 120},
      {"G.721 AU a byte", "au", g721Au, 1, 8000, 1, 73 * 120 + 59 * 2, 74 * 120},
      {"G.723 24 kb/s AU inside a block", "au", g723Au, 1, 8000, 30, 73 * 120 + 15 * 8 / 3, 74 * 120},
      {"G.723 40 kb/s AU inside a block", "au", g72340Au, 1, 8000, 30, 73 * 120 + 45 * 8 / 5, 74 * 120},
      {"G.721 WAV inside a block", "wav", g721Wav, 1, 8000, 1000, 57 * 120 + 20 * 2, 8820},
      // 56 blocks of 160 frames, of 82 and 42 bytes, none decoded in part.
      {"NMS ADPCM WAV inside a block", "wav", nms, 1, 8000, 30, 55 * 160, 8820},
      {"NMS ADPCM 16 kb/s WAV inside a block", "wav", nms16, 1, 8000, 30, 55 * 160, 8820},
      // Packets of 4,096 frames and sizes that vary, 11 of them, which the library counts whether
      // the file holds them or not.
      {"ALAC CAF inside its last packet", "caf", alac, 2, 44100, 1000, 10 * 4096, 44100},
      {"ALAC CAF inside an earlier packet", "caf", alac, 2, 44100, 40000, 8 * 4096, 44100},
      {"ALAC CAF at its last packet's start", "caf", alac, 2, 44100, 0, 10 * 4096, 44100},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string whole = File(std::string("whole.") + row.extension);
    const std::string cut = File(std::string("cut.") + row.extension);
    const int written = row.rate == 8000 ? 8820 : 44100;
    ASSERT_TRUE(WriteTone(whole, row.format, row.channels, row.rate, written));
    const std::string bytes = ReadFile(whole);
    const std::size_t cutBytes = row.cut > 0 ? row.cut : LastPacketBytes(bytes);
    ASSERT_GT(cutBytes, 0u);
    WriteFile(cut, bytes.substr(0, bytes.size() - cutBytes));

    std::vector<float> expected;
    std::vector<float> samples;
    ASSERT_TRUE(Decoded(whole, expected));
    ASSERT_TRUE(Decoded(cut, samples));
    const auto channels = static_cast<std::size_t>(row.channels);
    EXPECT_EQ(static_cast<std::int64_t>(samples.size() / channels), row.frames);
    ASSERT_LE(samples.size(), expected.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), expected.begin()));

    const std::string output = File("out.wav");
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", cut, "-o", output});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
    const std::string counted =
        row.counted >= 0 ? " of the " + std::to_string(row.counted) + " its header counts" : std::string();
    EXPECT_NE(run.err.find("is cut short: its audio ends after " + std::to_string(row.frames) + " frames" + counted +
                           "; the " + std::to_string(row.frames) + " it holds are rendered"),
              std::string::npos)
        << run.err;
    SF_INFO info{};
    ZentuTest::ReadInterleaved(output, info);
    EXPECT_EQ(info.frames, row.frames);
    // sox reads a WAV's blocks as far as their bytes are there, past a fact count (of the codings
    // it reads).
    const int subtype = row.format & SF_FORMAT_SUBMASK;
    if (std::string(row.extension) == "wav" && subtype != SF_FORMAT_G721_32 && subtype != SF_FORMAT_NMS_ADPCM_32 &&
        subtype != SF_FORMAT_NMS_ADPCM_16)
    {
      EXPECT_EQ(std::min<std::int64_t>(ZentuTest::ReadWithSox(cut, folder.Path()).decoded,
                                       static_cast<std::int64_t>(expected.size() / channels)),
                row.frames);
    }
  }
}

// A file cut while it is read: the library would decode the blocks it no longer holds from what
// its buffer held before, as many as it counted when it opened. The frames read are those the
// file held, the same as of the file cut before it was opened, and no more. Each file is some
// hundreds of KB, cut inside a block past the bytes the first read takes in: of the types whose
// blocks no header tells (a sample dump's packets, 24-bit PARIS, GSM without a header) too.
TEST_F(BlockCodedInputTest, AFileCutWhileItIsReadGivesTheFramesItHeldAndNoMore)
{
  const struct
  {
    const char* name;
    const char* extension;
    int format;
    int channels;
    int frames;
  } rows[] = {
      {"IMA WAV", "wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 400000},
      {"IMA W64", "w64", SF_FORMAT_W64 | SF_FORMAT_IMA_ADPCM, 1, 800000},
      {"IMA AIFF", "aiff", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 2, 400000},
      {"MS ADPCM WAV", "wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 400000},
      {"GSM WAV", "wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 2000000},
      {"GSM AIFF", "aiff", SF_FORMAT_AIFF | SF_FORMAT_GSM610, 1, 2000000},
      {"G.721 AU", "au", SF_FORMAT_AU | SF_FORMAT_G721_32, 1, 800000},
      {"NMS ADPCM WAV", "wav", SF_FORMAT_WAV | SF_FORMAT_NMS_ADPCM_32, 1, 800000},
      {"MIDI sample dump", "sds", SF_FORMAT_SDS | SF_FORMAT_PCM_16, 1, 200000},
      {"PARIS 24-bit", "paf", SF_FORMAT_PAF | SF_FORMAT_PCM_24, 2, 100000},
      {"GSM without a header", "gsm", SF_FORMAT_RAW | SF_FORMAT_GSM610, 1, 2000000},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File(std::string("read.") + row.extension);
    const std::string cut = File(std::string("cut.") + row.extension);
    ASSERT_TRUE(WriteTone(path, row.format, row.channels, 8000, row.frames));
    const std::string bytes = ReadFile(path);
    const std::size_t kept = bytes.size() * 3 / 5 + 37;
    WriteFile(cut, bytes.substr(0, kept));
    std::vector<float> held;
    ASSERT_TRUE(Decoded(cut, held));
    std::vector<float> samples;
    bool truncated = false;
    ASSERT_TRUE(Decoded(path, samples, [&] { truncated = ::truncate(path.c_str(), static_cast<off_t>(kept)) == 0; }));
    EXPECT_TRUE(truncated);
    // About three fifths of the frames.
    const auto all = static_cast<std::size_t>(row.frames * row.channels);
    EXPECT_GT(held.size(), all / 2);
    EXPECT_LT(held.size(), all * 2 / 3);
    EXPECT_EQ(samples.size(), held.size());
    EXPECT_TRUE(samples == held);
  }
}

// A cut that leaves bytes of the audio but not one frame that decodes is refused, as is one
// that leaves none.
TEST_F(BlockCodedInputTest, ACutBeforeTheFirstFrameDecodesIsRefused)
{
  struct SRow
  {
    const char* name;
    int format;
    int channels;
    int rate;
    std::size_t kept; // bytes of the data kept
    const char* words;
  };
  const char* const kFirstBlock = "it is cut short before the end of its first block of audio";
  const SRow rows[] = {
      {"GSM", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 40, kFirstBlock},
      {"GSM a byte short of a block", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 64, kFirstBlock},
      {"IMA in its headers", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 44100, 7, kFirstBlock},
      {"MS ADPCM in its header", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 1, 44100, 6, kFirstBlock},
      {"GSM none", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 0, "it holds none of the audio its header promises"},
  };
  for (const SRow& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string path = File("cut.wav");
    ASSERT_TRUE(WriteTone(path, row.format, row.channels, row.rate, 8820));
    const std::string bytes = ReadFile(path);
    const std::size_t data = bytes.rfind("data");
    ASSERT_NE(data, std::string::npos);
    WriteFile(path, bytes.substr(0, data + 8 + row.kept));
    const std::string output = File("out.wav");
    WriteFile(output, "old");
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", path, "-o", output});
    EXPECT_EQ(run.code, kExitFile) << run.err;
    EXPECT_NE(run.err.find("cannot read '" + path + "': " + row.words), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(output), "old");
  }
}

// sox writes GSM 6.10 in whole blocks and an odd length padded, with a fact count of the frames
// it was given: the last block's padding is not rendered, and nothing is said.
TEST_F(BlockCodedInputTest, AFactCountInTheLastBlockOfSoxGsmStandsWithoutAWord)
{
  const std::string pcm = File("speech.wav");
  const std::string path = File("gsm.wav");
  ASSERT_TRUE(WriteTone(pcm, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 8000, 43615));
  ZentuTest::CHostProgram sox(ZentuTest::kSoxProgram, {pcm, "-e", "gsm-full-rate", path}, {}, File("sox.out"),
                              File("sox.err"));
  ASSERT_EQ(sox.Wait(), 0) << ReadFile(File("sox.err"));
  // 137 blocks and a pad byte, which the library reads as a block more.
  SF_INFO library{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &library);
  ASSERT_NE(file, nullptr);
  std::vector<float> decoded(static_cast<std::size_t>(library.frames));
  const sf_count_t read = sf_readf_float(file, decoded.data(), library.frames);
  sf_close(file);
  ASSERT_EQ(read, 138 * 320);

  std::vector<float> samples;
  ASSERT_TRUE(Decoded(path, samples));
  EXPECT_EQ(samples.size(), 43615u);
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), decoded.begin()));
  const std::string output = File("out.wav");
  // By name, and through a pipe.
  for (const bool piped : {false, true})
  {
    int ends[2] = {-1, -1};
    std::string input = path;
    if (piped)
    {
      ASSERT_EQ(::pipe(ends), 0);
      const std::string bytes = ReadFile(path);
      ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
      ::close(ends[1]);
      input = "/dev/fd/" + std::to_string(ends[0]);
    }
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input, "-o", output});
    if (piped)
      ::close(ends[0]);
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "");
    SF_INFO info{};
    ZentuTest::ReadInterleaved(output, info);
    EXPECT_EQ(info.frames, 43615);
  }
}

} // namespace
