#include "AudioFiles.h"

#include "AudioHeaders.h"
#include "BlockCodedInput.h"
#include "ByteOrder.h"
#include "CountedAudio.h"
#include "DecoderRoom.h"
#include "FlacMetadata.h"
#include "InputRefusals.h"
#include "InputStream.h"
#include "InputText.h"
#include "MpegStream.h"
#include "OggStreams.h"
#include "SourceViews.h"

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

CFileSource::CFileSource() = default;

CFileSource::~CFileSource()
{
  // The decoders read through m_io: they go first.
  m_flac.reset();
  if (m_file != nullptr)
    sf_close(m_file);
  m_io.reset();
  if (m_fd >= 0)
    ::close(m_fd);
}

namespace {

// The library reads most encodings a few KiB at a time.
constexpr std::size_t kReadBuffer = 128 * 1024;

// The most bytes a WAV's data size counts.
constexpr std::uint64_t kMostDataSize = 0xFFFFFFFF;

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

// Whether 12 bytes are the header of an HTK file of 16-bit samples of which length bytes are held
// so far: the library knows the type only by its sample count, which must fill the whole file
// (two bytes a sample after the header), and the rest of a stream may be on its way.
bool IsHtkHeaderFor(const unsigned char* header, std::uint64_t length)
{
  static const unsigned char kWaveform[4] = {0, 2, 0, 0};
  return std::memcmp(header + 8, kWaveform, 4) == 0 && 2 * BigEndian(header, 4) + 12 >= length;
}

// Whether the library takes the first length bytes of fd for a type it knows: it tells every
// type by its first bytes, those of an MP3 after its tag of any length, but HTK, told here by its
// header (see IsHtkHeaderFor). An MP3 that starts with a frame is told here by its header too:
// the decoder run over the bytes so far would warn that they are fewer than the stream's own
// count (Xing) says, which the whole copy does not.
bool IsKnownType(int fd, std::uint64_t length)
{
  unsigned char start[12] = {};
  const ssize_t got = ::pread(fd, start, sizeof start, 0);
  if (got >= 3 && (std::memcmp(start, "ID3", 3) == 0 || IsFrameHeader(start)))
    return true;
  if (got == sizeof start && IsHtkHeaderFor(start, length))
    return true;
  CSourceFile file(fd, length);
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&file.io, SFM_READ, &info, &file);
  if (opened == nullptr)
    return sf_error(nullptr) != SF_ERR_UNRECOGNISED_FORMAT;
  sf_close(opened);
  return true;
}

// The library counts block-coded audio in whole blocks, a last one the file holds in part among
// them, and a WAV's GSM 6.10 in an odd number of blocks a block longer, decoded from its pad byte:
// the frames the file holds are those its bytes decode (BlockCodedFrames), and of a WAV no more
// than its fact chunk counts where the count ends in the data's last block. A count elsewhere is
// a writer's slip (some count the padded frames over the channels), not the audio's length: the
// data's own stands, and unfit takes the count set aside, but of a file cut short, whose data
// is not all there to compare it with.
sf_count_t HeldFrames(const SF_INFO& info, const SDeclaredFormat& declared, std::int64_t& unfit)
{
  unfit = 0;
  const SBlockLayout blocks = BlockLayout(declared, info.format, info.channels);
  if (blocks.coding == EBlockCoding::kNone)
    return info.frames;
  const sf_count_t held =
      std::min(info.frames, static_cast<sf_count_t>(BlockCodedFrames(blocks, HeldAudioBytes(declared))));
  if (declared.container != SF_FORMAT_WAV || declared.factFrames == 0)
    return held;
  if (IsFactInLastBlock(blocks, declared))
    return std::min(held, static_cast<sf_count_t>(declared.factFrames));
  if (declared.audio != EAudioChunk::kShort)
    unfit = static_cast<std::int64_t>(declared.factFrames);
  return held;
}

// What an AIFF file's COMM chunk counts, in words, where the whole SSND chunk holds other than
// that of samples of a fixed size, or of IMA ADPCM's packets of 64 frames (the last perhaps held
// in part), whose count the library takes from the chunk's; "" where it fits. The audio library
// writes an IMA ADPCM count of its packets over the channels too: that fits, and a count that
// does not is given in both readings.
std::string UnfitCommCount(const SF_INFO& info, const SDeclaredFormat& declared)
{
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_AIFF || declared.container != SF_FORMAT_AIFF ||
      declared.audio != EAudioChunk::kWhole || info.frames < 0)
    return {};
  const SBlockLayout blocks = BlockLayout(declared, info.format, info.channels);
  const auto frames = static_cast<std::uint64_t>(info.frames);
  const std::uint64_t counted = declared.commFrames;
  if (blocks.coding == EBlockCoding::kImaAiff)
  {
    const std::uint64_t packets = (frames + blocks.blockFrames - 1) / blocks.blockFrames;
    if (counted == packets || counted == packets / blocks.channels)
      return {};
    std::string words = Counted(counted, "packet") + " of " + std::to_string(blocks.blockFrames) + " frames (" +
                        Counted(counted * blocks.blockFrames, "frame");
    if (blocks.channels > 1 && counted > 0)
      words += "; " + std::to_string(counted * blocks.blockFrames * blocks.channels) + " read over its " +
               std::to_string(blocks.channels) + " channels, as the audio library writes the count";
    return words + ")";
  }
  if (FrameBytes(info) == 0 || counted == frames)
    return {};
  return Counted(counted, "frame");
}

// The samples an MPEG layer III decoder puts before a stream's first, which it cuts with the
// encoder's delay and adds to the encoder's padding.
constexpr std::uint64_t kDecoderDelay = 529;

// The most samples an MPEG encoder puts before or after a stream's own: three frames of MPEG-1.
constexpr std::uint64_t kMostAdded = 3 * 1152;

// The bytes before an MPEG stream's first frames looked through for them.
constexpr std::uint64_t kJunkBefore = 1 << 20;

// The frames the header of a file cut short counts: its audio's size in frames of a fixed size,
// else its fact, COMM or packet table's count; -1 where it tells none.
std::int64_t CountedFrames(const SF_INFO& info, const SDeclaredFormat& declared)
{
  if (const std::uint64_t frame = FrameBytes(info); frame > 0)
    return static_cast<std::int64_t>(declared.audioBytes / frame);
  // IMA ADPCM in AIFF by its SSND size, as other AIFF audio: its COMM count is written in more
  // than one way (see UnfitCommFrames).
  if (const SBlockLayout blocks = BlockLayout(declared, info.format, info.channels);
      blocks.coding == EBlockCoding::kImaAiff)
    return static_cast<std::int64_t>(
        BlockCodedFrames(blocks, declared.audioBytes - std::min(declared.audioBytes, declared.audioOffset)));
  if (declared.factFrames > 0)
    return static_cast<std::int64_t>(declared.factFrames);
  if (declared.container == SF_FORMAT_AIFF && declared.commFrames > 0)
    return static_cast<std::int64_t>(declared.commFrames);
  if (declared.container == SF_FORMAT_CAF && declared.validFrames > 0)
    return static_cast<std::int64_t>(declared.validFrames);
  // G.72x in AU, counted by its size alone.
  if (const SBlockLayout blocks = BlockLayout(declared, info.format, info.channels);
      declared.container == SF_FORMAT_AU && blocks.coding != EBlockCoding::kNone)
    return static_cast<std::int64_t>(BlockCodedFrames(blocks, declared.audioBytes));
  return -1;
}

// The headers whose bit rate was lost (see SMendedHeader) of the MPEG audio of a WAV file, as far
// as its data goes; none where its audio is no MPEG stream.
std::vector<SMendedHeader> MendedWaveMpeg(int fd, const SDeclaredFormat& declared)
{
  const std::uint64_t end =
      declared.audioStart +
      std::min(declared.audioBytes, declared.fileSize - std::min(declared.fileSize, declared.audioStart));
  unsigned char header[4];
  if (declared.container != SF_FORMAT_WAV ||
      ::pread(fd, header, sizeof header, static_cast<off_t>(declared.audioStart)) != sizeof header ||
      !IsFrameHeader(header))
    return {};
  return ReadMpegStream(fd, end, declared.audioStart).mended;
}

// Output samples that end whole MPEG frames, whatever the layer (384, 576 or 1152 a frame), where
// the frames are not walked.
constexpr sf_count_t kWholeFrames = 1152;

// The blocks of a FLAC stream's metadata that the library's decoder takes for damage to the whole
// stream, shown to it as padding: their tags or pictures are lost either way, and the audio after
// them is read. Blocks whose lengths or headers lost the way to the first frame are left out, the
// block before them shown as the last.
void ShowAsPadding(CSourceFile& file, const SFlacMetadata& metadata)
{
  for (const SFlacDamagedBlock& block : metadata.damagedBlocks)
    file.AddField(block.at, std::string(1, static_cast<char>(block.asPadding)));
  if (metadata.passedFrom == 0)
    return;
  file.AddField(metadata.lastAt, metadata.lastHeader);
  if (metadata.passedFrom < metadata.audioStart)
    file.LeaveOut({{metadata.passedFrom, metadata.audioStart - metadata.passedFrom}});
}

} // namespace

// What opening a file finds on the way, from one step to the next.
struct CFileSource::SOpening
{
  std::string extension;
  std::uint64_t size = 0;
  SDeclaredFormat declared;
  // The header was read by the host (see ReadDeclaredFormat).
  bool told = false;
  // The library knows no type in the file (and the header is not cut).
  bool unrecognised = false;
  std::map<int, std::string> spareTags;
  std::vector<SOggLink> links;
  SOggShown shown;
};

bool CFileSource::Open(const std::string& path, std::string& error)
{
  const std::string cannotRead = "cannot read " + Quote(path) + ": ";
  SOpening opening;
  std::string reason;
  if (!OpenDescriptor(path, opening, reason))
  {
    error = cannotRead + reason;
    return false;
  }
  m_openedSize = opening.size;
  // The audio library reads a FLAC file cut in its metadata as one of no frames, or refuses it
  // in its decoder's words.
  if (const std::string fault = FlacStartFault(m_fd, opening.size); !fault.empty())
  {
    error = cannotRead + fault;
    return false;
  }
  SDeclaredFormat& declared = opening.declared;
  opening.told = ReadDeclaredFormat(m_fd, opening.size, declared);
  if (!declared.refusal.empty())
  {
    error = cannotRead + declared.refusal;
    return false;
  }
  m_headerMended = declared.mended;
  m_unread = declared.unread;
  m_unreadBySox = declared.unreadBySox;
  OpenDecoder(opening);
  if (m_file == nullptr)
  {
    reason = LibraryReason(sf_strerror(nullptr));
    // libsndfile calls a file of rate 0, NaN or one beyond its int "incomplete": it is refused
    // as any rate the host does not take is, by its caller.
    if (!IsRefusedByName(opening.unrecognised, opening.extension) && opening.told && !IsLibraryRate(declared.rate))
    {
      m_info = SF_INFO{};
      m_info.channels = declared.channels;
      m_info.format = declared.container;
      m_declaredRate = declared.rate;
      m_readError = "no sample rate";
      return true;
    }
    error = cannotRead + LibraryRefusal(m_fd, opening.size, declared, reason, opening.unrecognised, opening.extension);
    return false;
  }
  if (!EndAtWholeBlocks(declared, reason))
  {
    error = cannotRead + reason;
    return false;
  }
  ReadTags(opening);
  if (!HoldsAudio(declared, reason))
  {
    error = cannotRead + reason;
    return false;
  }
  if (m_info.channels < 1)
  {
    error = Quote(path) + " has no channels";
    return false;
  }
  if (!SetUpReading(opening, reason))
  {
    error = cannotRead + reason;
    return false;
  }
  return true;
}

// The one descriptor the file is read through, a stream copied whole first; false with the
// reason where there is none, or no byte to read.
bool CFileSource::OpenDescriptor(const std::string& path, SOpening& opening, std::string& reason)
{
  const bool standardInput = path == "-";
  struct stat status
  {
  };
  if (!standardInput && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
  {
    reason = "a folder, not a file";
    return false;
  }
  // Everything is read through one descriptor: a FIFO opened again finds no writer once its
  // writer wrote all and left, and what it wrote went with the first descriptor. The open does
  // not wait for a writer; the copy's wait for the bytes does, and a signal ends it.
  m_fd = standardInput ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                       : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
  {
    reason = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(status.st_mode))
  {
    reason = "a folder, not a file";
    return false;
  }
  // A stream, or a regular standard input from where it stands, is read whole first and then as
  // a file is: the same bytes give the same audio, warnings and refusals by any road. One that
  // starts as no type the library knows is no audio however long it goes on (/dev/zero).
  opening.extension = LowerExtension(path);
  const bool stream = !S_ISREG(status.st_mode) || ::lseek(m_fd, 0, SEEK_CUR) != 0;
  if (stream)
  {
    SF_INFO headerless{};
    const auto worth = [&](int copy, std::uint64_t held) {
      return IsHeaderlessByName(opening.extension, headerless) || IsKnownType(copy, held);
    };
    int copy = -1;
    const bool copied = CopyStream(m_fd, worth, copy, reason);
    ::close(m_fd);
    m_fd = copy;
    if (!copied || ::fstat(m_fd, &status) != 0)
    {
      if (copied)
        reason = std::strerror(errno);
      return false;
    }
  }
  if (status.st_size == 0)
  {
    reason = standardInput ? "standard input is empty or closed" : "it is empty";
    return false;
  }
  opening.size = static_cast<std::uint64_t>(status.st_size);
  // The audio library's FLAC decoder reads no FLAC in Ogg: the stream is read as a FLAC file
  // holds it, its frames and metadata as they are. A stream's copy takes it in its own place.
  if (IsOggFlac(m_fd, opening.size))
  {
    int unwrapped = -1;
    std::vector<SOggLink> links;
    if (!UnwrapOggFlac(m_fd, opening.size, stream, unwrapped, links, reason))
      return false;
    m_oggFlacLinks = static_cast<int>(links.size());
    if (!links.empty())
      m_oggOthers = links.front().others;
    m_cutWhileRead =
        unwrapped != m_fd && ::fstat(m_fd, &status) == 0 && static_cast<std::uint64_t>(status.st_size) < opening.size;
    if (unwrapped != m_fd)
      ::close(m_fd);
    m_fd = unwrapped;
    if (::fstat(m_fd, &status) != 0)
    {
      reason = std::strerror(errno);
      return false;
    }
    opening.size = static_cast<std::uint64_t>(status.st_size);
  }
  return true;
}

// The library's decoder opened on the file as the header was read; none where it refuses it.
void CFileSource::OpenDecoder(SOpening& opening)
{
  const SDeclaredFormat& declared = opening.declared;
  // The library reads what the header was read from, as long as its audio, with the sizes it
  // would misread given in words it reads right (see ShowFile). It refuses MPEG audio in a WAV
  // whose first frame's header lost its bit rate: the headers are shown mended.
  const std::uint64_t length = ShownLength(declared);
  m_io = ShowFile(m_fd, declared, EShownChunks::kAll, kReadBuffer);
  for (const SMendedHeader& header : MendedWaveMpeg(m_fd, declared))
    m_io->AddField(header.at, std::string(1, static_cast<char>(header.byte)));
  // The library takes no FLAC stream information of rate 0 (the frames give it), nor bits it does
  // not read: it is shown what the frames hold (see SetUpFlac).
  std::uint64_t streamInfoAt = 0;
  std::string streamInfo;
  if (FlacLibraryStreamInfo(m_fd, length, streamInfoAt, streamInfo))
    m_io->AddField(streamInfoAt, std::move(streamInfo));
  // Nor a Vorbis comment or picture whose fields run past its block: it is shown padding there.
  if (SFlacMetadata metadata; ReadFlacMetadata(m_fd, Id3TagBytes(m_fd, 0, length), length, metadata))
    ShowAsPadding(*m_io, metadata);
  opening.links = FindOggLinks(m_fd, length);
  if (!opening.links.empty())
    opening.shown = ShowOggLink(*m_io, m_fd, opening.links.front());
  EnsureDecoderRoom(m_fd, length);
  m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get());
  // A header the library refuses for a chunk the audio has no need of (a tag longer than it
  // takes, more tags or cue points than it holds at once) is shown to it again without those
  // chunks, and their tags are read here.
  if (m_file == nullptr && opening.told && IsLibraryRate(declared.rate) && HasSpareChunks(declared))
  {
    std::unique_ptr<CSourceFile> bare = ShowFile(m_fd, declared, EShownChunks::kAudioOnly, kReadBuffer);
    SF_INFO info{};
    if (SNDFILE* opened = sf_open_virtual(&bare->io, SFM_READ, &info, bare.get()); opened != nullptr)
    {
      m_file = opened;
      m_info = info;
      m_io = std::move(bare);
      opening.spareTags = ReadSpareTags(m_fd, declared);
    }
  }
  if (m_file == nullptr && !opening.told)
    OpenMpegFrames(length);
  // A file's extension says no more than what the bytes might be: an AU name without AU's magic
  // is no audio, while the kinds without any header keep the names they are known by.
  opening.unrecognised =
      m_file == nullptr && sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT && declared.audio != EAudioChunk::kCut;
  if (opening.unrecognised && !IsRefusedByName(true, opening.extension) &&
      IsHeaderlessByName(opening.extension, m_info))
    m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get());
}

// A last block the file holds in part is shown to the library made whole, or left out where
// none of it decodes: its count then holds the frames the file does (see HeldFrames). False with
// the reason where no block is whole.
bool CFileSource::EndAtWholeBlocks(const SDeclaredFormat& declared, std::string& reason)
{
  std::uint64_t blocksEnd = 0;
  std::uint64_t zeros = 0;
  if (!WholeBlocksEnd(BlockLayout(declared, m_info.format, m_info.channels), declared, blocksEnd, zeros))
    return true;
  if (blocksEnd == declared.audioStart)
  {
    reason = FirstBlockRefusal(declared);
    return false;
  }
  sf_close(m_file);
  m_io->EndAt(blocksEnd, zeros);
  m_io->io.seek(0, SEEK_SET, m_io.get());
  m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get());
  if (m_file == nullptr)
  {
    reason = LibraryReason(sf_strerror(nullptr));
    return false;
  }
  return true;
}

void CFileSource::ReadTags(const SOpening& opening)
{
  m_tags = CAudioTags::Read(m_file, m_fd, TaggedLength(opening.declared));
  for (const auto& [kind, text] : opening.spareTags)
    if (!text.empty())
      m_tags.Set(kind, text);
  // Tags after the audio stand over those before it, as where the library reads both.
  for (const auto& [kind, text] : ReadLateTags(m_fd, opening.declared))
    if (!text.empty())
      m_tags.Set(kind, text);
}

// False with the reason where the opened file holds none of the audio its header announces.
bool CFileSource::HoldsAudio(const SDeclaredFormat& declared, std::string& reason) const
{
  // A header cut before its audio starts, taken for that of an empty file, or read as frames
  // that are not there.
  if (declared.audio == EAudioChunk::kCut)
  {
    reason = CutHeaderRefusal();
    return false;
  }
  // Audio announced of which the file holds less than a frame: the library reads a file of
  // none, which would replace the output with nothing.
  if (declared.audio == EAudioChunk::kShort && m_info.frames <= 0 &&
      (m_info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_RAW)
  {
    reason = NoFramesRefusal(declared, FrameBytes(m_info));
    return false;
  }
  return true;
}

// The frames to read and how, and what the header said of them; false with the reason where the
// file holds bytes of audio but not one whole block of it.
bool CFileSource::SetUpReading(SOpening& opening, std::string& reason)
{
  const SDeclaredFormat& declared = opening.declared;
  ReadMpegInWave(declared);
  const int container = m_info.format & SF_FORMAT_TYPEMASK;
  // The library's count for a FLAC file whose writer could not go back to give its length.
  if (m_info.frames == SF_COUNT_MAX)
    m_info.frames = -1;
  const bool pastDataSize =
      (IsWaveSizeOpen(declared) && declared.longSizeAt == 0 && declared.audioBytes > kMostDataSize) ||
      IsAiffPastSsndSize(declared);
  if (pastDataSize && !ReadPastTheDataSize(declared))
    SayFramesLeft(declared);
  // What the file's bytes hold of audio coded in blocks, of which the library may count less.
  const SBlockLayout blocks = BlockLayout(declared, m_info.format, m_info.channels);
  const sf_count_t libraryFrames = m_info.frames;
  const bool readShort = IsWaveSizeOpen(declared) && blocks.coding != EBlockCoding::kNone &&
                         static_cast<sf_count_t>(BlockCodedFrames(blocks, HeldAudioBytes(declared))) > libraryFrames;
  m_info.frames = HeldFrames(m_info, declared, m_unfitFact);
  if (blocks.coding != EBlockCoding::kNone)
    m_blockFramesTo = [blocks, declared](std::uint64_t end) {
      return end < declared.fileSize ? static_cast<std::int64_t>(BlockCodedFramesTo(blocks, declared, end)) : -1;
    };
  const SHeldPackets packets = WholePackets(m_fd, declared);
  if (packets.frames >= 0)
    m_info.frames = std::min<sf_count_t>(m_info.frames, packets.frames);
  m_unfitComm = UnfitCommCount(m_info, declared);
  // Sox's mark is a stream's way of giving no size, as AIFF's is: nothing to say of it.
  m_sizeOpen = ((IsWaveSizeOpen(declared) && !declared.lengthMarked) || IsAuSizeOpen(declared)) && m_info.frames > 0;
  // Audio coded in blocks past what the library counts of it: the frames it reads are rendered,
  // and the audio after them is said to be left.
  if (readShort)
  {
    // A fact count is then weighed against no count of what the file holds: it is not said.
    m_unfitFact = 0;
    m_sizeOpen = false;
    m_headerMended += (m_headerMended.empty() ? "" : "; ") + std::string("gives its audio no size, and holds ") +
                      std::to_string(BlockCodedFrames(blocks, HeldAudioBytes(declared))) +
                      " frames of it where the audio library reads no more than " + std::to_string(libraryFrames) +
                      "; only those are rendered";
  }
  if (container == SF_FORMAT_MPEG)
    ReadPastTheGuess();
  if (container == SF_FORMAT_OGG)
    OpenOggLinks(std::move(opening.links), opening.shown);
  if (container == SF_FORMAT_FLAC)
    SetUpFlac(opening);
  m_declaredRate = m_info.samplerate;
  m_stored = StoredPcm(m_info.format);
  m_bigEndian = IsStoredBigEndian(m_file);
  // AIFF and CAF store the rate as a float, which libsndfile rounds, or makes a rate of its own
  // (1 Hz of AIFF's 0, 67108864 Hz of its NaN): the header's is named.
  if ((container == SF_FORMAT_AIFF || container == SF_FORMAT_CAF) && opening.told && declared.container == container)
    m_declaredRate = declared.rate;
  // An MPEG stream's frames are walked as it is read: one cut short is found there.
  if (container != SF_FORMAT_RAW && container != SF_FORMAT_MPEG &&
      (declared.audio == EAudioChunk::kShort || declared.audio == EAudioChunk::kWhole ||
       declared.audio == EAudioChunk::kUnsized))
  {
    m_truncated = declared.audio == EAudioChunk::kShort;
    m_headerFrames = m_truncated ? CountedFrames(m_info, declared) : -1;
    // Bytes lost inside the audio: the file is damaged where they were, and cut no more than by
    // them. Its packets after them are read where they lie, silence in place of those that lost
    // bytes; where they are not found, the audio ends before the loss.
    if (declared.lostPackets > 0)
    {
      m_truncated = false;
      m_headerFrames = -1;
      m_gapAt = static_cast<std::int64_t>(declared.lostPacketsFrom * declared.packetFrames);
      m_gapFrames = static_cast<std::int64_t>(declared.lostPackets * declared.packetFrames);
    }
    if (packets.damaged)
    {
      m_truncated = false;
      m_damagedFrom = m_info.frames;
      m_lostFrom = std::max<std::int64_t>(m_headerFrames - m_info.frames, -1);
      m_headerFrames = -1;
    }
    return true;
  }
  // Of other files libsndfile reads what a cut-short one holds and notes the sizes its header
  // claimed, of some types; the others' headers are weighed here.
  char log[8192] = {};
  sf_command(m_file, SFC_GET_LOG_INFO, log, sizeof log);
  m_truncated = std::strstr(log, "(should be") != nullptr;
  const SCountedAudio counted = CountAudio(m_fd, opening.size, m_info.format, m_info.channels, FrameBytes(m_info));
  if (counted.held >= 0 && counted.held < m_info.frames)
  {
    m_info.frames = counted.held;
    m_truncated = true;
  }
  if (counted.counted > m_info.frames || counted.endsInside)
    m_truncated = true;
  if (counted.counted > m_info.frames)
    m_headerFrames = counted.counted;
  // A file cut while it is read holds the frames of its whole blocks as far as it goes.
  if (counted.blockBytes > 0)
    m_blockFramesTo = [counted, size = opening.size](std::uint64_t end) {
      return end < size ? static_cast<std::int64_t>(WholeBlockFrames(counted, end)) : -1;
    };
  if (counted.held == 0)
  {
    reason = "it is cut short before the end of its first block of audio";
    return false;
  }
  return true;
}

// The library counts MPEG audio in a WAV by a guess from the size of its data and its first
// frame, which a stream of variable bit rate goes past (and the rest would be lost) and one of
// a fixed rate falls short of: its stream alone is read instead, as an MPEG file's (see
// ReadPastTheGuess), its frames walked. The library's own reading stands where it refuses that.
void CFileSource::ReadMpegInWave(const SDeclaredFormat& declared)
{
  const int subtype = m_info.format & SF_FORMAT_SUBMASK;
  if ((m_info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || declared.container != SF_FORMAT_WAV ||
      (subtype != SF_FORMAT_MPEG_LAYER_I && subtype != SF_FORMAT_MPEG_LAYER_II && subtype != SF_FORMAT_MPEG_LAYER_III))
    return;
  const std::uint64_t end =
      declared.audioStart +
      std::min(declared.audioBytes, declared.fileSize - std::min(declared.fileSize, declared.audioStart));
  // The library takes a stream whose first frame's header lost its bit rate for none; bytes
  // before the first frames that it does not look past (damage) are left out, as they are of an
  // MPEG file's (see OpenMpegFrames).
  const std::vector<SMendedHeader> mended = MendedWaveMpeg(m_fd, declared);
  std::unique_ptr<CSourceFile> stream;
  SNDFILE* opened = nullptr;
  SF_INFO info{};
  std::uint64_t from = declared.audioStart;
  for (int tries = 0; tries < 2 && opened == nullptr && from < end; ++tries)
  {
    stream = std::make_unique<CSourceFile>(m_fd, end, kReadBuffer);
    stream->LeaveOut({{0, from}});
    for (const SMendedHeader& header : mended)
      stream->AddField(header.at, std::string(1, static_cast<char>(header.byte)));
    info = SF_INFO{};
    opened = sf_open_virtual(&stream->io, SFM_READ, &info, stream.get());
    if (opened != nullptr && ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_MPEG ||
                              info.channels != m_info.channels || info.samplerate != m_info.samplerate))
    {
      sf_close(opened);
      opened = nullptr;
    }
    if (opened == nullptr)
      from = FindMpegFrames(m_fd, from + 1, end, kJunkBefore);
  }
  if (opened == nullptr)
    return;
  sf_close(m_file);
  m_file = opened;
  m_io = std::move(stream);
  m_info = info;
  m_mpegFrom = from;
}

// The library reads a WAV's audio no further than the most its data size counts, whatever it is
// shown there, and an AIFF's no further than sox's mark of a length not known. Samples it stores
// as they are (PCM, floats, A-law, u-law) are read instead as audio without a header, in the
// file's byte order, from where the audio starts to where it ends; the format stays the file's.
// False where the coding is another, or the library does not take the view.
bool CFileSource::ReadPastTheDataSize(const SDeclaredFormat& declared)
{
  const int subtype = m_info.format & SF_FORMAT_SUBMASK;
  switch (subtype)
  {
  case SF_FORMAT_PCM_S8:
  case SF_FORMAT_PCM_U8:
  case SF_FORMAT_PCM_16:
  case SF_FORMAT_PCM_24:
  case SF_FORMAT_PCM_32:
  case SF_FORMAT_FLOAT:
  case SF_FORMAT_DOUBLE:
  case SF_FORMAT_ULAW:
  case SF_FORMAT_ALAW:
    break;
  default:
    return false;
  }
  auto audio = std::make_unique<CSourceFile>(m_fd, declared.audioStart + declared.audioBytes, kReadBuffer);
  audio->LeaveOut({{0, declared.audioStart + declared.audioOffset}});
  SF_INFO info{};
  info.samplerate = m_info.samplerate;
  info.channels = m_info.channels;
  info.format = SF_FORMAT_RAW | subtype | (IsStoredBigEndian(m_file) ? SF_ENDIAN_BIG : SF_ENDIAN_LITTLE);
  SNDFILE* opened = sf_open_virtual(&audio->io, SFM_READ, &info, audio.get());
  if (opened == nullptr)
    return false;
  sf_close(m_file);
  m_file = opened;
  m_io = std::move(audio);
  m_info.frames = info.frames;
  return true;
}

// Where the audio past what the library reads cannot be read, the frames it does read are
// rendered, and the frames the file holds said beside them.
void CFileSource::SayFramesLeft(const SDeclaredFormat& declared)
{
  const std::uint64_t frameBytes = FrameBytes(m_info);
  if (frameBytes == 0 || m_info.frames < 0)
    return;
  const std::uint64_t held = (declared.audioBytes - std::min(declared.audioBytes, declared.audioOffset)) / frameBytes;
  if (held <= static_cast<std::uint64_t>(m_info.frames))
    return;
  m_headerMended += (m_headerMended.empty() ? "" : "; ") + std::string("gives its audio no size, and holds ") +
                    std::to_string(held) + " frames of it where the audio library reads no more than " +
                    std::to_string(m_info.frames) + "; only those are rendered";
}

// The audio library takes a FLAC stream's channels, rate and length from its stream information,
// and reads its frames in the order they lie, whatever their numbers say: where the frames hold
// other than the stream information gives, what they hold is read, and said.
void CFileSource::SetUpFlac(const SOpening& opening)
{
  SFlacMetadata metadata;
  if (ReadFlacMetadata(m_fd, Id3TagBytes(m_fd, 0, opening.size), opening.size, metadata))
  {
    const SFlacFrames frames = ReadFlacFrames(m_fd, opening.size, metadata);
    std::string words;
    const auto mend = [&](const std::string& said) { words += (words.empty() ? "" : "; ") + said; };
    if (frames.channels > 0 && frames.channels != m_info.channels)
    {
      mend("gives " + Counted(static_cast<std::uint64_t>(m_info.channels), "channel") +
           " in its stream information where its frames hold " + std::to_string(frames.channels) + "; the frames' " +
           Counted(static_cast<std::uint64_t>(frames.channels), "channel") + (frames.channels == 1 ? " is" : " are") +
           " read");
      m_info.channels = frames.channels;
    }
    // The library is shown the frames' rate where the stream information gives none.
    if (frames.rate > 0 && (static_cast<int>(frames.rate) != m_info.samplerate || frames.rate != metadata.rate))
    {
      mend("gives a sample rate of " + std::to_string(metadata.rate) +
           " Hz in its stream information where its frames give " + std::to_string(frames.rate) +
           " Hz; the audio is read at " + std::to_string(frames.rate) + " Hz");
      m_info.samplerate = static_cast<int>(frames.rate);
    }
    const std::uint64_t audioBytes = opening.size - std::min(opening.size, metadata.audioStart);
    // Frames that end before the count are a stream cut short, told as it is read. The last
    // frame's number is believed where the frames' bytes could hold that much audio at four times
    // the samples a byte of the last one; one numbered further is read in its order.
    if (m_info.frames > 0 && frames.samples > static_cast<std::uint64_t>(m_info.frames) &&
        static_cast<double>(frames.samples) <= 4 * frames.lastDensity * static_cast<double>(audioBytes))
    {
      mend("counts " + Counted(static_cast<std::uint64_t>(m_info.frames), "frame") +
           " in its stream information where its frames hold " + std::to_string(frames.samples) + "; all " +
           std::to_string(frames.samples) + " are read");
      m_info.frames = static_cast<sf_count_t>(frames.samples);
    }
    // Frames numbered by their count are placed by their first one's block: a stream of more than
    // one whose stream information gives other block sizes is said to.
    if (frames.fixedBlock > 0 && frames.samples > frames.fixedBlock &&
        (metadata.minBlock != frames.fixedBlock || metadata.maxBlock != frames.fixedBlock))
      mend("gives blocks of " + std::to_string(metadata.minBlock) + " to " + std::to_string(metadata.maxBlock) +
           " frames in its stream information where its frames hold " + std::to_string(frames.fixedBlock) +
           " each; they are placed by their numbers counted in blocks of " + std::to_string(frames.fixedBlock));
    // The decoder gives each frame's samples at the frame's own bits, of which the library reads
    // no more than 24 (it is shown 24 of a stream of 32).
    if (frames.bits > 0 && metadata.bits > 0 && frames.bits != metadata.bits)
      mend("gives " + std::to_string(metadata.bits) +
           " bits a sample in its stream information where its frames hold " + std::to_string(frames.bits) +
           "; the frames' " + std::to_string(frames.bits) + " bits are read");
    if (const int bits = frames.bits > 0 ? frames.bits : metadata.bits; bits > 0)
    {
      const int subtype = bits <= 8    ? SF_FORMAT_PCM_S8
                          : bits <= 16 ? SF_FORMAT_PCM_16
                          : bits <= 24 ? SF_FORMAT_PCM_24
                                       : SF_FORMAT_PCM_32;
      m_info.format = (m_info.format & ~SF_FORMAT_SUBMASK) | subtype;
    }
    if (!words.empty())
      m_headerMended += (m_headerMended.empty() ? "" : "; ") + words;
  }
  m_flacFile = std::make_unique<CSourceFile>(m_fd, opening.size, kReadBuffer);
  // The host's decoder is the library's: it takes a damaged block for damage to the stream.
  ShowAsPadding(*m_flacFile, metadata);
  const std::vector<SFlacDamagedBlock>& damaged = metadata.damagedBlocks;
  for (const SFlacDamagedBlock& block : damaged)
    m_metadataDamage += (m_metadataDamage.empty() ? "its " : "; its ") +
                        std::string(block.picture    ? "picture"
                                    : block.cueSheet ? "cue sheet"
                                                     : "Vorbis comment") +
                        " block at byte " + std::to_string(block.at) + " " + block.words;
  if (damaged.size() > 1)
    m_metadataDamage += "; the blocks are passed over, and their tags and pictures are not read";
  else if (!damaged.empty())
    m_metadataDamage += damaged.front().picture    ? "; the block is passed over, and its picture is not read"
                        : damaged.front().cueSheet ? "; the block is passed over, and its cue sheet is not read"
                                                   : "; the block is passed over, and its tags are not read";
  if (!metadata.blocksDamage.empty())
    m_metadataDamage += (m_metadataDamage.empty() ? "" : "; ") + metadata.blocksDamage;
  m_flac = std::make_unique<CFlacReader>(m_flacFile->io, m_flacFile.get(), m_info.channels, m_info.frames);
}

bool CFileSource::Rewind()
{
  m_failedAt = -1;
  m_failedFrame = -1;
  m_nextMended = 0;
  if (m_part != nullptr)
  {
    if (!OpenFirstPart())
      return false;
    m_failed = false;
    m_ended = false;
    m_read = 0;
    return true;
  }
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
  m_ended = false;
  if (m_flac != nullptr)
  {
    m_flac = std::make_unique<CFlacReader>(m_flacFile->io, m_flacFile.get(), m_info.channels, m_info.frames);
    m_failed = false;
    m_read = 0;
    return true;
  }
  if (m_chain != nullptr && (m_file == nullptr || !m_chain->IsAtFirst()))
  {
    if (m_file != nullptr)
      sf_close(m_file);
    m_file = m_chain->OpenFirst();
  }
  if (m_file == nullptr || sf_seek(m_file, 0, SEEK_SET) != 0)
    return false;
  m_failed = false;
  m_read = 0;
  return true;
}

EStoredPcm StoredPcm(int format)
{
  EStoredPcm stored = EStoredPcm::kNone;
  switch (format & SF_FORMAT_SUBMASK)
  {
  case SF_FORMAT_PCM_16:
    stored = EStoredPcm::k16;
    break;
  case SF_FORMAT_PCM_24:
    stored = EStoredPcm::k24;
    break;
  case SF_FORMAT_PCM_32:
    stored = EStoredPcm::k32;
    break;
  default:
    return EStoredPcm::kNone;
  }
  switch (format & SF_FORMAT_TYPEMASK)
  {
  case SF_FORMAT_WAV:
  case SF_FORMAT_WAVEX:
  case SF_FORMAT_W64:
  case SF_FORMAT_RF64:
  case SF_FORMAT_AIFF:
  case SF_FORMAT_AU:
  case SF_FORMAT_CAF:
    return stored;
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

// Four samples as floats: a 32-bit integer rounded to the nearest (ties to even), as a cast does.
inline __m128 Floats(const float* samples)
{
  return _mm_loadu_ps(samples);
}

inline __m128 Floats(const std::int32_t* samples)
{
  return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples)));
}

// Two channels' floats or 32-bit samples, four frames at a time, scaled as one at a time; the
// frames done.
template <typename T>
sf_count_t SpreadStereo(const T* interleaved, sf_count_t frames, float* left, float* right, float scale)
{
  const __m128 by = _mm_set1_ps(scale);
  sf_count_t n = 0;
  for (; n + 4 <= frames; n += 4)
  {
    const __m128 early = _mm_mul_ps(Floats(interleaved + 2 * n), by);
    const __m128 late = _mm_mul_ps(Floats(interleaved + 2 * n + 4), by);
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
  if constexpr (std::is_same_v<T, float> || std::is_same_v<T, std::int32_t>)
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
// 2^31: exact, as the number has no more bits than a float holds. That of a 32-bit sample is the
// sample rounded to a float (ties to even), over 2^31.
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
  if (m_chain != nullptr)
    return ReadLinks(channels, count);
  return m_gapFrames > 0 ? ReadAroundGap(channels, count) : ReadFrames(channels, count);
}

// The frames before the packets that lost bytes, silence of their length, and the library sought
// past them to the frames after them.
int CFileSource::ReadAroundGap(float* const* channels, int count)
{
  const std::int64_t gapEnd = m_gapAt + m_gapFrames;
  if (m_read < m_gapAt)
    return ReadFrames(channels, static_cast<int>(std::min<std::int64_t>(count, m_gapAt - m_read)));
  if (m_read >= gapEnd)
    return ReadFrames(channels, count);
  if (m_file == nullptr || m_failed)
    return -1;
  const int silent = static_cast<int>(std::min<std::int64_t>(count, gapEnd - m_read));
  for (int c = 0; c < m_info.channels; ++c)
    std::fill_n(channels[c], silent, 0.0f);
  m_damage.Note(EDamage::kDamaged, m_gapAt, m_gapFrames);
  m_read += silent;
  if (m_read == gapEnd && sf_seek(m_file, gapEnd, SEEK_SET) != gapEnd)
  {
    m_readError = LibraryReason(sf_strerror(m_file));
    m_failed = true;
  }
  return silent;
}

int CFileSource::ReadFrames(float* const* channels, int count)
{
  if (m_flac != nullptr)
    return ReadFlac(channels, count);
  // MPEG audio is read a few frames at a time, so that a read the decoder fails in loses little.
  if (m_endless != nullptr || (m_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
    return ReadUncounted(channels, count);
  if (m_file == nullptr || m_failed)
    return -1;
  // No further than the frames counted, which may end before the library's count does. The
  // library ends each link of a chain at its own.
  const int asked = count;
  const bool ogg = (m_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG;
  if (m_info.frames >= 0 && !IsLengthEstimated() && m_chain == nullptr)
    count = static_cast<int>(std::min<sf_count_t>(count, std::max<sf_count_t>(m_info.frames - m_read, 0)));
  if (m_cutFrames >= 0)
    count = static_cast<int>(std::min<sf_count_t>(count, std::max<sf_count_t>(m_cutFrames - m_read, 0)));
  const int width = m_info.channels;
  const std::size_t samples = static_cast<std::size_t>(count) * static_cast<std::size_t>(width);
  const bool pcm16 = m_stored == EStoredPcm::k16;
  const bool pcm24 = m_stored == EStoredPcm::k24;
  const bool pcm32 = m_stored == EStoredPcm::k32;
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
  else if (pcm32)
  {
    m_pcm32.resize(samples);
    frames = sf_readf_int(m_file, m_pcm32.data(), count);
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
  // The Ogg decoders fail at a page that does not follow from those before it (its granule
  // position going back): the stream is damaged there, and ends.
  if (ogg && (frames < 0 || (frames < count && !whole && sf_error(m_file) != SF_ERR_NO_ERROR)))
  {
    frames = std::max<sf_count_t>(frames, 0);
    // A file cut while it is read ends where the cut is, as any file does.
    if (IsCutSinceOpened(OggLinkRead().second))
      m_cutWhileRead = true;
    else
      m_damage.Note(EDamage::kDamaged, m_read + frames);
  }
  else if (frames < 0 || (frames < count && !whole && sf_error(m_file) != SF_ERR_NO_ERROR))
  {
    m_readError = LibraryReason(sf_strerror(m_file));
    m_failed = true;
    if (frames <= 0)
      return -1;
  }
  frames = KeepHeldFrames(frames);
  if (pcm16)
    Spread(m_pcm16.data(), width, frames, 1.0f / 32768.0f, channels);
  else if (pcm24)
    Spread24(m_pcm24.data(), m_bigEndian, width, frames, channels);
  else if (pcm32)
    Spread(m_pcm32.data(), width, frames, kOverTwo31, channels);
  else
    Spread(m_interleaved.data(), width, frames, 1.0f, channels);
  m_read += frames;
  // Audio read up to its damage ends there (see WholePackets).
  if (m_damagedFrom >= 0 && m_read >= m_damagedFrom)
    m_damage.Note(EDamage::kDamaged, m_damagedFrom, m_lostFrom);
  // An Ogg stream's pages are read once it ends, also where it ends at the library's count,
  // which does not count a damaged first page of audio.
  if (frames < (ogg ? asked : count) && !m_failed)
    EndedEarly();
  // The library ends an Ogg stream whose pages place no packet it decodes.
  if (m_read == 0 && ogg && m_ended && m_damage.GetKind() != EDamage::kNone &&
      (m_chain == nullptr || !m_chain->HasNext()))
    return NothingDecodes();
  return static_cast<int>(frames);
}

// Where a file of audio coded in blocks is found cut while it is read, the library decodes the
// blocks it no longer holds from what its buffer held before, as many as it counted when it
// opened: of the frames a read gave, those kept are the ones whose bytes the file held.
sf_count_t CFileSource::KeepHeldFrames(sf_count_t frames)
{
  if (m_blockFramesTo && m_cutFrames < 0)
    if (const std::int64_t end = m_io->GetEndFound(); end >= 0)
      m_cutFrames = m_blockFramesTo(static_cast<std::uint64_t>(end));
  if (m_cutFrames < 0 || frames <= 0)
    return frames;
  return std::clamp<sf_count_t>(m_cutFrames - m_read, 0, frames);
}

// The library reads an MPEG stream that no tag counts only as far as its guess at its length
// from the stream's size, which may fall short of the stream (a variable bit rate) and the rest
// would be lost: shown no end, it reads on to the last frame. The guess stays the length to expect.
void CFileSource::ReadPastTheGuess()
{
  m_mpeg = ReadMpegStream(m_fd, static_cast<std::uint64_t>(m_io->io.get_filelen(m_io.get())) + m_mpegFrom, m_mpegFrom);
  m_lengthCounted = m_mpeg.counted;
  ShowMendedHeaders();
  if (m_lengthCounted && m_mpeg.gaps.empty())
  {
    TakeFramesOverTags();
    return;
  }
  // A second decoder reads the tags again beside the first.
  EnsureDecoderRoom(m_fd, static_cast<std::uint64_t>(m_io->io.get_filelen(m_io.get())));
  if (!m_mpeg.gaps.empty())
  {
    OpenFirstPart();
    return;
  }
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

// A Xing tag that counts other frames than the stream holds, which the decoder would stop at
// or look for, is shown the frames walked; a LAME tag whose checksum fails is shown no delay or
// padding to cut, which the decoder would cut from the frames. A count past the frames of a
// stream of fewer bytes than the tag counts is that of a stream cut short: it stands.
bool CFileSource::FitTags()
{
  if (m_mpeg.frames == 0 || !m_mpeg.gaps.empty())
    return false;
  const std::uint64_t frames = m_mpeg.frames - 1;
  const auto length = static_cast<std::uint64_t>(m_io->io.get_filelen(m_io.get())) + m_mpegFrom;
  // Frames that end in bytes of no tag are a stream damaged there, of which the tag may be right.
  char after[8] = {};
  const ssize_t tail = ::pread(m_fd, after, sizeof after, static_cast<off_t>(m_mpeg.end));
  if (m_mpeg.end < length && std::memcmp(after, "TAG", 3) != 0 && std::memcmp(after, "APETAGEX", 8) != 0 &&
      std::memcmp(after, "LYRICSBE", 8) != 0 && (tail <= 0 || !IsZeros(m_fd, m_mpeg.end, length)))
    return false;
  const bool unfitCount = !m_mpeg.cut && m_mpeg.countAt > 0 && m_mpeg.taggedFrames != frames &&
                          (m_mpeg.taggedFrames < frames || (m_mpeg.taggedBytes > 0 && m_mpeg.taggedBytes <= length));
  // Some writers' checksums are not LAME's: one that fails is taken for damage where the delay
  // or the padding is more than an encoder adds.
  const bool beyond = m_mpeg.delay + m_mpeg.padding >= frames * m_mpeg.frameSamples ||
                      (!m_mpeg.lameWhole && std::max(m_mpeg.delay, m_mpeg.padding) > kMostAdded);
  const bool unfitLame = m_mpeg.lameAt > 0 && beyond && !(unfitCount && IsLameWholeWithCount(m_fd, m_mpeg, frames));
  if (unfitCount)
    m_io->AddField(m_mpeg.countAt, std::string{static_cast<char>(frames >> 24), static_cast<char>(frames >> 16),
                                               static_cast<char>(frames >> 8), static_cast<char>(frames)});
  if (unfitLame)
    m_io->AddField(m_mpeg.lameAt, std::string(3, '\0'));
  // Frames lost at the end, zeros standing in their bytes as the tag counts them, took the
  // padding the encoder added with them: no more than what is left of it is cut.
  const bool lostAtEnd = unfitCount && m_mpeg.taggedFrames > frames && m_mpeg.end < length &&
                         m_mpeg.taggedBytes == length - m_mpeg.tagFrame && IsZeros(m_fd, m_mpeg.end, length);
  if (lostAtEnd && m_mpeg.lameAt > 0 && !unfitLame)
  {
    const std::uint64_t lost = (m_mpeg.taggedFrames - frames) * m_mpeg.frameSamples;
    const std::uint64_t padding = m_mpeg.padding > lost ? m_mpeg.padding - lost : 0;
    m_io->AddField(m_mpeg.lameAt, std::string{static_cast<char>(m_mpeg.delay >> 4),
                                              static_cast<char>((m_mpeg.delay & 0xF) << 4 | padding >> 8),
                                              static_cast<char>(padding & 0xFF)});
  }
  // Those lost frames are damage at the end, not a count at odds with the stream.
  m_lostAtEnd = lostAtEnd;
  m_unfitTagFrames = unfitCount && !lostAtEnd ? static_cast<std::int64_t>(m_mpeg.taggedFrames) : -1;
  m_mpegFramesHeld = static_cast<std::int64_t>(frames);
  m_lameDamaged = unfitLame;
  return unfitCount || unfitLame;
}

void CFileSource::TakeFramesOverTags()
{
  if (m_unfitTagFrames >= 0 || m_lameDamaged || m_lostAtEnd || !FitTags())
    return;
  m_io->io.seek(0, SEEK_SET, m_io.get());
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&m_io->io, SFM_READ, &info, m_io.get());
  if (opened == nullptr)
    return;
  sf_close(m_file);
  m_file = opened;
  m_info.frames = info.frames;
}

// MPEG audio that the library refuses for what stands before its frames (bytes that are no tag,
// an ID3v2 tag of a version it does not know or whose size is not syncsafe, as some writers wrote
// version 4) is shown to it from its first frames; one refused for its Xing tag, with the frames
// walked (see FitTags).
void CFileSource::OpenMpegFrames(std::uint64_t length)
{
  m_mpeg = ReadMpegStream(m_fd, length);
  // The decoder takes a first frame whose header lost its bit rate for no frame.
  for (const SMendedHeader& header : m_mpeg.mended)
    m_io->AddField(header.at, std::string(1, static_cast<char>(header.byte)));
  m_io->io.seek(0, SEEK_SET, m_io.get());
  if (m_mpeg.found && (FitTags() || !m_mpeg.mended.empty()) &&
      (m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get())) != nullptr)
    return;
  // One whose first frames are damaged, which the library takes for none, is read in its parts
  // (see OpenPart), its length guessed from the frames walked.
  if (m_mpeg.found && !m_mpeg.gaps.empty() && OpenFirstPart())
  {
    m_info.frames = static_cast<sf_count_t>(m_mpeg.frames * m_mpeg.frameSamples);
    return;
  }
  m_unfitTagFrames = -1;
  m_lameDamaged = false;
  m_lostAtEnd = false;
  unsigned char id3[10] = {};
  const bool tagged = ::pread(m_fd, id3, sizeof id3, 0) == sizeof id3 && std::memcmp(id3, "ID3", 3) == 0;
  // Where the frames start after a tag of either size, or after bytes of neither, within a MiB.
  std::uint64_t from = length;
  for (const std::uint64_t after : {tagged ? 10 + BigEndian(id3 + 6, 4) : 0, Id3TagBytes(m_fd, 0, length)})
    if (after > 0 && after < length && FindMpegFrames(m_fd, after, length, 1) == after)
      from = after;
  if (from == length)
    from = FindMpegFrames(m_fd, 0, length, kJunkBefore);
  if (from == 0 || from >= length)
    return;
  m_io = std::make_unique<CSourceFile>(m_fd, length, kReadBuffer);
  m_io->LeaveOut({{0, from}});
  m_mpegFrom = from;
  if ((m_file = sf_open_virtual(&m_io->io, SFM_READ, &m_info, m_io.get())) == nullptr)
    return;
  m_mpeg = ReadMpegStream(m_fd, length, from);
  TakeFramesOverTags();
}

// Headers whose bit rate was lost are shown to the decoder with the rate their frames' lengths
// give back (see SMendedHeader): it would end the stream at the first of them, taking it for a
// free bit rate. The decoder starts again, so that it has read none of them as they are.
void CFileSource::ShowMendedHeaders()
{
  if (m_mpeg.mended.empty())
    return;
  for (const SMendedHeader& header : m_mpeg.mended)
    m_io->AddField(header.at, std::string(1, static_cast<char>(header.byte)));
  m_io->io.seek(0, SEEK_SET, m_io.get());
  SF_INFO info{};
  if (SNDFILE* opened = sf_open_virtual(&m_io->io, SFM_READ, &info, m_io.get()); opened != nullptr)
  {
    sf_close(m_file);
    m_file = opened;
  }
}

// The mended headers of the part being read whose frames reading has reached, all of them where
// the part ended, told as damage in their places with no frame lost; those of parts the decoder
// did not open are passed over.
void CFileSource::NoteMendedHeaders(std::int64_t read, bool partEnded)
{
  const std::vector<SByteRange>& gaps = m_mpeg.gaps;
  const std::size_t reading = m_part != nullptr ? m_partIndex : 0;
  for (; m_nextMended < m_mpeg.mended.size(); ++m_nextMended)
  {
    const SMendedHeader& header = m_mpeg.mended[m_nextMended];
    const auto part = static_cast<std::size_t>(
        std::count_if(gaps.begin(), gaps.end(), [&](const SByteRange& gap) { return gap.at < header.at; }));
    if (part > reading)
      return;
    if (part < reading)
      continue;
    const std::int64_t at = MendedPlace(header, part);
    if (at >= read && !partEnded)
      return;
    m_damage.Note(EDamage::kDamaged, std::min(at, read), 0);
  }
}

// The frame of the render at which the audio of a mended header's frame starts, as the decoder
// of its part gives it: the frame that counts the others holds none, and the decoder cuts the
// samples a LAME tag says the encoder added at the stream's start, and its own.
std::int64_t CFileSource::MendedPlace(const SMendedHeader& header, std::size_t part) const
{
  const std::uint64_t samples = m_mpeg.frameSamples;
  if (part > 0)
    return m_partFrom + static_cast<std::int64_t>((header.frame - m_mpeg.framesBeforeParts[part - 1]) * samples);
  const std::uint64_t before = (header.frame > 0 && m_mpeg.tagged ? header.frame - 1 : header.frame) * samples;
  const std::uint64_t added = m_mpeg.lameAt > 0 ? (m_lameDamaged ? 0 : m_mpeg.delay) + kDecoderDelay : 0;
  return static_cast<std::int64_t>(before > added ? before - added : 0);
}

// Whether the file is shorter than end, and than it was when it was opened: cut while it was read.
bool CFileSource::IsCutSinceOpened(std::uint64_t end) const
{
  struct stat status
  {
  };
  return ::fstat(m_fd, &status) == 0 && static_cast<std::uint64_t>(status.st_size) < std::min(end, m_openedSize);
}

// The bytes of part of a damaged MPEG stream: its frames between the gaps that break them.
SByteRange CFileSource::MpegPart(std::size_t part)
{
  const std::vector<SByteRange>& gaps = m_mpeg.gaps;
  const std::uint64_t from = part == 0 ? m_mpegFrom : gaps[part - 1].at + gaps[part - 1].bytes;
  const std::uint64_t to =
      part < gaps.size() ? gaps[part].at : static_cast<std::uint64_t>(m_io->io.get_filelen(m_io.get())) + m_mpegFrom;
  return {from, to - from};
}

// The first part of a damaged MPEG stream that the library opens: a part of no frame that
// decodes (the frame that counts the others alone) is damage before the first frame rendered.
bool CFileSource::OpenFirstPart()
{
  // The decoder that read the whole stream may have taken the damage for frames of another kind.
  m_info.samplerate = m_mpeg.rate;
  m_info.channels = m_mpeg.channels;
  for (std::size_t part = 0; part <= m_mpeg.gaps.size(); ++part)
  {
    if (OpenPart(part, 0))
      return true;
    if (part < m_mpeg.gaps.size())
      m_damage.Note(EDamage::kDamaged, 0);
  }
  return false;
}

// The samples at the start of a part that the encoder added before the stream's first, which
// the decoder of the whole stream would cut: those the frames before the part (read, and lost
// in the gap) did not hold, where the tag counts them (the frames lost in one gap) and nothing
// was rendered before.
std::uint64_t CFileSource::StartAdded(std::size_t part, std::int64_t from) const
{
  const std::uint64_t walked = m_mpeg.frames - 1;
  if (part == 0 || from > 0 || m_mpeg.gaps.size() != 1 || m_mpeg.lameAt == 0 || !m_mpeg.lameWhole ||
      m_mpeg.countAt == 0 || m_mpeg.frames == 0 || m_mpeg.firstFrames == 0 || m_mpeg.taggedFrames < walked)
    return 0;
  // The frame that counts the others holds no audio.
  const std::uint64_t before = (m_mpeg.firstFrames - 1 + m_mpeg.taggedFrames - walked) * m_mpeg.frameSamples;
  const std::uint64_t start = m_mpeg.delay + kDecoderDelay;
  return start > before ? start - before : 0;
}

// The decoder of a damaged MPEG stream shown one part of it, its bytes alone, read to its last
// frame: a decoder that met the bytes that break the stream could take them for frames. False,
// with the decoder kept, where the library refuses the part.
bool CFileSource::OpenPart(std::size_t part, std::int64_t from)
{
  const SByteRange range = MpegPart(part);
  auto view = std::make_unique<CSourceFile>(m_fd, range.at + range.bytes, kReadBuffer);
  if (range.at > 0)
    view->LeaveOut({{0, range.at}});
  for (const SMendedHeader& header : m_mpeg.mended)
    view->AddField(header.at, std::string(1, static_cast<char>(header.byte)));
  auto endless = std::make_unique<CEndlessView>(*view);
  SF_INFO info{};
  SNDFILE* opened = sf_open_virtual(&endless->io, SFM_READ, &info, endless.get());
  if (opened != nullptr && (info.channels != m_info.channels || info.samplerate != m_info.samplerate))
  {
    sf_close(opened);
    opened = nullptr;
  }
  if (opened == nullptr)
    return false;
  if (m_file != nullptr)
    sf_close(m_file);
  m_file = opened;
  m_info.format = info.format;
  m_endless = std::move(endless);
  m_part = std::move(view);
  m_partIndex = part;
  m_partFrom = from;
  // The decoder of the last part starts anew, with no tag to tell it what the encoder added at
  // the end: it is cut there as the tag says.
  m_partEnd = -1;
  const std::uint64_t start = StartAdded(part, from);
  if (start > 0)
  {
    std::vector<float> dropped(static_cast<std::size_t>(start) * static_cast<std::size_t>(m_info.channels));
    sf_readf_float(m_file, dropped.data(), static_cast<sf_count_t>(start));
  }
  const std::uint64_t added = m_mpeg.lameWhole && m_mpeg.padding > kDecoderDelay ? m_mpeg.padding - kDecoderDelay : 0;
  if (part == m_mpeg.gaps.size() && added > 0 && m_mpeg.lastFrames * m_mpeg.frameSamples > added + start)
    m_partEnd = from + static_cast<std::int64_t>(m_mpeg.lastFrames * m_mpeg.frameSamples - added - start);
  m_failedAt = -1;
  m_failedFrame = -1;
  return true;
}

// What follows an MPEG stream's last frame makes the decoder fail rather than end: the frame cut
// short, or more zero bytes than it looks through for another frame. That failure is the
// stream's end where nothing but zeros follows the place the decoder stopped at, or where the
// frames a tag counts are all read; elsewhere it is damage, and the decoder goes on at the next
// frame it finds, until it fails again where it failed with nothing read between. The library
// drops what a failing read decoded: each read ends where frames end, so that little is lost.
int CFileSource::ReadUncounted(float* const* channels, int count)
{
  if (m_file == nullptr || m_failed)
    return -1;
  const int width = m_info.channels;
  m_interleaved.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(width));
  const bool ended = m_ended;
  sf_count_t done = 0;
  while (done < count && !m_ended)
  {
    // A read ends at each frame's end, so that a read that fails loses no frame before it.
    const auto frame = m_mpeg.found ? static_cast<sf_count_t>(m_mpeg.frameSamples) : kWholeFrames;
    sf_count_t wanted = std::min<sf_count_t>(count - done, frame - (m_read + done) % frame);
    if (m_partEnd >= 0 && (wanted = std::min<sf_count_t>(wanted, m_partEnd - (m_read + done))) <= 0)
    {
      m_ended = true;
      continue;
    }
    const sf_count_t got = std::max<sf_count_t>(
        sf_readf_float(m_file, m_interleaved.data() + static_cast<std::size_t>(done * width), wanted), 0);
    done += got;
    NoteMendedHeaders(m_read + done, false);
    if (got == wanted)
      continue;
    // The place in the file the decoder reads at, and the end of what it is shown.
    const SByteRange part = m_part != nullptr ? MpegPart(m_partIndex) : SByteRange{0, 0};
    const sf_count_t at = m_part != nullptr ? static_cast<sf_count_t>(part.at) + m_part->io.tell(m_part.get())
                                            : m_io->io.tell(m_io.get());
    const sf_count_t end =
        m_part != nullptr ? static_cast<sf_count_t>(part.at + part.bytes) : m_io->io.get_filelen(m_io.get());
    // A file cut while it is read ends where the cut is, as any file does.
    if (IsCutSinceOpened(
            static_cast<std::uint64_t>(m_part != nullptr ? end : end + static_cast<sf_count_t>(m_mpegFrom))))
    {
      m_cutWhileRead = true;
      m_ended = true;
      continue;
    }
    const bool stuck = at == m_failedAt && m_read + done == m_failedFrame;
    const bool counted = m_lengthCounted && m_part == nullptr && m_read + done >= m_info.frames;
    if (sf_error(m_file) == SF_ERR_NO_ERROR || counted || stuck || IsZeros(m_fd, at, end))
    {
      NoteMendedHeaders(m_read + done, true);
      // A damaged stream goes on at the frames after the bytes that break it.
      if (m_part != nullptr && m_partIndex < m_mpeg.gaps.size())
      {
        m_damage.Note(EDamage::kDamaged, m_read + done);
        if (OpenPart(m_partIndex + 1, m_read + done))
          continue;
      }
      m_ended = true;
      continue;
    }
    m_failedAt = at;
    m_failedFrame = m_read + done;
    m_damage.Note(EDamage::kDamaged, m_failedFrame);
  }
  if (m_ended && !m_cutWhileRead)
    NoteMendedHeaders(m_read + done, true);
  Spread(m_interleaved.data(), width, done, 1.0f, channels);
  m_read += done;
  if (m_ended && !ended && m_lostAtEnd)
    m_damage.Note(EDamage::kDamaged, m_read);
  // What a stream damaged in one place lost there, where its tags count the audio of the whole.
  if (m_ended && !ended && (m_part != nullptr || m_lostAtEnd) && m_damage.GetPlaces() == 1 && m_mpeg.countAt > 0 &&
      m_mpeg.lameAt > 0 && m_mpeg.lameWhole)
  {
    const auto counted = static_cast<std::int64_t>(m_mpeg.taggedFrames * m_mpeg.frameSamples) -
                         static_cast<std::int64_t>(m_mpeg.delay + m_mpeg.padding);
    if (counted >= m_read)
      m_damage.NoteLost(counted - m_read);
  }
  // The stream ended before the frames its tag counts, or inside its last frame.
  if (m_ended && !ended && m_damage.GetKind() == EDamage::kNone && !m_cutWhileRead &&
      (m_lengthCounted ? m_read < m_info.frames : m_mpeg.cut))
    m_damage.Note(EDamage::kCut, m_read);
  if (m_ended && m_read == 0 && m_damage.GetKind() != EDamage::kNone)
    return NothingDecodes();
  return static_cast<int>(done);
}

// Each frame the FLAC decoder finds, no further than the frames the stream holds; what reading
// it to its end found is told once.
int CFileSource::ReadFlac(float* const* channels, int count)
{
  if (m_failed)
    return -1;
  if (m_info.frames >= 0)
    count = static_cast<int>(std::min<sf_count_t>(count, std::max<sf_count_t>(m_info.frames - m_read, 0)));
  const int got = m_flac->Read(channels, count);
  if (got < 0)
    return -1;
  m_read += got;
  if (got == count && m_read != m_info.frames)
    return got;
  // The stream is read to its end for its sum, and for what lies after the frames counted (a
  // stream joined on, frames again or numbered past them), none of which is its audio.
  m_flac->ReadToEnd();
  // A signal ends the reading: what was found so far is not what the stream holds.
  if (!m_flac->HasEnded())
    return -1;
  // Damage found where the header's frames are all read is what follows them.
  for (const SDamagedPlace& place : m_flac->GetDamage())
    if (m_info.frames < 0 || place.at < m_info.frames)
      m_damage.Note(EDamage::kDamaged, place.at, place.lost);
  // A file cut while it is read ends where the cut is, as any file does.
  if (m_info.frames >= 0 && m_read < m_info.frames && IsCutSinceOpened(m_openedSize))
    m_cutWhileRead = true;
  // A stream that counts no frames tells its end cut off no other way than inside a frame. One
  // cut while its pages were copied out ends short of its count as any file cut while read, short
  // of the audio its sum is of too.
  if (!m_cutWhileRead && (m_read < m_info.frames || (m_info.frames < 0 && m_flac->EndsInFrame())))
    m_damage.Note(EDamage::kCut, m_read);
  if (!m_flacEnded)
  {
    m_flacEnded = true;
    m_flacOrder = m_flac->GetOrder();
    m_unlikeSum = m_damage.GetKind() == EDamage::kNone && !m_cutWhileRead && m_read > 0 && m_flac->IsUnlikeItsSum();
  }
  return m_read == 0 && m_damage.GetKind() != EDamage::kNone ? NothingDecodes() : got;
}

// A read gave fewer frames than asked, which ends the audio: an Ogg stream whose last page is cut
// or missing is cut short.
void CFileSource::EndedEarly()
{
  if (m_ended)
    return;
  m_ended = true;
  // A file found cut short when it was opened, and cut again while it is read, holds fewer
  // frames than were said of it then.
  if (m_truncated && m_read < m_info.frames && IsCutSinceOpened(m_openedSize))
    m_cutWhileRead = true;
  if ((m_info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_OGG)
    FindOggDamage();
}

// The library skips a damaged Ogg page, and ends at one cut short, without a word: the pages
// tell which, and the frame the damage starts at (that of the last whole page before it).
void CFileSource::FindOggDamage()
{
  // Of a chain, the link read: a link cut short with more after it lost audio in the middle.
  const auto [from, end] = OggLinkRead();
  const std::int64_t before = m_chain != nullptr ? m_chain->GetFramesBefore() : 0;
  // A file cut while it is read ends where the cut is, as any file does.
  if (m_cutWhileRead || IsCutSinceOpened(end))
  {
    m_cutWhileRead = true;
    return;
  }
  // The pages of a link are walked once: a stream played in a loop ends at each lap.
  auto known = m_oggPages.find(from);
  if (known == m_oggPages.end())
    known = m_oggPages.emplace(from, ReadOggPages(m_fd, end, from)).first;
  const SOggPages& pages = known->second;
  // Whole pages that count samples of which not one decodes place packets the decoder cannot
  // read (their lacing miscounted).
  if (pages.damage == EDamage::kNone && m_chain == nullptr && m_read == 0 && pages.granuleBefore > pages.preSkip)
    m_damage.Note(EDamage::kDamaged, 0);
  if (pages.damage == EDamage::kNone)
    return;
  if (pages.damage == EDamage::kCut)
  {
    m_damage.Note(m_chain != nullptr && m_chain->HasNext() ? EDamage::kDamaged : EDamage::kCut, m_read);
    return;
  }
  // Opus counts its granules at 48 kHz from before its pre-skip.
  std::int64_t at = std::max<std::int64_t>(pages.granuleBefore - pages.preSkip, 0);
  if (pages.opus)
    at = at * m_info.samplerate / 48000;
  m_damage.Note(EDamage::kDamaged, before + std::min(at, m_read - before));
  // Whole pages out of order leave the library's count, that of the stream's last page, standing:
  // what it did not read of it is lost.
  if (pages.outOfOrder && m_chain == nullptr && m_info.frames >= m_read)
    m_damage.NoteLost(m_info.frames - m_read);
}

// Where the Ogg link being read starts and ends in the file: the first, or a chain's link. The
// library's view of a link leaves out its Skeleton pages: it is shorter than the link.
std::pair<std::uint64_t, std::uint64_t> CFileSource::OggLinkRead() const
{
  if (m_chain != nullptr)
    return {m_chain->GetLink().at, m_chain->GetLink().at + m_chain->GetLink().bytes};
  return {0, m_oggEnd > 0 ? m_oggEnd : static_cast<std::uint64_t>(m_io->io.get_filelen(m_io.get()))};
}

// A chained Ogg file is read through one link and then the next; the library ends each at
// its own end, and the links it does not open are looked past.
void CFileSource::OpenOggLinks(std::vector<SOggLink> links, const SOggShown& shown)
{
  m_preSkip = shown.preSkip;
  if (shown.lengthOpen)
    m_info.frames = -1;
  if (!links.empty())
  {
    m_oggOthers = links.front().others;
    m_oggEnd = links.front().at + links.front().bytes;
  }
  if (links.size() < 2)
    return;
  m_chain = std::make_unique<COggChain>(m_fd, std::move(links), m_info);
  m_info.frames = m_chain->GetFrames();
  m_linkChannels.resize(static_cast<std::size_t>(m_info.channels));
}

int CFileSource::ReadLinks(float* const* channels, int count)
{
  int done = 0;
  while (done < count && m_file != nullptr)
  {
    for (std::size_t c = 0; c < m_linkChannels.size(); ++c)
      m_linkChannels[c] = channels[c] + done;
    const int wanted = count - done;
    const int got = ReadFrames(m_linkChannels.data(), wanted);
    if (got < 0)
      return done > 0 ? done : -1;
    done += got;
    if (got == wanted)
      continue;
    if (!m_ended)
      break;
    sf_close(m_file);
    EDamage skipped = EDamage::kNone;
    m_file = m_chain->OpenNext(m_read, skipped);
    if (skipped != EDamage::kNone)
      m_damage.Note(skipped, m_read);
    m_ended = false;
  }
  return done;
}

std::string CFileSource::DescribeOggMultiplexed() const
{
  return DescribeMultiplexed(m_oggOthers);
}

std::string CFileSource::DescribeOggEnd() const
{
  if (m_oggFlacLinks > 1)
    return "its Ogg stream 2 of " + std::to_string(m_oggFlacLinks) +
           " (a chain of files joined end to end) is not read: the host reads the first stream of an Ogg FLAC "
           "file alone; only the " +
           std::to_string(m_read) + " frames before it are rendered";
  return m_chain != nullptr ? m_chain->DescribeEnd() : std::string();
}

// Not a frame of the audio decodes: the file is refused for what was found.
int CFileSource::NothingDecodes()
{
  m_readError = NothingDecodesRefusal(m_damage.GetKind());
  m_failed = true;
  return -1;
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
