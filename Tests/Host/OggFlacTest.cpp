// FLAC in Ogg, as the FLAC tools write it with --ogg: read as the same stream in a FLAC file is,
// its tags with it; damaged or cut short, what decodes with the words a FLAC file gets; of a
// chain of two, the first, and the second said not to be read.

#include "HostOptions.h"
#include "Input/OggStreams.h"
#include "OggPages.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "StreamedRun.h"

#include "Support/TempFolder.h"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <gtest/gtest.h>

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::After;
using ZentuTest::CTempFolder;
using ZentuTest::Occurrences;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;

constexpr int kRate = 44100;
constexpr std::int64_t kFrames = 4 * kRate;
constexpr char kTitle[] = "A tone in Ogg";

// Four seconds (or frames) of stereo sines encoded by the FLAC library in frames of 4096, titled,
// into path: in Ogg or not. False where it could not be.
bool EncodeFlac(const std::filesystem::path& path, bool ogg, std::int64_t frames = kFrames)
{
  FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
  FLAC__StreamMetadata* comment = FLAC__metadata_object_new(FLAC__METADATA_TYPE_VORBIS_COMMENT);
  FLAC__StreamMetadata_VorbisComment_Entry entry{};
  bool done = encoder != nullptr && comment != nullptr &&
              FLAC__metadata_object_vorbiscomment_entry_from_name_value_pair(&entry, "TITLE", kTitle) &&
              FLAC__metadata_object_vorbiscomment_append_comment(comment, entry, false);
  if (done)
  {
    FLAC__stream_encoder_set_channels(encoder, 2);
    FLAC__stream_encoder_set_bits_per_sample(encoder, 16);
    FLAC__stream_encoder_set_sample_rate(encoder, kRate);
    FLAC__stream_encoder_set_blocksize(encoder, 4096);
    FLAC__stream_encoder_set_total_samples_estimate(encoder, static_cast<FLAC__uint64>(frames));
    FLAC__stream_encoder_set_metadata(encoder, &comment, 1);
    done = (ogg ? FLAC__stream_encoder_init_ogg_file(encoder, path.c_str(), nullptr, nullptr)
                : FLAC__stream_encoder_init_file(encoder, path.c_str(), nullptr, nullptr)) ==
           FLAC__STREAM_ENCODER_INIT_STATUS_OK;
  }
  if (done)
  {
    std::vector<FLAC__int32> samples(2 * static_cast<std::size_t>(frames));
    for (std::size_t n = 0; n < samples.size(); ++n)
    {
      const double t = static_cast<double>(n / 2) / kRate;
      samples[n] = static_cast<FLAC__int32>(std::lround(9000 * std::sin(2 * M_PI * (n % 2 == 0 ? 440 : 660) * t)));
    }
    done = FLAC__stream_encoder_process_interleaved(encoder, samples.data(), static_cast<unsigned>(frames));
    done = FLAC__stream_encoder_finish(encoder) && done;
  }
  if (encoder != nullptr)
    FLAC__stream_encoder_delete(encoder);
  if (comment != nullptr)
    FLAC__metadata_object_delete(comment);
  return done;
}

std::string TitleOf(const std::filesystem::path& path)
{
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  const char* title = sf_get_string(file, SF_STR_TITLE);
  const std::string said = title != nullptr ? title : "";
  sf_close(file);
  return said;
}

// The stream with its last pages given way to pages of one packet that never ends (a writer
// that died in it): bytes that hold no frame, as many as pages of 255 segments of 255 bytes.
std::string EndingInAnOpenPacket(const std::string& bytes, std::size_t dropped, std::size_t pages)
{
  std::vector<std::string> kept = ZentuTest::OggPageBytes(bytes);
  kept.resize(kept.size() - dropped);
  const std::uint32_t serial = ZentuTest::OggSerial(kept[0], {0, kept[0].size()});
  for (std::size_t n = 0; n < pages; ++n)
    kept.push_back(ZentuTest::OggPage(serial, 0, n == 0 ? 0 : 0x01, -1, std::string(255 * 255, '\x5A'), false));
  return ZentuTest::Renumbered(std::move(kept));
}

TEST(OggFlacTest, IsReadAsTheSameStreamInAFlacFileIs)
{
  CTempFolder folder("wavelorn-ogg-flac-");
  const std::filesystem::path native = folder.Path() / "native.flac";
  const std::filesystem::path ogg = folder.Path() / "whole.oga";
  ASSERT_TRUE(EncodeFlac(native, false));
  ASSERT_TRUE(EncodeFlac(ogg, true));
  const std::string bytes = ReadFile(ogg);
  ASSERT_EQ(bytes.compare(0, 4, "OggS"), 0);
  const std::filesystem::path nativeOut = folder.Path() / "native.wav";
  ASSERT_EQ(RunHostProgram({"-q", "-i", native.string(), "-o", nativeOut.string()}).code, kExitOK);
  SF_INFO info{};
  const std::vector<float> clean = ZentuTest::ReadInterleaved(nativeOut.string(), info);
  ASSERT_EQ(clean.size(), 2u * kFrames);

  // A page in the middle with a byte of its audio turned over, and the file cut a quarter before
  // its end: a page's checksum no longer holds, nor the frame's CRC in it.
  const std::size_t middle = bytes.find("OggS", bytes.size() / 2);
  ASSERT_NE(middle, std::string::npos);
  std::string damaged = bytes;
  damaged[middle + 2000] = static_cast<char>(damaged[middle + 2000] ^ 0x10);
  // Another stream, shorter, to multiplex with it.
  const std::filesystem::path shorter = folder.Path() / "shorter.oga";
  ASSERT_TRUE(EncodeFlac(shorter, true, kFrames / 2));
  const std::string other = ReadFile(shorter);
  // Its stream information made to count no frames, as some muxers leave it.
  std::string uncounted = bytes;
  const std::size_t magic = uncounted.find("fLaC");
  ASSERT_NE(magic, std::string::npos);
  uncounted[magic + 21] = static_cast<char>(uncounted[magic + 21] & 0xF0);
  uncounted.replace(magic + 22, 4, 4, '\0');
  ZentuTest::SealOggPage(uncounted, ZentuTest::OggPages(uncounted).front());
  const struct
  {
    const char* name;
    std::string bytes;
    const char* words;     // of the one warning; "" for none
    std::int64_t frames;   // rendered, -1 for those the warning counts after counting
    const char* counting = "its audio ends after ";
  } rows[] = {
      {"whole", bytes, "", kFrames},
      {"damaged in a page", damaged, "is damaged at frame ", kFrames},
      {"cut short", bytes.substr(0, bytes.size() * 3 / 4), "is cut short: its audio ends after ", -1},
      {"counting no frames", uncounted, "", kFrames},
      {"counting no frames, cut short", uncounted.substr(0, uncounted.size() * 3 / 4),
       "ends inside a frame (cut short or damaged?); only the ", -1, "; only the "},
      {"a chain of two", bytes + bytes,
       "its Ogg stream 2 of 2 (a chain of files joined end to end) is not read: the host reads the first stream of an "
       "Ogg FLAC file alone; only the 176400 frames before it are rendered",
       kFrames},
      // Silence of the frames lost after the damage makes up the count: nothing after it decodes.
      {"ending in a packet that never ends", EndingInAnOpenPacket(bytes, 3, 16),
       "; nothing decodes past the damage, and 176400 frames are rendered, ", kFrames},
      {"behind a Skeleton stream", ZentuTest::BehindSkeleton(bytes, "audio/flac"), "", kFrames},
      {"with thousands of empty pages", ZentuTest::WithEmptyPages(bytes, 10, 3000), "", kFrames},
      // The first stream's pages alone are taken, its frames in their order.
      {"multiplexed with another FLAC stream", ZentuTest::Multiplexed(bytes, other),
       "its Ogg stream 2 of 2 (FLAC), multiplexed with the first to be played at the same time, is not read: the "
       "host renders an Ogg file's first stream alone",
       kFrames},
  };
  const std::filesystem::path input = folder.Path() / "in.oga";
  const std::filesystem::path out = folder.Path() / "out.flac";
  for (const auto& row : rows)
  {
    SCOPED_TRACE(row.name);
    WriteFile(input, row.bytes);
    const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
    EXPECT_EQ(run.code, kExitOK) << run.err;
    if (run.code != kExitOK)
      continue;
    // Streamed in, it is taken out of its pages in the one copy the stream is read into, to the
    // same audio and words.
    const std::filesystem::path streamedOut = folder.Path() / "streamed.flac";
    const ZentuTest::SProgramRun streamed =
        ZentuTest::RunWithStreamedInput(folder.Path(), row.bytes, streamedOut.string());
    EXPECT_EQ(streamed.code, kExitOK) << streamed.err;
    EXPECT_EQ(ZentuTest::Replaced(streamed.err, "'-'", "'" + input.string() + "'"), run.err);
    EXPECT_TRUE(ReadFile(streamedOut) == ReadFile(out));
    if (*row.words == '\0')
      EXPECT_EQ(run.err, "");
    else
    {
      EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
      EXPECT_NE(run.err.find(row.words), std::string::npos) << run.err;
    }
    const std::vector<float> rendered = ZentuTest::ReadInterleaved(out.string(), info);
    const auto frames = static_cast<std::int64_t>(rendered.size() / 2);
    if (row.frames >= 0)
      EXPECT_EQ(frames, row.frames);
    else
      EXPECT_EQ(frames, After(run.err, row.counting)) << run.err;
    EXPECT_EQ(TitleOf(out), kTitle);
    EXPECT_LE(rendered.size(), clean.size());
    if (rendered.size() > clean.size())
      continue;
    // Each sample is the FLAC file's, or silence where a frame was lost.
    std::size_t unlike = 0;
    for (std::size_t n = 0; n < rendered.size(); ++n)
      if (rendered[n] != clean[n] && rendered[n] != 0.0f)
        ++unlike;
    EXPECT_EQ(unlike, 0u);
  }
}

// The copy of a stream is the one the stream is unwrapped into, over its own bytes: a piped Ogg
// FLAC takes no more room than its size. Its bytes are those of a new file unwrapped.
TEST(OggFlacTest, AStreamsCopyIsUnwrappedInItsOwnPlace)
{
  CTempFolder folder("wavelorn-ogg-flac-");
  const std::filesystem::path ogg = folder.Path() / "whole.oga";
  ASSERT_TRUE(EncodeFlac(ogg, true));
  std::string bytes = ReadFile(ogg);
  // A damaged page among them, whose bytes are given as far as the next page.
  const std::size_t middle = bytes.find("OggS", bytes.size() / 2);
  ASSERT_NE(middle, std::string::npos);
  bytes[middle + 40] = static_cast<char>(bytes[middle + 40] ^ 0x10);
  const std::filesystem::path path = folder.Path() / "copy";
  const auto unwrapped = [&](bool inPlace, int& fd) {
    WriteFile(path, ZentuTest::WithEmptyPages(bytes, 3, 100));
    fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    int copy = -1;
    std::vector<SOggLink> links;
    std::string reason;
    struct stat status
    {
    };
    if (fd < 0 || ::fstat(fd, &status) != 0 ||
        !UnwrapOggFlac(fd, static_cast<std::uint64_t>(status.st_size), inPlace, copy, links, reason))
      return std::string("not unwrapped: ") + reason;
    std::string stream(static_cast<std::size_t>(::lseek(copy, 0, SEEK_END)), '\0');
    if (::pread(copy, stream.data(), stream.size(), 0) != static_cast<ssize_t>(stream.size()))
      stream = "not read";
    if (copy != fd)
      ::close(copy);
    ::close(fd);
    return stream;
  };
  int fd = -1;
  const std::string apart = unwrapped(false, fd);
  ASSERT_EQ(apart.compare(0, 4, "fLaC"), 0) << apart;
  int inPlace = -1;
  const std::string inItsPlace = unwrapped(true, inPlace);
  EXPECT_TRUE(inItsPlace == apart) << inItsPlace.size() << " bytes for " << apart.size();
  EXPECT_EQ(ReadFile(path), inItsPlace);
}

// A file cut short while its stream is copied out of its pages (the length it was opened with
// runs past its end now) gives the stream as far as it holds it, the start of the whole one's.
TEST(OggFlacTest, AFileCutWhileItIsUnwrappedGivesTheStreamItHolds)
{
  CTempFolder folder("wavelorn-ogg-flac-");
  const std::filesystem::path ogg = folder.Path() / "whole.oga";
  ASSERT_TRUE(EncodeFlac(ogg, true));
  const std::string bytes = ReadFile(ogg);
  const auto unwrapped = [&](const std::string& held) {
    const std::filesystem::path path = folder.Path() / "in.oga";
    WriteFile(path, held);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    int copy = -1;
    std::vector<SOggLink> links;
    std::string reason;
    if (fd < 0 || !UnwrapOggFlac(fd, bytes.size(), false, copy, links, reason))
      reason = "not unwrapped: " + reason;
    else
    {
      reason.assign(static_cast<std::size_t>(::lseek(copy, 0, SEEK_END)), '\0');
      if (::pread(copy, reason.data(), reason.size(), 0) != static_cast<ssize_t>(reason.size()))
        reason = "not read";
      ::close(copy);
    }
    if (fd >= 0)
      ::close(fd);
    return reason;
  };
  const std::string whole = unwrapped(bytes);
  ASSERT_EQ(whole.compare(0, 4, "fLaC"), 0) << whole;
  const std::string cut = unwrapped(bytes.substr(0, bytes.size() / 2));
  EXPECT_GT(cut.size(), whole.size() / 3) << cut;
  EXPECT_LT(cut.size(), whole.size() * 2 / 3);
  EXPECT_EQ(whole.compare(0, cut.size(), cut), 0);
}

// FLAC chained after another stream: the host reads it only where it is the first stream (the
// audio library reads no FLAC in Ogg), and says so, not that it is no audio it reads.
TEST(OggFlacTest, AChainedFlacStreamIsSaidToBeReadOnlyFirst)
{
  CTempFolder folder("wavelorn-ogg-flac-");
  const std::filesystem::path flac = folder.Path() / "flac.oga";
  ASSERT_TRUE(EncodeFlac(flac, true));
  const std::filesystem::path vorbis = folder.Path() / "vorbis.ogg";
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = kRate;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open(vorbis.c_str(), SFM_WRITE, &info);
  ASSERT_NE(file, nullptr);
  const std::vector<float> samples(2 * kRate, 0.25f);
  sf_writef_float(file, samples.data(), kRate);
  sf_close(file);
  const std::filesystem::path input = folder.Path() / "in.ogg";
  WriteFile(input, ReadFile(vorbis) + ReadFile(flac));
  const std::filesystem::path out = folder.Path() / "out.wav";
  const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", input.string(), "-o", out.string()});
  ASSERT_EQ(run.code, kExitOK) << run.err;
  EXPECT_EQ(Occurrences(run.err, "warning:"), 1u) << run.err;
  EXPECT_NE(run.err.find("its Ogg stream 2 of 2 (a chain of files joined end to end) is FLAC, which the host reads "
                         "only as an Ogg file's first stream; only the 44100 frames before it are rendered"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(ZentuTest::ReadInterleaved(out.string(), info).size(), 2u * kRate);
}

} // namespace
