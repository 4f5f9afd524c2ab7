// The stereo-from-mono and mid/side adapters over a mono test filter that has an output, so
// that the back conversion of the mid/side adapter is exercised.

#include "TestFilter.h"
#include "Zentu/Audio/DSP/MidSideFromStereoFilter.h"
#include "Zentu/Audio/DSP/StereoFromMonoFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace ZentuTest;

// Fixes the base's constructor argument at 0, which makes the type default-constructible for use
// as the adapters' template argument.
class CUnitGainFilter : public CDelayGainFilter
{
public:
  CUnitGainFilter() : CDelayGainFilter(0) {}
  // IFilter can be named here only because it is a virtual base, which the most derived class
  // constructs itself.
  CUnitGainFilter(const CUnitGainFilter& other) : DSP::IFilter(), CDelayGainFilter(other) {}
  // Without this override a clone would come from the base's Clone and not be a CUnitGainFilter.
  DSP::IFilter* Clone() const override { return new CUnitGainFilter(*this); }
};

using CStereo = DSP::TStereoFromMonoFilter<CUnitGainFilter>;
using CMidSide = DSP::TMSLRFromStereoFilter<CStereo>;

// A mid/side filter at 44.1 kHz with its "Stereo Mode" and gain set.
void Prepare(CMidSide& filter, float mode, float gain)
{
  bool reset = true;
  filter.SetSampleRate(44100.0, reset);
  DSP::CParamsValues values(2);
  values.SetValue(0, mode);
  values.SetValue(1, gain);
  filter.SetParameters(values);
}

// One block of four samples in two channels, with constant input. The streams point into the
// struct's own arrays and data points at its members, so a copied block would still refer to the
// original; keep it in place while it is in use.
struct CStereoBlock
{
  float in[2][4];
  float out[2][4];
  DSP::CAudioStream inStreams[2];
  DSP::CAudioStream outStreams[2];
  DSP::CAudioStreams inputs;
  DSP::CAudioStreams outputs;
  DSP::CProcessData data;

  CStereoBlock(float left, float right)
    : inStreams{DSP::CAudioStream(in[0], 4), DSP::CAudioStream(in[1], 4)},
      outStreams{DSP::CAudioStream(out[0], 4), DSP::CAudioStream(out[1], 4)},
      inputs(inStreams, 2),
      outputs(outStreams, 2)
  {
    for (int k = 0; k < 4; ++k)
    {
      in[0][k] = left;
      in[1][k] = right;
      // -9 marks output that has not been written; the test with too few streams relies on it.
      out[0][k] = out[1][k] = -9.0f;
    }
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = 4;
  }
};

TEST(StereoFromMonoFilter, TwoChannelsWithMergedInfos)
{
  CStereo stereo;
  EXPECT_EQ(stereo.GetProcessInfo().GetInputs().GetCount(), 2);
  EXPECT_EQ(stereo.GetProcessInfo().GetOutputs().GetCount(), 2);
  EXPECT_EQ(std::string(stereo.GetProcessInfo().GetOutputs().Get(1)->GetName()), "Out");
  bool reset = true;
  stereo.SetSampleRate(44100.0, reset);
  DSP::CParamsValues gain(1);
  // A single gain drives both channels: 0.5 * 3 = 1.5 on the left and -0.25 * 3 = -0.75 on the
  // right.
  gain.SetValue(0, 3.0f);
  stereo.SetParameters(gain);
  EXPECT_EQ(stereo.GetLeft().GetGain(), 3.0f);
  EXPECT_EQ(stereo.GetRight().GetGain(), 3.0f);
  CStereoBlock block(0.5f, -0.25f);
  stereo.Process(block.data);
  EXPECT_EQ(block.out[0][3], 1.5f);
  EXPECT_EQ(block.out[1][3], -0.75f);
  EXPECT_NE(stereo.GetOutputDataSync(), nullptr);
}

TEST(MidSideFromStereoFilter, ParametersComeAfterStereoModeAndReachTheInnerFilterFromZero)
{
  CMidSide filter;
  const auto& infos = static_cast<const DSP::IFilter&>(filter).GetInputParamInfos();
  ASSERT_EQ(infos.GetCount(), 2);
  EXPECT_EQ(std::string(infos.Get(0)->GetName()), "Stereo Mode");
  EXPECT_EQ(std::string(infos.Get(1)->GetName()), "Gain");
  bool reset = true;
  filter.SetSampleRate(44100.0, reset);
  // The control is -1 before any parameters are set, and a mode of 1 moves it to 0.
  EXPECT_EQ(filter.GetControl(), -1.0f);
  EXPECT_EQ(filter.GetInner().GetLeft().GetGain(), 1.0f); // the default
  DSP::CParamsValues values(2);
  values.SetValue(0, 1.0f);
  // Index 1 here must arrive at the inner filter as its index 0, because the adapter puts its own
  // parameter first.
  values.SetValue(1, 2.0f);
  filter.SetParameters(values);
  EXPECT_EQ(filter.GetControl(), 0.0f);
  EXPECT_EQ(filter.GetInner().GetRight().GetGain(), 2.0f);
}

// The inner filter sees left and right, or mid and side, as the mode says; either way the
// round trip back gives the filter's own output as left and right.
TEST(MidSideFromStereoFilter, InnerFilterSeesTheModesPairAndTheOutputComesBackAsLeftAndRight)
{
  // Mode 0 passes left and right on as they are. Mode 1 gives the mid (0.5 + 0.125) / 2 = 0.3125
  // and the side (0.125 - 0.5) / 2 = -0.1875, so the side is right minus left.
  const struct
  {
    float mode;
    float first;
    float second;
  } cases[] = {{0.0f, 0.5f, 0.125f}, {1.0f, 0.3125f, -0.1875f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.mode);
    CMidSide filter;
    Prepare(filter, c.mode, 2.0f);
    CStereoBlock block(0.5f, 0.125f);
    filter.Process(block.data);
    EXPECT_FLOAT_EQ(filter.GetInner().GetLeft().GetLastInput(), c.first);
    EXPECT_FLOAT_EQ(filter.GetInner().GetRight().GetLastInput(), c.second);
    // In mode 1 the gain of 2 turns the pair into 0.625 and -0.375; mid minus side is 1 for the
    // left and mid plus side is 0.25 for the right. Mode 0 gives the same by doubling directly.
    EXPECT_FLOAT_EQ(block.out[0][2], 1.0f);
    EXPECT_FLOAT_EQ(block.out[1][2], 0.25f);
  }
}

// A missing host channel arrives as one float read through stride 0; it must convert exactly
// as a buffer holding that float throughout, under the plain mode and a blend.
TEST(MidSideFromStereoFilter, StrideZeroChannelConvertsLikeABufferOfItsValue)
{
  // 13 is not a multiple of four, so code working on groups of four samples would also have to
  // handle a remainder.
  constexpr int kCount = 13;
  float left[kCount];
  float held[kCount];
  float one = 0.37f;
  for (int k = 0; k < kCount; ++k)
  {
    left[k] = 0.1f * static_cast<float>(k) - 0.55f;
    held[k] = one;
  }
  for (float mode : {1.0f, 0.3f})
  {
    SCOPED_TRACE(mode);
    float out[2][2][kCount];
    for (int run = 0; run < 2; ++run)
    {
      // A new filter for each run keeps state from the first run out of the second.
      CMidSide filter;
      Prepare(filter, mode, 1.0f);
      // The left channel is the same in both runs. The right one is a full buffer in run 0 and a
      // single float with stride 0 in run 1, so reading past that float would show up as a
      // difference.
      DSP::CAudioStream in[2] = {DSP::CAudioStream(left, kCount),
                                 run == 0 ? DSP::CAudioStream(held, kCount) : DSP::CAudioStream(&one, kCount, 0)};
      DSP::CAudioStream outStreams[2] = {DSP::CAudioStream(out[run][0], kCount),
                                         DSP::CAudioStream(out[run][1], kCount)};
      DSP::CAudioStreams inputs(in, 2);
      DSP::CAudioStreams outputs(outStreams, 2);
      DSP::CProcessData data;
      data.inputs = &inputs;
      data.outputs = &outputs;
      data.sampleCount = kCount;
      filter.Process(data);
    }
    // Compares both output channels of the two runs bit for bit, which is stricter than float
    // equality: it also tells 0.0 from -0.0.
    EXPECT_EQ(std::memcmp(out[0], out[1], sizeof(out[0])), 0);
  }
}

TEST(MidSideFromStereoFilter, TooFewStreamsDoNothing)
{
  CMidSide filter;
  bool reset = true;
  filter.SetSampleRate(44100.0, reset);
  CStereoBlock block(0.5f, 0.5f);
  // One input against two outputs: the output must keep its -9 and the inner filter must not be
  // called at all.
  DSP::CAudioStreams one(block.inStreams, 1);
  block.data.inputs = &one;
  filter.Process(block.data);
  EXPECT_EQ(block.out[0][0], -9.0f);
  EXPECT_EQ(filter.GetInner().GetLeft().m_blocksProcessed, 0);
}

TEST(MidSideFromStereoFilter, CloneKeepsTheMode)
{
  CMidSide filter;
  DSP::CParamsValues values(2);
  values.SetValue(0, 1.0f);
  values.SetValue(1, 1.0f);
  filter.SetParameters(values);
  // The caller owns the clone, so it is held by a smart pointer at once.
  std::unique_ptr<DSP::IFilter> clone(filter.Clone());
  ASSERT_NE(clone, nullptr);
  // The cast throws if the clone has another type. A control of 0 cannot come from a newly made
  // filter, which starts at -1, so the mode must have been copied.
  EXPECT_EQ(dynamic_cast<CMidSide&>(*clone).GetControl(), 0.0f);
  EXPECT_EQ(std::string(static_cast<const DSP::IFilter&>(*clone).GetInputParamInfos().Get(0)->GetComment()),
            "Left-Right or Mid-Side");
}

} // namespace
