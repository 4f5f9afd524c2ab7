#pragma once

// One channel of a block as a strided view of floats: sample k lives at GetData()[k * stride].
// Stride 0 makes every sample the same float (a missing host channel, silence).
// Streams are used only by the thread that processes the block.

#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Audio {
namespace DSP {

class IAudioStream
{
public:
  // Writable samples; null when the stream cannot be written (silence).
  virtual float* GetData() = 0;
  virtual const float* GetData() const = 0;
  virtual int GetLength() const = 0;
  virtual int GetStride() const = 0;

protected:
  // Streams are never deleted through this face.
  ~IAudioStream() = default;
};

// A stream over memory owned by someone else, or by the stream itself when the owned flag is set
// (the buffer is then released with delete[]). Copies view the same memory and never own it.
class CAudioStream : public IAudioStream
{
public:
  CAudioStream() = default;
  // span: floats the channel covers from its first sample (buffer + offset).
  CAudioStream(float* buffer, int span, int stride = 1, int offset = 0, bool owned = false);
  CAudioStream(const CAudioStream& other);
  CAudioStream& operator=(const CAudioStream& other);
  virtual ~CAudioStream();

  // Null without a buffer, whatever the offset.
  float* GetData() override { return m_buffer != nullptr ? m_buffer + m_offset : nullptr; }
  const float* GetData() const override { return m_buffer != nullptr ? m_buffer + m_offset : nullptr; }
  // span / stride, truncated; span itself for stride 0.
  int GetLength() const override;
  int GetStride() const override { return m_stride; }

  // Points the stream at new memory; a different buffer the stream owned is released first.
  // Inline: the host adapter points its streams at new buffers every block.
  void Set(float* buffer, int span, int stride = 1, int offset = 0)
  {
    if (m_owned && buffer != m_buffer)
      ReleaseBuffer();
    m_buffer = buffer;
    m_span = span;
    m_stride = stride;
    m_offset = offset;
  }
  void SetOwned(bool owned) { m_owned = owned; }
  bool IsOwned() const { return m_owned; }
  float* GetBuffer() const { return m_buffer; }
  int GetOffset() const { return m_offset; }
  int GetSpan() const { return m_span; }

private:
  void ReleaseBuffer();

  float* m_buffer = nullptr;
  int m_offset = 0;
  int m_span = 0;
  int m_stride = 1;
  bool m_owned = false;
};

// A work buffer that owns a growable vector of floats, stride 1. Its storage grows to the
// largest size asked for and keeps it unless a resize allows shrinking.
class CDynamicAudioStream final : public IAudioStream
{
public:
  CDynamicAudioStream() = default;
  explicit CDynamicAudioStream(int length);
  CDynamicAudioStream(const CDynamicAudioStream& other);
  CDynamicAudioStream& operator=(const CDynamicAudioStream& other);
  ~CDynamicAudioStream() = default;

  float* GetData() override { return m_samples.GetData(); }
  const float* GetData() const override { return m_samples.GetData(); }
  int GetLength() const override { return m_samples.GetSize(); }
  int GetStride() const override { return 1; }

  // Samples are not kept when the storage is reallocated.
  void Resize(int length, bool allowShrink) { m_samples.Resize(length, allowShrink); }
  int GetCapacity() const { return m_samples.GetCapacity(); }

private:
  Core::TNCDynamicVector<float> m_samples;
};

// A silent input of any length: reads one zero through stride 0 and cannot be written.
class CEmptyStream final : public IAudioStream
{
public:
  explicit CEmptyStream(int length = 0) : m_length(length) {}

  float* GetData() override { return nullptr; }
  const float* GetData() const override { return &m_zero; }
  int GetLength() const override { return m_length; }
  int GetStride() const override { return 0; }

  void SetLength(int length) { m_length = length; }

private:
  float m_zero = 0.0f;
  int m_length;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
