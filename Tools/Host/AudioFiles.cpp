#include "AudioFiles.h"

#include "InputStream.h"
#include "InputText.h"

#include "Zentu/System/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>
#include <utility>

namespace WavelornHost {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string LowerExtension(const std::string& path)
{
  const std::string::size_type dot = path.find_last_of('.');
  const std::string::size_type slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

} // namespace

int ContainerOf(const std::string& path)
{
  const std::string extension = LowerExtension(path);
  if (extension == "wav")
    return SF_FORMAT_WAV;
  if (extension == "flac")
    return SF_FORMAT_FLAC;
  if (extension == "aiff" || extension == "aif")
    return SF_FORMAT_AIFF;
  if (extension == "ogg")
    return SF_FORMAT_OGG;
  if (extension == "au")
    return SF_FORMAT_AU;
  if (extension == "caf")
    return SF_FORMAT_CAF;
  return 0;
}

namespace {

int FallbackSubtype(int container)
{
  switch (container)
  {
  case SF_FORMAT_FLAC:
    return SF_FORMAT_PCM_16;
  case SF_FORMAT_OGG:
    return SF_FORMAT_VORBIS;
  default:
    return SF_FORMAT_FLOAT;
  }
}

// The audio library's message without its "Error : " and its full stop.
std::string Reason(const char* message)
{
  std::string reason = message != nullptr ? message : "unknown reason";
  for (const char* prefix : {"Error : ", "System error : ", "Internal error : "})
    if (reason.rfind(prefix, 0) == 0)
      reason.erase(0, std::strlen(prefix));
  if (!reason.empty() && reason.back() == '.')
    reason.pop_back();
  return reason;
}

// A file that takes what is written and keeps nothing, for trying an encoder.
class CDiscardedFile
{
public:
  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static sf_count_t Length(void* self) { return static_cast<CDiscardedFile*>(self)->m_length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    auto& file = *static_cast<CDiscardedFile*>(self);
    file.m_position = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.m_position : file.m_length) + offset;
    return file.m_position;
  }
  static sf_count_t Read(void*, sf_count_t, void*) { return 0; }
  static sf_count_t Write(const void*, sf_count_t count, void* self)
  {
    auto& file = *static_cast<CDiscardedFile*>(self);
    file.m_position += count;
    file.m_length = std::max(file.m_length, file.m_position);
    return count;
  }
  static sf_count_t Tell(void* self) { return static_cast<CDiscardedFile*>(self)->m_position; }

  sf_count_t m_position = 0;
  sf_count_t m_length = 0;
};

// Some encoders refuse a format only when the first frame reaches them (FLAC a sample rate its
// frames cannot name, Vorbis one it has no mode for): one frame of silence is encoded first.
bool TryEncoding(SF_INFO info, std::string& reason)
{
  CDiscardedFile discarded;
  SNDFILE* file = sf_open_virtual(&discarded.io, SFM_WRITE, &info, &discarded);
  if (file == nullptr)
  {
    reason = Reason(sf_strerror(nullptr));
    return false;
  }
  const std::vector<float> silence(static_cast<std::size_t>(info.channels), 0.0f);
  const bool written = sf_writef_float(file, silence.data(), 1) == 1 && sf_error(file) == SF_ERR_NO_ERROR;
  if (!written)
    reason = Reason(sf_strerror(file));
  sf_close(file);
  return written;
}

} // namespace

// The output's descriptor, written by the audio library through it (a regular file) or on its
// own (a stream). The library's own messages lose the system's reason of a failed write ("No
// Error" from FLAC, nothing from Vorbis): this keeps it.
class CSinkFile
{
public:
  explicit CSinkFile(int fd) : m_fd(fd) {}
  ~CSinkFile() { Close(); }
  CSinkFile(const CSinkFile&) = delete;
  CSinkFile& operator=(const CSinkFile&) = delete;

  // False with the errno value in the failure when the close failed.
  bool Close()
  {
    if (m_fd >= 0 && ::close(m_fd) != 0)
      Note(errno);
    m_fd = -1;
    return m_failure == 0;
  }
  // The errno value of the first failed write, seek or close; 0 when none.
  int GetFailure() const { return m_failure; }

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static CSinkFile& Of(void* self) { return *static_cast<CSinkFile*>(self); }
  void Note(int error)
  {
    if (m_failure == 0)
      m_failure = error;
  }
  static sf_count_t Length(void* self)
  {
    struct stat status
    {
    };
    return ::fstat(Of(self).m_fd, &status) == 0 ? status.st_size : -1;
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    const off_t position = ::lseek(Of(self).m_fd, offset, whence);
    if (position < 0)
      Of(self).Note(errno);
    return position;
  }
  static sf_count_t Read(void* data, sf_count_t count, void* self)
  {
    const ssize_t got = ::read(Of(self).m_fd, data, static_cast<std::size_t>(count));
    return got < 0 ? 0 : got;
  }
  // A failed write is noted, nothing more is written, and the library is told all was: the sink
  // asks for the note after each call. Told that its header could not be written, the Ogg writer
  // starts its encoder anew when closed and loses the first one.
  static sf_count_t Write(const void* data, sf_count_t count, void* self)
  {
    if (Of(self).m_failure == 0)
      Of(self).Note(Zentu::System::WriteAll(Of(self).m_fd, data, static_cast<std::size_t>(count)));
    return count;
  }
  static sf_count_t Tell(void* self) { return ::lseek(Of(self).m_fd, 0, SEEK_CUR); }

  int m_fd;
  int m_failure = 0;
};

int WrittenSubtype(int sourceFormat)
{
  const int subtype = sourceFormat & SF_FORMAT_SUBMASK;
  return subtype == SF_FORMAT_DOUBLE ? SF_FORMAT_FLOAT : subtype;
}

std::string RatePhrase(double rate)
{
  if (std::isnan(rate))
    return "no valid sample rate (its header holds NaN, not a number)";
  if (std::isinf(rate))
    return rate > 0 ? "no valid sample rate (its header holds infinity)"
                    : "no valid sample rate (its header holds minus infinity)";
  // Whole rates in full, as a header holds them; others as short as they read back.
  char digits[64];
  const bool whole = rate == std::trunc(rate) && std::fabs(rate) < 1e15;
  const auto written = whole ? std::to_chars(digits, digits + sizeof digits, rate + 0.0, std::chars_format::fixed)
                             : std::to_chars(digits, digits + sizeof digits, rate);
  return "a sample rate of " + std::string(digits, written.ptr) + " Hz";
}

std::string ReadFailure(const std::string& what, const IAudioSource& source)
{
  const std::string reason = source.GetReadError();
  return "cannot read " + what + (reason.empty() ? "" : ": " + reason);
}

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

// Where the audio of a file starts, as far as its header tells.
enum class EAudioChunk
{
  kUnknown, // not a container read here, or its chunks never led to the audio
  kCut,     // the file ends before the header is whole
  kWhole,   // all the audio the header announces is there
  kShort,   // the header announces more audio than the file holds
  kUnsized, // the header leaves the size open (a stream's)
};

// What a file's header declares, read without the audio library.
struct SDeclaredFormat
{
  int container = 0;
  int channels = 0;
  double rate = 0.0;
  EAudioChunk audio = EAudioChunk::kUnknown;
  // The file's size and, for AU, where the audio starts and the size it is given.
  std::uint64_t fileSize = 0;
  std::uint64_t auOffset = 0;
  std::uint32_t auSize = 0;
  // Where the audio starts and the bytes of it the header announces.
  std::uint64_t audioStart = 0;
  std::uint64_t audioBytes = 0;
  // Where a CAF file's data chunk keeps its size.
  std::uint64_t cafSizeAt = 0;
  // The format's chunk comes after the audio's (AIFF allows it).
  bool formatAfterAudio = false;
};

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
      // The format tag, the channels, the rate.
      if (size < 8 || EndsAt(format, at + 8, ::pread(fd, bytes, 8, at + 8), 8))
        break;
      format.container = SF_FORMAT_WAV;
      format.channels = static_cast<int>(LittleEndian(bytes + 2, 2));
      format.rate = LittleEndian(bytes + 4, 4);
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      found = true;
    }
    else if (std::memcmp(bytes, "ds64", 4) == 0 && size >= 16 && ::pread(fd, bytes, 16, at + 8) == 16)
    {
      // RF64's sizes beyond 32 bits: the file's, then the data's.
      longDataSize = static_cast<std::uint64_t>(LittleEndian(bytes + 12, 4)) << 32 | LittleEndian(bytes + 8, 4);
      longSizes = true;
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

// The header of a WAVE file (RIFF, RF64 or BW64), a Wave64, AIFF or CAF file, or an AU file
// (either byte order); false for any other file, or one that ends before its format is told.
// A file too short for the least header of its type is noted as cut, FLAC's among them.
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

// Whether the audio library takes the rate: it counts in a positive int.
bool IsLibraryRate(double rate)
{
  return rate >= 1.0 && rate <= static_cast<double>(std::numeric_limits<int>::max());
}

// The audio library adds an AU file's audio size to its offset in an int: a size near 2 GiB, or
// one it reads as negative, leaves it no frames at all.
bool IsAuSizeMisread(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_AU &&
         (format.audio == EAudioChunk::kShort || format.audio == EAudioChunk::kWhole) &&
         format.auOffset + format.auSize > static_cast<std::uint64_t>(std::numeric_limits<int>::max());
}

} // namespace

// A file as the audio library is shown it: one size field of its header in other words (an AU
// file's audio size left open, as a stream's is; a CAF file's data size as much as the file
// holds), and the file ending where the audio its header announces ends.
class CSourceFile
{
public:
  CSourceFile(int fd, std::uint64_t length, std::uint64_t fieldAt, std::string field)
    : m_fd(fd),
      m_length(static_cast<sf_count_t>(length)),
      m_fieldAt(static_cast<sf_count_t>(fieldAt)),
      m_field(std::move(field))
  {
  }
  CSourceFile(const CSourceFile&) = delete;
  CSourceFile& operator=(const CSourceFile&) = delete;

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static CSourceFile& Of(void* self) { return *static_cast<CSourceFile*>(self); }
  static sf_count_t Length(void* self) { return Of(self).m_length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    CSourceFile& file = Of(self);
    const sf_count_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.m_position : file.m_length;
    if (offset < -from)
      return -1;
    file.m_position = from + offset;
    return file.m_position;
  }
  static sf_count_t Read(void* data, sf_count_t count, void* self)
  {
    CSourceFile& file = Of(self);
    const sf_count_t wanted = std::min(count, std::max<sf_count_t>(file.m_length - file.m_position, 0));
    const ssize_t got = wanted > 0 ? ::pread(file.m_fd, data, static_cast<std::size_t>(wanted), file.m_position) : 0;
    if (got <= 0)
      return 0;
    auto* bytes = static_cast<unsigned char*>(data);
    const sf_count_t fieldEnd = file.m_fieldAt + static_cast<sf_count_t>(file.m_field.size());
    const sf_count_t end = std::min(file.m_position + got, fieldEnd);
    for (sf_count_t at = std::max(file.m_position, file.m_fieldAt); at < end; ++at)
      bytes[at - file.m_position] =
          static_cast<unsigned char>(file.m_field[static_cast<std::size_t>(at - file.m_fieldAt)]);
    file.m_position += got;
    return got;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return Of(self).m_position; }

  int m_fd;
  sf_count_t m_length;
  sf_count_t m_fieldAt;
  std::string m_field;
  sf_count_t m_position = 0;
};

CFileSource::CFileSource() = default;

CFileSource::~CFileSource()
{
  if (m_file != nullptr)
    sf_close(m_file);
  m_io.reset();
  if (m_fd >= 0)
    ::close(m_fd);
}

namespace {

constexpr const char* kCutHeader = "its header is cut short or damaged";

// The bytes of one frame in the library's format; 0 where frames are not of a fixed size.
std::uint64_t FrameBytes(const SF_INFO& info)
{
  std::uint64_t sample = 0;
  switch (info.format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    sample = 1;
    break;
  case SF_FORMAT_PCM_16:
    sample = 2;
    break;
  case SF_FORMAT_PCM_24:
    sample = 3;
    break;
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
    sample = 4;
    break;
  case SF_FORMAT_DOUBLE:
    sample = 8;
    break;
  default:
    return 0;
  }
  return sample * static_cast<std::uint64_t>(std::max(info.channels, 0));
}

// A CAF file whose data chunk runs past the file's end, or to it without a size: the library
// calls both malformed.
bool IsCafSizeOpenOrPastEnd(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_CAF && format.cafSizeAt != 0 &&
         (format.audio == EAudioChunk::kShort || format.audio == EAudioChunk::kUnsized);
}

// Where the library is shown the file ending: where the audio's chunk ends, so that nothing
// after it (a chunk, a file joined on) is read as audio. The whole file where the header gives
// the audio no size (0, from a writer that could not go back to it, or one left open), or
// tells the format only after the audio.
std::uint64_t ShownLength(const SDeclaredFormat& format)
{
  if (format.audio != EAudioChunk::kWhole || format.audioBytes == 0 || format.formatAfterAudio)
    return format.fileSize;
  return format.audioStart + format.audioBytes;
}

// The audio without a header that the library takes by a file's extension alone, as it did when
// it opened files by name; false for any other extension.
bool IsHeaderlessByName(const std::string& extension, SF_INFO& info)
{
  static const struct
  {
    const char* extension;
    int format;
    int rate;
  } kKinds[] = {
      {"vox", SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, 8000},
      {"vox8", SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, 8000},
      {"vox6", SF_FORMAT_RAW | SF_FORMAT_VOX_ADPCM, 6000},
      {"gsm", SF_FORMAT_RAW | SF_FORMAT_GSM610, 8000},
  };
  for (const auto& kind : kKinds)
    if (extension == kind.extension)
    {
      info = SF_INFO{};
      info.format = kind.format;
      info.samplerate = kind.rate;
      info.channels = 1;
      return true;
    }
  return false;
}

// Whether the library takes the first length bytes of fd for a type it knows: it tells every
// type by its first bytes, those of an MP3 after its tag of any length.
bool IsKnownType(int fd, std::uint64_t length)
{
  char tag[3] = {};
  if (::pread(fd, tag, sizeof tag, 0) == 3 && std::memcmp(tag, "ID3", 3) == 0)
    return true;
  CSourceFile file(fd, length, 0, {});
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&file.io, SFM_READ, &info, &file);
  if (opened == nullptr)
    return sf_error(nullptr) != SF_ERR_UNRECOGNISED_FORMAT;
  sf_close(opened);
  return true;
}

} // namespace

bool CFileSource::Open(const std::string& path, std::string& error)
{
  const std::string cannotRead = "cannot read " + Quote(path) + ": ";
  const bool standardInput = path == "-";
  struct stat status
  {
  };
  if (!standardInput && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
  {
    error = cannotRead + "a folder, not a file";
    return false;
  }
  // Everything is read through one descriptor: a FIFO opened again finds no writer once its
  // writer wrote all and left, and what it wrote went with the first descriptor. The open does
  // not wait for a writer; the copy's wait for the bytes does, and a signal ends it.
  m_fd = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                       : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
  {
    error = cannotRead + std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode))
  {
    error = cannotRead + "a folder, not a file";
    return false;
  }
  // A stream, or a regular standard input from where it stands, is read whole first and then as
  // a file is: the same bytes give the same audio, warnings and refusals by any road. One that
  // starts as no type the library knows is no audio however long it goes on (/dev/zero).
  const std::string extension = LowerExtension(path);
  if (!S_ISREG(status.st_mode) || ::lseek(m_fd, 0, SEEK_CUR) != 0)
  {
    SF_INFO headerless{};
    const auto worth = [&](int copy, std::uint64_t held) {
      return IsHeaderlessByName(extension, headerless) || IsKnownType(copy, held);
    };
    int copy = -1;
    std::string reason;
    const bool copied = CopyStream(m_fd, worth, copy, reason);
    ::close(m_fd);
    m_fd = copy;
    if (!copied || ::fstat(m_fd, &status) != 0)
    {
      error = cannotRead + (copied ? std::string(std::strerror(errno)) : reason);
      return false;
    }
  }
  if (status.st_size == 0)
  {
    error = cannotRead + (standardInput ? "standard input is empty or closed" : "it is empty");
    return false;
  }
  SDeclaredFormat declared;
  const bool told = ReadDeclaredFormat(m_fd, static_cast<std::uint64_t>(status.st_size), declared);
  // The library reads what the header was read from, as long as its audio, with a size the
  // library would misread given in words it reads right: an AU size it adds up beyond its int
  // as left open; a CAF data size left open or past the end as what the file holds.
  const std::uint64_t length = ShownLength(declared);
  std::uint64_t fieldAt = 0;
  std::string field;
  if (IsAuSizeMisread(declared))
  {
    fieldAt = 8;
    field.assign(4, '\xFF');
  }
  else if (IsCafSizeOpenOrPastEnd(declared))
  {
    const std::uint64_t held = length - (declared.cafSizeAt + 8);
    fieldAt = declared.cafSizeAt;
    field.assign(8, '\0');
    for (std::size_t n = 0; n < field.size(); ++n)
      field[n] = static_cast<char>(held >> (56 - 8 * n));
  }
  m_io = std::make_unique<CSourceFile>(m_fd, length, fieldAt, std::move(field));
  m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get());
  // A file's extension says no more than what the bytes might be: an AU name without AU's magic
  // is no audio, while the kinds without any header keep the names they are known by.
  const bool unknown =
      m_file == nullptr && sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT && declared.audio != EAudioChunk::kCut;
  if (unknown && (extension == "au" || extension == "snd"))
  {
    error = cannotRead + "it has no AU header";
    return false;
  }
  if (unknown && IsHeaderlessByName(extension, m_info))
    m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get());
  if (m_file == nullptr)
  {
    const std::string reason = Reason(sf_strerror(nullptr));
    // libsndfile calls a file of rate 0, NaN or one beyond its int "incomplete": it is refused
    // as any rate the host does not take is, by its caller.
    if (told && !IsLibraryRate(declared.rate))
    {
      m_info = SF_INFO{};
      m_info.channels = declared.channels;
      m_info.format = declared.container;
      m_declaredRate = declared.rate;
      m_readError = "no sample rate";
      return true;
    }
    // The library says no more of a header that ends early, or of audio that ends inside a
    // frame, than "internal error" or "SF_INFO struct incomplete".
    if (declared.audio == EAudioChunk::kCut)
      error = cannotRead + kCutHeader;
    else if (reason == "Unspecified internal error" || reason == "SF_INFO struct incomplete")
      error = cannotRead + "the file is cut short or damaged";
    else
      error = cannotRead + reason;
    return false;
  }
  const int container = m_info.format & SF_FORMAT_TYPEMASK;
  // A header cut before its audio starts, taken for that of an empty file, or read as frames
  // that are not there.
  if (declared.audio == EAudioChunk::kCut)
  {
    error = cannotRead + kCutHeader;
    return false;
  }
  // Audio announced of which the file holds less than a frame: the library reads a file of
  // none, which would replace the output with nothing.
  if (declared.audio == EAudioChunk::kShort && m_info.frames <= 0 && container != SF_FORMAT_RAW)
  {
    const std::uint64_t frame = FrameBytes(m_info);
    error = cannotRead +
            (frame > 0 && declared.audioBytes >= frame
                 ? "it holds none of the " + std::to_string(declared.audioBytes / frame) + " frames its header promises"
                 : std::string("it holds none of the audio its header promises"));
    return false;
  }
  if (m_info.channels < 1)
  {
    error = Quote(path) + " has no channels";
    return false;
  }
  // The library's count for a FLAC file whose writer could not go back to give its length.
  if (m_info.frames == SF_COUNT_MAX)
    m_info.frames = -1;
  m_declaredRate = m_info.samplerate;
  // AIFF and CAF store the rate as a float, which libsndfile rounds, or makes a rate of its own
  // (1 Hz of AIFF's 0, 67108864 Hz of its NaN): the header's is named.
  if ((container == SF_FORMAT_AIFF || container == SF_FORMAT_CAF) && told && declared.container == container)
    m_declaredRate = declared.rate;
  if (container != SF_FORMAT_RAW && (declared.audio == EAudioChunk::kShort || declared.audio == EAudioChunk::kWhole ||
                                     declared.audio == EAudioChunk::kUnsized))
  {
    m_truncated = declared.audio == EAudioChunk::kShort;
    return true;
  }
  // Of other files libsndfile reads what a cut-short one holds and notes the sizes its header
  // claimed.
  char log[8192] = {};
  sf_command(m_file, SFC_GET_LOG_INFO, log, sizeof log);
  m_truncated = std::strstr(log, "(should be") != nullptr;
  return true;
}

bool CFileSource::Rewind()
{
  return m_file != nullptr && sf_seek(m_file, 0, SEEK_SET) == 0;
}

int CFileSource::Read(float* const* channels, int count)
{
  if (m_file == nullptr)
    return -1;
  const int width = m_info.channels;
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
  const sf_count_t frames = sf_readf_float(m_file, m_interleaved.data(), count);
  if (frames < 0 || (frames == 0 && sf_error(m_file) != SF_ERR_NO_ERROR))
  {
    m_readError = Reason(sf_strerror(m_file));
    return -1;
  }
  for (sf_count_t n = 0; n < frames; ++n)
    for (int c = 0; c < width; ++c)
      channels[c][n] = m_interleaved[static_cast<std::size_t>(n * width + c)];
  return static_cast<int>(frames);
}

CDefaultSignal::CDefaultSignal(int sampleRate)
  : m_rate(sampleRate), m_frames(static_cast<std::int64_t>(kSeconds * sampleRate))
{
}

float CDefaultSignal::Sample(int channel, std::int64_t n, int sampleRate)
{
  const double t = static_cast<double>(n) / sampleRate;
  if (t >= kSeconds - kSilentTail)
    return 0.0f;
  if (channel == 0)
    return static_cast<float>(0.5 * std::sin(2.0 * kPi * 440.0 * t));
  return static_cast<float>(0.5 * std::sin(2.0 * kPi * 220.0 * t - kPi / 2.0));
}

bool CDefaultSignal::Rewind()
{
  m_position = 0;
  return true;
}

int CDefaultSignal::Read(float* const* channels, int count)
{
  const int frames = static_cast<int>(std::min<std::int64_t>(count, m_frames - m_position));
  for (int c = 0; c < 2; ++c)
    for (int n = 0; n < frames; ++n)
      channels[c][n] = Sample(c, m_position + n, m_rate);
  m_position += frames;
  return frames;
}

CFileSink::CFileSink() = default;

CFileSink::~CFileSink()
{
  Close();
}

std::string UnknownTypeMessage(const std::string& path)
{
  return "cannot tell the file type of " + Quote(path) + " (use .wav, .flac, .aiff, .ogg, .au or .caf)";
}

bool CFileSink::Open(const std::string& path, int container, int channels, int sampleRate, int sourceFormat,
                     std::string& error)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = container | WrittenSubtype(sourceFormat);
  if (!sf_format_check(&info))
    info.format = container | FallbackSubtype(container);
  std::string reason;
  if (!sf_format_check(&info) || !TryEncoding(info, reason))
  {
    error = "the file type cannot take " + std::to_string(channels) + (channels == 1 ? " channel" : " channels") +
            " at " + std::to_string(sampleRate) + " Hz" + (reason.empty() ? "" : " (" + reason + ")");
    return false;
  }
  m_error.clear();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
  {
    error = std::strerror(errno);
    return false;
  }
  m_io = std::make_unique<CSinkFile>(fd);
  struct stat status
  {
  };
  // A FIFO or a device is written as the library writes a stream (no header rewritten at the end).
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode))
    m_file = sf_open_virtual(&m_io->io, SFM_WRITE, &info, m_io.get());
  else
    m_file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (m_file == nullptr || m_io->GetFailure() != 0)
  {
    error = m_io->GetFailure() != 0 ? std::strerror(m_io->GetFailure()) : Reason(sf_strerror(nullptr));
    if (m_file != nullptr)
      sf_close(m_file);
    m_file = nullptr;
    m_io.reset();
    return false;
  }
  m_rate = sampleRate;
  m_written = 0;
  m_container = container;
  // Floats beyond full scale are clipped in integer files rather than wrapped.
  sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  m_channels = channels;
  return true;
}

bool CFileSink::Write(const float* const* channels, int count)
{
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(m_channels));
  for (int n = 0; n < count; ++n)
    for (int c = 0; c < m_channels; ++c)
      m_interleaved[static_cast<std::size_t>(n * m_channels + c)] = channels[c][n];
  if (!IsEncodable(count))
    return false;
  if (sf_writef_float(m_file, m_interleaved.data(), count) == count && m_io->GetFailure() == 0)
  {
    m_written += count;
    return true;
  }
  Fail();
  return false;
}

namespace {

// Why a container cannot take NaN or infinite samples; null for one that stores them.
const char* NonFiniteRefusal(int container)
{
  switch (container)
  {
  case SF_FORMAT_FLAC:
    return "FLAC stores whole-number samples and the audio holds NaN or infinite ones";
  case SF_FORMAT_OGG:
    return "Ogg Vorbis cannot encode NaN or infinite samples and the audio holds some";
  default:
    return nullptr;
  }
}

} // namespace

bool CFileSink::IsEncodable(int count)
{
  const char* reason = NonFiniteRefusal(m_container);
  if (reason == nullptr)
    return true;
  const auto end = m_interleaved.begin() + static_cast<std::ptrdiff_t>(count) * m_channels;
  const auto first = std::find_if(m_interleaved.begin(), end, [](float sample) { return !std::isfinite(sample); });
  if (first == end)
    return true;
  const std::int64_t frame = m_written + (first - m_interleaved.begin()) / m_channels;
  std::ostringstream message;
  message.imbue(std::locale::classic());
  message << reason << " (the first at " << std::fixed << std::setprecision(3) << static_cast<double>(frame) / m_rate
          << " s); write it as .wav, .aiff or .caf";
  if (m_error.empty())
    m_error = message.str();
  return false;
}

void CFileSink::Fail()
{
  if (!m_error.empty())
    return;
  if (m_io != nullptr && m_io->GetFailure() != 0)
    m_error = std::strerror(m_io->GetFailure());
  else
    m_error = Reason(sf_strerror(m_file));
}

bool CFileSink::Close()
{
  if (m_file == nullptr)
    return m_error.empty();
  // The FLAC encoder starts, and writes its header, with the first frame: a file of none would
  // be left empty, which no reader takes for FLAC. Its header then declares a length unknown,
  // as FLAC has no word for none.
  if (m_container == SF_FORMAT_FLAC && m_written == 0 && m_error.empty())
    sf_command(m_file, SFC_UPDATE_HEADER_NOW, nullptr, 0);
  sf_write_sync(m_file);
  if (sf_error(m_file) != SF_ERR_NO_ERROR)
    Fail();
  const int closed = sf_close(m_file);
  m_file = nullptr;
  // The library's close writes the last frames and the header: a failed write is the reason; the
  // descriptor's close may fail on its own.
  if (m_io != nullptr && !m_io->Close() && m_error.empty())
    m_error = std::strerror(m_io->GetFailure());
  m_io.reset();
  // Only the library's public codes are asked for their text: it prints a complaint about others
  // on standard output.
  if (closed != 0 && m_error.empty())
    m_error = closed > 0 && closed <= SF_ERR_UNSUPPORTED_ENCODING
                  ? Reason(sf_error_number(closed))
                  : "the audio library could not complete the file (code " + std::to_string(closed) + ")";
  return m_error.empty();
}

} // namespace WavelornHost
