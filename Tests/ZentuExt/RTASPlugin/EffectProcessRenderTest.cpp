// The render road of the effect process: parameter ramps, missing channels, silence, the copy
// of the host's inputs to its outputs, and initialisation.

#include "ProcessFixture.h"

#include "Platform/RTAS/ControlValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using ZentuTest::ProcessFixture;

using RenderTest = ProcessFixture;

TEST_F(RenderTest, InitialiseSendsDefaultsAndTheFirstBlockCarriesNoRamp)
{
  probe = new ZentuTest::CProbeFilter(2, 0);
  process = std::make_unique<CProcess>(probe, nullptr, nullptr, 50.0);
  process->SetControlHost(&host);
  process->SetHostChannelCounts(2, 2);
  process->SetInitialSampleRate(48000);
  ASSERT_EQ(process->Initialize(), 0);

  // "Bypass" (default 0) equals the stored 0 and is not sent; "Level" and "Mode" are.
  const std::vector<ZentuTest::SControlCall> expected = {{'S', 2, FloatToControlValue(0.5f, 0.0f, 1.0f)},
                                                         {'S', 3, FloatToControlValue(1.0f, 0.0f, 3.0f)}};
  EXPECT_EQ(host.calls, expected);
  EXPECT_EQ(probe->GetSampleRate(), 48000.0);
  EXPECT_TRUE(process->IsBufferLengthFixed());
  ASSERT_EQ(process->GetNumControls(), 3);
  EXPECT_EQ(process->GetMasterBypassControlIndex(), 1);

  RenderSilence(64);
  ASSERT_EQ(probe->blocks.size(), 1u);
  ASSERT_EQ(probe->blocks[0].sets.size(), 1u);
  EXPECT_EQ(probe->blocks[0].sets[0], (std::vector<float>{0.5f, 1.0f}));
}

// Before its first samples the instance made no sound to move from: what the host set since
// Initialize (a parameter, the bypass) holds from the first sample on, with no ramp or fade; a
// block of no samples is no first block.
TEST_F(RenderTest, WhatIsSetBeforeTheFirstSamplesHoldsFromThem)
{
  Create(2, 0, 2, 2);
  Input(1).SetValue(0.2f);
  RenderSilence(0);
  Input(1).SetValue(0.9f);
  RenderSilence(64);
  ASSERT_EQ(probe->blocks.size(), 2u);
  ASSERT_EQ(probe->blocks[1].sets.size(), 1u);
  EXPECT_FLOAT_EQ(probe->blocks[1].sets[0][0], 0.9f);

  Create(2, 2, 2, 2);
  const auto& bypass = process->GetInternals().GetBypassManager();
  process->OnControlValueChanged(1, CPluginControl_OnOff::kOn);
  RenderSilence(64);
  EXPECT_FALSE(bypass.IsActive());
  EXPECT_FALSE(bypass.IsFading());
  EXPECT_EQ(bypass.GetGain(), 0.0f);
  // From then on the bypass fades.
  process->OnControlValueChanged(1, CPluginControl_OnOff::kOff);
  RenderSilence(64);
  EXPECT_TRUE(bypass.IsFading());
}

TEST_F(RenderTest, AParameterChangeIsRampedOverTheBlockThenSettles)
{
  Create(2, 0, 2, 2);
  Input(1).SetValue(0.2f);
  RenderSilence(100);
  RenderSilence(100);
  Input(1).SetValue(0.6f);
  probe->blocks.clear();

  RenderSilence(100);
  RenderSilence(100);
  RenderSilence(100);
  ASSERT_EQ(probe->blocks.size(), 3u);
  ASSERT_EQ(probe->blocks[0].sets.size(), 2u);
  EXPECT_FLOAT_EQ(probe->blocks[0].sets[0][0], 0.2f);
  EXPECT_FLOAT_EQ(probe->blocks[0].sets[1][0], 0.004f);
  EXPECT_EQ(probe->blocks[0].sets[1][1], 0.0f);
  ASSERT_EQ(probe->blocks[1].sets.size(), 1u);
  EXPECT_FLOAT_EQ(probe->blocks[1].sets[0][0], 0.6f);
  EXPECT_TRUE(probe->blocks[2].sets.empty());
}

// Settled blocks skip the comparison of every value; a change from any side must still reach
// the next block, and a value set and set back in between is no change.
TEST_F(RenderTest, ChangesBetweenSettledBlocksAreSeenAndAValueSetBackIsNone)
{
  Create(2, 0, 2, 2);
  for (int i = 0; i < 3; ++i)
    RenderSilence(16);
  Input(1).SetValue(0.9f);
  Input(1).SetValue(0.5f);
  probe->blocks.clear();
  RenderSilence(16);
  ASSERT_EQ(probe->blocks.size(), 1u);
  EXPECT_TRUE(probe->blocks[0].sets.empty());

  Input(2).OnHostValue(FloatToControlValue(3.0f, 0.0f, 3.0f));
  RenderSilence(16);
  RenderSilence(16);
  RenderSilence(16);
  ASSERT_EQ(probe->blocks.size(), 4u);
  ASSERT_EQ(probe->blocks[1].sets.size(), 2u);
  EXPECT_EQ(probe->blocks[1].sets[0][1], 1.0f);
  EXPECT_GT(probe->blocks[1].sets[1][1], 0.0f);
  ASSERT_EQ(probe->blocks[2].sets.size(), 1u);
  EXPECT_EQ(probe->blocks[2].sets[0][1], Input(2).GetValue());
  EXPECT_TRUE(probe->blocks[3].sets.empty());
}

// A value that is not a number never reaches the filter: the parameter keeps its value.
TEST_F(RenderTest, ANonNumberValueIsRefused)
{
  Create(2, 0, 2, 2);
  RenderSilence(16);
  const float before = Input(1).GetValue();
  Input(1).SetValue(std::nanf(""));
  EXPECT_EQ(Input(1).GetValue(), before);
  EXPECT_TRUE(host.calls.empty());
  probe->blocks.clear();
  for (int i = 0; i < 2; ++i)
    RenderSilence(16);
  ASSERT_EQ(probe->blocks.size(), 2u);
  EXPECT_TRUE(probe->blocks[0].sets.empty());
  EXPECT_TRUE(probe->blocks[1].sets.empty());
}

TEST_F(RenderTest, AnEmptyBlockChangesNoStoredValue)
{
  Create(2, 0, 2, 2);
  RenderSilence(16);
  Input(1).SetValue(0.9f);
  RenderSilence(0);
  float* none[] = {nullptr, nullptr};
  process->RenderAudio(none, none, -5);
  probe->blocks.clear();
  RenderSilence(10);
  ASSERT_EQ(probe->blocks[0].sets.size(), 2u);
  EXPECT_FLOAT_EQ(probe->blocks[0].sets[0][0], 0.5f);
  EXPECT_FLOAT_EQ(probe->blocks[0].sets[1][0], 0.04f);
}

TEST_F(RenderTest, MissingChannelsReadZerosAndUntakenOutputsAreFilledWithZeros)
{
  // One host input and two host outputs around a filter with two inputs and no outputs.
  Create(2, 0, 1, 2);
  std::vector<std::vector<float>> in = {{0.25f, -0.5f, 0.75f}};
  std::vector<std::vector<float>> out = {{9.0f, 9.0f, 9.0f}, {9.0f, 9.0f, 9.0f}};
  Render(in, out, 3);
  ASSERT_EQ(probe->blocks.size(), 1u);
  EXPECT_EQ(probe->blocks[0].inputs[0], in[0]);
  EXPECT_EQ(probe->blocks[0].inputs[1], (std::vector<float>{0.0f, 0.0f, 0.0f}));
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(out[1], (std::vector<float>{0.0f, 0.0f, 0.0f}));
}

TEST_F(RenderTest, AFilterWithOutputsWritesTheHostsOutputsAndExtraOnesGoNowhere)
{
  // Stereo filter in a mono insert: its second output lands in the scratch sample.
  Create(2, 2, 1, 1);
  std::vector<std::vector<float>> in = {{0.5f, 0.25f}};
  std::vector<std::vector<float>> out = {{0.0f, 0.0f}};
  Render(in, out, 2);
  EXPECT_EQ(out[0], in[0]);
  EXPECT_EQ(probe->blocks[0].inputs[1], (std::vector<float>{0.0f, 0.0f}));
}

TEST_F(RenderTest, InputAndOutputMayBeTheSameBuffer)
{
  Create(2, 0, 2, 2);
  std::vector<float> left = {0.1f, 0.2f, 0.3f, 0.4f};
  std::vector<float> right = {-0.1f, -0.2f, -0.3f, -0.4f};
  const std::vector<float> leftBefore = left;
  const std::vector<float> rightBefore = right;
  float* channels[] = {left.data(), right.data()};
  process->RenderAudio(channels, channels, 4);
  EXPECT_EQ(left, leftBefore);
  EXPECT_EQ(right, rightBefore);
}

TEST_F(RenderTest, SilenceIsEverySampleWithinATenthOfANanoOfZero)
{
  struct Case
  {
    const char* name;
    float sample;
    bool silent;
  };
  const Case cases[] = {
      {"zero", 0.0f, true},     {"1e-10", 1e-10f, true},    {"-1e-10", -1e-10f, true},
      {"2e-10", 2e-10f, false}, {"-2e-10", -2e-10f, false}, {"NaN", std::nanf(""), false},
  };
  for (const Case& c : cases)
  {
    Create(2, 0, 2, 2);
    std::vector<std::vector<float>> in = {{0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
    in[1][3] = c.sample;
    std::vector<std::vector<float>> out = in;
    Render(in, out, 4);
    ASSERT_EQ(probe->blocks.size(), 1u) << c.name;
    EXPECT_EQ(probe->blocks[0].silent, c.silent) << c.name;
  }
}

TEST_F(RenderTest, HostBypassControlSwitchesTheBypassAndItsParameter)
{
  Create(2, 0, 2, 2);
  process->OnControlValueChanged(1, CPluginControl_OnOff::kOn);
  EXPECT_TRUE(process->IsBypassed());
  EXPECT_EQ(Input(0).GetValue(), 1.0f);
  RenderSilence(8);
  EXPECT_FALSE(process->GetInternals().GetBypassManager().IsActive());

  process->OnControlValueChanged(1, CPluginControl_OnOff::kOff);
  EXPECT_FALSE(process->IsBypassed());
  EXPECT_EQ(Input(0).GetValue(), 0.0f);
  RenderSilence(8);
  EXPECT_TRUE(process->GetInternals().GetBypassManager().IsActive());
}

TEST_F(RenderTest, TogglingTheBypassMidFadeReversesTheFadeFromWhereItStands)
{
  Create(2, 2, 2, 2);
  const auto& bypass = process->GetInternals().GetBypassManager();
  const float step = 1.0f / 441.0f; // 10 ms at 44.1 kHz
  // The first block takes the bypass as it stands: a fade follows a block.
  RenderSilence(16);
  process->OnControlValueChanged(1, CPluginControl_OnOff::kOn);
  RenderSilence(100);
  ASSERT_TRUE(bypass.IsFading());
  EXPECT_NEAR(bypass.GetGain(), 1.0f - 100 * step, 1e-4f);

  process->OnControlValueChanged(1, CPluginControl_OnOff::kOff);
  RenderSilence(50);
  EXPECT_TRUE(bypass.IsFading());
  EXPECT_NEAR(bypass.GetGain(), 1.0f - 50 * step, 1e-4f);
}

TEST_F(RenderTest, SampleRateReachesTheFilterOnlyWhenItChanges)
{
  Create(2, 0, 2, 2);
  process->OnSampleRateChanged(44100);
  EXPECT_EQ(probe->GetSampleRate(), 44100.0);
  const int calls = probe->sampleRateCalls;
  process->OnSampleRateChanged(44100);
  EXPECT_EQ(probe->sampleRateCalls, calls);
  process->OnSampleRateChanged(96000);
  EXPECT_EQ(process->GetSampleRate(), 96000);
  EXPECT_EQ(probe->GetSampleRate(), 96000.0);
  EXPECT_EQ(probe->sampleRateCalls, calls + 1);
  process->OnSampleRateChanged(96000);
  EXPECT_EQ(probe->sampleRateCalls, calls + 1);
}

} // namespace
