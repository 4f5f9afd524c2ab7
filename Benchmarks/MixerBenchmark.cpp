// Cost of the mixer family per stereo block of 512 samples at 48 kHz: the channel strip, the
// multiband core with 1 to 4 bands, a block ramping every parameter, and the curves' update and
// evaluation at display resolution.

#include "PluginsFilters/MBMixerCore.h"
#include "PluginsFilters/StereoMixerChannel.h"
#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

namespace DSP = Zentu::Audio::DSP;
using CCore = PluginsFilters::TMBMixerCore<PluginsFilters::CStereoMixerChannel>;

// Each benchmark builds its processor once, sets its sample rate, and only then enters the timed
// loop, so setup stays out of the figures. The audio ones push the same CBlock through Process
// over and over, and count samples per channel as items. Defaults supplies the parameter values
// that the core benchmarks start from, with index 0 then overwritten by the number of bands. The
// curves benchmark processes no audio.
constexpr int kBlock = 512;

// One buffer of 2048 floats holds four runs of 512: inputs at 0 and 512, outputs at 1024 and 1536.
// The streams are set to addresses inside it, so samples must not be resized afterwards.
struct CBlock
{
  CBlock() : samples(4 * kBlock)
  {
    for (int j = 0; j < kBlock; ++j)
    {
      // The channels get different frequencies, so left and right are not the same signal.
      samples[static_cast<size_t>(j)] = std::sin(0.013f * static_cast<float>(j));
      samples[static_cast<size_t>(kBlock + j)] = std::sin(0.021f * static_cast<float>(j));
    }
    for (int c = 0; c < 2; ++c)
    {
      in[c].Set(samples.data() + c * kBlock, kBlock);
      out[c].Set(samples.data() + (2 + c) * kBlock, kBlock);
    }
  }
  // The result points at this block's own streams and must not outlive it.
  DSP::CProcessData Data(const DSP::IParamsVariations* variations = nullptr)
  {
    DSP::CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = kBlock;
    data.variations = variations;
    return data;
  }
  std::vector<float> samples;
  DSP::CAudioStream in[2];
  DSP::CAudioStream out[2];
  DSP::CAudioStreams inputs{in, 2};
  DSP::CAudioStreams outputs{out, 2};
};

// Sized and indexed by the filter's own parameter list, so value i belongs to parameter i.
DSP::CParamsValues Defaults(const DSP::IFilter& filter)
{
  const auto& infos = filter.GetInputParamInfos();
  DSP::CParamsValues values(infos.GetCount());
  for (int i = 0; i < infos.GetCount(); ++i)
    values.SetValue(i, infos.Get(i)->GetDefault());
  return values;
}

void BM_ChannelStrip(benchmark::State& state)
{
  PluginsFilters::CStereoMixerChannel channel;
  bool reset = true;
  channel.SetSampleRate(48000.0, reset);
  CBlock block;
  for (auto _ : state)
  {
    channel.Process(block.Data());
    benchmark::DoNotOptimize(block.samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_ChannelStrip);

void BM_CoreBands(benchmark::State& state)
{
  CCore core;
  bool reset = true;
  core.SetSampleRate(48000.0, reset);
  DSP::CParamsValues values = Defaults(core);
  // Set once before the loop, so the timing covers processing with settled parameters.
  values.SetValue(0, static_cast<float>(state.range(0)));
  core.SetParameters(values);
  CBlock block;
  for (auto _ : state)
  {
    core.Process(block.Data());
    benchmark::DoNotOptimize(block.samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CoreBands)->DenseRange(1, 4);

// Every continuous parameter ramps: crossovers are redesigned every other sample.
void BM_CoreRampingFourBands(benchmark::State& state)
{
  CCore core;
  bool reset = true;
  core.SetSampleRate(48000.0, reset);
  const auto& infos = core.GetInputParamInfos();
  // Set 0 holds the values and set 1 the slopes: 0.01 for parameters of type 2, 0 for the rest.
  DSP::CDynamicParamsVariations sets(2, infos.GetCount());
  for (int i = 0; i < infos.GetCount(); ++i)
  {
    sets.GetSet(0).SetValue(i, infos.Get(i)->GetDefault());
    sets.GetSet(1).SetValue(i, infos.Get(i)->GetType() == 2 ? 0.01f : 0.0f);
  }
  // Has to follow the loop, which writes the default into this slot.
  sets.GetSet(0).SetValue(0, 4.0f);
  CBlock block;
  for (auto _ : state)
  {
    core.Process(block.Data(&sets));
    benchmark::DoNotOptimize(block.samples.data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CoreRampingFourBands);

// A display refresh: the update after a parameter change, then 400 points of every curve.
void BM_CoreCurvesRefresh(benchmark::State& state)
{
  CCore core;
  bool reset = true;
  core.SetSampleRate(48000.0, reset);
  DSP::CParamsValues values = Defaults(core);
  values.SetValue(0, 4.0f);
  for (auto _ : state)
  {
    core.SetParameters(values);
    core.UpdateOutputs();
    const auto& curves = core.GetOutputCurves();
    float sum = 0.0f;
    // The points are evenly spaced in pitch: k = 0 gives 20, k = 399 gives 20000, each about 1.7%
    // above the one before.
    for (int c = 0; c < curves.GetCount(); ++c)
      for (int k = 0; k < 400; ++k)
        sum += curves.GetValue(c).Evaluate(20.0f * std::pow(1000.0f, static_cast<float>(k) / 399.0f));
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_CoreCurvesRefresh);

} // namespace
