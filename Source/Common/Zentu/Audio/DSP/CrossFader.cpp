/*
 * Ramps a band between its own signal and silence, in place: SetMuted flips the sign of the step,
 * and Process moves the position until CrossFade lands on 0 or 1, after which a muted band is
 * zeroed and an audible one is left untouched.
 */
#include "Zentu/Audio/DSP/CrossFader.h"

#include "Zentu/Audio/DSP/FilterBypassManager.h"

namespace Zentu {
namespace Audio {
namespace DSP {

void CCrossFader::SetSampleRate(double rate)
{
  m_sampleRate = rate;
  m_fading = false;
  m_position = m_muted ? 1.0f : 0.0f;
  // At 48000 Hz the step is about 1 / 480, so a full fade lasts about 480 samples.
  const float step = rate > 0.0 ? static_cast<float>(1.0 / (rate * static_cast<double>(0.01f))) : 0.0f;
  m_step = m_muted ? step : -step;
}

void CCrossFader::SetMuted(bool muted)
{
  if (muted == m_muted)
    return;
  m_step = -m_step;
  m_muted = muted;
  m_fading = true;
}

void CCrossFader::Process(IAudioStreams& band, int channelCount, int sampleCount)
{
  if (m_fading)
  {
    // out = (silence - band) x position + band
    const CEmptyStreams silence(channelCount, sampleCount);
    m_fading = CFilterBypassManagerBase::CrossFade(band, silence, band, sampleCount, m_position, m_step);
  }
  else if (m_muted)
  {
    const int count = channelCount < band.GetCount() ? channelCount : band.GetCount();
    for (int c = 0; c < count; ++c)
    {
      IAudioStream& stream = *band.Get(c);
      float* data = stream.GetData();
      if (data == nullptr)
        continue;
      const int stride = stream.GetStride();
      for (int j = 0; j < sampleCount; ++j)
        data[j * stride] = 0.0f;
    }
  }
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
