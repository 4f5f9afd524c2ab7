#include "FlacMetadata.h"

#include "ByteOrder.h"
#include "MpegStream.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace WavelornHost {

namespace {

// The stream information block's body: block sizes, frame sizes, then the rate, channels, bits
// and 36 bits of the frames' count.
constexpr std::uint64_t kStreamInfoBytes = 34;

} // namespace

bool ReadFlacMetadata(int fd, std::uint64_t at, std::uint64_t length, SFlacMetadata& metadata)
{
  metadata = SFlacMetadata{};
  unsigned char bytes[kStreamInfoBytes];
  if (at + 4 > length || ::pread(fd, bytes, 4, static_cast<off_t>(at)) != 4 || std::memcmp(bytes, "fLaC", 4) != 0)
    return false;
  at += 4;
  // Each block starts with a byte of its type and a flag for the last, and 24 bits of its length.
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
    if (streamInfo && size >= kStreamInfoBytes && at + 4 + kStreamInfoBytes <= length &&
        ::pread(fd, bytes, kStreamInfoBytes, static_cast<off_t>(at + 4)) == kStreamInfoBytes)
      metadata.frames = (bytes[13] & 0x0Fu) * (std::uint64_t{1} << 32) + BigEndian(bytes + 14, 4);
    at += 4 + size;
    if (last)
    {
      metadata.audioStart = at <= length ? at : 0;
      break;
    }
  }
  return true;
}

std::string FlacStartFault(int fd, std::uint64_t length)
{
  // Some taggers put an ID3v2 tag before the stream, which the library looks past.
  SFlacMetadata metadata;
  if (!ReadFlacMetadata(fd, Id3TagBytes(fd, 0, length), length, metadata))
    return {};
  if (metadata.damaged)
    return "its metadata is damaged";
  if (metadata.audioStart == 0)
    return "its metadata is cut short";
  // A stream of no frames ends with its metadata; one its writer could not go back to count
  // may too.
  if (metadata.audioStart == length && metadata.frames > 0)
    return "it is cut short before its first audio frame";
  return {};
}

} // namespace WavelornHost
