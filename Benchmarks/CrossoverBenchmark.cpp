// The crossover road's cost per sample: a Linkwitz-Riley split by crossover order, a four-band
// bank split with compensation all-passes, a redesign (as a moving cut-off does every second
// sample), and one point of a cascade gain response in dB.

#include "Zentu/Audio/DSP/CrossoverBank.h"
#include "Zentu/Audio/DSP/FilterCascadeGainResponse.h"
#include "Zentu/Audio/DSP/TodBFunction.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP::Algorithm;

// Feeds a fixed two-tone signal, or a swept cut-off or frequency, through crossover filters and
// times the result. The sample benchmarks design their filters once, outside the timed loop, and
// run the same 512 samples again and again, so filter state carries over from one iteration to the
// next. The response benchmark copies a designed low-pass into a gain-response object and times
// only its evaluation. Each timed result goes to DoNotOptimize, so the compiler cannot drop the
// work.
std::vector<float> Signal(int n)
{
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    x[static_cast<std::size_t>(i)] =
        std::sin(0.031f * static_cast<float>(i)) + 0.3f * std::sin(0.77f * static_cast<float>(i));
  return x;
}

void BM_CrossoverSplit(benchmark::State& state)
{
  const int order = static_cast<int>(state.range(0));
  TCrossoverBank<float> bank(order, 2);
  bank.GetCrossover(0).Design(0.1f);
  const std::vector<float> x = Signal(512);
  for (auto _ : state)
  {
    float sum = 0;
    for (float sample : x)
    {
      float low = 0, high = 0;
      bank.GetCrossover(0).Split(sample, low, high);
      sum += low + high;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_CrossoverSplit)->Arg(2)->Arg(4)->Arg(5)->Arg(8);

// Four bands, order 4: three splits, then the bands summed back through two all-passes.
void BM_FourBandSplitAndSum(benchmark::State& state)
{
  TCrossoverBank<float> bank(4, 4);
  const float angles[] = {0.03f, 0.2f, 0.6f};
  for (int k = 0; k < 3; ++k)
    bank.GetCrossover(k).Design(angles[k]);
  // A band split off early misses the phase shift of the later crossovers. All-pass 0 therefore
  // takes the angle of crossover 1 (0.2) and all-pass 1 that of crossover 2 (0.6).
  for (int k = 0; k < 2; ++k)
    bank.GetAllPass(k).DesignAllPass(angles[k + 1]);
  const std::vector<float> x = Signal(512);
  for (auto _ : state)
  {
    float total = 0;
    for (float sample : x)
    {
      float bands[4];
      float rest = sample;
      // rest is both the input and the upper output, so each crossover splits what the one before
      // left above it; the angles must rise for the bands to come out lowest first.
      for (int k = 0; k < 3; ++k)
        bank.GetCrossover(k).Split(rest, bands[k], rest);
      bands[3] = rest;
      float sum = bands[0];
      // With bands b0 to b3 and all-passes A0 and A1, this builds A1(A0(b0) + b1) + b2 + b3. The
      // last two bands share every split, so the final step needs no all-pass.
      for (int k = 0; k < 3; ++k)
        sum = (k < 2 ? bank.GetAllPass(k).Process(sum) : sum) + bands[k + 1];
      total += sum;
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
BENCHMARK(BM_FourBandSplitAndSum);

void BM_CrossoverDesign(benchmark::State& state)
{
  TCrossoverBank<float> bank(static_cast<int>(state.range(0)), 2);
  float w = 0.1f;
  for (auto _ : state)
  {
    bank.GetCrossover(0).Design(w);
    // Raises the angle by 0.1% a design, about 2300 designs from 0.1 to 1, then starts over, so
    // successive designs differ.
    w = w < 1.0f ? w * 1.001f : 0.1f;
    benchmark::DoNotOptimize(bank.GetCrossover(0).GetLowPass().GetSection(0).b0);
  }
}
BENCHMARK(BM_CrossoverDesign)->Arg(4)->Arg(8);

void BM_CascadeResponseIndB(benchmark::State& state)
{
  TCrossoverBank<float> bank(8, 2);
  bank.GetCrossover(0).Design(0.1f);
  const auto& low = bank.GetCrossover(0).GetLowPass();
  CFilterCascadeGainResponse response;
  response.biquads.Resize(low.GetActiveCount(), true);
  for (int k = 0; k < low.GetActiveCount(); ++k)
  {
    // The coefficients are copied without a sign change, so both types must share one sign
    // convention for a1 and a2.
    const auto& s = low.GetSection(k);
    response.biquads[k].inputCoeff0 = s.b0;
    response.biquads[k].inputCoeff1 = s.b1;
    response.biquads[k].inputCoeff2 = s.b2;
    response.biquads[k].outputCoeff1 = s.a1;
    response.biquads[k].outputCoeff2 = s.a2;
    response.biquads[k].invSampleRate = 1.0 / 44100.0;
  }
  const CTodBFunction todB;
  float f = 20.0f;
  for (auto _ : state)
  {
    benchmark::DoNotOptimize(todB.Evaluate(response.Evaluate(f)));
    // Steps up by 1%, about 700 points from 20 to 20000, so the cost is averaged over the whole
    // range.
    f = f < 20000.0f ? f * 1.01f : 20.0f;
  }
}
BENCHMARK(BM_CascadeResponseIndB);

} // namespace
