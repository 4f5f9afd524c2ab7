// The mixer family's audio path allocates nothing once its buffers have their size: blocks with
// and without ramps, band switches and crossover moves, silence, and output updates.

#include "PluginsFilters/MBMixerCore.h"
#include "PluginsFilters/StereoMBMixer.h"
#include "PluginsFilters/StereoMixerChannel.h"

#include "../MixerTestSupport.h"
#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace ZentuTest;
namespace DSP = Zentu::Audio::DSP;

constexpr int kBlock = 512;

// Value sets over a filter's defaults: set 0 the values, set 1 a small step on every value.
DSP::CDynamicParamsVariations Ramp(const DSP::IFilter& filter, int variant)
{
  const auto& infos = filter.GetInputParamInfos();
  const int count = infos.GetCount();
  DSP::CDynamicParamsVariations sets(2, count);
  for (int i = 0; i < count; ++i)
  {
    const auto& info = *infos.Get(i);
    sets.GetSet(0).SetValue(i, info.GetDefault());
    sets.GetSet(1).SetValue(i, 0.0f);
    if (info.GetType() == 2)
      sets.GetSet(1).SetValue(i, 0.001f * static_cast<float>(variant + 1));
  }
  return sets;
}

// Drives a filter through every kind of block once to size it, then counts the same again.
void ExpectNoAllocation(DSP::IFilter& filter, const std::vector<int>& switches)
{
  bool reset = true;
  filter.SetSampleRate(48000.0, reset);
  CStereoBlock block(kBlock);
  block.FillIn([](int c, int j) { return std::sin(0.01f * static_cast<float>(j + 7 * c)); });
  DSP::CDynamicParamsVariations ramps[2] = {Ramp(filter, 0), Ramp(filter, 1)};
  for (int index : switches)
    ramps[1].GetSet(0).SetValue(index, 1.0f);
  DSP::CDynamicParamsVariations none(0, 0);

  auto pass = [&]() {
    for (auto& ramp : ramps)
    {
      filter.Process(block.Data(&ramp));
      filter.UpdateOutputs();
    }
    filter.Process(block.Data(&none));
    filter.Process(block.Data());
    filter.ProcessSilence(block.Data(&ramps[0]));
    filter.ProcessSilence(block.Data());
    filter.UpdateOutputs();
  };
  pass();
  pass();
  CAllocationScope scope;
  for (int i = 0; i < 3; ++i)
    pass();
  EXPECT_EQ(scope.GetCount(), 0u);
}

TEST(MixerAllocation, ChannelStrip)
{
  PluginsFilters::CStereoMixerChannel channel;
  ExpectNoAllocation(channel, {PluginsFilters::CStereoMixerChannel::ParamResetMax});
}

TEST(MixerAllocation, MultibandCore)
{
  PluginsFilters::TMBMixerCore<PluginsFilters::CStereoMixerChannel> core;
  // Band 2 solo and band 1 bypassed in one of the two ramps: fades start and reverse.
  ExpectNoAllocation(core, {9 + 3, 1});
}

TEST(MixerAllocation, StereoMixer)
{
  PluginsFilters::CStereoMBMixer mixer;
  ExpectNoAllocation(mixer, {9 + 2, 18 + 3});
}

} // namespace
