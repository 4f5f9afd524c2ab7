/*
 * Drives the filter base through a test filter that logs the name of each hook it receives. A test
 * sets the sample rate, clears the log, feeds blocks through Process or ProcessSilence, then
 * compares the log, the output samples and the silence counter. The counter links the block tests:
 * silent blocks raise it, sound resets it, and its value against the tail length decides whether a
 * silent block is still processed or just zeroed and skipped. Parameters reach the filter as
 * variations attached to the block.
 */
#include "TestFilter.h"

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using ZentuTest::CDelayGainFilter;
using Calls = std::vector<std::string>;

// Index 0 is the test filter's only parameter, its gain.
CParamsValues Gain(float gain)
{
  CParamsValues values(1);
  values.SetValue(0, gain);
  return values;
}

// One mono block: owns its input and output samples.
struct CBlock
{
  explicit CBlock(int count, float fill = 0.0f)
    : input(static_cast<std::size_t>(count), fill),
      output(static_cast<std::size_t>(count), -1.0f),
      inStream(input.data(), count),
      outStream(output.data(), count),
      inputs(&inStream, 1),
      outputs(&outStream, 1)
  {
    // The block is wired to its own stream lists, so a copied CBlock would still have data
    // pointing into the original.
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = count;
  }

  // Members are initialized in declaration order: the streams take pointers into the vectors and
  // the lists take pointers to the streams, so the vectors must come first.
  std::vector<float> input;
  std::vector<float> output;
  CAudioStream inStream;
  CAudioStream outStream;
  CAudioStreams inputs;
  CAudioStreams outputs;
  CProcessData data;
};

class BaseCoreDSPFilterTest : public ::testing::Test
{
protected:
  // Passing reset as true makes the filter apply its default parameters, so the gain is 1
  // afterwards. The log is cleared last, so a test sees only the calls it causes itself.
  void SetUpFilter(CDelayGainFilter& filter, double rate = 1000.0)
  {
    bool reset = true;
    filter.SetSampleRate(rate, reset);
    filter.m_calls.clear();
  }
};

TEST_F(BaseCoreDSPFilterTest, SetSampleRateRunsItsStepsInOrder)
{
  CDelayGainFilter filter(0);
  bool reset = false;
  filter.SetSampleRate(44100.0, reset);
  EXPECT_EQ(44100.0, filter.GetSampleRate());
  EXPECT_EQ((Calls{"OnSampleRateChanged", "Reset", "BeginOutputsUpdate", "UpdateOutputData"}), filter.m_calls);

  filter.m_calls.clear();
  reset = true;
  // The flag is passed by reference. Set to true, it adds SetParameters between the rate change
  // and Reset, so the state is reset with the new values already in place.
  filter.SetSampleRate(48000.0, reset);
  EXPECT_EQ((Calls{"OnSampleRateChanged", "SetParameters", "Reset", "BeginOutputsUpdate", "UpdateOutputData"}),
            filter.m_calls);
  EXPECT_EQ(std::vector<float>{1.0f}, filter.GetLastParameters()); // the info's default
}

TEST_F(BaseCoreDSPFilterTest, FilterMaySetTheResetFlagItself)
{
  CDelayGainFilter filter(0);
  filter.m_setResetFlag = true;
  bool reset = false;
  filter.SetSampleRate(44100.0, reset);
  // A flag raised by the filter during the call has the same effect as one passed in: the defaults
  // are applied, and the caller sees true.
  EXPECT_TRUE(reset);
  EXPECT_EQ(std::vector<float>{1.0f}, filter.GetLastParameters());
}

TEST_F(BaseCoreDSPFilterTest, ProcessRunsTheBlockWithRampedParameters)
{
  CDelayGainFilter filter(0);
  SetUpFilter(filter);
  CParamsVariationsBuilder builder(1);
  builder.SetCurrentValues(Gain(1.0f));

  CBlock block(4, 2.0f);
  // The gain goes from 1 to 0.5 in 4 steps of -0.125. The last sample still has 0.625; the target
  // itself is reached at the start of the next block.
  block.data.variations = &builder.Build(Gain(0.5f), 4);
  filter.Process(block.data);
  EXPECT_EQ((Calls{"ProcessBlock", "OnBlockProcessed"}), filter.m_calls);
  // gain 1, 0.875, 0.75, 0.625 on an input of 2
  EXPECT_EQ((std::vector<float>{2.0f, 1.75f, 1.5f, 1.25f}), block.output);

  CBlock next(2, 2.0f);
  // The target is unchanged, so the gain holds at 0.5 and an input of 2 gives 1.
  next.data.variations = &builder.Build(Gain(0.5f), 2);
  filter.Process(next.data);
  EXPECT_EQ((std::vector<float>{1.0f, 1.0f}), next.output);
}

TEST_F(BaseCoreDSPFilterTest, FirstBlockAfterSetUpDoesNotRampFromZero)
{
  CDelayGainFilter filter(0);
  SetUpFilter(filter); // gain at its default, 1

  // Told the filter's values, or told nothing: either way the first block holds gain 1.
  CParamsVariationsBuilder told(1), untold(1);
  told.SetCurrentValues(Gain(filter.GetGain()));
  for (CParamsVariationsBuilder* builder : {&told, &untold})
  {
    CBlock block(4, 1.0f);
    block.data.variations = &builder->Build(Gain(1.0f), 4);
    filter.Process(block.data);
    // A ramp starting at 0 would give 0, 0.25, 0.5, 0.75 instead.
    EXPECT_EQ((std::vector<float>{1, 1, 1, 1}), block.output);
  }
}

TEST_F(BaseCoreDSPFilterTest, ProcessWithoutInputsStillReportsTheBlock)
{
  CDelayGainFilter filter(0);
  SetUpFilter(filter);
  CBlock block(4);
  block.data.inputs = nullptr;
  filter.Process(block.data);
  // ProcessBlock is left out without inputs, but the closing hook still runs.
  EXPECT_EQ((Calls{"OnBlockProcessed"}), filter.m_calls);
}

TEST_F(BaseCoreDSPFilterTest, TailPlaysOutOverSilenceThenOutputsAreZeroed)
{
  CDelayGainFilter filter(100); // tail of 100 samples
  SetUpFilter(filter);

  CBlock impulse(64);
  // 54 samples of this block follow the impulse, so 100 - 54 = 46 samples of its delay fall into
  // the silence.
  impulse.input[10] = 1.0f;
  filter.Process(impulse.data);

  std::vector<bool> carried;
  std::vector<float> heard;
  for (int i = 0; i < 4; ++i)
  {
    CBlock silence(64);
    carried.push_back(filter.ProcessSilence(silence.data));
    heard.insert(heard.end(), silence.output.begin(), silence.output.end());
  }
  // A silent block is carried while the counter before it is below the tail: 0 and 64 are below
  // 100, 128 and 192 are not.
  EXPECT_EQ((std::vector<bool>{true, true, false, false}), carried);
  // The first processed block was the impulse, so it is taken off the count.
  EXPECT_EQ(2, filter.m_blocksProcessed - 1);
  // The impulse comes out 100 samples later, at sample 110 = 46 into the first silent block.
  for (std::size_t k = 0; k < heard.size(); ++k)
    ASSERT_EQ(k == 46 ? 1.0f : 0.0f, heard[k]) << "sample " << k;
  EXPECT_EQ(128, filter.m_skipped);
  // Skipped blocks count as well: 4 * 64 = 256, of which the last 128 samples were skipped.
  EXPECT_EQ(256, filter.GetSilenceCounter());
}

TEST_F(BaseCoreDSPFilterTest, TailCountsWholeBlocks)
{
  CDelayGainFilter filter(1000);
  SetUpFilter(filter);
  std::vector<bool> carried;
  std::vector<long> counters;
  for (int i = 0; i < 3; ++i)
  {
    CBlock silence(512);
    carried.push_back(filter.ProcessSilence(silence.data));
    counters.push_back(static_cast<long>(filter.GetSilenceCounter()));
  }
  // Before the second block the counter is 512, below 1000, so the whole block is carried although
  // the tail ends inside it.
  EXPECT_EQ((std::vector<bool>{true, true, false}), carried);
  EXPECT_EQ((std::vector<long>{512, 1024, 1536}), counters);

  CBlock sound(16, 0.5f);
  filter.Process(sound.data);
  // Sound starts the count anew, so the next silent block is carried again.
  EXPECT_EQ(0, filter.GetSilenceCounter());
  CBlock silence(512);
  EXPECT_TRUE(filter.ProcessSilence(silence.data));
}

TEST_F(BaseCoreDSPFilterTest, SilenceWithoutTailAppliesStartValuesAndSkips)
{
  CDelayGainFilter filter(0);
  SetUpFilter(filter);

  CDynamicParamsVariations none;
  CDynamicParamsVariations one(1, 1);
  // A single set without any ramp: its values are the ones to apply at the start of the block.
  one.GetSet(0).SetValue(0, 0.25f);
  const IParamsVariations* lists[] = {nullptr, &none, &one};
  for (const IParamsVariations* list : lists)
  {
    filter.m_calls.clear();
    CBlock silence(32);
    silence.data.variations = list;
    EXPECT_FALSE(filter.ProcessSilence(silence.data));
    EXPECT_EQ(std::vector<float>(32, 0.0f), silence.output);
    // A null list and an empty one leave the parameters alone. When there are values, they are
    // applied before the skip.
    const Calls expected = list == &one ? Calls{"SetParameters", "SkipSamples"} : Calls{"SkipSamples"};
    EXPECT_EQ(expected, filter.m_calls);
  }
  // The gain persists after the skipped block, so sound that follows starts from the right value.
  EXPECT_EQ(0.25f, filter.GetGain());
  EXPECT_EQ(96, filter.m_skipped);
}

TEST_F(BaseCoreDSPFilterTest, SilenceWithoutOutputsDoesNothing)
{
  CDelayGainFilter filter(100);
  SetUpFilter(filter);
  CBlock silence(32);
  silence.data.outputs = nullptr;
  EXPECT_FALSE(filter.ProcessSilence(silence.data));
  // A block without outputs does not count as silence, even though the tail of 100 is still open.
  EXPECT_EQ(0, filter.GetSilenceCounter());
  EXPECT_TRUE(filter.m_calls.empty());
}

TEST_F(BaseCoreDSPFilterTest, DefaultOutputsAreSharedEmptyObjects)
{
  CDelayGainFilter filter(0);
  // The accessors return references, so a caller can ask for the count without a null check.
  EXPECT_EQ(0, filter.GetOutputParamsValues().GetCount());
  EXPECT_EQ(0, filter.GetOutputStrings().GetCount());
  EXPECT_EQ(0, filter.GetOutputCurves().GetCount());
  EXPECT_EQ(0, filter.GetOutputCurvesDirty().GetCount());
  EXPECT_EQ(0, filter.GetOutputSurfaces().GetCount());
  EXPECT_EQ(0, filter.GetOutputSurfacesDirty().GetCount());
  EXPECT_EQ(0, filter.GetOutputParamInfos().GetCount());
  EXPECT_EQ(0, filter.GetCurveInfos().GetCount());
  EXPECT_EQ(0, filter.GetLatency());
  ASSERT_EQ(1, filter.GetInputParamInfos().GetCount());
  EXPECT_STREQ("Gain", filter.GetInputParamInfos().Get(0)->GetName());
  const IFilter& face = filter;
  EXPECT_EQ(1, face.GetProcessInfo().GetInputs().GetCount());
}

TEST_F(BaseCoreDSPFilterTest, CloneCopiesInfosAndState)
{
  CDelayGainFilter filter(10);
  SetUpFilter(filter);
  CBlock silence(4);
  filter.ProcessSilence(silence.data);
  // Clone hands over a raw pointer that the caller must delete; unique_ptr takes that on.
  std::unique_ptr<IFilter> clone(filter.Clone());
  auto& copy = dynamic_cast<CDelayGainFilter&>(*clone);
  EXPECT_EQ(4, copy.GetSilenceCounter());
  EXPECT_EQ(10, copy.GetTailLength());
  EXPECT_STREQ("Gain", copy.GetInputParamInfos().Get(0)->GetName());
  // The infos are equal in content but separate objects, so the clone does not point into the
  // original.
  EXPECT_NE(filter.GetInputParamInfos().Get(0), copy.GetInputParamInfos().Get(0));
}

} // namespace
