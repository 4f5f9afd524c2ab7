#include "DamagedInput.h"

#include "ByteOrder.h"
#include "OggChecksum.h"

#include <FLAC/stream_decoder.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace WavelornHost {

void CDamageRecord::Note(EDamage damage, std::int64_t at, std::int64_t lost)
{
  if (damage == EDamage::kDamaged && m_kind != EDamage::kCut && (m_places == 0 || at > m_lastPlace))
  {
    ++m_places;
    m_lastPlace = at;
    const bool told = lost >= 0 && (m_places == 1 || m_lost >= 0);
    m_lost = told ? std::max<std::int64_t>(m_lost, 0) + lost : -1;
  }
  if (m_kind != EDamage::kNone)
    return;
  m_kind = damage;
  m_at = at;
}

void CDamageRecord::NoteLost(std::int64_t lost)
{
  if (m_kind == EDamage::kDamaged && m_places == 1)
    m_lost = lost;
}

namespace {

// A damaged place loses a few of a stream's frames: a count far past that is a frame's number
// misread, or a stream cut short, not frames to keep the place of.
constexpr std::int64_t kMostFramesLost = 16;

bool IsFewFrames(std::int64_t samples, std::size_t blockSize)
{
  return samples <= kMostFramesLost * static_cast<std::int64_t>(blockSize);
}

// The most bytes of a FLAC frame header: the sync code and the codes that follow it, a sample
// number of seven bytes, the block size and the rate in two bytes each, and the CRC-8.
constexpr std::size_t kMostHeaderBytes = 16;

// The bytes looked through at a time for the next frame header.
constexpr std::size_t kHeaderSearch = 64 * 1024;

std::uint8_t Crc8(const unsigned char* bytes, std::size_t count)
{
  std::uint8_t crc = 0;
  for (std::size_t n = 0; n < count; ++n)
  {
    crc = static_cast<std::uint8_t>(crc ^ bytes[n]);
    for (int bit = 0; bit < 8; ++bit)
      crc = static_cast<std::uint8_t>((crc & 0x80) != 0 ? (crc << 1) ^ 0x07 : crc << 1);
  }
  return crc;
}

// Whether the size bytes from bytes start with a whole FLAC frame header: its sync code, codes a
// writer writes, a frame or sample number coded as UTF-8 is, and the CRC-8 that ends it.
bool IsFrameHeader(const unsigned char* bytes, std::size_t size)
{
  if (size < 6 || bytes[0] != 0xFF || (bytes[1] & 0xFE) != 0xF8)
    return false;
  const unsigned blockCode = bytes[2] >> 4;
  const unsigned rateCode = bytes[2] & 0x0F;
  const unsigned channelCode = bytes[3] >> 4;
  const unsigned sampleCode = (bytes[3] >> 1) & 0x07;
  if (blockCode == 0 || rateCode == 15 || channelCode > 10 || sampleCode == 3 || (bytes[3] & 1) != 0)
    return false;
  int ones = 0;
  for (unsigned mask = 0x80; (bytes[4] & mask) != 0 && mask != 0; mask >>= 1)
    ++ones;
  if (ones == 1 || ones == 8)
    return false;
  const std::size_t following = ones == 0 ? 0 : static_cast<std::size_t>(ones - 1);
  std::size_t length = 5 + following;
  if (size <= length)
    return false;
  for (std::size_t n = 5; n < length; ++n)
    if ((bytes[n] & 0xC0) != 0x80)
      return false;
  length += blockCode == 6 ? 1 : blockCode == 7 ? 2 : 0;
  length += rateCode == 12 ? 1 : rateCode == 13 || rateCode == 14 ? 2 : 0;
  return size > length && Crc8(bytes, length) == bytes[length];
}

} // namespace

struct CFlacResume::SDecoder
{
  SDecoder() : decoder(FLAC__stream_decoder_new())
  {
    if (decoder == nullptr)
      throw std::bad_alloc();
  }
  ~SDecoder() { FLAC__stream_decoder_delete(decoder); }
  SDecoder(const SDecoder&) = delete;
  SDecoder& operator=(const SDecoder&) = delete;

  FLAC__StreamDecoder* const decoder;
};

struct CFlacResume::SCallbacks
{
  static CFlacResume& Of(void* self) { return *static_cast<CFlacResume*>(self); }

  static FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                            void* self)
  {
    CFlacResume& resume = Of(self);
    const sf_count_t got =
        resume.m_io.read(buffer, static_cast<sf_count_t>(*bytes), resume.m_file);
    *bytes = got > 0 ? static_cast<size_t>(got) : 0;
    if (*bytes == 0)
      resume.m_readAll = true;
    return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }

  // The place the decoder has read to, which tells where each of its steps begins.
  static FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* self)
  {
    CFlacResume& resume = Of(self);
    const sf_count_t place = resume.m_io.tell(resume.m_file);
    if (place < 0)
      return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *at = static_cast<FLAC__uint64>(place);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
  }

  static FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* self)
  {
    CFlacResume& resume = Of(self);
    // What a step that found damage writes is the decoder's guess (silence for the damaged frame,
    // and for the frames it passed looking for the next): the step is made again from the next
    // frame header.
    if (resume.m_erredInStep)
      return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    const std::size_t length = frame->header.blocksize;
    const auto start = static_cast<std::int64_t>(frame->header.number.sample_number);
    // The first frame after the damage that decodes ends the damaged place.
    if (resume.m_inDamage)
    {
      SDamagedPlace& place = resume.m_damage.back();
      // Frames lost before the first the decoder finds are given their place as it gives those
      // of others.
      const auto end = start + static_cast<std::int64_t>(length);
      const bool counted = resume.m_frames < 0 || end <= resume.m_frames;
      if (start > resume.m_decoded && counted && IsFewFrames(start - resume.m_decoded, length) &&
          resume.m_pending[0].empty())
        resume.Silence(start - resume.m_decoded);
      if (start == resume.m_decoded)
        place.lost = start - place.at;
      resume.m_inDamage = false;
    }
    // What comes before the first frame wanted is dropped.
    const auto before = static_cast<std::size_t>(
        std::clamp<std::int64_t>(resume.m_from - resume.m_decoded, 0, static_cast<std::int64_t>(length)));
    resume.m_decoded += static_cast<std::int64_t>(length);
    resume.m_block = length;
    // The library's floats of a sample: over 2 to the bits less one.
    const float scale = std::ldexp(1.0f, 1 - static_cast<int>(frame->header.bits_per_sample));
    const int held = std::min(static_cast<int>(frame->header.channels), resume.m_channels);
    // No exception may pass through the decoder: memory short ends it, and its caller throws.
    try
    {
      for (int c = 0; c < resume.m_channels; ++c)
      {
        std::vector<float>& channel = resume.m_pending[static_cast<std::size_t>(c)];
        channel.reserve(channel.size() + length - before);
        for (std::size_t n = before; n < length; ++n)
          channel.push_back(c < held ? static_cast<float>(buffer[c][n]) * scale : 0.0f);
      }
    }
    catch (const std::bad_alloc&)
    {
      resume.m_shortOfMemory = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }

  static void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self)
  {
    CFlacResume& resume = Of(self);
    // What the decoder misses once it has read to the file's end is the frame the file is cut
    // short in.
    if (resume.m_readAll)
      return;
    resume.m_erredInStep = true;
    if (!resume.m_inDamage)
      resume.m_damage.push_back({resume.m_decoded, -1});
    resume.m_inDamage = true;
  }
};

CFlacResume::CFlacResume(const SF_VIRTUAL_IO& io, void* file, int channels, std::int64_t from,
                         std::int64_t frames)
  : m_io(io),
    m_file(file),
    m_channels(channels),
    m_from(from),
    m_frames(frames),
    m_pending(static_cast<std::size_t>(channels)),
    m_decoder(std::make_unique<SDecoder>())
{
  m_io.seek(0, SEEK_SET, m_file);
  // Without a seek, the decoder reads the stream once from its start: the MD5 sum of the audio
  // it decodes is that of the whole stream.
  FLAC__stream_decoder_set_md5_checking(m_decoder->decoder, true);
  if (FLAC__stream_decoder_init_stream(m_decoder->decoder, &SCallbacks::Read, nullptr, &SCallbacks::Tell, nullptr,
                                       nullptr, &SCallbacks::Write, nullptr, &SCallbacks::Error,
                                       this) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    throw std::bad_alloc();
}

CFlacResume::~CFlacResume() = default;

void CFlacResume::Step()
{
  for (std::vector<float>& channel : m_pending)
    channel.clear();
  m_taken = 0;
  m_erredInStep = false;
  FLAC__uint64 at = 0;
  const bool placed = FLAC__stream_decoder_get_decode_position(m_decoder->decoder, &at) != 0;
  const bool decoded = FLAC__stream_decoder_process_single(m_decoder->decoder) != 0;
  const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(m_decoder->decoder);
  if (state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR || m_shortOfMemory)
    throw std::bad_alloc();
  if (m_erredInStep && placed && state != FLAC__STREAM_DECODER_ABORTED)
  {
    ResumeAfter(at);
    return;
  }
  if (!decoded || state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
    End();
}

void CFlacResume::ResumeAfter(std::uint64_t at)
{
  const sf_count_t length = m_io.get_filelen(m_file);
  std::vector<unsigned char> bytes(kHeaderSearch);
  auto from = static_cast<sf_count_t>(at) + 1;
  sf_count_t next = length;
  while (from < length && next == length)
  {
    m_io.seek(from, SEEK_SET, m_file);
    const sf_count_t got = m_io.read(bytes.data(), static_cast<sf_count_t>(bytes.size()), m_file);
    if (got <= 0)
      break;
    for (sf_count_t n = 0; n < got && next == length; ++n)
      if (IsFrameHeader(bytes.data() + n, static_cast<std::size_t>(got - n)))
        next = from + n;
    // A header the bytes read end inside is looked at again whole.
    from += got < static_cast<sf_count_t>(bytes.size()) ? got : got - static_cast<sf_count_t>(kMostHeaderBytes);
  }
  m_io.seek(next, SEEK_SET, m_file);
  m_readAll = false;
  FLAC__stream_decoder_flush(m_decoder->decoder);
}

void CFlacResume::Silence(std::int64_t frames)
{
  // Frames before the first wanted are dropped, as decoded ones are.
  m_silence += std::max<std::int64_t>(m_decoded + frames - std::max(m_decoded, m_from), 0);
  m_decoded += frames;
}

void CFlacResume::End()
{
  m_ended = true;
  // Where nothing was found damaged, the decoder compares the sum of what it decoded with the one
  // given; that of a stream cut short differs too, and is told as a cut.
  if (m_damage.empty())
    m_unlikeSum = !FLAC__stream_decoder_finish(m_decoder->decoder);
  if (!m_inDamage)
    return;
  m_inDamage = false;
  // A few frames lost after one that decoded, short of the frames the header counts.
  if (m_frames <= m_decoded || m_block == 0 || !IsFewFrames(m_frames - m_decoded, m_block))
    return;
  m_damage.back().lost = m_frames - m_damage.back().at;
  Silence(m_frames - m_decoded);
}

bool CFlacResume::IsUnlikeItsSum()
{
  m_from = std::numeric_limits<std::int64_t>::max();
  m_silence = 0;
  while (!m_ended)
    Step();
  return m_unlikeSum && m_damage.empty();
}

int CFlacResume::Read(float* const* channels, int count)
{
  int done = 0;
  while (done < count)
  {
    if (m_silence > 0)
    {
      const int silent = static_cast<int>(std::min<std::int64_t>(m_silence, count - done));
      for (int c = 0; c < m_channels; ++c)
        std::fill_n(channels[c] + done, silent, 0.0f);
      m_silence -= silent;
      done += silent;
      continue;
    }
    const std::size_t pending = m_pending.empty() ? 0 : m_pending[0].size();
    if (m_taken < pending)
    {
      const std::size_t taken = std::min(pending - m_taken, static_cast<std::size_t>(count - done));
      for (int c = 0; c < m_channels; ++c)
        std::copy_n(m_pending[static_cast<std::size_t>(c)].begin() + static_cast<long>(m_taken), taken,
                    channels[c] + done);
      m_taken += taken;
      done += static_cast<int>(taken);
      continue;
    }
    if (m_ended)
      break;
    Step();
  }
  return done;
}

namespace {

constexpr std::size_t kPageHeader = 27;

} // namespace

SOggPages ReadOggPages(int fd, std::uint64_t length, std::uint64_t from)
{
  SOggPages pages;
  std::vector<unsigned char> page;
  bool ended = false; // the last whole page ends its stream
  std::uint32_t firstSerial = 0;
  for (std::uint64_t at = from; at < length;)
  {
    unsigned char header[kPageHeader + 255];
    // No further than the end given: a link of a chain ends where the next one starts.
    const ssize_t got =
        ::pread(fd, header, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof header, length - at)),
                static_cast<off_t>(at));
    if (got < static_cast<ssize_t>(kPageHeader) || std::memcmp(header, "OggS", 4) != 0)
    {
      // After a page that ends its stream, bytes that start no page follow the audio (zeros a
      // writer padded with, a file joined on): they are none of it.
      if (ended && (got < 4 || std::memcmp(header, "OggS", 4) != 0))
        return pages;
      // Too few bytes for a page's header at the end is a page cut short; other bytes where a
      // page should start are damage.
      const bool cut = got >= 0 && static_cast<std::uint64_t>(got) == length - at &&
                       std::memcmp(header, "OggS", static_cast<std::size_t>(std::min<ssize_t>(got, 4))) == 0;
      pages.damage = cut ? EDamage::kCut : EDamage::kDamaged;
      return pages;
    }
    const std::size_t segments = header[26];
    std::uint64_t size = kPageHeader + segments;
    if (static_cast<std::size_t>(got) < size)
    {
      pages.damage = EDamage::kCut;
      return pages;
    }
    for (std::size_t n = 0; n < segments; ++n)
      size += header[kPageHeader + n];
    if (at + size > length)
    {
      pages.damage = EDamage::kCut;
      return pages;
    }
    page.resize(size);
    if (::pread(fd, page.data(), size, static_cast<off_t>(at)) != static_cast<ssize_t>(size))
    {
      pages.damage = EDamage::kDamaged;
      return pages;
    }
    const std::uint32_t stored = static_cast<std::uint32_t>(LittleEndian(page.data() + 22, 4));
    std::memset(page.data() + 22, 0, 4);
    if (OggChecksum(page.data(), page.size()) != stored)
    {
      pages.damage = EDamage::kDamaged;
      return pages;
    }
    // The library decodes the first stream: pages of others multiplexed with it tell nothing of
    // where its audio is.
    const std::uint32_t serial = static_cast<std::uint32_t>(LittleEndian(header + 14, 4));
    if (at == from)
      firstSerial = serial;
    ended = (header[5] & 0x04) != 0;
    at += size;
    if (serial != firstSerial)
      continue;
    const unsigned char* body = page.data() + kPageHeader + segments;
    const std::size_t bodySize = size - kPageHeader - segments;
    if ((header[5] & 0x02) != 0 && bodySize >= 12 && std::memcmp(body, "OpusHead", 8) == 0)
    {
      pages.opus = true;
      pages.preSkip = body[10] | body[11] << 8;
    }
    std::uint64_t granule = 0;
    for (int n = 7; n >= 0; --n)
      granule = granule << 8 | header[6 + n];
    // All ones marks a page on which no packet ends.
    if (granule > 0 && granule <= static_cast<std::uint64_t>(INT64_MAX))
      pages.granuleBefore = static_cast<std::int64_t>(granule);
  }
  if (!ended)
    pages.damage = EDamage::kCut;
  return pages;
}

} // namespace WavelornHost
