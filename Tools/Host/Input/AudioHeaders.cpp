#include "AudioHeaders.h"

#include "AlacPackets.h"
#include "BlockCodedInput.h"

#include "ByteOrder.h"
#include "Interruption.h"
#include "TagChunkNames.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace WavelornHost {

namespace {

using WavelornHost::BigEndian;

// The four bytes of a big-endian field.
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

// Where a chunk of size bytes from at ends; a size no file could hold ends at the last byte
// counted rather than wrapping round to the start.
std::uint64_t ChunkEnd(std::uint64_t at, std::uint64_t size)
{
  return at + std::min(size, ~std::uint64_t{0} - at);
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

// The block of a block-coded WAVE or Wave64 format (IMA and MS ADPCM, GSM 6.10) from its format
// chunk's body at at: its bytes, and its frames as the extension tells them.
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

// Whether four bytes name a chunk as the library takes one: printable ASCII.
bool IsChunkName(const unsigned char* bytes)
{
  return std::all_of(bytes, bytes + 4, [](unsigned char byte) { return byte >= 0x20 && byte <= 0x7E; });
}

// The chunk at at as far as the file holds it: its header takes header bytes, its body size, and
// a pad byte follows an odd one where pad.
SHeaderChunk ChunkAt(const SDeclaredFormat& format, const unsigned char* name, std::uint64_t at, std::uint64_t header,
                     std::uint64_t size, bool pad)
{
  SHeaderChunk chunk;
  std::memcpy(chunk.name, name, 4);
  chunk.at = at;
  chunk.size = std::min(size, format.fileSize);
  chunk.bytes = std::min(header + chunk.size + (pad ? chunk.size & 1 : 0), format.fileSize - at);
  return chunk;
}

// A chunk that the audio has no need of: before the audio's, one to leave out where the library
// cannot take it; after it, one whose tags the library is not shown.
void NoteSpare(SDeclaredFormat& format, const unsigned char* name, std::uint64_t at, std::uint64_t header,
               std::uint64_t size, bool pad)
{
  if (at >= format.fileSize)
    return;
  (format.audio == EAudioChunk::kUnknown ? format.spare : format.late)
      .push_back(ChunkAt(format, name, at, header, size, pad));
}

// Whether the walk of a header has read its format and passed its audio's chunk, which the file
// holds whole: what follows are the chunks a writer adds after the frames.
bool IsPastAudio(const SDeclaredFormat& format, bool found)
{
  return found && (format.audio == EAudioChunk::kWhole || format.audio == EAudioChunk::kUnsized);
}

// A mend said: its words joined to those before.
void NoteMended(SDeclaredFormat& format, const std::string& words)
{
  format.mended += (format.mended.empty() ? "" : "; ") + words;
}

constexpr std::uint32_t kPcm = 0x0001;
constexpr std::uint32_t kFloat = 0x0003;
constexpr std::uint32_t kALaw = 0x0006;
constexpr std::uint32_t kULaw = 0x0007;
constexpr std::uint32_t kExtensible = 0xFFFE;

// The coding of a WAVE or Wave64 format chunk whose body starts at at and whose format tag is
// tag: the tag, or where it is the extensible one, the tag its sub-format's GUID starts with.
std::uint32_t CodingTag(int fd, off_t at, std::uint32_t size, std::uint32_t tag)
{
  unsigned char sub[2];
  if (tag == kExtensible && size >= 26 && ::pread(fd, sub, 2, at + 24) == 2)
    return static_cast<std::uint32_t>(LittleEndian(sub, 2));
  return tag;
}

// The sample size of a WAVE or Wave64 format chunk whose body starts at at, against its block align and
// byte rate. Where the bits per sample alone disagree (a bit flipped), the bits the other two
// give are read; where nothing agrees with them and they fill no whole bytes, the file is refused.
void CheckSampleSize(int fd, off_t at, std::uint32_t size, SDeclaredFormat& format)
{
  unsigned char bytes[16];
  if (size < 16 || ::pread(fd, bytes, 16, at) != 16)
    return;
  const std::uint32_t tag = CodingTag(fd, at, size, static_cast<std::uint32_t>(LittleEndian(bytes, 2)));
  const std::uint64_t channels = LittleEndian(bytes + 2, 2);
  const std::uint64_t rate = LittleEndian(bytes + 4, 4);
  const std::uint64_t byteRate = LittleEndian(bytes + 8, 4);
  const std::uint64_t align = LittleEndian(bytes + 12, 2);
  const std::uint64_t bits = LittleEndian(bytes + 14, 2);
  if (channels == 0)
    return;
  // The library reads a-law and u-law as 8-bit whatever the fields say.
  if ((tag == kALaw || tag == kULaw) && bits != 8)
  {
    NoteMended(format, "gives " + std::to_string(bits) + " bits per sample to " + (tag == kALaw ? "A" : "u") +
                           "-law audio, which has 8; it is read as 8-bit");
    return;
  }
  const std::uint64_t frame = (bits + 7) / 8 * channels;
  if ((tag != kPcm && tag != kFloat) || frame == align || frame * rate == byteRate)
    return;
  const std::uint64_t width = align % channels == 0 ? align / channels : 0;
  const bool fits = tag == kPcm ? width >= 1 && width <= 4 : width == 4 || width == 8;
  if (fits && align * rate == byteRate)
  {
    std::string field(2, '\0');
    field[0] = static_cast<char>(width * 8);
    format.mendedFields.emplace_back(static_cast<std::uint64_t>(at) + 14, field);
    NoteMended(format, "gives " + std::to_string(bits) + " bits per sample where its block align and byte rate give " +
                           std::to_string(width * 8) + "; it is read as " + std::to_string(width * 8) + "-bit");
  }
  else if (bits % 8 != 0)
    format.refusal = "its bits per sample (" + std::to_string(bits) + "), block align (" + std::to_string(align) +
                     ") and byte rate (" + std::to_string(byteRate) + ") disagree for " + std::to_string(channels) +
                     (channels == 1 ? " channel" : " channels") + " at " + std::to_string(rate) + " Hz";
}

// The body of the format chunk of a WAVE or Wave64 file, size bytes from at: the coding's
// channels, rate, bytes to a frame or block and frames to a block, its sample size checked; false
// where the file ends before them.
bool ReadFormatChunk(int fd, off_t at, std::uint32_t size, int container, SDeclaredFormat& format)
{
  unsigned char bytes[10];
  if (size < 8 || EndsAt(format, at, ::pread(fd, bytes, 8, at), 8))
    return false;
  const auto tag = static_cast<std::uint32_t>(LittleEndian(bytes, 2));
  format.container = container;
  format.channels = static_cast<int>(LittleEndian(bytes + 2, 2));
  format.rate = LittleEndian(bytes + 4, 4);
  ReadBlockSize(fd, at, size, tag, format);
  if (size >= 14 && ::pread(fd, bytes + 8, 2, at + 12) == 2)
    format.frameBytes = LittleEndian(bytes + 8, 2);
  format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
  CheckSampleSize(fd, at, size, format);
  // The library reads a Wave64 file's extensible format as integers whatever its sub-format
  // says (floats among them): it is shown the sub-format's tag, which it reads as WAVE's.
  const std::uint32_t coding = CodingTag(fd, at, size, tag);
  if (container == SF_FORMAT_W64 && tag == kExtensible &&
      (coding == kPcm || coding == kFloat || coding == kALaw || coding == kULaw))
    format.mendedFields.emplace_back(static_cast<std::uint64_t>(at),
                                     std::string{static_cast<char>(coding & 0xFF), static_cast<char>(coding >> 8)});
  return true;
}

// Whether chunks of printable names, their sizes little-endian (big-endian where big), run from
// at exactly to the file's end (its last pad byte may be missing). A few at the most: those a
// writer puts after its audio. Where reads is given, the headers it reads are counted off it, and
// none is read once it is spent.
bool IsChunkChainToEnd(int fd, std::uint64_t at, const unsigned char* header, std::uint64_t fileSize, bool big,
                       std::uint32_t* reads = nullptr)
{
  unsigned char bytes[8];
  std::memcpy(bytes, header, 8);
  for (int chunk = 0; chunk < 64; ++chunk)
  {
    if (!IsChunkName(bytes))
      return false;
    const std::uint64_t size = big ? BigEndian(bytes + 4) : LittleEndian(bytes + 4, 4);
    const std::uint64_t next = at + 8 + size + (size & 1);
    if (next == fileSize || next == fileSize + 1)
      return true;
    if (next + 8 > fileSize || (reads != nullptr && *reads == 0))
      return false;
    if (reads != nullptr)
      --*reads;
    if (::pread(fd, bytes, 8, static_cast<off_t>(next)) != 8)
      return false;
    at = next;
  }
  return false;
}

// Where audio that starts at start with no size given ends: at the first place in its last
// kTailSearch bytes, a whole number of frames (align bytes each) from its start or a pad byte
// past one, from which chunks of printable names run exactly to the file's end; the file's end
// where there is none. Where those chunks start goes into chunks. The chunk headers read on the
// way are bounded too: a tail of headers that lead each other nowhere (all but every place of
// it a chunk's name) would cost a walk from each; once they are spent, the audio runs to the end.
std::uint64_t OpenAudioEnd(int fd, std::uint64_t start, std::uint64_t fileSize, std::uint32_t align,
                           std::uint64_t& chunks, bool big = false)
{
  constexpr std::uint64_t kTailSearch = std::uint64_t{16} << 20;
  constexpr std::size_t kBlock = 65536;
  std::uint32_t reads = 65536;
  const std::uint64_t step = std::max<std::uint32_t>(align, 1);
  chunks = fileSize;
  if (fileSize < start + 8)
    return fileSize;
  unsigned char bytes[kBlock + 8];
  for (std::uint64_t from = std::max(start, fileSize - std::min(fileSize, kTailSearch)); from + 8 <= fileSize;
       from += kBlock)
  {
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(from));
    if (got < 8)
      break;
    for (std::uint64_t n = 0; n < kBlock && n + 8 <= static_cast<std::uint64_t>(got); ++n)
    {
      if (!IsChunkName(bytes + n))
        continue;
      const std::uint64_t audio = from + n - start;
      // An odd number of bytes of audio, padded to an even one before the next chunk.
      const bool padded = audio % 2 == 0 && audio > 0 && step > 1 && (audio - 1) % step == 0;
      if ((audio % step != 0 && !padded) || !IsChunkChainToEnd(fd, from + n, bytes + n, fileSize, big, &reads))
      {
        if (reads == 0)
          return fileSize;
        continue;
      }
      chunks = from + n;
      return padded ? chunks - 1 : chunks;
    }
  }
  return fileSize;
}

// The frames of bytes of audio whose frames (or blocks of blockFrames frames, where coded in
// blocks) take frameBytes each, as words after them: " (N frames)"; "" where that is not known.
std::string FramesWords(std::uint64_t bytes, std::uint32_t frameBytes, std::uint32_t blockFrames)
{
  if (frameBytes == 0)
    return {};
  const std::uint64_t frames = bytes / frameBytes * std::max<std::uint32_t>(blockFrames, 1);
  return " (" + std::to_string(frames) + (frames == 1 ? " frame)" : " frames)");
}

// Something after the audio's chunk that is not read, in words (see SDeclaredFormat::unread).
void NoteUnread(SDeclaredFormat& format, const std::string& words)
{
  format.unread += (format.unread.empty() ? "holds " : " and ") + words;
}

// A chunk after the audio's of the same name, the audio's count-th: more audio, which the audio
// library does not read (nor sox, of a WAVE file; of an AIFF file sox reads the last SSND chunk
// in place of the first). Its body from at, bytes long, holds the audio from skip.
void NoteAudioAgain(SDeclaredFormat& format, const unsigned char* name, std::uint64_t at, std::uint64_t bytes,
                    std::uint64_t skip, std::uint32_t frameBytes, std::uint32_t blockFrames, int count)
{
  static const char* const kOrdinals[] = {"a second", "a third", "a fourth"};
  const std::string ordinal = count >= 2 && count <= 4 ? kOrdinals[count - 2] : "another";
  const std::uint64_t held = std::min(bytes, format.fileSize - std::min(format.fileSize, at));
  if (held <= skip)
    return;
  NoteUnread(format, ordinal + " " + std::string(reinterpret_cast<const char*>(name), 4) + " chunk at byte " +
                         std::to_string(at) + FramesWords(held - skip, frameBytes, blockFrames));
}

// After audio of a size given, whose chunk ends at at, chunks run to end, the end of the file's
// own chunk (RIFF's or FORM's), or to the file's end; from the byte before, where the audio's odd
// size is not padded. Where they do not, the bytes up to the first place from which they do (or
// up to end) are of no chunk: what sox and the audio library leave unread, said unless they are
// all zeros (padding). Where the chunks go on.
std::uint64_t NoteBytesOfNoChunk(int fd, std::uint64_t at, std::uint64_t end, std::uint32_t frameBytes,
                                 std::uint32_t blockFrames, bool big, SDeclaredFormat& format)
{
  end = std::min(end, format.fileSize);
  const auto chained = [&](std::uint64_t from) {
    unsigned char head[8];
    return ::pread(fd, head, 8, static_cast<off_t>(from)) == 8 &&
           (IsChunkChainToEnd(fd, from, head, end, big) || IsChunkChainToEnd(fd, from, head, format.fileSize, big));
  };
  if (at >= end || chained(at))
    return at;
  if (format.audioBytes % 2 == 1 && chained(at - 1))
    return at - 1;
  std::uint64_t chunks = end;
  const std::uint64_t stop = OpenAudioEnd(fd, at, end, frameBytes, chunks, big);
  if (!IsZeros(fd, at, stop))
    NoteUnread(format, std::to_string(stop - at) + " bytes in no chunk at byte " + std::to_string(at) +
                           FramesWords(stop - at, frameBytes, blockFrames));
  return chunks;
}

// The body of the format chunk at at, as far as a format's extension goes.
std::string FormatBody(int fd, off_t at, std::uint32_t size)
{
  std::string body(std::min<std::uint32_t>(size, 40), '\0');
  body.resize(static_cast<std::size_t>(std::max<ssize_t>(::pread(fd, body.data(), body.size(), at + 8), 0)));
  return body;
}

// Whether the file ends at at, or chunks of printable names (their sizes big-endian where big)
// run from there to its end.
bool EndsInChunksAt(int fd, std::uint64_t at, std::uint64_t fileSize, bool big = false)
{
  unsigned char head[8];
  return at == fileSize || (at + 8 <= fileSize && ::pread(fd, head, 8, static_cast<off_t>(at)) == 8 &&
                            IsChunkChainToEnd(fd, at, head, fileSize, big));
}

// The data size that sox writes to a pipe, where it cannot know the length of its audio: as many
// whole blocks of align bytes (frames, or blocks of a coding) as fit in 0x7FFFF000 bytes.
bool IsWaveLengthMark(std::uint32_t size, std::uint32_t align)
{
  constexpr std::uint32_t kMarkBytes = 0x7FFFF000;
  return align > 0 && size == kMarkBytes / align * align;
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
  // Where the RIFF chunk ends, as its header or RF64's ds64 chunk gives it.
  std::uint64_t riffEnd = format.fileSize;
  if (::pread(fd, bytes, 8, 0) == 8 && std::memcmp(bytes, "RIFF", 4) == 0)
    riffEnd = std::uint64_t{LittleEndian(bytes + 4, 4)} + 8;
  bool afterAudio = false;
  int audioChunks = 1;
  std::string firstFormat;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown || IsPastAudio(format, found));
       ++chunk)
  {
    if (IsPastAudio(format, found) && !afterAudio)
    {
      afterAudio = true;
      if (format.audio == EAudioChunk::kWhole)
        at = static_cast<off_t>(NoteBytesOfNoChunk(fd, static_cast<std::uint64_t>(at), riffEnd, format.frameBytes,
                                                   format.blockFrames, false, format));
    }
    if (EndsAt(format, at, ::pread(fd, bytes, 8, at), 8))
      break;
    const std::uint32_t size = LittleEndian(bytes + 4, 4);
    std::uint64_t next = static_cast<std::uint64_t>(at) + 8 + size + (size & 1);
    if (IsPastAudio(format, found))
    {
      // Past the RIFF size too: a writer that added audio and did not count it.
      if (std::memcmp(bytes, "data", 4) == 0)
        NoteAudioAgain(format, bytes, static_cast<std::uint64_t>(at), 8 + std::uint64_t{size}, 8, format.frameBytes,
                       format.blockFrames, ++audioChunks);
      NoteSpare(format, bytes, static_cast<std::uint64_t>(at), 8, size, true);
    }
    else if (found && std::memcmp(bytes, "fmt ", 4) == 0)
    {
      // The library refuses a second format chunk; sox reads the first.
      format.leftOut.push_back(ChunkAt(format, bytes, static_cast<std::uint64_t>(at), 8, size, true));
      if (FormatBody(fd, at, size) != firstFormat)
        NoteMended(format, "holds a second format chunk unlike its first; the first is read");
    }
    else if (std::memcmp(bytes, "fmt ", 4) == 0)
    {
      if (!ReadFormatChunk(fd, at + 8, size, SF_FORMAT_WAV, format))
        break;
      firstFormat = FormatBody(fd, at, size);
      found = true;
    }
    else if (std::memcmp(bytes, "ds64", 4) == 0 && size >= 16 && ::pread(fd, bytes, 16, at + 8) == 16)
    {
      // RF64's sizes beyond 32 bits: the file's, then the data's.
      riffEnd = ChunkEnd(static_cast<std::uint64_t>(LittleEndian(bytes + 4, 4)) << 32 | LittleEndian(bytes, 4), 8);
      longDataSize = static_cast<std::uint64_t>(LittleEndian(bytes + 12, 4)) << 32 | LittleEndian(bytes + 8, 4);
      longSizes = true;
      format.longSizeAt = static_cast<std::uint64_t>(at) + 16;
      // Then the frames, and a table of sizes of other chunks, which has no need of reading: a
      // count past what the chunk holds makes the library miss the audio.
      if (size >= 28 && ::pread(fd, bytes, 4, at + 32) == 4 && LittleEndian(bytes, 4) > (size - 28) / 12)
      {
        format.mendedFields.emplace_back(static_cast<std::uint64_t>(at) + 32, std::string(4, '\0'));
        NoteMended(format, "counts " + std::to_string(LittleEndian(bytes, 4)) +
                               " sizes in the table of its ds64 chunk, which holds " + std::to_string((size - 28) / 12) +
                               "; the table is not read");
      }
    }
    else if (std::memcmp(bytes, "fact", 4) == 0 && size >= 4 && ::pread(fd, bytes, 4, at + 8) == 4)
    {
      format.factFrames = LittleEndian(bytes, 4);
    }
    else if (std::memcmp(bytes, "data", 4) == 0)
    {
      const auto start = static_cast<std::uint64_t>(at) + 8;
      format.dataSizeAt = static_cast<std::uint64_t>(at) + 4;
      // An RF64 recorder that ended before it went back to its ds64 chunk leaves 0 there, or -1.
      const bool longOpen = longSizes && (size == 0 || size == 0xFFFFFFFFu) &&
                            (longDataSize == 0 || longDataSize == ~std::uint64_t{0});
      // Sox reads on past its mark to the end of a stream longer than it, where no chunks follow.
      format.lengthMarked = !longSizes && IsWaveLengthMark(size, format.frameBytes) &&
                            !EndsInChunksAt(fd, ChunkEnd(start, size + (size & 1)), format.fileSize);
      // The fact chunk of a length not known counts the mark's frames, or a number of no sense.
      if (format.lengthMarked)
        format.factFrames = 0;
      if (((size == 0 || size == 0xFFFFFFFFu) && !longSizes) || longOpen || format.lengthMarked)
      {
        // No size: the audio runs up to the chunks after it; the header goes on there.
        const std::uint64_t end = OpenAudioEnd(fd, start, format.fileSize, format.frameBytes, next);
        NoteAudioChunk(format, static_cast<std::uint64_t>(at), 8, std::max(end, start));
        if (format.audio == EAudioChunk::kWhole)
          format.audio = EAudioChunk::kUnsized;
      }
      else
      {
        std::uint64_t dataSize = size == 0xFFFFFFFFu && longSizes ? longDataSize : size;
        // A data size other than -1 beside a ds64 size that the file holds: the ds64's is read,
        // where the library would read the data chunk's; said unless one is the other cut to 32 bits.
        if (longSizes && size != 0xFFFFFFFFu && size != longDataSize && ChunkEnd(start, longDataSize) <= format.fileSize)
        {
          format.mendedFields.emplace_back(format.dataSizeAt, std::string(4, '\xFF'));
          if (size != (longDataSize & 0xFFFFFFFFu))
            NoteMended(format, "gives its audio " + std::to_string(size) + " bytes in its data chunk and " +
                                   std::to_string(longDataSize) + " in its ds64 chunk, which the file holds; the " +
                                   std::to_string(longDataSize) + " are read");
          dataSize = longDataSize;
        }
        NoteAudioChunk(format, static_cast<std::uint64_t>(at), 8, ChunkEnd(start, dataSize));
        next = ChunkEnd(ChunkEnd(start, dataSize), dataSize & 1);
      }
    }
    else if (std::memcmp(bytes, "ds64", 4) != 0 && std::memcmp(bytes, "fact", 4) != 0)
    {
      NoteSpare(format, bytes, static_cast<std::uint64_t>(at), 8, size, true);
    }
    if (next > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() / 2))
      break;
    at = static_cast<off_t>(next);
  }
  return found;
}

const unsigned char kWaveGuid[16] = {'w',  'a',  'v',  'e',  0xF3, 0xAC, 0xD3, 0x11,
                                     0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const unsigned char kFormatGuid[16] = {'f',  'm',  't',  ' ',  0xF3, 0xAC, 0xD3, 0x11,
                                       0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
const unsigned char kDataGuid[16] = {'d',  'a',  't',  'a',  0xF3, 0xAC, 0xD3, 0x11,
                                     0x8C, 0xD1, 0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};

// Whether a Wave64 chunk's header (a GUID that starts with a printable name, or ends as every
// GUID of the format's own chunks does, markers and summaries among them; a size that counts the
// header) starts at bytes, at at of a file of fileSize bytes, and where the chunk ends.
bool IsWave64Chunk(const unsigned char* bytes, std::uint64_t at, std::uint64_t fileSize, std::uint64_t& end)
{
  static const unsigned char kTail[6] = {0x00, 0xC0, 0x4F, 0x8E, 0xDB, 0x8A};
  const std::uint64_t size = LittleEndian(bytes + 16, 8);
  if ((!IsChunkName(bytes) && std::memcmp(bytes + 10, kTail, sizeof kTail) != 0) || size < 24 || size > fileSize - at)
    return false;
  end = at + size;
  return true;
}

// Whether Wave64 chunks run from at exactly to the file's end, each on an 8-byte boundary (the
// last one's pad may be missing). A few at the most: those a writer puts after its audio.
bool IsWave64ChainToEnd(int fd, std::uint64_t at, std::uint64_t fileSize)
{
  unsigned char bytes[24];
  for (int chunk = 0; chunk < 64 && at + 24 <= fileSize; ++chunk)
  {
    std::uint64_t end = 0;
    if (::pread(fd, bytes, 24, static_cast<off_t>(at)) != 24 || !IsWave64Chunk(bytes, at, fileSize, end))
      return false;
    const std::uint64_t next = ChunkEnd(end, (8 - end % 8) % 8);
    if (end == fileSize || next == fileSize)
      return true;
    at = next;
  }
  return false;
}

// After a Wave64 file's audio of a size given, whose chunk ends at at, Wave64 chunks run from the
// next 8-byte boundary to the file's end. Where they do not, the bytes up to the first boundary
// in the file's last kTailSearch bytes from which they do (or up to the end) are of no chunk:
// what the audio library leaves unread, said unless they are all zeros (padding). So is a data
// chunk among those chunks. As a WAVE file's (see NoteBytesOfNoChunk and NoteAudioAgain), but
// that sox reads a Wave64 file's audio on to its end.
void NoteAfterWave64Audio(int fd, std::uint64_t at, SDeclaredFormat& format)
{
  constexpr std::uint64_t kTailSearch = std::uint64_t{16} << 20;
  constexpr std::size_t kBlock = 65536;
  const std::uint64_t fileSize = format.fileSize;
  if (at >= fileSize)
    return;
  std::uint64_t stop = fileSize;
  const std::uint64_t first = std::max(at, fileSize - std::min(fileSize, kTailSearch));
  unsigned char bytes[kBlock + 24];
  for (std::uint64_t from = ChunkEnd(first, (8 - first % 8) % 8); from + 24 <= fileSize && stop == fileSize;
       from += kBlock)
  {
    const ssize_t got = ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(from));
    for (std::uint64_t n = 0; n < kBlock && n + 24 <= static_cast<std::uint64_t>(std::max<ssize_t>(got, 0)); n += 8)
    {
      std::uint64_t end = 0;
      if (IsWave64Chunk(bytes + n, from + n, fileSize, end) && IsWave64ChainToEnd(fd, from + n, fileSize))
      {
        stop = from + n;
        break;
      }
    }
    if (got < 24)
      break;
  }
  if (!IsZeros(fd, at, stop))
    NoteUnread(format, std::to_string(stop - at) + " bytes in no chunk at byte " + std::to_string(at) +
                           FramesWords(stop - at, format.frameBytes, format.blockFrames));
  int audioChunks = 1;
  for (int chunk = 0; chunk < 64 && stop + 24 <= fileSize; ++chunk)
  {
    std::uint64_t end = 0;
    if (::pread(fd, bytes, 24, static_cast<off_t>(stop)) != 24 || !IsWave64Chunk(bytes, stop, fileSize, end))
      break;
    if (std::memcmp(bytes, kDataGuid, 16) == 0)
      NoteAudioAgain(format, bytes, stop, end - stop, 24, format.frameBytes, format.blockFrames, ++audioChunks);
    stop = ChunkEnd(end, (8 - end % 8) % 8);
  }
  if (!format.unread.empty())
    format.unreadBySox = false;
}

// The format chunk of a Wave64 file: WAVE's, under GUIDs and 64-bit sizes that count the
// chunk's header, each chunk on an 8-byte boundary.
bool ReadWave64Format(int fd, SDeclaredFormat& format)
{
  off_t at = 40;
  unsigned char bytes[24];
  if (EndsAt(format, 24, ::pread(fd, bytes, 16, 24), 16) || std::memcmp(bytes, kWaveGuid, 16) != 0)
    return false;
  bool found = false;
  std::uint64_t dataEnd = 0;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown); ++chunk)
  {
    if (EndsAt(format, at, ::pread(fd, bytes, 24, at), 24))
      break;
    const std::uint64_t size =
        static_cast<std::uint64_t>(LittleEndian(bytes + 20, 4)) << 32 | LittleEndian(bytes + 16, 4);
    if (std::memcmp(bytes, kFormatGuid, 16) == 0)
    {
      if (size < 24 ||
          !ReadFormatChunk(fd, at + 24, static_cast<std::uint32_t>(std::min<std::uint64_t>(size - 24, 0xFFFF)),
                           SF_FORMAT_W64, format))
        break;
      found = true;
    }
    else if (std::memcmp(bytes, kDataGuid, 16) == 0)
    {
      dataEnd = ChunkEnd(static_cast<std::uint64_t>(at), size);
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 24, dataEnd);
      // A size of -1, the most a signed count holds, or one a little short of it, that the file
      // ends before: a writer to a pipe that gives none (ffmpeg; the audio library writing audio
      // coded in blocks). The audio runs to the file's end, as a stream's.
      constexpr std::uint64_t kNoFile = std::uint64_t{1} << 62;
      if (size >= kNoFile && format.audio == EAudioChunk::kShort)
        format.audio = EAudioChunk::kUnsized;
      // The size counts the chunk's header: one less runs to the file's end, as the library reads it.
      if (size < 24 && format.audio == EAudioChunk::kWhole && format.fileSize > format.audioStart)
      {
        format.sizeMissing = true;
        NoteMended(format, "gives its data chunk a size of " + std::to_string(size) +
                               " bytes, less than the chunk's own header; the audio up to the file's end is read");
      }
    }
    if (size < 24 || size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() / 2))
      break;
    at += static_cast<off_t>((size + 7) & ~std::uint64_t{7});
  }
  if (found && format.audio == EAudioChunk::kWhole && !format.sizeMissing)
    NoteAfterWave64Audio(fd, dataEnd, format);
  return found;
}

// The bytes of what the COMM chunk counts of an AIFF or AIFF-C file, whose body starts at at:
// a frame of samples of a fixed size (uncompressed, floats, u-law or A-law), or IMA ADPCM's
// packet, of packetFrames frames; 0 for others.
std::uint32_t AiffFrameBytes(int fd, off_t at, std::uint32_t size, const unsigned char* comm, bool compressed,
                             std::uint32_t& packetFrames)
{
  packetFrames = 1;
  const auto channels = static_cast<std::uint32_t>(BigEndian(comm, 2));
  const auto sample = static_cast<std::uint32_t>((BigEndian(comm + 6, 2) + 7) / 8);
  unsigned char kind[4] = {'N', 'O', 'N', 'E'};
  if (compressed && (size < 22 || ::pread(fd, kind, 4, at + 18) != 4))
    return 0;
  const auto is = [&kind](const char* name) { return std::memcmp(kind, name, 4) == 0; };
  if (is("NONE") || is("twos") || is("sowt") || is("raw ") || is("in24") || is("in32"))
    return sample * channels;
  if (is("fl32") || is("FL32"))
    return 4 * channels;
  if (is("fl64") || is("FL64"))
    return 8 * channels;
  if (is("ulaw") || is("ULAW") || is("alaw") || is("ALAW"))
    return channels;
  if (is("ima4"))
  {
    packetFrames = 64;
    return 34 * channels;
  }
  return 0;
}

// The SSND size and COMM count that sox writes to a pipe, where it cannot know the length of its
// audio: as many whole frames as fit in 0x7F000000 bytes.
bool IsLengthMark(std::uint32_t size, std::uint64_t commFrames, std::uint32_t frameBytes, std::uint32_t packetFrames)
{
  constexpr std::uint64_t kMarkBytes = 0x7F000000;
  return frameBytes > 0 && packetFrames == 1 && commFrames == kMarkBytes / frameBytes &&
         size == 8 + commFrames * frameBytes;
}

// An SSND chunk at at whose size leaves no room for audio where audio follows it, from a writer
// that never went back to the size, or gives the mark of a length not known (see IsLengthMark)
// where the file ends before it or goes on past it (but to chunks that end the file, which make
// it a file of the mark's length): the audio runs up to the chunks of printable names that end the
// file after it, or to its end, no further than the frames the COMM chunk counts (but for the
// mark, which counts none), and the library is shown the size of that where 32 bits hold it (the
// mark's audio past that is read without the library's header: see IsAiffPastSsndSize). A size
// of no room is said; the mark is a stream's way of giving none, as is a WAVE data size of -1.
// Where those chunks start, where the header goes on; at's end where nothing follows.
std::uint64_t NoteOpenSsnd(int fd, off_t at, std::uint32_t size, std::uint32_t frameBytes, std::uint32_t packetFrames,
                           SDeclaredFormat& format)
{
  const std::uint64_t end = static_cast<std::uint64_t>(at) + 8 + size + (size & 1);
  const bool marked = IsLengthMark(size, format.commFrames, frameBytes, packetFrames);
  // The mark's audio goes on past it in a stream longer than the mark.
  const bool pastMark = format.audio == EAudioChunk::kWhole && !EndsInChunksAt(fd, end, format.fileSize, true);
  const bool open = marked ? format.audio == EAudioChunk::kShort || pastMark : format.audio == EAudioChunk::kWhole;
  if (frameBytes == 0 || !open || format.fileSize <= format.audioStart)
    return end;
  const std::uint64_t offset = format.audioOffset;
  std::uint64_t chunks = format.fileSize;
  const std::uint64_t openEnd = OpenAudioEnd(fd, format.audioStart, format.fileSize, frameBytes, chunks, true);
  const std::uint64_t counted = format.audioStart + offset + format.commFrames * frameBytes;
  const std::uint64_t audioEnd = marked ? openEnd : std::min(openEnd, counted);
  constexpr std::uint64_t kMostShown = 0xFFFFFFFFu - 8;
  if (audioEnd <= format.audioStart + offset || (!marked && audioEnd - format.audioStart > kMostShown))
    return end;
  format.audioBytes = audioEnd - format.audioStart;
  format.audio = EAudioChunk::kUnsized;
  format.sizeMissing = true;
  if (format.audioBytes <= kMostShown)
    format.mendedFields.emplace_back(
        static_cast<std::uint64_t>(at) + 4,
        std::string{static_cast<char>((format.audioBytes + 8) >> 24), static_cast<char>((format.audioBytes + 8) >> 16),
                    static_cast<char>((format.audioBytes + 8) >> 8), static_cast<char>(format.audioBytes + 8)});
  if (marked)
    return std::max(chunks, audioEnd);
  const std::uint64_t held = (format.audioBytes - offset) / frameBytes * packetFrames;
  const std::string comm = std::to_string(format.commFrames * packetFrames) + " frames its COMM chunk counts";
  NoteMended(format, "gives its SSND chunk a size of " + std::to_string(size) +
                         " bytes, which holds no audio (a recording not finished?); " +
                         (held < format.commFrames * packetFrames ? "the file holds " + std::to_string(held) +
                                                                        " of the " + comm + " after it, which are read"
                                                                  : "the " + comm + ", which follow it, are read"));
  return std::max(chunks, audioEnd);
}

// An SSND chunk at at whose size runs past the file's end, where the file holds the audio of all
// the frames its COMM chunk counts (of frameBytes each, or packets of IMA ADPCM) and nothing after
// it but chunks that end the file: a size slipped or forged, not a file cut short (sox reads those
// frames too, and no further). The COMM count's audio is read, the library shown its size, and the
// size said. Where the header goes on; at's end where it is read as it says.
std::uint64_t NoteSsndPastEnd(int fd, off_t at, std::uint32_t size, std::uint32_t frameBytes,
                              std::uint32_t packetFrames, SDeclaredFormat& format)
{
  const std::uint64_t end = static_cast<std::uint64_t>(at) + 8 + size + (size & 1);
  if (frameBytes == 0 || format.commFrames == 0)
    return end;
  const std::uint64_t bytes = format.audioOffset + format.commFrames * frameBytes;
  const std::uint64_t audioEnd = format.audioStart + bytes;
  // An odd size of audio is padded before the next chunk.
  const std::uint64_t chunks = audioEnd + (bytes & 1);
  if (audioEnd > format.fileSize || (audioEnd != format.fileSize && !EndsInChunksAt(fd, chunks, format.fileSize, true)))
    return end;
  format.audioBytes = bytes;
  format.audio = EAudioChunk::kWhole;
  const std::uint64_t shown = bytes + 8;
  format.mendedFields.emplace_back(static_cast<std::uint64_t>(at) + 4,
                                   std::string{static_cast<char>(shown >> 24), static_cast<char>(shown >> 16),
                                               static_cast<char>(shown >> 8), static_cast<char>(shown)});
  const std::uint64_t frames = format.commFrames * packetFrames;
  NoteMended(format, "gives its SSND chunk a size of " + std::to_string(size) +
                         " bytes, past the file's end, where the file holds the " + std::to_string(frames) +
                         (frames == 1 ? " frame" : " frames") + " its COMM chunk counts; " +
                         (frames == 1 ? "it is" : "those are") + " read");
  return std::min(chunks, format.fileSize);
}

// The COMM chunk of an AIFF or AIFF-C file: the channels, the frames, the sample size, the rate;
// and where its SSND chunk starts.
bool ReadAiffFormat(int fd, SDeclaredFormat& format)
{
  off_t at = 12;
  unsigned char bytes[18];
  bool found = false;
  std::uint32_t frameBytes = 0;
  std::uint32_t packetFrames = 1;
  unsigned char kind[4] = {};
  const bool compressed = ::pread(fd, kind, 4, 8) == 4 && std::memcmp(kind, "AIFC", 4) == 0;
  // Where the FORM chunk ends.
  const std::uint64_t formEnd = ::pread(fd, kind, 4, 4) == 4 ? std::uint64_t{BigEndian(kind)} + 8 : format.fileSize;
  bool afterAudio = false;
  int audioChunks = 1;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown || IsPastAudio(format, found));
       ++chunk)
  {
    if (IsPastAudio(format, found) && !afterAudio)
    {
      afterAudio = true;
      if (format.audio == EAudioChunk::kWhole)
        at = static_cast<off_t>(
            NoteBytesOfNoChunk(fd, static_cast<std::uint64_t>(at), formEnd, frameBytes, packetFrames, true, format));
    }
    if (EndsAt(format, at, ::pread(fd, bytes, 8, at), 8))
      break;
    const std::uint32_t size = BigEndian(bytes + 4);
    std::uint64_t next = static_cast<std::uint64_t>(at) + 8 + size + (size & 1);
    if (IsPastAudio(format, found))
    {
      // The chunk's header, its audio's offset and block size, and the offset's bytes.
      if (std::memcmp(bytes, "SSND", 4) == 0)
      {
        NoteAudioAgain(format, bytes, static_cast<std::uint64_t>(at), 8 + std::uint64_t{size},
                       16 + (::pread(fd, kind, 4, at + 8) == 4 ? BigEndian(kind) : 0), frameBytes, packetFrames,
                       ++audioChunks);
        format.unreadBySox = false;
      }
      NoteSpare(format, bytes, static_cast<std::uint64_t>(at), 8, size, true);
    }
    else if (std::memcmp(bytes, "COMM", 4) == 0)
    {
      if (size < 18 || EndsAt(format, at + 8, ::pread(fd, bytes, 18, at + 8), 18))
        break;
      format.container = SF_FORMAT_AIFF;
      format.channels = static_cast<int>(BigEndian(bytes, 2));
      format.commFrames = BigEndian(bytes + 2);
      format.rate = ExtendedFloat(bytes + 8);
      frameBytes = AiffFrameBytes(fd, at + 8, size, bytes, compressed, packetFrames);
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      found = true;
    }
    else if (std::memcmp(bytes, "SSND", 4) == 0)
    {
      // The chunk's header, then the audio's offset and block size.
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 16, static_cast<std::uint64_t>(at) + 8 + size);
      if (format.fileSize > format.audioStart && ::pread(fd, bytes, 4, at + 8) == 4)
        format.audioOffset = BigEndian(bytes);
      if (format.audioBytes > 0 && format.audioOffset > format.audioBytes)
        format.refusal = "its SSND offset points past its audio";
      if (found && (size <= 8 || IsLengthMark(size, format.commFrames, frameBytes, packetFrames)))
        next = NoteOpenSsnd(fd, at, size, frameBytes, packetFrames, format);
      else if (found && format.audio == EAudioChunk::kShort && format.refusal.empty())
        next = NoteSsndPastEnd(fd, at, size, frameBytes, packetFrames, format);
    }
    else if (std::memcmp(bytes, "FVER", 4) != 0)
    {
      NoteSpare(format, bytes, static_cast<std::uint64_t>(at), 8, size, true);
    }
    at = static_cast<off_t>(next);
  }
  return found;
}

// Whether CAF chunks of printable names run from at exactly to the file's end, the last perhaps
// of a size of -1 (which runs to it).
bool IsCafChainToEnd(int fd, std::uint64_t at, std::uint64_t fileSize)
{
  unsigned char bytes[12];
  for (int chunk = 0; chunk < 64 && at + 12 <= fileSize; ++chunk)
  {
    if (::pread(fd, bytes, 12, static_cast<off_t>(at)) != 12 || !IsChunkName(bytes))
      return false;
    const std::uint64_t size = BigEndian(bytes + 4, 8);
    if (size == ~std::uint64_t{0} || size == fileSize - (at + 12))
      return true;
    if (size > fileSize - (at + 12))
      return false;
    at += 12 + size;
  }
  return false;
}

// The 'desc' chunk of a CAF file: the rate as a double, the format, its flags, the bytes per
// packet, the frames per packet, the channels; and where its data chunk starts.
bool ReadCafFormat(int fd, SDeclaredFormat& format)
{
  off_t at = 8;
  unsigned char bytes[28];
  bool found = false;
  for (int chunk = 0; chunk < 64 && (!found || format.audio == EAudioChunk::kUnknown || IsPastAudio(format, found));
       ++chunk)
  {
    if (EndsAt(format, at, ::pread(fd, bytes, 12, at), 12))
      break;
    const std::uint64_t size = BigEndian(bytes + 4, 8);
    // A writer that counts the packets once written puts their table after them.
    if (std::memcmp(bytes, "pakt", 4) == 0)
    {
      // The packets and valid frames, the priming and remainder frames, then the table.
      if (size >= 24 && ::pread(fd, bytes, 16, at + 12) == 16)
      {
        format.packets = BigEndian(bytes, 8);
        format.validFrames = BigEndian(bytes + 8, 8);
        format.packetTableAt = static_cast<std::uint64_t>(at) + 12 + 24;
        format.packetTableBytes = size - 24;
      }
    }
    else if (IsPastAudio(format, found))
      NoteSpare(format, bytes, static_cast<std::uint64_t>(at), 12, size, false);
    else if (std::memcmp(bytes, "desc", 4) == 0)
    {
      if (size < 28 || EndsAt(format, at + 12, ::pread(fd, bytes, 28, at + 12), 28))
        break;
      format.container = SF_FORMAT_CAF;
      format.rate = BigEndianDouble(bytes);
      format.packetBytes = BigEndian(bytes + 16);
      format.packetFrames = BigEndian(bytes + 20);
      format.channels = ClampedChannels(BigEndian(bytes + 24));
      format.formatAfterAudio = format.audio != EAudioChunk::kUnknown;
      if (std::memcmp(bytes + 8, "alac", 4) == 0)
        format.alacFlagsAt = static_cast<std::uint64_t>(at) + 12 + 12;
      found = true;
    }
    else if (std::memcmp(bytes, "kuki", 4) == 0)
    {
      format.alacCookieAt = static_cast<std::uint64_t>(at) + 12;
      format.alacCookieBytes = size;
    }
    else if (std::memcmp(bytes, "data", 4) == 0)
    {
      // The chunk's header, then its edit count; a size of -1 runs to the file's end.
      const std::uint64_t end = size == ~std::uint64_t{0} ? 0 : ChunkEnd(static_cast<std::uint64_t>(at) + 12, size);
      NoteAudioChunk(format, static_cast<std::uint64_t>(at), 16, end);
      format.cafSizeAt = static_cast<std::uint64_t>(at) + 4;
      if (size == ~std::uint64_t{0} && format.audio == EAudioChunk::kWhole)
        format.audio = EAudioChunk::kUnsized;
      // A size with no room for audio, where audio and no chunks follow: a writer that never went
      // back to it. Read as one of -1.
      if (found && size <= 4 && format.audio == EAudioChunk::kWhole && format.fileSize > format.audioStart &&
          !IsCafChainToEnd(fd, format.audioStart, format.fileSize))
      {
        format.audio = EAudioChunk::kUnsized;
        format.sizeMissing = true;
        NoteMended(format, "gives its data chunk a size of " + std::to_string(size) + " bytes, " +
                               (size < 4 ? "less than its edit count" : "which holds no audio") +
                               " (a recording not finished?); the audio up to the file's end is read");
        break;
      }
    }
    else if (std::memcmp(bytes, "chan", 4) != 0)
    {
      NoteSpare(format, bytes, static_cast<std::uint64_t>(at), 12, size, false);
    }
    if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max() / 2))
      break;
    at += 12 + static_cast<off_t>(size);
  }
  if (found)
  {
    MendAlacFlags(fd, format);
    MendAlacPacketTable(fd, format);
    MendLostPackets(fd, format);
  }
  return found;
}

// The most bytes of a header looked for again around the audio: a CAF writer pads its header
// to 4 KiB.
constexpr std::uint64_t kMostHeaderAgain = 64 * 1024;

// The most copies of a header looked for at the start of the audio.
constexpr std::size_t kMostCopiesBefore = 4;

// The layout of a CAF or Wave64 header that starts at at and ends bytes later, where its data
// chunk's header ends: the file's magic, then each chunk's name, place and size, the format
// chunk's body whole, and the data chunk's name and place. Two headers of one writer that differ
// only in what they count of the audio (its size, its frames, its peaks) have the same layout.
// "" where the bytes there are no such header, or one whose data chunk is elsewhere.
std::string HeaderLayout(int fd, std::uint64_t at, std::uint64_t bytes, bool caf)
{
  const std::size_t name = caf ? 4 : 16;
  const std::uint64_t chunkHeader = caf ? 12 : 24;
  // CAF's name, version and flags; Wave64's riff GUID, then, past the file's size, its wave GUID.
  std::string layout(caf ? 8 : 40, '\0');
  if (bytes < layout.size() + chunkHeader ||
      ::pread(fd, layout.data(), layout.size(), static_cast<off_t>(at)) != static_cast<ssize_t>(layout.size()))
    return {};
  if (!caf)
    layout.erase(16, 8);
  std::uint64_t from = caf ? 8 : 40;
  std::string chunk(chunkHeader, '\0');
  while (from + chunkHeader <= bytes)
  {
    if (::pread(fd, chunk.data(), chunkHeader, static_cast<off_t>(at + from)) != static_cast<ssize_t>(chunkHeader))
      return {};
    const auto* head = reinterpret_cast<const unsigned char*>(chunk.data());
    const std::uint64_t size = caf ? BigEndian(head + 4, 8) : LittleEndian(head + 16, 8);
    layout += chunk.substr(0, name) + std::to_string(from) + ':';
    // The chunk's header, then CAF's edit count.
    if (std::memcmp(head, "data", 4) == 0)
      return from + chunkHeader + (caf ? 4 : 0) == bytes ? layout : std::string();
    layout += std::to_string(size) + ';';
    // CAF's size is its body's, Wave64's counts its header and pads it to 8 bytes.
    if (!caf && size < chunkHeader)
      return {};
    const std::uint64_t body = caf ? size : size - chunkHeader;
    if (body > bytes - from - chunkHeader)
      return {};
    if (caf ? std::memcmp(head, "desc", 4) == 0 : std::memcmp(head, "fmt ", 4) == 0)
    {
      std::string format(body, '\0');
      if (::pread(fd, format.data(), body, static_cast<off_t>(at + from + chunkHeader)) != static_cast<ssize_t>(body))
        return {};
      layout += format;
    }
    from += caf ? chunkHeader + size : (size + 7) & ~std::uint64_t{7};
  }
  return {};
}

// A writer that cannot go back to give its audio a size (one writing to a pipe) may write its
// header again where it would have gone back to write it: at the start of its audio, and once
// more after it. The copies are headers of the same layout (see HeaderLayout), whatever they
// count of the audio: they are left out of the audio, and said. A Wave64 or CAF file whose data
// chunk holds no audio of its own or gives it no size, its audio up to the file's end.
void FindHeaderAgain(int fd, SDeclaredFormat& format)
{
  const bool caf = format.container == SF_FORMAT_CAF;
  if ((!format.sizeMissing && format.audio != EAudioChunk::kUnsized) || (!caf && format.container != SF_FORMAT_W64))
    return;
  const std::uint64_t bytes = format.audioStart;
  if (bytes < 24 || bytes > kMostHeaderAgain || format.fileSize - format.audioStart < bytes)
    return;
  const std::string layout = HeaderLayout(fd, 0, bytes, caf);
  if (layout.empty())
    return;
  const auto again = [&](std::uint64_t at) { return HeaderLayout(fd, at, bytes, caf) == layout; };
  std::vector<std::uint64_t> places;
  std::uint64_t start = format.audioStart;
  while (places.size() < kMostCopiesBefore && format.fileSize - start >= bytes && again(start))
  {
    places.push_back(start);
    start += bytes;
  }
  if (format.fileSize - start >= bytes && again(format.fileSize - bytes))
    places.push_back(format.fileSize - bytes);
  if (places.empty())
    return;
  std::string words;
  for (std::size_t n = 0; n < places.size(); ++n)
    words += (n == 0 ? "" : n + 1 == places.size() ? " and " : ", ") + std::string("at byte ") +
             std::to_string(places[n]);
  for (const std::uint64_t at : places)
  {
    SHeaderChunk chunk;
    std::memcpy(chunk.name, caf ? "caff" : "riff", 4);
    chunk.at = at;
    chunk.bytes = bytes;
    chunk.size = bytes;
    format.leftOut.push_back(chunk);
  }
  NoteMended(format, std::string(format.mended.empty() ? "" : "it ") + "is there again " + words + " (written again by a writer that could not go back to it); " +
                         (places.size() == 1 ? "that copy of " : "those copies of ") + std::to_string(bytes) +
                         " bytes " + (places.size() == 1 ? "is" : "are") + " not read as audio");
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
  else if (format.auSize == 0xFFFFFFFFu || (format.auSize == 0 && format.fileSize > format.auOffset))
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
  if (aiff)
    return ReadAiffFormat(fd, format);
  if (!is("riff") && !is("caff"))
    return false;
  const bool found = is("riff") ? ReadWave64Format(fd, format) : ReadCafFormat(fd, format);
  if (found)
    FindHeaderAgain(fd, format);
  return found;
}

bool IsZeros(int fd, std::uint64_t from, std::uint64_t to)
{
  char bytes[65536];
  while (from < to)
  {
    // A signal ends the look as if a byte was not zero: the run ends for it.
    if (CInterruptionScope::GetSignal() != 0)
      return false;
    const ssize_t got = ::pread(fd, bytes, static_cast<std::size_t>(std::min<std::uint64_t>(to - from, sizeof bytes)),
                                static_cast<off_t>(from));
    if (got <= 0)
      return false;
    if (std::any_of(bytes, bytes + got, [](char byte) { return byte != 0; }))
      return false;
    from += static_cast<std::uint64_t>(got);
  }
  return true;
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

bool IsAuSizeOpen(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_AU && format.audio == EAudioChunk::kUnsized && format.auSize == 0;
}

bool IsCafSizeOpenOrPastEnd(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_CAF && format.cafSizeAt != 0 &&
         (format.audio == EAudioChunk::kShort || format.audio == EAudioChunk::kUnsized);
}

std::uint64_t ShownLength(const SDeclaredFormat& format)
{
  if ((IsWaveSizeOpen(format) || (format.sizeMissing && format.container == SF_FORMAT_AIFF)) &&
      !format.formatAfterAudio)
    return format.audioStart + format.audioBytes;
  if (format.audio != EAudioChunk::kWhole || format.audioBytes == 0 || format.formatAfterAudio)
    return format.fileSize;
  // A packet table after the audio is read with it.
  const std::uint64_t end = format.audioStart + format.audioBytes;
  if (format.packetTableAt > end)
    return std::min(format.fileSize, std::max(end, format.packetTableAt + format.packetTableBytes));
  return end;
}

bool IsAiffPastSsndSize(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_AIFF && format.sizeMissing && format.audioBytes > 0xFFFFFFFFu - 8;
}

bool IsWaveSizeOpen(const SDeclaredFormat& format)
{
  return format.container == SF_FORMAT_WAV && format.audio == EAudioChunk::kUnsized;
}

bool HasSpareChunks(const SDeclaredFormat& format)
{
  return format.container != 0 && !format.spare.empty() &&
         (format.audio == EAudioChunk::kWhole || format.audio == EAudioChunk::kShort ||
          format.audio == EAudioChunk::kUnsized);
}

std::string MissedDataChunk(const SDeclaredFormat& format, const std::string& reason)
{
  if (reason.find("No 'data' chunk") == std::string::npos || format.audio == EAudioChunk::kUnknown ||
      format.audio == EAudioChunk::kCut)
    return {};
  if (format.container == 0)
    return "it has no format chunk";
  if (format.formatAfterAudio)
    return "its format chunk comes after its audio, where the audio library does not look for it";
  return "its header is damaged";
}

namespace {

// The text of a tag chunk's body as the library reads it: up to its first NUL.
std::string TextOf(const std::string& body)
{
  return body.substr(0, std::min(body.find('\0'), body.size()));
}

// The body of a chunk whose header takes header bytes, as far as the file holds it.
std::string BodyOf(int fd, const SHeaderChunk& chunk, std::uint64_t header)
{
  if (chunk.bytes <= header)
    return {};
  std::string body(static_cast<std::size_t>(std::min(chunk.size, chunk.bytes - header)), '\0');
  const ssize_t got = ::pread(fd, body.data(), body.size(), static_cast<off_t>(chunk.at + header));
  body.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
  return body;
}

// The strings of a WAVE file's INFO list (or a LIST chunk of another kind, which the library
// reads alike): sub-chunks of a name and a little-endian size, each padded to an even length.
void ReadInfoList(const std::string& list, std::map<int, std::string>& tags)
{
  const auto* bytes = reinterpret_cast<const unsigned char*>(list.data());
  std::size_t at = 0;
  while (at + 4 <= list.size())
  {
    // The list's kind is a name with no size.
    if (list.compare(at, 4, "INFO") == 0 || list.compare(at, 4, "adtl") == 0)
    {
      at += 4;
      continue;
    }
    if (at + 8 > list.size())
      break;
    const std::uint32_t size = LittleEndian(bytes + at + 4, 4);
    const std::size_t body = at + 8;
    if (size > list.size() - body)
      break;
    if (const int kind = InfoEntryKind(list.data() + at); kind != 0)
      tags[kind] = TextOf(list.substr(body, size));
    at = body + size + (size & 1);
  }
}

// The strings of an AIFF file's text chunks: the body up to its first NUL; the copyright's
// whole, each byte that is not printable ASCII a full stop; an application's after its
// signature up to its first byte that is not printable, where the library reads it at all.
void ReadAiffText(int fd, const SHeaderChunk& chunk, std::map<int, std::string>& tags)
{
  constexpr std::uint64_t kApplicationRoom = 8191;
  const auto printable = [](char byte) { return byte >= 0x20 && byte <= 0x7E; };
  const auto is = [&chunk](const char* name) { return std::memcmp(chunk.name, name, 4) == 0; };
  if (const int kind = AiffTextKind(chunk.name); kind != 0 && chunk.size > 0)
    tags[kind] = TextOf(BodyOf(fd, chunk, 8));
  if (is("(c) ") && chunk.size > 0)
  {
    std::string text = BodyOf(fd, chunk, 8);
    std::replace_if(
        text.begin(), text.end(), [&](char byte) { return !printable(byte); }, '.');
    tags[SF_STR_COPYRIGHT] = text;
  }
  if (is("APPL") && chunk.size >= 4 && chunk.size < kApplicationRoom)
  {
    const std::string body = BodyOf(fd, chunk, 8);
    if (body.size() >= 4)
      tags[SF_STR_SOFTWARE] = std::string(body.begin() + 4, std::find_if_not(body.begin() + 4, body.end(), printable));
  }
}

// The strings of a CAF file's info chunk: a count, then keys and values, each ended by a NUL.
void ReadCafInfo(const std::string& body, std::map<int, std::string>& tags)
{
  static const struct
  {
    const char* key;
    int kind;
  } kKeys[] = {{"title", SF_STR_TITLE},         {"software", SF_STR_SOFTWARE},
               {"copyright", SF_STR_COPYRIGHT}, {"artist", SF_STR_ARTIST},
               {"genre", SF_STR_GENRE},         {"comment", SF_STR_COMMENT},
               {"comments", SF_STR_COMMENT},    {"tracknumber", SF_STR_TRACKNUMBER},
               {"date", SF_STR_DATE},           {"album", SF_STR_ALBUM},
               {"license", SF_STR_LICENSE}};
  std::size_t at = 4;
  while (at < body.size())
  {
    const std::size_t keyEnd = std::min(body.find('\0', at), body.size());
    if (keyEnd >= body.size())
      break;
    const std::size_t valueEnd = std::min(body.find('\0', keyEnd + 1), body.size());
    const std::string key = body.substr(at, keyEnd - at);
    for (const auto& known : kKeys)
      if (key == known.key)
        tags[known.kind] = body.substr(keyEnd + 1, valueEnd - keyEnd - 1);
    at = valueEnd + 1;
  }
}

// The tags of a chunk of a file of the container, into tags.
void ReadChunkTags(int fd, int container, const SHeaderChunk& chunk, std::map<int, std::string>& tags)
{
  if (container == SF_FORMAT_WAV && (std::memcmp(chunk.name, "LIST", 4) == 0 || std::memcmp(chunk.name, "INFO", 4) == 0))
    ReadInfoList(BodyOf(fd, chunk, 8), tags);
  else if (container == SF_FORMAT_AIFF)
    ReadAiffText(fd, chunk, tags);
  else if (container == SF_FORMAT_CAF && std::memcmp(chunk.name, "info", 4) == 0)
    ReadCafInfo(BodyOf(fd, chunk, 12), tags);
}

} // namespace

std::map<int, std::string> ReadSpareTags(int fd, const SDeclaredFormat& format)
{
  std::map<int, std::string> tags;
  for (const SHeaderChunk& chunk : format.spare)
    ReadChunkTags(fd, format.container, chunk, tags);
  return tags;
}

std::map<int, std::string> ReadLateTags(int fd, const SDeclaredFormat& format)
{
  std::map<int, std::string> tags;
  const std::uint64_t shown = ShownLength(format);
  for (const SHeaderChunk& chunk : format.late)
    if (chunk.at >= shown)
      ReadChunkTags(fd, format.container, chunk, tags);
  return tags;
}

std::uint64_t TaggedLength(const SDeclaredFormat& format)
{
  std::uint64_t length = ShownLength(format);
  // Only sizes that lead from the audio to them: no walk through audio of no size.
  if (format.audio == EAudioChunk::kWhole)
    for (const SHeaderChunk& chunk : format.late)
      length = std::max(length, chunk.at + chunk.bytes);
  return length;
}

} // namespace WavelornHost
