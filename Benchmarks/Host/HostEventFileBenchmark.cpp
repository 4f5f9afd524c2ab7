// Event files at the host's size limit, parsed as --midi and --automation read them. The goal is
// at least 50 MB/s (bytes_per_second), so that the largest file takes about a second, and MIDI
// events held in about the size of their text (events_MB).

#include "EventScripts.h"
#include "InputFiles.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

std::string FillTo(std::size_t bytes, const std::string& (*line)(int, std::string&))
{
  std::string text;
  text.reserve(bytes);
  std::string scratch;
  for (int n = 0;; ++n)
  {
    const std::string& next = line(n, scratch);
    if (text.size() + next.size() > bytes)
      return text;
    text += next;
  }
}

const std::string& MIDILine(int n, std::string& line)
{
  line = std::to_string(n / 1000) + "." + std::to_string(n % 1000) + " 3 7 " + std::to_string(n % 128) + "\n";
  return line;
}

const std::string& AutomationLine(int n, std::string& line)
{
  line =
      std::to_string(n / 1000) + "." + std::to_string(n % 1000) + " Trigger Value = 0." + std::to_string(n % 10) + "\n";
  return line;
}

void BM_ParseMIDIFile64MB(benchmark::State& state)
{
  const std::string text = FillTo(WavelornHost::kMaxEventFileBytes, MIDILine);
  std::size_t held = 0;
  for (auto _ : state)
  {
    std::vector<WavelornHost::SControllerEvent> events;
    std::string error;
    if (!WavelornHost::ParseMIDI(text, "bench.midi", events, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(events.data());
    held = events.capacity() * sizeof(WavelornHost::SControllerEvent);
  }
  // What the events keep while the host renders (the text is gone by then).
  state.counters["events_MB"] = static_cast<double>(held) / (1024.0 * 1024.0);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseMIDIFile64MB)->Unit(benchmark::kMillisecond);

void BM_ParseAutomationFile64MB(benchmark::State& state)
{
  const std::string text = FillTo(WavelornHost::kMaxEventFileBytes, AutomationLine);
  for (auto _ : state)
  {
    std::vector<WavelornHost::SParameterChange> changes;
    std::string error;
    if (!WavelornHost::ParseAutomation(text, "bench.auto", changes, error))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(changes.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ParseAutomationFile64MB)->Unit(benchmark::kMillisecond);

} // namespace
