#include "DecoderRoom.h"

#include "ByteOrder.h"
#include "FlacMetadata.h"
#include "MpegStream.h"
#include "Output/EncoderRoom.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace WavelornHost {

namespace {

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

// What the library and a decoder take to open a file of small headers: well under this, checked.
constexpr std::size_t kDecoderRoom = kMegabyte;

// Measured, the peak beside what was taken before, for each byte of the headers: FLAC's decoder
// holds a comment block once and the library its tags again (2 bytes); the Vorbis decoder holds
// the comment packet, its comments apart, and the library its tags (3 bytes); the MPEG decoder
// an ID3v2 tag once and the library its text again (2 bytes). Twice that.
constexpr std::size_t kFlacBytesPerByte = 4;
constexpr std::size_t kOggBytesPerByte = 6;
constexpr std::size_t kId3BytesPerByte = 4;

// The pages read for an Ogg stream's header packets: a comment packet of 16 MB at the most.
constexpr int kMostHeaderPages = 256 + 16;

// The sum of a FLAC stream's metadata blocks, from its magic at at: each a byte of its type and
// a flag for the last, and 24 bits of its length.
std::uint64_t FlacMetadata(int fd, std::uint64_t at, std::uint64_t length)
{
  SFlacMetadata metadata;
  return ReadFlacMetadata(fd, at, length, metadata) ? metadata.bytes : 0;
}

// The sum of the header packets of an Ogg file's first stream: three of Vorbis, two of Opus
// (the comment packet the second of each), as the segment tables of its pages give their sizes.
std::uint64_t OggHeaders(int fd, std::uint64_t length)
{
  unsigned char page[27 + 255];
  if (length < 27 || ::pread(fd, page, 27, 0) != 27 || std::memcmp(page, "OggS", 4) != 0)
    return 0;
  const std::uint64_t serial = BigEndian(page + 14, 4);
  int headers = 0;
  int packets = 0;
  std::uint64_t packet = 0;
  std::uint64_t sum = 0;
  std::uint64_t at = 0;
  for (int pages = 0; pages < kMostHeaderPages && (headers == 0 || packets < headers); ++pages)
  {
    if (at + 27 > length || ::pread(fd, page, 27, static_cast<off_t>(at)) != 27 || std::memcmp(page, "OggS", 4) != 0)
      break;
    const int segments = page[26];
    if (::pread(fd, page + 27, static_cast<std::size_t>(segments), static_cast<off_t>(at + 27)) != segments)
      break;
    std::uint64_t body = 0;
    for (int n = 0; n < segments; ++n)
      body += page[27 + n];
    // The first packet names the codec, and so how many header packets follow it.
    if (pages == 0)
    {
      unsigned char codec[8] = {};
      if (::pread(fd, codec, sizeof codec, static_cast<off_t>(at + 27 + segments)) != sizeof codec)
        break;
      headers = std::memcmp(codec, "\x01vorbis", 7) == 0 ? 3 : std::memcmp(codec, "OpusHead", 8) == 0 ? 2 : 0;
      if (headers == 0)
        break;
    }
    // Pages of streams multiplexed with it hold none of its headers.
    if (BigEndian(page + 14, 4) == serial)
      for (int n = 0; n < segments && packets < headers; ++n)
      {
        packet += page[27 + n];
        if (page[27 + n] == 255)
          continue;
        sum += packet;
        packet = 0;
        ++packets;
      }
    at += 27 + static_cast<std::uint64_t>(segments) + body;
  }
  // A packet the pages read do not end counts as far as it goes.
  return sum + packet;
}

} // namespace

SDecoderHeaders ReadDecoderHeaders(int fd, std::uint64_t length)
{
  SDecoderHeaders headers;
  headers.id3Tag = Id3TagBytes(fd, 0, length);
  // The library looks past an ID3v2 tag for any type; a FLAC stream may follow one.
  headers.flacMetadata = FlacMetadata(fd, headers.id3Tag, length);
  if (headers.flacMetadata == 0 && headers.id3Tag == 0)
    headers.oggHeaders = OggHeaders(fd, length);
  return headers;
}

std::size_t DecoderRoom(const SDecoderHeaders& headers)
{
  return kDecoderRoom + static_cast<std::size_t>(headers.flacMetadata) * kFlacBytesPerByte +
         static_cast<std::size_t>(headers.oggHeaders) * kOggBytesPerByte +
         static_cast<std::size_t>(headers.id3Tag) * kId3BytesPerByte;
}

void EnsureDecoderRoom(int fd, std::uint64_t length)
{
  if (!HasRoom(DecoderRoom(ReadDecoderHeaders(fd, length))))
    throw std::bad_alloc();
}

} // namespace WavelornHost
