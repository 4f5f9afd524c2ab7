// ALAC in CAF as writers other than the audio library lay it out, and with its packet table
// damaged: the audio is read as far as the file tells it, what is lost is said, and nothing of
// the library's own reaches standard output.

#include "HostOptions.h"
#include "ProgramRun.h"
#include "ToneFile.h"

#include "HostProcess.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using ZentuTest::CTempFolder;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;

// A tone of frames as the audio library writes it in ALAC of bits.
bool WriteAlac(const std::string& path, int subtype, int channels, int frames)
{
  return ZentuTest::WriteTone(path, SF_FORMAT_CAF | subtype, channels, 44100, frames);
}

std::string BigEndian(std::uint64_t value, int bytes)
{
  std::string field;
  for (int n = bytes - 1; n >= 0; --n)
    field += static_cast<char>(value >> (8 * n));
  return field;
}

// A CAF file's chunks by name, their bodies as they are.
std::map<std::string, std::string> Chunks(const std::string& bytes)
{
  std::map<std::string, std::string> chunks;
  for (std::size_t at = 8; at + 12 <= bytes.size();)
  {
    std::uint64_t size = 0;
    for (std::size_t n = 4; n < 12; ++n)
      size = size << 8 | static_cast<unsigned char>(bytes[at + n]);
    chunks[bytes.substr(at, 4)] = bytes.substr(at + 12, size);
    at += 12 + size;
  }
  return chunks;
}

std::string Chunk(const std::string& name, const std::string& body)
{
  return name + BigEndian(body.size(), 8) + body;
}

// The library's file laid out as another writer (ffmpeg's muxer) lays it out: no bits in the
// format flags or the bits per channel, the cookie's configuration inside a format atom and an
// 'alac' atom, and the packet table after the audio.
std::string OtherWritersLayout(const std::string& bytes)
{
  std::map<std::string, std::string> chunks = Chunks(bytes);
  std::string desc = chunks["desc"];
  desc.replace(12, 4, std::string(4, '\0'));
  desc.replace(28, 4, std::string(4, '\0'));
  const std::string cookie =
      BigEndian(12, 4) + "frmaalac" + BigEndian(36, 4) + "alac" + std::string(4, '\0') + chunks["kuki"];
  return std::string("caff\0\x01\0\0", 8) + Chunk("desc", desc) + Chunk("kuki", cookie) +
         Chunk("data", chunks["data"]) + Chunk("pakt", chunks["pakt"]);
}

// Where the packet table's sizes start in the file, and where its nth size starts.
std::size_t TableStart(const std::string& bytes)
{
  return bytes.find("pakt") + 12 + 24;
}

std::size_t SizeAt(const std::string& bytes, std::size_t packet)
{
  std::size_t at = TableStart(bytes);
  for (std::size_t n = 0; n < packet; ++n)
  {
    while ((static_cast<unsigned char>(bytes[at]) & 0x80) != 0)
      ++at;
    ++at;
  }
  return at;
}

class AlacInputTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  // The host program's run over the input, its output a WAV; its report held back (-q), so that
  // its standard output holds nothing of its own.
  struct SRun
  {
    int code = -1;
    std::string out;
    std::string err;
    std::vector<float> samples;
  };
  SRun Render(const std::string& input)
  {
    SRun run;
    const std::string output = File("out.wav");
    std::filesystem::remove(output);
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                    {"-q", "-m", ZentuTest::ModulePath(), "-i", input, "-o", output}, {},
                                    File("stdout"), File("stderr"));
    run.code = program.Wait();
    run.out = ReadFile(File("stdout"));
    run.err = ReadFile(File("stderr"));
    if (run.code == WavelornHost::kExitOK)
    {
      SF_INFO info{};
      run.samples = ZentuTest::ReadInterleaved(output, info);
    }
    return run;
  }

  CTempFolder folder{"wavelorn-alac-"};
};

// ffmpeg names ALAC's bits only in its cookie: 16 and 24 bits, stereo and mono, are read as the
// library's own layout of the same packets is, sample for sample.
TEST_F(AlacInputTest, AnotherWritersLayoutReadsAsTheLibrarysOwn)
{
  const struct
  {
    int subtype;
    int channels;
  } rows[] = {{SF_FORMAT_ALAC_16, 2}, {SF_FORMAT_ALAC_24, 1}};
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.subtype);
    ASSERT_TRUE(WriteAlac(File("own.caf"), row.subtype, row.channels, 44100));
    WriteFile(File("other.caf"), OtherWritersLayout(ReadFile(File("own.caf"))));
    const SRun own = Render(File("own.caf"));
    ASSERT_EQ(own.code, WavelornHost::kExitOK) << own.err;
    ASSERT_EQ(own.samples.size(), 44100u * static_cast<std::size_t>(row.channels));
    const SRun other = Render(File("other.caf"));
    ASSERT_EQ(other.code, WavelornHost::kExitOK) << other.err;
    EXPECT_EQ(other.err, "");
    EXPECT_EQ(other.samples, own.samples);
  }
}

// A damaged size in the packet table: one whose bytes still read as one size (its bits changed,
// or 0, where the library's reading stops) is given back by the audio's bytes, which the sizes
// after it leave it, and every frame is rendered; one whose bytes no longer do (the library
// printed its complaint of it to standard output) ends the audio before its packet. Said either
// way, and nothing goes to standard output. 441000 frames in 108 packets of 4096.
TEST_F(AlacInputTest, ADamagedPacketTableIsMendedOrEndsTheAudioThereWithAWord)
{
  ASSERT_TRUE(WriteAlac(File("whole.caf"), SF_FORMAT_ALAC_16, 2, 441000));
  const std::string whole = ReadFile(File("whole.caf"));
  const SRun wholeRun = Render(File("whole.caf"));
  ASSERT_EQ(wholeRun.code, WavelornHost::kExitOK) << wholeRun.err;
  ASSERT_EQ(wholeRun.samples.size(), 2u * 441000u);
  const std::size_t size = SizeAt(whole, 20);
  ASSERT_EQ(static_cast<unsigned char>(whole[size]) & 0x80, 0x80) << "a size of two bytes";
  const struct
  {
    const char* name;
    std::size_t at;
    std::string bytes; // in place of the file's there
    bool mended;
  } rows[] = {
      {"a bit of a size", size + 1, std::string(1, static_cast<char>(whole[size + 1] ^ 0x04)), true},
      {"a size that reads as more than five bytes", size, std::string(6, '\xFF'), false},
      {"a size of six bytes", size, std::string(5, '\x80') + '\x01', false},
      {"a size that runs into the next", size + 1, std::string(1, static_cast<char>(whole[size + 1] | 0x80)), false},
      {"a size of 0", size, std::string(2, '\0'), true},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::string damaged = whole;
    damaged.replace(row.at, row.bytes.size(), row.bytes);
    WriteFile(File("damaged.caf"), damaged);
    const SRun run = Render(File("damaged.caf"));
    ASSERT_EQ(run.code, WavelornHost::kExitOK) << run.err;
    EXPECT_EQ(run.out, "");
    const std::string where =
        "gives packet 21 of 108 in its packet table (at byte " + std::to_string(size) + ") a damaged size; ";
    if (row.mended)
    {
      EXPECT_NE(run.err.find(where + "it is read as the"), std::string::npos) << run.err;
      EXPECT_EQ(run.samples, wholeRun.samples);
    }
    else
    {
      EXPECT_NE(run.err.find(where + "only the 20 packets before it are rendered, 81920 of the 441000 frames it "
                                     "counts"),
                std::string::npos)
          << run.err;
      ASSERT_EQ(run.samples.size(), 2u * 81920u);
      EXPECT_TRUE(std::equal(run.samples.begin(), run.samples.end(), wholeRun.samples.begin()));
    }
  }
}

// 4096 bytes lost inside the audio, its packet table before it as the library writes it: the
// packets after the loss lie 4096 bytes before where the table puts them, where the decoder would
// give silence or noise of them. They are read where they lie, and every frame is rendered, with
// silence in place of the packets that lost bytes, said with the frames lost. Where the file is
// cut short too, its packets after the loss are not found: the packets before it are rendered.
TEST_F(AlacInputTest, BytesLostInsideTheAudioAreReadPastWithSilenceInTheirPlace)
{
  ASSERT_TRUE(WriteAlac(File("whole.caf"), SF_FORMAT_ALAC_16, 2, 441000));
  const std::string whole = ReadFile(File("whole.caf"));
  const SRun wholeRun = Render(File("whole.caf"));
  ASSERT_EQ(wholeRun.code, WavelornHost::kExitOK) << wholeRun.err;
  ASSERT_LT(whole.find("pakt"), whole.find("data"));
  // Where each packet starts in the file, by the sizes before it.
  std::vector<std::size_t> starts{whole.find("data") + 12 + 4};
  std::size_t size = 0;
  for (std::size_t at = TableStart(whole); starts.size() < 108; ++at)
  {
    size = size << 7 | (static_cast<unsigned char>(whole[at]) & 0x7Fu);
    if ((static_cast<unsigned char>(whole[at]) & 0x80) != 0)
      continue;
    starts.push_back(starts.back() + size);
    size = 0;
  }
  const std::size_t packet = starts[50];
  ASSERT_GT(starts[51] - packet, 200u);
  const struct
  {
    const char* name;
    std::size_t from; // the first byte lost
    std::size_t cut;  // bytes cut off the end as well
  } rows[] = {
      {"early in packet 51", packet + 100, 0},
      {"halfway into packet 51", packet + (starts[51] - packet) / 2, 0},
      {"and cut short", packet + 100, 1000},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    const std::string lost = whole.substr(0, row.from) + whole.substr(row.from + 4096);
    WriteFile(File("lost.caf"), lost.substr(0, lost.size() - row.cut));
    const SRun run = Render(File("lost.caf"));
    ASSERT_EQ(run.code, WavelornHost::kExitOK) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find("cut short"), std::string::npos) << run.err;
    if (row.cut > 0)
    {
      EXPECT_NE(run.err.find("lost.caf' is damaged at frame 204800; only the 204800 before it are rendered (236200 "
                             "frames lost)"),
                std::string::npos)
          << run.err;
      ASSERT_EQ(run.samples.size(), 2u * 204800u);
      EXPECT_TRUE(std::equal(run.samples.begin(), run.samples.end(), wholeRun.samples.begin()));
      continue;
    }
    // The packets from the 51st to the one that holds the last byte lost.
    const auto last = std::upper_bound(starts.begin(), starts.end(), row.from + 4095) - starts.begin() - 1;
    const std::size_t silent = 4096 * static_cast<std::size_t>(last - 50 + 1);
    EXPECT_NE(run.err.find("lost.caf' is damaged at frame 204800; the decoder went on past the damage, and 441000 "
                           "frames are rendered, " +
                           std::to_string(silent) + " of them silence in place of the frames lost"),
              std::string::npos)
        << run.err;
    ASSERT_EQ(run.samples.size(), wholeRun.samples.size());
    std::vector<float> expected = wholeRun.samples;
    std::fill_n(expected.begin() + 2 * 204800, 2 * silent, 0.0f);
    EXPECT_TRUE(run.samples == expected);
  }
}

} // namespace
