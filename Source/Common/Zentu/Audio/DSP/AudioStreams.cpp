/*
 * Wraps an array of streams as the channels of a block and implements clearing and copying over
 * such channels. Both operations reach the samples through the stride of the stream and pass over
 * a channel that gives no writable data, so callers need no special case for silence.
 */
#include "Zentu/Audio/DSP/AudioStreams.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

// A null array or a negative count becomes zero channels, so loops bounded by GetCount do not
// reach Get.
CAudioStreams::CAudioStreams(CAudioStream* streams, int count, bool owned)
  : m_streams(streams), m_owned(owned), m_count(streams != nullptr && count > 0 ? count : 0)
{
}

CAudioStreams::~CAudioStreams()
{
  if (m_owned)
    delete[] m_streams;
}

void ZeroStreams(IAudioStreams& streams)
{
  const int count = streams.GetCount();
  for (int i = 0; i < count; ++i)
  {
    IAudioStream* stream = streams.Get(i);
    float* data = stream != nullptr ? stream->GetData() : nullptr;
    if (data == nullptr)
      continue;
    const int length = stream->GetLength();
    const int stride = stream->GetStride();
    if (stride == 1)
    {
      // A negative length would put the end before the start, so it is raised to 0.
      std::fill(data, data + std::max(length, 0), 0.0f);
      continue;
    }
    for (int k = 0; k < length; ++k)
      data[static_cast<long>(k) * stride] = 0.0f;
  }
}

void CopyStream(const IAudioStream& source, IAudioStream& destination, int sampleCount)
{
  float* out = destination.GetData();
  if (out == nullptr)
    return;
  const float* in = source.GetData();
  const int outStride = destination.GetStride();
  int inStride = source.GetStride();
  if (in == out && inStride == outStride)
    return;

  // Only a stream that advances through memory bounds the copy: a stride-0 stream is one float
  // for any number of samples (a missing host channel, silence).
  static const float silence = 0.0f;
  // With sampleCount 512, a destination of 256 samples and a stride-0 source, the count becomes
  // 256, whatever length the source reports.
  int count = sampleCount;
  if (outStride != 0)
    count = std::min(count, destination.GetLength());
  if (in == nullptr)
  {
    in = &silence;
    inStride = 0;
  }
  else if (inStride != 0)
  {
    count = std::min(count, source.GetLength());
  }

  const long is = inStride;
  const long os = outStride;
  int k = 0;
  // Four samples per pass, then the remainder: a count of 10 copies samples 0 to 7 here and 8 and
  // 9 below.
  for (; k + 4 <= count; k += 4)
  {
    out[k * os] = in[k * is];
    out[(k + 1) * os] = in[(k + 1) * is];
    out[(k + 2) * os] = in[(k + 2) * is];
    out[(k + 3) * os] = in[(k + 3) * is];
  }
  for (; k < count; ++k)
    out[k * os] = in[k * is];
}

void CopyStreams(const IConstAudioStreams& inputs, IAudioStreams& outputs, int sampleCount)
{
  const int count = std::min(inputs.GetCount(), outputs.GetCount());
  for (int i = 0; i < count; ++i)
  {
    const IAudioStream* in = inputs.Get(i);
    IAudioStream* out = outputs.Get(i);
    if (in != nullptr && out != nullptr)
      CopyStream(*in, *out, sampleCount);
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
