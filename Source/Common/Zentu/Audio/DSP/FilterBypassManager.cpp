/*
 * Switches a filter in and out by blending its output (wet) with the unprocessed signal (dry).
 * Switch reverses the step, and the process calls then render the filter into the work streams
 * while CrossFade carries the gain from block to block until it reaches 0 (dry) or 1 (wet). A
 * switched-out filter is still run through its ProcessSilence, with the result kept out of the
 * real outputs. SetFadeTime uses the stored rate, so SetSampleRate has to come first.
 */
#include "Zentu/Audio/DSP/FilterBypassManager.h"

#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

// The fade state is copied but the work streams come from the caller, so a copy need not share
// buffers with the original.
CFilterBypassManagerBase::CFilterBypassManagerBase(const CFilterBypassManagerBase& other, CWorkStreams* work)
  : m_work(work),
    m_sampleRate(other.m_sampleRate),
    m_fading(other.m_fading),
    m_gain(other.m_gain),
    m_step(other.m_step),
    m_active(other.m_active)
{
}

void CFilterBypassManagerBase::Switch()
{
  m_active = !m_active;
  m_step = -m_step;
  // With a zero step there is nothing to ramp, and the new state applies from the next block.
  m_fading = m_step != 0.0f;
}

void CFilterBypassManagerBase::SetSampleRate(double rate)
{
  m_sampleRate = rate;
  // Any running fade is cut to its end. The step still belongs to the old rate until SetFadeTime
  // is called again.
  m_fading = false;
  m_gain = m_active ? 1.0f : 0.0f;
}

void CFilterBypassManagerBase::SetFadeTime(float milliseconds)
{
  const double thousandth = static_cast<double>(0.001f);
  float step = 0.0f;
  // 10 ms at 48000 Hz gives about 1 / 480 per sample.
  if (milliseconds > 0.0f && m_sampleRate > 0.0)
    step = static_cast<float>(1.0 / (static_cast<double>(milliseconds) * m_sampleRate * thousandth));
  SetStep(step);
}

void CFilterBypassManagerBase::ResizeWork(const IFilter& filter, int sampleCount)
{
  const int channels = filter.GetProcessInfo().GetOutputs().GetCount();
  m_work->SetCount(channels, false);
  const int length = sampleCount > 0 ? sampleCount : 0;
  for (int i = 0; i < channels; ++i)
    m_work->GetElements()[i].Resize(length, false);
}

void CFilterBypassManagerBase::ProcessAside(const CProcessData& data, IFilter& filter)
{
  if (m_fading)
  {
    ResizeWork(filter, data.sampleCount);
    CProcessData wet = data;
    // The wet signal goes aside so that the dry input is still intact for the blend, even if
    // inputs and outputs share memory.
    wet.outputs = m_work;
    filter.Process(wet);
    if (data.outputs == nullptr)
    {
      m_fading = false;
      return;
    }
    CEmptyStreams silence(0, data.sampleCount);
    const IConstAudioStreams& dry = data.inputs != nullptr ? static_cast<const IConstAudioStreams&>(*data.inputs)
                                                           : static_cast<const IConstAudioStreams&>(silence);
    m_fading = CrossFade(dry, *m_work, *data.outputs, data.sampleCount, m_gain, m_step);
  }
  else if (m_active)
  {
    filter.Process(data);
  }
  else
  {
    ResizeWork(filter, data.sampleCount);
    CProcessData wet = data;
    wet.inputs = nullptr;
    wet.outputs = m_work;
    filter.ProcessSilence(wet);
    if (data.inputs != nullptr && data.outputs != nullptr)
      CopyStreams(*data.inputs, *data.outputs, data.sampleCount);
  }
}

bool CFilterBypassManagerBase::ProcessSilence(const CProcessData& data, IFilter& filter)
{
  // Sized to the filter's outputs because CrossFade covers only as many channels as the smallest
  // of its three stream sets.
  CEmptyStreams silence(filter.GetProcessInfo().GetOutputs().GetCount(), data.sampleCount);
  if (m_fading)
  {
    ResizeWork(filter, data.sampleCount);
    CProcessData wet = data;
    wet.outputs = m_work;
    const bool result = filter.ProcessSilence(wet);
    if (data.outputs != nullptr)
      m_fading = CrossFade(silence, *m_work, *data.outputs, data.sampleCount, m_gain, m_step);
    else
      m_fading = false;
    return result;
  }
  if (m_active)
    return filter.ProcessSilence(data);
  if (data.outputs != nullptr)
    CopyStreams(silence, *data.outputs, data.sampleCount);
  ResizeWork(filter, data.sampleCount);
  CProcessData wet = data;
  wet.outputs = m_work;
  return filter.ProcessSilence(wet);
}

bool CFilterBypassManagerBase::CrossFade(const IConstAudioStreams& dry, const IConstAudioStreams& wet,
                                         IAudioStreams& out, int sampleCount, float& gain, float step)
{
  const int channels = std::min(std::min(dry.GetCount(), wet.GetCount()), out.GetCount());
  float g = gain;
  for (int c = 0; c < channels; ++c)
  {
    // Every channel restarts from the same gain, so all of them follow one ramp; the last one's
    // end value is handed back.
    g = gain;
    const IAudioStream& d = *dry.Get(c);
    const IAudioStream& w = *wet.Get(c);
    IAudioStream& o = *out.Get(c);
    const float* dp = d.GetData();
    const float* wp = w.GetData();
    float* op = o.GetData();
    const int ds = d.GetStride();
    const int ws = w.GetStride();
    const int os = o.GetStride();
    for (int k = 0; k < sampleCount; ++k)
    {
      // A channel without data reads silence and one that cannot be written is skipped; the
      // gain moves all the same.
      const float dv = dp != nullptr ? dp[k * ds] : 0.0f;
      // Both inputs are read before the write, so out may be the same streams as dry or wet;
      // CCrossFader passes its band as both.
      const float wv = wp != nullptr ? wp[k * ws] : 0.0f;
      if (op != nullptr)
        op[k * os] = (wv - dv) * g + dv;
      g += step;
      // Clamping lands the ramp exactly on 0 or 1, which makes the exact comparison at the end
      // valid. From 0.9 with step 0.25 the next gain is 1, and the rest of the block stays there.
      if (g > 1.0f)
        g = 1.0f;
      if (g < 0.0f)
        g = 0.0f;
    }
  }
  gain = g;
  return !(g == 0.0f || g == 1.0f);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
