// Cost of the swept histories as a display reads them: ten seconds of a parameter sampled every
// 30 ms, read at 1000 display points (steady ticks, and ticks with jitter, where the
// rate-based start of the search is less exact), and a pushed sample per tick. For the curve
// history, a 100 x 100 surface grid over ten seconds of curves.

#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/SweptValues.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using Zentu::Math::CSweptCurvesFunction;
using Zentu::Math::CSweptValues;

constexpr float kDuration = 10.0f;
constexpr float kTick = 0.03f;
constexpr int kTicks = static_cast<int>(kDuration / kTick) + 1;
constexpr int kDisplayPoints = 1000;

float TickTime(int tick, bool jitter)
{
  const float base = static_cast<float>(tick) * kTick;
  return jitter ? base + 0.012f * std::sin(static_cast<float>(tick) * 1.7f) : base;
}

void FillValues(CSweptValues& history, bool jitter)
{
  history.SetCapacity(static_cast<unsigned>(kTicks));
  for (int tick = 0; tick < kTicks; ++tick)
    history.Push(TickTime(tick, jitter), std::sin(static_cast<float>(tick) * 0.1f));
}

void BM_SweptValuesDisplay(benchmark::State& state)
{
  CSweptValues history;
  FillValues(history, state.range(0) != 0);
  for (auto _ : state)
  {
    float sum = 0.0f;
    for (int i = 0; i < kDisplayPoints; ++i)
      sum += history.Evaluate(-kDuration * static_cast<float>(i) / (kDisplayPoints - 1));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kDisplayPoints);
}
BENCHMARK(BM_SweptValuesDisplay)->Arg(0)->Arg(1)->ArgName("jitter");

void BM_SweptValuesPush(benchmark::State& state)
{
  CSweptValues history;
  history.SetCapacity(static_cast<unsigned>(kTicks));
  float time = 0.0f;
  for (auto _ : state)
  {
    time += kTick;
    benchmark::DoNotOptimize(history.Push(time, 1.0f));
  }
}
BENCHMARK(BM_SweptValuesPush);

void BM_SweptCurvesSurface(benchmark::State& state)
{
  CSweptCurvesFunction history;
  history.SetCapacity(static_cast<unsigned>(kTicks));
  for (int tick = 0; tick < kTicks; ++tick)
    history.Push(TickTime(tick, false), Zentu::Math::CConstantFunction(static_cast<float>(tick)));
  constexpr int kGrid = 100;
  for (auto _ : state)
  {
    float sum = 0.0f;
    for (int t = 0; t < kGrid; ++t)
      for (int x = 0; x < kGrid; ++x)
        sum += history.Evaluate(-kDuration * static_cast<float>(t) / kGrid, static_cast<float>(x));
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kGrid * kGrid);
}
BENCHMARK(BM_SweptCurvesSurface);

} // namespace
