// The per-block costs of the DSP plumbing: building a block's parameter ramps on the host side,
// following them sample by sample in a filter, and copying strided channels.

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

// Times three block-level operations on blocks of 512 samples: building parameter variations,
// reading a ramp once per sample, and copying a stream. Objects and buffers are set up before the
// timed loops, so their allocation there is not counted.
constexpr int kParams = 6;
constexpr int kBlock = 512;

void BM_BuildMovingParams(benchmark::State& state)
{
  CParamsVariationsBuilder builder(kParams);
  CParamsValues targets(kParams);
  builder.SetCurrentValues(targets);
  float value = 0.0f;
  for (auto _ : state)
  {
    // Flips between 1 and 0, so all six parameters move in every block; a constant target would
    // leave nothing to ramp after the first.
    value = value == 0.0f ? 1.0f : 0.0f;
    for (int k = 0; k < kParams; ++k)
      targets.SetValue(k, value);
    benchmark::DoNotOptimize(builder.Build(targets, kBlock).GetCount());
  }
}
BENCHMARK(BM_BuildMovingParams);

void BM_FollowRampsAcrossBlock(benchmark::State& state)
{
  CDynamicParamsVariations list(2, kParams);
  for (int k = 0; k < kParams; ++k)
    list.GetSet(1).SetValue(k, 1e-4f);
  CParamsRamp ramp(kParams);
  for (auto _ : state)
  {
    // Restarts the ramp on the same list for each block; every value is then read before the step,
    // so the first read is the block's starting value.
    ramp.Begin(&list);
    float sum = 0.0f;
    for (int n = 0; n < kBlock; ++n)
    {
      sum += ramp.GetValue(0);
      ramp.Advance();
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_FollowRampsAcrossBlock);

void BM_CopyStream(benchmark::State& state)
{
  const int stride = static_cast<int>(state.range(0));
  // With stride 2 the buffer holds 1024 floats, of which 512 are copied.
  std::vector<float> in(static_cast<std::size_t>(kBlock * stride), 0.5f);
  std::vector<float> out(static_cast<std::size_t>(kBlock * stride));
  CAudioStream source(in.data(), kBlock * stride, stride);
  CAudioStream destination(out.data(), kBlock * stride, stride);
  for (auto _ : state)
  {
    CopyStream(source, destination, kBlock);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_CopyStream)->Arg(1)->Arg(2);

} // namespace
