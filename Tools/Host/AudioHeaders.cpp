#include "AudioHeaders.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace WavelornHost {

namespace {

std::uint32_t LittleEndian(const unsigned char* bytes, int count)
{
  std::uint32_t value = 0;
  for (int n = count - 1; n >= 0; --n)
    value = value << 8 | bytes[n];
  return value;
}

std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
  std::uint64_t value = 0;
  for (int n = 0; n < count; ++n)
    value = value << 8 | bytes[n];
  return value;
}

std::uint32_t BigEndian(const unsigned char* bytes)
{
  return static_cast<std::uint32_t>(BigEndian(bytes, 4));
}

// An IEEE double stored big-endian (CAF).
double BigEndianDouble(const unsigned char* bytes)
{
  const std::uint64_t bits = BigEndian(bytes, 8);
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An 80-bit extended float (AIFF): sign, 15-bit exponent, 64-bit mantissa with its integer bit.
double ExtendedFloat(const unsigned char* bytes)
{
  const int exponent = (bytes[0] & 0x7F) << 8 | bytes[1];
  const std::uint64_t mantissa = BigEndian(bytes + 2, 8);
  double value = 0.0;
  if (exponent == 0x7FFF)
    value = (mantissa << 1) == 0 ? std::numeric_limits<double>::infinity() : std::numeric_limits<double>::quiet_NaN();
  else
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  return (bytes[0] & 0x80) != 0 ? -value : value;
}

int ClampedChannels(std::uint64_t channels)
{
  return static_cast<int>(std::min<std::uint64_t>(channels, std::numeric_limits<int>::max()));
}

// The audio's chunk, its header from at to whole and its audio announced to end there.
void NoteAudioChunk(SDeclaredFormat& format, std::uint64_t at, std::uint64_t whole, std::uint64_t end)
{
  format.audioStart = at + whole;
  format.audioBytes = end > at + whole ? end - (at + whole) : 0;
  if (at + whole > format.fileSize)
    format.audio = EAudioChunk::kCut;
  else
    format.audio = end > format.fileSize ? EAudioChunk::kShort : EAudioChunk::kWhole;
}

// A chunk header that the file's end cuts: the audio's chunk never starts.
bool EndsAt(SDeclaredFormat& format, off_t at, ssize_t got, ssize_t wanted)
{
  if (got != wanted && got >= 0 && format.audio == EAudioChunk::kUnknown &&
      static_cast<std::uint64_t>(at) + static_cast<std::uint64_t>(wanted) > format.fileSize)
    format.audio = EAudioChunk::kCut;
  return got != wanted;
}

// The block of a block-coded WAVE format (IMA and MS ADPCM, GSM 6.10) from its format chunk's
// body at at: its bytes, and its frames as the extension tells them.
void ReadBlockSize(int fd, off_t at, std::uint32_t size, std::uint32_t tag, SDeclaredFormat& format)
{
  constexpr std::uint32_t kMsAdpcm = 0x0002;
  constexpr std::uint32_t kImaAdpcm = 0x0011;
  constexpr std::uint32_t kGsm610 = 0x0031;
  unsigned char bytes[20];
  if ((tag != kMsAdpcm && tag != kImaAdpcm && tag != kGsm610) || size < 20 || ::pread(fd, bytes, 20, at) != 20)
    return;
  format.blockBytes = LittleEndian(bytes + 12, 2);
  format.blockFrames = LittleEndian(bytes + 18, 2);
}

// The format chunk of a RIFF, RF64 or BW64 WAVE file, and where its data chunk starts; false when
// the chunks do not lead to the format.
bool ReadWaveFormat(int fd, SDeclaredFormat& format)
{
  off_t at = 12;
  unsigned char bytes[16];
  bool found = false;
  bool longSizes = false;
  std::uint64_t longDataSize = 0;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown); ++chunk)
  {
    if (EndsAt(format, at, ::pread(fd, bytes, 8, at), 8))
      break;
    const std::uint32_t size = LittleEndian(bytes + 4, 4);
    if (std::memcmp(bytes, "fmt ", 4) == 0)
    {
      // The format tag, the channels, the rate; the block's bytes; the block's frames, where
      // the format's extension tells them.
      if (size < 8 || EndsAt(format, at + 8, ::pread(fd, bytes, 8, at + 8), 8))
        break;
      format.container = SF_FORMAT_WAV;
      format.channels = static_cast<int>(LittleEndian(bytes + 2, 2));
      format.rate = LittleEndian(bytes + 4, 4);
      ReadBlockSize(fd, at + 8, size, LittleEndian(bytes, 2), format);
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      found = true;
    }
    else if (std::memcmp(bytes, "ds64", 4) == 0 && size >= 16 && ::pread(fd, bytes, 16, at + 8) == 16)
    {
      // RF64's sizes beyond 32 bits: the file's, then the data's.
      longDataSize = static_cast<std::uint64_t>(LittleEndian(bytes + 12, 4)) << 32 | LittleEndian(bytes + 8, 4);
      longSizes = true;
    }
    else if (std::memcmp(bytes, "fact", 4) == 0 && size >= 4 && ::pread(fd, bytes, 4, at + 8) == 4)
    {
      format.factFrames = LittleEndian(bytes, 4);
    }
    else if (std::memcmp(bytes, "data", 4) == 0)
    {
      const std::uint64_t dataSize = size == 0xFFFFFFFFu && longSizes ? longDataSize : size;
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 8, static_cast<std::uint64_t>(at) + 8 + dataSize);
    }
    at += 8 + static_cast<off_t>(size) + (size & 1);
  }
  return found;
}

// The format chunk of a Wave64 file: WAVE's, under GUIDs and 64-bit sizes that count the
// chunk's header, each chunk on an 8-byte boundary.
bool ReadWave64Format(int fd, SDeclaredFormat& format)
{
  static const unsigned char kWaveGuid[16] = {'w',  'a',  'v',  'e',  0xF3, 0xAC, 0xD3, 0x11,
                                              0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  static const unsigned char kFormatGuid[16] = {'f',  'm',  't',  ' ',  0xF3, 0xAC, 0xD3, 0x11,
                                                0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  static const unsigned char kDataGuid[16] = {'d',  'a',  't',  'a',  0xF3, 0xAC, 0xD3, 0x11,
                                              0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  off_t at = 40;
  unsigned char bytes[24];
  if (EndsAt(format, 24, ::pread(fd, bytes, 16, 24), 16) || std::memcmp(bytes, kWaveGuid, 16) != 0)
    return false;
  bool found = false;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown); ++chunk)
  {
    if (EndsAt(format, at, ::pread(fd, bytes, 24, at), 24))
      break;
    const std::uint64_t size =
        static_cast<std::uint64_t>(LittleEndian(bytes + 20, 4)) << 32 | LittleEndian(bytes + 16, 4);
    if (std::memcmp(bytes, kFormatGuid, 16) == 0)
    {
      if (size < 24 + 8 || EndsAt(format, at + 24, ::pread(fd, bytes, 8, at + 24), 8))
        break;
      format.container = SF_FORMAT_W64;
      format.channels = static_cast<int>(LittleEndian(bytes + 2, 2));
      format.rate = LittleEndian(bytes + 4, 4);
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      found = true;
    }
    else if (std::memcmp(bytes, kDataGuid, 16) == 0)
    {
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 24, static_cast<std::uint64_t>(at) + size);
    }
    if (size < 24 || size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() / 2))
      break;
    at += static_cast<off_t>((size + 7) & ~std::uint64_t{7});
  }
  return found;
}

// The COMM chunk of an AIFF or AIFF-C file: the channels, the frames, the sample size, the rate;
// and where its SSND chunk starts.
bool ReadAiffFormat(int fd, SDeclaredFormat& format)
{
  off_t at = 12;
  unsigned char bytes[18];
  bool found = false;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown); ++chunk)
  {
    if (EndsAt(format, at, ::pread(fd, bytes, 8, at), 8))
      break;
    const std::uint32_t size = BigEndian(bytes + 4);
    if (std::memcmp(bytes, "COMM", 4) == 0)
    {
      if (size < 18 || EndsAt(format, at + 8, ::pread(fd, bytes, 18, at + 8), 18))
        break;
      format.container = SF_FORMAT_AIFF;
      format.channels = static_cast<int>(BigEndian(bytes, 2));
      format.rate = ExtendedFloat(bytes + 8);
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      found = true;
    }
    else if (std::memcmp(bytes, "SSND", 4) == 0)
    {
      // The chunk's header, then the audio's offset and block size.
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 16, static_cast<std::uint64_t>(at) + 8 + size);
    }
    at += 8 + static_cast<off_t>(size) + (size & 1);
  }
  return found;
}

// The 'desc' chunk of a CAF file: the rate as a double, the format, its flags, the bytes per
// packet, the frames per packet, the channels; and where its data chunk starts.
bool ReadCafFormat(int fd, SDeclaredFormat& format)
{
  off_t at = 8;
  unsigned char bytes[28];
  bool found = false;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown); ++chunk)
  {
    if (EndsAt(format, at, ::pread(fd, bytes, 12, at), 12))
      break;
    const std::uint64_t size = BigEndian(bytes + 4, 8);
    if (std::memcmp(bytes, "desc", 4) == 0)
    {
      if (size < 28 || EndsAt(format, at + 12, ::pread(fd, bytes, 28, at + 12), 28))
        break;
      format.container = SF_FORMAT_CAF;
      format.rate = BigEndianDouble(bytes);
      format.channels = ClampedChannels(BigEndian(bytes + 24));
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      found = true;
    }
    else if (std::memcmp(bytes, "data", 4) == 0)
    {
      // The chunk's header, then its edit count; a size of -1 runs to the file's end.
      const std::uint64_t end = size == ~std::uint64_t{0} ? 0 : static_cast<std::uint64_t>(at) + 12 + size;
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 16, end);
      format.cafSizeAt = static_cast<std::uint64_t>(at) + 4;
      if (size == ~std::uint64_t{0} && format.audio == EAudioChunk::kWhole)
        format.audio = EAudioChunk::kUnsized;
    }
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() / 2))
      break;
    at += 12 + static_cast<off_t>(size);
  }
  return found;
}

// The header of an AU file (either byte order): the offset of the audio, its size, its
// encoding, the rate, the channels.
bool ReadAuFormat(const unsigned char* bytes, bool big, SDeclaredFormat& format)
{
  const auto field = [&](int at) { return big ? BigEndian(bytes + at) : LittleEndian(bytes + at, 4); };
  format.container = SF_FORMAT_AU;
  if (format.fileSize < 24)
  {
    format.audio = EAudioChunk::kCut;
    return false;
  }
  format.rate = field(16);
  format.channels = ClampedChannels(field(20));
  format.auOffset = field(4);
  format.auSize = field(8);
  format.audioStart = format.auOffset;
  format.audioBytes = format.auSize;
  if (format.auOffset < 24 || format.auOffset > format.fileSize)
    format.audio = EAudioChunk::kCut;
  else if (format.auSize == 0xFFFFFFFFu)
    format.audio = EAudioChunk::kUnsized;
  else
    format.audio = format.auOffset + format.auSize > format.fileSize ? EAudioChunk::kShort : EAudioChunk::kWhole;
  return true;
}

} // namespace

bool ReadDeclaredFormat(int fd, std::uint64_t fileSize, SDeclaredFormat& format)
{
  unsigned char bytes[24] = {};
  format.fileSize = fileSize;
  const ssize_t got = ::pread(fd, bytes, 24, 0);
  if (got <= 0)
    return false;
  const auto is = [&bytes](const char* magic, int at = 0) { return std::memcmp(bytes + at, magic, 4) == 0; };
  // The start of an AU's magic, which libsndfile takes by the name for audio without a header.
  if (got < 4)
  {
    const auto size = static_cast<std::size_t>(got);
    if (std::memcmp(bytes, ".snd", size) == 0 || std::memcmp(bytes, "dns.", size) == 0)
      format.audio = EAudioChunk::kCut;
    return false;
  }
  const bool big = is(".snd");
  if (big || is("dns."))
    return ReadAuFormat(bytes, big, format);
  const bool wave = is("WAVE", 8) && (is("RIFF") || is("RF64") || is("BW64"));
  const bool aiff = is("FORM") && (is("AIFF", 8) || is("AIFC", 8));
  // The magic and the first chunk's header at the least; FLAC's stream information block.
  const bool known = is("RIFF") || is("RF64") || is("BW64") || is("riff") || is("FORM") || is("caff");
  if ((known && got < 20) || (is("fLaC") && format.fileSize < 42))
  {
    format.audio = EAudioChunk::kCut;
    return false;
  }
  if (wave)
    return ReadWaveFormat(fd, format);
  if (is("riff"))
    return ReadWave64Format(fd, format);
  if (aiff)
    return ReadAiffFormat(fd, format);
  if (is("caff"))
    return ReadCafFormat(fd, format);
  return false;
}

std::uint64_t DataFrames(const SDeclaredFormat& format)
{
  if (format.container != SF_FORMAT_WAV || format.blockBytes == 0 || format.blockFrames == 0)
    return 0;
  // A data chunk given no size holds what the file does after its start.
  std::uint64_t bytes = format.audioBytes;
  if (bytes == 0 && format.fileSize > format.audioStart)
    bytes = format.fileSize - format.audioStart;
  return (bytes + format.blockBytes - 1) / format.blockBytes * format.blockFrames;
}

bool IsFactInLastBlock(const SDeclaredFormat& format)
{
  const std::uint64_t frames = DataFrames(format);
  return format.factFrames + format.blockFrames > frames && format.factFrames <= frames;
}

bool IsLibraryRate(double rate)
{
  return rate >= 1.0 && rate <= static_cast<double>(std::numeric_limits<int>::max());
}

bool IsAuSizeMisread(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_AU &&
         (format.audio == EAudioChunk::kShort || format.audio == EAudioChunk::kWhole) &&
         format.auOffset + format.auSize > static_cast<std::uint64_t>(std::numeric_limits<int>::max());
}

bool IsCafSizeOpenOrPastEnd(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_CAF && format.cafSizeAt != 0 &&
         (format.audio == EAudioChunk::kShort || format.audio == EAudioChunk::kUnsized);
}

std::uint64_t ShownLength(const SDeclaredFormat& format)
{
  if (format.audio != EAudioChunk::kWhole || format.audioBytes == 0 || format.formatAfterAudio)
    return format.fileSize;
  return format.audioStart + format.audioBytes;
}

} // namespace WavelornHost
