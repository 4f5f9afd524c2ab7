// Per-sample cost of the oscilloscope's tables at 44.1 kHz sizes (a one-second waveform ring,
// a one-second histogram window of 151 bins, a 0.3 s delay line) and the cost of reading the
// waveform at 1000 display points or as the sample ranges of a display's pixel columns.

#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/Histogram.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Zentu::Core::TCircularBuffer;
using Zentu::Math::CCircularLUTFunction;
using Zentu::Math::CHistogram;

constexpr int kRate = 44100;
constexpr int kBlock = 512;
constexpr int kDisplayPoints = 1000;

std::vector<float> MakeSignal()
{
  std::vector<float> signal(kRate);
  for (int i = 0; i < kRate; ++i)
    signal[i] = 0.8f * std::sin(static_cast<float>(i) * 2.0f * 3.14159265f * 440.0f / kRate);
  return signal;
}

void InitWaveform(CCircularLUTFunction& waveform)
{
  waveform.SetMin(-1.0f);
  waveform.SetMax(0.0f);
  waveform.SetCount(kRate);
  waveform.Reset();
}

void InitHistogram(CHistogram& histogram)
{
  histogram.SetMin(-1.0f);
  histogram.SetMax(1.0f);
  histogram.SetCount(151);
  histogram.SetWindow(kRate);
}

// Runs a block-sized loop per iteration; items are samples.
template <class PerSample>
void RunBlocks(benchmark::State& state, const std::vector<float>& signal, PerSample perSample)
{
  int offset = 0;
  for (auto _ : state)
  {
    for (int i = 0; i < kBlock; ++i)
      perSample(signal[offset + i]);
    offset += kBlock;
    if (offset + kBlock > kRate)
      offset = 0;
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

void BM_CircularTablePush(benchmark::State& state)
{
  const std::vector<float> signal = MakeSignal();
  CCircularLUTFunction waveform;
  InitWaveform(waveform);
  RunBlocks(state, signal, [&](float x) { waveform.Push(x); });
  benchmark::DoNotOptimize(waveform.GetTable().GetData());
}
BENCHMARK(BM_CircularTablePush);

void BM_HistogramAddValue(benchmark::State& state)
{
  const std::vector<float> signal = MakeSignal();
  CHistogram histogram;
  InitHistogram(histogram);
  RunBlocks(state, signal, [&](float x) { histogram.AddValue(x); });
  benchmark::DoNotOptimize(histogram.GetTable().GetData());
}
BENCHMARK(BM_HistogramAddValue);

void BM_HistogramAddBin(benchmark::State& state)
{
  const std::vector<float> signal = MakeSignal();
  CHistogram histogram;
  InitHistogram(histogram);
  RunBlocks(state, signal, [&](float x) { histogram.Add(static_cast<int>((x + 1.0f) * 75.0f + 0.5f)); });
  benchmark::DoNotOptimize(histogram.GetTable().GetData());
}
BENCHMARK(BM_HistogramAddBin);

// The oscilloscope's whole per-sample loop: delay line, waveform, histogram.
void BM_ScopeSampleLoop(benchmark::State& state)
{
  const std::vector<float> signal = MakeSignal();
  TCircularBuffer<float> delay;
  delay.SetSize(static_cast<int>(kRate * 0.3 + 0.5));
  delay.PushZeros(delay.GetCount());
  CCircularLUTFunction waveform;
  InitWaveform(waveform);
  CHistogram histogram;
  InitHistogram(histogram);
  RunBlocks(state, signal, [&](float x) {
    delay.Push(x);
    const float d = delay.Get(4410);
    waveform.Push(d);
    histogram.AddValue(d);
  });
  benchmark::DoNotOptimize(histogram.GetTable().GetData());
}
BENCHMARK(BM_ScopeSampleLoop);

// One second and a half of the signal, seen in view 0 the flow view, 1 the loop view with half
// the ring stale, 2 the trigger view.
void FillWaveform(CCircularLUTFunction& waveform, const std::vector<float>& signal, int view)
{
  InitWaveform(waveform);
  for (float x : signal)
    waveform.Push(x);
  for (int i = 0; i < kRate / 2; ++i)
    waveform.Push(signal[i]);
  switch (view)
  {
  case 0:
    waveform.SetStart(waveform.GetWriteIndex());
    waveform.SetEnd(waveform.GetWriteIndex());
    break;
  case 1:
    waveform.SetStart(0);
    waveform.SetEnd(0);
    break;
  default:
    waveform.FindTrigger(0.1f, CCircularLUTFunction::Up);
    break;
  }
}

// 1000 display points over [-1, 0]; arg: the view.
void BM_WaveformEvaluate1000(benchmark::State& state)
{
  const std::vector<float> signal = MakeSignal();
  CCircularLUTFunction waveform;
  FillWaveform(waveform, signal, static_cast<int>(state.range(0)));
  const Zentu::Math::IFunction& curve = waveform;
  for (auto _ : state)
  {
    float sum = 0.0f;
    for (int j = 0; j < kDisplayPoints; ++j)
      sum += curve.Evaluate(-1.0f + static_cast<float>(j) / (kDisplayPoints - 1));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDisplayPoints);
}
BENCHMARK(BM_WaveformEvaluate1000)->Arg(0)->Arg(1)->Arg(2);

// The exact sample ranges of a waveform display's 470 pixel columns over [-1, 0], about 94
// samples each, in one query. First arg: the view; second: 1 the AVX2 kernel where the
// processor has it, 0 the SSE2 one.
void BM_WaveformRanges470(benchmark::State& state)
{
  constexpr int kColumns = 470;
  const std::vector<float> signal = MakeSignal();
  CCircularLUTFunction waveform;
  FillWaveform(waveform, signal, static_cast<int>(state.range(0)));
  std::vector<float> edges(kColumns + 1);
  for (int i = 0; i <= kColumns; ++i)
    edges[i] = -1.0f + (static_cast<float>(i) - 0.5f) / (kColumns - 1);
  std::vector<Zentu::Math::SSampleRange> ranges(kColumns);
  Zentu::Math::SampleScan::AllowAVX2(state.range(1) != 0);
  for (auto _ : state)
  {
    waveform.GetSampleRanges(edges.data(), kColumns, ranges.data());
    benchmark::DoNotOptimize(ranges.data());
  }
  Zentu::Math::SampleScan::AllowAVX2(true);
  state.SetItemsProcessed(state.iterations() * kColumns);
}
BENCHMARK(BM_WaveformRanges470)->ArgsProduct({{0, 1, 2}, {0, 1}});

// Once per display refresh: the trigger search over the whole ring when nothing crosses (the
// longest walk), and the histogram's normalisation.
void BM_FindTriggerNoCrossing(benchmark::State& state)
{
  CCircularLUTFunction waveform;
  InitWaveform(waveform);
  for (int i = 0; i < kRate; ++i)
    waveform.Push(0.9f);
  for (auto _ : state)
  {
    waveform.FindTrigger(0.5f, CCircularLUTFunction::Up);
    benchmark::DoNotOptimize(waveform.GetStart());
  }
}
BENCHMARK(BM_FindTriggerNoCrossing);

void BM_HistogramNormalise(benchmark::State& state)
{
  const std::vector<float> signal = MakeSignal();
  CHistogram histogram;
  InitHistogram(histogram);
  for (float x : signal)
    histogram.AddValue(x);
  for (auto _ : state)
  {
    histogram.Normalise();
    benchmark::DoNotOptimize(histogram.GetFactor());
  }
}
BENCHMARK(BM_HistogramNormalise);

} // namespace
