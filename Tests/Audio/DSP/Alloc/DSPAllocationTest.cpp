// Block processing must not touch the heap once buffers have their working size. This program
// replaces the global operator new (zentu_alloc_counter) and counts the allocations of the
// audio path over thousands of blocks with moving parameters, silence and pacing.

#include "Audio/DSP/TestFilter.h"
#include "Support/AllocationCounter/AllocationCounter.h"

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using ZentuTest::CAllocationScope;

// Stores through here keep the compiler from eliding the allocations under test.
const void* volatile g_sink = nullptr;

TEST(DSPAllocationTest, CounterSeesAllocations)
{
  CAllocationScope scope;
  std::vector<float>* samples = new std::vector<float>(16);
  g_sink = samples;
  g_sink = samples->data();
  delete samples;
  EXPECT_EQ(2u, scope.GetCount());
}

// The host side of a block road: parameter ramps, strided host buffers, silence detection,
// the filter, the output copy and the pacing.
class CBlockRoad
{
public:
  static constexpr int MaxBlock = 512;

  CBlockRoad() : m_builder(1), m_filter(300), m_input(2 * MaxBlock), m_output(2 * MaxBlock)
  {
    bool reset = true;
    m_filter.m_recordCalls = false;
    m_filter.SetSampleRate(44100.0, reset);
    m_builder.SetCurrentValues(CParamsValues(m_filter.GetInputParamInfos().GetCount()));
    m_targets.SetValue(0, 1.0f);
    m_pacing.SetRefreshRate(50.0);
    m_pacing.SetSampleRate(44100.0);
  }

  void Run(int block)
  {
    const int count = 64 + (block * 37) % (MaxBlock - 64);
    const bool silent = block % 7 >= 5;
    // A new gain every third block, so ramps, settled blocks and still blocks all occur.
    if (block % 3 == 0)
      m_targets.SetValue(0, 0.5f + 0.5f * std::sin(0.1f * static_cast<float>(block)));
    for (int k = 0; k < count; ++k)
      m_input[static_cast<std::size_t>(2 * k)] = silent ? 0.0f : std::sin(0.01f * k);

    // The left channel of an interleaved host buffer, in and out.
    m_streams[0].Set(m_input.data(), 2 * count, 2, 0);
    m_streams[1].Set(m_output.data(), 2 * count, 2, 0);
    CAudioStreams inputs(&m_streams[0], 1);
    CAudioStreams outputs(&m_streams[1], 1);

    CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = count;
    data.variations = &m_builder.Build(m_targets, count);
    if (silent)
      m_filter.ProcessSilence(data);
    else
      m_filter.Process(data);

    CopyStreams(inputs, outputs, count);
    IOutputDataSync* sync = m_filter.GetOutputDataSync();
    if (sync->IsDataReady())
    {
      sync->DataRead();
      m_filter.UpdateOutputs();
      m_filter.GetOutputParamsValues().GetCount();
      ++m_updates;
    }
    m_pacing.AddSamples(count);
    if (m_pacing.IsDataReady())
      m_pacing.DataRead();
  }

  int GetUpdates() const { return m_updates; }

private:
  CParamsVariationsBuilder m_builder;
  CParamsValues m_targets{1};
  ZentuTest::CDelayGainFilter m_filter;
  std::vector<float> m_input;
  std::vector<float> m_output;
  CAudioStream m_streams[2];
  COutputDataSync m_pacing;
  int m_updates = 0;
};

TEST(DSPAllocationTest, BlockPathAllocatesNothingAfterTheFirstBlocks)
{
  CBlockRoad road;
  for (int block = 0; block < 16; ++block)
    road.Run(block);

  CAllocationScope scope;
  for (int block = 16; block < 5000; ++block)
    road.Run(block);
  EXPECT_EQ(0u, scope.GetCount());
  EXPECT_GT(road.GetUpdates(), 100);
}

TEST(DSPAllocationTest, ParameterValuesAndWorkBuffersStopAllocatingAtTheirSize)
{
  CDynamicParamsVariations inner;
  CDynamicParamsVariations outer(2, 8);
  CParamsRamp ramp(7);
  CDynamicAudioStream work;
  work.Resize(464, false);

  CAllocationScope scope;
  for (int block = 0; block < 2000; ++block)
  {
    outer.GetSet(1).SetValue(3, static_cast<float>(block % 2));
    outer.Compact();
    outer.Resize(2, false);
    inner.CopySubRange(outer, 1, 7);
    ramp.Begin(&inner);
    for (int k = 0; k < 32; ++k)
      ramp.Advance();
    work.Resize(64 + block % 400, false);
    CConstParamsValuesMux joined(inner.Get(0), ramp);
    CConstParamsValuesDeMux tail(joined, 1, joined.GetCount() - 1);
    (void)tail.GetValue(0);
    CEmptyStreams silence(2, 64);
    ZeroStreams(silence);
    if (block == 0)
      scope = CAllocationScope(); // the first copy sized the inner list
  }
  EXPECT_EQ(0u, scope.GetCount());
}

} // namespace
