#include "FlacMetadata.h"

#include "ByteOrder.h"
#include "MpegStream.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace WavelornHost {

namespace {

// The stream information block's body: block sizes, frame sizes, then the rate, channels, bits
// and 36 bits of the frames' count.
constexpr std::uint64_t kStreamInfoBytes = 34;

// The most bytes of a FLAC frame header: the sync code and the codes that follow it, a number of
// seven bytes, the block size and the rate in two bytes each, and the CRC-8.
constexpr std::size_t kMostHeaderBytes = 16;

// The bytes from a file's end looked through for its last frame: more than the largest frame
// of 16-bit stereo a writer stores, short of what a damaged size could ask.
constexpr std::uint64_t kLastFrameSearch = 1 << 20;

std::uint8_t Crc8(const unsigned char* bytes, std::size_t count)
{
  std::uint8_t crc = 0;
  for (std::size_t n = 0; n < count; ++n)
  {
    crc = static_cast<std::uint8_t>(crc ^ bytes[n]);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

// The CRC-16 that ends a FLAC frame (polynomial 0x8005, not reflected, from 0) of each byte:
// the byte times x to the 16th, modulo the polynomial.
const std::array<std::uint16_t, 256>& Crc16Table()
{
  static const auto kTable = [] {
    std::array<std::uint16_t, 256> table{};
    for (unsigned n = 0; n < 256; ++n)
    {
      auto crc = static_cast<std::uint16_t>(n << 8);
      for (int bit = 0; bit < 8; ++bit)
        crc = static_cast<std::uint16_t>((crc & 0x8000) != 0 ? (crc << 1) ^ 0x8005 : crc << 1);
      table[n] = crc;
    }
    return table;
  }();
  return kTable;
}

// a times b, as polynomials over two values modulo the CRC-16's.
std::uint16_t Crc16Product(std::uint16_t a, std::uint16_t b)
{
  std::uint32_t product = 0;
  for (int bit = 0; bit < 16; ++bit)
    if (((b >> bit) & 1u) != 0)
      product ^= static_cast<std::uint32_t>(a) << bit;
  for (int bit = 31; bit >= 16; --bit)
    if (((product >> bit) & 1u) != 0)
      product ^= 0x18005u << (bit - 16);
  return static_cast<std::uint16_t>(product);
}

std::uint32_t BlockOfCode(unsigned code, const unsigned char* extra)
{
  if (code == 1)
    return 192;
  if (code >= 2 && code <= 5)
    return 576u << (code - 2);
  if (code == 6)
    return extra[0] + 1u;
  if (code == 7)
    return static_cast<std::uint32_t>(BigEndian(extra, 2)) + 1;
  return 256u << (code - 8);
}

std::uint32_t RateOfCode(unsigned code, const unsigned char* extra)
{
  static const std::uint32_t kRates[] = {0,     88200, 176400, 192000, 8000,  16000,
                                         22050, 24000, 32000,  44100,  48000, 96000};
  if (code < 12)
    return kRates[code];
  if (code == 12)
    return extra[0] * 1000u;
  return static_cast<std::uint32_t>(BigEndian(extra, 2)) * (code == 14 ? 10 : 1);
}

// The decoder reads no more comments than this, and takes a count above it for damage.
constexpr std::uint32_t kMostComments = 100000;

// How the Vorbis comment block whose body of size bytes starts at at runs past its end where the
// decoder reads it: its vendor string's length, or a count of comments that neither it nor the
// block holds; "" where it does not.
std::string CommentDamage(int fd, std::uint64_t at, std::uint64_t size)
{
  // The vendor string's length and the count of comments, 4 bytes each, around the string.
  constexpr std::uint64_t kFields = 8;
  unsigned char bytes[4];
  if (size < kFields || ::pread(fd, bytes, 4, static_cast<off_t>(at)) != 4)
    return {};
  const std::uint64_t vendor = LittleEndian(bytes, 4);
  if (vendor > size - kFields)
    return "gives its vendor string " + std::to_string(vendor) + " bytes, of the " + std::to_string(size) +
           " the block holds";
  if (::pread(fd, bytes, 4, static_cast<off_t>(at + 4 + vendor)) != 4)
    return {};
  // Each comment takes 4 bytes of its length at least.
  const std::uint64_t count = LittleEndian(bytes, 4);
  if (count > kMostComments && count > (size - kFields - vendor) / 4)
    return "counts " + std::to_string(count) + " comments in a block of " + std::to_string(size) + " bytes";
  return {};
}

// How the fields of the picture block whose body of size bytes starts at at end elsewhere than the
// block does; "" where they end with it. Its type, then the MIME type's name, the description and
// (after four measures) the data, each after 4 bytes of its length.
std::string PictureDamage(int fd, std::uint64_t at, std::uint64_t size)
{
  constexpr std::uint64_t kMeasures = 16;
  std::uint64_t end = 4;
  for (const std::uint64_t before : {std::uint64_t{0}, std::uint64_t{0}, kMeasures})
  {
    end += before;
    unsigned char bytes[4];
    if (end + 4 > size || ::pread(fd, bytes, 4, static_cast<off_t>(at + end)) != 4)
      return "gives its fields more than the " + std::to_string(size) + " bytes the block holds";
    end += 4 + BigEndian(bytes, 4);
  }
  if (end == size)
    return {};
  return "gives its fields " + std::to_string(end) + " bytes, of the " + std::to_string(size) + " the block holds";
}

// How the fields of the cue sheet block whose body of size bytes starts at at end elsewhere than
// the block does; "" where they end with it. Its catalogue number, lead-in, flags and reserved
// bytes, then its tracks, each with its indices after their count.
std::string CueSheetDamage(int fd, std::uint64_t at, std::uint64_t size)
{
  constexpr std::uint64_t kHead = 395;
  constexpr std::uint64_t kTrackHead = 35;
  constexpr std::uint64_t kIndex = 12;
  const std::string more = "gives its fields more than the " + std::to_string(size) + " bytes the block holds";
  unsigned char count = 0;
  if (kHead + 1 > size || ::pread(fd, &count, 1, static_cast<off_t>(at + kHead)) != 1)
    return more;
  std::uint64_t end = kHead + 1;
  for (unsigned track = 0; track < count; ++track)
  {
    unsigned char indices = 0;
    if (end + kTrackHead + 1 > size || ::pread(fd, &indices, 1, static_cast<off_t>(at + end + kTrackHead)) != 1)
      return more;
    end += kTrackHead + 1 + indices * kIndex;
  }
  if (end > size)
    return more;
  if (end == size)
    return {};
  return "gives its fields " + std::to_string(end) + " bytes, of the " + std::to_string(size) + " the block holds";
}

constexpr unsigned kStreamInfo = 0;
constexpr unsigned kPadding = 1;
constexpr unsigned kCueSheet = 5;
constexpr unsigned kVorbisComment = 4;
constexpr unsigned kPicture = 6;

// The Vorbis comment, picture or cue sheet block whose header at at gives type and size (its body
// within the file), where the decoder takes it for damage.
bool FindDamagedBlock(int fd, std::uint64_t at, unsigned char type, std::uint64_t size, SFlacDamagedBlock& block)
{
  const unsigned kind = type & 0x7Fu;
  if (kind != kVorbisComment && kind != kPicture && kind != kCueSheet)
    return false;
  block.at = at;
  block.asPadding = static_cast<unsigned char>((type & 0x80u) | kPadding);
  block.picture = kind == kPicture;
  block.cueSheet = kind == kCueSheet;
  block.words = block.picture    ? PictureDamage(fd, at + 4, size)
                : block.cueSheet ? CueSheetDamage(fd, at + 4, size)
                                 : CommentDamage(fd, at + 4, size);
  return !block.words.empty();
}

// What a block of the type its header's first byte gives is called.
std::string BlockName(unsigned char type)
{
  static const char* const kNames[] = {"stream information", "padding",    "application", "seek table",
                                       "Vorbis comment",     "cue sheet", "picture"};
  const unsigned kind = type & 0x7Fu;
  return kind < std::size(kNames) ? kNames[kind] : "type " + std::to_string(kind);
}

// Whether a frame header found where no block leads to it is the stream's first: numbered 0, and
// holding what the stream information gives, where it gives it.
bool IsFirstFrame(const SFlacFrameHeader& header, const SFlacMetadata& metadata)
{
  return header.number == 0 && header.channels == metadata.channels &&
         (header.rate == 0 || metadata.rate == 0 || header.rate == metadata.rate) &&
         (header.bits == 0 || header.bits == metadata.bits) &&
         (metadata.maxBlock == 0 || header.block <= metadata.maxBlock);
}

// Where the first frame of the stream whose stream information ends at from starts: the first
// frame header that is the first frame's (IsFirstFrame) in the bytes to the file's end, or as far
// as a stream's metadata can go; 0 where none is there.
std::uint64_t FindFirstFrame(int fd, std::uint64_t from, std::uint64_t length, const SFlacMetadata& metadata)
{
  // More than a few pictures of the largest size a block holds.
  constexpr std::uint64_t kMostMetadata = std::uint64_t{64} << 20;
  const std::uint64_t end = std::min(length, from + kMostMetadata);
  std::vector<unsigned char> piece(std::size_t{1} << 16);
  for (std::uint64_t at = from; at < end;)
  {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), length - at));
    const ssize_t got = ::pread(fd, piece.data(), wanted, static_cast<off_t>(at));
    if (got <= 0)
      return 0;
    const auto held = static_cast<std::size_t>(got);
    // Headers starting in the last bytes are looked at again from the next piece, whole.
    const std::size_t looked = at + held >= length ? held : held - std::min(held, kMostHeaderBytes);
    for (std::size_t n = 0; n < looked; ++n)
    {
      SFlacFrameHeader header;
      if (piece[n] == 0xFF && ReadFlacFrameHeader(piece.data() + n, held - n, header) &&
          IsFirstFrame(header, metadata))
        return at + n;
    }
    if (looked == 0)
      return 0;
    at += looked;
  }
  return 0;
}

} // namespace

bool ReadFlacFrameHeader(const unsigned char* bytes, std::size_t size, SFlacFrameHeader& header)
{
  if (size < 6 || bytes[0] != 0xFF || (bytes[1] & 0xFE) != 0xF8)
    return false;
  const unsigned blockCode = bytes[2] >> 4;
  const unsigned rateCode = bytes[2] & 0x0F;
  const unsigned channelCode = bytes[3] >> 4;
  const unsigned sampleCode = (bytes[3] >> 1) & 0x07;
  if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sampleCode == 3 || (bytes[3] & 1) != 0)
    return false;
  int ones = 0;
  for (unsigned mask = 0x80; (bytes[4] & mask) != 0 && mask != 0; mask >>= 1)
    ++ones;
  if (ones == 1 || ones == 8)
    return false;
  const std::size_t following = ones == 0 ? 0 : static_cast<std::size_t>(ones - 1);
  std::size_t length = 5 + following;
  if (size <= length)
    return false;
  std::uint64_t number = ones == 0 ? bytes[4] : bytes[4] & (0x7Fu >> ones);
  for (std::size_t n = 5; n < length; ++n)
  {
    if ((bytes[n] & 0xC0) != 0x80)
      return false;
    number = number << 6 | (bytes[n] & 0x3Fu);
  }
  const unsigned char* blockBytes = bytes + length;
  length += blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
  const unsigned char* rateBytes = bytes + length;
  length += rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
  if (size <= length || Crc8(bytes, length) != bytes[length])
    return false;
  header.bytes = length + 1;
  header.sampleNumbered = (bytes[1] & 1) != 0;
  header.number = number;
  header.block = BlockOfCode(blockCode, blockBytes);
  header.rate = RateOfCode(rateCode, rateBytes);
  header.channels = channelCode < 8 ? static_cast<int>(channelCode) + 1 : 2;
  static const int kBits[] = {0, 8, 12, 0, 16, 20, 24, 32};
  header.bits = kBits[sampleCode];
  return true;
}

std::uint64_t FlacFrameStart(const SFlacFrameHeader& header, std::uint32_t fixedBlock)
{
  return header.sampleNumbered ? header.number : header.number * fixedBlock;
}

namespace {

// The header of the stream's first frame; false where none starts where the metadata ends.
bool ReadFirstFrameHeader(int fd, std::uint64_t length, const SFlacMetadata& metadata, SFlacFrameHeader& header)
{
  const std::uint64_t start = metadata.audioStart;
  if (start == 0 || start >= length)
    return false;
  unsigned char first[kMostHeaderBytes];
  const ssize_t got = ::pread(fd, first, sizeof first, static_cast<off_t>(start));
  return got > 0 && ReadFlacFrameHeader(first, static_cast<std::size_t>(got), header);
}

} // namespace

SFlacFrames ReadFlacFrames(int fd, std::uint64_t length, const SFlacMetadata& metadata)
{
  SFlacFrames frames;
  const std::uint64_t start = metadata.audioStart;
  SFlacFrameHeader header;
  if (!ReadFirstFrameHeader(fd, length, metadata, header))
    return frames;
  frames.channels = header.channels;
  frames.rate = header.rate;
  frames.bits = header.bits;
  const std::uint32_t fixedBlock = header.block;
  frames.fixedBlock = header.sampleNumbered ? 0 : header.block;
  // The last frame is the last header from which the bytes to the file's end, or to an ID3v1 tag
  // there, check as a frame.
  const std::uint64_t from = std::max(start, length > kLastFrameSearch ? length - kLastFrameSearch : 0);
  std::vector<unsigned char> tail(static_cast<std::size_t>(length - from));
  if (::pread(fd, tail.data(), tail.size(), static_cast<off_t>(from)) != static_cast<ssize_t>(tail.size()))
    return frames;
  constexpr std::size_t kId3v1Bytes = 128;
  if (tail.size() > kId3v1Bytes && std::memcmp(tail.data() + tail.size() - kId3v1Bytes, "TAG", 3) == 0)
    tail.resize(tail.size() - kId3v1Bytes);
  // The CRC-16 of the bytes from each place to the end is kept from the end back, in one pass
  // however many places start as a header does: with no start value, the CRC of a byte and the
  // bytes after it is theirs and the byte's own moved past them (times x to the 8th for each).
  const std::array<std::uint16_t, 256>& table = Crc16Table();
  std::uint16_t after = 0;  // the CRC of the bytes after at
  std::uint16_t moved = 1;  // x to the 8th for each of them, modulo the polynomial
  for (std::size_t at = tail.size(); at-- > 0;)
  {
    after ^= Crc16Product(table[tail[at]], moved);
    moved = static_cast<std::uint16_t>(moved << 8 ^ table[moved >> 8]);
    if (after == 0 && tail[at] == 0xFF && ReadFlacFrameHeader(tail.data() + at, tail.size() - at, header))
    {
      frames.samples = FlacFrameStart(header, fixedBlock) + header.block;
      frames.lastDensity = static_cast<double>(header.block) / static_cast<double>(tail.size() - at);
      break;
    }
  }
  return frames;
}

namespace {

// Whether a frame header starts at at, before the file's end at length.
bool StartsFrame(int fd, std::uint64_t at, std::uint64_t length)
{
  unsigned char bytes[kMostHeaderBytes];
  const ssize_t got = at < length ? ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(at)) : 0;
  SFlacFrameHeader header;
  return got > 0 && ReadFlacFrameHeader(bytes, static_cast<std::size_t>(got), header);
}

// How the walk of the blocks from at went wrong, where the first frame follows the stream
// information: the blocks are walked again up to that frame, and the block that runs into it, or
// the bytes where a block ends that are no block's header, are said; the blocks from there are
// passed over, the one before them marked the last. A last block not marked so, with the frame
// right after it, is marked and nothing is passed over.
void PassOverDamage(int fd, std::uint64_t at, std::uint64_t length, SFlacMetadata& metadata)
{
  const std::uint64_t infoEnd = metadata.streamInfoAt + kStreamInfoBytes;
  const std::uint64_t frame = FindFirstFrame(fd, infoEnd, length, metadata);
  if (frame == 0)
    return;
  const std::string frameWords = "its first audio frame at byte " + std::to_string(frame);
  std::uint64_t previousAt = 0;
  unsigned char previous[4] = {};
  std::string words;
  std::uint64_t passedFrom = 0;
  for (bool first = true;; first = false)
  {
    unsigned char bytes[4];
    if (at == frame && !first)
    {
      words = "its " + BlockName(previous[0]) + " block at byte " + std::to_string(previousAt) +
              " is not marked the last, where " + frameWords + " follows it";
      passedFrom = frame;
      break;
    }
    if (at + 4 > frame || ::pread(fd, bytes, 4, static_cast<off_t>(at)) != 4 ||
        (!first && ((bytes[0] & 0x7F) == kStreamInfo || (bytes[0] & 0x7F) == 127)))
    {
      if (first)
        return;
      words = "the bytes at byte " + std::to_string(at) + ", where its " + BlockName(previous[0]) +
              " block at byte " + std::to_string(previousAt) + " ends, are no block's header";
      passedFrom = at;
      break;
    }
    const std::uint64_t end = at + 4 + BigEndian(bytes + 1, 3);
    const bool shortInfo = first && end < infoEnd;
    if (end > frame || shortInfo)
    {
      words = "its " + BlockName(bytes[0]) + " block at byte " + std::to_string(at) + " gives a length of " +
              std::to_string(end - at - 4) + " bytes, " +
              (shortInfo ? "short of the " + std::to_string(kStreamInfoBytes) + " its fields take" : "past " + frameWords);
      passedFrom = at;
      if (first)
      {
        // The stream information is shown as long as its fields, and the last block.
        passedFrom = infoEnd;
        previousAt = at;
        previous[0] = bytes[0];
        previous[1] = 0;
        previous[2] = 0;
        previous[3] = static_cast<unsigned char>(kStreamInfoBytes);
      }
      break;
    }
    if ((bytes[0] & 0x80) != 0)
    {
      if (end == frame)
        return;
      words = "its " + BlockName(bytes[0]) + " block at byte " + std::to_string(at) + ", marked the last, ends at byte " +
              std::to_string(end) + ", before " + frameWords;
      previousAt = at;
      std::memcpy(previous, bytes, sizeof previous);
      passedFrom = end;
      break;
    }
    previousAt = at;
    std::memcpy(previous, bytes, sizeof previous);
    at = end;
  }
  previous[0] = static_cast<unsigned char>(previous[0] | 0x80);
  std::vector<SFlacDamagedBlock>& damaged = metadata.damagedBlocks;
  damaged.erase(std::remove_if(damaged.begin(), damaged.end(),
                               [&](const SFlacDamagedBlock& block) { return block.at >= passedFrom; }),
                damaged.end());
  for (SFlacDamagedBlock& block : damaged)
    if (block.at == previousAt)
    {
      block.asPadding = static_cast<unsigned char>(block.asPadding | 0x80);
      previous[0] = block.asPadding;
    }
  metadata.damaged = false;
  metadata.audioStart = frame;
  metadata.passedFrom = passedFrom;
  metadata.lastAt = previousAt;
  metadata.lastHeader.assign(reinterpret_cast<const char*>(previous), sizeof previous);
  metadata.blocksDamage = words;
  if (passedFrom < frame)
    metadata.blocksDamage += "; the bytes from byte " + std::to_string(passedFrom) + " to " + frameWords +
                             " are passed over, and the tags and pictures among them are not read";
}

} // namespace

bool ReadFlacMetadata(int fd, std::uint64_t at, std::uint64_t length, SFlacMetadata& metadata)
{
  metadata = SFlacMetadata{};
  unsigned char bytes[kStreamInfoBytes];
  if (at + 4 > length || ::pread(fd, bytes, 4, static_cast<off_t>(at)) != 4 || std::memcmp(bytes, "fLaC", 4) != 0)
    return false;
  at += 4;
  // Each block starts with a byte of its type and a flag for the last, and 24 bits of its length.
  const std::uint64_t blocksAt = at;
  bool shortInfo = false;
  for (bool first = true; at + 4 <= length; first = false)
  {
    if (::pread(fd, bytes, 4, static_cast<off_t>(at)) != 4)
      break;
    const bool last = (bytes[0] & 0x80) != 0;
    const bool streamInfo = first && (bytes[0] & 0x7F) == 0;
    // A second stream information, or a type kept out of the format, is no block: bytes such as
    // zeros after the magic would otherwise be walked four at a time to the file's end.
    if ((!first && (bytes[0] & 0x7F) == 0) || (bytes[0] & 0x7F) == 127)
    {
      metadata.damaged = true;
      break;
    }
    const std::uint64_t size = BigEndian(bytes + 1, 3);
    // A block said to run past the file's end is read only as far as it goes.
    metadata.bytes += std::min(size, length - (at + 4));
    // Past a few, a file holds more than damage: the decoder is shown it as it is.
    constexpr std::size_t kMostDamagedBlocks = 8;
    SFlacDamagedBlock block;
    if (at + 4 + size <= length && metadata.damagedBlocks.size() < kMostDamagedBlocks &&
        FindDamagedBlock(fd, at, bytes[0], size, block))
      metadata.damagedBlocks.push_back(std::move(block));
    // A stream information whose length alone is short is read for its fields, which the first
    // frame must bear out before they are believed (see PassOverDamage).
    if (streamInfo && size > 0 && at + 4 + kStreamInfoBytes <= length &&
        ::pread(fd, bytes, kStreamInfoBytes, static_cast<off_t>(at + 4)) == kStreamInfoBytes)
    {
      shortInfo = size < kStreamInfoBytes;
      metadata.streamInfoAt = at + 4;
      metadata.minBlock = static_cast<std::uint32_t>(BigEndian(bytes, 2));
      metadata.maxBlock = static_cast<std::uint32_t>(BigEndian(bytes + 2, 2));
      metadata.rate = static_cast<std::uint32_t>(BigEndian(bytes + 10, 3) >> 4);
      metadata.channels = ((bytes[12] >> 1) & 0x07) + 1;
      metadata.bits = ((bytes[12] & 0x01) << 4 | bytes[13] >> 4) + 1;
      metadata.frames = (bytes[13] & 0x0Fu) * (std::uint64_t{1} << 32) + BigEndian(bytes + 14, 4);
    }
    at += 4 + size;
    if (last)
    {
      metadata.audioStart = at <= length ? at : 0;
      break;
    }
  }
  // A walk that ends where no frame starts went wrong as much as one that found no end.
  const bool lost = metadata.damaged || metadata.audioStart == 0 || !StartsFrame(fd, metadata.audioStart, length);
  if (metadata.streamInfoAt != 0 && lost)
    PassOverDamage(fd, blocksAt, length, metadata);
  if (metadata.passedFrom == 0 && shortInfo)
  {
    // Not borne out: the block is no stream information to the decoder.
    metadata.streamInfoAt = 0;
    metadata.rate = 0;
    metadata.channels = 0;
    metadata.minBlock = 0;
    metadata.maxBlock = 0;
    metadata.bits = 0;
    metadata.frames = 0;
  }
  return true;
}

bool FlacLibraryStreamInfo(int fd, std::uint64_t length, std::uint64_t& at, std::string& field)
{
  SFlacMetadata metadata;
  if (!ReadFlacMetadata(fd, Id3TagBytes(fd, 0, length), length, metadata) || metadata.streamInfoAt == 0)
    return false;
  const bool bitsTaken = metadata.bits == 8 || metadata.bits == 16 || metadata.bits == 24;
  std::uint32_t rate = metadata.rate;
  SFlacFrameHeader header;
  if (rate == 0 && ReadFirstFrameHeader(fd, length, metadata, header))
    rate = header.rate;
  if ((rate == metadata.rate || rate == 0) && bitsTaken)
    return false;
  unsigned char bytes[kFlacStreamInfoFieldBytes];
  at = metadata.streamInfoAt + kFlacStreamInfoFieldAt;
  if (::pread(fd, bytes, sizeof bytes, static_cast<off_t>(at)) != static_cast<ssize_t>(sizeof bytes))
    return false;
  // 20 bits of rate, 3 of channels less one, 5 of bits less one.
  const int bits = metadata.bits <= 8 ? 8 : metadata.bits <= 16 ? 16 : 24;
  bytes[0] = static_cast<unsigned char>(rate >> 12);
  bytes[1] = static_cast<unsigned char>(rate >> 4);
  bytes[2] = static_cast<unsigned char>((rate & 0x0F) << 4 | (bytes[2] & 0x0E) | (bits - 1) >> 4);
  bytes[3] = static_cast<unsigned char>(((bits - 1) & 0x0F) << 4 | (bytes[3] & 0x0F));
  field.assign(reinterpret_cast<const char*>(bytes), sizeof bytes);
  return true;
}

std::string FlacStartFault(int fd, std::uint64_t length)
{
  // Some taggers put an ID3v2 tag before the stream, which the library looks past.
  SFlacMetadata metadata;
  const std::uint64_t magic = Id3TagBytes(fd, 0, length);
  if (!ReadFlacMetadata(fd, magic, length, metadata))
    return {};
  // The decoder takes a stream without its stream information first for one of another format.
  if (unsigned char type = 0; ::pread(fd, &type, 1, static_cast<off_t>(magic + 4)) == 1 && (type & 0x7F) != kStreamInfo)
    return "its metadata is damaged: its first block, at byte " + std::to_string(magic + 4) + ", is of type " +
           std::to_string(type & 0x7F) + ", where its stream information must come first";
  if (metadata.damaged)
    return "its metadata is damaged";
  if (metadata.audioStart == 0)
    return "its metadata is cut short";
  // A stream of no frames ends with its metadata; one its writer could not go back to count
  // may too.
  if (metadata.audioStart == length && metadata.frames > 0)
    return "it is cut short before its first audio frame";
  // A rate of 0 in the stream information leaves it to the frames.
  SFlacFrameHeader header;
  if (metadata.streamInfoAt != 0 && metadata.rate == 0 && ReadFirstFrameHeader(fd, length, metadata, header) &&
      header.rate == 0)
    return "it gives no sample rate, neither in its stream information nor in its first frame";
  return {};
}

} // namespace WavelornHost
