#include "AudioFiles.h"

#include "AudioHeaders.h"
#include "DecoderRoom.h"
#include "InputStream.h"
#include "InputText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

namespace WavelornHost {

namespace {

constexpr double kPi = 3.14159265358979323846;

} // namespace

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

std::string LibraryReason(const char* message)
{
  std::string reason = message != nullptr ? message : "unknown reason";
  for (const char* prefix : {"Error : ", "System error : ", "Internal error : "})
    if (reason.rfind(prefix, 0) == 0)
      reason.erase(0, std::strlen(prefix));
  if (!reason.empty() && reason.back() == '.')
    reason.pop_back();
  return reason;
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

// A file as the audio library is shown it: one size field of its header in other words (an AU
// file's audio size left open, as a stream's is; a CAF file's data size as much as the file
// holds), and the file ending where the audio its header announces ends.
class CSourceFile
{
public:
  // Reads of fewer than buffered bytes come out of a buffer of that size (none for 0).
  CSourceFile(int fd, std::uint64_t length, std::uint64_t fieldAt, std::string field, std::size_t buffered = 0)
    : m_fd(fd),
      m_length(static_cast<sf_count_t>(length)),
      m_fieldAt(static_cast<sf_count_t>(fieldAt)),
      m_field(std::move(field)),
      m_buffer(buffered)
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
    auto* bytes = static_cast<unsigned char*>(data);
    const sf_count_t got = file.Fetch(bytes, wanted);
    if (got <= 0)
      return 0;
    const sf_count_t fieldEnd = file.m_fieldAt + static_cast<sf_count_t>(file.m_field.size());
    const sf_count_t end = std::min(file.m_position + got, fieldEnd);
    for (sf_count_t at = std::max(file.m_position, file.m_fieldAt); at < end; ++at)
      bytes[at - file.m_position] =
          static_cast<unsigned char>(file.m_field[static_cast<std::size_t>(at - file.m_fieldAt)]);
    file.m_position += got;
    return got;
  }
  // Up to wanted bytes from the position, fewer only where the file ends or a read fails.
  sf_count_t Fetch(unsigned char* data, sf_count_t wanted)
  {
    const sf_count_t size = static_cast<sf_count_t>(m_buffer.size());
    if (wanted >= size)
    {
      const ssize_t got = ::pread(m_fd, data, static_cast<std::size_t>(wanted), m_position);
      return std::max<sf_count_t>(got, 0);
    }
    sf_count_t done = 0;
    while (done < wanted)
    {
      const sf_count_t at = m_position + done;
      if (at < m_bufferAt || at >= m_bufferAt + m_buffered)
      {
        m_bufferAt = at;
        const sf_count_t ahead = std::min(size, m_length - at);
        m_buffered = ahead > 0
                         ? std::max<sf_count_t>(::pread(m_fd, m_buffer.data(), static_cast<std::size_t>(ahead), at), 0)
                         : 0;
        if (m_buffered == 0)
          break;
      }
      const sf_count_t from = at - m_bufferAt;
      const sf_count_t taken = std::min(wanted - done, m_buffered - from);
      std::memcpy(data + done, m_buffer.data() + from, static_cast<std::size_t>(taken));
      done += taken;
    }
    return done;
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return Of(self).m_position; }

  int m_fd;
  sf_count_t m_length;
  sf_count_t m_fieldAt;
  std::string m_field;
  sf_count_t m_position = 0;
  std::vector<unsigned char> m_buffer;
  sf_count_t m_bufferAt = 0;
  sf_count_t m_buffered = 0;
};

// A file shown to the audio library with no end to seek to. The MPEG decoder then has no stream
// size to guess a length from, and reads a stream that no tag counts to its last frame.
class CEndlessView
{
public:
  explicit CEndlessView(CSourceFile& file) : m_file(file) {}
  CEndlessView(const CEndlessView&) = delete;
  CEndlessView& operator=(const CEndlessView&) = delete;

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static CSourceFile& FileOf(void* self) { return static_cast<CEndlessView*>(self)->m_file; }
  static sf_count_t Length(void* self) { return FileOf(self).io.get_filelen(&FileOf(self)); }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    return whence == SEEK_END ? -1 : FileOf(self).io.seek(offset, whence, &FileOf(self));
  }
  static sf_count_t Read(void* data, sf_count_t count, void* self)
  {
    return FileOf(self).io.read(data, count, &FileOf(self));
  }
  static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
  static sf_count_t Tell(void* self) { return FileOf(self).io.tell(&FileOf(self)); }

  CSourceFile& m_file;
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
// The library reads most encodings a few KiB at a time.
constexpr std::size_t kReadBuffer = 128 * 1024;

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

// An MPEG audio frame's header: its sync bits, a version, a layer, a bit rate and a sample rate
// that are not reserved.
bool IsFrameHeader(const unsigned char* bytes)
{
  return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08 && (bytes[1] & 0x06) != 0 &&
         (bytes[2] & 0xF0) != 0xF0 && (bytes[2] & 0x0C) != 0x0C;
}

// Whether the library takes the first length bytes of fd for a type it knows: it tells every
// type by its first bytes, those of an MP3 after its tag of any length. An MP3 that starts with a
// frame is told here by its header: the decoder run over the bytes so far would warn that they
// are fewer than the stream's own count (Xing) says, which the whole copy does not.
bool IsKnownType(int fd, std::uint64_t length)
{
  unsigned char start[3] = {};
  if (::pread(fd, start, sizeof start, 0) == 3 && (std::memcmp(start, "ID3", 3) == 0 || IsFrameHeader(start)))
    return true;
  CSourceFile file(fd, length, 0, {});
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&file.io, SFM_READ, &info, &file);
  if (opened == nullptr)
    return sf_error(nullptr) != SF_ERR_UNRECOGNISED_FORMAT;
  sf_close(opened);
  return true;
}

// Whether the library's length for the MPEG stream in fd is its guess from the stream's size: no
// Xing or Info tag in its first frame counts its frames. The first frame is the first header
// after an ID3v2 tag, as the decoder finds it; only layer III frames carry the tag.
bool IsLengthGuessed(int fd)
{
  unsigned char bytes[65536 + 64] = {};
  const ssize_t start = ::pread(fd, bytes, 10, 0);
  std::uint64_t at = 0;
  if (start == 10 && std::memcmp(bytes, "ID3", 3) == 0)
    at = 10 + ((bytes[6] & 0x7Fu) << 21 | (bytes[7] & 0x7Fu) << 14 | (bytes[8] & 0x7Fu) << 7 | (bytes[9] & 0x7Fu)) +
         ((bytes[5] & 0x10) != 0 ? 10 : 0);
  const ssize_t got = ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(at));
  for (ssize_t n = 0; n + 4 <= std::min<ssize_t>(got, 65536); ++n)
  {
    const unsigned char* frame = bytes + n;
    if (!IsFrameHeader(frame))
      continue;
    if ((frame[1] & 0x06) != 0x02)
      return true;
    // The side information's size by version and channels, after the header and its CRC.
    const bool mpeg1 = (frame[1] & 0x18) == 0x18;
    const bool mono = (frame[3] & 0xC0) == 0xC0;
    const ssize_t tag = n + 4 + ((frame[1] & 1) == 0 ? 2 : 0) + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (tag + 8 > got || (std::memcmp(bytes + tag, "Xing", 4) != 0 && std::memcmp(bytes + tag, "Info", 4) != 0))
      return true;
    return (bytes[tag + 7] & 1) == 0; // the frames' count is there
  }
  return true;
}

// Whether the bytes of fd from one place to another are all zeros.
bool IsZeros(int fd, sf_count_t from, sf_count_t to)
{
  char bytes[65536];
  while (from < to)
  {
    const ssize_t got =
        ::pread(fd, bytes, static_cast<std::size_t>(std::min<sf_count_t>(to - from, sizeof bytes)), from);
    if (got <= 0)
      return false;
    if (std::any_of(bytes, bytes + got, [](char byte) { return byte != 0; }))
      return false;
    from += got;
  }
  return true;
}

// The library counts a WAV's block-coded audio in whole blocks, and one of GSM 6.10 in an odd
// number of blocks a block longer, decoded from its pad byte: the frames the file holds are
// those its fact chunk counts, where the library's count passes them. A count that does not end
// in the data's last block is a writer's slip (some count the padded frames over the channels),
// not the audio's length: the data's own stands, and unfit takes the count set aside.
sf_count_t HeldFrames(const SF_INFO& info, const SDeclaredFormat& declared, std::int64_t& unfit)
{
  unfit = 0;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  const bool blocks = subtype == SF_FORMAT_GSM610 || subtype == SF_FORMAT_IMA_ADPCM || subtype == SF_FORMAT_MS_ADPCM;
  if (!blocks || declared.container != SF_FORMAT_WAV || declared.factFrames == 0)
    return info.frames;
  const auto data = static_cast<sf_count_t>(DataFrames(declared));
  if (data == 0 || IsFactInLastBlock(declared))
    return std::min<sf_count_t>(info.frames, static_cast<sf_count_t>(declared.factFrames));
  unfit = static_cast<std::int64_t>(declared.factFrames);
  return std::min(info.frames, data);
}

// Output samples that end whole MPEG frames, whatever the layer (384, 576 or 1152 a frame).
constexpr sf_count_t kWholeFrames = 1152;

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
  m_io = std::make_unique<CSourceFile>(m_fd, length, fieldAt, std::move(field), kReadBuffer);
  EnsureDecoderRoom(m_fd, length);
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
    const std::string reason = LibraryReason(sf_strerror(nullptr));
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
  m_tags = CAudioTags::Read(m_file);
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
  m_info.frames = HeldFrames(m_info, declared, m_unfitFact);
  if (container == SF_FORMAT_MPEG)
    ReadPastTheGuess();
  m_declaredRate = m_info.samplerate;
  m_stored = StoredPcm(m_info.format);
  m_bigEndian = IsStoredBigEndian(m_file);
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
  if (m_endless != nullptr)
  {
    // Without an end to seek to the library cannot seek: the stream is opened again.
    if (m_file != nullptr)
      sf_close(m_file);
    m_file = OpenUncounted();
    m_failed = false;
    m_ended = false;
    m_read = 0;
    return m_file != nullptr;
  }
  if (m_file == nullptr || sf_seek(m_file, 0, SEEK_SET) != 0)
    return false;
  m_failed = false;
  m_read = 0;
  return true;
}

EStoredPcm StoredPcm(int format)
{
  const int subtype = format & SF_FORMAT_SUBMASK;
  if (subtype != SF_FORMAT_PCM_16 && subtype != SF_FORMAT_PCM_24)
    return EStoredPcm::kNone;
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_W64:
  case SF_FORMAT_RF64:
  case SF_FORMAT_AIFF:
  case SF_FORMAT_AU:
  case SF_FORMAT_CAF:
    return subtype == SF_FORMAT_PCM_16 ? EStoredPcm::k16 : EStoredPcm::k24;
  default:
    return EStoredPcm::kNone;
  }
}

namespace {

#if defined(__SSE2__)
// Two channels' 16-bit samples, four frames at a time; the frames done.
sf_count_t SpreadStereo(const std::int16_t* interleaved, sf_count_t frames, float* left, float* right)
{
  const __m128 scale = _mm_set1_ps(1.0f / 32768.0f);
  sf_count_t n = 0;
  for (; n + 4 <= frames; n += 4)
  {
    // Each 32-bit lane holds a frame: left in its low half, right in its high half.
    const __m128i pairs = _mm_loadu_si128(reinterpret_cast<const __m128i*>(interleaved + 2 * n));
    const __m128i l = _mm_srai_epi32(_mm_slli_epi32(pairs, 16), 16);
    const __m128i r = _mm_srai_epi32(pairs, 16);
    _mm_storeu_ps(left + n, _mm_mul_ps(_mm_cvtepi32_ps(l), scale));
    _mm_storeu_ps(right + n, _mm_mul_ps(_mm_cvtepi32_ps(r), scale));
  }
  return n;
}

// Two channels' floats, four frames at a time, scaled as one at a time; the frames done.
sf_count_t SpreadStereo(const float* interleaved, sf_count_t frames, float* left, float* right, float scale)
{
  const __m128 by = _mm_set1_ps(scale);
  sf_count_t n = 0;
  for (; n + 4 <= frames; n += 4)
  {
    const __m128 early = _mm_mul_ps(_mm_loadu_ps(interleaved + 2 * n), by);
    const __m128 late = _mm_mul_ps(_mm_loadu_ps(interleaved + 2 * n + 4), by);
    _mm_storeu_ps(left + n, _mm_shuffle_ps(early, late, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(right + n, _mm_shuffle_ps(early, late, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  return n;
}
#endif

template <typename T>
void Spread(const T* interleaved, int width, sf_count_t frames, float scale, float* const* channels)
{
  sf_count_t done = 0;
#if defined(__SSE2__)
  if constexpr (std::is_same_v<T, std::int16_t>)
    if (width == 2)
      done = SpreadStereo(interleaved, frames, channels[0], channels[1]);
  if constexpr (std::is_same_v<T, float>)
    if (width == 2)
      done = SpreadStereo(interleaved, frames, channels[0], channels[1], scale);
#endif
  for (int c = 0; c < width; ++c)
  {
    float* channel = channels[c];
    const T* from = interleaved + c;
    for (sf_count_t n = done; n < frames; ++n)
      channel[n] = static_cast<float>(from[n * width]) * scale;
  }
}

// The library's float of a 24-bit sample is its three bytes as the top of a 32-bit number, over
// 2^31: exact, as the number has no more bits than a float holds.
constexpr float kOverTwo31 = 1.0f / 2147483648.0f;
// Bytes past the last sample that a wide load may touch.
constexpr std::size_t kPcm24Slack = 16;

// A sample's three bytes as the top of a 32-bit number.
inline std::int32_t Pcm24Step(const unsigned char* bytes, bool bigEndian)
{
  const std::uint32_t step =
      bigEndian ? std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8
                : std::uint32_t{bytes[2]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[0]} << 8;
  return static_cast<std::int32_t>(step);
}

#if defined(__SSE2__)
// The four little-endian samples in the first 12 of 16 bytes, as the tops of 32-bit lanes.
inline __m128i Pcm24Steps(const unsigned char* bytes)
{
  const __m128i all = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i first = _mm_unpacklo_epi32(all, _mm_srli_si128(all, 3));
  const __m128i second = _mm_unpacklo_epi32(_mm_srli_si128(all, 6), _mm_srli_si128(all, 9));
  return _mm_slli_epi32(_mm_unpacklo_epi64(first, second), 8);
}

// Two channels' little-endian 24-bit samples, four frames at a time; the frames done.
sf_count_t SpreadStereo24(const unsigned char* interleaved, sf_count_t frames, float* left, float* right)
{
  const __m128 scale = _mm_set1_ps(kOverTwo31);
  sf_count_t n = 0;
  for (; n + 4 <= frames; n += 4)
  {
    const unsigned char* at = interleaved + 6 * n;
    const __m128 early = _mm_mul_ps(_mm_cvtepi32_ps(Pcm24Steps(at)), scale);
    const __m128 late = _mm_mul_ps(_mm_cvtepi32_ps(Pcm24Steps(at + 12)), scale);
    _mm_storeu_ps(left + n, _mm_shuffle_ps(early, late, _MM_SHUFFLE(2, 0, 2, 0)));
    _mm_storeu_ps(right + n, _mm_shuffle_ps(early, late, _MM_SHUFFLE(3, 1, 3, 1)));
  }
  return n;
}
#endif

// Interleaved 24-bit samples in the file's byte order, kPcm24Slack bytes readable past them.
void Spread24(const unsigned char* interleaved, bool bigEndian, int width, sf_count_t frames, float* const* channels)
{
  sf_count_t done = 0;
#if defined(__SSE2__)
  if (width == 2 && !bigEndian)
    done = SpreadStereo24(interleaved, frames, channels[0], channels[1]);
#endif
  const std::size_t stride = 3 * static_cast<std::size_t>(width);
  for (int c = 0; c < width; ++c)
  {
    float* channel = channels[c];
    const unsigned char* from = interleaved + 3 * c;
    for (sf_count_t n = done; n < frames; ++n)
      channel[n] = static_cast<float>(Pcm24Step(from + static_cast<std::size_t>(n) * stride, bigEndian)) * kOverTwo31;
  }
}

} // namespace

bool IsStoredBigEndian(SNDFILE* file)
{
  const bool swapped = sf_command(file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_TRUE;
  return swapped != (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__);
}

int CFileSource::Read(float* const* channels, int count)
{
  if (m_endless != nullptr)
    return ReadUncounted(channels, count);
  if (m_file == nullptr || m_failed)
    return -1;
  // No further than the frames counted, which may end before the library's count does.
  if (m_info.frames >= 0 && !IsLengthEstimated())
    count = static_cast<int>(std::min<sf_count_t>(count, std::max<sf_count_t>(m_info.frames - m_read, 0)));
  const int width = m_info.channels;
  const std::size_t samples = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
  const bool pcm16 = m_stored == EStoredPcm::k16;
  const bool pcm24 = m_stored == EStoredPcm::k24;
  sf_count_t frames = 0;
  if (pcm16)
  {
    m_pcm16.resize(samples);
    frames = sf_readf_short(m_file, m_pcm16.data(), count);
  }
  else if (pcm24)
  {
    // The library reads whole frames of them, as many as sf_readf_float would.
    m_pcm24.resize(3 * samples + kPcm24Slack);
    frames = sf_read_raw(m_file, m_pcm24.data(), static_cast<sf_count_t>(3 * samples)) /
             (3 * static_cast<sf_count_t>(width));
  }
  else
  {
    m_interleaved.resize(samples);
    frames = sf_readf_float(m_file, m_interleaved.data(), count);
  }
  // A read that fails part of the way gives the frames before the failure, which the next call
  // would not tell of: the library clears its error with each read. What fails once all the
  // frames the header counts are read is what follows the audio (a file joined on, zeros).
  const bool whole = m_info.frames > 0 && m_read + std::max<sf_count_t>(frames, 0) >= m_info.frames;
  if (frames < 0 || (frames < count && !whole && sf_error(m_file) != SF_ERR_NO_ERROR))
  {
    m_readError = LibraryReason(sf_strerror(m_file));
    m_failed = true;
    if (frames <= 0)
      return -1;
  }
  if (pcm16)
    Spread(m_pcm16.data(), width, frames, 1.0f / 32768.0f, channels);
  else if (pcm24)
    Spread24(m_pcm24.data(), m_bigEndian, width, frames, channels);
  else
    Spread(m_interleaved.data(), width, frames, 1.0f, channels);
  m_read += frames;
  return static_cast<int>(frames);
}

// The library reads an MPEG stream that no tag counts only as far as its guess at its length
// from the stream's size, which may fall short of the stream (a variable bit rate) and the rest
// would be lost: shown no end, it reads on to the last frame. The guess stays the length to expect.
void CFileSource::ReadPastTheGuess()
{
  if (!IsLengthGuessed(m_fd))
    return;
  // A second decoder reads the tags again beside the first.
  EnsureDecoderRoom(m_fd, static_cast<std::uint64_t>(m_io->io.get_filelen(m_io.get())));
  const sf_count_t at = m_io->io.tell(m_io.get());
  m_endless = std::make_unique<CEndlessView>(*m_io);
  SNDFILE* endless = OpenUncounted();
  if (endless == nullptr)
  {
    m_endless.reset();
    m_io->io.seek(at, SEEK_SET, m_io.get());
    return;
  }
  sf_close(m_file);
  m_file = endless;
}

// The uncounted stream from its start, read to its last frame; null where the library refuses it.
SNDFILE* CFileSource::OpenUncounted()
{
  m_io->io.seek(0, SEEK_SET, m_io.get());
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&m_endless->io, SFM_READ, &info, m_endless.get());
  if (opened != nullptr && (info.channels != m_info.channels || info.samplerate != m_info.samplerate))
  {
    sf_close(opened);
    return nullptr;
  }
  return opened;
}

// What follows an uncounted stream's last frame makes the decoder fail rather than end: the
// frame cut short, or more zero bytes than it looks through for another frame. That failure is
// the stream's end where nothing but zeros follows the place the decoder stopped at. The library
// drops what a failing read decoded: each read ends where frames end, so that none is lost.
int CFileSource::ReadUncounted(float* const* channels, int count)
{
  if (m_file == nullptr || m_failed)
    return -1;
  const int width = m_info.channels;
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
  sf_count_t done = 0;
  while (done < count && !m_ended)
  {
    const sf_count_t wanted = std::min<sf_count_t>(count - done, kWholeFrames - (m_read + done) % kWholeFrames);
    const sf_count_t got = std::max<sf_count_t>(
        sf_readf_float(m_file, m_interleaved.data() + static_cast<std::size_t>(done * width), wanted), 0);
    done += got;
    if (got == wanted)
      continue;
    m_ended = true;
    if (sf_error(m_file) != SF_ERR_NO_ERROR &&
        !IsZeros(m_fd, m_io->io.tell(m_io.get()), m_io->io.get_filelen(m_io.get())))
    {
      m_readError = LibraryReason(sf_strerror(m_file));
      m_failed = true;
    }
  }
  for (sf_count_t n = 0; n < done; ++n)
    for (int c = 0; c < width; ++c)
      channels[c][n] = m_interleaved[static_cast<std::size_t>(n * width + c)];
  m_read += done;
  return m_failed && done == 0 ? -1 : static_cast<int>(done);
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

} // namespace WavelornHost
