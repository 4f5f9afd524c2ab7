/*
 * Constructs, copies, assigns and releases the storage behind two kinds of stream: one that views
 * a raw float buffer and one that holds its samples in a vector. Copying the first shares the
 * memory and starts without ownership, while copying the second duplicates the samples.
 */
#include "Zentu/Audio/DSP/AudioStream.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

CAudioStream::CAudioStream(float* buffer, int span, int stride, int offset, bool owned)
  : m_buffer(buffer), m_offset(offset), m_span(span), m_stride(stride), m_owned(owned)
{
}

CAudioStream::CAudioStream(const CAudioStream& other)
  : m_buffer(other.m_buffer), m_offset(other.m_offset), m_span(other.m_span), m_stride(other.m_stride), m_owned(false)
{
}

CAudioStream& CAudioStream::operator=(const CAudioStream& other)
{
  if (this != &other)
  {
    // Set releases an owned buffer when the new one differs, so assigning from a view of this
    // stream's own buffer keeps both the buffer and the owned flag.
    Set(other.m_buffer, other.m_span, other.m_stride, other.m_offset);
  }
  return *this;
}

CAudioStream::~CAudioStream()
{
  ReleaseBuffer();
}

int CAudioStream::GetLength() const
{
  return m_stride == 0 ? m_span : m_span / m_stride;
}

void CAudioStream::ReleaseBuffer()
{
  if (m_owned)
    delete[] m_buffer;
  // Cleared together with the flag so that a second release, for example in the destructor,
  // deletes nothing.
  m_buffer = nullptr;
  m_owned = false;
}

CDynamicAudioStream::CDynamicAudioStream(int length) : m_samples(length) {}

CDynamicAudioStream::CDynamicAudioStream(const CDynamicAudioStream& other) : m_samples(other.GetLength())
{
  std::copy(other.m_samples.begin(), other.m_samples.end(), m_samples.begin());
}

CDynamicAudioStream& CDynamicAudioStream::operator=(const CDynamicAudioStream& other)
{
  if (this != &other)
  {
    m_samples.Resize(other.GetLength(), false);
    std::copy(other.m_samples.begin(), other.m_samples.end(), m_samples.begin());
  }
  return *this;
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
