// The LV2 plug-in's run() measured as a host would, beside x42's stereo scope in the same run:
// each block of a 440 Hz sine goes through the one and then the other, and the thread's CPU time
// around each run() is kept. At 48, 96 and 192 kHz, in blocks of 512 and 4096 frames, with and
// without the inline display's queue_draw feature, given as a mixer host gives it: queue_draw:1,
// a host that never asks for a picture (a strip not on screen); queue_draw:2, one that draws
// each picture it is asked for on a thread of its own (a strip on screen), as hosts do.
//
// Reports the median time per frame of a run() ("ns_per_frame"; x42's as "x42_ns_per_frame") and
// their ratio ("vs_x42", below 1 when this plug-in is the cheaper); without x42's scope installed
// only this plug-in's. "draws" counts the pictures asked for, to show the display was live.

#include "Lv2PluginRun.h"

#include <benchmark/benchmark.h>

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* kWavelornUri = "urn:ostrel:wavelorn#stereo";
constexpr const char* kX42Uri = "http://gareus.org/oss/lv2/sisco#Stereo";
constexpr const char* kQueueDrawUri = "http://harrisonconsoles.com/lv2/inlinedisplay#queue_draw";
constexpr const char* kInlineDisplayUri = "http://harrisonconsoles.com/lv2/inlinedisplay#interface";
// One second of audio per benchmark iteration; the median is over the blocks of all of them.
constexpr int kIterations = 20;

struct SQueueDraw
{
  void* handle;
  void (*queue_draw)(void* handle);
};

struct SInlineDisplay
{
  void* (*render)(LV2_Handle instance, std::uint32_t width, std::uint32_t height);
};

// What the host gives every plug-in: a URID map and unmap, its block lengths as options, and the
// inline display's queue_draw when asked.
class CHostFeatures
{
public:
  CHostFeatures(int block, bool queueDraw) : m_block(block)
  {
    m_map = {this, [](LV2_URID_Map_Handle handle, const char* uri) { return static_cast<CHostFeatures*>(handle)->Map(uri); }};
    m_unmap = {this, [](LV2_URID_Unmap_Handle handle, LV2_URID urid) {
                 const auto& uris = static_cast<CHostFeatures*>(handle)->m_uris;
                 return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : static_cast<const char*>(nullptr);
               }};
    const LV2_URID intType = Map(LV2_ATOM__Int);
    for (const char* key : {LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength})
      m_options.push_back({LV2_OPTIONS_INSTANCE, 0, Map(key), sizeof(std::int32_t), intType, &m_block});
    m_options.push_back({LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr});
    m_queueDraw = {this, [](void* handle) { static_cast<CHostFeatures*>(handle)->m_draws.fetch_add(1); }};
    m_featureList = {{LV2_URID__map, &m_map},
                     {LV2_URID__unmap, &m_unmap},
                     {LV2_OPTIONS__options, m_options.data()},
                     {LV2_BUF_SIZE__boundedBlockLength, nullptr},
                     {kQueueDrawUri, &m_queueDraw}};
    for (std::size_t i = 0; i < m_featureList.size(); ++i)
      if (queueDraw || std::string(m_featureList[i].URI) != kQueueDrawUri)
        m_features.push_back(&m_featureList[i]);
    m_features.push_back(nullptr);
  }
  CHostFeatures(const CHostFeatures&) = delete;
  CHostFeatures& operator=(const CHostFeatures&) = delete;

  const LV2_Feature* const* Get() const { return m_features.data(); }
  LV2_URID Map(const char* uri)
  {
    const auto found = m_ids.find(uri);
    if (found != m_ids.end())
      return found->second;
    m_uris.emplace_back(uri);
    return m_ids.emplace(uri, static_cast<LV2_URID>(m_uris.size())).first->second;
  }
  long Draws() const { return m_draws.load(); }

private:
  std::int32_t m_block;
  std::map<std::string, LV2_URID> m_ids;
  std::vector<std::string> m_uris;
  LV2_URID_Map m_map{};
  LV2_URID_Unmap m_unmap{};
  std::vector<LV2_Options_Option> m_options;
  SQueueDraw m_queueDraw{};
  std::atomic<long> m_draws{0};
  std::vector<LV2_Feature> m_featureList;
  std::vector<const LV2_Feature*> m_features;
};

double ThreadNanoseconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// One plug-in run as the host runs it; Run times one block, Render draws a mixer strip's picture.
class CTimedRun
{
public:
  CTimedRun(LilvWorld* world, const char* uri, double rate, int block, CHostFeatures& features)
    : m_run(world, uri, rate, block, features.Get(), features.Map(LV2_ATOM__Sequence))
  {
  }

  bool IsReady() const { return m_run.IsReady(); }

  // The thread's CPU time of one run() over the block of each input, in nanoseconds.
  double Run(const float* left, const float* right)
  {
    m_run.Connect(left, right);
    const double before = ThreadNanoseconds();
    m_run.Run();
    const double after = ThreadNanoseconds();
    benchmark::DoNotOptimize(m_run.GetOutputs().data());
    return after - before;
  }

  // A mixer strip's picture, as the host draws it; false when the plug-in has no inline display.
  bool Render()
  {
    LilvInstance* instance = m_run.GetInstance();
    const auto* display =
        static_cast<const SInlineDisplay*>(lilv_instance_get_extension_data(instance, kInlineDisplayUri));
    return display != nullptr && display->render(lilv_instance_get_handle(instance), 300, 80) != nullptr;
  }

private:
  WavelornBench::CLv2PluginRun m_run;
};

double Median(std::vector<double>& values)
{
  if (values.empty())
    return 0.0;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// Arguments: sample rate, block, queue_draw not given (0), given to a host that never draws (1)
// or to one that draws what it is asked for (2).
void BM_RunBesideX42(benchmark::State& state)
{
  const int rate = static_cast<int>(state.range(0));
  const int block = static_cast<int>(state.range(1));
  const bool queueDraw = state.range(2) != 0;
  const bool hostDraws = state.range(2) == 2;
  // One second of the sine and a block more, so that every block is read whole; 440 Hz repeats
  // after a second exactly.
  std::vector<float> sine(static_cast<std::size_t>(rate + block));
  for (std::size_t n = 0; n < sine.size(); ++n)
    sine[n] = 0.5f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * static_cast<double>(n) / rate));

  LilvWorld* world = lilv_world_new();
  lilv_world_load_all(world);
  // WAVELORN_LV2_BUNDLE in the environment measures another build's bundle (an earlier one).
  const char* other = std::getenv("WAVELORN_LV2_BUNDLE");
  const std::string uri =
      "file://" + std::filesystem::absolute(other != nullptr ? other : WAVELORN_LV2_BUNDLE).string() + "/";
  LilvNode* bundle = lilv_new_uri(world, uri.c_str());
  lilv_world_load_bundle(world, bundle);
  lilv_node_free(bundle);
  {
    CHostFeatures ours(block, queueDraw);
    CHostFeatures theirs(block, queueDraw);
    CTimedRun wavelorn(world, kWavelornUri, rate, block, ours);
    CTimedRun x42(world, kX42Uri, rate, block, theirs);
    if (!wavelorn.IsReady())
    {
      state.SkipWithError("the plug-in does not instantiate");
    }
    else
    {
      std::vector<double> mine;
      std::vector<double> other;
      const int blocks = rate / block;
      mine.reserve(static_cast<std::size_t>(blocks * kIterations));
      other.reserve(mine.capacity());
      int position = 0;
      std::atomic<bool> done{false};
      std::thread painter;
      if (hostDraws)
        painter = std::thread([&] {
          for (long drawn = 0; !done.load();)
          {
            if (ours.Draws() == drawn)
            {
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
              continue;
            }
            drawn = ours.Draws();
            wavelorn.Render();
          }
        });
      const auto step = [&](bool keep) {
        const float* at = sine.data() + position;
        const double time = wavelorn.Run(at, at);
        if (keep)
          mine.push_back(time);
        if (x42.IsReady())
        {
          const double theirTime = x42.Run(at, at);
          if (keep)
            other.push_back(theirTime);
        }
        position = (position + block) % rate;
        return time;
      };
      // A second first, untimed: the first periods fill what they fill once.
      for (int b = 0; b < blocks; ++b)
        step(false);
      for (auto _ : state)
      {
        double total = 0.0;
        for (int b = 0; b < blocks; ++b)
          total += step(true);
        state.SetIterationTime(total * 1e-9);
      }
      done.store(true);
      if (painter.joinable())
        painter.join();
      const double perFrame = Median(mine) / block;
      state.counters["ns_per_frame"] = perFrame;
      if (!other.empty())
      {
        const double theirPerFrame = Median(other) / block;
        state.counters["x42_ns_per_frame"] = theirPerFrame;
        state.counters["vs_x42"] = perFrame / theirPerFrame;
      }
      state.counters["draws"] = static_cast<double>(ours.Draws());
      state.SetItemsProcessed(state.iterations() * blocks * block);
    }
  }
  lilv_world_free(world);
}

BENCHMARK(BM_RunBesideX42)
    ->ArgNames({"rate", "block", "queue_draw"})
    ->ArgsProduct({{48000, 96000, 192000}, {512, 4096}, {0, 1, 2}})
    ->Iterations(kIterations)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
