// A 16 MB state file made of attributes, read and handed to an instance of the loaded module as
// the host does with --load-state: all of it in one element (refused before the plug-in parses
// it) and as many attributes as a state file may hold in one element, the rest one long text
// (parsed and loaded). The goal is well under 2 s for either.

#include "HostBenchmarkInstance.h"
#include "HostInstance.h"
#include "PluginModule.h"
#include "StateFile.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kFileBytes = 16u * 1024u * 1024u - 1024u;

std::string StateFile(bool withinLimit)
{
  std::string text = "<Preset><version>2</version><e";
  const int attributes = withinLimit ? WavelornHost::kMaxStateAttributes : 1 << 30;
  for (int i = 0; i < attributes && text.size() < kFileBytes; ++i)
    text += " a" + std::to_string(i) + "=\"1\"";
  text += "><text>";
  text.append(kFileBytes > text.size() ? kFileBytes - text.size() : 0, 'x');
  text += "</text></e></Preset>";
  std::string chunk(56, '\0');
  const auto size = static_cast<std::int32_t>(chunk.size() + text.size() + 1);
  const std::uint32_t type = 0x7679726E;
  std::memcpy(&chunk[0], &size, 4);
  std::memcpy(&chunk[20], &type, 4);
  const std::string path = "/tmp/wavelorn-bench-" + std::to_string(withinLimit) + ".state";
  std::ofstream(path, std::ios::binary) << chunk << text << '\0';
  return path;
}

void BM_LoadStateFile16MB(benchmark::State& state)
{
  const bool withinLimit = state.range(0) != 0;
  WavelornHost::CPluginModule module;
  WavelornHost::CHostInstance instance;
  if (!OpenStereoInstance(state, WAVELORN_BENCH_MODULE, 44100, module, instance))
    return;
  std::string error;
  const std::string path = StateFile(withinLimit);
  for (auto _ : state)
  {
    std::vector<unsigned char> chunk;
    bool isFileError = false;
    const bool read = WavelornHost::ReadStateFile(path, chunk, isFileError, error);
    if (read != withinLimit)
      state.SkipWithError(("unexpected answer: " + error).c_str());
    if (read)
      instance.LoadState(chunk, error);
  }
  std::remove(path.c_str());
}
BENCHMARK(BM_LoadStateFile16MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
