// The LV2 plug-in's run() on 10 s of stereo audio at 44.1 kHz in blocks of 512 and 64 (the
// argument), beside the module driven by the host program's instance on the same blocks, and
// beside other LV2 scopes when the machine has them (x42's stereo scope, lsp's stereo
// oscilloscope), each driven through lilv the same way. All report the time per stereo frame
// ("per_frame", seconds with an SI prefix).

#include "HostBenchmarkInstance.h"
#include "HostInstance.h"
#include "PluginModule.h"

#include "Lv2PluginRun.h"
#include "Lv2UridMap.h"

#include <benchmark/benchmark.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kFrames = kRate * 10;

struct SSignal
{
  std::vector<float> left;
  std::vector<float> right;
  SSignal() : left(kFrames), right(kFrames)
  {
    for (int n = 0; n < kFrames; ++n)
    {
      left[static_cast<std::size_t>(n)] = 0.5f * std::sin(static_cast<float>(n) * 0.0313f);
      right[static_cast<std::size_t>(n)] = 0.4f * std::sin(static_cast<float>(n) * 0.0171f);
    }
  }
};

const SSignal& Signal()
{
  static const SSignal signal;
  return signal;
}

void PerFrame(benchmark::State& state)
{
  state.SetItemsProcessed(state.iterations() * kFrames);
  state.counters["per_frame"] =
      benchmark::Counter(kFrames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ModuleInHost(benchmark::State& state)
{
  const int block = static_cast<int>(state.range(0));
  WavelornHost::CPluginModule module;
  WavelornHost::CHostInstance instance;
  if (!OpenStereoInstance(state, WAVELORN_BENCH_MODULE, kRate, module, instance))
    return;
  const SSignal& signal = Signal();
  std::vector<float> outLeft(static_cast<std::size_t>(block));
  std::vector<float> outRight(static_cast<std::size_t>(block));
  float* outputs[] = {outLeft.data(), outRight.data()};
  for (auto _ : state)
    for (int start = 0; start + block <= kFrames; start += block)
    {
      float* inputs[] = {const_cast<float*>(signal.left.data()) + start, const_cast<float*>(signal.right.data()) + start};
      instance.Render(inputs, outputs, block);
      benchmark::DoNotOptimize(outLeft.data());
    }
  PerFrame(state);
}

using CMap = WavelornBench::CLv2UridMap;

// Runs a plug-in of the world with two audio inputs and outputs: controls at their defaults,
// atom ports given empty sequences.
void RunLv2(benchmark::State& state, LilvWorld* world, const char* uri)
{
  const int block = static_cast<int>(state.range(0));
  CMap map;
  WavelornBench::CLv2PluginRun run(world, uri, kRate, block, map.Features(), map.Map(LV2_ATOM__Sequence));
  if (!run.IsReady())
  {
    state.SkipWithError((std::string(uri) + " is not installed or gives no instance").c_str());
    return;
  }
  const SSignal& signal = Signal();
  for (auto _ : state)
    for (int start = 0; start + block <= kFrames; start += block)
    {
      run.Connect(signal.left.data() + start, signal.right.data() + start);
      run.Run();
    }
  PerFrame(state);
}

void BM_Lv2Plugin(benchmark::State& state)
{
  LilvWorld* world = lilv_world_new();
  const std::string uri = "file://" + std::filesystem::absolute(WAVELORN_LV2_BUNDLE).string() + "/";
  LilvNode* bundle = lilv_new_uri(world, uri.c_str());
  lilv_world_load_bundle(world, bundle);
  lilv_node_free(bundle);
  RunLv2(state, world, "urn:ostrel:wavelorn#stereo");
  lilv_world_free(world);
}

void BM_OtherScope(benchmark::State& state, const char* uri)
{
  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  RunLv2(state, world, uri);
  lilv_world_free(world);
}

BENCHMARK(BM_ModuleInHost)->Arg(512)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lv2Plugin)->Arg(512)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherScope, x42_stereo, "http://gareus.org/oss/lv2/sisco#Stereo")
    ->Arg(512)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OtherScope, lsp_stereo, "http://lsp-plug.in/plugins/lv2/oscilloscope_x2")
    ->Arg(512)
    ->Arg(64)
    ->Unit(benchmark::kMillisecond);

} // namespace
