#include "AudioSink.h"

#include "Input/AudioFiles.h"
#include "EncoderRoom.h"
#include "InputText.h"
#include "OggChecksum.h"

#include "Zentu/System/FileReplacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <locale>
#include <new>
#include <sstream>
#include <type_traits>

namespace WavelornHost {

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

// Sources of more bits than 16 keep 24 of them in FLAC, its most; MPEG, Vorbis and Opus are
// decoded to floats.
bool IsDeeperThan16(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_PCM_24:
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_DWVW_24:
  case SF_FORMAT_ALAC_20:
  case SF_FORMAT_ALAC_24:
  case SF_FORMAT_ALAC_32:
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
  case SF_FORMAT_MPEG_LAYER_I:
  case SF_FORMAT_MPEG_LAYER_II:
  case SF_FORMAT_MPEG_LAYER_III:
    return true;
  default:
    return false;
  }
}

int FallbackSubtype(int container, int sourceSubtype)
{
  switch (container)
  {
  case SF_FORMAT_FLAC:
    return IsDeeperThan16(sourceSubtype) ? SF_FORMAT_PCM_24 : SF_FORMAT_PCM_16;
  case SF_FORMAT_OGG:
    // Ogg stores nothing but what loses: Opus stays Opus.
    return sourceSubtype == SF_FORMAT_OPUS ? SF_FORMAT_OPUS : SF_FORMAT_VORBIS;
  default:
    return SF_FORMAT_FLOAT;
  }
}

// Encodings that store floats, or encode what is heard: nothing beyond full scale is clipped.
bool IsIntegerSubtype(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
  case SF_FORMAT_MPEG_LAYER_I:
  case SF_FORMAT_MPEG_LAYER_II:
  case SF_FORMAT_MPEG_LAYER_III:
    return false;
  default:
    return true;
  }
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

public:
  sf_count_t GetLength() const { return m_length; }

private:
  sf_count_t m_position = 0;
  sf_count_t m_length = 0;
};

// The length of a file of info's format with frames of silence; -1 with the library's reason
// when it cannot be written.
sf_count_t WrittenLength(SF_INFO info, sf_count_t frames, std::string& reason, const CAudioTags& tags = {})
{
  CDiscardedFile discarded;
  SNDFILE* file = sf_open_virtual(&discarded.io, SFM_WRITE, &info, &discarded);
  if (file == nullptr)
  {
    reason = LibraryReason(sf_strerror(nullptr));
    return -1;
  }
  tags.Write(file);
  constexpr sf_count_t kChunk = 4096;
  const std::vector<float> silence(static_cast<std::size_t>(info.channels * kChunk), 0.0f);
  bool written = true;
  for (sf_count_t left = frames; left > 0 && written; left -= kChunk)
  {
    const sf_count_t count = std::min(left, kChunk);
    written = sf_writef_float(file, silence.data(), count) == count && sf_error(file) == SF_ERR_NO_ERROR;
  }
  if (!written)
    reason = LibraryReason(sf_strerror(file));
  sf_close(file);
  return written ? discarded.GetLength() : -1;
}

// Some encoders refuse a format only when the first frame reaches them (FLAC a sample rate its
// frames cannot name, Vorbis one it has no mode for): one frame of silence is encoded first.
bool TryEncoding(const SF_INFO& info, std::string& reason)
{
  return sf_format_check(&info) && WrittenLength(info, 1, reason) >= 0;
}

std::int64_t g_sizeLimit = 0;

std::int64_t SizeLimit()
{
  return g_sizeLimit > 0 ? g_sizeLimit : kMaxSized32Bytes;
}

void PutLittle32(unsigned char* at, std::uint32_t value)
{
  for (int n = 0; n < 4; ++n)
    at[n] = static_cast<unsigned char>(value >> (8 * n));
}

// A page's header, its segment table at its longest, and 255 segments of 255 bytes.
constexpr std::size_t kMostOggPage = 27 + 255 + 255 * 255;

// The bytes of the whole Ogg page at the start of count bytes; 0 while it is not all there.
std::size_t OggPageSize(const unsigned char* bytes, std::size_t count)
{
  constexpr std::size_t kHeader = 27;
  if (count < kHeader)
    return 0;
  const std::size_t segments = bytes[26];
  if (count < kHeader + segments)
    return 0;
  std::size_t size = kHeader + segments;
  for (std::size_t n = 0; n < segments; ++n)
    size += bytes[kHeader + n];
  return count < size ? 0 : size;
}

// Whether an Ogg page ends a packet of audio: header packets end at granule position 0, and a
// page that ends no packet at -1.
bool EndsAudio(const unsigned char* page)
{
  std::uint64_t granule = 0;
  for (int n = 7; n >= 0; --n)
    granule = granule << 8 | page[6 + n];
  return granule != 0 && granule != ~std::uint64_t(0);
}

// The bytes of audio pages a stream's serial number is drawn from, with the header pages before
// them: some seconds of audio at any rate Vorbis or Opus encodes.
constexpr std::size_t kSerialSpan = 64 * 1024;

} // namespace

// The output's descriptor, written by the audio library through it (a regular file) or on its
// own (a stream). The library's own messages lose the system's reason of a failed write ("No
// Error" from FLAC, nothing from Vorbis): this keeps it.
class CSinkFile
{
public:
  // A stream (a FIFO, a pipe) cannot go back: the library's seeks are followed by its own count.
  explicit CSinkFile(int fd, bool stream = false) : m_fd(fd), m_stream(stream) {}
  ~CSinkFile() { Close(); }
  CSinkFile(const CSinkFile&) = delete;
  CSinkFile& operator=(const CSinkFile&) = delete;

  // False with the errno value in the failure when the close failed.
  bool Close()
  {
    if (m_fd >= 0 && GetHeld() > 0)
      Flush();
    if (m_fd >= 0 && ::close(m_fd) != 0)
      Note(errno);
    m_fd = -1;
    return m_failure == 0;
  }
  // The errno value of the first failed write, seek or close; 0 when none.
  int GetFailure() const { return m_failure; }
  // Nothing more is written, nor what is held: the file is given up.
  void Discard()
  {
    m_discarded = true;
    m_held.clear();
    m_page.clear();
  }
  // The file's bytes so far; 0 for a stream.
  std::int64_t GetLength() const
  {
    struct stat status
    {
    };
    return ::fstat(m_fd, &status) == 0 ? status.st_size : 0;
  }
  // Whether the file starts with these bytes.
  bool StartsWith(const char* bytes, std::size_t size) const
  {
    std::vector<char> start(size);
    return ::pread(m_fd, start.data(), size, 0) == static_cast<ssize_t>(size) &&
           std::memcmp(start.data(), bytes, size) == 0;
  }

  // The Ogg writer gives its stream a serial number drawn at random, and the same render would
  // differ on every run. One of the stream's own instead: the checksum of its header pages and
  // its first audio pages (kSerialSpan, or all of a shorter stream), which are held until then.
  // Streams of other audio, or tags, differ in it, so that outputs joined end to end (a chained
  // Ogg) are read as streams of their own. Each page is written with it, its checksum made anew.
  // Room for a page and a write that ends the next, the most the library writes at once, and for
  // the pages held with tags of tagBytes, made here: the write callback is called from C and must
  // not throw. Should the pages held pass it all the same, the serial is drawn from those before.
  void FixOggSerial(std::size_t tagBytes)
  {
    m_ogg = true;
    m_page.reserve(2 * kMostOggPage);
    // The comment header's framing (its field names, lacing and pages) and the other headers.
    const std::size_t headers = tagBytes + tagBytes / 64 + kMostOggPage;
    m_held.reserve(headers + kSerialSpan + kMostOggPage);
  }
  // The pages held, and what is held of a page not yet whole, as it is; false when the write
  // failed.
  bool Flush()
  {
    ReleaseHeld();
    Put(m_page.data(), m_page.size());
    m_page.clear();
    return m_failure == 0;
  }
  // Bytes within the file's first few KiB rewritten, once the library has closed it.
  bool Patch(std::int64_t offset, const void* bytes, std::size_t size)
  {
    if (::pwrite(m_fd, bytes, size, offset) == static_cast<ssize_t>(size))
      return true;
    Note(errno != 0 ? errno : EIO);
    return false;
  }
  // Whether all size bytes at offset were read.
  bool ReadAt(std::int64_t offset, void* bytes, std::size_t size) const
  {
    return ::pread(m_fd, bytes, size, offset) == static_cast<ssize_t>(size);
  }

  SF_VIRTUAL_IO io{&Length, &Seek, &Read, &Write, &Tell};

private:
  static CSinkFile& Of(void* self) { return *static_cast<CSinkFile*>(self); }
  void Put(const void* data, std::size_t count)
  {
    if (m_failure == 0 && count > 0 && !m_discarded)
      Note(Zentu::System::WriteAll(m_fd, data, count));
  }
  void PutOgg(const void* data, std::size_t count)
  {
    const auto* bytes = static_cast<const unsigned char*>(data);
    if (m_page.size() + count > m_page.capacity())
    {
      // Not from the library's Ogg writer: what is held goes out as it is.
      Flush();
      Put(data, count);
      return;
    }
    m_page.insert(m_page.end(), bytes, bytes + count);
    for (std::size_t size; (size = OggPageSize(m_page.data(), m_page.size())) > 0;)
    {
      unsigned char* page = m_page.data();
      PutLittle32(page + 14, 0);
      PutLittle32(page + 22, 0);
      if (!m_serialKnown && m_held.size() + size <= m_held.capacity())
      {
        m_held.insert(m_held.end(), page, page + size);
        m_heldAudio += EndsAudio(page) ? size : 0;
        if (m_heldAudio >= kSerialSpan)
          ReleaseHeld();
      }
      else
      {
        ReleaseHeld();
        PutOggPage(page, size);
      }
      m_page.erase(m_page.begin(), m_page.begin() + static_cast<std::ptrdiff_t>(size));
    }
  }
  // A page of no serial and no checksum, with the stream's.
  void PutOggPage(unsigned char* page, std::size_t size)
  {
    PutLittle32(page + 14, m_serial);
    PutLittle32(page + 22, OggChecksum(page, size));
    Put(page, size);
  }
  // The serial drawn from the pages held, and they written with it.
  void ReleaseHeld()
  {
    if (m_serialKnown || !m_ogg)
      return;
    m_serial = OggChecksum(m_held.data(), m_held.size());
    m_serialKnown = true;
    for (std::size_t at = 0, size; (size = OggPageSize(m_held.data() + at, m_held.size() - at)) > 0; at += size)
      PutOggPage(m_held.data() + at, size);
    m_held.clear();
  }
  void Note(int error)
  {
    if (m_failure == 0)
      m_failure = error;
  }
  static sf_count_t Length(void* self)
  {
    if (Of(self).m_stream)
      return Of(self).m_end;
    struct stat status
    {
    };
    return ::fstat(Of(self).m_fd, &status) == 0 ? status.st_size + Of(self).GetHeld() : -1;
  }
  static sf_count_t Seek(sf_count_t offset, int whence, void* self)
  {
    CSinkFile& file = Of(self);
    if (file.m_stream)
      return file.m_position = (whence == SEEK_SET ? 0 : whence == SEEK_CUR ? file.m_position : file.m_end) + offset;
    file.Flush();
    const off_t position = ::lseek(file.m_fd, offset, whence);
    if (position < 0)
      file.Note(errno);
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
    CSinkFile& file = Of(self);
    if (file.m_stream)
      return file.WriteStream(static_cast<const char*>(data), count);
    file.Emit(data, static_cast<std::size_t>(count));
    return count;
  }
  void Emit(const void* data, std::size_t count)
  {
    if (m_ogg)
      PutOgg(data, count);
    else
      Put(data, count);
  }
  // What the library writes back over bytes a stream already carried (FLAC's length and MD5, told
  // once the audio is written) is left out: the reader took the header as it was, which says
  // "unknown" for both. Only the bytes past the end go on.
  sf_count_t WriteStream(const char* data, sf_count_t count)
  {
    if (m_position > m_end)
      Note(ESPIPE);
    const sf_count_t passed = std::min(count, std::max<sf_count_t>(m_end - m_position, 0));
    if (m_failure == 0 && count > passed)
      Emit(data + passed, static_cast<std::size_t>(count - passed));
    m_position += count;
    m_end = std::max(m_end, m_position);
    return count;
  }
  static sf_count_t Tell(void* self)
  {
    if (Of(self).m_stream)
      return Of(self).m_position;
    const off_t position = ::lseek(Of(self).m_fd, 0, SEEK_CUR);
    return position < 0 ? position : position + Of(self).GetHeld();
  }
  // The bytes written to the file that it does not hold yet.
  sf_count_t GetHeld() const { return static_cast<sf_count_t>(m_held.size() + m_page.size()); }

  int m_fd;
  int m_failure = 0;
  bool m_stream;
  sf_count_t m_position = 0; // of a stream
  sf_count_t m_end = 0;      // of a stream: the bytes it carried
  bool m_discarded = false;
  bool m_ogg = false;
  bool m_serialKnown = false;
  std::uint32_t m_serial = 0;
  std::vector<unsigned char> m_page; // of an Ogg page not yet whole
  std::vector<unsigned char> m_held; // whole Ogg pages before the serial is known
  std::size_t m_heldAudio = 0;       // the bytes of those that end audio
};

const char* LossyEncodingName(int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_IMA_ADPCM:
    return "IMA ADPCM";
  case SF_FORMAT_MS_ADPCM:
    return "Microsoft ADPCM";
  case SF_FORMAT_NMS_ADPCM_16:
  case SF_FORMAT_NMS_ADPCM_24:
  case SF_FORMAT_NMS_ADPCM_32:
    return "NMS ADPCM";
  case SF_FORMAT_VOX_ADPCM:
    return "VOX ADPCM";
  case SF_FORMAT_GSM610:
    return "GSM 6.10";
  case SF_FORMAT_G721_32:
    return "G.721 ADPCM";
  case SF_FORMAT_G723_24:
  case SF_FORMAT_G723_40:
    return "G.723 ADPCM";
  case SF_FORMAT_MPEG_LAYER_I:
    return "MPEG layer I";
  case SF_FORMAT_MPEG_LAYER_II:
    return "MPEG layer II";
  case SF_FORMAT_MPEG_LAYER_III:
    return "MPEG layer III";
  case SF_FORMAT_VORBIS:
    return "Vorbis";
  case SF_FORMAT_OPUS:
    return "Opus";
  default:
    return nullptr;
  }
}

int WrittenSubtype(int sourceFormat)
{
  const int subtype = sourceFormat & SF_FORMAT_SUBMASK;
  switch (subtype)
  {
  case SF_FORMAT_DOUBLE:
    return SF_FORMAT_FLOAT;
  // The library's ALAC encoder garbles a last packet of 32-bit noise.
  case SF_FORMAT_ALAC_32:
    return SF_FORMAT_PCM_32;
  case SF_FORMAT_MPEG_LAYER_I:
  case SF_FORMAT_MPEG_LAYER_II:
  case SF_FORMAT_MPEG_LAYER_III:
  case SF_FORMAT_VORBIS:
  case SF_FORMAT_OPUS:
    return SF_FORMAT_FLOAT;
  default:
    // The block codecs decode to 16-bit samples.
    return LossyEncodingName(subtype) != nullptr ? SF_FORMAT_PCM_16 : subtype;
  }
}

CFileSink::CFileSink() = default;

CFileSink::~CFileSink()
{
  // Unwinding from a run short of memory, an encoder without room to finish is left as it is:
  // its file is given up.
  if (m_file != nullptr && !HasRoom(EncoderRoom(m_format, m_channels, 0, TagBytesToWrite())))
    m_file = nullptr;
  // A file not closed is given up with the run: what its encoder still holds (a FLAC header and
  // its tags for a file of no audio, Ogg pages) is not written, into a FIFO whose reader is to
  // get nothing of a run that failed before its render started least of all.
  if (m_file != nullptr && m_io != nullptr)
    m_io->Discard();
  Finish();
}

std::string UnknownTypeMessage(const std::string& path)
{
  return "cannot tell the file type of " + Quote(path) + " (use .wav, .flac, .aiff, .ogg, .au or .caf)";
}

namespace {

// The frames encoded to learn what a frame takes: whole blocks of every block encoding.
constexpr sf_count_t kMeasuredFrames = 16384;

// "past the 4 GiB an AIFF file holds; write it as .wav, .caf, .au or .flac".
std::string PastTheLimit(int container)
{
  return container == SF_FORMAT_AIFF ? "past the 4 GiB an AIFF file holds; write it as .wav, .caf, .au or .flac"
                                     : "past the 4 GiB a WAV file holds; write it as .caf, .au or .flac";
}

// The encoding that holds the subtype's samples exactly where other readers do not open it in the
// container (sox opens none of these): AIFC's unsigned 8-bit ("raw "), u-law, A-law and DWVW,
// and ALAC, which sox's reader of CAF refuses. 8-bit samples stay 8-bit as the container stores
// them: unsigned in WAV, signed in the others.
int WidelyRead(int container, int subtype)
{
  switch (subtype)
  {
  case SF_FORMAT_PCM_U8:
    return container == SF_FORMAT_WAV ? subtype : SF_FORMAT_PCM_S8;
  case SF_FORMAT_PCM_S8:
    return container == SF_FORMAT_WAV ? SF_FORMAT_PCM_U8 : subtype;
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    return container == SF_FORMAT_AIFF ? SF_FORMAT_PCM_16 : subtype;
  case SF_FORMAT_DWVW_12:
  case SF_FORMAT_DWVW_16:
  case SF_FORMAT_ALAC_16:
    return SF_FORMAT_PCM_16;
  case SF_FORMAT_DWVW_24:
  case SF_FORMAT_ALAC_20:
  case SF_FORMAT_ALAC_24:
    return SF_FORMAT_PCM_24;
  default:
    return subtype;
  }
}

// The encoding of the source where the container takes it, its encoder writes it and others read
// it, else the container's usual one. The format check takes some its encoder then refuses (MP3
// in WAV).
bool ChooseEncoding(SF_INFO& info, int container, int sourceFormat, std::string& error)
{
  std::string reason;
  info.format = container | WidelyRead(container, WrittenSubtype(sourceFormat));
  if (TryEncoding(info, reason))
    return true;
  reason.clear();
  info.format = container | FallbackSubtype(container, sourceFormat & SF_FORMAT_SUBMASK);
  if (TryEncoding(info, reason))
    return true;
  error = "the file type cannot take " + std::to_string(info.channels) +
          (info.channels == 1 ? " channel" : " channels") + " at " + std::to_string(info.samplerate) + " Hz" +
          (reason.empty() ? "" : " (" + reason + ")");
  return false;
}

} // namespace

ESizeChoice ChooseForSize(int container, std::int64_t bytes, std::int64_t limit)
{
  if (container == SF_FORMAT_WAV)
    return bytes < 0 ? ESizeChoice::kGrowingRF64 : bytes > limit ? ESizeChoice::kRF64 : ESizeChoice::kAsIs;
  if (container == SF_FORMAT_AIFF && bytes > limit)
    return ESizeChoice::kRefused;
  return ESizeChoice::kAsIs;
}

std::int64_t ExpectedBytes(const SF_INFO& info, std::int64_t frames, const CAudioTags& tags)
{
  std::string reason;
  std::string cut;
  const CAudioTags written = tags.FittedTo(info.format, cut);
  const sf_count_t header = WrittenLength(info, 0, reason, written);
  const sf_count_t measured = WrittenLength(info, kMeasuredFrames, reason, written);
  if (header < 0 || measured < 0 || frames < 0)
    return -1;
  // Whole bytes a frame, and a share of one for block encodings, rounded up; a WAV pads its
  // audio to an even length.
  const std::int64_t per = (measured - header) / kMeasuredFrames;
  const std::int64_t share = (measured - header) % kMeasuredFrames;
  const std::int64_t audio = frames * per + (frames * share + kMeasuredFrames - 1) / kMeasuredFrames;
  return header + audio + (audio & 1);
}

namespace {

// The choice for a regular file of info's format and frames, with info made RF64 for it; the
// message in error when it is refused.
ESizeChoice ChooseSize(SF_INFO& info, std::int64_t frames, const CAudioTags& tags, std::string& error)
{
  const int container = info.format & SF_FORMAT_TYPEMASK;
  if (container != SF_FORMAT_WAV && container != SF_FORMAT_AIFF)
    return ESizeChoice::kAsIs;
  // Far below the limit the encoder is not asked: no sample takes more than 8 bytes, no header 1 MiB.
  constexpr std::int64_t kMostSampleBytes = 8;
  constexpr std::int64_t kHeaderRoom = 1 << 20;
  if (frames >= 0 && frames <= (SizeLimit() - kHeaderRoom) / kMostSampleBytes / info.channels)
    return ESizeChoice::kAsIs;
  const std::int64_t bytes = frames < 0 ? -1 : ExpectedBytes(info, frames, tags);
  const ESizeChoice choice = ChooseForSize(container, bytes, SizeLimit());
  if (choice == ESizeChoice::kRefused)
    error = "its " + std::to_string(frames) + " frames take " + std::to_string(bytes) + " bytes, " +
            PastTheLimit(container);
  if (choice != ESizeChoice::kRF64 && choice != ESizeChoice::kGrowingRF64)
    return choice;
  // RF64 takes fewer encodings than WAV: a WAV that may yet end below 4 GiB keeps its own, one
  // known to pass them is written as float.
  SF_INFO rf64 = info;
  rf64.format = SF_FORMAT_RF64 | (info.format & SF_FORMAT_SUBMASK);
  if (!sf_format_check(&rf64))
  {
    if (choice == ESizeChoice::kGrowingRF64)
      return ESizeChoice::kAsIs;
    rf64.format = SF_FORMAT_RF64 | SF_FORMAT_FLOAT;
  }
  info.format = rf64.format;
  return choice;
}

} // namespace

void CFileSink::SetSizeLimit(std::int64_t bytes)
{
  g_sizeLimit = bytes;
}

bool CFileSink::Open(const std::string& path, int container, int channels, int sampleRate, int sourceFormat,
                     std::int64_t frames, std::string& error)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  // The encoders are tried (and measured) as the file will be written.
  m_written = 0;
  EnsureEncoderRoom(container, channels, kMeasuredFrames);
  if (!ChooseEncoding(info, container, sourceFormat, error))
    return false;
  m_fitted = m_tags.FittedTo(info.format, m_tagsNote, &m_notCarriedNote);
  EnsureEncoderRoom(container, channels, kMeasuredFrames, m_fitted.GetBytes());
  m_error.clear();
  // A FIFO or a device is written as the library writes a stream (no header rewritten at the
  // end): it takes AU, FLAC and Ogg, none of them sized in 32 bits.
  struct stat status
  {
  };
  const bool stream = ::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode);
  const ESizeChoice choice = stream ? ESizeChoice::kAsIs : ChooseSize(info, frames, m_fitted, error);
  if (choice == ESizeChoice::kRefused)
    return false;
  // A file is also read: for what its header became once closed.
  const int fd = ::open(path.c_str(), (stream ? O_WRONLY : O_RDWR) | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0)
  {
    error = std::strerror(errno);
    return false;
  }
  // FLAC goes back to its header once the audio is written, as the library does for a file (AU
  // it writes as a stream when it cannot seek): a stream of it goes on without that. The Ogg
  // writer only ever appends: a stream of it passes through the sink's own writes too.
  const bool ogg = container == SF_FORMAT_OGG;
  const bool virtualStream = stream && (container == SF_FORMAT_FLAC || ogg);
  m_io = std::make_unique<CSinkFile>(fd, virtualStream);
  if (ogg)
    m_io->FixOggSerial(m_fitted.GetBytes());
  if (!stream || virtualStream)
    m_file = sf_open_virtual(&m_io->io, SFM_WRITE, &info, m_io.get());
  else
    m_file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (m_file == nullptr || m_io->GetFailure() != 0)
  {
    error = m_io->GetFailure() != 0 ? std::strerror(m_io->GetFailure()) : LibraryReason(sf_strerror(nullptr));
    if (m_file != nullptr)
      sf_close(m_file);
    m_file = nullptr;
    m_io.reset();
    return false;
  }
  // The library keeps its own copy of the tags; short of memory, it leaves one out and says no
  // more. Its encoder is then given up as it is (see ~CFileSink).
  if (!m_fitted.Write(m_file))
  {
    m_file = nullptr;
    m_io.reset();
    throw std::bad_alloc();
  }
  if (choice == ESizeChoice::kGrowingRF64)
    sf_command(m_file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  m_rate = sampleRate;
  m_container = container;
  m_format = info.format;
  m_limited = !stream && (info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RF64 &&
              (container == SF_FORMAT_WAV || container == SF_FORMAT_AIFF);
  m_integer = IsIntegerSubtype(info.format & SF_FORMAT_SUBMASK);
  m_stored = m_integer ? StoredPcm(info.format) : EStoredPcm::kNone;
  m_bigEndian = IsStoredBigEndian(m_file);
  m_isRF64 = false;
  m_bytes = 0;
  m_clipped = 0;
  m_firstClipped = -1;
  // What Clip leaves beyond full scale is NaN alone: whatever the library makes of it, it is
  // not wrapped.
  sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  m_channels = channels;
  return true;
}

namespace {

// The index of the first sample beyond full scale before end, or end.
std::size_t FirstBeyond(const float* samples, std::size_t end)
{
  std::size_t n = 0;
  while (n < end && !(std::fabs(samples[n]) > 1.0f))
    ++n;
  return n;
}

// A sample clipped to full scale (NaN stays), and counted when it was beyond it.
inline float Clipped(float sample, std::int64_t& clipped)
{
  const bool beyond = std::fabs(sample) > 1.0f;
  clipped += beyond;
  return beyond ? std::copysign(1.0f, sample) : sample;
}

// The library's 16-bit and 24-bit samples of a float, clipped, are the upper bytes of the nearest
// 32-bit one (ties to even): the highest from full scale up, the lowest from minus full scale down
// and for NaN.
constexpr float kTwo31 = 2147483648.0f;
constexpr float kBelowTwo31 = 2147483520.0f;

inline std::int32_t ToPcm32(float sample)
{
  float scaled = sample * kTwo31;
  scaled = scaled >= kTwo31 ? kBelowTwo31 : scaled;
#if defined(__SSE2__)
  return _mm_cvtss_si32(_mm_set_ss(scaled));
#else
  return std::isnan(scaled) || scaled < -kTwo31 ? INT32_MIN : static_cast<int>(std::lrintf(scaled));
#endif
}

inline std::int16_t ToPcm16(float sample)
{
  return static_cast<std::int16_t>(ToPcm32(sample) >> 16);
}

// The library's 32-bit sample of a float, clipped: the nearest (ties to even), the highest from
// full scale up, the lowest from minus full scale down and for NaN.
inline std::int32_t ToWholePcm32(float sample)
{
  const float scaled = sample * kTwo31;
  if (scaled >= kTwo31)
    return INT32_MAX;
#if defined(__SSE2__)
  return _mm_cvtss_si32(_mm_set_ss(scaled));
#else
  return std::isnan(scaled) || scaled < -kTwo31 ? INT32_MIN : static_cast<std::int32_t>(std::lrintf(scaled));
#endif
}

#if defined(__SSE2__)
// Frames of two channels four at a time; the frames done.
int InterleaveStereo(const float* left, const float* right, int count, float* to)
{
  int n = 0;
  for (; n + 4 <= count; n += 4)
  {
    const __m128 l = _mm_loadu_ps(left + n);
    const __m128 r = _mm_loadu_ps(right + n);
    _mm_storeu_ps(to + 2 * n, _mm_unpacklo_ps(l, r));
    _mm_storeu_ps(to + 2 * n + 4, _mm_unpackhi_ps(l, r));
  }
  return n;
}
#endif

// A 32-bit sample's upper three bytes in the file's byte order.
inline void PutPcm24(unsigned char* to, std::int32_t step, bool bigEndian)
{
  const auto bits = static_cast<std::uint32_t>(step);
  to[bigEndian ? 2 : 0] = static_cast<unsigned char>(bits >> 8);
  to[1] = static_cast<unsigned char>(bits >> 16);
  to[bigEndian ? 0 : 2] = static_cast<unsigned char>(bits >> 24);
}

} // namespace

bool CFileSink::Write(const float* const* channels, int count)
{
  // An encoder starts with the first frame; Vorbis takes memory for each piece it is given.
  if (m_written == 0 || (m_format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS)
    EnsureEncoderRoom(m_format, m_channels, count, TagBytesToWrite());
  if (m_stored == EStoredPcm::k16)
    return WritePcmWhole(channels, count, m_pcm16);
  if (m_stored == EStoredPcm::k24)
    return WritePcm24(channels, count);
  if (m_stored == EStoredPcm::k32)
    return WritePcmWhole(channels, count, m_pcm32);
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(m_channels));
  int done = 0;
#if defined(__SSE2__)
  if (m_channels == 2)
    done = InterleaveStereo(channels[0], channels[1], count, m_interleaved.data());
#endif
  for (int c = 0; c < m_channels; ++c)
  {
    const float* channel = channels[c];
    float* to = m_interleaved.data() + c;
    for (int n = done; n < count; ++n)
      to[static_cast<std::size_t>(n) * static_cast<std::size_t>(m_channels)] = channel[n];
  }
  if (!IsEncodable(count))
    return false;
  Clip(count);
  if (sf_writef_float(m_file, m_interleaved.data(), count) != count || m_io->GetFailure() != 0)
  {
    Fail();
    return false;
  }
  m_written += count;
  return IsWithinLimit();
}

namespace {

#if defined(__SSE2__)
// Four samples as ToPcm32 makes them, in 32-bit lanes. Where either is NaN, min gives its second
// operand: NaN goes through it.
inline __m128i Pcm32Steps(__m128 samples)
{
  const __m128 scaled = _mm_min_ps(_mm_set1_ps(kBelowTwo31), _mm_mul_ps(samples, _mm_set1_ps(kTwo31)));
  return _mm_cvtps_epi32(scaled);
}

// Four samples as ToWholePcm32 makes them: the conversion gives the lowest for NaN and out of range;
// from 2^31 up, a lane of ones turns that into the highest.
inline __m128i WholePcm32Steps(__m128 samples)
{
  const __m128 scaled = _mm_mul_ps(samples, _mm_set1_ps(kTwo31));
  const __m128i top = _mm_castps_si128(_mm_cmpge_ps(scaled, _mm_set1_ps(kTwo31)));
  return _mm_xor_si128(_mm_cvtps_epi32(scaled), top);
}

// Which of four samples are beyond full scale, a bit each.
inline int Beyond(__m128 samples)
{
  const __m128 magnitude = _mm_and_ps(samples, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
  return _mm_movemask_ps(_mm_cmpgt_ps(magnitude, _mm_set1_ps(1.0f)));
}

// The samples beyond full scale of four frames of two channels from frame n counted, and first
// lowered to the frame of the first of them.
inline void CountBeyond(__m128 left, __m128 right, std::size_t n, std::int64_t& clipped, std::size_t& first)
{
  if (const int beyond = Beyond(left) | Beyond(right) << 4)
  {
    clipped += __builtin_popcount(static_cast<unsigned>(beyond));
    first = std::min(first, n + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(beyond | beyond >> 4))));
  }
}

// Frames of two channels four at a time into interleaved steps; the frames done. The samples
// beyond full scale are counted, and first lowered to the frame of the first of them.
std::size_t StereoToPcm16(const float* left, const float* right, std::size_t count, std::int16_t* to,
                          std::int64_t& clipped, std::size_t& first)
{
  std::size_t n = 0;
  for (; n + 4 <= count; n += 4)
  {
    const __m128 l = _mm_loadu_ps(left + n);
    const __m128 r = _mm_loadu_ps(right + n);
    CountBeyond(l, r, n, clipped, first);
    const __m128i ls = _mm_srai_epi32(Pcm32Steps(l), 16);
    const __m128i rs = _mm_srai_epi32(Pcm32Steps(r), 16);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * n),
                     _mm_packs_epi32(_mm_unpacklo_epi32(ls, rs), _mm_unpackhi_epi32(ls, rs)));
  }
  return n;
}

// As StereoToPcm16, into little-endian 24-bit samples; to holds a byte more than they take.
std::size_t StereoToPcm24(const float* left, const float* right, std::size_t count, unsigned char* to,
                          std::int64_t& clipped, std::size_t& first)
{
  std::size_t n = 0;
  alignas(16) std::int32_t steps[8];
  for (; n + 4 <= count; n += 4)
  {
    const __m128 l = _mm_loadu_ps(left + n);
    const __m128 r = _mm_loadu_ps(right + n);
    CountBeyond(l, r, n, clipped, first);
    const __m128i ls = Pcm32Steps(l);
    const __m128i rs = Pcm32Steps(r);
    _mm_store_si128(reinterpret_cast<__m128i*>(steps), _mm_unpacklo_epi32(ls, rs));
    _mm_store_si128(reinterpret_cast<__m128i*>(steps + 4), _mm_unpackhi_epi32(ls, rs));
    // Each sample's fourth byte is the next one's first, written over by it.
    unsigned char* frame = to + 6 * n;
    for (const std::int32_t step : steps)
    {
      const std::uint32_t bits = static_cast<std::uint32_t>(step) >> 8;
      std::memcpy(frame, &bits, sizeof bits);
      frame += 3;
    }
  }
  return n;
}

// As StereoToPcm16, into 32-bit samples.
std::size_t StereoToPcm32(const float* left, const float* right, std::size_t count, std::int32_t* to,
                          std::int64_t& clipped, std::size_t& first)
{
  std::size_t n = 0;
  for (; n + 4 <= count; n += 4)
  {
    const __m128 l = _mm_loadu_ps(left + n);
    const __m128 r = _mm_loadu_ps(right + n);
    CountBeyond(l, r, n, clipped, first);
    const __m128i ls = WholePcm32Steps(l);
    const __m128i rs = WholePcm32Steps(r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * n), _mm_unpacklo_epi32(ls, rs));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * n + 4), _mm_unpackhi_epi32(ls, rs));
  }
  return n;
}
#endif

} // namespace

template <typename TStore>
void CFileSink::ClipAndStore(const float* const* channels, std::size_t frames, std::size_t done, std::size_t& first,
                             TStore store)
{
  for (std::size_t c = 0; c < static_cast<std::size_t>(m_channels); ++c)
  {
    const float* channel = channels[c];
    for (std::size_t n = done; n < frames; ++n)
    {
      const float sample = channel[n];
      if (std::fabs(sample) > 1.0f)
      {
        ++m_clipped;
        first = std::min(first, n);
      }
      store(n, c, sample);
    }
  }
}

bool CFileSink::Stored(std::size_t first, std::size_t frames, bool written)
{
  if (m_firstClipped < 0 && first < frames)
    m_firstClipped = m_written + static_cast<std::int64_t>(first);
  if (!written || m_io->GetFailure() != 0)
  {
    Fail();
    return false;
  }
  m_written += static_cast<std::int64_t>(frames);
  return IsWithinLimit();
}

template <typename T>
bool CFileSink::WritePcmWhole(const float* const* channels, int count, std::vector<T>& buffer)
{
  static_assert(std::is_same_v<T, std::int16_t> || std::is_same_v<T, std::int32_t>);
  constexpr bool k16 = std::is_same_v<T, std::int16_t>;
  const std::size_t width = static_cast<std::size_t>(m_channels);
  const std::size_t frames = static_cast<std::size_t>(count);
  buffer.resize(frames * width);
  std::size_t first = frames;
  std::size_t done = 0;
#if defined(__SSE2__)
  if (width == 2)
  {
    if constexpr (k16)
      done = StereoToPcm16(channels[0], channels[1], frames, buffer.data(), m_clipped, first);
    else
      done = StereoToPcm32(channels[0], channels[1], frames, buffer.data(), m_clipped, first);
  }
#endif
  ClipAndStore(channels, frames, done, first, [&buffer, width](std::size_t n, std::size_t c, float sample) {
    if constexpr (k16)
      buffer[n * width + c] = ToPcm16(sample);
    else
      buffer[n * width + c] = ToWholePcm32(sample);
  });
  sf_count_t written = 0;
  if constexpr (k16)
    written = sf_writef_short(m_file, buffer.data(), count);
  else
    written = sf_writef_int(m_file, buffer.data(), count);
  return Stored(first, frames, written == count);
}

bool CFileSink::WritePcm24(const float* const* channels, int count)
{
  const std::size_t width = static_cast<std::size_t>(m_channels);
  const std::size_t frames = static_cast<std::size_t>(count);
  const std::size_t bytes = 3 * frames * width;
  m_pcm24.resize(bytes + 1);
  std::size_t first = frames;
  std::size_t done = 0;
#if defined(__SSE2__)
  if (width == 2 && !m_bigEndian)
    done = StereoToPcm24(channels[0], channels[1], frames, m_pcm24.data(), m_clipped, first);
#endif
  ClipAndStore(channels, frames, done, first, [this, width](std::size_t n, std::size_t c, float sample) {
    PutPcm24(m_pcm24.data() + 3 * (n * width + c), ToPcm32(sample), m_bigEndian);
  });
  const auto size = static_cast<sf_count_t>(bytes);
  return Stored(first, frames, sf_write_raw(m_file, m_pcm24.data(), size) == size);
}

void CFileSink::Clip(int count)
{
  if (!m_integer)
    return;
  const std::size_t samples = static_cast<std::size_t>(count) * static_cast<std::size_t>(m_channels);
  float* interleaved = m_interleaved.data();
  std::size_t n = 0;
  if (m_firstClipped < 0)
  {
    n = FirstBeyond(interleaved, samples);
    if (n < samples)
      m_firstClipped = m_written + static_cast<std::int64_t>(n) / m_channels;
  }
  for (; n < samples; ++n)
    interleaved[n] = Clipped(interleaved[n], m_clipped);
}

bool CFileSink::IsWithinLimit()
{
  if (!m_limited || m_io->GetLength() <= SizeLimit())
    return true;
  if (m_error.empty())
    m_error = "the audio went " + PastTheLimit(m_container);
  return false;
}

std::string CFileSink::DescribeRF64() const
{
  if (!m_isRF64)
    return {};
  return "RF64, as its " + std::to_string(m_bytes) + " bytes pass the 4 GiB a WAV file holds";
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
          << " s); write it as .wav, .aiff, .au or .caf";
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
    m_error = LibraryReason(sf_strerror(m_file));
}

bool CFileSink::Close()
{
  if (m_file != nullptr)
    EnsureEncoderRoom(m_format, m_channels, 0, TagBytesToWrite());
  return Finish();
}

bool CFileSink::Finish()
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
  // The library turns a growing RF64 back into WAV when it ends below 4 GiB: the file says.
  if ((m_format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RF64 && m_io != nullptr)
  {
    m_isRF64 = m_io->StartsWith("RF64", 4);
    m_bytes = m_io->GetLength();
  }
  if (m_io != nullptr && m_error.empty())
    FixHeader();
  // The library's close writes the last frames and the header: a failed write is the reason; the
  // descriptor's close may fail on its own.
  if (m_io != nullptr && !m_io->Close() && m_error.empty())
    m_error = std::strerror(m_io->GetFailure());
  m_io.reset();
  // Only the library's public codes are asked for their text: it prints a complaint about others
  // on standard output.
  if (closed != 0 && m_error.empty())
    m_error = closed > 0 && closed <= SF_ERR_UNSUPPORTED_ENCODING
                  ? LibraryReason(sf_error_number(closed))
                  : "the audio library could not complete the file (code " + std::to_string(closed) + ")";
  return m_error.empty();
}

namespace {

std::uint32_t GetBig32(const unsigned char* at)
{
  return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
         static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

std::uint32_t GetLittle32(const unsigned char* at)
{
  return static_cast<std::uint32_t>(at[3]) << 24 | static_cast<std::uint32_t>(at[2]) << 16 |
         static_cast<std::uint32_t>(at[1]) << 8 | at[0];
}

void PutBig32(unsigned char* at, std::uint32_t value)
{
  for (int n = 0; n < 4; ++n)
    at[n] = static_cast<unsigned char>(value >> (24 - 8 * n));
}

bool IsEightBit(int subtype)
{
  return subtype == SF_FORMAT_PCM_S8 || subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_ULAW ||
         subtype == SF_FORMAT_ALAW;
}

} // namespace

void CFileSink::FixHeader()
{
  if (!m_io->Flush())
  {
    Fail();
    return;
  }
  const int container = m_format & SF_FORMAT_TYPEMASK;
  const bool aiff = container == SF_FORMAT_AIFF;
  if (!aiff && container != SF_FORMAT_WAV && container != SF_FORMAT_RF64)
    return;
  // An 8-bit mono AIFF of an odd length is padded to an even one; the library counts the pad
  // byte as a frame in both COMM and SSND, and its reader trusts SSND.
  const std::int64_t audioBytes = m_written * m_channels;
  const bool padded = aiff && IsEightBit(m_format & SF_FORMAT_SUBMASK) && (audioBytes & 1) != 0;
  // The chunks before the audio, read one by one: this runs also as an error unwinds, where
  // nothing may throw.
  std::int64_t comm = -1;
  const std::int64_t length = m_io->GetLength();
  for (std::int64_t at = 12; at + 8 <= length;)
  {
    unsigned char head[8];
    if (!m_io->ReadAt(at, head, sizeof head))
      break;
    const std::uint32_t size = aiff ? GetBig32(head + 4) : GetLittle32(head + 4);
    const auto is = [&head](const char* id) { return std::memcmp(head, id, 4) == 0; };
    // A float file's PEAK chunk holds the time it was written: the same render gives the same
    // bytes without it.
    if (is("PEAK") && size >= 8)
    {
      const unsigned char none[4] = {};
      m_io->Patch(at + 12, none, sizeof none);
    }
    if (is("COMM"))
      comm = at;
    if (is("SSND") && padded && comm >= 0)
    {
      unsigned char frames[4];
      unsigned char bytes[4];
      PutBig32(frames, static_cast<std::uint32_t>(m_written));
      PutBig32(bytes, static_cast<std::uint32_t>(audioBytes + 8));
      if (m_io->Patch(comm + 10, frames, sizeof frames))
        m_io->Patch(at + 4, bytes, sizeof bytes);
    }
    if (is("data") || is("SSND"))
      break;
    at += 8 + static_cast<std::int64_t>(size) + (size & 1);
  }
}

} // namespace WavelornHost
