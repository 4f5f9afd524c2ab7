#include "MpegStream.h"

#include "ByteOrder.h"
#include "Interruption.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace WavelornHost {

namespace {

// The bytes of a file read a window at a time, for walks from header to header.
class CWindow
{
public:
  CWindow(int fd, std::uint64_t length) : m_fd(fd), m_length(length) {}

  // count bytes (at most 64) from at; null where the file ends before them.
  const unsigned char* At(std::uint64_t at, std::size_t count)
  {
    if (at + count > m_length)
      return nullptr;
    if (at < m_at || at + count > m_at + m_got)
    {
      const ssize_t got =
          ::pread(m_fd, m_bytes, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof m_bytes, m_length - at)),
                  static_cast<off_t>(at));
      m_at = at;
      m_got = static_cast<std::uint64_t>(std::max<ssize_t>(got, 0));
      if (count > m_got)
        return nullptr;
    }
    return m_bytes + (at - m_at);
  }

private:
  int m_fd;
  std::uint64_t m_length;
  unsigned char m_bytes[65536];
  std::uint64_t m_at = 0;
  std::uint64_t m_got = 0;
};

// Frames of one stream: the same version, layer and sample rate, mono or not.
bool IsSameKind(const unsigned char* one, const unsigned char* other)
{
  return (one[1] & 0x1E) == (other[1] & 0x1E) && (one[2] & 0x0C) == (other[2] & 0x0C) &&
         ((one[3] & 0xC0) == 0xC0) == ((other[3] & 0xC0) == 0xC0);
}

// A frame of kind's stream (any, where kind is null) starts at at, and its size.
std::uint64_t FrameAt(CWindow& window, std::uint64_t at, const unsigned char* kind)
{
  const unsigned char* header = window.At(at, 4);
  if (header == nullptr || !IsFrameHeader(header) || (kind != nullptr && !IsSameKind(header, kind)))
    return 0;
  return MpegFrameBytes(header);
}

// Three frames of one kind in a row from at, or fewer that end the file.
bool IsRowAt(CWindow& window, std::uint64_t at, std::uint64_t length, const unsigned char* kind)
{
  unsigned char first[4];
  for (int n = 0; n < 3; ++n)
  {
    const std::uint64_t size = FrameAt(window, at, n == 0 ? kind : first);
    if (size == 0)
      return false;
    if (n == 0)
      std::memcpy(first, window.At(at, 4), sizeof first);
    at += size;
    if (at == length)
      return true;
  }
  return true;
}

// Each bit rate the header at at, whose bit rate index is 0, may have lost, lowest first, with the
// end of the frame it gives, until ends answers: its answer, 0 where it gives none (or the index
// is not 0).
template <typename TEnds>
unsigned char FirstBitRateEnding(CWindow& window, std::uint64_t at, TEnds ends)
{
  const unsigned char* bytes = window.At(at, 4);
  if (bytes == nullptr || (bytes[2] >> 4) != 0)
    return 0;
  unsigned char header[4];
  std::memcpy(header, bytes, sizeof header);
  for (unsigned index = 1; index < 15; ++index)
  {
    header[2] = static_cast<unsigned char>(index << 4 | (header[2] & 0x0F));
    if (const std::optional<unsigned char> answer = ends(header, at + MpegFrameBytes(header)))
      return *answer;
  }
  return 0;
}

// The third byte of the header at at, whose bit rate index is 0 in a stream of kind's whose frames
// give theirs, with the bit rate that ends the frame where the next row of kind's frames starts or
// the file ends; 0 where no rate does, or where the rest of the header is not that of the frame
// after it (at the file's end, the frame at before), but for the joint stereo bands, which change
// from frame to frame: more than the rate was lost with it. A Xing frame's header may differ from
// the audio frames'.
unsigned char MendedBitRate(CWindow& window, std::uint64_t at, std::uint64_t before, std::uint64_t length,
                            const unsigned char* kind)
{
  if ((kind[2] >> 4) == 0)
    return 0;
  const auto rowAfter = [&](const unsigned char* header, std::uint64_t end) -> std::optional<unsigned char> {
    if (end != length && (end > length || !IsRowAt(window, end, length, kind)))
      return std::nullopt;
    const unsigned char* other = window.At(end < length ? end : before, 4);
    return other != nullptr && (other[3] & 0xCF) == (header[3] & 0xCF) ? header[2] : 0;
  };
  return FirstBitRateEnding(window, at, rowAfter);
}

// The third byte of the first frame's header, at at, whose bit rate index is 0, with the bit rate
// that ends the frame where a row of frames of its kind starts; 0 where none does, as in a stream
// of a free bit rate, whose frames all give none. The frame may hold a Xing tag, whose header's
// mode need not be the audio frames'.
unsigned char MendedFirstBitRate(CWindow& window, std::uint64_t at, std::uint64_t length)
{
  const auto rowAfter = [&](const unsigned char* header, std::uint64_t end) -> std::optional<unsigned char> {
    if (end < length && IsRowAt(window, end, length, header))
      return header[2];
    return std::nullopt;
  };
  return FirstBitRateEnding(window, at, rowAfter);
}

// A frame whose header's bit rate went up by a flipped bit takes the frames after it into its own
// bytes: where the frame at at, of size bytes by its header, holds a chain of kind's frames that
// ends where it ends, its header as it was (the bit rate that ends it where the chain starts) and
// the frames of the chain; none where it holds no such chain.
struct SSwallowing
{
  SMendedHeader header;
  std::uint64_t held = 0;
};

SSwallowing SwallowedFrames(CWindow& window, std::uint64_t at, std::uint64_t size, const unsigned char* kind)
{
  const unsigned char* bytes = window.At(at, 4);
  if (bytes == nullptr)
    return {};
  unsigned char header[4];
  std::memcpy(header, bytes, sizeof header);
  const unsigned own = header[2] >> 4;
  for (unsigned index = 1; index < 15; ++index)
  {
    header[2] = static_cast<unsigned char>(index << 4 | (header[2] & 0x0F));
    const std::uint64_t first = MpegFrameBytes(header);
    if (index == own || first == 0 || first >= size)
      continue;
    std::uint64_t place = at + first;
    std::uint64_t frames = 0;
    for (std::uint64_t next = 0; place < at + size && (next = FrameAt(window, place, kind)) != 0; place += next)
      ++frames;
    const unsigned char* after = window.At(at + first, 4);
    if (place == at + size && frames > 0 && after != nullptr && (after[3] & 0xCF) == (header[3] & 0xCF))
      return {{at + 2, header[2], 0}, frames};
  }
  return {};
}

// The bytes looked through between looks for a signal.
constexpr std::uint64_t kSignalLook = 65536;

// The first row of frames of kind's stream that starts from at up to end; length where none does.
std::uint64_t FindRow(CWindow& window, std::uint64_t at, std::uint64_t end, std::uint64_t length,
                      const unsigned char* kind)
{
  for (; at < end && at + 4 <= length; ++at)
  {
    // A signal ends the search as if nothing was found: the run ends for it.
    if (at % kSignalLook == 0 && CInterruptionScope::GetSignal() != 0)
      return length;
    const unsigned char* bytes = window.At(at, 2);
    if (bytes != nullptr && bytes[0] == 0xFF && IsRowAt(window, at, length, kind))
      return at;
  }
  return length;
}

// Bits of bytes from bit at on, most significant first.
unsigned Bits(const unsigned char* bytes, unsigned at, unsigned count)
{
  unsigned value = 0;
  for (unsigned n = at; n < at + count; ++n)
    value = value << 1 | ((bytes[n / 8] >> (7 - n % 8)) & 1u);
  return value;
}

// Where the audio data of the frame at at, which ends at end, ends in it: a layer III frame's
// part of the data its side information counts (the rest of its bytes may hold later frames'),
// any other frame's at its end. The data starts main_data_begin bytes back in the data of the
// frames before; where it ends there, the frame holds none of it.
std::uint64_t AudioDataEnd(CWindow& window, std::uint64_t at, std::uint64_t end)
{
  const unsigned char* header = window.At(at, 4);
  if (header == nullptr || ((header[1] >> 1) & 3) != 1)
    return end;
  const bool mpeg1 = (header[1] & 0x18) == 0x18;
  const unsigned channels = (header[3] & 0xC0) == 0xC0 ? 1 : 2;
  const std::uint64_t sideAt = at + 4 + ((header[1] & 1) == 0 ? 2 : 0);
  const unsigned sideBytes = mpeg1 ? (channels == 1 ? 17 : 32) : (channels == 1 ? 9 : 17);
  const unsigned char* side = window.At(sideAt, sideBytes);
  if (side == nullptr)
    return end;
  // main_data_begin, the private bits and (MPEG-1) the scale factor selection, then each granule
  // and channel's fields, part2_3_length the first of them.
  const unsigned begin = Bits(side, 0, mpeg1 ? 9 : 8);
  const unsigned first = mpeg1 ? 9 + (channels == 1 ? 5 : 3) + 4 * channels : 8 + channels;
  const unsigned granules = mpeg1 ? 2 : 1;
  const unsigned stride = mpeg1 ? 59 : 63;
  std::uint64_t bits = 0;
  for (unsigned n = 0; n < granules * channels; ++n)
    bits += Bits(side, first + n * stride, 12);
  const std::uint64_t dataAt = sideAt + sideBytes;
  const std::uint64_t bytes = (bits + 7) / 8;
  return std::min(end, dataAt + (bytes > begin ? bytes - begin : 0));
}

// Whether the frame at at, which ends at end where the chain of frames breaks, decodes as it did
// before the damage: the next frame's sync stands at end (its header alone is damaged), or the
// zeros that run to end start past the frame's own audio data. Other bytes may have begun inside
// the frame.
bool IsWholeBeforeBreak(CWindow& window, std::uint64_t at, std::uint64_t end)
{
  const unsigned char* next = window.At(end, 2);
  if (next != nullptr && next[0] == 0xFF && (next[1] & 0xE0) == 0xE0)
    return true;
  if (next == nullptr || next[0] != 0)
    return false;
  const std::uint64_t dataEnd = AudioDataEnd(window, at, end);
  for (std::uint64_t place = end; place-- > std::max(dataEnd, at + 1) - 1;)
    if (const unsigned char* byte = window.At(place, 1); byte == nullptr || *byte != 0)
      return byte != nullptr;
  return false;
}

// The checksum of a LAME tag: CRC-16 with the polynomial 0x8005, its bits reflected.
std::uint16_t LameChecksum(const unsigned char* bytes, std::size_t count)
{
  std::uint16_t crc = 0;
  for (std::size_t n = 0; n < count; ++n)
  {
    crc ^= bytes[n];
    for (int bit = 0; bit < 8; ++bit)
      crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001) : static_cast<std::uint16_t>(crc >> 1);
  }
  return crc;
}

// A LAME tag's delay and padding stand 21 bytes into it, and its checksum of the frame's bytes
// before it 34.
constexpr std::uint64_t kLameDelay = 21;
constexpr std::uint64_t kLameChecksum = 34;

// The Xing or Info tag of the frame at at, and a LAME tag after it.
void ReadFrameTag(int fd, std::uint64_t at, std::uint64_t length, SMpegStream& stream)
{
  unsigned char bytes[256] = {};
  const ssize_t got = ::pread(fd, bytes, sizeof bytes, static_cast<off_t>(at));
  if (got < 4)
    return;
  const unsigned char* frame = bytes;
  if ((frame[1] & 0x06) != 0x02)
    return;
  // The side information's size by version and channels, after the header and its CRC.
  const bool mpeg1 = (frame[1] & 0x18) == 0x18;
  const bool mono = (frame[3] & 0xC0) == 0xC0;
  const ssize_t tag = 4 + ((frame[1] & 1) == 0 ? 2 : 0) + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
  if (tag + 8 > got || (std::memcmp(bytes + tag, "Xing", 4) != 0 && std::memcmp(bytes + tag, "Info", 4) != 0))
    return;
  stream.tagged = true;
  const auto flags = static_cast<unsigned>(BigEndian(bytes + tag + 4, 4));
  stream.counted = (flags & 1) != 0;
  ssize_t field = tag + 8;
  if ((flags & 1) != 0 && field + 4 <= got)
  {
    stream.countAt = at + static_cast<std::uint64_t>(field);
    stream.taggedFrames = BigEndian(bytes + field, 4);
    field += 4;
  }
  if ((flags & 2) != 0 && field + 4 <= got)
  {
    stream.taggedBytes = BigEndian(bytes + field, 4);
    field += 4;
  }
  field += ((flags & 4) != 0 ? 100 : 0) + ((flags & 8) != 0 ? 4 : 0);
  const bool lame = field + static_cast<ssize_t>(kLameChecksum) + 2 <= got &&
                    (std::memcmp(bytes + field, "LAME", 4) == 0 || std::memcmp(bytes + field, "Lav", 3) == 0);
  const auto checked = static_cast<std::size_t>(field) + kLameChecksum;
  if (!lame || at + checked + 2 > length)
    return;
  stream.lameAt = at + static_cast<std::uint64_t>(field) + kLameDelay;
  stream.lameWhole = LameChecksum(bytes, checked) == BigEndian(bytes + checked, 2);
  stream.delay = BigEndian(bytes + field + kLameDelay, 2) >> 4;
  stream.padding = BigEndian(bytes + field + kLameDelay + 1, 2) & 0xFFF;
}

} // namespace

std::uint64_t Id3TagBytes(int fd, std::uint64_t at, std::uint64_t length)
{
  unsigned char header[10];
  if (at + sizeof header > length || ::pread(fd, header, sizeof header, static_cast<off_t>(at)) != sizeof header ||
      std::memcmp(header, "ID3", 3) != 0)
    return 0;
  return std::min<std::uint64_t>(sizeof header + Syncsafe(header + 6) + ((header[5] & 0x10) != 0 ? 10 : 0),
                                 length - at);
}

bool IsFrameHeader(const unsigned char* bytes)
{
  return bytes[0] == 0xFF && (bytes[1] & 0xE0) == 0xE0 && (bytes[1] & 0x18) != 0x08 && (bytes[1] & 0x06) != 0 &&
         (bytes[2] & 0xF0) != 0xF0 && (bytes[2] & 0x0C) != 0x0C;
}

std::uint64_t MpegFrameBytes(const unsigned char* header)
{
  static const int kKilobits[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                           {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                           {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                          {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                           {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                           {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const std::uint64_t kRates[3] = {44100, 48000, 32000};
  const int version = (header[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  const int layer = 4 - ((header[1] >> 1) & 3);
  const bool first = version == 3;
  const std::uint64_t rate = kRates[(header[2] >> 2) & 3] >> (first ? 0 : version == 2 ? 1 : 2);
  const auto bits = static_cast<std::uint64_t>(kKilobits[first ? 0 : 1][layer - 1][header[2] >> 4]) * 1000;
  const std::uint64_t padding = (header[2] >> 1) & 1;
  if (bits == 0)
    return 0;
  if (layer == 1)
    return (12 * bits / rate + padding) * 4;
  return (layer == 3 && !first ? 72 : 144) * bits / rate + padding;
}

std::uint64_t FindMpegFrames(int fd, std::uint64_t at, std::uint64_t length, std::uint64_t bytes)
{
  CWindow window(fd, length);
  return at < length ? FindRow(window, at, at + std::min(bytes, length - at), length, nullptr) : length;
}

SMpegStream ReadMpegStream(int fd, std::uint64_t length, std::uint64_t at)
{
  SMpegStream stream;
  if (at == 0)
    at = Id3TagBytes(fd, 0, length);
  CWindow window(fd, length);
  for (const std::uint64_t end = std::min<std::uint64_t>(length, at + 65536); at + 4 <= end; ++at)
    if (const unsigned char* header = window.At(at, 4); header != nullptr && IsFrameHeader(header))
    {
      stream.found = true;
      break;
    }
  if (!stream.found)
    return stream;
  stream.first = at;
  stream.tagFrame = at;
  ReadFrameTag(fd, at, length, stream);
  unsigned char kind[4];
  std::memcpy(kind, window.At(at, 4), sizeof kind);
  // The first frame's mended header is kind.
  bool firstMended = false;
  if (const unsigned char byte = MendedFirstBitRate(window, at, length); byte != 0)
  {
    kind[2] = byte;
    stream.mended.push_back({at + 2, byte, 0});
    firstMended = true;
  }
  const int layer = 4 - ((kind[1] >> 1) & 3);
  stream.frameSamples = layer == 1 ? 384 : layer == 3 && (kind[1] & 0x18) != 0x18 ? 576 : 1152;
  static const int kRates[3] = {44100, 48000, 32000};
  const int version = (kind[1] >> 3) & 3; // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
  stream.rate = kRates[(kind[2] >> 2) & 3] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  stream.channels = (kind[3] & 0xC0) == 0xC0 ? 1 : 2;
  std::uint64_t framesBefore = 0;
  std::uint64_t last = at;
  // Frames that hold others (see SwallowedFrames), their frames after them in the frame field.
  std::vector<SSwallowing> swallowing;
  // The bit rate of every audio frame but those, where they share one; 0 where they do not, 16
  // before the first.
  unsigned oneRate = 16;
  // A signal ends the walk where it is: the run ends for it.
  while (at + 4 <= length && CInterruptionScope::GetSignal() == 0)
  {
    const std::uint64_t size = firstMended ? MpegFrameBytes(kind) : FrameAt(window, at, kind);
    if (size != 0)
    {
      if (at + size > length)
      {
        stream.cut = true;
        break;
      }
      if (SSwallowing held = firstMended ? SSwallowing{} : SwallowedFrames(window, at, size, kind); held.held > 0)
      {
        held.header.frame = stream.frames;
        swallowing.push_back(held);
      }
      else if (const unsigned rate = (firstMended ? kind : window.At(at, 4))[2] >> 4;
               stream.frames > 0 || !stream.tagged)
        oneRate = oneRate == 16 || oneRate == rate ? rate : 0;
      firstMended = false;
      ++stream.frames;
      last = at;
      at += size;
      continue;
    }
    // A tag between frames is no break; a free bit rate, which only the next header tells, ends
    // the walk of a stream of one, as does anything after which no frames follow (a tag at the
    // end, zeros). In a stream whose frames give their bit rates, a header without one lost it:
    // the frame's length gives it back where the rest of the frame is whole, else it is damage.
    if (const std::uint64_t tag = Id3TagBytes(fd, at, length); tag > 0)
    {
      at += tag;
      continue;
    }
    if (const unsigned char* header = window.At(at, 4);
        header != nullptr && IsFrameHeader(header) && IsSameKind(header, kind))
    {
      if (stream.frames == 0)
        break;
      if (const unsigned char byte = MendedBitRate(window, at, last, length, kind); byte != 0)
      {
        unsigned char mended[4];
        std::memcpy(mended, window.At(at, 4), sizeof mended);
        mended[2] = byte;
        stream.mended.push_back({at + 2, byte, stream.frames});
        ++stream.frames;
        last = at;
        at += MpegFrameBytes(mended);
        continue;
      }
      if ((kind[2] >> 4) == 0)
        break;
    }
    const std::uint64_t next = FindRow(window, at + 1, length, length, kind);
    if (next == length)
      break;
    if (stream.frames == 0)
      stream.first = next;
    else
    {
      const bool whole = IsWholeBeforeBreak(window, last, at);
      // A frame the break reaches into is left out, its mended header with it.
      if (!whole && !stream.mended.empty() && stream.mended.back().at == last + 2)
        stream.mended.pop_back();
      stream.gaps.push_back(whole ? SByteRange{at, next - at} : SByteRange{last, next - last});
      framesBefore = whole ? stream.frames : --stream.frames;
      if (stream.gaps.size() == 1)
        stream.firstFrames = framesBefore;
      stream.framesBeforeParts.push_back(stream.frames);
    }
    at = next;
  }
  stream.end = at;
  // Frames held in others are believed where the tag counts them all, or where the frames holding
  // them are the only ones of another bit rate than the stream's one, and nothing else is amiss.
  std::uint64_t held = 0;
  bool oneRateHeld = oneRate != 0 && oneRate != 16;
  for (const SSwallowing& frame : swallowing)
  {
    held += frame.held;
    oneRateHeld = oneRateHeld && (frame.header.byte >> 4) == oneRate;
  }
  const bool counted = stream.counted && stream.taggedFrames == stream.frames - 1 + held;
  if (held > 0 && stream.gaps.empty() && !stream.cut && (counted || (!stream.counted && oneRateHeld)))
  {
    std::uint64_t before = 0;
    std::vector<SMendedHeader> mended;
    auto other = stream.mended.begin();
    for (const SSwallowing& frame : swallowing)
    {
      for (; other != stream.mended.end() && other->at < frame.header.at; ++other)
        mended.push_back({other->at, other->byte, other->frame + before});
      mended.push_back({frame.header.at, frame.header.byte, frame.header.frame + before});
      before += frame.held;
    }
    for (; other != stream.mended.end(); ++other)
      mended.push_back({other->at, other->byte, other->frame + before});
    stream.mended = std::move(mended);
    stream.frames += held;
  }
  stream.lastFrames = stream.frames - framesBefore;
  return stream;
}

bool IsLameWholeWithCount(int fd, const SMpegStream& stream, std::uint64_t frames)
{
  unsigned char bytes[256];
  const std::uint64_t checked = stream.lameAt - kLameDelay + kLameChecksum - stream.tagFrame;
  if (stream.lameAt == 0 || stream.countAt < stream.tagFrame || checked + 2 > sizeof bytes ||
      ::pread(fd, bytes, checked + 2, static_cast<off_t>(stream.tagFrame)) != static_cast<ssize_t>(checked + 2))
    return false;
  for (std::uint64_t n = 0; n < 4; ++n)
    bytes[stream.countAt - stream.tagFrame + n] = static_cast<unsigned char>(frames >> (8 * (3 - n)));
  return LameChecksum(bytes, checked) == BigEndian(bytes + checked, 2);
}

} // namespace WavelornHost
