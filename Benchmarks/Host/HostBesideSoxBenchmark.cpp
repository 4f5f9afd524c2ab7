// The host program rendering a 10-minute 16-bit stereo WAV file at 44.1 kHz into a WAV file, run
// as a person runs it, beside sox copying the same file on the same machine: one after the other
// in each repetition, so that both meet the same load. Each repetition reports both programs'
// wall and CPU time (their own, user and system) and the host's over sox's; the medians of the
// repetitions are the figures to compare. Skipped when sox is not installed.

#include "Support/TempFolder.h"
#include "TimedRun.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 2;
constexpr std::int64_t kFrames = std::int64_t{kRate} * 600;
// A run that takes this long has hung: it is ended.
constexpr int kPatienceMs = 300000;

// The first folder of $PATH that holds an executable name, or "".
std::string FindProgram(const std::string& name)
{
  const char* path = std::getenv("PATH");
  std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string folder; std::getline(folders, folder, ':');)
  {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

void PutLE(std::string& bytes, std::uint32_t value, int size)
{
  for (int n = 0; n < size; ++n)
    bytes.push_back(static_cast<char>(value >> (8 * n)));
}

// Tones under a little noise, as 16-bit stereo WAV; false when it could not be written.
bool WriteLongWav(const std::string& path)
{
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(kFrames * kChannels * 2);
  std::string header = "RIFF";
  PutLE(header, 36 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLE(header, 16, 4);
  PutLE(header, 1, 2);
  PutLE(header, kChannels, 2);
  PutLE(header, kRate, 4);
  PutLE(header, kRate * kChannels * 2, 4);
  PutLE(header, kChannels * 2, 2);
  PutLE(header, 16, 2);
  header += "data";
  PutLE(header, dataBytes, 4);
  std::ofstream file(path, std::ios::binary);
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::mt19937 random(11);
  std::uniform_int_distribution<int> noise(-300, 300);
  std::vector<std::int16_t> second(static_cast<std::size_t>(kRate * kChannels));
  for (std::int64_t start = 0; start < kFrames && file; start += kRate)
  {
    for (int n = 0; n < kRate; ++n)
      for (int c = 0; c < kChannels; ++c)
      {
        const double t = static_cast<double>(start + n) / kRate;
        const double tone = 12000.0 * std::sin(2.0 * 3.14159265358979 * (220.0 * (c + 1)) * t);
        second[static_cast<std::size_t>(n * kChannels + c)] = static_cast<std::int16_t>(tone + noise(random));
      }
    file.write(reinterpret_cast<const char*>(second.data()), static_cast<std::streamsize>(second.size() * 2));
  }
  return static_cast<bool>(file);
}

void BM_LongWavBesideSox(benchmark::State& state)
{
  const std::string sox = FindProgram("sox");
  if (sox.empty())
  {
    state.SkipWithError("sox is not installed (apt-get install sox): nothing to set the host beside");
    return;
  }
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string input = (folder.Path() / "long.wav").string();
  if (folder.Path().empty() || !WriteLongWav(input))
  {
    state.SkipWithError("the 10-minute input file could not be written");
    return;
  }
  const std::vector<std::string> host = {
      WAVELORN_BENCH_HOST, "-q", "-i", input, "-o", (folder.Path() / "out.wav").string()};
  const std::vector<std::string> copy = {sox, input, (folder.Path() / "copy.wav").string()};
  WavelornBench::STimedRun hostTotal;
  WavelornBench::STimedRun soxTotal;
  for (auto _ : state)
  {
    const WavelornBench::STimedRun h = WavelornBench::RunTimed(host, kPatienceMs);
    const WavelornBench::STimedRun s = WavelornBench::RunTimed(copy, kPatienceMs);
    if (!h.ended || !s.ended)
    {
      state.SkipWithError(h.ended ? "sox failed" : "the host failed");
      return;
    }
    state.SetIterationTime(h.wallSeconds);
    hostTotal.wallSeconds += h.wallSeconds;
    hostTotal.cpuSeconds += h.cpuSeconds;
    soxTotal.wallSeconds += s.wallSeconds;
    soxTotal.cpuSeconds += s.cpuSeconds;
  }
  const double runs = static_cast<double>(state.iterations());
  state.counters["host_wall_s"] = hostTotal.wallSeconds / runs;
  state.counters["sox_wall_s"] = soxTotal.wallSeconds / runs;
  state.counters["host_cpu_s"] = hostTotal.cpuSeconds / runs;
  state.counters["sox_cpu_s"] = soxTotal.cpuSeconds / runs;
  state.counters["wall_ratio"] = hostTotal.wallSeconds / soxTotal.wallSeconds;
  state.counters["cpu_ratio"] = hostTotal.cpuSeconds / soxTotal.cpuSeconds;
}
BENCHMARK(BM_LongWavBesideSox)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
