// The bypass manager's cross-fade, pass-through and silence handling, on a test filter with an
// output (its output is the input times the "Gain" parameter).

#include "Zentu/Audio/DSP/FilterBypassManager.h"
#include "TestFilter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace ZentuTest;

// The caller's 10 ms step: 1 / (rate * 0.01f widened to double), rounded to single precision.
float TenMillisecondStep(double rate)
{
  return rate > 0.0 ? static_cast<float>(1.0 / (rate * static_cast<double>(0.01f))) : 0.0f;
}

class CBypassFixture
{
public:
  explicit CBypassFixture(double rate, int blockSize = 256) : m_filter(0), m_blockSize(blockSize)
  {
    m_manager.SetSampleRate(rate);
    m_manager.SetStep(TenMillisecondStep(rate));
    SetUpFilter(rate);
  }
  // Another filter with a copy of a manager, state and all.
  CBypassFixture(double rate, const DSP::CFilterBypassManager& manager, int blockSize = 256)
    : m_manager(manager), m_filter(0), m_blockSize(blockSize)
  {
    SetUpFilter(rate);
  }

  void SetUpFilter(double rate)
  {
    bool reset = false;
    m_filter.SetSampleRate(rate, reset);
    DSP::CParamsValues gain(1);
    gain.SetValue(0, 2.0f);
    m_filter.SetParameters(gain);
    m_filter.m_recordCalls = false;
  }

  // One block of constant input; returns the outputs.
  std::vector<float> Block(float input, bool silent = false)
  {
    std::vector<float> in(static_cast<std::size_t>(m_blockSize), input);
    std::vector<float> out(static_cast<std::size_t>(m_blockSize), -9.0f);
    DSP::CAudioStream inStream(in.data(), m_blockSize);
    DSP::CAudioStream outStream(out.data(), m_blockSize);
    DSP::CAudioStreams inputs(&inStream, 1);
    DSP::CAudioStreams outputs(&outStream, 1);
    DSP::CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = m_blockSize;
    if (silent)
      m_manager.ProcessSilence(data, m_filter);
    else
      m_manager.Process(data, m_filter);
    return out;
  }

  DSP::CFilterBypassManager m_manager;
  CDelayGainFilter m_filter;
  int m_blockSize;
};

// The fade time's step: one over the fade's length in samples, signed by the state (positive
// while the filter is active), nothing without a rate or a time.
TEST(FilterBypassManager, FadeTimeStep)
{
  const struct
  {
    double rate;
    float milliseconds;
    float step;
  } cases[] = {{44100.0, 10.0f, 1.0f / 441.0f}, {48000.0, 10.0f, 1.0f / 480.0f},
               {48000.0, 1.0f, 1.0f / 48.0f},   {96000.0, 20.0f, 1.0f / 1920.0f},
               {44100.0, 0.0f, 0.0f},           {44100.0, -5.0f, 0.0f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.milliseconds << " ms");
    DSP::CFilterBypassManager manager;
    manager.SetSampleRate(c.rate);
    manager.SetFadeTime(c.milliseconds);
    EXPECT_FLOAT_EQ(manager.GetStep(), c.step);
    manager.SetBypass(true);
    manager.SetFadeTime(c.milliseconds);
    EXPECT_FLOAT_EQ(manager.GetStep(), -c.step);
  }
  DSP::CFilterBypassManager noRate;
  noRate.SetFadeTime(10.0f);
  EXPECT_EQ(noRate.GetStep(), 0.0f);
}

// Bypass switched on: the output moves from the filter's (2) to the dry input (1).
TEST(FilterBypassManager, CrossFadeLength)
{
  const struct
  {
    double rate;
    int samples;
  } cases[] = {{44100.0, 441}, {48000.0, 480}, {96000.0, 961}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.rate);
    CBypassFixture fixture(c.rate);
    EXPECT_EQ(fixture.Block(1.0f)[0], 2.0f);
    fixture.m_manager.SetBypass(true);
    std::vector<float> all;
    int fadingBlocks = 0;
    for (int b = 0; b < 8; ++b)
    {
      const std::vector<float> out = fixture.Block(1.0f);
      all.insert(all.end(), out.begin(), out.end());
      if (fixture.m_manager.IsFading())
        ++fadingBlocks;
    }
    int mixed = 0;
    while (all[static_cast<std::size_t>(mixed)] != 1.0f)
      ++mixed;
    EXPECT_EQ(mixed, c.samples);
    EXPECT_EQ(all[0], 2.0f);
    for (int k = 1; k < mixed; ++k)
      ASSERT_LT(all[static_cast<std::size_t>(k)], all[static_cast<std::size_t>(k - 1)]) << k;
    for (std::size_t k = static_cast<std::size_t>(mixed); k < all.size(); ++k)
      ASSERT_EQ(all[k], 1.0f) << k;
    // The fade ends with the block in which the gain reaches 0.
    EXPECT_EQ(fadingBlocks, (c.samples + 255) / 256 - 1);
    EXPECT_EQ(fixture.m_manager.GetGain(), 0.0f);
    EXPECT_FALSE(fixture.m_manager.IsActive());
  }
}

TEST(FilterBypassManager, ReversingMidFadeTurnsBackWithoutAJump)
{
  CBypassFixture fixture(44100.0, 100);
  fixture.Block(1.0f);
  fixture.m_manager.SetBypass(true);
  const std::vector<float> down = fixture.Block(1.0f);
  fixture.m_manager.SetBypass(false);
  const std::vector<float> up = fixture.Block(1.0f);
  EXPECT_NEAR(up[0], down.back(), 0.005f);
  EXPECT_GT(up[99], up[0]);
  fixture.Block(1.0f);
  EXPECT_FALSE(fixture.m_manager.IsFading());
  EXPECT_EQ(fixture.Block(1.0f)[50], 2.0f);
}

TEST(FilterBypassManager, BypassedFilterStillRunsOnSilenceAndInputPasses)
{
  CBypassFixture fixture(44100.0);
  fixture.m_manager.SetBypass(true);
  for (int b = 0; b < 3; ++b)
    fixture.Block(1.0f);
  const int skipped = fixture.m_filter.m_skipped;
  const std::vector<float> out = fixture.Block(0.5f);
  EXPECT_EQ(out[0], 0.5f);
  EXPECT_EQ(out[255], 0.5f);
  EXPECT_EQ(fixture.m_filter.m_skipped, skipped + 256); // tail 0: its silence is skipped
  // Silent input while bypassed: zeros, not the input.
  const std::vector<float> silent = fixture.Block(0.25f, true);
  EXPECT_EQ(silent[10], 0.0f);
}

TEST(FilterBypassManager, SampleRateZeroSwitchesAtOnce)
{
  CBypassFixture fixture(0.0);
  EXPECT_EQ(fixture.m_manager.GetStep(), 0.0f);
  fixture.m_manager.SetBypass(true);
  EXPECT_FALSE(fixture.m_manager.IsFading());
  EXPECT_EQ(fixture.Block(1.0f)[0], 1.0f);
}

TEST(FilterBypassManager, SetSampleRateEndsTheFade)
{
  CBypassFixture fixture(44100.0);
  fixture.m_manager.SetBypass(true);
  fixture.Block(1.0f);
  ASSERT_TRUE(fixture.m_manager.IsFading());
  fixture.m_manager.SetSampleRate(48000.0);
  EXPECT_FALSE(fixture.m_manager.IsFading());
  EXPECT_EQ(fixture.m_manager.GetGain(), 0.0f);
  fixture.m_manager.SetFadeTime(10.0f);
  EXPECT_NEAR(fixture.m_manager.GetStep(), -1.0f / 480.0f, 1e-7f);
}

TEST(FilterBypassManager, CopyKeepsStateWithItsOwnBuffers)
{
  auto original = std::make_unique<CBypassFixture>(44100.0);
  original->m_manager.SetBypass(true);
  original->Block(1.0f);
  ASSERT_TRUE(original->m_manager.IsFading());
  CBypassFixture copy(44100.0, original->m_manager);
  EXPECT_EQ(copy.m_manager.GetGain(), original->m_manager.GetGain());
  EXPECT_EQ(copy.m_manager.GetStep(), original->m_manager.GetStep());
  EXPECT_FALSE(copy.m_manager.IsActive());

  // Both go on with the same fade; the copy still works once the original and its buffers are gone.
  const std::vector<float> expected = original->Block(1.0f);
  original.reset();
  EXPECT_EQ(copy.Block(1.0f), expected);
}

} // namespace
