#include "CountedAudio.h"

#include "ByteOrder.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace WavelornHost {

namespace {

// The most a count read here is taken for: larger ones are no file's.
constexpr std::uint64_t kMostFrames = std::uint64_t{1} << 48;

std::int64_t Frames(std::uint64_t frames)
{
  return frames <= kMostFrames ? static_cast<std::int64_t>(frames) : -1;
}

// count bytes from at, fewer where the file ends first.
std::string ReadBytes(int fd, std::uint64_t at, std::size_t count)
{
  std::string bytes(count, '\0');
  const ssize_t got = ::pread(fd, bytes.data(), count, static_cast<off_t>(at));
  bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return bytes;
}

const unsigned char* Raw(const std::string& bytes, std::size_t at = 0)
{
  return reinterpret_cast<const unsigned char*>(bytes.data()) + at;
}

// NIST SPHERE: a text header whose sample_count gives the frames.
std::int64_t NistFrames(int fd)
{
  const std::string header = ReadBytes(fd, 0, 1024);
  const char* const kField = "\nsample_count -i ";
  const std::size_t at = header.find(kField);
  if (at == std::string::npos)
    return -1;
  std::uint64_t frames = 0;
  std::size_t digits = 0;
  for (std::size_t n = at + std::strlen(kField); n < header.size() && header[n] >= '0' && header[n] <= '9' && digits < 15;
       ++n, ++digits)
    frames = frames * 10 + static_cast<std::uint64_t>(header[n] - '0');
  return digits > 0 ? Frames(frames) : -1;
}

// Creative Voice: the audio's first block, after the header whose size its bytes 20 and 21 give:
// its type, then its size in three bytes; 8-bit audio (type 1) after two bytes of its format, any
// other (type 9) after twelve.
std::int64_t VocFrames(int fd, std::uint64_t frameBytes)
{
  const std::string header = ReadBytes(fd, 20, 2);
  if (header.size() != 2 || frameBytes == 0)
    return -1;
  const std::string block = ReadBytes(fd, LittleEndian(Raw(header), 2), 4);
  if (block.size() != 4)
    return -1;
  const std::uint64_t size = LittleEndian(Raw(block, 1), 3);
  const std::uint64_t format = block[0] == 1 ? 2 : block[0] == 9 ? 12 : 0;
  if (format == 0 || size < format)
    return -1;
  return Frames((size - format) / frameBytes);
}

// MAT4: variables one after another, each a header of five numbers (type, rows, columns,
// imaginary, name length), its name and its values; the audio is the variable of more than one
// value (the rate's has one), a row to a channel. The type's digits tell the byte order and
// the bytes of a value.
std::int64_t Mat4Frames(int fd, std::uint64_t fileSize)
{
  static const std::uint64_t kValueBytes[] = {8, 4, 4, 2, 2, 1};
  const std::string first = ReadBytes(fd, 0, 4);
  if (first.size() != 4)
    return -1;
  const bool big = LittleEndian(Raw(first), 4) > 4052;
  std::uint64_t at = 0;
  for (int variable = 0; variable < 8 && at < fileSize; ++variable)
  {
    const std::string header = ReadBytes(fd, at, 20);
    if (header.size() != 20)
      return -1;
    const auto number = [&](std::size_t n) {
      return big ? BigEndian(Raw(header, 4 * n), 4) : LittleEndian(Raw(header, 4 * n), 4);
    };
    const std::uint64_t type = number(0) % 1000;
    const std::uint64_t rows = number(1);
    const std::uint64_t columns = number(2);
    if (type / 10 % 10 > 5 || type % 10 != 0)
      return -1;
    if (rows * columns > 1)
      return Frames(columns);
    const std::uint64_t values = rows * columns * (number(3) != 0 ? 2 : 1);
    at += 20 + number(4) + values * kValueBytes[type / 10 % 10];
  }
  return -1;
}

// MAT5: elements after a header of 128 bytes that ends with its byte order ("IM", little-endian):
// each a type and a size, padded to 8 bytes. The audio is the matrix (type 14) of more than one
// value, whose dimensions (rows, a channel each, and columns) follow its flags.
std::int64_t Mat5Frames(int fd, std::uint64_t fileSize)
{
  const std::string order = ReadBytes(fd, 126, 2);
  if (order.size() != 2)
    return -1;
  const bool big = order == "MI";
  const auto number = [big](const std::string& bytes, std::size_t at) {
    return big ? BigEndian(Raw(bytes, at), 4) : LittleEndian(Raw(bytes, at), 4);
  };
  std::uint64_t at = 128;
  for (int element = 0; element < 8 && at < fileSize; ++element)
  {
    const std::string header = ReadBytes(fd, at, 40);
    if (header.size() != 40)
      return -1;
    const std::uint64_t size = number(header, 4);
    if (number(header, 0) == 14 && number(header, 24) == 5 && number(header, 28) == 8)
    {
      const std::uint64_t rows = number(header, 32);
      const std::uint64_t columns = number(header, 36);
      if (rows * columns > 1)
        return Frames(columns);
    }
    at += 8 + ((size + 7) & ~std::uint64_t{7});
  }
  return -1;
}

// A MIDI sample dump: a header of 21 bytes (its bits at 6, its period at 7, its length in samples
// at 10, seven bits to a byte, least significant first), then packets of 127 bytes, each of 120 bytes of samples
// of as many bytes of seven bits as they need. The frames of whole packets are held.
SCountedAudio SdsAudio(int fd, std::uint64_t fileSize)
{
  SCountedAudio audio;
  const std::string header = ReadBytes(fd, 0, 21);
  if (header.size() != 21)
    return audio;
  const std::uint64_t bits = Raw(header)[6];
  const std::uint64_t counted = std::uint64_t{Raw(header)[10]} | std::uint64_t{Raw(header)[11]} << 7 |
                                std::uint64_t{Raw(header)[12]} << 14;
  if (bits < 8 || bits > 28)
    return audio;
  audio.blocksFrom = 21;
  audio.blockBytes = 127;
  audio.blockFrames = 120 / ((bits + 6) / 7);
  audio.counted = static_cast<std::int64_t>(counted);
  audio.held = static_cast<std::int64_t>(std::min(counted, WholeBlockFrames(audio, fileSize)));
  return audio;
}

// PARIS: audio after a header of 2048 bytes, counted by nothing; its 24-bit samples in blocks of
// 10 frames, 32 bytes to a channel.
SCountedAudio PafAudio(std::uint64_t fileSize, int format, int channels, std::uint64_t frameBytes)
{
  constexpr std::uint64_t kHeader = 2048;
  SCountedAudio audio;
  const std::uint64_t bytes = fileSize > kHeader ? fileSize - kHeader : 0;
  if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24)
  {
    audio.blocksFrom = kHeader;
    audio.blockBytes = 32 * static_cast<std::uint64_t>(channels);
    audio.blockFrames = 10;
    audio.held = static_cast<std::int64_t>(WholeBlockFrames(audio, fileSize));
    audio.endsInside = bytes % audio.blockBytes != 0;
  }
  else if (frameBytes > 0)
    audio.endsInside = bytes % frameBytes != 0;
  return audio;
}

} // namespace

std::uint64_t WholeBlockFrames(const SCountedAudio& audio, std::uint64_t end)
{
  if (audio.blockBytes == 0)
    return 0;
  return (end - std::min(end, audio.blocksFrom)) / audio.blockBytes * audio.blockFrames;
}

SCountedAudio CountAudio(int fd, std::uint64_t fileSize, int format, int channels, std::uint64_t frameBytes)
{
  SCountedAudio audio;
  if (channels < 1)
    return audio;
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_NIST:
    audio.counted = NistFrames(fd);
    break;
  case SF_FORMAT_VOC:
    audio.counted = VocFrames(fd, frameBytes);
    break;
  case SF_FORMAT_AVR: {
    // Its frames at 26, after the magic, name, channels, bits, sign, loop, note and rate.
    const std::string size = ReadBytes(fd, 26, 4);
    audio.counted = size.size() == 4 ? static_cast<std::int64_t>(BigEndian(Raw(size), 4)) : -1;
    break;
  }
  case SF_FORMAT_MAT4:
    audio.counted = Mat4Frames(fd, fileSize);
    break;
  case SF_FORMAT_MAT5:
    audio.counted = Mat5Frames(fd, fileSize);
    break;
  case SF_FORMAT_MPC2K: {
    // Its frames at 30, after the magic, name, level, tune, channels, start and loop end.
    const std::string size = ReadBytes(fd, 30, 4);
    audio.counted = size.size() == 4 ? static_cast<std::int64_t>(LittleEndian(Raw(size), 4)) : -1;
    break;
  }
  case SF_FORMAT_WVE: {
    // Its samples at 18, after the magic and version.
    const std::string size = ReadBytes(fd, 18, 4);
    audio.counted = size.size() == 4 ? static_cast<std::int64_t>(BigEndian(Raw(size), 4)) : -1;
    break;
  }
  case SF_FORMAT_RAW:
    // GSM 6.10 without a header, in blocks of 33 bytes and 160 frames.
    if ((format & SF_FORMAT_SUBMASK) == SF_FORMAT_GSM610)
    {
      audio.blockBytes = 33;
      audio.blockFrames = 160;
      audio.held = static_cast<std::int64_t>(WholeBlockFrames(audio, fileSize));
      audio.endsInside = fileSize % 33 != 0;
    }
    break;
  case SF_FORMAT_SDS:
    return SdsAudio(fd, fileSize);
  case SF_FORMAT_PAF:
    return PafAudio(fileSize, format, channels, frameBytes);
  default:
    break;
  }
  return audio;
}

} // namespace WavelornHost
