#pragma once

// Loads timed at a size N and at 4N, to show that their cost grows linearly: the benchmark's
// time is the load at N; the counter "ratio_4N" is the cost at 4N over the cost at N (about 4
// when linear, 16 when quadratic) and "ms_4N" the load at 4N.

#include <benchmark/benchmark.h>

#include <chrono>

namespace BenchGrowth {

// load(size) does one whole load of that size and returns false when it failed.
template <class F>
void TimeAtNAnd4N(benchmark::State& state, long size, F&& load)
{
  double base = 0.0;
  double fourfold = 0.0;
  const auto seconds = [&load](long n, bool& ok) {
    const auto start = std::chrono::steady_clock::now();
    ok = load(n);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state)
  {
    bool ok = false;
    const double atN = seconds(size, ok);
    state.SetIterationTime(atN);
    base += atN;
    if (ok)
      fourfold += seconds(4 * size, ok);
    if (!ok)
    {
      state.SkipWithError("the load failed");
      return;
    }
  }
  state.counters["N"] = static_cast<double>(size);
  state.counters["ratio_4N"] = base > 0.0 ? fourfold / base : 0.0;
  state.counters["ms_4N"] = 1000.0 * fourfold / static_cast<double>(state.iterations());
}

} // namespace BenchGrowth
