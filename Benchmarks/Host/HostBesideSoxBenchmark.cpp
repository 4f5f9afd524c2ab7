// The host program rendering a 10-minute stereo WAV file at 44.1 kHz into a WAV file, run as a
// person runs it, beside sox copying the same file on the same machine: one after the other in each
// repetition, so that both meet the same load. The file holds 16-bit, 24-bit or 32-bit integer
// samples or floats (the arguments: bits, and 1 for floats), which the output keeps. Each
// repetition reports both programs' wall and CPU time (their own, user and system) and the host's
// over sox's; the medians of the repetitions are the figures to compare. Skipped when sox is not
// installed.
// The same pair on a file of one frame times what a short render costs beyond its audio: start-up,
// the module's loading and the instance's set-up.

#include "Support/TempFolder.h"
#include "TimedRun.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The sample of channel c at frame n in 16-bit steps, with a fraction of one: tones under a little
// noise.
double Sample(int c, std::int64_t n, std::mt19937& random)
{
  std::uniform_real_distribution<double> noise(-300.0, 300.0);
  const double t = static_cast<double>(n) / kRate;
  return 12000.0 * std::sin(2.0 * 3.14159265358979 * (220.0 * (c + 1)) * t) + noise(random);
}

// The sample's bytes in a WAV file of bits a sample, or of floats.
void PutSample(std::string& bytes, double sample, int bits, bool floats)
{
  if (floats)
  {
    const float value = static_cast<float>(sample / 32768.0);
    std::uint32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    PutLE(bytes, word, 4);
    return;
  }
  const double scaled = sample * static_cast<double>(1 << (bits - 16));
  PutLE(bytes, static_cast<std::uint32_t>(static_cast<std::int32_t>(scaled)), bits / 8);
}

// Stereo WAV of frames, bits a sample or floats; false when it could not be written.
bool WriteWav(const std::string& path, int bits, bool floats, std::int64_t frames = kFrames)
{
  const int width = bits / 8;
  const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames * kChannels * width);
  std::string header = "RIFF";
  PutLE(header, 36 + dataBytes, 4);
  header += "WAVEfmt ";
  PutLE(header, 16, 4);
  PutLE(header, floats ? 3 : 1, 2);
  PutLE(header, kChannels, 2);
  PutLE(header, kRate, 4);
  PutLE(header, kRate * kChannels * width, 4);
  PutLE(header, kChannels * width, 2);
  PutLE(header, bits, 2);
  header += "data";
  PutLE(header, dataBytes, 4);
  std::ofstream file(path, std::ios::binary);
  file.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::mt19937 random(11);
  std::string second;
  for (std::int64_t start = 0; start < frames && file; start += kRate)
  {
    second.clear();
    for (std::int64_t n = 0; n < std::min<std::int64_t>(kRate, frames - start); ++n)
      for (int c = 0; c < kChannels; ++c)
        PutSample(second, Sample(c, start + n, random), bits, floats);
    file.write(second.data(), static_cast<std::streamsize>(second.size()));
  }
  return static_cast<bool>(file);
}

// The host rendering input and sox copying it, in turn each iteration; counters as above.
void RenderBesideSox(benchmark::State& state, const std::string& sox, const ZentuTest::CTempFolder& folder,
                     const std::string& input)
{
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
  if (folder.Path().empty() || !WriteWav(input, static_cast<int>(state.range(0)), state.range(1) != 0))
  {
    state.SkipWithError("the 10-minute input file could not be written");
    return;
  }
  RenderBesideSox(state, sox, folder, input);
}
BENCHMARK(BM_LongWavBesideSox)
    ->ArgNames({"bits", "float"})
    ->Args({16, 0})
    ->Args({24, 0})
    ->Args({32, 0})
    ->Args({32, 1})
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// A 16-bit file of one frame: the host's start-up and set-up against sox's.
void BM_OneFrameBesideSox(benchmark::State& state)
{
  const std::string sox = FindProgram("sox");
  if (sox.empty())
  {
    state.SkipWithError("sox is not installed (apt-get install sox): nothing to set the host beside");
    return;
  }
  const ZentuTest::CTempFolder folder("wavelorn-bench-");
  const std::string input = (folder.Path() / "one.wav").string();
  if (folder.Path().empty() || !WriteWav(input, 16, false, 1))
  {
    state.SkipWithError("the one-frame input file could not be written");
    return;
  }
  RenderBesideSox(state, sox, folder, input);
}
BENCHMARK(BM_OneFrameBesideSox)
    ->UseManualTime()
    ->Iterations(50)
    ->Repetitions(7)
    ->DisplayAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

} // namespace
