// The product's audio road must not touch the heap once set up: the top filter behind the bypass
// manager over thousands of blocks with parameter ramps, mode changes, sync resets, silence,
// bypass toggles and display updates. This program replaces the global operator new
// (zentu_alloc_counter) and counts.

#include "PluginsFilters/PluginDefinition.h"
#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/FilterBypassManager.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using ZentuTest::CAllocationScope;

constexpr int kMaxBlock = 512;

class CHostRoad
{
public:
  CHostRoad()
    : m_filter(Zentu::Audio::Plugin::CreatePluginFilter()),
      m_builder(6),
      m_targets(6),
      m_left(kMaxBlock),
      m_right(kMaxBlock),
      m_outLeft(kMaxBlock),
      m_outRight(kMaxBlock)
  {
    m_filter->GetOutputDataSync()->SetRefreshRate(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate());
    m_bypass.SetSampleRate(44100.0);
    m_bypass.SetStep(static_cast<float>(1.0 / (44100.0 * static_cast<double>(0.01f))));
    bool reset = true;
    m_filter->SetSampleRate(44100.0, reset);
    CParamsValues current(6);
    m_builder.SetCurrentValues(current);
  }

  void SetTarget(int parameter, float value) { m_targets.SetValue(parameter, value); }
  void SetBypass(bool bypass) { m_bypass.SetBypass(bypass); }

  void Block(int n, long position, bool silent)
  {
    for (int k = 0; k < n; ++k)
    {
      const float t = static_cast<float>(position + k);
      m_left[static_cast<std::size_t>(k)] = silent ? 0.0f : std::sin(t * 0.01f) * 0.7f;
      m_right[static_cast<std::size_t>(k)] = silent ? 0.0f : std::cos(t * 0.013f) * 0.4f;
    }
    CAudioStream in[2] = {CAudioStream(m_left.data(), n), CAudioStream(m_right.data(), n)};
    CAudioStream out[2] = {CAudioStream(m_outLeft.data(), n), CAudioStream(m_outRight.data(), n)};
    CAudioStreams inputs(in, 2);
    CAudioStreams outputs(out, 2);
    CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = n;
    data.variations = &m_builder.Build(m_targets, n);
    if (silent)
      m_bypass.ProcessSilence(data, *m_filter);
    else
      m_bypass.Process(data, *m_filter);
    IOutputDataSync* sync = m_filter->GetOutputDataSync();
    if (sync->IsDataReady())
    {
      sync->DataRead();
      m_filter->UpdateOutputs();
      // A reader evaluates every curve.
      const auto& curves = m_filter->GetOutputCurves();
      for (int i = 0; i < curves.GetCount(); ++i)
        m_sum += curves.GetValue(i).Evaluate(-0.5f);
      ++m_updates;
    }
  }

  int Updates() const { return m_updates; }

private:
  std::unique_ptr<IFilter> m_filter;
  CFilterBypassManager m_bypass;
  CParamsVariationsBuilder m_builder;
  CParamsValues m_targets;
  std::vector<float> m_left;
  std::vector<float> m_right;
  std::vector<float> m_outLeft;
  std::vector<float> m_outRight;
  double m_sum = 0.0;
  int m_updates = 0;
};

TEST(OscilloscopeAllocationTest, NoHeapAllocationOnTheAudioRoadAfterSetUp)
{
  CHostRoad road;
  long position = 0;
  // Set-up: the largest block, a ramp, a still block, a bypass fade and a silent block bring
  // every work buffer to its working size.
  road.SetTarget(3, 100.0f);
  road.Block(kMaxBlock, position, false);
  position += kMaxBlock;
  road.Block(kMaxBlock, position, false);
  road.SetBypass(true);
  road.Block(kMaxBlock, position, true);
  road.SetBypass(false);

  CAllocationScope scope;
  for (int b = 0; b < 6000; ++b)
  {
    const int n = 32 + (b * 67) % (kMaxBlock - 31);
    road.SetTarget(0, (b / 40) % 2 == 0 ? 0.0f : 1.0f);                // "Stereo Mode"
    road.SetTarget(1, static_cast<float>((b / 25) % 3));               // "View Mode"
    road.SetTarget(2, (b / 300) % 2 == 0 ? 0.0f : 1.0f);               // "Sync"
    road.SetTarget(3, static_cast<float>((b * 7) % 300));              // "Delay", ramps
    road.SetTarget(4, std::sin(static_cast<float>(b) * 0.05f) * 0.8f); // "Trigger Value"
    road.SetTarget(5, (b / 90) % 2 == 0 ? 0.0f : 1.0f);                // "Trigger Direction"
    if (b % 37 == 0)
      road.SetBypass((b / 37) % 2 == 1);
    const bool silent = (b / 150) % 5 == 4;
    road.Block(n, position, silent);
    position += n;
  }
  EXPECT_EQ(scope.GetCount(), 0u);
  EXPECT_GT(road.Updates(), 1000);
}

} // namespace
