// State files of nothing but leaves as deep as a state may nest (<b>1</b> inside <Preset> and
// 62 <a>), at 4 MB and 16 MB, the size limit: the host's look at the file before the plug-in parses it and its
// naming of what the plug-in did not take; then the whole restore through the loaded module.

#include "HostBenchmarkInstance.h"
#include "HostInstance.h"
#include "PluginModule.h"
#include "StateFile.h"

#include "../LinearGrowth.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kDepth = WavelornHost::kMaxStateDepth - 2;
constexpr long kMegabyte = 1024 * 1024;

std::string Chunk(const std::string& text)
{
  std::string chunk(56, '\0');
  const auto size = static_cast<std::int32_t>(chunk.size() + text.size() + 1);
  const std::uint32_t type = 0x7679726E;
  std::memcpy(&chunk[0], &size, 4);
  std::memcpy(&chunk[20], &type, 4);
  return chunk + text + '\0';
}

// A state file of about bytes bytes; returns its path.
std::string DeepLeavesFile(long bytes)
{
  std::string text = "<Preset><version>2</version>";
  for (int i = 0; i < kDepth; ++i)
    text += "<a>";
  const std::string leaf = "<b>1</b>";
  const long closing = 4 * kDepth + 9 + 57;
  while (static_cast<long>(text.size()) + closing + static_cast<long>(leaf.size()) <= bytes)
    text += leaf;
  for (int i = 0; i < kDepth; ++i)
    text += "</a>";
  text += "</Preset>";
  const std::string path = "/tmp/wavelorn-bench-leaves-" + std::to_string(bytes) + ".state";
  std::ofstream(path, std::ios::binary) << Chunk(text);
  return path;
}

class CStateFiles
{
public:
  explicit CStateFiles(long bytes) : m_atN(DeepLeavesFile(bytes)), m_at4N(DeepLeavesFile(4 * bytes)) {}
  ~CStateFiles()
  {
    std::remove(m_atN.c_str());
    std::remove(m_at4N.c_str());
  }
  const std::string& Path(long bytes, long base) const { return bytes == base ? m_atN : m_at4N; }

private:
  std::string m_atN;
  std::string m_at4N;
};

void BM_StateFileLeavesScanned(benchmark::State& state)
{
  const long bytes = state.range(0) * kMegabyte;
  const CStateFiles files(bytes);
  // What a plug-in that knows none of the leaves gives back.
  const std::string taken = Chunk("<Preset><version>2</version></Preset>");
  const std::vector<unsigned char> saved(taken.begin(), taken.end());
  BenchGrowth::TimeAtNAnd4N(state, bytes, [&](long size) {
    std::vector<unsigned char> chunk;
    bool isFileError = false;
    std::string error;
    if (!WavelornHost::ReadStateFile(files.Path(size, bytes), chunk, isFileError, error))
      return false;
    return WavelornHost::DescribeSkipped(chunk, saved, 8).find(" more") != std::string::npos;
  });
}
BENCHMARK(BM_StateFileLeavesScanned)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StateFileLeavesRestored(benchmark::State& state)
{
  WavelornHost::CPluginModule module;
  WavelornHost::CHostInstance instance;
  if (!OpenStereoInstance(state, WAVELORN_BENCH_MODULE, 44100, module, instance))
    return;
  std::string error;
  const long bytes = state.range(0) * kMegabyte;
  const CStateFiles files(bytes);
  BenchGrowth::TimeAtNAnd4N(state, bytes, [&](long size) {
    std::vector<unsigned char> chunk;
    bool isFileError = false;
    if (!WavelornHost::ReadStateFile(files.Path(size, bytes), chunk, isFileError, error) ||
        !instance.LoadState(chunk, error))
      return false;
    std::vector<unsigned char> saved;
    instance.SaveState(saved);
    return !WavelornHost::DescribeSkipped(chunk, saved, 8).empty();
  });
}
BENCHMARK(BM_StateFileLeavesRestored)->Arg(4)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
