#pragma once

// Loads timed at a size N and at 4N, to show that their cost grows linearly: the benchmark's
// time is the load at N; the counter "ratio_4N" is the cost at 4N over the cost at N (about 4
// when linear, 16 when quadratic) and "ms_4N" the load at 4N. "ratio_4N_cpu" is the same ratio
// of the thread's processor time, which leaves out the time other programs held the core.

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>

namespace BenchGrowth {

// load(size) does one whole load of that size and returns false when it failed.
template <class F>
void TimeAtNAnd4N(benchmark::State& state, long size, F&& load)
{
  double base = 0.0;
  double fourfold = 0.0;
  double baseCpu = 0.0;
  double fourfoldCpu = 0.0;
  const auto cpuSeconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
  };
  const auto seconds = [&load, &cpuSeconds](long n, bool& ok, double& cpu) {
    const double cpuStart = cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    ok = load(n);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    cpu += cpuSeconds() - cpuStart;
    return wall;
  };
  for (auto _ : state)
  {
    bool ok = false;
    const double atN = seconds(size, ok, baseCpu);
    state.SetIterationTime(atN);
    base += atN;
    if (ok)
      fourfold += seconds(4 * size, ok, fourfoldCpu);
    if (!ok)
    {
      state.SkipWithError("the load failed");
      return;
    }
  }
  state.counters["N"] = static_cast<double>(size);
  state.counters["ratio_4N"] = base > 0.0 ? fourfold / base : 0.0;
  state.counters["ratio_4N_cpu"] = baseCpu > 0.0 ? fourfoldCpu / baseCpu : 0.0;
  state.counters["ms_4N"] = 1000.0 * fourfold / static_cast<double>(state.iterations());
}

} // namespace BenchGrowth
