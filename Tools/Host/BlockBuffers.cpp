#include "BlockBuffers.h"

#include <algorithm>
#include <new>
#include <utility>

namespace WavelornHost {

namespace {

constexpr int kPieceFrames = 64 * 1024;
constexpr int kPieceBytes = 1024 * 1024;

} // namespace

int PieceFrames(int channels)
{
  const int fit = kPieceBytes / static_cast<int>(sizeof(float)) / std::max(channels, 1);
  return std::clamp(fit, 1, kPieceFrames);
}

// Zeroed by calloc, whose fresh pages are zero already: a short render touches only the pages
// it fills, not a megabyte of each piece.
CPlanarFrames::CPlanarFrames(int channels, int frames)
  : m_storage(static_cast<std::size_t>(channels)), m_pointers(static_cast<std::size_t>(channels)), m_capacity(frames)
{
  for (auto& channel : m_storage)
  {
    const std::size_t count = std::max(frames, 1);
    channel.reset(static_cast<float*>(std::calloc(count, sizeof(float))));
    if (!channel)
      throw std::bad_alloc();
  }
}

float* const* CPlanarFrames::At(int frame)
{
  for (std::size_t c = 0; c < m_storage.size(); ++c)
    m_pointers[c] = m_storage[c].get() + frame;
  return m_pointers.data();
}

void CPlanarFrames::MoveToStart(int from, int to)
{
  if (from == 0)
    return;
  for (auto& channel : m_storage)
    std::copy(channel.get() + from, channel.get() + to, channel.get());
}

namespace {

// A piece of whole blocks: one that a source fills is handed on whole, with nothing left over to
// move.
int PieceOfBlocks(int channels, int block)
{
  const int blocks = (PieceFrames(channels) + block - 1) / block;
  return blocks * block;
}

} // namespace

CReadAhead::CReadAhead(IAudioSource& source, int block)
  : m_source(source), m_piece(source.GetChannels(), PieceOfBlocks(source.GetChannels(), block))
{
}

void CReadAhead::Fill(int wanted)
{
  if (m_end - m_begin >= std::min(wanted, m_piece.GetCapacity()) || m_state != EState::kReading)
    return;
  m_piece.MoveToStart(m_begin, m_end);
  m_end -= m_begin;
  m_begin = 0;
  // A source may give less than asked before its end (a stream): the piece is filled all the same.
  while (m_end < m_piece.GetCapacity())
  {
    const int got = m_source.Read(m_piece.At(m_end), m_piece.GetCapacity() - m_end);
    if (got <= 0)
    {
      m_state = got == 0 ? EState::kEnded : EState::kFailed;
      return;
    }
    m_end += got;
  }
}

int CReadAhead::Take(int count, float* const*& channels)
{
  if (count <= 0)
    return 0;
  Fill(count);
  const int frames = std::min(count, m_end - m_begin);
  if (frames == 0)
    return m_state == EState::kFailed ? -1 : 0;
  channels = m_piece.At(m_begin);
  m_begin += frames;
  return frames;
}

int CReadAhead::Read(float* const* channels, int count)
{
  float* const* piece = nullptr;
  const int frames = Take(count, piece);
  for (int c = 0; c < m_piece.GetChannels() && frames > 0; ++c)
    std::copy(piece[c], piece[c] + frames, channels[c]);
  return frames;
}

bool CReadAhead::Rewind()
{
  // A source that cannot seek goes on from where it stands, and so does what was read ahead.
  if (!m_source.Rewind())
    return false;
  m_begin = 0;
  m_end = 0;
  m_state = EState::kReading;
  return true;
}

CWriteBehind::CWriteBehind(FWritePiece write, int channels)
  : m_write(std::move(write)), m_piece(channels, PieceFrames(channels))
{
}

bool CWriteBehind::Write(const float* const* channels, int count)
{
  for (int done = 0; done < count;)
  {
    if (m_failed)
      return false;
    const int frames = std::min(count - done, m_piece.GetCapacity() - m_gathered);
    float* const* piece = m_piece.At(m_gathered);
    for (int c = 0; c < m_piece.GetChannels(); ++c)
      std::copy(channels[c] + done, channels[c] + done + frames, piece[c]);
    m_gathered += frames;
    done += frames;
    if (m_gathered == m_piece.GetCapacity())
      Flush();
  }
  return !m_failed;
}

float* const* CWriteBehind::Room(int count)
{
  if (m_failed || count > m_piece.GetCapacity() - m_gathered)
    return nullptr;
  return m_piece.At(m_gathered);
}

bool CWriteBehind::Keep(int count)
{
  if (m_failed)
    return false;
  m_gathered += count;
  if (m_gathered == m_piece.GetCapacity())
    Flush();
  return !m_failed;
}

bool CWriteBehind::Flush()
{
  if (m_failed)
    return false;
  if (m_gathered == 0)
    return true;
  const int gathered = std::exchange(m_gathered, 0);
  m_failed = !m_write(m_piece.At(0), gathered);
  return !m_failed;
}

} // namespace WavelornHost
