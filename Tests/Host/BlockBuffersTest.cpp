// The render's input read ahead and its output written behind in large pieces: what the source
// is asked for and what the sink is given whatever the block, the end and a failure where they
// came, and whole runs whose outputs are the same bytes at any block; files read and written in
// any pieces hold the samples the audio library itself reads and writes.

#include "BlockBuffers.h"
#include "Input/AudioFiles.h"
#include "Output/AudioSink.h"
#include "FifoReader.h"
#include "HostOptions.h"
#include "HostProcess.h"
#include "ProgramRun.h"

#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CFifoReader;
using ZentuTest::CTempFolder;

// Sample n of channel c, exact in a float for every frame the rows use.
float Value(int c, std::int64_t n)
{
  return static_cast<float>(n) + 0.25f * static_cast<float>(c);
}

// A source of frames Value gives that fails at failAt (when not -1), gives at most most frames a
// read, and records what it was asked for.
class CScriptedSource : public IAudioSource
{
public:
  CScriptedSource(int channels, std::int64_t frames, std::int64_t failAt = -1, int most = INT_MAX, bool seekable = true)
    : m_channels(channels), m_frames(frames), m_failAt(failAt), m_most(most), m_seekable(seekable)
  {
  }
  int GetChannels() const override { return m_channels; }
  int GetSampleRate() const override { return 44100; }
  std::int64_t GetFrames() const override { return m_frames; }
  int Read(float* const* channels, int count) override
  {
    asks.push_back(count);
    if (m_position == m_failAt)
      return -1;
    const std::int64_t until = m_failAt >= 0 ? m_failAt : m_frames;
    const int frames = static_cast<int>(std::min<std::int64_t>({count, m_most, until - m_position}));
    for (int c = 0; c < m_channels; ++c)
      for (int n = 0; n < frames; ++n)
        channels[c][n] = Value(c, m_position + n);
    m_position += frames;
    return frames;
  }
  int GetFormat() const override { return SF_FORMAT_WAV | SF_FORMAT_FLOAT; }
  bool Rewind() override
  {
    if (m_seekable)
      m_position = 0;
    return m_seekable;
  }
  std::string GetReadError() const override { return m_position == m_failAt ? "the disk went away" : ""; }

  std::vector<int> asks;

private:
  int m_channels;
  std::int64_t m_frames;
  std::int64_t m_failAt;
  int m_most;
  bool m_seekable;
  std::int64_t m_position = 0;
};

// What a reader of blocks got: every count a read returned, and the frames, checked against Value.
struct SBlocksRead
{
  std::vector<int> counts;
  std::int64_t frames = 0;
  bool valuesRight = true;
};

// Reads blocks until a read returns 0 or -1 (the last count), or until most blocks were read.
SBlocksRead ReadBlocks(IAudioSource& source, int block, std::int64_t first = 0, int most = INT_MAX)
{
  std::vector<std::vector<float>> storage(static_cast<std::size_t>(source.GetChannels()),
                                          std::vector<float>(static_cast<std::size_t>(block)));
  std::vector<float*> pointers;
  for (auto& channel : storage)
    pointers.push_back(channel.data());
  SBlocksRead read;
  read.frames = first;
  for (int blocks = 0; blocks < most; ++blocks)
  {
    const int count = source.Read(pointers.data(), block);
    read.counts.push_back(count);
    if (count <= 0)
      break;
    for (int c = 0; c < source.GetChannels(); ++c)
      for (int n = 0; n < count; ++n)
        read.valuesRight = read.valuesRight && storage[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] ==
                                                   Value(c, read.frames + n);
    read.frames += count;
  }
  read.frames -= first;
  return read;
}

TEST(BlockBuffersTest, TheReadAheadAsksForPiecesAndHandsOnWholeBlocksUpToTheEndOrTheFailure)
{
  const int piece = PieceFrames(2);
  ASSERT_EQ(piece, 64 * 1024);
  // Beyond 1 MiB of floats a piece is smaller.
  EXPECT_EQ(PieceFrames(8), 32 * 1024);
  EXPECT_EQ(PieceFrames(1000000), 1);
  struct Case
  {
    int block;
    std::int64_t frames;
    std::int64_t failAt; // -1 for none
    int most;            // the most frames the source gives a read
  };
  const Case cases[] = {
      {1, 150000, -1, INT_MAX},    {16, 150000, -1, INT_MAX},     {4096, 150000, -1, INT_MAX},
      {1000, 150000, -1, INT_MAX}, {8192, 10, -1, INT_MAX},       {16, 0, -1, INT_MAX},
      {16, 150000, -1, 777},       {16, 100000, 100000, INT_MAX}, {1000, 150000, 70001, INT_MAX},
      {512, 150000, 0, INT_MAX},   {16, 131072, -1, INT_MAX},     {3, 150000, 65537, 5000},
  };
  for (const Case& c : cases)
  {
    const std::string what = "block " + std::to_string(c.block) + ", " + std::to_string(c.frames) +
                             " frames, fail at " + std::to_string(c.failAt) + ", at most " + std::to_string(c.most) +
                             " a read";
    CScriptedSource source(2, c.frames, c.failAt, c.most);
    CReadAhead ahead(source, c.block);
    const SBlocksRead read = ReadBlocks(ahead, c.block);
    const std::int64_t handed = c.failAt >= 0 ? std::min(c.failAt, c.frames) : c.frames;
    EXPECT_EQ(read.frames, handed) << what;
    EXPECT_TRUE(read.valuesRight) << what;
    ASSERT_FALSE(read.counts.empty()) << what;
    // Whole blocks, a shorter last one, then the end or the failure.
    const int last = c.failAt >= 0 ? -1 : 0;
    EXPECT_EQ(read.counts.back(), last) << what;
    for (std::size_t n = 0; n + 2 < read.counts.size(); ++n)
      EXPECT_EQ(read.counts[n], c.block) << what << ": read " << n;
    // As few reads of the source as its own pieces need, each of a whole piece or what is left of one.
    const std::int64_t pieces = (handed + piece - 1) / piece;
    const std::int64_t sourceReads = c.most == INT_MAX ? pieces : (handed + c.most - 1) / c.most;
    EXPECT_LE(static_cast<std::int64_t>(source.asks.size()), sourceReads + pieces + 1) << what;
    EXPECT_GE(source.asks.front(), piece) << what;
    // Told once, the end or the failure stays, and the source is not asked again.
    const std::size_t asked = source.asks.size();
    const SBlocksRead again = ReadBlocks(ahead, c.block);
    EXPECT_EQ(again.counts, std::vector<int>{last}) << what;
    EXPECT_EQ(source.asks.size(), asked) << what;
    EXPECT_EQ(ahead.GetReadError(), c.failAt >= 0 ? "the disk went away" : "") << what;
  }
}

TEST(BlockBuffersTest, TheReadAheadRewindsWithItsSourceOrGoesOnWhereItStood)
{
  for (const bool seekable : {true, false})
  {
    CScriptedSource source(1, 100000, -1, INT_MAX, seekable);
    CReadAhead ahead(source, 16);
    EXPECT_EQ(ReadBlocks(ahead, 16, 0, 10).frames, 160);
    EXPECT_EQ(ahead.Rewind(), seekable);
    const SBlocksRead rest = ReadBlocks(ahead, 16, seekable ? 0 : 160);
    EXPECT_TRUE(rest.valuesRight) << seekable;
    EXPECT_EQ(rest.frames, seekable ? 100000 : 100000 - 160) << seekable;
    // Past the end, a lap starts again.
    EXPECT_EQ(ahead.Rewind(), seekable);
    EXPECT_EQ(ReadBlocks(ahead, 16).frames, seekable ? 100000 : 0) << seekable;
  }
}

// Frames of Value in blocks into a write-behind whose pieces are recorded, failing from the
// failFrom-th piece on (counted from 0; -1 for never).
struct SWritten
{
  std::vector<int> pieces;
  std::vector<std::vector<float>> frames;
  std::vector<bool> blocksTaken; // what each Write returned
  bool flushed = false;
};

SWritten WriteBlocks(int channels, std::int64_t frames, int block, int failFrom = -1)
{
  SWritten written;
  written.frames.resize(static_cast<std::size_t>(channels));
  CWriteBehind behind(
      [&](const float* const* data, int count) {
        written.pieces.push_back(count);
        if (failFrom >= 0 && static_cast<int>(written.pieces.size()) > failFrom)
          return false;
        for (int c = 0; c < channels; ++c)
          written.frames[static_cast<std::size_t>(c)].insert(written.frames[static_cast<std::size_t>(c)].end(), data[c],
                                                             data[c] + count);
        return true;
      },
      channels);
  std::vector<std::vector<float>> storage(static_cast<std::size_t>(channels),
                                          std::vector<float>(static_cast<std::size_t>(block)));
  std::vector<const float*> pointers;
  for (auto& channel : storage)
    pointers.push_back(channel.data());
  for (std::int64_t start = 0; start < frames; start += block)
  {
    const int count = static_cast<int>(std::min<std::int64_t>(block, frames - start));
    for (int c = 0; c < channels; ++c)
      for (int n = 0; n < count; ++n)
        storage[static_cast<std::size_t>(c)][static_cast<std::size_t>(n)] = Value(c, start + n);
    written.blocksTaken.push_back(behind.Write(pointers.data(), count));
  }
  written.flushed = behind.Flush();
  return written;
}

TEST(BlockBuffersTest, TheWriteBehindWritesThePiecesOfOneSizeWhateverTheBlock)
{
  struct Case
  {
    int channels;
    std::int64_t frames;
  };
  for (const Case& c : {Case{2, 150000}, Case{8, 100000}, Case{1, 65536}, Case{2, 0}})
  {
    // The pieces the frames make, the same for every block.
    const int piece = PieceFrames(c.channels);
    std::vector<int> pieces(static_cast<std::size_t>(c.frames / piece), piece);
    if (c.frames % piece != 0)
      pieces.push_back(static_cast<int>(c.frames % piece));
    for (const int block : {1, 16, 1000, 4096, 8192})
    {
      const std::string what = std::to_string(c.channels) + " channels, " + std::to_string(c.frames) +
                               " frames, block " + std::to_string(block);
      const SWritten written = WriteBlocks(c.channels, c.frames, block);
      EXPECT_EQ(written.pieces, pieces) << what;
      EXPECT_TRUE(written.flushed) << what;
      EXPECT_EQ(std::count(written.blocksTaken.begin(), written.blocksTaken.end(), false), 0) << what;
      for (int ch = 0; ch < c.channels; ++ch)
      {
        const std::vector<float>& channel = written.frames[static_cast<std::size_t>(ch)];
        ASSERT_EQ(static_cast<std::int64_t>(channel.size()), c.frames) << what;
        for (std::size_t n = 0; n < channel.size(); ++n)
          ASSERT_EQ(channel[n], Value(ch, static_cast<std::int64_t>(n)))
              << what << ", channel " << ch << ", frame " << n;
      }
    }
  }
}

TEST(BlockBuffersTest, AFailedPieceIsToldAtTheBlockThatFilledItOrAtTheFlushAndNothingIsWrittenAfter)
{
  const int piece = PieceFrames(2);
  struct Case
  {
    std::int64_t frames;
    int block;
    int failFrom;
    std::size_t firstRefused; // the first block whose Write returned false; the block count for none
  };
  const Case cases[] = {
      // The second piece fails at the block that fills it, the one that holds frame 131071.
      {300000, 1000, 1, 131},
      {300000, 16, 1, 2 * 65536 / 16 - 1},
      {300000, 1, 0, 65535},
      // Only the flush's piece fails.
      {150000, 1000, 2, 150},
      {1000, 1000, 0, 1},
  };
  for (const Case& c : cases)
  {
    const std::string what = std::to_string(c.frames) + " frames, block " + std::to_string(c.block) +
                             ", failing from piece " + std::to_string(c.failFrom);
    const SWritten written = WriteBlocks(2, c.frames, c.block, c.failFrom);
    const auto refused = std::find(written.blocksTaken.begin(), written.blocksTaken.end(), false);
    EXPECT_EQ(static_cast<std::size_t>(refused - written.blocksTaken.begin()), c.firstRefused) << what;
    EXPECT_EQ(std::count(refused, written.blocksTaken.end(), true), 0) << what << ": taken after a failure";
    EXPECT_FALSE(written.flushed) << what;
    EXPECT_EQ(written.pieces.size(), static_cast<std::size_t>(c.failFrom) + 1) << what << ": written after a failure";
    EXPECT_EQ(written.frames[0].size(), static_cast<std::size_t>(c.failFrom) * static_cast<std::size_t>(piece)) << what;
  }
}

// What differs between two writings of the same audio set to zero: Ogg's stream number, drawn
// anew for each file, with each page's checksum that covers it; the time a float WAV file's peak
// chunk was written at. Empty when Ogg bytes are not Ogg pages.
std::string WithoutStamps(const std::string& type, std::string bytes)
{
  if (type == "wav")
  {
    const std::size_t peak = bytes.find("PEAK");
    if (peak != std::string::npos && peak + 16 <= bytes.size())
      bytes.replace(peak + 12, 4, 4, '\0');
    return bytes;
  }
  if (type != "ogg")
    return bytes;
  for (std::size_t at = 0; at < bytes.size();)
  {
    if (bytes.compare(at, 4, "OggS") != 0 || at + 27 > bytes.size())
      return "";
    const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
    std::size_t size = 27 + segments;
    for (std::size_t s = 0; s < segments && at + 27 + s < bytes.size(); ++s)
      size += static_cast<unsigned char>(bytes[at + 27 + s]);
    bytes.replace(at + 14, 4, 4, '\0');
    bytes.replace(at + 22, 4, 4, '\0');
    at += size;
  }
  return bytes;
}

class BlockBuffersProgramTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  // Noise over a tone in stereo floats, longer than a piece, at 44.1 kHz.
  void WriteInput(const std::string& path, std::int64_t frames) const
  {
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
    std::vector<float> interleaved;
    for (std::int64_t n = 0; n < frames; ++n)
      for (int c = 0; c < 2; ++c)
        interleaved.push_back(0.5f * static_cast<float>(std::sin(0.01 * (c + 1) * static_cast<double>(n))) +
                              noise(random));
    ASSERT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
    sf_close(file);
  }
  CTempFolder folder{"wavelorn-blocks-"};
};

// The block changes what the plug-in is given, not what is written: every file type, and a FIFO,
// get the same bytes at any block, one that does not divide a piece among them.
TEST_F(BlockBuffersProgramTest, EveryOutputIsTheSameBytesAtAnyBlock)
{
  const std::int64_t frames = 70000;
  WriteInput(File("in.wav"), frames);
  for (const char* type : {"wav", "flac", "ogg", "au", "fifo.au"})
  {
    std::string first;
    for (const char* block : {"4096", "16", "1", "1000"})
    {
      const std::string what = std::string(type) + " at block " + block;
      const std::string output = File(std::string("out-") + block + "." + type);
      const bool fifo = std::string(type).rfind("fifo", 0) == 0;
      std::unique_ptr<CFifoReader> reader = fifo ? std::make_unique<CFifoReader>(output) : nullptr;
      ASSERT_TRUE(!fifo || reader->IsMade()) << what;
      const ZentuTest::SProgramRun run =
          ZentuTest::RunHostProgram({"-q", "-i", File("in.wav"), "-o", output, "-b", block});
      ASSERT_EQ(run.code, kExitOK) << what << ": " << run.err;
      const std::string bytes = WithoutStamps(type, fifo ? reader->Take() : ZentuTest::ReadFile(output));
      ASSERT_FALSE(bytes.empty()) << what;
      if (first.empty())
      {
        // Every frame written: a float file holds them whole.
        if (std::string(type) == "wav")
        {
          SF_INFO info{};
          EXPECT_EQ(ZentuTest::ReadInterleaved(output, info).size(), static_cast<std::size_t>(frames) * 2) << what;
        }
        first = bytes;
      }
      else
      {
        EXPECT_TRUE(bytes == first) << what << ": " << bytes.size() << " bytes, " << first.size() << " at block 4096";
      }
    }
  }
}

// A disk that fills up after the first piece, or at the last one written at the end: the run fails
// as it did when each block was written, and the earlier file stays.
TEST_F(BlockBuffersProgramTest, ADiskThatFillsWithinTheRenderFailsItAndKeepsTheEarlierFile)
{
  // Its small disks are gone with the namespace, however the run ends.
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const CTempFolder logs("wavelorn-blocks-log-");
  // Four seconds of the built-in signal in stereo floats: 1,411,200 bytes, in pieces of 512 KiB.
  for (const std::size_t room : {std::size_t{768} * 1024, std::size_t{1216} * 1024})
  {
    const std::filesystem::path disk = folder.Path() / ("disk" + std::to_string(room));
    const ZentuTest::CSmallDisk small(disk, room);
    if (!small.IsMounted())
      GTEST_SKIP() << small.Reason();
    const std::string output = (disk / "old.wav").string();
    ZentuTest::WriteFile(output, "earlier output");
    const auto before = ZentuTest::SnapshotFolder(disk);
    for (const char* block : {"16", "4096"})
    {
      const std::string what = std::to_string(room) + " bytes, block " + block;
      ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                      {"-m", ZentuTest::ModulePath(), "-q", "-b", block, "-o", output}, {},
                                      (logs.Path() / "out").string(), (logs.Path() / "err").string());
      ASSERT_TRUE(program.IsStarted()) << what;
      EXPECT_EQ(program.Wait(), kExitFile) << what << ": " << program.Err();
      EXPECT_NE(program.Err().find("wavelorn-host: cannot write '" + output + "': No space left on device\n"),
                std::string::npos)
          << what << ": " << program.Err();
      EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(disk)), "") << what;
    }
  }
}

// The samples around a step of bits (16, 24 or 32) at n: the step and the half past it (ties go to
// the even step), with the floats next to them.
void PushAroundStep(std::vector<float>& samples, int bits, double n)
{
  const double scale = std::ldexp(1.0, bits - 1);
  for (const double at : {n, n + 0.5})
  {
    const auto sample = static_cast<float>(at / scale);
    samples.push_back(sample);
    samples.push_back(std::nextafter(sample, 2.0f));
    samples.push_back(std::nextafter(sample, -2.0f));
  }
}

// Samples at and around places where a step of bits (16, 24 or 32) is chosen, those beyond full
// scale last: every 16-bit step; the 24-bit steps near zero and full scale and a sweep between, and
// near zero the 32-bit steps that the library rounds to before it keeps their upper bytes; of 32
// bits, the steps near zero and near 2^23, up to which floats hold their halves, those near full
// scale, where floats are 128 steps apart, and a sweep between; full scale and beyond, infinities,
// NaN, zeros and the smallest floats.
std::vector<float> AwkwardSamples(int bits)
{
  std::vector<float> samples;
  if (bits == 16)
    for (int step = -32770; step <= 32770; ++step)
      PushAroundStep(samples, bits, step);
  else if (bits == 32)
  {
    constexpr std::int64_t kFull = std::int64_t{1} << 31;
    constexpr std::int64_t kHalves = std::int64_t{1} << 23;
    for (const auto& [from, to, by] : {std::array<std::int64_t, 3>{-kFull - 2, -kFull + 300, 1},
                                       {-700, 700, 1},
                                       {kHalves - 10, kHalves + 10, 1},
                                       {-kHalves - 10, -kHalves + 10, 1},
                                       {kFull - 300, kFull + 2, 1},
                                       {-kFull, kFull, 262139}})
      for (std::int64_t step = from; step <= to; step += by)
        PushAroundStep(samples, bits, static_cast<double>(step));
  }
  else
  {
    constexpr int kFull = 8388608;
    for (const auto& [from, to, by] : {std::array<int, 3>{-kFull - 2, -kFull + 10, 1},
                                       {-700, 700, 1},
                                       {kFull - 10, kFull + 2, 1},
                                       {-kFull, kFull, 1021}})
      for (int step = from; step <= to; step += by)
        PushAroundStep(samples, bits, step);
    for (int step = -1030; step <= 1030; ++step)
      PushAroundStep(samples, bits, step / 256.0);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (const float sample : {nan, -nan, inf, -inf, 1.5f, -3.0f, 0.0f, -0.0f, std::numeric_limits<float>::denorm_min(),
                             std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()})
    samples.push_back(sample);
  std::stable_partition(samples.begin(), samples.end(), [](float sample) { return !(std::fabs(sample) > 1.0f); });
  return samples;
}

// Channel c of frames made of samples, each channel a few frames ahead of the one before: the
// later channels pass full scale first.
std::vector<std::vector<float>> Channels(const std::vector<float>& samples, int channels)
{
  std::vector<std::vector<float>> planar(static_cast<std::size_t>(channels));
  for (std::size_t c = 0; c < planar.size(); ++c)
    for (std::size_t n = 0; n < samples.size(); ++n)
      planar[c].push_back(samples[(n + 3 * c) % samples.size()]);
  return planar;
}

// The file at path as the audio library writes interleaved frames of channels as format, with
// its clipping on.
void WriteReference(const std::string& path, int format, int channels, const std::vector<float>& interleaved)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = 44100;
  info.format = format;
  SNDFILE* reference = sf_open(path.c_str(), SFM_WRITE, &info);
  ASSERT_NE(reference, nullptr);
  sf_command(reference, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  const auto frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
  ASSERT_EQ(sf_writef_float(reference, interleaved.data(), frames), frames);
  sf_close(reference);
}

// Files of subtype (16, 24 or 32-bit) are written and read as the audio library writes and reads
// them from floats: the same bytes and the same samples, whatever the channels, the byte order
// and the pieces, with every sample beyond full scale counted and the first of them found across
// pieces in any channel.
void ExpectStoredAsTheLibraryStores(const CTempFolder& folder, int subtype, const std::vector<float>& samples)
{
  const auto file = [&folder](const char* name) { return (folder.Path() / name).string(); };
  const std::int64_t frames = static_cast<std::int64_t>(samples.size());
  const int pieces[] = {5, 4096, 3, 1, static_cast<int>(frames) - 4105};
  for (const int container : {SF_FORMAT_WAV, SF_FORMAT_AIFF, SF_FORMAT_AU, SF_FORMAT_CAF})
    for (const int channels : {1, 2, 3})
    {
      const std::string what = std::to_string(container >> 16) + ", " + std::to_string(channels) + " channels";
      const std::vector<std::vector<float>> planar = Channels(samples, channels);
      // What the library makes of the floats, clipped as the sink clips them.
      std::vector<float> interleaved;
      std::int64_t clipped = 0;
      std::int64_t firstClipped = -1;
      for (std::int64_t n = 0; n < frames; ++n)
        for (const auto& channel : planar)
        {
          const float sample = channel[static_cast<std::size_t>(n)];
          const bool beyond = std::fabs(sample) > 1.0f;
          clipped += beyond;
          firstClipped = beyond && firstClipped < 0 ? n : firstClipped;
          interleaved.push_back(beyond ? std::copysign(1.0f, sample) : sample);
        }
      {
        SCOPED_TRACE(what);
        WriteReference(file("reference"), container | subtype, channels, interleaved);
      }
      if (::testing::Test::HasFatalFailure())
        return;

      CFileSink sink;
      std::string error;
      ASSERT_TRUE(sink.Open(file("written"), container, channels, 44100, container | subtype, frames, error))
          << what << error;
      std::int64_t done = 0;
      for (const int piece : pieces)
      {
        std::vector<const float*> at;
        for (const auto& channel : planar)
          at.push_back(channel.data() + done);
        ASSERT_TRUE(sink.Write(at.data(), piece)) << what;
        done += piece;
      }
      ASSERT_TRUE(sink.Close()) << what << sink.GetError();
      EXPECT_TRUE(ZentuTest::ReadFile(file("written")) == ZentuTest::ReadFile(file("reference"))) << what;
      EXPECT_EQ(sink.GetClipped(), clipped) << what;
      EXPECT_EQ(sink.GetFirstClippedFrame(), firstClipped) << what;

      // Read back in pieces, as the library reads the same file into floats.
      CFileSource source;
      ASSERT_TRUE(source.Open(file("reference"), error)) << what << error;
      SF_INFO readInfo{};
      const std::vector<float> wanted = ZentuTest::ReadInterleaved(file("reference"), readInfo);
      std::vector<std::vector<float>> got(static_cast<std::size_t>(channels),
                                          std::vector<float>(static_cast<std::size_t>(frames)));
      done = 0;
      for (const int piece : pieces)
      {
        std::vector<float*> at;
        for (auto& channel : got)
          at.push_back(channel.data() + done);
        ASSERT_EQ(source.Read(at.data(), piece), piece) << what;
        done += piece;
      }
      bool same = wanted.size() == static_cast<std::size_t>(frames * channels);
      for (std::size_t n = 0; same && n < wanted.size(); ++n)
        same = got[n % static_cast<std::size_t>(channels)][n / static_cast<std::size_t>(channels)] == wanted[n];
      EXPECT_TRUE(same) << what;
    }
}

TEST_F(BlockBuffersProgramTest, SixteenBitFilesHoldTheSamplesTheAudioLibraryGivesFloats)
{
  ExpectStoredAsTheLibraryStores(folder, SF_FORMAT_PCM_16, AwkwardSamples(16));
}

TEST_F(BlockBuffersProgramTest, TwentyFourBitFilesHoldTheSamplesTheAudioLibraryGivesFloats)
{
  ExpectStoredAsTheLibraryStores(folder, SF_FORMAT_PCM_24, AwkwardSamples(24));
}

TEST_F(BlockBuffersProgramTest, ThirtyTwoBitFilesHoldTheSamplesTheAudioLibraryGivesFloats)
{
  ExpectStoredAsTheLibraryStores(folder, SF_FORMAT_PCM_32, AwkwardSamples(32));
}

// Float files are written and read with every float as it is, in either byte order and whatever
// the channels and the pieces: beyond full scale, infinite and NaN.
TEST_F(BlockBuffersProgramTest, FloatFilesHoldTheFloatsAsTheyAre)
{
  const std::vector<float> samples = AwkwardSamples(16);
  const std::int64_t frames = static_cast<std::int64_t>(samples.size());
  const int pieces[] = {5, 4096, 3, 1, static_cast<int>(frames) - 4105};
  const auto bits = [](float sample) {
    std::uint32_t word = 0;
    std::memcpy(&word, &sample, sizeof word);
    return word;
  };
  for (const int container : {SF_FORMAT_WAV, SF_FORMAT_AU})
    for (const int channels : {1, 2, 3})
    {
      const std::string what = std::to_string(container >> 16) + ", " + std::to_string(channels) + " channels";
      const std::vector<std::vector<float>> planar = Channels(samples, channels);
      std::vector<float> interleaved;
      for (std::int64_t n = 0; n < frames; ++n)
        for (const auto& channel : planar)
          interleaved.push_back(channel[static_cast<std::size_t>(n)]);
      {
        SCOPED_TRACE(what);
        WriteReference(File("reference"), container | SF_FORMAT_FLOAT, channels, interleaved);
      }
      if (::testing::Test::HasFatalFailure())
        return;

      CFileSink sink;
      std::string error;
      ASSERT_TRUE(sink.Open(File("written"), container, channels, 44100, container | SF_FORMAT_FLOAT, frames, error))
          << what << error;
      CFileSource source;
      ASSERT_TRUE(source.Open(File("reference"), error)) << what << error;
      std::vector<std::vector<float>> got(static_cast<std::size_t>(channels),
                                          std::vector<float>(static_cast<std::size_t>(frames)));
      std::int64_t done = 0;
      for (const int piece : pieces)
      {
        std::vector<const float*> from;
        std::vector<float*> to;
        for (std::size_t c = 0; c < planar.size(); ++c)
        {
          from.push_back(planar[c].data() + done);
          to.push_back(got[c].data() + done);
        }
        ASSERT_TRUE(sink.Write(from.data(), piece)) << what;
        ASSERT_EQ(source.Read(to.data(), piece), piece) << what;
        done += piece;
      }
      ASSERT_TRUE(sink.Close()) << what << sink.GetError();
      EXPECT_TRUE(WithoutStamps("wav", ZentuTest::ReadFile(File("written"))) ==
                  WithoutStamps("wav", ZentuTest::ReadFile(File("reference"))))
          << what;
      EXPECT_EQ(sink.GetClipped(), 0) << what;
      bool same = true;
      for (std::size_t n = 0; same && n < interleaved.size(); ++n)
        same = bits(got[n % planar.size()][n / planar.size()]) == bits(interleaved[n]);
      EXPECT_TRUE(same) << what;
    }
}

// Every 24-bit value, in either byte order and in any pieces, reads as the library reads it into
// floats; so do 32-bit values of every upper 24 bits, each with a low byte of its own that decides
// how it is rounded to a float.
TEST_F(BlockBuffersProgramTest, EveryTwentyFourBitValueReadsAsTheAudioLibraryReadsIt)
{
  constexpr std::int64_t kValues = std::int64_t{1} << 24;
  const int pieces[] = {1, 4093, 65536, 3, 70000};
  const struct
  {
    int format;
    int channels;
  } cases[] = {{SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2},
               {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 3},
               {SF_FORMAT_CAF | SF_ENDIAN_LITTLE | SF_FORMAT_PCM_24, 1},
               {SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2},
               {SF_FORMAT_AU | SF_FORMAT_PCM_32, 1},
               {SF_FORMAT_CAF | SF_ENDIAN_LITTLE | SF_FORMAT_PCM_32, 3}};
  for (const auto& [format, channels] : cases)
  {
    const std::string what = "format " + std::to_string(format) + ", " + std::to_string(channels) + " channels";
    const bool pcm32 = (format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_32;
    const std::string path = File("every");
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = 44100;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << what;
    // Each value once, from the lowest up, in the upper bytes of 32-bit samples.
    std::vector<int> values(static_cast<std::size_t>(65536 * channels));
    const std::int64_t frames = (kValues + channels - 1) / channels;
    for (std::int64_t at = 0; at < frames; at += 65536)
    {
      const std::int64_t count = std::min<std::int64_t>(65536, frames - at);
      for (std::size_t n = 0; n < static_cast<std::size_t>(count * channels); ++n)
      {
        const auto value = static_cast<std::uint32_t>(at * channels + static_cast<std::int64_t>(n));
        const std::uint32_t low = pcm32 ? (value * 0x9E3779B1u) >> 24 : 0;
        values[n] = static_cast<int>(value << 8 | low) ^ INT_MIN;
      }
      ASSERT_EQ(sf_writef_int(file, values.data(), count), count) << what;
    }
    sf_close(file);

    SF_INFO readInfo{};
    SNDFILE* library = sf_open(path.c_str(), SFM_READ, &readInfo);
    ASSERT_NE(library, nullptr) << what;
    CFileSource source;
    std::string error;
    ASSERT_TRUE(source.Open(path, error)) << what << error;
    std::vector<std::vector<float>> got(static_cast<std::size_t>(channels), std::vector<float>(70000));
    std::vector<float> wanted(static_cast<std::size_t>(70000 * channels));
    std::vector<float*> at;
    for (auto& channel : got)
      at.push_back(channel.data());
    std::int64_t done = 0;
    std::int64_t differ = 0;
    for (std::size_t p = 0; done < frames; p = (p + 1) % std::size(pieces))
    {
      const int piece = static_cast<int>(std::min<std::int64_t>(pieces[p], frames - done));
      ASSERT_EQ(source.Read(at.data(), piece), piece) << what << " at frame " << done;
      ASSERT_EQ(sf_readf_float(library, wanted.data(), piece), piece) << what;
      for (std::size_t n = 0; n < static_cast<std::size_t>(piece * channels); ++n)
        differ += got[n % static_cast<std::size_t>(channels)][n / static_cast<std::size_t>(channels)] != wanted[n];
      done += piece;
    }
    sf_close(library);
    EXPECT_EQ(differ, 0) << what;
    EXPECT_EQ(source.Read(at.data(), 1), 0) << what;
  }
}

// Any file is read as the audio library reads it into floats whatever the reads asked for: the
// few bytes it asks of the file at a time come out of larger reads of it, across their edges.
TEST_F(BlockBuffersProgramTest, AFileReadsAsTheAudioLibraryReadsItInAnyPieces)
{
  const std::int64_t frames = 300000;
  const int pieces[] = {1, 4093, 65536, 230370};
  std::mt19937 random(5);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  std::vector<float> interleaved(static_cast<std::size_t>(frames) * 2);
  for (float& sample : interleaved)
    sample = noise(random);
  for (const int format :
       {SF_FORMAT_WAV | SF_FORMAT_PCM_24, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, SF_FORMAT_FLAC | SF_FORMAT_PCM_16,
        SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_CAF | SF_FORMAT_PCM_16, SF_FORMAT_W64 | SF_FORMAT_PCM_16})
  {
    const std::string what = "format " + std::to_string(format);
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = 44100;
    info.format = format;
    SNDFILE* file = sf_open(File("in").c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << what;
    ASSERT_EQ(sf_writef_float(file, interleaved.data(), frames), frames) << what;
    sf_close(file);
    SF_INFO readInfo{};
    const std::vector<float> wanted = ZentuTest::ReadInterleaved(File("in"), readInfo);
    ASSERT_EQ(wanted.size(), interleaved.size()) << what;
    CFileSource source;
    std::string error;
    ASSERT_TRUE(source.Open(File("in"), error)) << what << error;
    std::vector<float> left(static_cast<std::size_t>(frames));
    std::vector<float> right(static_cast<std::size_t>(frames));
    std::size_t done = 0;
    for (const int piece : pieces)
    {
      float* const at[] = {left.data() + done, right.data() + done};
      ASSERT_EQ(source.Read(at, piece), piece) << what;
      done += static_cast<std::size_t>(piece);
    }
    float* const past[] = {left.data(), right.data()};
    EXPECT_EQ(source.Read(past, 1), 0) << what;
    bool same = true;
    for (std::size_t n = 0; same && n < done; ++n)
      same = left[n] == wanted[2 * n] && right[n] == wanted[2 * n + 1];
    EXPECT_TRUE(same) << what;
  }
}

} // namespace
