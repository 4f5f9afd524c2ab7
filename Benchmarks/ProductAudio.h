#pragma once

// A stereo signal through a product instance, one display period per block, published as the
// host adapter publishes it: what the display benchmarks draw.

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace ZentuBench {

// The test signal in periods of 882 samples (20 ms at 44100 Hz): two sines, 0.8 on the left and
// 0.5 on the right, carried on from period to period. Sized once: a period allocates nothing.
class CProductAudio
{
public:
  static constexpr int kPeriod = 882;

  CProductAudio() : m_left(kPeriod), m_right(kPeriod), m_outLeft(kPeriod), m_outRight(kPeriod) {}

  // One period through the instance; its filter's curves are brought up to date (dirty), not
  // yet published.
  void Period(Zentu::Audio::Plugin::CAudioPluginInternalsBase& internals)
  {
    namespace DSP = Zentu::Audio::DSP;
    for (int k = 0; k < kPeriod; ++k)
    {
      float const t = static_cast<float>(m_position + k);
      m_left[static_cast<std::size_t>(k)] = std::sin(t * 0.0142f) * 0.8f;
      m_right[static_cast<std::size_t>(k)] = std::sin(t * 0.0311f + 1.0f) * 0.5f;
    }
    m_position += kPeriod;
    DSP::CAudioStream in[2] = {DSP::CAudioStream(m_left.data(), kPeriod), DSP::CAudioStream(m_right.data(), kPeriod)};
    DSP::CAudioStream out[2] = {DSP::CAudioStream(m_outLeft.data(), kPeriod),
                                DSP::CAudioStream(m_outRight.data(), kPeriod)};
    DSP::CAudioStreams inputs(in, 2);
    DSP::CAudioStreams outputs(out, 2);
    DSP::CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = kPeriod;
    internals.GetBypassManager().Process(data, internals.GetFilter());
    internals.GetOutputDataSync().DataRead();
    internals.GetFilter().UpdateOutputs();
  }

private:
  std::vector<float> m_left;
  std::vector<float> m_right;
  std::vector<float> m_outLeft;
  std::vector<float> m_outRight;
  long m_position = 0;
};

// periods of the test signal, each published as the host adapter publishes it.
inline void RunProductAudio(Zentu::Audio::Plugin::CAudioPluginInternalsBase& internals, int periods)
{
  CProductAudio audio;
  for (int period = 0; period < periods; ++period)
  {
    audio.Period(internals);
    internals.UpdateOutputObjects();
  }
}

} // namespace ZentuBench
