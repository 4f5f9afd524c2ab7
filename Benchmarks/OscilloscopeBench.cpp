// Cost of the product's top filter per stereo frame at 44.1 kHz, next to a plain copy of the same
// frames and the per-sample reference filter of the tests (counter per_frame), the cost of one
// display update with the editor's copies of the curves (also for the reference), and of one
// display-period update in trigger mode when the ring holds no crossing.

#include "PluginsFilters/OscilloscopeReference.h"
#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/FilterBypassManager.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Audio/Plugin/OutputObjects.h"
#include "Zentu/Math/Function.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

constexpr long kFrames = 44100;

struct CSignal
{
  std::vector<float> left;
  std::vector<float> right;

  CSignal() : left(kFrames), right(kFrames)
  {
    for (long q = 0; q < kFrames; ++q)
    {
      left[static_cast<std::size_t>(q)] = std::sin(static_cast<float>(q) * 0.0142f) * 0.8f;
      right[static_cast<std::size_t>(q)] = std::sin(static_cast<float>(q) * 0.0311f + 1.0f) * 0.5f;
    }
  }
};

const CSignal& Signal()
{
  static const CSignal signal;
  return signal;
}

// Seconds per stereo frame, shown as ns.
benchmark::Counter PerFrame(const benchmark::State& state, int block)
{
  return benchmark::Counter(static_cast<double>(state.iterations()) * block,
                            benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The top filter driven as the host adapter does: its input streams live as long as the filter
// and are pointed at each block's buffers, the block goes through the bypass manager, a block
// whose values did not move carries no value set, and the display update follows when due.
class CTopRoad
{
public:
  CTopRoad(int viewMode, float stereoMode, bool reference = false)
    : m_filter(reference ? new ZentuTest::CReferenceTopFilter() : Zentu::Audio::Plugin::CreatePluginFilter()),
      m_inputs(m_streams, 2),
      m_outputs(nullptr, 0),
      m_variations(1, 6)
  {
    m_filter->GetOutputDataSync()->SetRefreshRate(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
    bool reset = true;
    m_filter->SetSampleRate(44100.0, reset);
    for (int i = 0; i < 6; ++i)
      m_variations.GetSet(0).SetValue(i, 0.0f);
    m_variations.GetSet(0).SetValue(0, stereoMode);
    m_variations.GetSet(0).SetValue(1, static_cast<float>(viewMode));
    m_variations.GetSet(0).SetValue(4, 0.3f);
  }

  // Kept out of line: instruction counts are taken per call.
  __attribute__((noinline)) void Block(const float* left, const float* right, int n, bool update = true)
  {
    m_streams[0].Set(const_cast<float*>(left), n, 1);
    m_streams[1].Set(const_cast<float*>(right), n, 1);
    CProcessData data;
    data.inputs = &m_inputs;
    data.outputs = &m_outputs;
    data.sampleCount = n;
    data.variations = &m_variations;
    m_bypass.SetBypass(false);
    m_bypass.Process(data, *m_filter);
    if (m_variations.GetCount() != 0)
      m_variations.Resize(0, false); // the values are sent once
    IOutputDataSync* sync = m_filter->GetOutputDataSync();
    if (update && sync->IsDataReady())
    {
      sync->DataRead();
      m_filter->UpdateOutputs();
    }
  }

  IFilter& Filter() { return *m_filter; }

private:
  std::unique_ptr<IFilter> m_filter;
  CAudioStream m_streams[2];
  CAudioStreams m_inputs;
  CAudioStreams m_outputs;
  CDynamicParamsVariations m_variations;
  CFilterBypassManager m_bypass;
};

// Arguments: block size, view mode (0 Flow, 1 Loop, 2 Trigger), stereo mode (0 L/R, 1 M/S).
void TopFilterPerFrame(benchmark::State& state, bool reference)
{
  const int block = static_cast<int>(state.range(0));
  CTopRoad road(static_cast<int>(state.range(1)), static_cast<float>(state.range(2)), reference);
  const CSignal& signal = Signal();
  long position = 0;
  for (auto _ : state)
  {
    if (position + block > kFrames)
      position = 0;
    road.Block(signal.left.data() + position, signal.right.data() + position, block);
    position += block;
  }
  state.SetItemsProcessed(state.iterations() * block);
  state.counters["per_frame"] = PerFrame(state, block);
}

void BM_TopFilterPerFrame(benchmark::State& state)
{
  TopFilterPerFrame(state, false);
}
BENCHMARK(BM_TopFilterPerFrame)->ArgNames({"block", "view", "ms"})->ArgsProduct({{64, 512}, {0, 1, 2}, {0, 1}});

void BM_ReferenceTopFilterPerFrame(benchmark::State& state)
{
  TopFilterPerFrame(state, true);
}
BENCHMARK(BM_ReferenceTopFilterPerFrame)->ArgNames({"block", "view", "ms"})->ArgsProduct({{64, 512}, {0, 2}, {0, 1}});

// The same frames copied from input to output buffers, as the plug-in core passes audio through.
void BM_PlainCopyPerFrame(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  const CSignal& signal = Signal();
  std::vector<float> outLeft(static_cast<std::size_t>(block));
  std::vector<float> outRight(static_cast<std::size_t>(block));
  long position = 0;
  for (auto _ : state)
  {
    if (position + block > kFrames)
      position = 0;
    CAudioStream in[2] = {CAudioStream(const_cast<float*>(signal.left.data() + position), block),
                          CAudioStream(const_cast<float*>(signal.right.data() + position), block)};
    CAudioStream out[2] = {CAudioStream(outLeft.data(), block), CAudioStream(outRight.data(), block)};
    CAudioStreams inputs(in, 2);
    CAudioStreams outputs(out, 2);
    CopyStreams(inputs, outputs, block);
    benchmark::DoNotOptimize(outLeft.data());
    benchmark::DoNotOptimize(outRight.data());
    benchmark::ClobberMemory();
    position += block;
  }
  state.SetItemsProcessed(state.iterations() * block);
  state.counters["per_frame"] = PerFrame(state, block);
}
BENCHMARK(BM_PlainCopyPerFrame)->ArgName("block")->Arg(64)->Arg(512);

// One display-period update of both channels in trigger mode with no crossing in the ring (a
// constant above the trigger value): each iteration is a one-frame block plus the update; the
// second benchmark is the same block without the update.
void TriggerRoad(benchmark::State& state, bool update)
{
  CTopRoad road(2, 0.0f);
  std::vector<float> constant(kFrames, 0.8f);
  road.Block(constant.data(), constant.data(), 512);
  for (long q = 0; q + 512 <= kFrames; q += 512)
    road.Block(constant.data(), constant.data(), 512);
  IFilter& filter = road.Filter();
  const float one[1] = {0.8f};
  CAudioStream in[2] = {CAudioStream(const_cast<float*>(one), 1), CAudioStream(const_cast<float*>(one), 1)};
  CAudioStreams inputs(in, 2);
  CAudioStreams outputs(nullptr, 0);
  CProcessData data;
  data.inputs = &inputs;
  data.outputs = &outputs;
  data.sampleCount = 1;
  for (auto _ : state)
  {
    filter.Process(data);
    if (update)
      filter.UpdateOutputs();
  }
  benchmark::DoNotOptimize(filter.GetOutputCurves().GetValue(0).Evaluate(0.0f));
}

void BM_TriggerUpdateNoCrossing(benchmark::State& state)
{
  TriggerRoad(state, true);
}
BENCHMARK(BM_TriggerUpdateNoCrossing);

void BM_TriggerOneFrameWithoutUpdate(benchmark::State& state)
{
  TriggerRoad(state, false);
}
BENCHMARK(BM_TriggerOneFrameWithoutUpdate);

// The display side: one display period of audio is fed untimed, then the update of the four
// curves and the copies the editor takes of them are timed. Arguments: view mode; copies made
// in place as the publication to the editor makes them (1) or cloned (0, allocating).
void DisplayUpdateWithCopies(benchmark::State& state, bool reference)
{
  CTopRoad road(static_cast<int>(state.range(0)), 0.0f, reference);
  const bool inPlace = state.range(1) != 0;
  const CSignal& signal = Signal();
  const int period = static_cast<int>(44100.0 / Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
  long position = 0;
  IFilter& filter = road.Filter();
  const auto& curves = filter.GetOutputCurves();
  std::vector<std::unique_ptr<Zentu::Math::IFunction>> copies;
  for (int c = 0; c < curves.GetCount(); ++c)
    copies.emplace_back(curves.GetValue(c).Clone());
  for (auto _ : state)
  {
    state.PauseTiming();
    if (position + period > kFrames)
      position = 0;
    road.Block(signal.left.data() + position, signal.right.data() + position, period, false);
    position += period;
    filter.GetOutputDataSync()->DataRead();
    state.ResumeTiming();
    filter.UpdateOutputs();
    for (int c = 0; c < curves.GetCount(); ++c)
    {
      if (inPlace &&
          Zentu::Audio::Plugin::Detail::CopyFunctionInPlace(*copies[static_cast<std::size_t>(c)], curves.GetValue(c)))
        continue;
      std::unique_ptr<Zentu::Math::IFunction> copy(curves.GetValue(c).Clone());
      benchmark::DoNotOptimize(copy.get());
    }
    benchmark::ClobberMemory();
  }
}

void BM_DisplayUpdateWithCopies(benchmark::State& state)
{
  DisplayUpdateWithCopies(state, false);
}
BENCHMARK(BM_DisplayUpdateWithCopies)->ArgNames({"view", "in_place"})->ArgsProduct({{0, 2}, {0, 1}});

void BM_ReferenceDisplayUpdateWithCopies(benchmark::State& state)
{
  DisplayUpdateWithCopies(state, true);
}
BENCHMARK(BM_ReferenceDisplayUpdateWithCopies)->ArgNames({"view", "in_place"})->ArgsProduct({{0, 2}, {0, 1}});

// What the update would cost if it searched the whole ring (one channel).
void BM_FullRingTriggerSearch(benchmark::State& state)
{
  PluginsFilters::COscilloscope::CWaveform waveform;
  waveform.SetMin(-1.0f);
  waveform.SetMax(0.0f);
  waveform.SetCount(44100);
  for (long q = 0; q < kFrames; ++q)
    waveform.Push(0.8f);
  for (auto _ : state)
  {
    waveform.FindTrigger(0.3f, PluginsFilters::COscilloscope::CWaveform::Up);
    benchmark::DoNotOptimize(waveform.GetStart());
  }
}
BENCHMARK(BM_FullRingTriggerSearch);

} // namespace
