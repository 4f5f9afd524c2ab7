#include "DamagedInput.h"

#include "ByteOrder.h"
#include "FlacMetadata.h"
#include "Interruption.h"
#include "OggChecksum.h"
#include "OggPageOrder.h"
#include "OggPageReader.h"

#include <FLAC/stream_decoder.h>

#include <unistd.h>

#include <algorithm>
#include <array>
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

// A stream damaged in its last frames loses a few of them: a count far past that is not frames
// to keep the place of.
constexpr std::int64_t kMostFramesLost = 16;

bool IsFewFrames(std::int64_t samples, std::size_t blockSize)
{
  return samples <= kMostFramesLost * static_cast<std::int64_t>(blockSize);
}

// Frames met before those that come before them wait this many for them; a frame further out of
// its place is taken for lost, its place given silence.
constexpr std::size_t kMostWaiting = 8;

// The most bytes of a FLAC frame header (see ReadFlacFrameHeader).
constexpr std::size_t kMostHeaderBytes = 16;

// The bytes the FLAC decoder is handed at a time inside damage: a frame header and a little more.
constexpr std::size_t kDamagedRead = 32;

// The bytes looked through for the next frame header, first and at the most at a time: the next
// header is mostly a frame away, or a few bytes where a run of bytes each look like one; the
// pieces grow from the first, so that the bytes read are a few times those looked through.
constexpr std::size_t kFirstHeaderSearch = 64;
constexpr std::size_t kMostHeaderSearch = 64 * 1024;

bool IsFrameHeader(const unsigned char* bytes, std::size_t size)
{
  SFlacFrameHeader header;
  return ReadFlacFrameHeader(bytes, size, header);
}

// An ID3v1 tag, which some taggers put at the end of any file, is no part of the audio.
constexpr std::uint64_t kId3v1Bytes = 128;

// A place of frames is told as one with the place just before it of its kind.
void NoteRun(std::vector<SDamagedPlace>& places, std::int64_t at, std::int64_t frames)
{
  if (!places.empty() && places.back().at + places.back().lost == at)
    places.back().lost += frames;
  else
    places.push_back({at, frames});
}

} // namespace

struct CFlacReader::SDecoder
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

struct CFlacReader::SCallbacks
{
  static CFlacReader& Of(void* self) { return *static_cast<CFlacReader*>(self); }

  static FLAC__StreamDecoderReadStatus Read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                            void* self)
  {
    CFlacReader& reader = Of(self);
    // A step that found damage reads no further: it is made again from the next frame header.
    // Left to itself, the decoder would read on through every damaged frame after it to the next
    // that decodes, and do so again in each step of the damaged run.
    if (reader.m_erredInStep && reader.m_resumable)
    {
      *bytes = 0;
      return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    // Inside damage, the decoder is handed a few bytes at a time: what it holds when it finds the
    // damage, it would look through for frames and decode them, each as long as its header says.
    const std::size_t asked = reader.m_inDamage ? std::min(*bytes, kDamagedRead) : *bytes;
    const sf_count_t got = reader.m_io.read(buffer, static_cast<sf_count_t>(asked), reader.m_file);
    *bytes = got > 0 ? static_cast<size_t>(got) : 0;
    if (*bytes == 0)
      reader.m_readAll = true;
    return *bytes > 0 ? FLAC__STREAM_DECODER_READ_STATUS_CONTINUE : FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
  }

  // The place the decoder has read to, which tells where each of its steps begins.
  static FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* at, void* self)
  {
    CFlacReader& reader = Of(self);
    const sf_count_t place = reader.m_io.tell(reader.m_file);
    if (place < 0)
      return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *at = static_cast<FLAC__uint64>(place);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
  }

  static FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                              const FLAC__int32* const buffer[], void* self)
  {
    CFlacReader& reader = Of(self);
    // What a step that found damage writes is the decoder's guess (silence for the damaged frame,
    // and for the frames it passed looking for the next): the step is made again from the next
    // frame header. A step that writes twice wrote, before its frame, silence of the decoder's
    // own in place of the frames the frame's number skips: the frame's number places it here.
    if (reader.m_erredInStep)
      return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    const std::size_t length = frame->header.blocksize;
    reader.m_written = true;
    reader.m_writtenAt = static_cast<std::int64_t>(frame->header.number.sample_number);
    reader.m_block = length;
    reader.m_lastEnd = reader.m_writtenAt + static_cast<std::int64_t>(length);
    if (reader.m_rate == 0)
      reader.m_rate = frame->header.sample_rate;
    reader.m_otherRate = frame->header.sample_rate != reader.m_rate;
    reader.m_otherChannels = static_cast<int>(frame->header.channels) != reader.m_channels;
    // The library's floats of a sample: over 2 to the bits less one.
    const float scale = std::ldexp(1.0f, 1 - static_cast<int>(frame->header.bits_per_sample));
    const int held = std::min(static_cast<int>(frame->header.channels), reader.m_channels);
    // No exception may pass through the decoder: memory short ends it, and its caller throws.
    try
    {
      SChunk& chunk = reader.m_step;
      if (chunk.samples.capacity() == 0 && !reader.m_spare.empty())
      {
        chunk.samples = std::move(reader.m_spare.back());
        reader.m_spare.pop_back();
      }
      chunk.frames = static_cast<std::int64_t>(length);
      chunk.samples.resize(length * static_cast<std::size_t>(reader.m_channels));
      if (held < reader.m_channels)
        std::fill(chunk.samples.begin() + static_cast<long>(static_cast<std::size_t>(held) * length),
                  chunk.samples.end(), 0.0f);
      for (int c = 0; c < held; ++c)
      {
        float* to = chunk.samples.data() + static_cast<std::size_t>(c) * length;
        const FLAC__int32* from = buffer[c];
        for (std::size_t n = 0; n < length; ++n)
          to[n] = static_cast<float>(from[n]) * scale;
      }
    }
    catch (const std::bad_alloc&)
    {
      reader.m_shortOfMemory = true;
      return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  }

  static void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* self) { Of(self).Erred(); }
};

CFlacReader::CFlacReader(const SF_VIRTUAL_IO& io, void* file, int channels, std::int64_t frames)
  : m_io(io), m_file(file), m_channels(channels), m_frames(frames), m_decoder(std::make_unique<SDecoder>())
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

CFlacReader::~CFlacReader() = default;

void CFlacReader::Step()
{
  m_erredInStep = false;
  m_paddedEnd = false;
  m_written = false;
  FLAC__uint64 at = 0;
  const bool placed = FLAC__stream_decoder_get_decode_position(m_decoder->decoder, &at) != 0;
  m_resumable = placed;
  m_stepAt = at;
  m_stepStart = placed ? StartAt(at) : -1;
  if (m_ended)
    return;
  if (placed && m_lastEnd >= 0 && m_stepStart >= 0 && (!m_decoderCounts || m_stepStart > m_lastEnd))
  {
    // The decoder (libFLAC 1.4) writes silence of its own for the frames a frame's number skips,
    // by its own count of them, and loses the frame in doing so: it is shown the frame anew, as
    // after a seek, which it decodes as it is. The frame's number places it here.
    m_io.seek(static_cast<sf_count_t>(at), SEEK_SET, m_file);
    FLAC__stream_decoder_flush(m_decoder->decoder);
    m_lastEnd = -1;
  }
  const bool decoded = FLAC__stream_decoder_process_single(m_decoder->decoder) != 0;
  const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(m_decoder->decoder);
  if (state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR || m_shortOfMemory)
    throw std::bad_alloc();
  // Some damage (a residual's code out of range) the decoder gives up on without a word: it
  // fails, still in the frame, as though the stream ended there. Where the file goes on, that is
  // damage like any other; where the file ended in the frame, the stream ends inside it.
  const bool gaveUp = !decoded && !m_erredInStep &&
                      (state == FLAC__STREAM_DECODER_READ_FRAME || state == FLAC__STREAM_DECODER_SEARCH_FOR_FRAME_SYNC);
  if (gaveUp && !m_readAll)
    Erred();
  if (m_readAll && !m_written && !m_erredInStep && placed && at < static_cast<std::uint64_t>(m_io.get_filelen(m_file)))
    m_endsInFrame = true;
  // The decoder stopped at the damage (see SCallbacks::Read), or read on past it.
  if (m_erredInStep && m_paddedEnd)
  {
    End();
    return;
  }
  if (m_erredInStep && placed)
  {
    if (IsPastTheEnd() && (m_order.after.empty() || m_order.after.back().kind != SFlacAfter::EKind::kBytes))
      m_order.after.push_back({SFlacAfter::EKind::kBytes, at, 0, 0});
    ResumeAfter(at);
    return;
  }
  if (m_written && !m_erredInStep)
  {
    const std::int64_t start = m_stepStart >= 0 ? m_stepStart : m_writtenAt;
    m_decoderCounts = m_writtenAt == start;
    const std::int64_t frames = m_step.frames;
    FLAC__uint64 end = 0;
    if (placed && FLAC__stream_decoder_get_decode_position(m_decoder->decoder, &end) != 0 && end > at)
      m_densest = std::max(m_densest, static_cast<double>(frames) / static_cast<double>(end - at));
    m_found += frames;
    if (m_otherChannels && !IsPastTheEnd())
      NoteRun(m_order.otherChannels, start, frames);
    if (m_otherRate && !IsPastTheEnd())
      NoteRun(m_order.otherRate, start, frames);
    Place(start, std::move(m_step));
  }
  if (!decoded || state == FLAC__STREAM_DECODER_END_OF_STREAM || state == FLAC__STREAM_DECODER_ABORTED)
    End();
}

void CFlacReader::Erred()
{
  // What the decoder misses once it has read to the file's end is the frame the file is cut
  // short in.
  if (m_readAll)
    return;
  m_erredInStep = true;
  if (m_inDamage)
    return;
  // Zeros a writer padded the file with after its last frame (after all the frames counted, or
  // any where none are) are neither damage nor bytes to tell: the stream ends where they start.
  // Zeros in place of frames counted are damage.
  if ((m_frames < 0 || IsPastTheEnd()) && IsZeroToTheEnd(m_stepAt))
  {
    m_paddedEnd = true;
    return;
  }
  // What follows the frames counted is told as such, not as damage to them.
  if (IsPastTheEnd())
    return;
  // The damage is where the frames handed on end: frames waiting for a frame before them wait
  // no more, and the silence before them is the damage's.
  // No exception may pass through the decoder: memory short ends the step, and its caller throws.
  try
  {
    m_damage.push_back({m_placed, -1});
    m_inDamage = true;
    m_damageFrom = m_stepAt;
    while (!m_waiting.empty())
      FillFirstGap(true);
  }
  catch (const std::bad_alloc&)
  {
    m_shortOfMemory = true;
  }
}

std::int64_t CFlacReader::StartAt(std::uint64_t at)
{
  unsigned char bytes[kMostHeaderBytes];
  const sf_count_t place = m_io.tell(m_file);
  m_io.seek(static_cast<sf_count_t>(at), SEEK_SET, m_file);
  const sf_count_t got = m_io.read(bytes, sizeof bytes, m_file);
  m_io.seek(place, SEEK_SET, m_file);
  // Another stream's magic after frames: a file joined on, whose frames are numbered anew.
  if (m_found > 0 && got >= 4 && std::memcmp(bytes, "fLaC", 4) == 0)
  {
    m_order.after.push_back({SFlacAfter::EKind::kStream, at, 0, 0});
    End();
    return -1;
  }
  if (got >= 3 && std::memcmp(bytes, "TAG", 3) == 0 &&
      at + kId3v1Bytes == static_cast<std::uint64_t>(m_io.get_filelen(m_file)))
  {
    End();
    return -1;
  }
  SFlacFrameHeader header;
  if (got <= 0 || !ReadFlacFrameHeader(bytes, static_cast<std::size_t>(got), header))
    return -1;
  if (header.sampleNumbered)
    return static_cast<std::int64_t>(header.number);
  // The frames before the last all hold the block of the first: its number counts them.
  if (m_fixedBlock == 0)
    m_fixedBlock = header.block;
  return static_cast<std::int64_t>(FlacFrameStart(header, m_fixedBlock));
}

bool CFlacReader::IsZeroToTheEnd(std::uint64_t at)
{
  const sf_count_t place = m_io.tell(m_file);
  sf_count_t end = m_io.get_filelen(m_file);
  std::array<unsigned char, 4096> bytes{};
  // A tagger's ID3v1 tag may follow the zeros.
  if (end - static_cast<sf_count_t>(at) >= static_cast<sf_count_t>(kId3v1Bytes) &&
      m_io.seek(end - static_cast<sf_count_t>(kId3v1Bytes), SEEK_SET, m_file) >= 0 &&
      m_io.read(bytes.data(), 3, m_file) == 3 && std::memcmp(bytes.data(), "TAG", 3) == 0)
    end -= static_cast<sf_count_t>(kId3v1Bytes);
  m_io.seek(static_cast<sf_count_t>(at), SEEK_SET, m_file);
  bool zero = true;
  sf_count_t got = 0;
  for (auto left = end - static_cast<sf_count_t>(at); zero && left > 0 && CInterruptionScope::GetSignal() == 0;
       left -= got)
  {
    got = m_io.read(bytes.data(), std::min(left, static_cast<sf_count_t>(bytes.size())), m_file);
    if (got <= 0)
      break;
    zero = std::all_of(bytes.begin(), bytes.begin() + got, [](unsigned char byte) { return byte == 0; });
  }
  m_io.seek(place, SEEK_SET, m_file);
  return zero;
}

void CFlacReader::ResumeAfter(std::uint64_t at)
{
  const sf_count_t length = m_io.get_filelen(m_file);
  std::vector<unsigned char> bytes;
  std::size_t piece = kFirstHeaderSearch;
  auto from = static_cast<sf_count_t>(at) + 1;
  sf_count_t next = length;
  // A signal ends the search at the file's end: the reading ends for it.
  while (from < length && next == length && CInterruptionScope::GetSignal() == 0)
  {
    bytes.resize(piece);
    m_io.seek(from, SEEK_SET, m_file);
    const sf_count_t got = m_io.read(bytes.data(), static_cast<sf_count_t>(piece), m_file);
    if (got <= 0)
      break;
    for (sf_count_t n = 0; n < got && next == length; ++n)
      if (IsFrameHeader(bytes.data() + n, static_cast<std::size_t>(got - n)))
        next = from + n;
    // A header the bytes read end inside is looked at again whole.
    from += got < static_cast<sf_count_t>(piece) ? got : got - static_cast<sf_count_t>(kMostHeaderBytes);
    piece = std::min(2 * piece, kMostHeaderSearch);
  }
  m_io.seek(next, SEEK_SET, m_file);
  m_readAll = false;
  FLAC__stream_decoder_flush(m_decoder->decoder);
  m_lastEnd = -1;
}

bool CFlacReader::IsWithin(std::int64_t start, std::int64_t frames) const
{
  return (m_frames < 0 || start + frames <= m_frames) && IsBorneOut(start - m_placed);
}

bool CFlacReader::IsBorneOut(std::int64_t frames) const
{
  return m_silenced + frames <= m_found;
}

void CFlacReader::NoteAfter(SFlacAfter::EKind kind, std::int64_t start, std::int64_t frames)
{
  std::vector<SFlacAfter>& after = m_order.after;
  if (!after.empty() && after.back().kind == kind && after.back().at + after.back().frames == start)
    after.back().frames += frames;
  else
    after.push_back({kind, m_stepAt, start, frames});
}

void CFlacReader::Place(std::int64_t start, SChunk chunk)
{
  const std::int64_t frames = chunk.frames;
  if (IsPastTheEnd())
  {
    NoteAfter(start < m_frames ? SFlacAfter::EKind::kCopy : SFlacAfter::EKind::kFrames, start, frames);
    return;
  }
  // The first frame after the damage that decodes ends the damaged place: the frames its number
  // skips are what was lost there, as far as the damaged bytes could hold them.
  if (m_inDamage)
  {
    m_inDamage = false;
    m_found += static_cast<std::int64_t>(static_cast<double>(m_stepAt - m_damageFrom) * m_densest);
    if (start >= m_placed && IsWithin(start, frames))
    {
      SDamagedPlace& place = m_damage.back();
      place.lost = std::max<std::int64_t>(place.lost, 0) + start - m_placed;
      Silence(start - m_placed);
    }
  }
  if (start == m_placed)
  {
    // A frame that frames met before it were waiting for came out of its order.
    if (!m_waiting.empty())
      m_order.moved.push_back({start, frames});
    Append(std::move(chunk));
    // A frame that runs past the frames counted: what is past them is not read.
    if (m_frames >= 0 && m_placed > m_frames)
      NoteAfter(SFlacAfter::EKind::kFrames, m_frames, m_placed - m_frames);
    TakeWaiting();
    return;
  }
  // A number the file does not bear out is not believed, nor those numbered on from it: the
  // frame follows those before it, where none wait for a frame before them and the frames counted
  // leave it room.
  const bool room = m_waiting.empty() && (m_frames < 0 || m_placed < m_frames);
  if (start > m_placed && room && (start == m_followed || !IsWithin(start, frames)))
  {
    NoteRun(m_order.unbelieved, start, frames);
    m_followed = start + frames;
    Append(std::move(chunk));
    if (m_frames >= 0 && m_placed > m_frames)
      NoteAfter(SFlacAfter::EKind::kFrames, m_frames, m_placed - m_frames);
    return;
  }
  if (start > m_placed && IsWithin(start, frames))
  {
    if (m_waiting.count(start) != 0)
    {
      m_order.twice.push_back({start, frames});
      m_found -= frames;
      return;
    }
    m_waiting.emplace(start, std::move(chunk));
    if (m_waiting.size() > kMostWaiting)
      FillFirstGap(false);
    return;
  }
  LeaveOut(start, frames);
}

void CFlacReader::LeaveOut(std::int64_t start, std::int64_t frames)
{
  // Frames whose place was given silence came too late; others before the frames handed on are
  // there a second time.
  const auto in = [&](const SDamagedPlace& place) {
    return start >= place.at && start < place.at + std::max<std::int64_t>(place.lost, 0);
  };
  const bool silenced = std::any_of(m_order.missing.begin(), m_order.missing.end(), in) ||
                        std::any_of(m_damage.begin(), m_damage.end(), in);
  (start < m_placed && !silenced ? m_order.twice : m_order.misplaced).push_back({start, frames});
  // Copies bear out no silence.
  m_found -= frames;
}

void CFlacReader::Append(SChunk chunk)
{
  if (chunk.frames <= 0)
    return;
  m_placed += chunk.frames;
  m_ready.push_back(std::move(chunk));
}

void CFlacReader::Silence(std::int64_t frames)
{
  m_silenced += frames;
  SChunk silence;
  silence.frames = frames;
  Append(std::move(silence));
}

void CFlacReader::TakeWaiting()
{
  while (!m_waiting.empty() && m_waiting.begin()->first <= m_placed)
  {
    auto first = m_waiting.begin();
    if (first->first == m_placed)
      Append(std::move(first->second));
    else
      LeaveOut(first->first, first->second.frames);
    m_waiting.erase(first);
  }
}

void CFlacReader::FillFirstGap(bool damaged)
{
  if (m_waiting.empty())
    return;
  const std::int64_t gap = m_waiting.begin()->first - m_placed;
  if (damaged)
    m_damage.back().lost = std::max<std::int64_t>(m_damage.back().lost, 0) + gap;
  else
    m_order.missing.push_back({m_placed, gap});
  Silence(gap);
  TakeWaiting();
}

void CFlacReader::End()
{
  m_ended = true;
  while (!m_waiting.empty())
    FillFirstGap(m_inDamage);
  // Where nothing was found damaged or out of its place, the decoder compares the sum of what it
  // decoded with the one given; that of a stream cut short differs too, and is told as a cut.
  if (m_damage.empty() && m_order.IsEmpty())
    m_unlikeSum = !FLAC__stream_decoder_finish(m_decoder->decoder);
  if (!m_inDamage)
    return;
  m_inDamage = false;
  // A few frames lost after one that decoded, short of the frames the header counts.
  if (m_frames <= m_placed || m_block == 0 || !IsFewFrames(m_frames - m_placed, m_block) ||
      !IsBorneOut(m_frames - m_placed))
    return;
  m_damage.back().lost = m_frames - m_damage.back().at;
  Silence(m_frames - m_placed);
}

void CFlacReader::ReadToEnd()
{
  while (!m_ended && CInterruptionScope::GetSignal() == 0)
  {
    Step();
    m_ready.clear();
    m_taken = 0;
  }
}

int CFlacReader::Read(float* const* channels, int count)
{
  int done = 0;
  while (done < count)
  {
    // A run of damaged frames hands nothing on for as long as it goes on.
    if (CInterruptionScope::GetSignal() != 0)
      return -1;
    if (m_ready.empty())
    {
      if (m_ended)
        break;
      Step();
      continue;
    }
    SChunk& chunk = m_ready.front();
    const auto taken = static_cast<int>(std::min<std::int64_t>(chunk.frames - m_taken, count - done));
    for (int c = 0; c < m_channels; ++c)
      if (chunk.samples.empty())
        std::fill_n(channels[c] + done, taken, 0.0f);
      else
        std::copy_n(chunk.samples.data() + static_cast<std::size_t>(c) * static_cast<std::size_t>(chunk.frames) +
                        static_cast<std::size_t>(m_taken),
                    taken, channels[c] + done);
    m_taken += taken;
    done += taken;
    if (m_taken == chunk.frames)
    {
      // Its room is kept for the frames decoded next.
      if (chunk.samples.capacity() > 0 && m_spare.size() < kMostWaiting)
        m_spare.push_back(std::move(chunk.samples));
      m_ready.pop_front();
      m_taken = 0;
    }
  }
  return done;
}

namespace {

constexpr std::size_t kPageHeader = 27;

} // namespace

SOggPages ReadOggPages(int fd, std::uint64_t length, std::uint64_t from)
{
  SOggPages pages;
  COggPageReader reader(fd, length);
  bool ended = false; // the last whole page ends its stream
  bool known = false; // the first stream's serial, after any Skeleton stream's
  std::uint32_t firstSerial = 0;
  COggPageOrder order;
  // A signal ends the walk where it is: the run ends for it.
  for (std::uint64_t at = from; at < length && CInterruptionScope::GetSignal() == 0;)
  {
    // No further than the end given: a link of a chain ends where the next one starts.
    std::size_t got = 0;
    const unsigned char* header = reader.Some(at, kPageHeader + 255, got);
    if (got < kPageHeader || std::memcmp(header, "OggS", 4) != 0)
    {
      // After a page that ends its stream, bytes that start no page follow the audio (zeros a
      // writer padded with, a file joined on): they are none of it.
      if (ended && (got < 4 || std::memcmp(header, "OggS", 4) != 0))
        return pages;
      // Too few bytes for a page's header at the end is a page cut short; other bytes where a
      // page should start are damage.
      const bool cut = got == length - at && std::memcmp(header, "OggS", std::min<std::size_t>(got, 4)) == 0;
      pages.damage = cut ? EDamage::kCut : EDamage::kDamaged;
      return pages;
    }
    const std::size_t segments = header[26];
    if (got < kPageHeader + segments)
    {
      pages.damage = EDamage::kCut;
      return pages;
    }
    std::uint64_t size = kPageHeader + segments;
    for (std::size_t n = 0; n < segments; ++n)
      size += header[kPageHeader + n];
    if (at + size > length)
    {
      pages.damage = EDamage::kCut;
      return pages;
    }
    if (reader.WholePage(at) != size)
    {
      pages.damage = EDamage::kDamaged;
      return pages;
    }
    const unsigned char* page = reader.Bytes(at, static_cast<std::size_t>(size));
    const unsigned char* body = page + kPageHeader + segments;
    const std::size_t bodySize = static_cast<std::size_t>(size) - kPageHeader - segments;
    // The library decodes the first stream (a Skeleton stream before it is an index, no audio):
    // pages of others multiplexed with it tell nothing of where its audio is.
    const auto serial = static_cast<std::uint32_t>(LittleEndian(page + 14, 4));
    const bool starts = (page[5] & 0x02) != 0;
    if (!known && (!starts || bodySize < 8 || std::memcmp(body, "fishead", 8) != 0))
    {
      known = true;
      firstSerial = serial;
    }
    ended = (page[5] & 0x04) != 0;
    at += size;
    if (!known || serial != firstSerial)
      continue;
    const EOggPageFit fit = order.Take(page, static_cast<std::size_t>(size), at - size);
    if (fit == EOggPageFit::kAfterGap || fit == EOggPageFit::kGranuleBack)
    {
      pages.damage = EDamage::kDamaged;
      pages.outOfOrder = true;
      if (order.GetDamagedFrom() >= 0)
        pages.granuleBefore = order.GetDamagedFrom();
      return pages;
    }
    if (starts && bodySize >= 12 && std::memcmp(body, "OpusHead", 8) == 0)
    {
      pages.opus = true;
      pages.preSkip = body[10] | body[11] << 8;
    }
    const std::uint64_t granule = LittleEndian(page + 6, 8);
    // All ones marks a page on which no packet ends.
    if (granule > 0 && granule <= static_cast<std::uint64_t>(INT64_MAX))
      pages.granuleBefore = static_cast<std::int64_t>(granule);
  }
  if (!ended)
    pages.damage = EDamage::kCut;
  return pages;
}

} // namespace WavelornHost
