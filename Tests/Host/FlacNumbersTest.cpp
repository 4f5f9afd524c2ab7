// FLAC frames placed by the numbers their headers carry, in a stream long enough that its frame
// numbers take two bytes and more: frames missing, late, there twice or numbered past anything
// the file could fill, with the stream's length counted or not, by frame or by sample; stream
// information unlike its frames; and what follows the frames counted. Each row gives the frames
// rendered, block by block, and the words said of them.

#include "DamagedFlac.h"
#include "HostOptions.h"
#include "ProgramRun.h"
#include "RunReading.h"

#include "Support/TempFolder.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::Occurrences;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;

constexpr unsigned kRate = 44100;
// Small blocks give a short stream over a thousand frames: numbers of two UTF-8 bytes, and of
// more than the first byte's bits alone.
constexpr std::int64_t kBlock = 256;
constexpr std::int64_t kFrames = 8 * kRate;
constexpr std::int64_t kCount = (kFrames + kBlock - 1) / kBlock;
constexpr std::int64_t kLastBlock = kFrames - (kCount - 1) * kBlock;

// Sines under noise, so that no two frames are alike, encoded in blocks of kBlock with the
// stream's length and MD5 sum; "" where it could not be written.
std::string Encode(const std::filesystem::path& path, int channels, std::int64_t block = kBlock)
{
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__stream_encoder_set_channels(encoder, static_cast<unsigned>(channels));
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, kRate);
  FLAC__stream_encoder_set_blocksize(encoder, static_cast<unsigned>(block));
  bool written =
      FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  std::uint32_t noise = 1;
  std::vector<FLAC__int32> samples(static_cast<std::size_t>(kFrames * channels));
  for (std::size_t n = 0; n < samples.size(); ++n)
  {
    noise = noise * 1664525u + 1013904223u;
    const double t = static_cast<double>(n / static_cast<std::size_t>(channels)) / kRate;
    samples[n] = static_cast<FLAC__int32>(6000 * std::sin(2 * M_PI * (440 + 220 * static_cast<double>(n % 2)) * t)) +
                 static_cast<FLAC__int32>(noise >> 20) - 2048;
  }
  written = written && FLAC__stream_encoder_process_interleaved(encoder, samples.data(), kFrames);
  written = FLAC__stream_encoder_finish(encoder) && written;
  FLAC__stream_encoder_delete(encoder);
  return written ? ReadFile(path) : std::string();
}

// The metadata of a FLAC file and each of its frames, as its decoder finds them.
struct SFlacParts
{
  std::string metadata;
  std::vector<std::string> frames;
};

SFlacParts Split(const std::filesystem::path& path)
{
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(path.string());
  SFlacParts parts;
  const std::string bytes = ReadFile(path);
  if (starts.empty())
    return parts;
  parts.metadata = bytes.substr(0, starts.front());
  for (std::size_t n = 0; n + 1 < starts.size(); ++n)
    parts.frames.push_back(bytes.substr(starts[n], starts[n + 1] - starts[n]));
  return parts;
}

unsigned Crc8(const std::string& bytes)
{
  unsigned crc = 0;
  for (const char byte : bytes)
  {
    crc ^= static_cast<unsigned char>(byte);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
  }
  return crc;
}

unsigned Crc16(const std::string& bytes)
{
  unsigned crc = 0;
  for (const char byte : bytes)
  {
    crc ^= static_cast<unsigned>(static_cast<unsigned char>(byte)) << 8;
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x8000) != 0 ? ((crc << 1) ^ 0x8005) & 0xFFFF : (crc << 1) & 0xFFFF;
  }
  return crc;
}

// A frame or sample number as FLAC codes it: UTF-8, stretched to 36 bits.
std::string Utf8(std::uint64_t number)
{
  if (number < 0x80)
    return std::string(1, static_cast<char>(number));
  int bytes = 2;
  while (bytes < 7 && number >= std::uint64_t{1} << (5 * bytes + 1))
    ++bytes;
  std::string coded(static_cast<std::size_t>(bytes), '\0');
  for (int n = bytes - 1; n > 0; --n, number >>= 6)
    coded[static_cast<std::size_t>(n)] = static_cast<char>(0x80 | (number & 0x3F));
  coded[0] = static_cast<char>(((0xFF00 >> bytes) & 0xFF) | number);
  return coded;
}

// The frame given another number (counting samples where sampleNumbered) and, where rateCode is
// not negative, another rate code, its CRCs made again.
std::string Renumbered(const std::string& frame, std::uint64_t number, bool sampleNumbered, int rateCode = -1)
{
  const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(frame[at]); };
  int ones = 0;
  while ((byte(4) & (0x80 >> ones)) != 0)
    ++ones;
  const std::size_t numberBytes = ones == 0 ? 1 : static_cast<std::size_t>(ones);
  const unsigned blockCode = byte(2) >> 4;
  const unsigned oldRate = byte(2) & 0x0F;
  const std::size_t extra = (blockCode == 6   ? 1
                             : blockCode == 7 ? 2
                                              : 0) +
                            (oldRate == 12                    ? 1
                             : oldRate == 13 || oldRate == 14 ? 2
                                                              : 0);
  std::string header = frame.substr(0, 4);
  header[1] = static_cast<char>(sampleNumbered ? 0xF9 : 0xF8);
  if (rateCode >= 0)
    header[2] = static_cast<char>((byte(2) & 0xF0) | static_cast<unsigned>(rateCode));
  header += Utf8(number) + frame.substr(4 + numberBytes, extra);
  header += static_cast<char>(Crc8(header));
  const std::size_t body = 4 + numberBytes + extra + 1;
  std::string renumbered = header + frame.substr(body, frame.size() - body - 2);
  const unsigned crc = Crc16(renumbered);
  return renumbered + static_cast<char>(crc >> 8) + static_cast<char>(crc & 0xFF);
}

// The stream information's fields changed: frames counted (36 bits), bits a sample, block sizes.
std::string WithCount(std::string metadata, std::uint64_t count)
{
  metadata[21] = static_cast<char>((metadata[21] & 0xF0) | static_cast<int>(count >> 32));
  for (int n = 0; n < 4; ++n)
    metadata[static_cast<std::size_t>(22 + n)] = static_cast<char>(count >> (24 - 8 * n));
  return metadata;
}

std::string WithBits(std::string metadata, int bits)
{
  metadata[20] = static_cast<char>((metadata[20] & 0xFE) | (bits - 1) >> 4);
  metadata[21] = static_cast<char>((metadata[21] & 0x0F) | ((bits - 1) & 0x0F) << 4);
  return metadata;
}

std::string WithBlocks(std::string metadata, unsigned least, unsigned most)
{
  metadata[8] = static_cast<char>(least >> 8);
  metadata[9] = static_cast<char>(least);
  metadata[10] = static_cast<char>(most >> 8);
  metadata[11] = static_cast<char>(most);
  return metadata;
}

std::string WithRate(std::string metadata, std::uint32_t rate)
{
  metadata[18] = static_cast<char>(rate >> 12);
  metadata[19] = static_cast<char>(rate >> 4);
  metadata[20] = static_cast<char>((metadata[20] & 0x0F) | (rate & 0x0F) << 4);
  return metadata;
}

std::string NoSum(std::string metadata)
{
  return metadata.replace(8 + 18, 16, 16, '\0');
}

// A byte in the middle of the frame turned over: its CRC-16 fails.
std::string Damaged(std::string frame)
{
  frame[frame.size() / 2] = static_cast<char>(frame[frame.size() / 2] ^ 0x10);
  return frame;
}

std::string Joined(const std::string& metadata, const std::vector<std::string>& frames)
{
  std::string bytes = metadata;
  for (const std::string& frame : frames)
    bytes += frame;
  return bytes;
}

// Of what is rendered, block by block: the clean stream's frame of that index, silence, or
// samples not compared.
constexpr int kSilent = -1;
constexpr int kUnchecked = -2;

std::vector<int> AllFrames()
{
  std::vector<int> frames;
  for (int n = 0; n < kCount; ++n)
    frames.push_back(n);
  return frames;
}

// The frames in order but for those changed: frame -> what stands at its index.
std::vector<int> AllBut(const std::vector<std::pair<int, int>>& changed)
{
  std::vector<int> frames = AllFrames();
  for (const auto& [at, what] : changed)
    frames[static_cast<std::size_t>(at)] = what;
  return frames;
}

struct SFixture
{
  SFlacParts stereo;
  SFlacParts mono;
  SFlacParts wide;          // the stereo stream in blocks twice as long
  std::vector<float> clean; // the stereo stream as the host renders it whole
};

struct SRow
{
  const char* name;
  std::function<std::string(const SFixture&)> bytes;
  std::vector<int> rendered;
  std::vector<std::string> words;
  std::size_t warnings;
};

void PrintTo(const SRow& row, std::ostream* out)
{
  *out << row.name;
}

std::vector<std::string> Frames(const SFixture& fixture, const std::vector<int>& order)
{
  std::vector<std::string> frames;
  for (const int n : order)
    frames.push_back(fixture.stereo.frames[static_cast<std::size_t>(n)]);
  return frames;
}

// The frames in the order given, each renumbered as the index it stands at or as changed.
std::string Reordered(const SFixture& fixture, const std::vector<int>& order)
{
  return Joined(fixture.stereo.metadata, Frames(fixture, order));
}

std::vector<std::string> Renumbering(const SFixture& fixture, const std::vector<std::pair<int, std::uint64_t>>& numbers,
                                     bool sampleNumbered = false)
{
  std::vector<std::string> frames = fixture.stereo.frames;
  if (sampleNumbered)
    for (std::size_t n = 0; n < frames.size(); ++n)
      frames[n] = Renumbered(frames[n], n * kBlock, true);
  for (const auto& [at, number] : numbers)
    frames[static_cast<std::size_t>(at)] = Renumbered(frames[static_cast<std::size_t>(at)], number, sampleNumbered);
  return frames;
}

std::vector<std::string> Without(std::vector<std::string> frames, int from, int to)
{
  frames.erase(frames.begin() + from, frames.begin() + to + 1);
  return frames;
}

std::string Span(std::int64_t first, std::int64_t frames)
{
  return "frames " + std::to_string(first) + " to " + std::to_string(first + frames - 1) + " (" +
         std::to_string(frames) + " frames)";
}

std::string FrameSpan(std::int64_t frame)
{
  return Span(frame * kBlock, frame == kCount - 1 ? kLastBlock : kBlock);
}

// A frame late by places frames: it comes after the places frames that follow it.
std::vector<int> Late(int frame, int places)
{
  std::vector<int> order = AllFrames();
  order.erase(order.begin() + frame);
  order.insert(order.begin() + frame + places, frame);
  return order;
}

constexpr std::uint64_t kForged = (std::uint64_t{1} << 31) - 2;
constexpr std::uint64_t kMostCount = (std::uint64_t{1} << 36) - 1;

const SRow kRows[] = {
    // Frames missing, late or there twice, numbered in two bytes.
    {"FrameOver1024Missing",
     [](const SFixture& f) { return Joined(f.stereo.metadata, Without(f.stereo.frames, 1100, 1100)); },
     AllBut({{1100, kSilent}}),
     {"lacks " + FrameSpan(1100) + ": "},
     1},
    {"FrameTwoLate",
     [](const SFixture& f) { return Reordered(f, Late(20, 2)); },
     AllFrames(),
     {"holds " + FrameSpan(20) + " after frames that follow them"},
     1},
    {"FrameOver1024EightLate",
     [](const SFixture& f) { return Reordered(f, Late(1100, 8)); },
     AllFrames(),
     {"holds " + FrameSpan(1100) + " after frames that follow them"},
     1},
    {"FrameNineLate",
     [](const SFixture& f) { return Reordered(f, Late(20, 9)); },
     AllBut({{20, kSilent}}),
     {"lacks " + FrameSpan(20) + ": ", "holds " + FrameSpan(20) + " too far"},
     2},
    {"FrameThereTwiceWhileOthersWait",
     [](const SFixture& f) {
       std::vector<int> order = AllFrames();
       order.erase(order.begin() + 20);
       order.insert(order.begin() + 22, 22);
       return Reordered(f, order);
     },
     AllBut({{20, kSilent}}),
     {"lacks " + FrameSpan(20) + ": ", "holds " + FrameSpan(22) + " a second time"},
     2},
    {"TwoGapsInAll",
     [](const SFixture& f) { return Joined(f.stereo.metadata, Without(Without(f.stereo.frames, 200, 201), 100, 100)); },
     AllBut({{100, kSilent}, {200, kSilent}, {201, kSilent}}),
     {"lacks " + FrameSpan(100) + " and 1 more place, 768 frames in all: "},
     1},
    // Frames that waited for one missing when damage came: the gap is the damage's.
    {"GapBeforeDamage",
     [](const SFixture& f) {
       std::vector<std::string> frames = f.stereo.frames;
       frames[103] = Damaged(frames[103]);
       return Joined(f.stereo.metadata, Without(frames, 100, 100));
     },
     AllBut({{100, kSilent}, {103, kSilent}}),
     {"is damaged at frame " + std::to_string(100 * kBlock) + ";", ", 512 of them silence"},
     1},
    // Numbers past anything the file could fill: the frame follows those before it.
    {"LastFrameNumberedFarOn",
     [](const SFixture& f) {
       return Joined(f.stereo.metadata, Renumbering(f, {{kCount - 1, kForged}}));
     },
     AllFrames(),
     {"holds " + Span(kForged * kBlock, kLastBlock) + " by the numbers of its frames, further on than"},
     1},
    {"LastFrameNumberedFarOnOfNoCount",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, 0), Renumbering(f, {{kCount - 1, kForged}}));
     },
     AllFrames(),
     {"holds " + Span(kForged * kBlock, kLastBlock) + " by the numbers of its frames, further on than"},
     1},
    {"LastFrameNumberedFarOnCountedFarOn",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, kMostCount), Renumbering(f, {{kCount - 1, kMostCount / kBlock - 1}}));
     },
     AllFrames(),
     {"holds " + Span((kMostCount / kBlock - 1) * kBlock, kLastBlock) + " by the numbers of its frames",
      "its audio ends after " + std::to_string(kFrames) + " frames of the " + std::to_string(kMostCount)},
     2},
    {"MiddleFrameNumberedFarOnOfNoCount",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, 0), Renumbering(f, {{50, kForged}}));
     },
     AllFrames(),
     {"holds " + Span(kForged * kBlock, kBlock) + " by the numbers of its frames, further on than"},
     1},
    {"LastSampleNumberFarOn",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, 0), Renumbering(f, {{kCount - 1, kMostCount - 1000}}, true));
     },
     AllFrames(),
     {"holds " + Span(kMostCount - 1000, kLastBlock) + " by the numbers of its frames, further on than"},
     1},
    // A stream of unknown length: its gaps by its frames' numbers; a jump further than its frames
    // could fill is not believed, and its frames follow.
    {"TwentyFramesMissingOfNoCount",
     [](const SFixture& f) { return Joined(WithCount(f.stereo.metadata, 0), Without(f.stereo.frames, 30, 49)); },
     [] {
       std::vector<int> frames = AllFrames();
       std::fill(frames.begin() + 30, frames.begin() + 50, kSilent);
       return frames;
     }(),
     {"lacks " + Span(30 * kBlock, 20 * kBlock) + ": "},
     1},
    {"FifteenFramesMissingOfNoCount",
     [](const SFixture& f) { return Joined(WithCount(f.stereo.metadata, 0), Without(f.stereo.frames, 30, 44)); },
     [] {
       std::vector<int> frames = AllFrames();
       std::fill(frames.begin() + 30, frames.begin() + 45, kSilent);
       return frames;
     }(),
     {"lacks " + Span(30 * kBlock, 15 * kBlock) + ": "},
     1},
    {"SampleNumberedFrameMissingOfNoCount",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, 0), Without(Renumbering(f, {}, true), 40, 40));
     },
     AllBut({{40, kSilent}}),
     {"lacks " + FrameSpan(40) + ": "},
     1},
    // Frames left out as copies bear out no silence for a jump after them.
    {"AJumpAfterManyCopiesOfNoCount",
     [](const SFixture& f) {
       std::vector<std::pair<int, std::uint64_t>> numbers;
       for (int n = 21; n < kCount; ++n)
         numbers.emplace_back(n, n + 600);
       std::vector<std::string> frames = Renumbering(f, numbers);
       frames.insert(frames.begin() + 21, 700, f.stereo.frames[10]);
       return Joined(WithCount(f.stereo.metadata, 0), frames);
     },
     AllFrames(),
     {"holds " + FrameSpan(10) + " and 699 more places, " + std::to_string(700 * kBlock) + " frames in all a second",
      "holds " + Span((21 + 600) * kBlock, kFrames - 21 * kBlock) + " by the numbers of its frames"},
     2},
    // Blocks of two sizes, as a writer that varies them makes: each frame by its sample number.
    {"MixedBlocksFrameMissingOfNoCount",
     [](const SFixture& f) {
       std::vector<std::string> frames;
       for (std::size_t n = 0; n < 100; ++n)
         frames.push_back(Renumbered(f.stereo.frames[n], n * kBlock, true));
       for (std::size_t n = 50; n < f.wide.frames.size(); ++n)
         if (n != 60)
           frames.push_back(Renumbered(f.wide.frames[n], n * 2 * kBlock, true));
       return Joined(WithCount(f.stereo.metadata, 0), frames);
     },
     AllBut({{120, kSilent}, {121, kSilent}}),
     {"lacks " + Span(120 * kBlock, 2 * kBlock) + ": "},
     1},
    {"MixedBlocksAsItsStreamInformationGives",
     [](const SFixture& f) {
       std::vector<std::string> frames;
       for (std::size_t n = 0; n < 100; ++n)
         frames.push_back(Renumbered(f.stereo.frames[n], n * kBlock, true));
       for (std::size_t n = 50; n < f.wide.frames.size(); ++n)
         frames.push_back(Renumbered(f.wide.frames[n], n * 2 * kBlock, true));
       return Joined(WithBlocks(f.stereo.metadata, kBlock, 2 * kBlock), frames);
     },
     AllFrames(),
     {},
     0},
    // The silence given bears out no more: a second gap is weighed with the first's silence.
    {"TwoGapsOfNoCountTheSecondPastTheAudio",
     [](const SFixture& f) {
       std::vector<std::pair<int, std::uint64_t>> numbers;
       for (int n = 100; n < kCount; ++n)
         numbers.emplace_back(n, n + (n < 110 ? 80 : 130));
       return Joined(WithCount(f.stereo.metadata, 0), Renumbering(f, numbers));
     },
     [] {
       std::vector<int> frames = AllFrames();
       frames.insert(frames.begin() + 100, 80, kSilent);
       return frames;
     }(),
     {"lacks " + Span(100 * kBlock, 80 * kBlock) + ": ",
      "holds " + Span(240 * kBlock, kFrames - 110 * kBlock) + " by the numbers of its frames, further on than"},
     2},
    {"AFarJumpAfterDamageOfNoCount",
     [](const SFixture& f) {
       std::vector<std::pair<int, std::uint64_t>> numbers;
       for (int n = 51; n < kCount; ++n)
         numbers.emplace_back(n, n + 1000);
       std::vector<std::string> frames = Renumbering(f, numbers);
       frames[50] = Damaged(frames[50]);
       return Joined(WithCount(f.stereo.metadata, 0), frames);
     },
     [] {
       std::vector<int> frames = AllFrames();
       frames.erase(frames.begin() + 50);
       return frames;
     }(),
     {"is damaged at frame " + std::to_string(50 * kBlock) + ";",
      "holds " + Span(1051 * kBlock, kFrames - 51 * kBlock) + " by the numbers of its frames, further on than"},
     2},
    {"FramesAfterAFarJumpOfNoCount",
     [](const SFixture& f) {
       std::vector<std::pair<int, std::uint64_t>> numbers;
       for (int n = 60; n < kCount; ++n)
         numbers.emplace_back(n, n + 100000);
       return Joined(WithCount(f.stereo.metadata, 0), Renumbering(f, numbers));
     },
     AllFrames(),
     {"holds " + Span((60 + 100000) * kBlock, kFrames - 60 * kBlock) + " by the numbers of its frames"},
     1},
    // Stream information unlike its frames: the frames stand.
    {"LeastBlockUnlikeTheFrames",
     [](const SFixture& f) { return Joined(WithBlocks(f.stereo.metadata, 16, 256), f.stereo.frames); },
     AllFrames(),
     {"gives blocks of 16 to 256 frames in its stream information where its frames hold 256 each"},
     1},
    {"BlocksUnlikeTheFrames",
     [](const SFixture& f) { return Joined(WithBlocks(f.stereo.metadata, 64, 64), f.stereo.frames); },
     AllFrames(),
     {"gives blocks of 64 to 64 frames in its stream information where its frames hold 256 each"},
     1},
    {"NoRateInItsStreamInformation",
     [](const SFixture& f) { return Joined(WithRate(f.stereo.metadata, 0), f.stereo.frames); },
     AllFrames(),
     {"gives a sample rate of 0 Hz in its stream information where its frames give 44100 Hz; the audio is read "
      "at 44100 Hz"},
     1},
    {"EightBitsWhereTheFramesHold16",
     [](const SFixture& f) { return Joined(WithBits(f.stereo.metadata, 8), f.stereo.frames); },
     AllFrames(),
     {"gives 8 bits a sample in its stream information where its frames hold 16"},
     1},
    {"TwentyFourBitsWhereTheFramesHold16",
     [](const SFixture& f) { return Joined(WithBits(f.stereo.metadata, 24), f.stereo.frames); },
     AllFrames(),
     {"gives 24 bits a sample in its stream information where its frames hold 16"},
     1},
    {"AFrameOfAnotherRate",
     [](const SFixture& f) {
       std::vector<std::string> frames = f.stereo.frames;
       frames[50] = Renumbered(frames[50], 50, false, 10);
       return Joined(NoSum(f.stereo.metadata), frames);
     },
     AllFrames(),
     {"holds " + FrameSpan(50) + " whose headers give another sample rate than its first frame's"},
     1},
    {"AFrameOfOneChannel",
     [](const SFixture& f) {
       std::vector<std::string> frames = f.stereo.frames;
       frames[50] = f.mono.frames[50];
       return Joined(NoSum(f.stereo.metadata), frames);
     },
     AllBut({{50, kUnchecked}}),
     {"holds " + FrameSpan(50) + " whose headers give other channels than its first frame's 2"},
     1},
    // What follows the frames counted: said with its place, not rendered.
    {"FewerCountedWithAnId3v1Tag",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, kFrames - 3000), f.stereo.frames) + "TAG" + std::string(125, ' ');
     },
     AllFrames(),
     {"counts " + std::to_string(kFrames - 3000) + " frames in its stream information where its frames hold " +
      std::to_string(kFrames)},
     1},
    {"LastFrameTwice",
     [](const SFixture& f) { return Joined(f.stereo.metadata, f.stereo.frames) + f.stereo.frames.back(); },
     AllFrames(),
     {"holds after the " + std::to_string(kFrames) + " frames its stream information counts a copy of " +
      FrameSpan(kCount - 1) + " at byte #; none of it is rendered\n"},
     1},
    {"ACopyOfFrame5AfterTheLast",
     [](const SFixture& f) { return Joined(f.stereo.metadata, f.stereo.frames) + f.stereo.frames[5]; },
     AllFrames(),
     {"a copy of " + FrameSpan(5) + " at byte #; none of it is rendered\n"},
     1},
    {"ACopyThenBytesThatAreNoFrame",
     [](const SFixture& f) {
       return Joined(f.stereo.metadata, f.stereo.frames) + f.stereo.frames[5] + std::string(100, 'U');
     },
     AllFrames(),
     {"a copy of " + FrameSpan(5) + " at byte # and 1 more place; none of it is rendered\n"},
     1},
    {"TheFileTwice",
     [](const SFixture& f) {
       const std::string whole = Joined(f.stereo.metadata, f.stereo.frames);
       return whole + whole;
     },
     AllFrames(),
     {"another FLAC stream (a file joined on) at byte #; none of it is rendered\n"},
     1},
    // Zeros a writer padded with, and an ID3v1 tag, are no part of the audio and go unsaid.
    {"AZeroAfterTheLastFrameOfNoCount",
     [](const SFixture& f) { return Joined(WithCount(f.stereo.metadata, 0), f.stereo.frames) + std::string(1, '\0'); },
     AllFrames(),
     {},
     0},
    {"ZerosAndAnId3v1TagAfterTheLastFrame",
     [](const SFixture& f) {
       return Joined(f.stereo.metadata, f.stereo.frames) + std::string(3000, '\0') + "TAG" + std::string(125, ' ');
     },
     AllFrames(),
     {},
     0},
    {"ZerosAndAnId3v1TagAfterTheLastFrameOfNoCount",
     [](const SFixture& f) {
       return Joined(WithCount(f.stereo.metadata, 0), f.stereo.frames) + std::string(3000, '\0') + "TAG" +
              std::string(125, ' ');
     },
     AllFrames(),
     {},
     0},
};

// Whether text holds words, each '#' in them standing for a number.
bool Says(const std::string& text, const std::string& words)
{
  const std::size_t mark = words.find('#');
  const std::string first = words.substr(0, mark);
  for (std::size_t at = text.find(first); at != std::string::npos; at = text.find(first, at + 1))
  {
    std::size_t place = at + first.size();
    std::size_t from = mark;
    bool held = true;
    while (held && from != std::string::npos)
    {
      const std::size_t digits = place;
      while (place < text.size() && text[place] >= '0' && text[place] <= '9')
        ++place;
      const std::size_t next = words.find('#', from + 1);
      const std::string piece = words.substr(from + 1, next == std::string::npos ? std::string::npos : next - from - 1);
      held = place > digits && text.compare(place, piece.size(), piece) == 0;
      place += piece.size();
      from = next;
    }
    if (held)
      return true;
  }
  return false;
}

class FlacNumbersTest : public ::testing::TestWithParam<SRow>
{
protected:
  static void SetUpTestSuite()
  {
    s_folder = new CTempFolder("wavelorn-flac-numbers-");
    s_fixture = new SFixture;
    const std::filesystem::path stereo = s_folder->Path() / "stereo.flac";
    const std::filesystem::path mono = s_folder->Path() / "mono.flac";
    const std::filesystem::path wide = s_folder->Path() / "wide.flac";
    if (Encode(stereo, 2).empty() || Encode(mono, 1).empty() || Encode(wide, 2, 2 * kBlock).empty())
      return;
    s_fixture->stereo = Split(stereo);
    s_fixture->mono = Split(mono);
    s_fixture->wide = Split(wide);
    const std::filesystem::path out = s_folder->Path() / "clean.wav";
    if (RunHostProgram({"-q", "-i", stereo.string(), "-o", out.string()}).code != kExitOK)
      return;
    SF_INFO info{};
    s_fixture->clean = ZentuTest::ReadInterleaved(out.string(), info);
  }

  static void TearDownTestSuite()
  {
    delete s_fixture;
    delete s_folder;
  }

  static CTempFolder* s_folder;
  static SFixture* s_fixture;
};

CTempFolder* FlacNumbersTest::s_folder = nullptr;
SFixture* FlacNumbersTest::s_fixture = nullptr;

TEST_P(FlacNumbersTest, RendersEachFrameWhereItsNumberIsBelievedAndSaysWhatItFound)
{
  const SRow& row = GetParam();
  const SFixture& fixture = *s_fixture;
  ASSERT_EQ(static_cast<std::int64_t>(fixture.stereo.frames.size()), kCount);
  ASSERT_EQ(static_cast<std::int64_t>(fixture.mono.frames.size()), kCount);
  ASSERT_EQ(static_cast<std::int64_t>(fixture.clean.size()), 2 * kFrames);
  const std::filesystem::path input = s_folder->Path() / "in.flac";
  WriteFile(input, row.bytes(fixture));
  const std::filesystem::path out = s_folder->Path() / "out.wav";
  const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(Occurrences(run.err, "warning:"), row.warnings) << run.err;
  for (const std::string& words : row.words)
    EXPECT_TRUE(Says(run.err, words)) << words << "\n" << run.err;

  SF_INFO info{};
  const std::vector<float> rendered = ZentuTest::ReadInterleaved(out.string(), info);
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_16);
  std::size_t expected = 0;
  for (std::size_t block = 0; block < row.rendered.size(); ++block)
  {
    const int what = row.rendered[block];
    const std::size_t length = 2 * static_cast<std::size_t>(what == kCount - 1 ? kLastBlock : kBlock);
    const std::size_t at = 2 * block * static_cast<std::size_t>(kBlock);
    expected = at + length;
    if (what == kUnchecked || rendered.size() < at + length)
      continue;
    const auto from = rendered.begin() + static_cast<long>(at);
    if (what == kSilent)
      EXPECT_TRUE(std::all_of(from, from + static_cast<long>(length), [](float x) { return x == 0.0f; }))
          << "block " << block << " is not silence";
    else
      EXPECT_TRUE(std::equal(from, from + static_cast<long>(length),
                             fixture.clean.begin() + static_cast<long>(2 * what * kBlock)))
          << "block " << block << " is not frame " << what;
  }
  EXPECT_EQ(rendered.size(), expected);
}

// Neither the stream information nor the frames give a rate: refused by name, not for damage.
TEST_F(FlacNumbersTest, IsRefusedWhereNothingGivesItsRate)
{
  const SFixture& fixture = *s_fixture;
  ASSERT_EQ(static_cast<std::int64_t>(fixture.stereo.frames.size()), kCount);
  std::vector<std::string> frames = fixture.stereo.frames;
  for (std::size_t n = 0; n < frames.size(); ++n)
    frames[n] = Renumbered(frames[n], n, false, 0);
  const std::filesystem::path input = s_folder->Path() / "in.flac";
  WriteFile(input, Joined(WithRate(fixture.stereo.metadata, 0), frames));
  const ZentuTest::SProgramRun run =
      RunHostProgram({"-q", "-i", input.string(), "-o", (s_folder->Path() / "out.wav").string()});
  EXPECT_EQ(run.code, kExitFile) << run.err;
  EXPECT_EQ(run.err, "wavelorn-host: cannot read '" + input.string() +
                         "': it gives no sample rate, neither in its stream information nor in its first frame\n");
}

INSTANTIATE_TEST_SUITE_P(Streams, FlacNumbersTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SRow>& info) { return std::string(info.param.name); });

// The samples of a file as the audio library reads them in ints, and its format.
std::vector<int> ReadInts(const std::string& path, SF_INFO& info)
{
  info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  std::vector<int> samples(static_cast<std::size_t>(info.frames * info.channels));
  samples.resize(static_cast<std::size_t>(sf_readf_int(file, samples.data(), info.frames) * info.channels));
  sf_close(file);
  return samples;
}

// A FLAC stream of any bits a sample, those the audio library does not read among them (it reads
// 8, 16 and 24; the host's decoder reads them all), renders as a WAV of the same samples does,
// moved up to the container's bits: in those bits, sample for sample, without a word.
TEST(FlacOfAnyBits, RendersAsAWavOfItsSamples)
{
  CTempFolder folder("wavelorn-flac-bits-");
  constexpr std::int64_t kLength = 3 * 4096 + 100;
  const struct
  {
    int bits;
    int subtype; // of the WAV that holds the same samples
    int container;
  } rows[] = {
      {12, SF_FORMAT_PCM_16, 16},
      {20, SF_FORMAT_PCM_24, 24},
      {24, SF_FORMAT_PCM_24, 24},
      {32, SF_FORMAT_PCM_32, 32},
  };
  for (const auto& row : rows)
  {
    SCOPED_TRACE(std::to_string(row.bits) + " bits");
    // Sines under noise, with the least and the most sample of the bits first.
    const std::int64_t most = (std::int64_t{1} << (row.bits - 1)) - 1;
    std::vector<FLAC__int32> samples(2 * kLength);
    std::uint32_t noise = 1;
    for (std::size_t n = 0; n < samples.size(); ++n)
    {
      noise = noise * 1664525u + 1013904223u;
      const double t = static_cast<double>(n / 2) / kRate;
      samples[n] = static_cast<FLAC__int32>(0.4 * static_cast<double>(most) * std::sin(2 * M_PI * 440 * t) +
                                            static_cast<double>(static_cast<std::int64_t>(noise >> 24) - 128) *
                                                static_cast<double>(most >> 10));
    }
    samples[0] = static_cast<FLAC__int32>(-most - 1);
    samples[1] = static_cast<FLAC__int32>(most);
    const std::filesystem::path flac = folder.Path() / "in.flac";
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    FLAC__stream_encoder_set_channels(encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample(encoder, static_cast<unsigned>(row.bits));
    FLAC__stream_encoder_set_sample_rate(encoder, kRate);
    bool written =
        FLAC__stream_encoder_init_file(encoder, flac.c_str(), nullptr, nullptr) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    written = written && FLAC__stream_encoder_process_interleaved(encoder, samples.data(), kLength);
    written = FLAC__stream_encoder_finish(encoder) && written;
    FLAC__stream_encoder_delete(encoder);
    ASSERT_TRUE(written);

    const std::filesystem::path wav = folder.Path() / "in.wav";
    SF_INFO info{};
    info.channels = 2;
    info.samplerate = static_cast<int>(kRate);
    info.format = SF_FORMAT_WAV | row.subtype;
    SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr);
    // The library's ints fill 32 bits, whatever the file's.
    std::vector<int> moved(samples.size());
    for (std::size_t n = 0; n < samples.size(); ++n)
      moved[n] = static_cast<int>(static_cast<std::int64_t>(samples[n]) * (std::int64_t{1} << (32 - row.bits)));
    sf_writef_int(file, moved.data(), kLength);
    ASSERT_EQ(sf_close(file), 0);

    const std::filesystem::path flacOut = folder.Path() / "flac.wav";
    const std::filesystem::path wavOut = folder.Path() / "wav.wav";
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", flac.string(), "-o", flacOut.string()});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(RunHostProgram({"-q", "-i", wav.string(), "-o", wavOut.string()}).code, kExitOK);
    SF_INFO fromFlac{};
    SF_INFO fromWav{};
    const std::vector<int> rendered = ReadInts(flacOut.string(), fromFlac);
    EXPECT_EQ(rendered.size(), samples.size());
    EXPECT_TRUE(rendered == ReadInts(wavOut.string(), fromWav));
    EXPECT_EQ(fromFlac.format, fromWav.format);
    EXPECT_EQ(fromFlac.format & SF_FORMAT_SUBMASK, row.subtype);
  }
}

} // namespace
