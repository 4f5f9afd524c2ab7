// Start-up of the host program as a person meets it, beside sox doing the same work on the same
// machine: the help text, the module's listing, and a render of a one-frame file. Each iteration
// starts the program afresh; the time is the CPU it used (user and system, from wait4), and
// "wall_ms" is its wall time from spawn to exit.
//   help/wavelorn-host      wavelorn-host --help           help/sox      sox --help
//   list/wavelorn-host      wavelorn-host --list
//   render1/wavelorn-host   wavelorn-host -i one.wav -o    render1/sox   sox one.wav out.wav
//                           out.wav

#include "Support/TempFolder.h"
#include "TimedRun.h"

#include <benchmark/benchmark.h>

#include <sndfile.h>

#include <string>
#include <vector>

namespace {

// A start-up that takes this long has hung: it is ended.
constexpr int kPatienceMs = 60000;

// A stereo 16-bit WAV file of one frame.
bool WriteOneFrame(const std::string& path)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = 44100;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* const file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  const short frame[2] = {1000, -1000};
  const bool written = sf_writef_short(file, frame, 1) == 1;
  sf_close(file);
  return written;
}

void Run(benchmark::State& state, const std::vector<std::string>& words)
{
  const ZentuTest::CTempFolder folder("wavelorn-startup-");
  const std::string input = (folder.Path() / "one.wav").string();
  const std::string output = (folder.Path() / "out.wav").string();
  if (!WriteOneFrame(input))
  {
    state.SkipWithError("the input file could not be written");
    return;
  }
  std::vector<std::string> command;
  for (const std::string& word : words)
    command.push_back(word == "IN" ? input : word == "OUT" ? output : word);
  double wall = 0.0;
  for (auto _ : state)
  {
    const WavelornBench::STimedRun run = WavelornBench::RunTimed(command, kPatienceMs);
    if (!run.ended)
    {
      state.SkipWithError((command[0] + " did not run to a clean end (for sox: scripts/install-deps installs it)").c_str());
      return;
    }
    state.SetIterationTime(run.cpuSeconds);
    wall += run.wallSeconds;
  }
  state.counters["wall_ms"] = benchmark::Counter(wall * 1000.0, benchmark::Counter::kAvgIterations);
}

void Register(const char* name, const std::vector<std::string>& words)
{
  benchmark::RegisterBenchmark(name, [words](benchmark::State& state) { Run(state, words); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->MinTime(1.0);
}

const bool kRegistered = [] {
  const std::string host = WAVELORN_BENCH_HOST;
  const std::string module = WAVELORN_BENCH_MODULE;
  Register("BM_Startup/help/wavelorn-host", {host, "--help"});
  Register("BM_Startup/help/sox", {"sox", "--help"});
  Register("BM_Startup/list/wavelorn-host", {host, "-m", module, "--list"});
  Register("BM_Startup/render1/wavelorn-host", {host, "-m", module, "-q", "-i", "IN", "-o", "OUT"});
  Register("BM_Startup/render1/sox", {"sox", "IN", "OUT"});
  return true;
}();

} // namespace
