#pragma once

// The channels of a block as vectors of streams, and the stream operations of the framework.
// Stream vectors for a block are built on the stack around the caller's arrays and live for one
// call. Get does not compare the index with the count.

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Containers/Vector.h"

namespace Zentu {
namespace Audio {
namespace DSP {

using IAudioStreams = Containers::IVector<IAudioStream>;
using IConstAudioStreams = Containers::IConstVector<IAudioStream>;

// The streams of an array of CAudioStream; deletes the array only when told it owns it.
class CAudioStreams : public IAudioStreams
{
public:
  CAudioStreams(CAudioStream* streams, int count, bool owned = false);
  CAudioStreams(const CAudioStreams&) = delete;
  CAudioStreams& operator=(const CAudioStreams&) = delete;
  ~CAudioStreams() override;

  int GetCount() const override { return m_count; }
  const IAudioStream* Get(int index) const override { return &m_streams[index]; }
  IAudioStream* Get(int index) override { return &m_streams[index]; }

  void SetOwned(bool owned) { m_owned = owned; }

private:
  CAudioStream* m_streams;
  bool m_owned;
  int m_count;
};

// One stream presented as a vector of one channel (no channel when the stream is null).
// Every index gives the stream. The stream is not owned.
class CAudioStreamToStreams : public IAudioStreams
{
public:
  explicit CAudioStreamToStreams(IAudioStream* stream) : m_stream(stream) {}

  int GetCount() const override { return m_stream != nullptr ? 1 : 0; }
  const IAudioStream* Get(int) const override { return m_stream; }
  IAudioStream* Get(int) override { return m_stream; }

private:
  IAudioStream* m_stream;
};

// count silent channels of one length, all the same embedded stream; costs no buffer.
class CEmptyStreams : public IAudioStreams
{
public:
  CEmptyStreams(int count, int length) : m_count(count < 0 ? 0 : count), m_stream(length) {}

  int GetCount() const override { return m_count; }
  const IAudioStream* Get(int) const override { return &m_stream; }
  IAudioStream* Get(int) override { return &m_stream; }

private:
  int m_count;
  CEmptyStream m_stream;
};

// Writes 0 over the whole length of every writable stream.
void ZeroStreams(IAudioStreams& streams);

// Copies sampleCount samples through both strides, never past the length of a stream whose
// stride is not 0.
// Nothing happens when the destination cannot be written or is the source itself (same pointer
// and stride); a source without data reads as silence.
void CopyStream(const IAudioStream& source, IAudioStream& destination, int sampleCount);

// CopyStream of channel i for every i below both counts; further outputs are left as they are.
void CopyStreams(const IConstAudioStreams& inputs, IAudioStreams& outputs, int sampleCount);

} // namespace DSP
} // namespace Audio
} // namespace Zentu
