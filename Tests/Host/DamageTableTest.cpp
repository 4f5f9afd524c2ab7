// Every type the host reads, cut at each kind of place and damaged in each kind of way: what is
// rendered is the clean file's decode up to the harm, no whole block before it is lost, the
// render ends 0 only with frames and one warning that counts them, and a pipe gives what the
// file gives. Each type's blocks (frames, pages, packets) are found in its bytes here, apart
// from the host's reading of them.

#include "HostOptions.h"
#include "MemorySweep.h"
#include "OggChecksum.h"
#include "ProgramRun.h"
#include "RunReading.h"
#include "SoxReader.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;
using ZentuTest::FirstDifference;
using ZentuTest::Occurrences;
using ZentuTest::ReadFile;
using ZentuTest::WriteFile;

// How a type lays out its blocks.
enum class ELayout
{
  kRiff, // WAV and RF64: a data chunk, block sizes in the fmt chunk
  kW64,
  kAiff,
  kCaf,
  kAu,
  kFlac,
  kOgg,
  kMpeg,
};

struct SType
{
  const char* name;
  const char* file; // its name, whose extension sox goes by
  int format;       // as the audio library writes it
  int channels;
  int rate;
  double seconds;
  ELayout layout;
  bool checked;   // its blocks carry a check or a sync, so that a changed byte can be found
  bool soxReads;  // the sox here reads the type
  bool chain;     // two files' bytes joined
  bool stripXing; // the MPEG file without the frame that counts its frames
};

constexpr int kOpus = SF_FORMAT_OGG | SF_FORMAT_OPUS;
constexpr int kMp3 = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;

const SType kTypes[] = {
    {"WavU8", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"Wav16", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"Wav24", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"Wav32", "in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"WavFloat", "in.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"WavUlaw", "in.wav", SF_FORMAT_WAV | SF_FORMAT_ULAW, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"WavAlaw", "in.wav", SF_FORMAT_WAV | SF_FORMAT_ALAW, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"WavIma", "in.wav", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"WavMsAdpcm", "in.wav", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2, 44100, 1, ELayout::kRiff, false, true, false,
     false},
    {"WavGsm", "in.wav", SF_FORMAT_WAV | SF_FORMAT_GSM610, 1, 8000, 1, ELayout::kRiff, false, true, false, false},
    {"Aiff16", "in.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kAiff, false, true, false, false},
    {"AiffcFloat", "in.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 44100, 1, ELayout::kAiff, false, true, false, false},
    {"AiffcIma", "in.aifc", SF_FORMAT_AIFF | SF_FORMAT_IMA_ADPCM, 2, 44100, 1, ELayout::kAiff, false, true, false,
     false},
    {"Caf16", "in.caf", SF_FORMAT_CAF | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kCaf, false, true, false, false},
    {"W64", "in.w64", SF_FORMAT_W64 | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kW64, false, true, false, false},
    {"W64Ima", "in.w64", SF_FORMAT_W64 | SF_FORMAT_IMA_ADPCM, 2, 44100, 1, ELayout::kW64, false, true, false, false},
    {"Rf64", "in.wav", SF_FORMAT_RF64 | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kRiff, false, true, false, false},
    {"Au16", "in.au", SF_FORMAT_AU | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kAu, false, true, false, false},
    {"Flac16", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 1, ELayout::kFlac, true, true, false, false},
    {"Flac24", "in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 2, 44100, 1, ELayout::kFlac, true, true, false, false},
    {"Vorbis", "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 2, ELayout::kOgg, true, true, false, false},
    {"VorbisChain", "in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 4, ELayout::kOgg, true, true, true, false},
    {"Opus", "in.opus", kOpus, 2, 48000, 2, ELayout::kOgg, true, true, false, false},
    {"Mp3Mpeg1Xing", "in.mp3", kMp3, 2, 44100, 2, ELayout::kMpeg, true, false, false, false},
    {"Mp3Mpeg1NoXing", "in.mp3", kMp3, 2, 44100, 2, ELayout::kMpeg, true, false, false, true},
    {"Mp3Mpeg2Xing", "in.mp3", kMp3, 2, 22050, 2, ELayout::kMpeg, true, false, false, false},
    {"Mp3Mpeg2NoXing", "in.mp3", kMp3, 2, 22050, 2, ELayout::kMpeg, true, false, false, true},
    {"Mp3Mpeg25Xing", "in.mp3", kMp3, 2, 8000, 3, ELayout::kMpeg, true, false, false, false},
    {"Mp3Mpeg25NoXing", "in.mp3", kMp3, 1, 11025, 3, ELayout::kMpeg, true, false, false, true},
};

// What is done to a file: cut at a place, or damaged in place.
enum class EHarm
{
  kCutInHeader,
  kCutAtBlock,  // at the start of the block in the middle of the audio
  kCutInBlock,  // halfway into that block
  kCutOneByte,  // the last byte of the audio gone
  kFlipBit,     // one bit turned over halfway into the middle block (in an MPEG frame's header)
  kZerosFirst,  // the first block of audio zeroed
  kZerosMiddle, // the middle block zeroed
  kZerosLast,   // the last block zeroed
};

const struct
{
  EHarm harm;
  const char* name;
} kHarms[] = {
    {EHarm::kCutInHeader, "CutInHeader"}, {EHarm::kCutAtBlock, "CutAtBlock"}, {EHarm::kCutInBlock, "CutInBlock"},
    {EHarm::kCutOneByte, "CutOneByte"},   {EHarm::kFlipBit, "FlippedBit"},    {EHarm::kZerosFirst, "ZerosFirst"},
    {EHarm::kZerosMiddle, "ZerosMiddle"}, {EHarm::kZerosLast, "ZerosLast"},
};

bool IsCut(EHarm harm)
{
  return harm == EHarm::kCutInHeader || harm == EHarm::kCutAtBlock || harm == EHarm::kCutInBlock ||
         harm == EHarm::kCutOneByte;
}

struct SCase
{
  const SType* type;
  EHarm harm;
  std::string name;
};

void PrintTo(const SCase& input, std::ostream* out)
{
  *out << input.name;
}

std::vector<SCase> Cases()
{
  std::vector<SCase> cases;
  for (const SType& type : kTypes)
    for (const auto& harm : kHarms)
      // A changed byte of a block without a check is another sample, which no reader can tell.
      if (IsCut(harm.harm) || type.checked)
        cases.push_back({&type, harm.harm, std::string(type.name) + "_" + harm.name});
  return cases;
}

// Cases that break properties today: the properties, why, the cases. The lead takes them off as
// the mends come in. Any other property broken fails, as does a listed one that holds, so that
// the list stays true.
struct SLeftToMend
{
  const char* properties;
  const char* reason;
  std::vector<std::string> cases;
};
const std::vector<SLeftToMend> kLeftToMend = {};

// value's bytes at at, little- or big-endian.
std::uint64_t Number(const std::string& bytes, std::size_t at, int count, bool big)
{
  std::uint64_t value = 0;
  for (int n = 0; n < count; ++n)
  {
    const std::size_t index = at + static_cast<std::size_t>(big ? n : count - 1 - n);
    value = value << 8 | (index < bytes.size() ? static_cast<unsigned char>(bytes[index]) : 0u);
  }
  return value;
}

// A block of a file: where it starts, its bytes, the frames a decoder renders before it and
// those it holds.
struct SBlock
{
  std::size_t at;
  std::size_t bytes;
  std::int64_t before;
  std::int64_t frames;
};

struct SLayout
{
  std::size_t audio = 0; // where the first block starts
  std::vector<SBlock> blocks;
  std::int64_t blockFrames = 1; // the most frames of one block
};

// Blocks of the same size from at to the file's end (a cut last one left out).
void FixedBlocks(SLayout& layout, std::size_t at, std::size_t end, std::size_t bytes, std::int64_t frames)
{
  layout.audio = at;
  layout.blockFrames = frames;
  for (std::int64_t n = 0; bytes > 0 && at + bytes <= end; at += bytes, n += frames)
    layout.blocks.push_back({at, bytes, n, frames});
}

// A WAV fmt chunk's body: the bytes and frames of a block.
void RiffFormat(const std::string& bytes, std::size_t body, std::size_t& blockBytes, std::int64_t& blockFrames)
{
  const std::uint64_t tag = Number(bytes, body, 2, false);
  blockBytes = Number(bytes, body + 12, 2, false);
  const bool pcm = tag == 1 || tag == 3 || tag == 6 || tag == 7 || tag == 0xFFFE;
  blockFrames = pcm ? 1 : static_cast<std::int64_t>(Number(bytes, body + 18, 2, false));
}

// The CRC-8 of a FLAC frame header.
unsigned FlacHeaderCrc(const std::string& bytes, std::size_t at, std::size_t size)
{
  unsigned crc = 0;
  for (std::size_t n = at; n < at + size; ++n)
  {
    crc ^= static_cast<unsigned char>(bytes[n]);
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 0x80) != 0 ? ((crc << 1) ^ 0x07) & 0xFF : (crc << 1) & 0xFF;
  }
  return crc;
}

// The frames of the FLAC frame whose header starts at at, 0 where no header with a true CRC does.
std::int64_t FlacFrame(const std::string& bytes, std::size_t at)
{
  if (at + 6 > bytes.size() || static_cast<unsigned char>(bytes[at]) != 0xFF ||
      (static_cast<unsigned char>(bytes[at + 1]) & 0xFE) != 0xF8)
    return 0;
  const unsigned sizeCode = static_cast<unsigned char>(bytes[at + 2]) >> 4;
  const unsigned rateCode = static_cast<unsigned char>(bytes[at + 2]) & 0xF;
  std::size_t n = at + 4;
  // The frame number in UTF-8's form: one byte per leading 1 bit of the first.
  const auto lead = static_cast<unsigned char>(bytes[n]);
  std::size_t ones = 0;
  for (unsigned mask = 0x80; (lead & mask) != 0 && mask > 1; mask >>= 1)
    ++ones;
  n += ones == 0 ? 1 : ones;
  std::int64_t frames = 0;
  if (sizeCode == 1)
    frames = 192;
  else if (sizeCode >= 2 && sizeCode <= 5)
    frames = 576 << (sizeCode - 2);
  else if (sizeCode == 6)
    frames = static_cast<std::int64_t>(Number(bytes, n++, 1, true)) + 1;
  else if (sizeCode == 7)
    frames = static_cast<std::int64_t>(Number(bytes, n, 2, true)) + 1, n += 2;
  else if (sizeCode >= 8)
    frames = 256 << (sizeCode - 8);
  n += rateCode == 12 ? 1 : (rateCode == 13 || rateCode == 14 ? 2 : 0);
  if (n >= bytes.size() || frames == 0 || FlacHeaderCrc(bytes, at, n - at) != static_cast<unsigned char>(bytes[n]))
    return 0;
  return frames;
}

SLayout FlacLayout(const std::string& bytes)
{
  SLayout layout;
  std::size_t at = 4;
  for (bool last = false; !last && at + 4 <= bytes.size();)
  {
    last = (static_cast<unsigned char>(bytes[at]) & 0x80) != 0;
    at += 4 + Number(bytes, at + 1, 3, true);
  }
  layout.audio = at;
  std::int64_t before = 0;
  std::vector<std::pair<std::size_t, std::int64_t>> frames;
  for (std::size_t n = at; n + 1 < bytes.size(); ++n)
    if (const std::int64_t count = FlacFrame(bytes, n); count > 0 && (frames.empty() || n > frames.back().first))
    {
      frames.push_back({n, count});
      // A frame holds at least its header: no sync inside the next few bytes starts one.
      n += 4;
    }
  for (std::size_t k = 0; k < frames.size(); ++k)
  {
    const std::size_t end = k + 1 < frames.size() ? frames[k + 1].first : bytes.size();
    layout.blocks.push_back({frames[k].first, end - frames[k].first, before, frames[k].second});
    before += frames[k].second;
    layout.blockFrames = std::max(layout.blockFrames, frames[k].second);
  }
  return layout;
}

// Ogg pages; the frames before a page are those its stream's earlier pages complete, after the
// links before it.
SLayout OggLayout(const std::string& bytes)
{
  SLayout layout;
  std::int64_t base = 0;
  std::int64_t granule = 0;
  std::int64_t skip = 0;
  bool audio = false;
  for (std::size_t at = 0; at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0;)
  {
    const std::size_t segments = static_cast<unsigned char>(bytes[at + 26]);
    std::size_t size = 27 + segments;
    for (std::size_t n = 0; n < segments; ++n)
      size += static_cast<unsigned char>(bytes[at + 27 + n]);
    const bool first = (static_cast<unsigned char>(bytes[at + 5]) & 2) != 0;
    if (first)
    {
      base += std::max<std::int64_t>(granule - skip, 0);
      granule = 0;
      skip =
          bytes.compare(at + 28, 8, "OpusHead") == 0 ? static_cast<std::int64_t>(Number(bytes, at + 38, 2, false)) : 0;
    }
    const auto position = static_cast<std::int64_t>(Number(bytes, at + 6, 8, false));
    if (position > 0 && !audio)
    {
      audio = true;
      layout.audio = at;
    }
    const std::int64_t done = base + std::max<std::int64_t>(granule - skip, 0);
    if (audio)
      layout.blocks.push_back(
          {at, size, done, position > 0 ? base + std::max<std::int64_t>(position - skip, 0) - done : 0});
    if (position > 0)
    {
      layout.blockFrames = std::max(layout.blockFrames, position - granule);
      granule = position;
    }
    at += size;
  }
  return layout;
}

// The bytes and frames of the MPEG layer III frame at at, 0 bytes where none starts there.
std::size_t MpegFrame(const std::string& bytes, std::size_t at, std::int64_t& frames)
{
  static const int kRates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static const int kRates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  static const int kSampleRates[] = {44100, 48000, 32000, 0};
  if (at + 4 > bytes.size() || static_cast<unsigned char>(bytes[at]) != 0xFF)
    return 0;
  const auto b1 = static_cast<unsigned char>(bytes[at + 1]);
  const auto b2 = static_cast<unsigned char>(bytes[at + 2]);
  const int version = (b1 >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
  if ((b1 & 0xE0) != 0xE0 || version == 1 || ((b1 >> 1) & 3) != 1)
    return 0;
  const int bitrate = (version == 3 ? kRates1 : kRates2)[b2 >> 4];
  const int rate = kSampleRates[(b2 >> 2) & 3] / (version == 3 ? 1 : (version == 2 ? 2 : 4));
  if (bitrate == 0 || rate == 0)
    return 0;
  frames = version == 3 ? 1152 : 576;
  return static_cast<std::size_t>((version == 3 ? 144000 : 72000) * bitrate / rate + ((b2 >> 1) & 1));
}

// MPEG frames; a frame's samples come out of the decoder from its own bytes and those before it
// (the bit reservoir), less the start the LAME header says the encoder added.
SLayout MpegLayout(const std::string& bytes)
{
  SLayout layout;
  std::int64_t skip = 0;
  std::int64_t before = 0;
  for (std::size_t at = 0, size = 0; at < bytes.size(); at += size)
  {
    std::int64_t frames = 0;
    size = MpegFrame(bytes, at, frames);
    if (size == 0 || at + size > bytes.size())
      break;
    const std::string head = bytes.substr(at, std::min<std::size_t>(size, 64));
    if (at == 0 && (head.find("Xing") != std::string::npos || head.find("Info") != std::string::npos))
    {
      // The encoder's delay (12 bits, 21 bytes into the LAME header) and the decoder's 529; the
      // frame that counts the others holds no audio.
      const std::size_t lame = bytes.find("LAME", at);
      if (lame != std::string::npos && lame < at + size)
        skip = static_cast<std::int64_t>(Number(bytes, lame + 21, 2, true) >> 4) + 529;
      continue;
    }
    if (layout.blocks.empty())
      layout.audio = at;
    const std::int64_t done = std::max<std::int64_t>(before - skip, 0);
    layout.blocks.push_back({at, size, done, std::max<std::int64_t>(before + frames - skip, 0) - done});
    before += frames;
    layout.blockFrames = frames;
  }
  return layout;
}

SLayout LayoutOf(const SType& type, const std::string& bytes)
{
  SLayout layout;
  std::size_t blockBytes = 0;
  std::int64_t blockFrames = 1;
  switch (type.layout)
  {
  case ELayout::kRiff: {
    const std::size_t fmt = bytes.find("fmt ", 12);
    const std::size_t data = bytes.find("data", 12);
    RiffFormat(bytes, fmt + 8, blockBytes, blockFrames);
    FixedBlocks(layout, data + 8, bytes.size(), blockBytes, blockFrames);
    break;
  }
  case ELayout::kW64: {
    const std::size_t fmt = bytes.find("fmt ", 16);
    const std::size_t data = bytes.find("data", 16);
    RiffFormat(bytes, fmt + 24, blockBytes, blockFrames);
    FixedBlocks(layout, data + 24, bytes.size(), blockBytes, blockFrames);
    break;
  }
  case ELayout::kAiff: {
    const std::size_t comm = bytes.find("COMM", 12) + 8;
    const std::size_t ssnd = bytes.find("SSND", 12);
    const auto channels = static_cast<std::size_t>(Number(bytes, comm, 2, true));
    const std::string coding = bytes.compare(8, 4, "AIFC") == 0 ? bytes.substr(comm + 18, 4) : "NONE";
    blockBytes = channels * Number(bytes, comm + 6, 2, true) / 8;
    if (coding == "ima4")
      blockBytes = 34 * channels, blockFrames = 64;
    else if (coding == "fl32" || coding == "FL32")
      blockBytes = 4 * channels;
    FixedBlocks(layout, ssnd + 16 + Number(bytes, ssnd + 8, 4, true), bytes.size(), blockBytes, blockFrames);
    break;
  }
  case ELayout::kCaf: {
    const std::size_t desc = bytes.find("desc", 8) + 12;
    const std::size_t data = bytes.find("data", desc);
    FixedBlocks(layout, data + 16, bytes.size(), Number(bytes, desc + 16, 4, true),
                static_cast<std::int64_t>(Number(bytes, desc + 20, 4, true)));
    break;
  }
  case ELayout::kAu:
    FixedBlocks(layout, Number(bytes, 4, 4, true), bytes.size(), 2 * Number(bytes, 20, 4, true), 1);
    break;
  case ELayout::kFlac:
    layout = FlacLayout(bytes);
    break;
  case ELayout::kOgg:
    layout = OggLayout(bytes);
    break;
  case ELayout::kMpeg:
    layout = MpegLayout(bytes);
    break;
  }
  return layout;
}

// seconds of a stereo tone and a sweep (mono: the tone), as the audio library writes the type.
std::string Written(const std::filesystem::path& path, const SType& type, double seconds, double gain)
{
  SF_INFO info{};
  info.channels = type.channels;
  info.samplerate = type.rate;
  info.format = type.format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return {};
  const auto frames = static_cast<sf_count_t>(seconds * type.rate);
  std::vector<float> samples(static_cast<std::size_t>(frames * type.channels));
  std::minstd_rand random(7);
  std::uniform_real_distribution<double> noise(-1.0, 1.0);
  for (sf_count_t n = 0; n < frames; ++n)
  {
    const double t = static_cast<double>(n) / type.rate;
    auto* frame = &samples[static_cast<std::size_t>(n * type.channels)];
    // The sweep: a decoder that conceals a lost block would repeat a steady tone to the sample.
    // The noise: lossy coders give it bits, so that a stream has many pages.
    frame[0] = static_cast<float>(
        gain * (0.4 * std::sin(2 * M_PI * 440 * t) + 0.2 * std::sin(2 * M_PI * 900 * t * t) + 0.1 * noise(random)));
    if (type.channels > 1)
      frame[1] = static_cast<float>(gain * (0.5 * std::sin(2 * M_PI * 660 * t) + 0.1 * noise(random)));
  }
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written ? ReadFile(path) : std::string();
}

// The clean file of the type.
std::string Clean(const SType& type, const std::filesystem::path& path)
{
  std::string bytes = Written(path, type, type.chain ? type.seconds / 2 : type.seconds, 1.0);
  // A WAV's fact chunk counts the frames written: the library here counts a stereo IMA's over its
  // channels, a slip the host rightly warns of in a clean file.
  for (std::size_t at = 12; type.layout == ELayout::kRiff && at + 12 <= bytes.size();
       at += 8 + ((Number(bytes, at + 4, 4, false) + 1) & ~std::uint64_t{1}))
    if (bytes.compare(at, 4, "fact") == 0)
    {
      const auto written = static_cast<std::uint32_t>(type.seconds * type.rate);
      for (std::size_t n = 0; n < 4; ++n)
        bytes[at + 8 + n] = static_cast<char>(written >> (8 * n));
      break;
    }
  if (type.chain)
  {
    // The second link as another recording's: its own serial number.
    std::string link = Written(path, type, type.seconds / 2, 0.5);
    for (std::size_t at = 0; at + 27 <= link.size() && link.compare(at, 4, "OggS") == 0;)
    {
      std::size_t size = 27 + static_cast<unsigned char>(link[at + 26]);
      for (std::size_t n = 0; n < static_cast<unsigned char>(link[at + 26]); ++n)
        size += static_cast<unsigned char>(link[at + 27 + n]);
      link[at + 14] = static_cast<char>(link[at + 14] ^ 0x5A);
      link.replace(at + 22, 4, 4, '\0');
      const std::uint32_t crc = OggChecksum(reinterpret_cast<const unsigned char*>(link.data() + at), size);
      for (int n = 0; n < 4; ++n)
        link[at + 22 + static_cast<std::size_t>(n)] = static_cast<char>(crc >> (8 * n));
      at += size;
    }
    bytes += link;
  }
  if (type.stripXing)
  {
    std::int64_t frames = 0;
    bytes.erase(0, MpegFrame(bytes, 0, frames));
  }
  return bytes;
}

struct SHarmed
{
  std::string bytes;
  std::int64_t before = 0;  // the frames of the blocks wholly before the first harmed byte
  std::int64_t after = 0;   // the frames of the blocks wholly after the last one
  std::size_t harmedAt = 0; // the first harmed byte
};

SHarmed Harm(const std::string& clean, const SLayout& layout, EHarm harm, std::int64_t total, bool mpeg)
{
  SHarmed harmed{clean};
  const std::vector<SBlock>& blocks = layout.blocks;
  // The middle of the blocks that hold audio: a chain's second link, not its header.
  std::vector<const SBlock*> sounding;
  for (const SBlock& block : blocks)
    if (block.frames > 0)
      sounding.push_back(&block);
  const SBlock& middle = *sounding[sounding.size() / 2];
  std::size_t from = 0;
  std::size_t to = clean.size();
  switch (harm)
  {
  case EHarm::kCutInHeader:
    from = std::max<std::size_t>(layout.audio / 2, 2);
    break;
  case EHarm::kCutAtBlock:
    from = middle.at;
    break;
  case EHarm::kCutInBlock:
    from = middle.at + middle.bytes / 2;
    break;
  case EHarm::kCutOneByte:
    // A pad byte or chunks after the audio are not it.
    from = blocks.back().at + blocks.back().bytes - 1;
    break;
  case EHarm::kFlipBit:
    // MPEG audio carries no check: only a bit of a frame's header can be told from a sample's.
    from = mpeg ? middle.at + 1 : middle.at + middle.bytes / 2;
    to = from + 1;
    harmed.bytes[from] = static_cast<char>(harmed.bytes[from] ^ 0x10);
    break;
  case EHarm::kZerosFirst:
  case EHarm::kZerosMiddle:
  case EHarm::kZerosLast: {
    const SBlock& block =
        harm == EHarm::kZerosFirst ? blocks.front() : (harm == EHarm::kZerosLast ? blocks.back() : middle);
    from = block.at;
    to = block.at + block.bytes;
    harmed.bytes.replace(from, block.bytes, block.bytes, '\0');
    break;
  }
  }
  if (IsCut(harm))
    harmed.bytes.resize(from);
  harmed.harmedAt = from;
  harmed.before = 0;
  harmed.after = 0;
  for (std::size_t k = 0; k < blocks.size(); ++k)
  {
    if (blocks[k].at + blocks[k].bytes <= from)
      harmed.before = k + 1 < blocks.size() ? blocks[k + 1].before : total;
    if (blocks[k].at >= to && harmed.after == 0)
      harmed.after = total - blocks[k].before;
  }
  if (from < layout.audio)
    harmed.before = 0;
  return harmed;
}

// What a run rendered.
struct SRender
{
  int code = -1;
  std::string err;
  std::vector<float> samples;
  std::int64_t frames = 0;
};

SRender Render(const ZentuTest::SProgramRun& run, const std::filesystem::path& out, int channels)
{
  SRender render{run.code, run.err, {}, 0};
  if (run.code == kExitOK)
  {
    SF_INFO info{};
    render.samples = ZentuTest::ReadInterleaved(out.string(), info);
    render.frames = static_cast<std::int64_t>(render.samples.size()) / channels;
  }
  std::filesystem::remove(out);
  return render;
}

// The run with bytes written into a pipe as its standard input, by a thread while it reads.
ZentuTest::SProgramRun RunPiped(const std::string& bytes, const std::vector<std::string>& arguments)
{
  int ends[2] = {-1, -1};
  if (::pipe2(ends, O_CLOEXEC) != 0)
    return {-1, "", "no pipe"};
  std::thread writer([&bytes, end = ends[1]] {
    // A run that stops reading leaves the rest unwritten, without a signal.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    for (std::size_t at = 0; at < bytes.size();)
    {
      const ssize_t wrote = ::write(end, bytes.data() + at, bytes.size() - at);
      if (wrote <= 0)
        break;
      at += static_cast<std::size_t>(wrote);
    }
    ::close(end);
  });
  // Standard input is left on /dev/null afterwards, never closed: a descriptor the next run
  // makes would take its number.
  const int saved = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  ::dup2(ends[0], STDIN_FILENO);
  ::close(ends[0]);
  const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram(arguments);
  const int restored = saved >= 0 ? saved : ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::dup2(restored, STDIN_FILENO);
  ::close(restored);
  writer.join();
  return run;
}

// Whether text holds number as a number of its own (no digit beside it).
bool HoldsNumber(const std::string& text, std::int64_t number)
{
  const std::string digits = std::to_string(number);
  for (std::size_t at = text.find(digits); at != std::string::npos; at = text.find(digits, at + 1))
  {
    const bool alone =
        (at == 0 || std::isdigit(static_cast<unsigned char>(text[at - 1])) == 0) &&
        (at + digits.size() == text.size() || std::isdigit(static_cast<unsigned char>(text[at + digits.size()])) == 0);
    if (alone)
      return true;
  }
  return false;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The clean file of a type and the host's render of it, made once a run.
struct SClean
{
  std::string bytes;
  SLayout layout;
  std::vector<float> samples;
  std::int64_t frames = 0;
  std::string err; // what the host said of it
};

const SClean& CleanOf(const SType& type, const std::filesystem::path& folder)
{
  static std::map<std::string, SClean> made;
  const auto found = made.find(type.name);
  if (found != made.end())
    return found->second;
  SClean clean;
  const std::filesystem::path path = folder / (std::string("clean-") + type.file);
  clean.bytes = Clean(type, path);
  WriteFile(path, clean.bytes);
  const std::filesystem::path out = folder / "clean-out.wav";
  const SRender render =
      Render(ZentuTest::RunHostProgram({"-q", "-i", path.string(), "-o", out.string()}), out, type.channels);
  std::filesystem::remove(path);
  clean.layout = LayoutOf(type, clean.bytes);
  clean.samples = render.samples;
  clean.frames = render.code == kExitOK ? render.frames : -1;
  clean.err = render.err;
  return made.emplace(type.name, std::move(clean)).first->second;
}

class DamageTableTest : public ::testing::TestWithParam<SCase>
{
};

TEST_P(DamageTableTest, RendersTheCleanDecodeUpToTheHarmAndSaysSoOnce)
{
  const SCase& input = GetParam();
  const SType& type = *input.type;
  const CTempFolder folder("wavelorn-table-");
  const SClean& clean = CleanOf(type, folder.Path());
  ASSERT_GT(clean.frames, 0) << "the clean file renders: " << clean.err;
  ASSERT_GE(clean.layout.blocks.size(), 3u) << "its blocks are found";
  const SHarmed harmed = Harm(clean.bytes, clean.layout, input.harm, clean.frames, type.layout == ELayout::kMpeg);
  const std::filesystem::path path = folder.Path() / type.file;
  const std::filesystem::path out = folder.Path() / "out.wav";
  WriteFile(path, harmed.bytes);
  const SRender render =
      Render(ZentuTest::RunHostProgram({"-q", "-i", path.string(), "-o", out.string()}), out, type.channels);
  const std::int64_t frames = render.frames;

  // Each property broken, in words that give what was seen and what is wanted.
  std::vector<std::string> broken;
  const auto note = [&broken](const std::string& property, const std::string& words) {
    broken.push_back(property + ": " + words);
  };
  if (!clean.err.empty())
    note("clean", "the clean file is warned of: " + clean.err);
  const std::int64_t held = clean.layout.blocks.back().before + clean.layout.blocks.back().frames;
  // An Ogg stream's pages count its frames; an MPEG file's LAME header and a fact chunk may
  // leave out some of the last blocks'.
  if (clean.frames < held - (type.layout == ELayout::kOgg ? 0 : 2 * clean.layout.blockFrames))
    note("clean", std::to_string(clean.frames) + " frames rendered of the clean file, whose blocks hold " +
                      std::to_string(held));
  const std::string figures = std::to_string(frames) + " frames rendered (exit " + std::to_string(render.code) +
                              ") where " + std::to_string(harmed.before) + " are whole before the harm at byte " +
                              std::to_string(harmed.harmedAt);
  if (render.code == kExitOK && frames == 0)
    note("exit", "0 with no frame rendered");
  if (render.code != kExitOK && (render.code != kExitFile || harmed.before > 0))
    note("exit", figures);
  if (frames < harmed.before)
    note("frames", figures);
  // A decoder goes on after a damaged block.
  if (!IsCut(input.harm) && frames < harmed.before + harmed.after - clean.layout.blockFrames)
    note("resume", figures + ", and " + std::to_string(harmed.after) + " whole after it");
  const std::int64_t parted = FirstDifference(render.samples, clean.samples, type.channels);
  const std::int64_t same = IsCut(input.harm) ? frames : std::min(frames, harmed.before);
  if (parted < same || frames > clean.frames)
    note("samples", "frame " + std::to_string(parted) + " differs from the clean decode's (" +
                        std::to_string(clean.frames) + " frames); " + figures);
  if (type.soxReads && (type.format != kOpus || ZentuTest::SoxReadsOpus(folder.Path())))
  {
    const std::int64_t sox = ZentuTest::ReadWithSox(path.string(), folder.Path()).decoded;
    if (frames < sox - clean.layout.blockFrames)
      note("sox", std::to_string(frames) + " frames rendered where sox renders " + std::to_string(sox));
  }
  if (render.code == kExitOK)
  {
    const std::size_t warnings = Occurrences(render.err, "warning:");
    // An MPEG stream with no frame that counts the others ends wherever a frame ends, and zeros
    // before its first frame or after its last are a writer's padding: no reader can tell these.
    const bool untold = type.stripXing && (input.harm == EHarm::kCutAtBlock || input.harm == EHarm::kZerosFirst ||
                                           input.harm == EHarm::kZerosLast);
    const bool quiet = untold && render.err.empty();
    if (!quiet && (warnings != 1 || Occurrences(render.err, "\n") != 1))
      note("warning", std::to_string(warnings) + " warnings (" + std::to_string(frames) +
                          " frames rendered) where one line of one is wanted: " + render.err);
    else if (!quiet && !HoldsNumber(render.err, frames))
      note("count", "no count of the " + std::to_string(frames) + " frames rendered: " + render.err);
    // The place the warning names is where the render parts from the clean decode.
    const std::int64_t damagedAt = ZentuTest::NumberAfter(render.err, "is damaged at frame ");
    const std::int64_t endsAfter = ZentuTest::NumberAfter(render.err, "its audio ends after ");
    if (damagedAt >= 0 && (damagedAt < harmed.before || damagedAt > parted))
      note("place", "said damaged at frame " + std::to_string(damagedAt) + "; " + figures +
                        ", the first of them to differ " + std::to_string(parted));
    if (endsAfter >= 0 && endsAfter != frames)
      note("place", "said to end after " + std::to_string(endsAfter) + " frames; " + figures);
    // A file that ends where a whole block ends is cut all the same; one damaged at its end is not.
    if (render.err.find(IsCut(input.harm) ? "damaged" : "cut short") != std::string::npos)
      note("words", std::string(IsCut(input.harm) ? "cut" : "damaged") + ", said otherwise: " + render.err);
  }
  const SRender piped = Render(RunPiped(harmed.bytes, {"-q", "-i", "-", "-o", out.string()}), out, type.channels);
  if (piped.code != render.code || piped.samples != render.samples ||
      piped.err != Replaced(render.err, "'" + path.string() + "'", "'-'"))
    note("pipe", "exit " + std::to_string(piped.code) + " and " + std::to_string(piped.frames) +
                     " frames by pipe, exit " + std::to_string(render.code) + " and " + std::to_string(frames) +
                     " by file; by pipe: " + piped.err);
  EXPECT_TRUE(ZentuTest::LeftTemporaryFiles(folder.Path()).empty());

  // Each property broken that is not listed, and each listed that holds.
  const char* reason = nullptr;
  std::string listed;
  for (const auto& left : kLeftToMend)
    if (std::find(left.cases.begin(), left.cases.end(), input.name) != left.cases.end())
      reason = left.reason, listed = std::string(" ") + left.properties + " ";
  std::string words;
  std::string unlisted;
  std::string found = " ";
  for (const std::string& property : broken)
  {
    words += "\n  " + property;
    const std::string name = " " + property.substr(0, property.find(':')) + " ";
    if (listed.find(name) == std::string::npos && found.find(name) == std::string::npos)
      unlisted += "\n  " + property;
    listed = Replaced(listed, name, " ");
    found += name.substr(1);
  }
  EXPECT_TRUE(unlisted.empty()) << unlisted;
  EXPECT_EQ(listed.find_first_not_of(' '), std::string::npos)
      << "mended: take" << listed << "off the properties of " << input.name << " left to mend";
  if (reason != nullptr && unlisted.empty())
    GTEST_SKIP() << "left to mend (" << reason << "):" << words;
}

INSTANTIATE_TEST_SUITE_P(Inputs, DamageTableTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<SCase>& info) { return info.param.name; });

} // namespace
