#pragma once

// A stereo signal through a product instance, one display period per block, published as the
// host adapter publishes it: what the display benchmarks draw.

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"

#include <cmath>
#include <vector>

namespace ZentuBench {

// periods of 882 samples (20 ms at 44100 Hz): two sines, 0.8 on the left and 0.5 on the right.
inline void RunProductAudio(Zentu::Audio::Plugin::CAudioPluginInternalsBase& internals, int periods)
{
  namespace DSP = Zentu::Audio::DSP;
  constexpr int kPeriod = 882;
  std::vector<float> left(kPeriod), right(kPeriod), outLeft(kPeriod), outRight(kPeriod);
  for (int period = 0; period < periods; ++period)
  {
    for (int k = 0; k < kPeriod; ++k)
    {
      float const t = static_cast<float>(period * kPeriod + k);
      left[static_cast<std::size_t>(k)] = std::sin(t * 0.0142f) * 0.8f;
      right[static_cast<std::size_t>(k)] = std::sin(t * 0.0311f + 1.0f) * 0.5f;
    }
    DSP::CAudioStream in[2] = {DSP::CAudioStream(left.data(), kPeriod), DSP::CAudioStream(right.data(), kPeriod)};
    DSP::CAudioStream out[2] = {DSP::CAudioStream(outLeft.data(), kPeriod),
                                DSP::CAudioStream(outRight.data(), kPeriod)};
    DSP::CAudioStreams inputs(in, 2);
    DSP::CAudioStreams outputs(out, 2);
    DSP::CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = kPeriod;
    internals.GetBypassManager().Process(data, internals.GetFilter());
    internals.GetOutputDataSync().DataRead();
    internals.GetFilter().UpdateOutputs();
    internals.UpdateOutputObjects();
  }
}

} // namespace ZentuBench
