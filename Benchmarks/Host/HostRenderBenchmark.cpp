// The host rendering 60 s of stereo audio at 44.1 kHz through one instance of the loaded module
// at blocks of 64 and 512 (the argument), beside the product's filter alone on the same blocks.
// Both report the time per stereo frame ("per_frame", seconds with an SI prefix).

#include "AudioFiles.h"
#include "HostBenchmarkInstance.h"
#include "HostInstance.h"
#include "PluginModule.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kSeconds = 60;
constexpr int kFrames = kRate * kSeconds;

struct SSignal
{
  std::vector<float> left;
  std::vector<float> right;
  SSignal() : left(kFrames), right(kFrames)
  {
    // The built-in signal's tones, without its silent tail.
    for (int n = 0; n < kFrames; ++n)
    {
      const std::int64_t k = n % (kRate * 3);
      left[static_cast<std::size_t>(n)] = WavelornHost::CDefaultSignal::Sample(0, k, kRate);
      right[static_cast<std::size_t>(n)] = WavelornHost::CDefaultSignal::Sample(1, k, kRate);
    }
  }
};

const SSignal& Signal()
{
  static const SSignal signal;
  return signal;
}

void PerFrame(benchmark::State& state)
{
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["per_frame"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_HostRender60s(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  WavelornHost::CPluginModule module;
  WavelornHost::CHostInstance instance;
  if (!OpenStereoInstance(state, WAVELORN_BENCH_MODULE, kRate, module, instance))
    return;
  std::string error;
  const SSignal& signal = Signal();
  std::vector<float> outLeft(static_cast<std::size_t>(block));
  std::vector<float> outRight(static_cast<std::size_t>(block));
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (auto _ : state)
  {
    for (int start = 0; start < kFrames; start += block)
    {
      float* inputs[] = {const_cast<float*>(signal.left.data() + start),
                         const_cast<float*>(signal.right.data() + start)};
      instance.Render(inputs, outputs, std::min(block, kFrames - start));
      benchmark::DoNotOptimize(outLeft.data());
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_HostRender60s)->ArgName("block")->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

// The product's filter fed the same blocks directly, with the display update when due.
void BM_FilterOnly60s(benchmark::State& state)
{
  using namespace Zentu::Audio::DSP;
  const int block = static_cast<int>(state.range(0));
  std::unique_ptr<IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  filter->GetOutputDataSync()->SetRefreshRate(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
  bool reset = true;
  filter->SetSampleRate(kRate, reset);
  CDynamicParamsVariations none(0, 0);
  const SSignal& signal = Signal();
  for (auto _ : state)
  {
    for (int start = 0; start < kFrames; start += block)
    {
      const int count = std::min(block, kFrames - start);
      CAudioStream in[2] = {CAudioStream(const_cast<float*>(signal.left.data() + start), count),
                            CAudioStream(const_cast<float*>(signal.right.data() + start), count)};
      CAudioStreams inputs(in, 2);
      CAudioStreams outputs(nullptr, 0);
      CProcessData data;
      data.inputs = &inputs;
      data.outputs = &outputs;
      data.sampleCount = count;
      data.variations = &none;
      filter->Process(data);
      IOutputDataSync* sync = filter->GetOutputDataSync();
      if (sync->IsDataReady())
      {
        sync->DataRead();
        filter->UpdateOutputs();
      }
    }
  }
  PerFrame(state);
}
BENCHMARK(BM_FilterOnly60s)->ArgName("block")->Arg(64)->Arg(512)->Unit(benchmark::kMillisecond);

} // namespace
