// The analysis road's cost: one real transform per frame size, and the spectrum analyser per
// stereo block (frames completing at the default update rate) with its output update.

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/FrequencyAnalyzerFilter.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/RealFFT.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

// Times a forward transform on its own, then a whole spectrum analyser fed with synthetic stereo
// blocks. The analyser is given its sample rate and a full set of parameter values before the
// loop, which then processes one unchanged block repeatedly and publishes outputs at intervals.
void BM_RealFFT(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  Algorithm::TFFT<double> fft;
  fft.SetCount(n);
  std::vector<double> source(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j)
    source[static_cast<std::size_t>(j)] = std::sin(0.37 * j) + 0.25 * std::cos(1.3 * j);
  std::vector<double> data = source;
  for (auto _ : state)
  {
    // Forward works in place, so the input is restored each time; otherwise the next pass would
    // transform a spectrum. The sizes match, so the copy allocates nothing, but its time is part
    // of the figure.
    data = source;
    fft.Forward(data.data());
    benchmark::DoNotOptimize(data.data());
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RealFFT)->Arg(256)->Arg(1024)->Arg(4096)->Arg(16384);

void BM_SpectrumAnalyzerBlock(benchmark::State& state)
{
  const int block = 512;
  Filters::CSpectrumAnalyzer analyzer(2);
  bool reset = true;
  analyzer.SetSampleRate(44100.0, reset);
  CParamsValues values(Filters::CSpectrumAnalyzer::kParamCount);
  // Every parameter starts from the analyser's own default, so only the frame size differs between
  // runs.
  for (int i = 0; i < values.GetCount(); ++i)
    values.SetValue(i, analyzer.GetInputParamInfos().Get(i)->GetDefault());
  values.SetValue(Filters::CSpectrumAnalyzer::kFrameSize, static_cast<float>(state.range(0)));
  analyzer.SetParameters(values);

  std::vector<float> left(block);
  std::vector<float> right(block);
  for (int k = 0; k < block; ++k)
  {
    left[static_cast<std::size_t>(k)] = std::sin(0.05f * static_cast<float>(k));
    right[static_cast<std::size_t>(k)] = std::cos(0.21f * static_cast<float>(k));
  }
  CAudioStream streams[2] = {CAudioStream(left.data(), block), CAudioStream(right.data(), block)};
  CAudioStreams inputs(streams, 2);
  // No output streams are supplied; the analyser's results leave through UpdateOutputs.
  CAudioStreams outputs(nullptr, 0);
  CProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = block;
  int blocks = 0;
  for (auto _ : state)
  {
    analyzer.Process(data);
    // Runs on blocks 4, 8, 12 and so on, that is once per 2048 samples or about every 46 ms of
    // audio, so each block carries a quarter of an update's cost.
    if (++blocks % 4 == 0)
      analyzer.UpdateOutputs();
  }
  state.SetItemsProcessed(state.iterations() * block);
}
BENCHMARK(BM_SpectrumAnalyzerBlock)->Arg(6)->Arg(8)->Arg(10);

} // namespace
