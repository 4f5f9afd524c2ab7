// The LV2 plug-in's inline display: render() of a mixer strip's picture (first argument the
// width, second the height) over the curves a second and a half of stereo audio left, at the
// editor's time span (third argument: the second halved that many times, restored from a state
// as a session restores it). The curves stay as they are between renders: each one draws the
// whole picture again, as a host's redraw does.

#include "Support/TimeSpanState.h"

#include "Lv2UridMap.h"

#include <benchmark/benchmark.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 256;

// The extension's interface as it fixes it.
struct SSurface
{
  unsigned char* data;
  int width;
  int height;
  int stride;
};
struct SInline
{
  SSurface* (*render)(LV2_Handle instance, std::uint32_t width, std::uint32_t height);
};

using CMap = WavelornBench::CLv2UridMap;

// The state saved, then restored with the span.
struct SSession
{
  std::string bytes;
  std::uint32_t type = 0;
};

bool RestoreSpan(const LV2_State_Interface& state, LV2_Handle handle, const LV2_Feature* const* features, int span)
{
  SSession session;
  const LV2_State_Store_Function store = [](LV2_State_Handle h, std::uint32_t, const void* value, std::size_t size,
                                            std::uint32_t type, std::uint32_t) {
    auto* self = static_cast<SSession*>(h);
    self->bytes.assign(static_cast<const char*>(value), size);
    self->type = type;
    return LV2_STATE_SUCCESS;
  };
  if (state.save(handle, store, &session, 0, features) != LV2_STATE_SUCCESS)
    return false;
  session.bytes = ZentuTest::WithTimeSpan(session.bytes, static_cast<float>(span));
  const LV2_State_Retrieve_Function retrieve = [](LV2_State_Handle h, std::uint32_t, std::size_t* size,
                                                  std::uint32_t* type, std::uint32_t* flags) -> const void* {
    auto* self = static_cast<SSession*>(h);
    *size = self->bytes.size();
    *type = self->type;
    *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
    return self->bytes.data();
  };
  return !session.bytes.empty() && state.restore(handle, retrieve, &session, 0, features) == LV2_STATE_SUCCESS;
}

void BM_InlineRender(benchmark::State& state)
{
  const auto width = static_cast<std::uint32_t>(state.range(0));
  const auto height = static_cast<std::uint32_t>(state.range(1));
  LilvWorld* world = lilv_world_new();
  const std::string uri = "file://" + std::filesystem::absolute(WAVELORN_LV2_BUNDLE).string() + "/";
  LilvNode* bundle = lilv_new_uri(world, uri.c_str());
  lilv_world_load_bundle(world, bundle);
  lilv_node_free(bundle);
  LilvNode* node = lilv_new_uri(world, "urn:ostrel:wavelorn#stereo");
  const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), node);
  lilv_node_free(node);
  CMap map;
  LilvInstance* instance = plugin != nullptr ? lilv_plugin_instantiate(plugin, kRate, map.Features()) : nullptr;
  const auto* display = instance != nullptr ? static_cast<const SInline*>(lilv_instance_get_extension_data(
                                                  instance, "http://harrisonconsoles.com/lv2/inlinedisplay#interface"))
                                            : nullptr;
  const auto* saved =
      instance != nullptr ? static_cast<const LV2_State_Interface*>(lilv_instance_get_extension_data(instance, LV2_STATE__interface))
                          : nullptr;
  if (display == nullptr || saved == nullptr)
  {
    state.SkipWithError("no stereo plug-in with an inline display in the bundle");
    if (instance != nullptr)
      lilv_instance_free(instance);
    lilv_world_free(world);
    return;
  }
  // Controls at their defaults; two audio inputs and outputs after them.
  const std::uint32_t ports = lilv_plugin_get_num_ports(plugin);
  std::vector<float> values(ports, 0.0f);
  lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, values.data());
  const std::uint32_t controls = ports - 1 - 4;
  for (std::uint32_t p = 0; p < controls; ++p)
    lilv_instance_connect_port(instance, p, &values[p]);
  std::vector<std::vector<float>> audio(4, std::vector<float>(kBlock));
  for (std::uint32_t c = 0; c < 4; ++c)
    lilv_instance_connect_port(instance, controls + 1 + c, audio[c].data());
  lilv_instance_activate(instance);
  const LV2_Handle handle = lilv_instance_get_handle(instance);
  display->render(handle, width, height);
  for (int start = 0; start < kRate * 3 / 2; start += kBlock)
  {
    for (int k = 0; k < kBlock; ++k)
    {
      const auto n = static_cast<float>(start + k);
      audio[0][static_cast<std::size_t>(k)] = 0.5f * std::sin(n * 0.0313f);
      audio[1][static_cast<std::size_t>(k)] = 0.4f * std::sin(n * 0.0171f);
    }
    lilv_instance_run(instance, kBlock);
  }
  if (state.range(2) != 0 && !RestoreSpan(*saved, handle, map.Features(), static_cast<int>(state.range(2))))
    state.SkipWithError("the span could not be restored");
  for (auto _ : state)
    benchmark::DoNotOptimize(display->render(handle, width, height));
  lilv_instance_deactivate(instance);
  lilv_instance_free(instance);
  lilv_world_free(world);
}

BENCHMARK(BM_InlineRender)
    ->Args({300, 80, 0})
    ->Args({300, 80, 7})
    ->Args({300, 80, 10})
    ->Args({1200, 300, 0})
    ->Args({1200, 300, 7})
    ->Args({1200, 300, 10})
    ->Unit(benchmark::kMicrosecond);

} // namespace
