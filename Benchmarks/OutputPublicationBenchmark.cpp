// One display period's publication of the product's four output curves (left and right
// "Waveform" and "Histogram", one second each at 44.1 kHz) to the editor's output objects, next
// to what a reader pays for its own copy and to cloning the four curves (the allocating way).

#include "ProductAudio.h"

#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Math/Function.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace Zentu::Audio;

constexpr double kRate = 44100.0;

// An instance whose per-user folder lies in a temporary folder.
class CBenchInstance
{
public:
  // With a reader the curves are copied at each publication; without one they are not.
  explicit CBenchInstance(bool reader = true)
    : m_folder(std::filesystem::temp_directory_path() / ("wavelorn-bench-" + std::to_string(::getpid())))
  {
    std::filesystem::create_directories(m_folder);
    ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
    m_config = std::make_unique<Plugin::CAudioPluginConfig>((m_folder / "Wavelorn.dpm").c_str());
    m_internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(*m_config, Plugin::CreatePluginFilter(), nullptr,
                                                                      nullptr, 50.0);
    bool reset = true;
    m_internals->SetSampleRate(kRate, reset);
    if (reader)
      m_internals->GetCurveOutputs().AddReaders();
    for (int k = 0; k < 60; ++k)
      Period();
  }
  ~CBenchInstance()
  {
    m_internals.reset();
    m_config.reset();
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
  }

  // One display period of audio; the filter's curves are brought up to date (dirty).
  void Period() { m_audio.Period(*m_internals); }

  Plugin::CAudioPluginInternalsBase& Internals() { return *m_internals; }

private:
  std::filesystem::path m_folder;
  std::unique_ptr<Plugin::CAudioPluginConfig> m_config;
  std::unique_ptr<Plugin::CAudioPluginInternalsBase> m_internals;
  ZentuBench::CProductAudio m_audio;
};

// The publication alone: the audio is made outside the timed part.
void BM_PublishFourCurves(benchmark::State& state)
{
  CBenchInstance instance;
  for (auto _ : state)
  {
    state.PauseTiming();
    instance.Period();
    state.ResumeTiming();
    instance.Internals().UpdateOutputObjects();
  }
  state.counters["curves"] = static_cast<double>(instance.Internals().GetCurveOutputs().GetCount());
}
BENCHMARK(BM_PublishFourCurves)->Unit(benchmark::kMicrosecond);

// The same period's publication while no editor or other reader is connected.
void BM_PublishWithoutReader(benchmark::State& state)
{
  CBenchInstance instance(false);
  for (auto _ : state)
  {
    state.PauseTiming();
    instance.Period();
    state.ResumeTiming();
    instance.Internals().UpdateOutputObjects();
  }
}
BENCHMARK(BM_PublishWithoutReader)->Unit(benchmark::kMicrosecond);

// A reader's own copies of the four published curves (editor side).
void BM_ReaderCopiesFourCurves(benchmark::State& state)
{
  CBenchInstance instance;
  instance.Internals().UpdateOutputObjects();
  auto& curves = instance.Internals().GetCurveOutputs();
  for (auto _ : state)
  {
    for (int i = 0; i < curves.GetCount(); ++i)
    {
      std::unique_ptr<Zentu::Math::IFunction> copy(curves.GetElement(i).CreateValue());
      benchmark::DoNotOptimize(copy.get());
    }
  }
}
BENCHMARK(BM_ReaderCopiesFourCurves)->Unit(benchmark::kMicrosecond);

// For comparison: cloning the filter's four curves, as a publication that allocates would.
void BM_CloneFourCurves(benchmark::State& state)
{
  CBenchInstance instance;
  const DSP::IOutputCurves& curves = instance.Internals().GetFilter().GetOutputCurves();
  for (auto _ : state)
  {
    for (int i = 0; i < curves.GetCount(); ++i)
    {
      std::unique_ptr<Zentu::Math::IFunction> copy(curves.GetValue(i).Clone());
      benchmark::DoNotOptimize(copy.get());
    }
  }
}
BENCHMARK(BM_CloneFourCurves)->Unit(benchmark::kMicrosecond);

} // namespace
