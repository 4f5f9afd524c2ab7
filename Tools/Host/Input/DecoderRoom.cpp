#include "DecoderRoom.h"

#include "FlacMetadata.h"
#include "MpegStream.h"
#include "OggStreams.h"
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


// The sum of a FLAC stream's metadata blocks, from its magic at at: each a byte of its type and
// a flag for the last, and 24 bits of its length.
std::uint64_t FlacMetadata(int fd, std::uint64_t at, std::uint64_t length)
{
  SFlacMetadata metadata;
  return ReadFlacMetadata(fd, at, length, metadata) ? metadata.bytes : 0;
}

// The sum of the header packets of an Ogg file's first stream (see ReadOggHeaders).
std::uint64_t OggHeaders(int fd, std::uint64_t length)
{
  std::uint64_t sum = 0;
  for (const std::vector<SByteRange>& packet : ReadOggHeaders(fd, length).packets)
    for (const SByteRange& range : packet)
      sum += range.bytes;
  return sum;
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
