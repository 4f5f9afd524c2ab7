// FLAC inputs damaged or cut where the audio library's decoder gives up on them: the frames lost
// become silence that keeps the audio after them in its place, the one warning names the first
// damaged place and counts the others, and a file cut before its first frame is refused for what
// was found, with nothing written to the output; one cut while it is read ends where the cut is.

#include "DamagedFlac.h"
#include "FifoReader.h"
#include "HostOptions.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "StreamedRun.h"

#include "Support/TempFolder.h"

#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;
using ZentuTest::After;
using ZentuTest::Occurrences;

constexpr int kRate = ZentuTest::kDamagedFlacRate;
constexpr std::int64_t kFrames = 4 * kRate;
constexpr std::int64_t kBlock = ZentuTest::kDamagedFlacBlock;

// Four seconds of stereo sines as the audio library writes FLAC, with a comment long enough to be
// cut inside; "" where it could not be written.
std::string WriteFlac(const std::filesystem::path& path)
{
  return ZentuTest::WriteSinesFlac(path.string(), 4, std::string(1000, 'c'));
}

// The stream information of the FLAC file's bytes made to count no frames, as a writer leaves
// it that cannot go back to it.
std::string LengthOpen(std::string bytes)
{
  bytes[21] = static_cast<char>(bytes[21] & 0xF0);
  bytes.replace(22, 4, 4, '\0');
  return bytes;
}

struct SDamage
{
  const char* name;
  // Frames with one bit of their middle byte turned over, counted from the last where negative.
  std::vector<int> flipped;
  // The frame the file is cut short at the start of; -1 for none.
  int cutAt;
  bool lengthOpen;
};

void PrintTo(const SDamage& damage, std::ostream* out)
{
  *out << damage.name;
}

class FlacDamageTest : public ::testing::TestWithParam<SDamage>
{
};

TEST_P(FlacDamageTest, KeepsThePlaceOfWhatFollowsAndSaysWhereOnce)
{
  const SDamage& damage = GetParam();
  CTempFolder folder("wavelorn-flac-damage-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  std::string bytes = WriteFlac(whole);
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(whole.string());
  const auto count = static_cast<int>(starts.size()) - 1;
  ASSERT_EQ(count, (kFrames + kBlock - 1) / kBlock);
  ASSERT_EQ(starts.back(), bytes.size());
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(wholeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kFrames);

  std::int64_t first = kFrames;
  std::vector<std::int64_t> damaged;
  for (const int flipped : damage.flipped)
  {
    const int frame = flipped < 0 ? count + flipped : flipped;
    bytes = ZentuTest::DamageFrames(std::move(bytes), starts, frame, frame);
    first = std::min(first, frame * kBlock);
    damaged.push_back(frame * kBlock);
  }
  std::sort(damaged.begin(), damaged.end());
  if (damage.cutAt >= 0)
    bytes.resize(starts[damage.cutAt]);
  if (damage.lengthOpen)
    bytes = LengthOpen(bytes);
  const std::filesystem::path input = folder.Path() / "damaged.flac";
  WriteFile(input, bytes);
  const std::filesystem::path out = folder.Path() / "out.wav";
  const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
  const std::vector<float> rendered = ZentuTest::ReadInterleaved(out.string(), info);
  const auto frames = static_cast<std::int64_t>(rendered.size() / 2);

  // Cut at a frame's start: all the frames before it, said to be cut short there.
  if (damage.cutAt >= 0)
  {
    EXPECT_EQ(frames, damage.cutAt * kBlock);
    EXPECT_EQ(After(run.err, "is cut short: its audio ends after "), frames) << run.err;
    EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), clean.begin()));
    return;
  }
  EXPECT_EQ(After(run.err, "is damaged at frame "), first) << run.err;
  const auto more = static_cast<int>(damage.flipped.size()) - 1;
  EXPECT_EQ(run.err.find(" and in " + std::to_string(more) + (more == 1 ? " more place;" : " more places;")) !=
                std::string::npos,
            more > 0)
      << run.err;
  // Damage in the last frame of a stream whose length is not counted: what comes before it.
  if (damage.lengthOpen)
  {
    EXPECT_EQ(After(run.err, "; only the "), first) << run.err;
    EXPECT_EQ(run.err.find("went on past"), std::string::npos) << run.err;
    ASSERT_EQ(frames, first);
    EXPECT_TRUE(std::equal(rendered.begin(), rendered.end(), clean.begin()));
    return;
  }
  // Every frame in its place: each of the file's frames is the clean file's, or silence in place
  // of a damaged one (the intact frames after it are read), as many as the warning counts.
  ASSERT_EQ(frames, kFrames);
  EXPECT_EQ(After(run.err, "past the damage, and "), kFrames) << run.err;
  EXPECT_NE(run.err.find(" of them silence in place of the frames lost"), std::string::npos) << run.err;
  std::int64_t silencedFrames = 0;
  std::vector<std::int64_t> silenced;
  for (std::int64_t from = 0; from < kFrames; from += kBlock)
  {
    const auto begin = static_cast<long>(2 * from);
    const auto end = static_cast<long>(2 * std::min(from + kBlock, kFrames));
    if (std::equal(rendered.begin() + begin, rendered.begin() + end, clean.begin() + begin))
      continue;
    EXPECT_TRUE(std::all_of(rendered.begin() + begin, rendered.begin() + end, [](float x) { return x == 0.0f; }))
        << "frame " << from;
    silenced.push_back(from);
    silencedFrames += (end - begin) / 2;
  }
  EXPECT_EQ(silenced, damaged);
  EXPECT_EQ(After(run.err, "are rendered, "), silencedFrames) << run.err;
}

const SDamage kDamages[] = {
    {"FirstFrame", {0}, -1, false},
    {"LastFrame", {-1}, -1, false},
    {"SecondToLastFrame", {-2}, -1, false},
    {"TwoPlaces", {10, 30}, -1, false},
    {"ThreePlaces", {5, 20, 35}, -1, false},
    {"FirstAndLastFrames", {0, -1}, -1, false},
    {"LastFrameOfAStreamOfNoCount", {-1}, -1, true},
    {"CutAtAFrameStart", {}, 20, false},
    {"CutAtTheLastFrameStart", {}, 43, false},
};

INSTANTIATE_TEST_SUITE_P(Inputs, FlacDamageTest, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<SDamage>& info) { return std::string(info.param.name); });

// A short FLAC file damaged in its last frames: silence takes the place of frames lost only as
// far as the frames that decoded bear it out. Of three frames, the last lost is a few frames
// after two that decoded; the last two lost, twice the one that decoded, are no place kept: the
// frames before the damage are rendered, and no more.
TEST(FlacDamagedInItsLastFrames, KeepsTheirPlaceOnlyWhereTheFramesBeforeBearItOut)
{
  CTempFolder folder("wavelorn-flac-short-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  constexpr std::int64_t kShort = 2 * kBlock + 2833;
  const std::string bytes = ZentuTest::WriteSinesFlacFrames(whole.string(), kShort);
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(whole.string());
  ASSERT_EQ(starts.size(), 4u);
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(wholeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kShort);
  const struct
  {
    std::size_t firstDamaged;
    std::int64_t kept; // frames of the clean render, then silence
    std::int64_t rendered;
    std::string words;
  } rows[] = {
      {2, 2 * kBlock, kShort,
       "is damaged at frame 8192; nothing decodes past the damage, and 11025 frames are rendered, 2833 of them "
       "silence in place of the frames lost"},
      {1, kBlock, kBlock, "is damaged at frame 4096; only the 4096 before it are rendered\n"},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  for (const auto& row : rows)
  {
    SCOPED_TRACE("damaged from frame " + std::to_string(row.firstDamaged));
    WriteFile(input, ZentuTest::DamageFrames(bytes, starts, row.firstDamaged, 2));
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
    EXPECT_NE(run.err.find(row.words), std::string::npos) << run.err;
    const std::vector<float> rendered = ZentuTest::ReadInterleaved(out.string(), info);
    ASSERT_EQ(static_cast<std::int64_t>(rendered.size()), 2 * row.rendered);
    const auto kept = static_cast<long>(2 * row.kept);
    EXPECT_TRUE(std::equal(rendered.begin(), rendered.begin() + kept, clean.begin()));
    EXPECT_TRUE(std::all_of(rendered.begin() + kept, rendered.end(), [](float x) { return x == 0.0f; }));
  }
}

// Stereo sines so quiet (peaks of 10) that their residuals take codes of a few bits, encoded by
// the FLAC library in frames of block samples, as `flac -b 192` writes them; "" where they could
// not be.
std::string WriteQuietFlac(const std::filesystem::path& path, std::int64_t frames, unsigned block)
{
  std::vector<FLAC__int32> samples(2 * static_cast<std::size_t>(frames));
  for (std::size_t n = 0; n < samples.size(); ++n)
  {
    const double t = static_cast<double>(n / 2) / kRate;
    samples[n] = static_cast<FLAC__int32>(std::lround(10.4 * std::sin(2 * M_PI * (n % 2 == 0 ? 440 : 660) * t)));
  }
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  if (encoder == nullptr)
    return {};
  FLAC__stream_encoder_set_channels(encoder, 2);
  FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
  FLAC__stream_encoder_set_sample_rate(encoder, kRate);
  FLAC__stream_encoder_set_compression_level(encoder, 5);
  FLAC__stream_encoder_set_blocksize(encoder, block);
  bool written =
      FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  written = written && FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<unsigned>(frames));
  written = FLAC__stream_encoder_finish(encoder) && written;
  FLAC__stream_encoder_delete(encoder);
  return written ? ReadFile(path) : std::string();
}

// Whether the FLAC library's decoder gives up on the file at path: it fails inside a frame,
// without telling what it found, as though the stream ended there.
bool LibraryGivesUp(const std::filesystem::path& path)
{
  FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
  const auto write = [](const FLAC__StreamDecoder*, const FLAC__Frame*, const FLAC__int32* const[], void*) {
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  };
  const auto error = [](const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {};
  const bool gaveUp = FLAC__stream_decoder_init_file(decoder, path.c_str(), write, nullptr, error, nullptr) ==
                          FLAC__STREAM_DECODER_INIT_STATUS_OK &&
                      !FLAC__stream_decoder_process_until_end_of_stream(decoder) &&
                      FLAC__stream_decoder_get_state(decoder) == FLAC__STREAM_DECODER_READ_FRAME;
  FLAC__stream_decoder_delete(decoder);
  return gaveUp;
}

// Damage the FLAC library's decoder gives up on (a residual's code it cannot read, as a bit turned
// over in a stream of small blocks makes one), in one frame or in a run of them: the reader goes
// on at the next frame as after other damage, the frames lost silence of their length, said as
// damage; in a stream that counts no frames the same. A stream that counts no frames and ends
// inside one is said to. By file and by pipe alike.
TEST(FlacDamageTheDecoderGivesUpOn, IsReadPastAsOtherDamageIs)
{
  CTempFolder folder("wavelorn-flac-gives-up-");
  constexpr unsigned kSmall = 192;
  constexpr std::int64_t kLength = 2 * kRate;
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string bytes = WriteQuietFlac(whole, kLength, kSmall);
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(whole.string());
  ASSERT_EQ(starts.size(), (kLength + kSmall - 1) / kSmall + 1);
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(wholeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kLength);
  // The first frame whose damage the library gives up at, with frames enough before it to bear
  // out the silence of a run, and after it for one.
  constexpr std::size_t kRun = 20;
  const std::filesystem::path input = folder.Path() / "in.flac";
  std::size_t givenUp = 0;
  for (std::size_t frame = 2 * kRun; givenUp == 0 && frame + 2 * kRun < starts.size(); ++frame)
  {
    WriteFile(input, ZentuTest::DamageFrames(bytes, starts, frame, frame));
    if (LibraryGivesUp(input))
      givenUp = frame;
  }
  ASSERT_NE(givenUp, 0u) << "no frame's damage makes the library give up";
  const std::int64_t at = static_cast<std::int64_t>(givenUp) * kSmall;
  const std::string once = ZentuTest::DamageFrames(bytes, starts, givenUp, givenUp);
  const auto damaged = [&](std::int64_t lost) {
    return "is damaged at frame " + std::to_string(at) + "; the decoder went on past the damage, and " +
           std::to_string(kLength) + " frames are rendered, " + std::to_string(lost) +
           " of them silence in place of the frames lost\n";
  };
  const struct
  {
    const char* name;
    std::string bytes;
    std::int64_t lost; // silence from the damage; -1 where the render ends there
    std::string words;
  } rows[] = {
      {"in one frame", once, kSmall, damaged(kSmall)},
      {"in a run of frames", ZentuTest::DamageFrames(bytes, starts, givenUp, givenUp + kRun - 1), kRun * kSmall,
       damaged(kRun * kSmall)},
      {"in one frame of a stream that counts no frames", LengthOpen(once), kSmall, damaged(kSmall)},
      {"a stream that counts no frames cut short inside a frame", LengthOpen(bytes.substr(0, starts[givenUp] + 10)), -1,
       "ends inside a frame (cut short or damaged?); only the " + std::to_string(at) +
           " frames before it are rendered\n"},
  };
  const std::filesystem::path out = folder.Path() / "out.wav";
  const std::filesystem::path streamedOut = folder.Path() / "streamed.wav";
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    WriteFile(input, row.bytes);
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err, "wavelorn-host: warning: '" + input.string() + "' " + row.words);
    std::vector<float> expected = clean;
    if (row.lost < 0)
      expected.resize(2 * static_cast<std::size_t>(at));
    else
      std::fill_n(expected.begin() + 2 * at, 2 * row.lost, 0.0f);
    EXPECT_TRUE(ZentuTest::ReadInterleaved(out.string(), info) == expected);
    const ZentuTest::SProgramRun streamed =
        ZentuTest::RunWithStreamedInput(folder.Path(), row.bytes, streamedOut.string());
    EXPECT_EQ(streamed.code, kExitOK);
    EXPECT_EQ(streamed.err, "wavelorn-host: warning: '-' " + row.words);
    EXPECT_TRUE(ReadFile(streamedOut) == ReadFile(out));
  }
}

// A FLAC file cut before its first frame holds nothing to render: it is refused for what was
// found, where its stream information counts frames; one cut in its metadata before anything is
// written (a FIFO's reader gets nothing). One that counts none and ends with its metadata holds
// no audio: 0 frames. Behind an ID3v2 tag, as some taggers put one, the same.
TEST(FlacCutBeforeItsAudio, IsRefusedForWhatWasFoundAndWritesNothing)
{
  // A title and padding, 300 bytes in all; its size of seven bits a byte.
  const std::string id3 =
      std::string("ID3\x04\0\0\0\0\x02\x22TIT2\0\0\0\x07\0\0\x03Tagged", 27) + std::string(273, '\0');
  CTempFolder folder("wavelorn-flac-start-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string bytes = WriteFlac(whole);
  ASSERT_FALSE(bytes.empty());
  const std::size_t audio = ZentuTest::FlacFrameStarts(whole.string()).at(0);
  // The stream information, a comment block of over 1,000 bytes.
  ASSERT_GT(audio, 42u + 1000u);
  const struct
  {
    const char* name;
    std::string bytes;
    const char* words; // "" for a file of no audio, rendered
    bool beforeOutput; // refused before the output is opened
  } cuts[] = {
      {"in its stream information", bytes.substr(0, 30), "its metadata is cut short", true},
      {"after its stream information", bytes.substr(0, 42), "its metadata is cut short", true},
      {"in its comment", bytes.substr(0, 42 + 500), "its metadata is cut short", true},
      {"a byte short of its audio", bytes.substr(0, audio - 1), "its metadata is cut short", true},
      // Bytes that are no block headers end the walk of the blocks there.
      {"zeros after its stream information", bytes.substr(0, 42) + std::string(1 << 20, '\0'),
       "its metadata is damaged", true},
      // The stream information's type turned over: the decoder takes the stream for another format's.
      {"the first block's type",
       [&] {
         std::string turned = bytes;
         turned[4] = static_cast<char>(turned[4] ^ 0x01);
         return turned;
       }(),
       "its metadata is damaged: its first block, at byte ", true},
      {"where its audio starts", bytes.substr(0, audio), "it is cut short before its first audio frame", true},
      {"in its first frame", bytes.substr(0, audio + 1), "it is cut short before the end of its first frame of audio",
       false},
      {"a stream of no frames", LengthOpen(bytes.substr(0, audio)), "", false},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  const std::string fifo = (folder.Path() / "fifo.flac").string();
  for (const auto& cut : cuts)
    for (const std::string& before : {std::string(), id3})
    {
      SCOPED_TRACE(cut.name + std::string(before.empty() ? "" : " behind an ID3v2 tag"));
      WriteFile(input, before + cut.bytes);
      WriteFile(out, "old");
      const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
      if (*cut.words == '\0')
      {
        EXPECT_EQ(run.code, kExitOK) << run.err;
        EXPECT_EQ(run.err, "");
        SF_INFO info{};
        EXPECT_TRUE(ZentuTest::ReadInterleaved(out.string(), info).empty());
        EXPECT_EQ(info.channels, 2);
        continue;
      }
      EXPECT_EQ(run.code, kExitFile) << run.err;
      EXPECT_NE(run.err.find("cannot read '" + input.string() + "': " + cut.words), std::string::npos) << run.err;
      EXPECT_TRUE(ReadFile(out) == "old") << "the earlier output was replaced";
      if (!cut.beforeOutput)
        continue;
      ZentuTest::CFifoReader reader(fifo);
      ASSERT_TRUE(reader.IsMade());
      EXPECT_EQ(RunHostProgram({"-q", "-i", input.string(), "-o", fifo}).code, kExitFile);
      EXPECT_EQ(reader.Take(), "");
      std::filesystem::remove(fifo);
    }
}

// A FLAC file cut while the host reads it, whole or cut short before: it ends where the cut is, as
// any file does, and is said to, with the frames of the whole frames read.
TEST(FlacCutWhileItIsRead, EndsWhereTheCutIsAndSaysSo)
{
  CTempFolder folder("wavelorn-flac-read-cut-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  // Far more than the host holds of it when its first output comes.
  const std::int64_t frames = 120 * kRate;
  const std::string bytes = ZentuTest::WriteSinesFlacFrames(whole.string(), frames);
  ASSERT_GT(bytes.size(), 2000000u);
  const std::filesystem::path wholeOut = folder.Path() / "whole.au";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  // The audio of an AU file: after the header whose size its second field gives.
  const auto audioOf = [](const std::string& au) {
    std::size_t from = 0;
    for (std::size_t n = 4; n < 8 && n < au.size(); ++n)
      from = from << 8 | static_cast<unsigned char>(au[n]);
    return au.size() < 24 ? std::string() : au.substr(std::min(from, au.size()));
  };
  const std::string allAudio = audioOf(ReadFile(wholeOut));
  ASSERT_EQ(allAudio.size() % static_cast<std::size_t>(frames), 0u);
  const std::size_t frameBytes = allAudio.size() / static_cast<std::size_t>(frames);
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::string output = (folder.Path() / "out.au").string();
  for (const std::size_t keptBefore : {bytes.size(), bytes.size() * 3 / 4})
  {
    SCOPED_TRACE(keptBefore == bytes.size() ? "whole" : "cut short before it is read");
    WriteFile(input, bytes.substr(0, keptBefore));
    std::filesystem::remove(output);
    const ZentuTest::SCutWhileRead cutRun =
        ZentuTest::RunHostCuttingItsInput(input.string(), bytes.size() / 2 + 1001, output);
    ASSERT_EQ(cutRun.run.code, kExitOK) << cutRun.run.err;
    EXPECT_TRUE(cutRun.cut);
    const std::string audio = audioOf(cutRun.rendered);
    const std::int64_t read = static_cast<std::int64_t>(audio.size() / frameBytes);
    EXPECT_EQ(read % kBlock, 0);
    EXPECT_GT(read, frames / 3);
    EXPECT_LT(read, frames * 2 / 3);
    EXPECT_TRUE(audio == allAudio.substr(0, audio.size()));
    EXPECT_EQ(cutRun.run.err, "wavelorn-host: warning: '" + input.string() + "' ended after " + std::to_string(read) +
                                  " of " + std::to_string(frames) +
                                  " frames (cut short while it was read?); only the audio read is rendered\n");
  }
}

// A FLAC file whose Vorbis comment gives lengths that run past its block (one byte of its vendor
// string's length or of its count of comments turned over), or whose picture's fields do not end
// with its block, which the decoder takes for damage to the whole stream: the block is passed
// over, said once with its place, and all the audio is rendered, by name and streamed in alike.
TEST(FlacCommentOrPictureDamaged, IsPassedOverAndAllTheAudioRendered)
{
  CTempFolder folder("wavelorn-flac-comment-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string written = WriteFlac(whole);
  ASSERT_FALSE(written.empty());
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(wholeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kFrames);
  const auto bigEndian = [](std::uint64_t value, int count) {
    std::string field;
    for (int n = count - 1; n >= 0; --n)
      field += static_cast<char>(value >> (8 * n));
    return field;
  };
  // A front cover after the stream information, as a tagger puts it: its type, its MIME type's
  // name, no description, its width, height, depth and colours, and its data, each field's
  // length before it.
  const std::string pictureBody = bigEndian(3, 4) + bigEndian(9, 4) + "image/png" + bigEndian(0, 4) + bigEndian(16, 4) +
                                  bigEndian(16, 4) + bigEndian(24, 4) + bigEndian(0, 4) + bigEndian(100, 4) +
                                  std::string(100, '\x5A');
  constexpr std::size_t kPicture = 42;
  const std::string bytes =
      written.substr(0, kPicture) + '\x06' + bigEndian(pictureBody.size(), 3) + pictureBody + written.substr(kPicture);
  // The blocks after the magic, each a byte of its type and 24 bits of its length, to the comment.
  const auto blockBytes = [&](std::size_t at) {
    std::size_t size = 0;
    for (std::size_t n = 1; n <= 3; ++n)
      size = size << 8 | static_cast<unsigned char>(bytes[at + n]);
    return size;
  };
  std::size_t comment = 4;
  while (comment + 4 <= bytes.size() && (bytes[comment] & 0x7F) != 4 && (bytes[comment] & 0x80) == 0)
    comment += 4 + blockBytes(comment);
  ASSERT_EQ(bytes[comment] & 0x7F, 4);
  const std::string held = std::to_string(blockBytes(comment));
  const std::size_t vendor = static_cast<unsigned char>(bytes[comment + 4]);
  ASSERT_EQ(bytes.compare(comment + 5, 3, std::string(3, '\0')), 0) << "a vendor string of under 256 bytes";
  const std::size_t count = comment + 8 + vendor;
  const std::string commentBlock = "its Vorbis comment block at byte " + std::to_string(comment) + " ";
  const std::string pictureBlock = "its picture block at byte " + std::to_string(kPicture) + " ";
  const std::string pictureHeld = std::to_string(pictureBody.size());
  // The data's length, in the last field before the data.
  const std::size_t dataLength = kPicture + 4 + pictureBody.size() - 100 - 4;
  const std::string tagsLost = "; the block is passed over, and its tags are not read";
  const std::string pictureLost = "; the block is passed over, and its picture is not read";
  const struct
  {
    const char* name;
    std::vector<std::pair<std::size_t, unsigned char>> flipped; // bytes and their bits turned over
    std::string words;
  } rows[] = {
      // As in a file flac writes: bytes 86 to 89.
      {"its vendor string's length",
       {{comment + 6, 0x42}},
       commentBlock + "gives its vendor string " + std::to_string(vendor + 0x420000) + " bytes, of the " + held +
           " the block holds" + tagsLost},
      {"the top byte of its vendor string's length",
       {{comment + 7, 0x01}},
       commentBlock + "gives its vendor string " + std::to_string(vendor + 0x1000000) + " bytes, of the " + held +
           " the block holds" + tagsLost},
      {"its count of comments",
       {{count + 2, 0x42}},
       commentBlock + "counts " + std::to_string(static_cast<unsigned char>(bytes[count]) + 0x420000) +
           " comments in a block of " + held + " bytes" + tagsLost},
      {"its picture's data length",
       {{dataLength + 2, 0x01}},
       pictureBlock + "gives its fields " + std::to_string(pictureBody.size() + 256) + " bytes, of the " + pictureHeld +
           " the block holds" + pictureLost},
      {"its picture's MIME type's length",
       {{kPicture + 4 + 5, 0x42}},
       pictureBlock + "gives its fields more than the " + pictureHeld + " bytes the block holds" + pictureLost},
      {"its picture and its comment",
       {{dataLength + 3, 0x01}, {comment + 6, 0x42}},
       pictureBlock + "gives its fields " + std::to_string(pictureBody.size() + 1) + " bytes, of the " + pictureHeld +
           " the block holds; " + commentBlock + "gives its vendor string " + std::to_string(vendor + 0x420000) +
           " bytes, of the " + held +
           " the block holds; the blocks are passed over, and their tags and pictures are not read"},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  const std::filesystem::path streamedOut = folder.Path() / "streamed.wav";
  WriteFile(input, bytes);
  const ZentuTest::SProgramRun undamaged = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
  ASSERT_EQ(undamaged.code, kExitOK) << undamaged.err;
  EXPECT_EQ(undamaged.err, "");
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::string damaged = bytes;
    for (const auto& [at, bits] : row.flipped)
      damaged[at] = static_cast<char>(damaged[at] ^ bits);
    WriteFile(input, damaged);
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(run.err,
              "wavelorn-host: warning: the metadata of '" + input.string() + "' is damaged: " + row.words + "\n");
    EXPECT_TRUE(ZentuTest::ReadInterleaved(out.string(), info) == clean);
    const ZentuTest::SProgramRun streamed =
        ZentuTest::RunWithStreamedInput(folder.Path(), damaged, streamedOut.string());
    EXPECT_EQ(streamed.code, kExitOK);
    EXPECT_EQ(streamed.err, "wavelorn-host: warning: the metadata of '-' is damaged: " + row.words + "\n");
    EXPECT_TRUE(ReadFile(streamedOut) == ReadFile(out));
  }
}

// A FLAC file laid out as the flac tool writes one (stream information, seek table, Vorbis comment,
// padding marked the last) with one byte of a block's header turned over, which sends the walk of
// the blocks past the first frame or into bytes that are no block's header: where the stream
// information is whole and the first frame follows it, the blocks from the damage to that frame
// are passed over, the damage said with its place, and all the audio rendered, by name and
// streamed in alike. A block whose type became a cue sheet is passed over as the damaged comment
// is; a last block not marked so loses nothing; a last block that ends short of the frame or runs
// into it is said so, where the decoder would take the bytes between for damaged frames.
TEST(FlacBlockHeaderDamaged, IsSaidForWhatWasFoundAndAllTheAudioRendered)
{
  CTempFolder folder("wavelorn-flac-blocks-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string written = WriteFlac(whole);
  ASSERT_FALSE(written.empty());
  const std::size_t audio = ZentuTest::FlacFrameStarts(whole.string()).at(0);
  const auto bigEndian = [](std::uint64_t value, int count) {
    std::string field;
    for (int n = count - 1; n >= 0; --n)
      field += static_cast<char>(value >> (8 * n));
    return field;
  };
  // The library writes the stream information and the comment alone.
  ASSERT_EQ(written[42] & 0x7F, 4);
  const std::string comment = written.substr(46, audio - 46);
  const std::string seekTable = std::string(8, '\xFF') + std::string(10, '\0') + std::string(8, '\xFF') +
                                std::string(10, '\0');
  const std::string bytes = "fLaC" + std::string(1, '\0') + written.substr(5, 37) + '\x03' +
                            bigEndian(seekTable.size(), 3) + seekTable + '\x04' + bigEndian(comment.size(), 3) +
                            comment + '\x81' + bigEndian(8192, 3) + std::string(8192, '\0') + written.substr(audio);
  constexpr std::size_t kSeekTable = 42;
  constexpr std::size_t kComment = 82;
  const std::size_t padding = kComment + 4 + comment.size();
  const std::size_t frame = padding + 4 + 8192;
  const std::string first = "its first audio frame at byte " + std::to_string(frame);
  const auto passed = [&](std::size_t from) {
    return "; the bytes from byte " + std::to_string(from) + " to " + first +
           " are passed over, and the tags and pictures among them are not read";
  };
  const std::string stillComment = "its Vorbis comment block at byte " + std::to_string(kComment);
  const struct
  {
    const char* name;
    std::size_t at;
    unsigned char bits; // turned over
    std::string words;
  } rows[] = {
      {"the stream information's length", 5, 0x01,
       "its stream information block at byte 4 gives a length of " + std::to_string(0x10022) + " bytes, past " +
           first + passed(42)},
      {"the seek table's length", kSeekTable + 1, 0x01,
       "its seek table block at byte 42 gives a length of " + std::to_string(0x10024) + " bytes, past " + first +
           passed(kSeekTable)},
      {"the seek table's type, one kept out of the format", kSeekTable, 0x7C,
       "the bytes at byte 42, where its stream information block at byte 4 ends, are no block's header" +
           passed(kSeekTable)},
      {"the comment's length", kComment + 1, 0x01,
       stillComment + " gives a length of " + std::to_string(0x10000 + comment.size()) + " bytes, past " + first +
           passed(kComment)},
      {"the comment's type, a stream information", kComment, 0x04,
       "the bytes at byte 82, where its seek table block at byte 42 ends, are no block's header" + passed(kComment)},
      {"the comment's type, a cue sheet", kComment, 0x01,
       "its cue sheet block at byte 82 gives its fields more than the " + std::to_string(comment.size()) +
           " bytes the block holds; the block is passed over, and its cue sheet is not read"},
      {"the padding's type, a stream information", padding, 0x01,
       "the bytes at byte " + std::to_string(padding) + ", where " + stillComment +
           " ends, are no block's header" + passed(padding)},
      {"the stream information's length, short of its fields", 7, 0x02,
       "its stream information block at byte 4 gives a length of 32 bytes, short of the 34 its fields take" +
           passed(42)},
      {"the padding's length, past the frame", padding + 2, 0x40,
       "its padding block at byte " + std::to_string(padding) + " gives a length of " + std::to_string(8192 + 0x4000) +
           " bytes, past " + first + passed(padding)},
      {"the padding's length, short of the frame", padding + 2, 0x30,
       "its padding block at byte " + std::to_string(padding) + ", marked the last, ends at byte " +
           std::to_string(padding + 4 + 4096) + ", before " + first + passed(padding + 4 + 4096)},
      {"the padding's last flag", padding, 0x80,
       "its padding block at byte " + std::to_string(padding) + " is not marked the last, where " + first +
           " follows it"},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  const std::filesystem::path streamedOut = folder.Path() / "streamed.wav";
  WriteFile(input, bytes);
  const ZentuTest::SProgramRun undamaged = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
  ASSERT_EQ(undamaged.code, kExitOK) << undamaged.err;
  ASSERT_EQ(undamaged.err, "");
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(out.string(), info);
  ASSERT_EQ(clean.size(), 2u * kFrames);
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    std::string damaged = bytes;
    damaged[row.at] = static_cast<char>(damaged[row.at] ^ row.bits);
    WriteFile(input, damaged);
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    if (run.code != kExitOK)
      continue;
    EXPECT_EQ(run.err,
              "wavelorn-host: warning: the metadata of '" + input.string() + "' is damaged: " + row.words + "\n");
    EXPECT_TRUE(ZentuTest::ReadInterleaved(out.string(), info) == clean);
    const ZentuTest::SProgramRun streamed =
        ZentuTest::RunWithStreamedInput(folder.Path(), damaged, streamedOut.string());
    EXPECT_EQ(streamed.code, kExitOK);
    EXPECT_EQ(streamed.err, "wavelorn-host: warning: the metadata of '-' is damaged: " + row.words + "\n");
    EXPECT_TRUE(ReadFile(streamedOut) == ReadFile(out));
  }
}

// The stream information's MD5 sum made none, as many encoders leave it.
std::string NoSum(std::string bytes)
{
  // The sum is the last field of the stream information, after its magic and block header.
  return bytes.replace(8 + 18, 16, 16, '\0');
}

// The file's bytes with its frames in the order given, by their index.
std::string Reframed(const std::string& bytes, const std::vector<std::size_t>& starts, const std::vector<int>& order)
{
  std::string framed = bytes.substr(0, starts.front());
  for (const int frame : order)
    framed += bytes.substr(starts[frame], starts[frame + 1] - starts[frame]);
  return framed;
}

// A frame left out of a FLAC file, there twice, or out of order, which its decoder reads on as
// it lies, is found by the number each frame's header carries: the frames lost are silence of
// their length, a frame there again is left out, frames out of order are put back, each told
// once with its place and length; every other frame lands where its number puts it. With the
// stream's MD5 sum or without it.
TEST(FlacFramesOutOfTheirOrder, LandWhereTheirNumbersPutThem)
{
  CTempFolder folder("wavelorn-flac-order-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string bytes = WriteFlac(whole);
  ASSERT_FALSE(bytes.empty());
  const std::vector<std::size_t> starts = ZentuTest::FlacFrameStarts(whole.string());
  const auto count = static_cast<int>(starts.size()) - 1;
  ASSERT_EQ(count, (kFrames + kBlock - 1) / kBlock);
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(wholeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kFrames);
  std::vector<int> leftOut;
  std::vector<int> twice;
  std::vector<int> swapped;
  for (int frame = 0; frame < count; ++frame)
  {
    if (frame != 20)
      leftOut.push_back(frame);
    twice.push_back(frame);
    if (frame == 20)
      twice.push_back(frame);
    swapped.push_back(frame == 20 ? 21 : frame == 21 ? 20 : frame);
  }
  const struct
  {
    const char* name;
    std::vector<int> order;
    const char* words;
    bool silenced; // frame 20 is silence in the output
  } rows[] = {
      {"frame 20 left out", leftOut, "lacks frames 81920 to 86015 (4096 frames): ", true},
      {"frame 20 there twice", twice, "holds frames 81920 to 86015 (4096 frames) a second time", false},
      {"frames 20 and 21 swapped", swapped, "holds frames 81920 to 86015 (4096 frames) after frames that follow them",
       false},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  for (const auto& row : rows)
    for (const bool summed : {true, false})
    {
      SCOPED_TRACE(row.name + std::string(summed ? "" : ", no MD5 sum"));
      const std::string framed = Reframed(bytes, starts, row.order);
      WriteFile(input, summed ? framed : NoSum(framed));
      const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
      ASSERT_EQ(run.code, kExitOK) << run.err;
      EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
      EXPECT_NE(run.err.find("'" + input.string() + "' " + row.words), std::string::npos) << run.err;
      std::vector<float> expected = clean;
      if (row.silenced)
        std::fill(expected.begin() + 2 * 20 * kBlock, expected.begin() + 2 * 21 * kBlock, 0.0f);
      EXPECT_TRUE(ZentuTest::ReadInterleaved(out.string(), info) == expected);
    }
}

// A FLAC file whose stream information gives other channels, another rate or fewer frames than
// its frames hold: what the frames hold is rendered, and the stream information's words are
// said to be set aside.
TEST(FlacStreamInfoUnlikeItsFrames, RendersWhatTheFramesHoldAndSaysSo)
{
  CTempFolder folder("wavelorn-flac-info-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string bytes = WriteFlac(whole);
  ASSERT_FALSE(bytes.empty());
  const std::filesystem::path wholeOut = folder.Path() / "whole.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", whole.string(), "-o", wholeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(wholeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kFrames);
  // The stream information's rate (20 bits), channels less one (3) and frames (36 bits, after
  // 5 of bits per sample) from its eleventh byte.
  const auto channels = [&](int count) {
    std::string changed = bytes;
    changed[20] = static_cast<char>((changed[20] & 0xF1) | (count - 1) << 1);
    return changed;
  };
  const auto rate = [&](std::uint32_t hertz) {
    std::string changed = bytes;
    changed[18] = static_cast<char>(hertz >> 12);
    changed[19] = static_cast<char>(hertz >> 4);
    changed[20] = static_cast<char>((changed[20] & 0x0F) | (hertz & 0x0F) << 4);
    return changed;
  };
  const auto frames = [&](std::uint32_t count) {
    std::string changed = bytes;
    changed[21] = static_cast<char>(changed[21] & 0xF0);
    for (int n = 0; n < 4; ++n)
      changed[22 + n] = static_cast<char>(count >> (24 - 8 * n));
    return changed;
  };
  const struct
  {
    const char* name;
    std::string bytes;
    const char* words;
  } rows[] = {
      {"one channel", channels(1), "gives 1 channel in its stream information where its frames hold 2"},
      {"three channels", channels(3), "gives 3 channels in its stream information where its frames hold 2"},
      {"another rate", rate(48196),
       "gives a sample rate of 48196 Hz in its stream information where its frames give 44100 Hz"},
      {"fewer frames", frames(kFrames - 4100),
       "counts 172300 frames in its stream information where its frames hold 176400"},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    WriteFile(input, row.bytes);
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    ASSERT_EQ(run.code, kExitOK) << run.err;
    EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
    EXPECT_NE(run.err.find("the header of '" + input.string() + "' " + row.words), std::string::npos) << run.err;
    EXPECT_TRUE(ZentuTest::ReadInterleaved(out.string(), info) == clean);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.samplerate, kRate);
  }
}

// A FLAC file whose audio is not that whose MD5 sum its stream information gives, where every
// frame decodes and lies in its place (the sum is damaged, or a sample with its frame's CRC made
// again): said to be damaged. Of a stream that gives no sum, what its decoder reads is rendered
// without a word.
TEST(FlacUnlikeItsSum, IsSaidToBeDamaged)
{
  CTempFolder folder("wavelorn-flac-sum-");
  const std::filesystem::path whole = folder.Path() / "whole.flac";
  const std::string bytes = WriteFlac(whole);
  ASSERT_FALSE(bytes.empty());
  ASSERT_NE(bytes.substr(8 + 18, 16), std::string(16, '\0'));
  std::string unlike = bytes;
  unlike[8 + 18 + 5] = static_cast<char>(unlike[8 + 18 + 5] ^ 0x01);
  const struct
  {
    const char* name;
    std::string bytes;
    bool told;
  } rows[] = {
      {"a sum unlike its audio", unlike, true},
      {"a stream of no sum", NoSum(bytes), false},
  };
  const std::filesystem::path input = folder.Path() / "in.flac";
  const std::filesystem::path out = folder.Path() / "out.wav";
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    WriteFile(input, row.bytes);
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    if (!row.told)
    {
      EXPECT_EQ(run.err, "");
      continue;
    }
    EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
    EXPECT_EQ(After(run.err, "is damaged: its audio is not that whose MD5 sum its stream information gives, though "
                             "its decoder found no frame damaged, missing or out of its place; the "),
              kFrames)
        << run.err;
  }
}

// A Vorbis stream damaged in its last page: nothing decodes after the damage, and none is said to.
TEST(VorbisDamagedInItsLastPage, IsNotSaidToGoOnPastTheDamage)
{
  CTempFolder folder("wavelorn-last-page-");
  const std::filesystem::path whole = folder.Path() / "whole.ogg";
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kRate;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(whole.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  std::vector<float> samples(2 * static_cast<std::size_t>(kFrames));
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(0.3 * std::sin(2 * M_PI * 440 * static_cast<double>(n / 2) / kRate));
  sf_writef_float(file, samples.data(), kFrames);
  ASSERT_EQ(sf_close(file), 0);
  std::string bytes = ReadFile(whole);
  const std::size_t last = bytes.rfind("OggS");
  ASSERT_LT(last + 100, bytes.size());
  bytes[last + 100] = static_cast<char>(bytes[last + 100] ^ 0x10);
  const std::filesystem::path input = folder.Path() / "damaged.ogg";
  WriteFile(input, bytes);
  const std::filesystem::path out = folder.Path() / "out.wav";
  const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  const std::int64_t at = After(run.err, "is damaged at frame ");
  EXPECT_GT(at, 0) << run.err;
  EXPECT_EQ(After(run.err, "; only the "), at) << run.err;
  EXPECT_EQ(run.err.find("went on past"), std::string::npos) << run.err;
  EXPECT_EQ(static_cast<std::int64_t>(ZentuTest::ReadInterleaved(out.string(), info).size() / 2), at);
}

} // namespace
