#pragma once

// The render's blocks read from the input and written to the output in large pieces: each call
// that reaches the system carries many blocks, so a small block costs no more than its
// processing.

#include "Input/AudioFiles.h"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace WavelornHost {

// The frames of a piece of channels: 64 Ki, or as many as fit in 1 MiB of floats when fewer.
int PieceFrames(int channels);

// Planar float buffers of channels, allocated once.
class CPlanarFrames
{
public:
  CPlanarFrames(int channels, int frames);
  int GetChannels() const { return static_cast<int>(m_storage.size()); }
  int GetCapacity() const { return m_capacity; }
  // One pointer a channel, each at frame.
  float* const* At(int frame);
  // Frames from..to moved to the start.
  void MoveToStart(int from, int to);

private:
  struct SFree
  {
    void operator()(float* frames) const { std::free(frames); }
  };

  std::vector<std::unique_ptr<float[], SFree>> m_storage;
  std::vector<float*> m_pointers;
  int m_capacity;
};

// A source read in pieces of whole blocks, at least one, and handed on in the counts asked for.
// The end and a failed read reach the reader at the frame where the source gave them: what was
// read before a failure is handed on first.
class CReadAhead : public IAudioSource
{
public:
  CReadAhead(IAudioSource& source, int block);

  int GetChannels() const override { return m_source.GetChannels(); }
  int GetSampleRate() const override { return m_source.GetSampleRate(); }
  std::int64_t GetFrames() const override { return m_source.GetFrames(); }
  // Up to count frames; as many as asked while the source has them (count no more than the
  // piece).
  int Read(float* const* channels, int count) override;
  // As Read, with channels pointed at the frames where they were read ahead rather than copied:
  // they hold until the next call.
  int Take(int count, float* const*& channels);
  int GetFormat() const override { return m_source.GetFormat(); }
  bool Rewind() override;
  std::string GetReadError() const override { return m_source.GetReadError(); }

private:
  enum class EState
  {
    kReading,
    kEnded,
    kFailed,
  };
  void Fill(int wanted);

  IAudioSource& m_source;
  CPlanarFrames m_piece;
  int m_begin = 0;
  int m_end = 0;
  EState m_state = EState::kReading;
};

// Writes count frames of planar channels; false when not all of them were written.
using FWritePiece = std::function<bool(const float* const* channels, int count)>;

// Rendered blocks gathered and written in pieces of one size whatever the blocks, the last at
// Flush: an encoder that is given the same pieces writes the same file. A failed write is told
// at the block that filled the piece, or at the flush.
class CWriteBehind
{
public:
  CWriteBehind(FWritePiece write, int channels);
  // False when a piece could not be written; nothing is written after that.
  bool Write(const float* const* channels, int count);
  // Where count frames go next in the piece, for rendering them in place; null when the piece
  // has less room left or a write failed.
  float* const* Room(int count);
  // The count frames rendered into Room, gathered as Write gathers them; false as Write.
  bool Keep(int count);
  // Writes what is gathered; false as Write.
  bool Flush();

private:
  FWritePiece m_write;
  CPlanarFrames m_piece;
  int m_gathered = 0;
  bool m_failed = false;
};

} // namespace WavelornHost
