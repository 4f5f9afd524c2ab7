#include "BlockCodedInput.h"

#include "AlacPackets.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

namespace {

// The library's blocks of codings whose block no header gives: G.72x's of 120 samples, NMS
// ADPCM's of 160 and its bits; GSM 6.10's of 160 outside WAV and Wave64 (which pair them). False
// for another coding, or a container the library does not read it from.
bool FixedBlock(int container, int subtype, SBlockLayout& blocks)
{
  const auto set = [&](EBlockCoding coding, std::uint64_t bytes, std::uint64_t frames, std::uint64_t bits) {
    blocks.coding = coding;
    blocks.blockBytes = bytes;
    blocks.blockFrames = frames;
    blocks.sampleBits = bits;
    return true;
  };
  const bool auOrWave = container == SF_FORMAT_AU || container == SF_FORMAT_WAV;
  switch (subtype)
  {
  case SF_FORMAT_G721_32:
    return auOrWave && set(EBlockCoding::kG72x, 60, 120, 4);
  case SF_FORMAT_G723_24:
    return auOrWave && set(EBlockCoding::kG72x, 45, 120, 3);
  case SF_FORMAT_G723_40:
    return auOrWave && set(EBlockCoding::kG72x, 75, 120, 5);
  case SF_FORMAT_NMS_ADPCM_16:
    return container == SF_FORMAT_WAV && set(EBlockCoding::kWhole, 42, 160, 0);
  case SF_FORMAT_NMS_ADPCM_24:
    return container == SF_FORMAT_WAV && set(EBlockCoding::kWhole, 62, 160, 0);
  case SF_FORMAT_NMS_ADPCM_32:
    return container == SF_FORMAT_WAV && set(EBlockCoding::kWhole, 82, 160, 0);
  case SF_FORMAT_GSM610:
    return container == SF_FORMAT_AIFF && set(EBlockCoding::kWhole, 33, 160, 0);
  default:
    return false;
  }
}

} // namespace

SBlockLayout BlockLayout(const SDeclaredFormat& declared, int format, int channels)
{
  SBlockLayout blocks;
  const int container = format & SF_FORMAT_TYPEMASK;
  const int subtype = format & SF_FORMAT_SUBMASK;
  const bool held = declared.audio == EAudioChunk::kWhole || declared.audio == EAudioChunk::kShort ||
                    declared.audio == EAudioChunk::kUnsized;
  if (!held || channels < 1 || declared.container != container)
    return blocks;
  blocks.channels = static_cast<std::uint64_t>(channels);
  // The library reads these codings of one channel alone.
  if (FixedBlock(container, subtype, blocks))
  {
    if (channels != 1)
      blocks = SBlockLayout{};
    return blocks;
  }
  if (container == SF_FORMAT_AIFF && subtype == SF_FORMAT_IMA_ADPCM)
  {
    // 34 bytes of each channel: its predictor and step, then 64 samples.
    blocks.coding = EBlockCoding::kImaAiff;
    blocks.blockBytes = 34 * blocks.channels;
    blocks.blockFrames = 64;
    return blocks;
  }
  if ((container != SF_FORMAT_WAV && container != SF_FORMAT_W64) || declared.blockBytes == 0)
    return blocks;
  blocks.blockBytes = declared.blockBytes;
  blocks.blockFrames = declared.blockFrames;
  if (subtype == SF_FORMAT_IMA_ADPCM)
    blocks.coding = EBlockCoding::kImaWave;
  else if (subtype == SF_FORMAT_MS_ADPCM)
    blocks.coding = EBlockCoding::kMsAdpcm;
  else if (subtype == SF_FORMAT_GSM610)
  {
    blocks.coding = EBlockCoding::kWhole;
    blocks.blockFrames = 320;
  }
  if (blocks.blockFrames == 0)
    blocks.coding = EBlockCoding::kNone;
  return blocks;
}

namespace {

// Where a file's audio starts past the copies of its header at its start (see HeldAudioBytes).
std::uint64_t AudioFrom(const SDeclaredFormat& declared)
{
  std::uint64_t from = declared.audioStart;
  for (const SHeaderChunk& chunk : declared.leftOut)
    if (chunk.at == from)
      from += chunk.bytes;
  return from;
}

} // namespace

SHeldPackets WholePackets(int fd, const SDeclaredFormat& declared)
{
  SHeldPackets whole;
  // Packets lost in part are read past, the library shown where those after them lie.
  if (declared.container != SF_FORMAT_CAF || declared.audio != EAudioChunk::kShort || declared.packetTableAt == 0 ||
      declared.packetBytes != 0 || declared.packetFrames == 0 || declared.lostPackets > 0)
    return whole;
  const std::uint64_t held = HeldAudioBytes(declared);
  const std::uint64_t tableEnd =
      declared.packetTableAt + std::min(declared.packetTableBytes, declared.fileSize - std::min(declared.fileSize,
                                                                                               declared.packetTableAt));
  // Where ALAC's first packet is told by its start, so is each after it.
  const bool starts = declared.alacFlagsAt != 0 && IsAlacPacketStart(fd, AudioFrom(declared));
  // Each packet's size, seven bits to a byte, most significant first, the top bit set on all but
  // the last.
  unsigned char buffer[65536];
  std::uint64_t bytes = 0;
  std::uint64_t packets = 0;
  std::uint64_t size = 0;
  const auto frames = [&](std::uint64_t count) { return static_cast<std::int64_t>(count * declared.packetFrames); };
  for (std::uint64_t at = declared.packetTableAt; at < tableEnd && packets < declared.packets;)
  {
    const ssize_t got = ::pread(fd, buffer, static_cast<std::size_t>(std::min<std::uint64_t>(tableEnd - at, sizeof buffer)),
                                static_cast<off_t>(at));
    if (got <= 0)
      break;
    for (ssize_t n = 0; n < got && packets < declared.packets; ++n)
    {
      size = size << 7 | (buffer[n] & 0x7F);
      if ((buffer[n] & 0x80) != 0)
        continue;
      if (size > held - bytes)
      {
        whole.frames = frames(packets);
        return whole;
      }
      if (starts && packets > 0 && !IsAlacPacketStart(fd, AudioFrom(declared) + bytes))
      {
        whole.frames = frames(packets - 1);
        whole.damaged = true;
        return whole;
      }
      bytes += size;
      size = 0;
      ++packets;
    }
    at += static_cast<std::uint64_t>(got);
  }
  whole.frames = frames(packets);
  return whole;
}

namespace {

// The most packet table read for the packets after a loss: some 50 hours of audio.
constexpr std::uint64_t kMostTableBytes = std::uint64_t{4} << 20;
// The most packets a loss is looked past, and the packets after it that must lie where a packet
// starts for the loss to be taken as found.
constexpr std::size_t kMostPacketsLost = 1024;
constexpr std::size_t kPacketsFound = 16;
// The most bytes after a CAF file's audio taken for no audio.
constexpr std::uint64_t kMostBytesAfter = 16;

// Whether an ALAC packet of channels starts at the file's place at: its first element that of a
// single channel for one, of a channel pair for two.
bool IsFirstElement(int fd, std::uint64_t at, int channels)
{
  unsigned char tag = 0;
  if (!IsAlacPacketStart(fd, at) || ::pread(fd, &tag, 1, static_cast<off_t>(at)) != 1)
    return false;
  tag >>= 5;
  return channels == 1 ? tag == 0 : channels == 2 ? tag == 1 : true;
}

// A packet's size in a packet table: its value, and where its bytes start in the table and how
// many.
struct STableSize
{
  std::uint64_t value = 0;
  std::uint64_t at = 0;
  std::size_t bytes = 0;
};

// The sizes of a packet table, all count of them; none where one of them cannot be read (of 0,
// more than five bytes, or running past the table).
std::vector<STableSize> ReadTableSizes(int fd, std::uint64_t at, std::uint64_t bytes, std::uint64_t count)
{
  std::string table(static_cast<std::size_t>(bytes), '\0');
  if (::pread(fd, table.data(), table.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(table.size()))
    return {};
  std::vector<STableSize> sizes;
  std::size_t from = 0;
  while (sizes.size() < count)
  {
    STableSize size{0, from, 0};
    unsigned char byte = 0x80;
    while ((byte & 0x80) != 0)
    {
      if (from == table.size() || size.bytes == 5)
        return {};
      byte = static_cast<unsigned char>(table[from++]);
      size.value = size.value << 7 | (byte & 0x7Fu);
      ++size.bytes;
    }
    if (size.value == 0)
      return {};
    sizes.push_back(size);
  }
  return sizes;
}

// value in count bytes of the table's coding: leading groups of 0 with the top bit set.
std::string TableSize(std::uint64_t value, std::size_t count)
{
  std::string field(count, '\0');
  for (std::size_t n = 0; n < count; ++n)
    field[n] = static_cast<char>(((value >> (7 * (count - 1 - n))) & 0x7Fu) | (n + 1 < count ? 0x80u : 0u));
  return field;
}

} // namespace

void MendLostPackets(int fd, SDeclaredFormat& format)
{
  if (format.container != SF_FORMAT_CAF || format.audio != EAudioChunk::kShort || format.alacFlagsAt == 0 ||
      format.packetTableAt == 0 || format.packetBytes != 0 || format.packetFrames == 0 ||
      format.packetTableAt >= format.fileSize)
    return;
  const std::uint64_t tableBytes = std::min(format.packetTableBytes, format.fileSize - format.packetTableAt);
  if (tableBytes > kMostTableBytes)
    return;
  const std::vector<STableSize> sizes = ReadTableSizes(fd, format.packetTableAt, tableBytes, format.packets);
  const std::uint64_t start = AudioFrom(format);
  if (sizes.size() < 2 || !IsFirstElement(fd, start, format.channels))
    return;
  // Where each packet starts in the audio as the table puts it.
  std::vector<std::uint64_t> places(sizes.size() + 1, 0);
  for (std::size_t n = 0; n < sizes.size(); ++n)
    places[n + 1] = places[n] + sizes[n].value;
  const std::uint64_t held = HeldAudioBytes(format);
  if (places.back() <= held)
    return;
  // The first packet that does not start where the table puts it: the one before it lost bytes.
  const auto starts = [&](std::uint64_t at) { return IsFirstElement(fd, start + at, format.channels); };
  std::size_t moved = 1;
  while (moved < sizes.size() && places[moved] < held && starts(places[moved]))
    ++moved;
  if (moved == sizes.size() || places[moved] >= held)
    return;
  const std::size_t first = moved - 1;
  // The first packet after it that starts, as do those after it, as many bytes before its place
  // as the audio lost; the packets between keep at least a byte each.
  const auto found = [&](std::size_t packet, std::uint64_t lost) {
    if (places[packet] < lost || places[packet] - lost < places[first] + (packet - first))
      return false;
    for (std::size_t n = packet; n < std::min(sizes.size(), packet + kPacketsFound); ++n)
      if (!starts(places[n] - lost))
        return false;
    return true;
  };
  // The bytes lost: those the table counts past the file's, and perhaps a few more where bytes
  // that are no audio followed it (a pad). The first bytes of an element are mostly zeros: of
  // the first packet found, the most bytes lost that lead to it is taken, before a place a byte
  // or two past its start.
  const std::uint64_t fewest = places.back() - held;
  std::size_t after = moved;
  std::uint64_t lost = 0;
  for (; after < sizes.size() && after - moved < kMostPacketsLost; ++after)
  {
    for (lost = fewest + kMostBytesAfter; lost > fewest && !found(after, lost); --lost)
      ;
    if (found(after, lost))
      break;
  }
  if (after == sizes.size() || after - moved == kMostPacketsLost)
    return;
  // The bytes left of the packets that lost some, shared out in their order, each as much of
  // its own size as leaves a byte to each after it.
  std::uint64_t left = places[after] - lost - places[first];
  std::vector<std::pair<std::uint64_t, std::string>> fields;
  for (std::size_t n = first; n < after; ++n)
  {
    const std::uint64_t value = n + 1 == after ? left : std::min(sizes[n].value, left - (after - n - 1));
    if (value >> (7 * sizes[n].bytes) != 0)
      return;
    left -= value;
    fields.emplace_back(format.packetTableAt + sizes[n].at, TableSize(value, sizes[n].bytes));
  }
  format.mendedFields.insert(format.mendedFields.end(), fields.begin(), fields.end());
  format.lostPacketsFrom = first;
  format.lostPackets = after - first;
}

std::uint64_t HeldAudioBytes(const SDeclaredFormat& declared)
{
  const std::uint64_t there = declared.fileSize > declared.audioStart ? declared.fileSize - declared.audioStart : 0;
  const std::uint64_t bytes = std::min(declared.audioBytes, there);
  std::uint64_t held = bytes;
  // A header written again in the audio's place is none of it.
  for (const SHeaderChunk& chunk : declared.leftOut)
    if (chunk.at >= declared.audioStart && chunk.at + chunk.bytes <= declared.audioStart + bytes &&
        chunk.bytes <= held)
      held -= chunk.bytes;
  return held;
}

namespace {

// The frames whose bytes are all there of a block of which the file holds bytes.
std::uint64_t PartFrames(const SBlockLayout& blocks, std::uint64_t bytes)
{
  const std::uint64_t channels = blocks.channels;
  std::uint64_t frames = 0;
  switch (blocks.coding)
  {
  case EBlockCoding::kImaWave:
    // The headers' sample, then 8 of each channel to its 4 bytes, a round of the channels at a
    // time (as sox reads them).
    if (bytes >= 4 * channels)
      frames = 1 + 8 * ((bytes - 4 * channels) / (4 * channels));
    break;
  case EBlockCoding::kImaAiff: {
    // The last channel's samples are the last bytes'.
    const std::uint64_t before = 34 * (channels - 1) + 2;
    frames = bytes > before ? 2 * (bytes - before) : 0;
    break;
  }
  case EBlockCoding::kMsAdpcm:
    // Two samples of each channel in the headers, then a sample to half a byte.
    if (bytes >= 7 * channels)
      frames = 2 + (bytes - 7 * channels) * 2 / channels;
    break;
  case EBlockCoding::kG72x:
    frames = bytes * 8 / blocks.sampleBits;
    break;
  case EBlockCoding::kWhole:
  case EBlockCoding::kNone:
    break;
  }
  return std::min(frames, blocks.blockFrames);
}

} // namespace

std::uint64_t BlockCodedFrames(const SBlockLayout& blocks, std::uint64_t bytes)
{
  if (blocks.coding == EBlockCoding::kNone)
    return 0;
  return bytes / blocks.blockBytes * blocks.blockFrames + PartFrames(blocks, bytes % blocks.blockBytes);
}

std::uint64_t BlockCodedFramesTo(const SBlockLayout& blocks, SDeclaredFormat declared, std::uint64_t end)
{
  declared.fileSize = std::min(declared.fileSize, end);
  return BlockCodedFrames(blocks, HeldAudioBytes(declared));
}

bool IsFactInLastBlock(const SBlockLayout& blocks, const SDeclaredFormat& declared)
{
  if (blocks.coding == EBlockCoding::kNone)
    return false;
  const std::uint64_t frames = BlockCodedFrames(blocks, declared.audioBytes);
  // Where the last block that decodes starts.
  const std::uint64_t last = frames == 0 ? 0 : (frames - 1) / blocks.blockFrames * blocks.blockFrames;
  return declared.factFrames > last && declared.factFrames <= frames;
}

bool WholeBlocksEnd(const SBlockLayout& blocks, const SDeclaredFormat& declared, std::uint64_t& at,
                    std::uint64_t& zeros)
{
  const std::uint64_t bytes = HeldAudioBytes(declared);
  if (blocks.coding == EBlockCoding::kNone || bytes % blocks.blockBytes == 0)
    return false;
  const std::uint64_t part = bytes % blocks.blockBytes;
  const bool decodes = PartFrames(blocks, part) > 0;
  at = AudioFrom(declared) + bytes - (decodes ? 0 : part);
  zeros = decodes ? blocks.blockBytes - part : 0;
  return true;
}

} // namespace WavelornHost
