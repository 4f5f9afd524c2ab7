// Ogg Vorbis and Opus inputs as other programs and accidents leave them: files joined end to end
// (a chain of streams), pages damaged where the audio library's count does not tell, header
// fields it misreads. Each renders what the file holds, with one warning where something is lost.

#include "HostOptions.h"
#include "Input/AudioFiles.h"
#include "OggPages.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "SoxReader.h"
#include "StreamedRun.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <opus.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::ReadFile;
using ZentuTest::RunHostProgram;
using ZentuTest::WriteFile;
using ZentuTest::After;
using ZentuTest::Occurrences;

// The sample of the sweep the tone files hold at frame n of channel, the second's tone above the
// first's.
float Sweep(std::size_t n, std::size_t channel, int rate, double gain = 0.5)
{
  const double t = static_cast<double>(n) / rate;
  return static_cast<float>(gain * std::sin(2 * M_PI * (440 + 300 * static_cast<double>(channel)) * t + 5 * t * t));
}

// Frames of a tone at rate, Vorbis or Opus as the audio library writes them: their bytes.
std::string Encoded(const std::filesystem::path& folder, bool opus, int rate, int channels, int frames,
                    double gain = 0.5)
{
  const std::filesystem::path path = folder / "encoded.ogg";
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = SF_FORMAT_OGG | (opus ? SF_FORMAT_OPUS : SF_FORMAT_VORBIS);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return {};
  std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  // A sweep: a decoder that conceals a lost page would repeat a steady tone to the sample.
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = Sweep(n / static_cast<std::size_t>(channels), n % 2, rate, gain);
  sf_writef_float(file, samples.data(), frames);
  sf_close(file);
  std::string bytes = ReadFile(path);
  std::filesystem::remove(path);
  return bytes;
}

std::string Vorbis(const std::filesystem::path& folder, int frames = 176400, double gain = 0.5)
{
  return Encoded(folder, false, 44100, 2, frames, gain);
}

std::string Opus(const std::filesystem::path& folder, int frames = 192000, double gain = 0.5)
{
  return Encoded(folder, true, 48000, 2, frames, gain);
}

// How libopus is set to encode packets other than the audio library's (CELT frames of 20 ms,
// one a packet), as opusenc and ffmpeg choose them by their settings: the mode, the frames of a
// packet and their sizes.
struct SOpusCoding
{
  int application;
  int bitrate;
  int milliseconds; // of a packet
  bool constrained; // its sizes held near the bitrate's (libopus's own choice; not ffmpeg's)
  int bandwidth;    // OPUS_AUTO for the encoder's choice
  int signal;       // OPUS_AUTO likewise
  unsigned config;  // of every packet's table of contents
  unsigned code;    // the frame count code of one packet at least
};

// 192000 frames of the stereo sweep (as Opus writes them) encoded by libopus as coding says, and
// put in pages of a second of audio or less as opusenc does: the pre-skip its look-ahead, the last
// page's granule position the end of the audio after it. "" where a packet is not as coding says.
std::string LibopusOpus(const SOpusCoding& coding)
{
  constexpr int kRate = 48000;
  constexpr std::size_t kFrames = 192000;
  constexpr std::uint32_t kSerial = 0x4F707573;
  int error = OPUS_OK;
  const std::unique_ptr<OpusEncoder, decltype(&opus_encoder_destroy)> encoder(
      opus_encoder_create(kRate, 2, coding.application, &error), &opus_encoder_destroy);
  if (error != OPUS_OK || opus_encoder_ctl(encoder.get(), OPUS_SET_BITRATE(coding.bitrate)) != OPUS_OK ||
      opus_encoder_ctl(encoder.get(), OPUS_SET_BANDWIDTH(coding.bandwidth)) != OPUS_OK ||
      opus_encoder_ctl(encoder.get(), OPUS_SET_SIGNAL(coding.signal)) != OPUS_OK ||
      opus_encoder_ctl(encoder.get(), OPUS_SET_VBR_CONSTRAINT(coding.constrained ? 1 : 0)) != OPUS_OK)
    return {};
  opus_int32 preSkip = 0;
  opus_encoder_ctl(encoder.get(), OPUS_GET_LOOKAHEAD(&preSkip));
  const auto field = [](std::uint64_t value, int size) {
    std::string bytes;
    for (int n = 0; n < size; ++n)
      bytes += static_cast<char>(value >> (8 * n));
    return bytes;
  };
  // Version 1, two channels, the pre-skip, the input's rate, no gain, one stream.
  std::string bytes = ZentuTest::OggPage(kSerial, 0, 0x02, 0,
                                         "OpusHead" + field(1, 1) + field(2, 1) + field(preSkip, 2) + field(kRate, 4) +
                                             field(0, 2) + field(0, 1));
  const std::string vendor = "libopus";
  bytes += ZentuTest::OggPage(kSerial, 1, 0, 0, "OpusTags" + field(vendor.size(), 4) + vendor + field(0, 4));
  // The audio after the look-ahead, zeros after it to fill the last packet.
  const auto step = static_cast<std::size_t>(kRate / 1000 * coding.milliseconds);
  std::vector<float> input(2 * step);
  std::vector<std::string> packets;
  // The granule positions count the samples decoded, the pre-skip's among them.
  std::int64_t granule = 0;
  std::int64_t pageStart = granule;
  std::size_t lacing = 0;
  bool found = false;
  std::uint32_t sequence = 2;
  for (std::size_t from = 0; from < kFrames + static_cast<std::size_t>(preSkip); from += step)
  {
    for (std::size_t n = 0; n < step; ++n)
      for (std::size_t channel = 0; channel < 2; ++channel)
        input[2 * n + channel] = from + n < kFrames ? Sweep(from + n, channel, kRate) : 0.0f;
    unsigned char packet[4000];
    const opus_int32 size =
        opus_encode_float(encoder.get(), input.data(), static_cast<int>(step), packet, sizeof packet);
    if (size < 1 || static_cast<unsigned>(packet[0] >> 3) != coding.config ||
        opus_packet_get_nb_samples(packet, size, kRate) != static_cast<int>(step))
      return {};
    found = found || (packet[0] & 3u) == coding.code;
    const std::size_t packetLacing = static_cast<std::size_t>(size) / 255 + 1;
    if (lacing + packetLacing > 255 || granule - pageStart >= kRate)
    {
      bytes += ZentuTest::OggPageOfPackets(kSerial, sequence++, 0, granule, packets);
      packets.clear();
      lacing = 0;
      pageStart = granule;
    }
    packets.emplace_back(reinterpret_cast<const char*>(packet), static_cast<std::size_t>(size));
    lacing += packetLacing;
    granule += static_cast<std::int64_t>(step);
  }
  bytes += ZentuTest::OggPageOfPackets(kSerial, sequence, 0x04, preSkip + static_cast<std::int64_t>(kFrames), packets);
  return found ? bytes : std::string();
}

using SPage = ZentuTest::SOggPage;
using ZentuTest::OggPages;
using ZentuTest::SetOggField;

// The page's lacing miscounted, as by a writer's slip: its count of segments changed by delta,
// or where delta is 0 its last segment said to go on; its checksum that of the bytes the lacing
// then spans (as far as the file goes), so that it reads back whole.
std::string Relaced(std::string bytes, const SPage& page, int delta)
{
  const auto segments = static_cast<unsigned char>(bytes[page.at + 26]);
  if (delta == 0)
    bytes[page.at + 27 + segments - 1] = '\xFF';
  const auto count = static_cast<std::size_t>(segments + delta);
  std::size_t size = 27 + count;
  for (std::size_t n = 0; n < count; ++n)
    size += static_cast<unsigned char>(bytes[page.at + 27 + n]);
  SetOggField(bytes, {page.at, std::min(size, bytes.size() - page.at)}, 26, count, 1);
  return bytes;
}

// One bit turned over in the middle of the page.
std::string Flipped(std::string bytes, const SPage& page)
{
  bytes[page.at + page.bytes / 2] = static_cast<char>(bytes[page.at + page.bytes / 2] ^ 0x10);
  return bytes;
}

// The file without count of its pages from first on, the others numbered as they were.
std::string WithoutPages(const std::string& bytes, std::size_t first, std::size_t count)
{
  const std::vector<SPage> pages = OggPages(bytes);
  if (first + count >= pages.size())
    return {};
  return bytes.substr(0, pages[first].at) + bytes.substr(pages[first + count].at);
}

std::size_t BodyOf(const std::string& bytes, const SPage& page)
{
  return 27 + static_cast<unsigned char>(bytes[page.at + 26]);
}

enum class ESox
{
  kUnread, // sox does not read it here (Opus), or reads it otherwise
  kSame,   // sox renders as many frames
  kAtLeast,
};

struct SCase
{
  const char* name;
  // The input, and the same without harm ("" where no frames are to be compared).
  std::string (*make)(const std::filesystem::path& folder, std::string& clean);
  int code;
  const char* words;   // of the one warning, or of the refusal; "" for a render without a warning
  std::int64_t frames; // -1: not checked
  int rate;
  ESox sox;
  // The page of the clean file whose granule position the input changed, where the damage is to
  // be said to start: its first frame. -1 where the frames that part from the clean file's tell.
  int damagedPage = -1;
};

void PrintTo(const SCase& input, std::ostream* out)
{
  *out << input.name;
}

class OggInputTest : public ::testing::TestWithParam<SCase>
{
};

TEST_P(OggInputTest, RendersWhatTheFileHoldsWithOneTrueWarning)
{
  const SCase& input = GetParam();
  CTempFolder folder("wavelorn-ogg-");
  std::string clean;
  const std::string bytes = input.make(folder.Path(), clean);
  ASSERT_FALSE(bytes.empty());
  const std::filesystem::path path = folder.Path() / "input.ogg";
  WriteFile(path, bytes);
  const std::filesystem::path out = folder.Path() / "out.wav";
  WriteFile(out, "old");

  const ZentuTest::SProgramRun run = RunHostProgram({"-q", "-i", path.string(), "-o", out.string()});
  ASSERT_EQ(run.code, input.code) << run.err;
  // The same bytes streamed in give the same audio and the same words of them.
  {
    const std::filesystem::path streamedOut = folder.Path() / "streamed.wav";
    const ZentuTest::SProgramRun streamed = ZentuTest::RunWithStreamedInput(folder.Path(), bytes, streamedOut.string());
    EXPECT_EQ(streamed.code, run.code) << streamed.err;
    EXPECT_EQ(ZentuTest::Replaced(streamed.err, "'-'", "'" + path.string() + "'"), run.err);
    if (input.code == kExitOK)
    {
      EXPECT_TRUE(ReadFile(streamedOut) == ReadFile(out));
    }
  }
  EXPECT_EQ(run.err.find("malformed"), std::string::npos) << run.err;
  if (input.code != kExitOK)
  {
    EXPECT_NE(run.err.find(input.words), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile(out), "old");
    return;
  }
  EXPECT_EQ(Occurrences(run.err, "warning:"), *input.words == '\0' ? 0u : 1u) << run.err;
  EXPECT_NE(run.err.find(input.words), std::string::npos) << run.err;
  // An Ogg file has no header that counts its frames.
  EXPECT_EQ(run.err.find("header counts"), std::string::npos) << run.err;
  SF_INFO info{};
  const std::vector<float> rendered = ZentuTest::ReadInterleaved(out.string(), info);
  const auto frames = static_cast<std::int64_t>(rendered.size() / 2);
  EXPECT_EQ(info.samplerate, input.rate);
  if (input.frames >= 0)
  {
    EXPECT_EQ(frames, input.frames) << run.err;
  }
  if (input.sox != ESox::kUnread)
  {
    const std::int64_t sox = ZentuTest::ReadWithSox(path.string(), folder.Path()).decoded;
    if (input.sox == ESox::kSame)
    {
      EXPECT_EQ(frames, sox);
    }
    else
    {
      EXPECT_GE(frames, sox);
    }
  }
  // The damage starts where the render parts from the clean file's; where none is lost, or none
  // said, the render is the clean file's.
  const std::int64_t damagedAt = After(run.err, "is damaged at frame ");
  if (clean.empty())
    return;
  const std::filesystem::path cleanPath = folder.Path() / "clean.ogg";
  const std::filesystem::path cleanOut = folder.Path() / "clean.wav";
  WriteFile(cleanPath, clean);
  ASSERT_EQ(RunHostProgram({"-q", "-i", cleanPath.string(), "-o", cleanOut.string()}).code, kExitOK);
  const std::vector<float> expected = ZentuTest::ReadInterleaved(cleanOut.string(), info);
  if (input.damagedPage > 0)
  {
    const std::vector<SPage> pages = OggPages(clean);
    const auto field = [&](const SPage& page, std::size_t at, int size) {
      std::int64_t value = 0;
      for (int n = size - 1; n >= 0; --n)
        value = value << 8 | static_cast<unsigned char>(clean[page.at + at + static_cast<std::size_t>(n)]);
      return value;
    };
    const std::int64_t preSkip = field(pages[0], BodyOf(clean, pages[0]) + 10, 2);
    EXPECT_EQ(damagedAt, field(pages[static_cast<std::size_t>(input.damagedPage) - 1], 6, 8) - preSkip) << run.err;
  }
  if (damagedAt < 0 || run.err.find("(no frame lost)") != std::string::npos)
  {
    EXPECT_TRUE(rendered == expected) << run.err;
    return;
  }
  const std::size_t common = std::min(rendered.size(), expected.size());
  const auto parted = std::mismatch(rendered.begin(), rendered.begin() + static_cast<long>(common), expected.begin());
  EXPECT_EQ(static_cast<std::int64_t>(parted.first - rendered.begin()) / 2, damagedAt) << run.err;
  if (run.err.find("went on past") != std::string::npos)
  {
    EXPECT_GT(frames, damagedAt) << run.err;
  }
  else
  {
    EXPECT_EQ(frames, damagedAt) << run.err;
  }
}

const SCase kCases[] = {
    {"ChainedVorbis",
     [](const std::filesystem::path& folder, std::string&) { return Vorbis(folder) + Vorbis(folder, 132300, 0.25); },
     kExitOK, "", 308700, 44100, ESox::kSame},
    {"ChainedOpus",
     [](const std::filesystem::path& folder, std::string&) { return Opus(folder) + Opus(folder, 96000, 0.25); },
     kExitOK, "", 288000, 48000, ESox::kUnread},
    {"ChainWhoseSecondLinkHasAnotherRate",
     [](const std::filesystem::path& folder, std::string&) {
       return Vorbis(folder) + Encoded(folder, false, 48000, 2, 48000) + Vorbis(folder, 132300);
     },
     kExitOK, "its Ogg stream 2 of 3 (a chain of files joined end to end) has 2 channels at 48000 Hz", 176400, 44100,
     ESox::kUnread},
    {"ChainWhoseLastLinkHasOneChannel",
     [](const std::filesystem::path& folder, std::string&) {
       return Vorbis(folder) + Vorbis(folder, 132300) + Encoded(folder, false, 44100, 1, 44100);
     },
     kExitOK, "has 1 channel at 44100 Hz, where the first has 2 channels at 44100 Hz; only the 308700 frames", 308700,
     44100, ESox::kUnread},
    {"ChainDamagedInItsSecondLink",
     [](const std::filesystem::path& folder, std::string& clean) {
       const std::string first = Vorbis(folder);
       const std::string second = Vorbis(folder, 132300);
       clean = first + second;
       return first + Flipped(second, OggPages(second)[3]);
     },
     // The library's decoder loses a block more than sox's at a lost page, as in a file alone.
     kExitOK, "the decoder went on past the damage", -1, 44100, ESox::kUnread},
    {"ChainWhoseFirstLinkIsCutShort",
     [](const std::filesystem::path& folder, std::string& clean) {
       const std::string first = Vorbis(folder);
       const std::string second = Vorbis(folder, 132300);
       clean = first + second;
       return first.substr(0, first.size() * 6 / 10) + second;
     },
     kExitOK, "the decoder went on past the damage", -1, 44100, ESox::kSame},
    {"ChainCutShortInItsLastLink",
     [](const std::filesystem::path& folder, std::string&) {
       const std::string second = Vorbis(folder, 132300);
       return Vorbis(folder) + second.substr(0, second.size() * 3 / 4);
     },
     kExitOK, "is cut short: its audio ends after", -1, 44100, ESox::kSame},
    {"VorbisDamagedInItsFirstPageOfAudio",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Vorbis(folder);
       return Flipped(clean, OggPages(clean)[2]);
     },
     kExitOK, "is damaged at frame 0; the decoder went on past the damage", -1, 44100, ESox::kSame},
    {"OpusDamagedInItsFirstPageOfAudio",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Opus(folder);
       return Flipped(clean, OggPages(clean)[2]);
     },
     kExitOK, "is damaged at frame 0; the decoder went on past the damage", -1, 48000, ESox::kUnread},
    {"VorbisDamagedInItsLastPage",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Vorbis(folder);
       return Flipped(clean, OggPages(clean).back());
     },
     kExitOK, "is damaged at frame", -1, 44100, ESox::kSame},
    {"VorbisDamagedInAHeaderPage",
     [](const std::filesystem::path& folder, std::string&) {
       const std::string whole = Vorbis(folder);
       return Flipped(whole, OggPages(whole)[1]);
     },
     kExitFile, "it is damaged: one of its Ogg pages does not read back whole", -1, 44100, ESox::kUnread},
    // Pages whose lacing places no packet the decoder reads: nothing decodes, and the file is
    // refused for what was found, not rendered as one of no frames.
    {"VorbisWhoseHeaderPageMiscountsItsSegments",
     [](const std::filesystem::path& folder, std::string&) {
       const std::string whole = Vorbis(folder);
       return Relaced(whole, OggPages(whole)[1], -1);
     },
     kExitFile, "it is damaged: not one frame of its audio decodes", -1, 44100, ESox::kUnread},
    {"VorbisWhoseOnePageOfAudioGoesOnPastItsEnd",
     [](const std::filesystem::path& folder, std::string&) {
       const std::string whole = Encoded(folder, false, 44100, 1, 4410);
       return OggPages(whole).size() == 3 ? Relaced(whole, OggPages(whole)[2], 0) : std::string();
     },
     kExitFile, "it is cut short before the end of its first frame of audio", -1, 44100, ESox::kUnread},
    {"VorbisWhoseOnePageOfAudioMiscountsItsSegments",
     [](const std::filesystem::path& folder, std::string&) {
       const std::string whole = Encoded(folder, false, 44100, 1, 4410);
       return OggPages(whole).size() == 3 ? Relaced(whole, OggPages(whole)[2], -5) : std::string();
     },
     kExitFile, "it is damaged: not one frame of its audio decodes", -1, 44100, ESox::kUnread},
    {"Opus16kHzWithZeros",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Encoded(folder, true, 16000, 2, 48000);
       std::string bytes = clean;
       bytes.replace(bytes.size() / 2, 2000, 2000, '\0');
       return bytes;
     },
     kExitOK, "the decoder went on past the damage", -1, 16000, ESox::kUnread},
    {"OpusPreSkipOf65535",
     [](const std::filesystem::path& folder, std::string&) {
       std::string bytes = Opus(folder, 132300);
       const SPage head = OggPages(bytes)[0];
       SetOggField(bytes, head, BodyOf(bytes, head) + 10, 65535, 2);
       return bytes;
     },
     kExitOK, "has an Opus pre-skip of 65535 samples (1.365 s)", 132300 + 312 - 65535, 48000, ESox::kUnread},
    {"OpusOfNoInputRate",
     [](const std::filesystem::path& folder, std::string&) {
       std::string bytes = Opus(folder);
       const SPage head = OggPages(bytes)[0];
       SetOggField(bytes, head, BodyOf(bytes, head) + 12, 0, 4);
       return bytes;
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"VorbisWhoseLastGranuleIsMinusFive",
     [](const std::filesystem::path& folder, std::string&) {
       std::string bytes = Vorbis(folder);
       SetOggField(bytes, OggPages(bytes).back(), 6, static_cast<std::uint64_t>(-5), 8);
       return bytes;
     },
     kExitOK, "", -1, 44100, ESox::kAtLeast},
    // A page whose granule position ends before its own audio (its checksum made to hold), which
    // the decoder takes for the stream's end, loses nothing: the pages after it play.
    {"OpusWhoseGranuleGoesBack",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Opus(folder);
       std::string bytes = clean;
       SetOggField(bytes, OggPages(bytes)[4], 6, 1000, 8);
       return bytes;
     },
     kExitOK, "the decoder went on past the damage, and 192000 frames are rendered (no frame lost)", 192000, 48000,
     ESox::kUnread, 4},
    {"OpusWhoseGranuleIsOne",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Opus(folder);
       std::string bytes = clean;
       SetOggField(bytes, OggPages(bytes)[3], 6, 1, 8);
       return bytes;
     },
     kExitOK, "(no frame lost)", 192000, 48000, ESox::kUnread, 3},
    // One ahead of its audio makes the page after it seem to go back: the one ahead is mended.
    {"OpusWhoseGranuleLeapsAhead",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Opus(folder);
       std::string bytes = clean;
       SetOggField(bytes, OggPages(bytes)[3], 6, 1000000000000, 8);
       return bytes;
     },
     kExitOK, "(no frame lost)", 192000, 48000, ESox::kUnread, 3},
    // Whole pages missing from the middle (their neighbours' numbers tell it) are damage, not a
    // cut: the frames lost are counted by the last page's granule position.
    {"OpusWithTwoPagesMissing",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Opus(folder, 288000);
       return WithoutPages(clean, 3, 2);
     },
     kExitOK, "the decoder went on past the damage, and 192000 frames are rendered (96000 frames lost)", 192000, 48000,
     ESox::kUnread},
    {"VorbisWithAHeaderPageMissing",
     [](const std::filesystem::path& folder, std::string&) { return WithoutPages(Vorbis(folder), 1, 1); }, kExitFile,
     "it is damaged: its Ogg pages do not follow one another (pages missing?)", -1, 44100, ESox::kUnread},
    {"VorbisWithTwoPagesMissing",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Vorbis(folder, 441000);
       return WithoutPages(clean, 4, 2);
     },
     kExitOK, "frames lost)", -1, 44100, ESox::kUnread},
    // A Skeleton stream (an index of the others) before the audio is passed over.
    {"VorbisBehindSkeleton",
     [](const std::filesystem::path& folder, std::string&) {
       return ZentuTest::BehindSkeleton(Vorbis(folder), "audio/vorbis");
     },
     kExitOK, "", 176400, 44100, ESox::kUnread},
    {"OpusBehindSkeleton",
     [](const std::filesystem::path& folder, std::string&) {
       return ZentuTest::BehindSkeleton(Opus(folder), "audio/opus");
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"VorbisWithThousandsOfEmptyPages",
     [](const std::filesystem::path& folder, std::string&) {
       const std::string bytes = Vorbis(folder);
       return ZentuTest::WithEmptyPages(bytes, std::min<std::size_t>(10, OggPages(bytes).size() - 2), 3000);
     },
     kExitOK, "", 176400, 44100, ESox::kSame},
    // Empty pages whose numbers break the order of those around them lose nothing either: the
    // decoder would take each break for a page lost.
    {"VorbisWithEmptyPagesNumberedOverOthers",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Vorbis(folder);
       return ZentuTest::WithEmptyPages(clean, 3, 3000, ZentuTest::EPageNumbers::kOverlapping);
     },
     kExitOK, "", 176400, 44100, ESox::kSame},
    {"VorbisWithEmptyPagesOfOneNumber",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Vorbis(folder);
       return ZentuTest::WithEmptyPages(clean, 3, 3000, ZentuTest::EPageNumbers::kRepeated);
     },
     kExitOK, "", 176400, 44100, ESox::kSame},
    // One alone, which a count of those before the page after it must take for a run.
    {"VorbisWithOneEmptyPageOfTheNextNumber",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Vorbis(folder);
       return ZentuTest::WithEmptyPages(clean, 3, 1, ZentuTest::EPageNumbers::kRepeated);
     },
     kExitOK, "", 176400, 44100, ESox::kSame},
    {"OpusWithEmptyPagesOfOneNumber",
     [](const std::filesystem::path& folder, std::string& clean) {
       clean = Opus(folder);
       return ZentuTest::WithEmptyPages(clean, 3, 3000, ZentuTest::EPageNumbers::kRepeated);
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"VorbisMultiplexedWithVorbis",
     [](const std::filesystem::path& folder, std::string&) {
       return ZentuTest::Multiplexed(Vorbis(folder), Vorbis(folder, 88200, 0.25));
     },
     kExitOK,
     "its Ogg stream 2 of 2 (Vorbis), multiplexed with the first to be played at the same time, is not read: the host "
     "renders an Ogg file's first stream alone",
     176400, 44100, ESox::kUnread},
    {"OpusMultiplexedWithVorbis",
     [](const std::filesystem::path& folder, std::string&) {
       return ZentuTest::Multiplexed(Opus(folder), Vorbis(folder, 88200, 0.25));
     },
     kExitOK, "its Ogg stream 2 of 2 (Vorbis), multiplexed", 192000, 48000, ESox::kUnread},
    // Each mode of Opus, and packets of one, two (of one size or two) and more frames, lose
    // nothing: pages whose granule positions their packets' audio bears out follow one another.
    {"OpusCeltOf20ms",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus({OPUS_APPLICATION_RESTRICTED_LOWDELAY, 96000, 20, true, OPUS_AUTO, OPUS_AUTO, 31, 0});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"OpusCeltOf40msInTwoFramesOfOneSize",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus({OPUS_APPLICATION_AUDIO, 96000, 40, true, OPUS_AUTO, OPUS_AUTO, 31, 1});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    // As ffmpeg writes it (-frame_duration 40).
    {"OpusCeltOf40msInTwoFramesOfTwoSizes",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus({OPUS_APPLICATION_AUDIO, 96000, 40, false, OPUS_AUTO, OPUS_AUTO, 31, 2});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"OpusCeltOf60msInThreeFrames",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus({OPUS_APPLICATION_AUDIO, 96000, 60, false, OPUS_AUTO, OPUS_AUTO, 31, 3});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    // As ffmpeg writes it at 32 kb/s (-application voip).
    {"OpusHybridOf10ms",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus(
           {OPUS_APPLICATION_VOIP, 32000, 10, false, OPUS_BANDWIDTH_FULLBAND, OPUS_SIGNAL_VOICE, 14, 0});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"OpusHybridOf20ms",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus(
           {OPUS_APPLICATION_VOIP, 32000, 20, false, OPUS_BANDWIDTH_FULLBAND, OPUS_SIGNAL_VOICE, 15, 0});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"OpusHybridOf40msInTwoFramesOfTwoSizes",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus(
           {OPUS_APPLICATION_VOIP, 32000, 40, false, OPUS_BANDWIDTH_FULLBAND, OPUS_SIGNAL_VOICE, 15, 2});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    // A page whose granule position goes back is mended by its packets' count of samples.
    {"OpusOf40msInTwoFramesOfTwoSizesWhoseGranuleGoesBack",
     [](const std::filesystem::path&, std::string& clean) {
       clean = LibopusOpus({OPUS_APPLICATION_AUDIO, 96000, 40, false, OPUS_AUTO, OPUS_AUTO, 31, 2});
       std::string bytes = clean;
       if (!bytes.empty())
         SetOggField(bytes, OggPages(bytes)[3], 6, 1000, 8);
       return bytes;
     },
     kExitOK, "the decoder went on past the damage, and 192000 frames are rendered (no frame lost)", 192000, 48000,
     ESox::kUnread, 3},
    {"OpusSilkOf20ms",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus({OPUS_APPLICATION_VOIP, 12000, 20, false, OPUS_AUTO, OPUS_SIGNAL_VOICE, 9, 0});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
    {"OpusSilkOf60ms",
     [](const std::filesystem::path&, std::string&) {
       return LibopusOpus({OPUS_APPLICATION_VOIP, 12000, 60, false, OPUS_AUTO, OPUS_SIGNAL_VOICE, 11, 0});
     },
     kExitOK, "", 192000, 48000, ESox::kUnread},
};

INSTANTIATE_TEST_SUITE_P(Inputs, OggInputTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SCase>& info) { return std::string(info.param.name); });

// All of a source, read in blocks: its samples, interleaved.
std::vector<float> ReadAll(CFileSource& source)
{
  std::vector<float> samples;
  std::vector<std::vector<float>> block(2, std::vector<float>(4096));
  float* channels[2] = {block[0].data(), block[1].data()};
  for (int got = 0; (got = source.Read(channels, 4096)) > 0;)
    for (int n = 0; n < got; ++n)
      samples.insert(samples.end(), {block[0][static_cast<std::size_t>(n)], block[1][static_cast<std::size_t>(n)]});
  return samples;
}

TEST(OggChainTest, AChainPlaysAgainFromItsFirstLink)
{
  CTempFolder folder("wavelorn-ogg-");
  const std::filesystem::path path = folder.Path() / "chain.ogg";
  WriteFile(path, Vorbis(folder.Path()) + Vorbis(folder.Path(), 132300, 0.25));
  CFileSource source;
  std::string error;
  ASSERT_TRUE(source.Open(path.string(), error)) << error;
  EXPECT_EQ(source.GetFrames(), 308700);
  const std::vector<float> first = ReadAll(source);
  EXPECT_EQ(first.size(), 2u * 308700);
  ASSERT_TRUE(source.Rewind());
  EXPECT_TRUE(ReadAll(source) == first);
  EXPECT_EQ(source.GetDamage(), EDamage::kNone);
}

} // namespace
