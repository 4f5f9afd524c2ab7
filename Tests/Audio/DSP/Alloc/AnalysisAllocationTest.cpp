// The analysis road must not touch the heap once its buffers have their working size: a chain
// of a two-channel spectrum analyser behind an "Analysis" switch and a gain stage, with moving
// parameters, switch fades, silence and output updates. Links zentu_alloc_counter.

#include "Audio/DSP/TestFilter.h"
#include "Support/AllocationCounter/AllocationCounter.h"

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/FilterChain.h"
#include "Zentu/Audio/DSP/FrequencyAnalyzerFilter.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"
#include "Zentu/Audio/DSP/RealFFT.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using ZentuTest::CAllocationScope;

// Runs the analyser and the gain stage as one chain. Both are members, so they exist before the
// constructor body adds them. The merged parameters are the analyser's own, then the switch at
// index kParamCount, then those of the gain stage from kParamCount + 1.
class CAnalysisChain : public CFilterChain
{
public:
  CAnalysisChain() : m_gain(32)
  {
    m_gain.m_recordCalls = false;
    AddFilter(m_analyzer);
    AddAllInputParams();
    AddAnalysisParam();
    AddAllCurves();
    AddFilter(m_gain);
    AddAllInputParams();
  }

private:
  Filters::CSpectrumAnalyzer m_analyzer{2};
  ZentuTest::CDelayGainFilter m_gain;
};

class CAnalysisRoad
{
public:
  static constexpr int MaxBlock = 512;

  CAnalysisRoad()
    : m_builder(m_chain.GetInputParamInfos().GetCount()), m_targets(m_chain.GetInputParamInfos().GetCount())
  {
    const IConstParamInfos& infos = m_chain.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
      m_targets.SetValue(i, infos.Get(i)->GetDefault());
    bool reset = true;
    m_chain.SetSampleRate(44100.0, reset);
    m_chain.SetParameters(m_targets);
    m_builder.SetCurrentValues(m_targets);
    // Sized once for the longest block, so that Run only writes into the buffers and never grows
    // them.
    for (auto& buffer : m_in)
      buffer.assign(MaxBlock, 0.0f);
    m_out.assign(MaxBlock, 0.0f);
  }

  void Run(int block)
  {
    // Lengths vary between 64 and 511 and so stay within the buffers: block 0 has 64 samples,
    // block 1 has 101 and block 13 has 97.
    const int count = 64 + (block * 37) % (MaxBlock - 64);
    // The last two of every 11 blocks are silent.
    const bool silent = block % 11 >= 9;
    const int gain = static_cast<int>(Filters::CSpectrumAnalyzer::kParamCount) + 1;
    if (block % 3 == 0)
      m_targets.SetValue(gain, 1.0f + 0.5f * std::sin(0.1f * static_cast<float>(block)));
    // The switch is on from block 0, off from 50, on again from 100, and so on.
    if (block % 50 == 0)
      m_targets.SetValue(Filters::CSpectrumAnalyzer::kParamCount, (block / 50) % 2 == 0 ? 1.0f : 0.0f);
    for (int k = 0; k < count; ++k)
    {
      m_in[0][static_cast<std::size_t>(k)] = silent ? 0.0f : std::sin(0.05f * static_cast<float>(m_phase + k));
      m_in[1][static_cast<std::size_t>(k)] = silent ? 0.0f : std::cos(0.2f * static_cast<float>(m_phase + k));
    }
    // The phase also advances through silent blocks, so it depends only on the samples passed.
    m_phase += count;

    CAudioStream inStreams[2] = {CAudioStream(m_in[0].data(), count), CAudioStream(m_in[1].data(), count)};
    CAudioStream outStream(m_out.data(), count);
    CAudioStreams inputs(inStreams, 2);
    CAudioStreams outputs(&outStream, 1);
    CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = count;
    data.variations = &m_builder.Build(m_targets, count);
    if (silent)
      m_chain.ProcessSilence(data);
    else
      m_chain.Process(data);
    if (block % 4 == 0)
    {
      m_chain.UpdateOutputs();
      for (int c = 0; c < m_chain.GetOutputCurvesDirty().GetCount(); ++c)
      {
        // Clearing the flag lets the next refresh be counted as a new one.
        if (m_chain.GetOutputCurvesDirty().Get(c)->IsDirty())
        {
          ++m_refreshes;
          m_chain.GetOutputCurvesDirty().Get(c)->ClearDirty();
        }
      }
    }
  }

  int GetRefreshes() const { return m_refreshes; }

private:
  // Must be declared before m_builder and m_targets, whose initialisers ask the chain for its
  // parameter count.
  CAnalysisChain m_chain;
  CParamsVariationsBuilder m_builder;
  CParamsValues m_targets;
  std::vector<float> m_in[2];
  std::vector<float> m_out;
  int m_phase = 0;
  int m_refreshes = 0;
};

TEST(AnalysisAllocationTest, ChainWithSpectrumAnalyserAllocatesNothingAfterWarmUp)
{
  CAnalysisRoad road;
  for (int block = 0; block < 120; ++block) // covers a switch fade out and in
    road.Run(block);
  const int before = road.GetRefreshes();

  CAllocationScope scope;
  for (int block = 120; block < 3000; ++block)
    road.Run(block);
  EXPECT_EQ(0u, scope.GetCount());
  // More than 100 further refreshes show that the analyser kept working while it was measured; an
  // idle chain would also allocate nothing.
  EXPECT_GT(road.GetRefreshes(), before + 100);
}

TEST(AnalysisAllocationTest, TransformAllocatesNothingOnceSized)
{
  Algorithm::TFFT<double> fft;
  fft.SetCount(4096);
  std::vector<double> data(4096, 0.25);
  // Counting starts only after the transform and its data have been sized.
  CAllocationScope scope;
  for (int i = 0; i < 20; ++i)
    fft.Forward(data.data());
  EXPECT_EQ(0u, scope.GetCount());
}

} // namespace
