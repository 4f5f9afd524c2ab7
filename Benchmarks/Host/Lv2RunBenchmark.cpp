// The LV2 plug-in's run() on 10 s of stereo audio at 44.1 kHz in blocks of 512 and 64 (the
// argument), beside the module driven by the host program's instance on the same blocks, and
// beside other LV2 scopes when the machine has them (x42's stereo scope, lsp's stereo
// oscilloscope), each driven through lilv the same way. All report the time per stereo frame
// ("per_frame", seconds with an SI prefix).

#include "HostBenchmarkInstance.h"
#include "HostInstance.h"
#include "PluginModule.h"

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
// The room of an atom port's buffer: above the largest that x42's scope asks for (rsz:minimumSize).
constexpr std::size_t kSequenceBytes = 1 << 17;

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
  LilvNode* node = lilv_new_uri(world, uri);
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
  lilv_node_free(node);
  if (plugin == nullptr)
  {
    state.SkipWithError((std::string(uri) + " is not installed").c_str());
    return;
  }
  CMap map;
  LilvInstance* instance = lilv_plugin_instantiate(plugin, kRate, map.Features());
  if (instance == nullptr)
  {
    state.SkipWithError("no instance");
    return;
  }
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  std::vector<float> values(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, values.data());
  LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
  LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
  LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
  LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
  const SSignal& signal = Signal();
  std::vector<std::vector<float>> outs;
  std::vector<std::uint32_t> audioIns;
  std::vector<std::vector<std::uint64_t>> sequences;
  std::vector<LV2_Atom_Sequence*> outputSequences;
  sequences.reserve(ports);
  for (std::uint32_t p = 0; p < ports; ++p)
  {
    const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
    if (lilv_port_is_a(plugin, port, control))
    {
      if (std::isnan(values[p]))
        values[p] = 0.0f;
      lilv_instance_connect_port(instance, p, &values[p]);
    }
    else if (lilv_port_is_a(plugin, port, audio) && lilv_port_is_a(plugin, port, input))
      audioIns.push_back(p);
    else if (lilv_port_is_a(plugin, port, audio))
    {
      outs.emplace_back(static_cast<std::size_t>(block));
      lilv_instance_connect_port(instance, p, outs.back().data());
    }
    else if (lilv_port_is_a(plugin, port, atom))
    {
      sequences.emplace_back(kSequenceBytes / sizeof(std::uint64_t), 0);
      auto* sequence = reinterpret_cast<LV2_Atom_Sequence*>(sequences.back().data());
      sequence->atom.type = map.Map(LV2_ATOM__Sequence);
      sequence->atom.size = lilv_port_is_a(plugin, port, input) ? sizeof(LV2_Atom_Sequence_Body)
                                                                 : kSequenceBytes - sizeof(LV2_Atom);
      if (!lilv_port_is_a(plugin, port, input))
        outputSequences.push_back(sequence);
      lilv_instance_connect_port(instance, p, sequence);
    }
    else
      lilv_instance_connect_port(instance, p, nullptr);
  }
  for (LilvNode* n : {control, audio, input, atom})
    lilv_node_free(n);
  lilv_instance_activate(instance);
  for (auto _ : state)
    for (int start = 0; start + block <= kFrames; start += block)
    {
      for (std::size_t c = 0; c < audioIns.size(); ++c)
        lilv_instance_connect_port(instance, audioIns[c],
                                   const_cast<float*>((c == 0 ? signal.left : signal.right).data()) + start);
      // An output sequence's size is the room the host gives before each run (the plug-in writes
      // back what it used): without it a scope that talks to its UI refuses to run at all.
      for (LV2_Atom_Sequence* sequence : outputSequences)
        sequence->atom.size = kSequenceBytes - sizeof(LV2_Atom);
      lilv_instance_run(instance, static_cast<std::uint32_t>(block));
    }
  PerFrame(state);
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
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
