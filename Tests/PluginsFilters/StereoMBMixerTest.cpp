/*
 * Checks a stereo mixer built from a multiband core, a master channel and an analyser, both as the
 * host sees it and by the samples it puts out. The tests share a fixture that holds a mixer at
 * 44100 Hz and one value per host parameter. A test edits those values by index, calls Apply to
 * send the whole set, then processes a block and reads the output, the meters or the state of the
 * parts. Host indices run through the core first, then the master, then the analyser, and the
 * constants below depend on that order.
 */
#include "PluginsFilters/StereoMBMixer.h"

#include "MixerTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using PluginsFilters::CStereoMBMixer;
using PluginsFilters::CStereoMixerChannel;
using namespace ZentuTest;
namespace DSP = Zentu::Audio::DSP;

// The core takes indices 0 to 35, so the master's three parameters sit at 36 to 38 and the
// analyser's at 39. A change in the core's parameter count moves all of these.
constexpr int kCoreParams = 4 * 9;
constexpr int kMasterGain = kCoreParams;
constexpr int kMasterSpread = kCoreParams + 1;
constexpr int kMasterResetMax = kCoreParams + 2;
constexpr int kAnalysis = kCoreParams + 3;

// GoogleTest constructs a new fixture for each test, so parameter edits, meters and peaks do not
// carry over from one test to the next.
struct CMixerFixture : public ::testing::Test
{
  CMixerFixture()
  {
    bool reset = true;
    mixer.SetSampleRate(44100.0, reset);
    const auto& infos = mixer.GetInputParamInfos();
    for (int i = 0; i < infos.GetCount(); ++i)
      values.push_back(infos.Get(i)->GetDefault());
  }

  // Sends the complete set, untouched entries at their defaults. Edits to values have no effect on
  // the mixer until this is called.
  void Apply()
  {
    DSP::CParamsValues set(static_cast<int>(values.size()));
    for (int i = 0; i < set.GetCount(); ++i)
      set.SetValue(i, values[static_cast<size_t>(i)]);
    mixer.SetParameters(set);
  }

  CStereoMBMixer mixer;
  // Indexed like the host's parameter list and filled with its defaults, so its size follows the
  // list.
  std::vector<float> values;
};

TEST_F(CMixerFixture, ExposesCoreMasterAndAnalyserInHostOrder)
{
  const auto& in = mixer.GetInputParamInfos();
  ASSERT_EQ(in.GetCount(), kCoreParams + 4);
  for (int i = 0; i < kCoreParams; ++i)
    EXPECT_STREQ(in.Get(i)->GetName(), mixer.GetCore().GetInputParamInfos().Get(i)->GetName());
  EXPECT_STREQ(in.Get(kMasterGain)->GetName(), "Gain");
  EXPECT_EQ(in.Get(kMasterGain)->GetMax(), 60.0f);
  const auto& spread = *in.Get(kMasterSpread);
  EXPECT_STREQ(spread.GetName(), "Spread");
  EXPECT_EQ(spread.GetType(), 2);
  EXPECT_EQ(spread.GetMin(), -100.0f);
  EXPECT_EQ(spread.GetMax(), 0.0f); // the master only narrows the image
  EXPECT_EQ(spread.GetDefault(), 0.0f);
  EXPECT_STREQ(spread.GetUnit(), "%");
  EXPECT_STREQ(spread.GetComment(), "");
  EXPECT_STREQ(in.Get(kMasterResetMax)->GetName(), "Reset Max");
  EXPECT_STREQ(in.Get(kAnalysis)->GetName(), "Analysis");

  const auto& out = mixer.GetOutputParamInfos();
  // Four bands with six meters each fill 0 to 23, and the master's six follow at 24 to 29.
  ASSERT_EQ(out.GetCount(), 4 * 6 + 6);
  EXPECT_STREQ(out.Get(0)->GetName(), "Band 1 Peak(L)");
  EXPECT_STREQ(out.Get(24)->GetName(), "Peak(L)");
  EXPECT_STREQ(out.Get(29)->GetName(), "Max Peak(R)");
  EXPECT_EQ(mixer.GetOutputParamsValues().GetCount(), 30);

  const auto& curves = mixer.GetCurveInfos();
  // Five curves come first, then two taken from the analyser: its own curves 0 and 2, which the
  // host sees at 5 and 6.
  ASSERT_EQ(curves.GetCount(), 5 + 2);
  EXPECT_STREQ(curves.Get(0)->GetName(), "Frequency Response (Gain)");
  EXPECT_STREQ(curves.Get(5)->GetName(), mixer.GetAnalyzer().GetCurveInfos().Get(0)->GetName());
  EXPECT_STREQ(curves.Get(6)->GetName(), mixer.GetAnalyzer().GetCurveInfos().Get(2)->GetName());
  EXPECT_EQ(mixer.GetOutputCurves().GetCount(), 7);

  EXPECT_STREQ(mixer.GetProductInfo().GetVersion(), "1.0");
}

TEST_F(CMixerFixture, CoreThenMasterOnTheSignal)
{
  values[0] = 1.0f; // one band: the core passes the input
  values[4] = 6.0f; // band 1 gain
  values[kMasterGain] = -12.0f;
  values[kMasterSpread] = -100.0f;
  Apply();
  CStereoBlock block(512);
  // The channels differ on purpose, a ramp from 0 to 0.099 on the left and a constant on the
  // right, so that an output equal on both sides can only come from the spread.
  block.FillIn([](int c, int j) { return c == 0 ? 0.001f * static_cast<float>(j % 100) : -0.25f; });
  mixer.Process(block.Data());
  const float gain = DbToFactor(6.0f) * DbToFactor(-12.0f);
  for (int j = 0; j < 512; ++j)
  {
    // Spread at -100 % leaves the average of both sides, and the gains multiply to -6 dB, about
    // 0.501. At j = 50 that is (0.05 - 0.25) / 2 * 0.501, or about -0.050. The check starts at
    // sample 0, so the gains must hold from the start of the block.
    const float mono = (block.In(0, j) + block.In(1, j)) / 2.0f * gain;
    EXPECT_NEAR(block.Out(0, j), mono, 1e-6f);
    EXPECT_NEAR(block.Out(1, j), mono, 1e-6f);
  }
  // Refreshes the meter values read below. The right input peaks at 0.25, while the average is
  // largest where the ramp is 0, at 0.125. Half the level is -6.0206 dB, which adds to the
  // master's -12 dB.
  mixer.UpdateOutputs();
  // Master meters follow the core's meters.
  EXPECT_NEAR(mixer.GetOutputParamsValues().GetValue(24 + CStereoMixerChannel::OutputMaxPeakR),
              mixer.GetOutputParamsValues().GetValue(CStereoMixerChannel::OutputMaxPeakR) - 12.0f - 6.0206f, 0.05f);
}

TEST_F(CMixerFixture, CloneKeepsTheBandsButStartsTheMasterAfresh)
{
  values[9 + 2] = 1.0f; // mute band 2
  values[4] = 3.0f;
  values[kMasterGain] = 9.0f;
  Apply();
  CStereoBlock block(256);
  block.FillIn([](int, int) { return 0.5f; });
  mixer.Process(block.Data());
  // Makes sure the original has a peak to lose; without it the clone's zero peak below would prove
  // nothing.
  ASSERT_GT(mixer.GetMaster().GetMaxPeak(0), 0.0f);

  std::unique_ptr<DSP::IFilter> copy(mixer.Clone());
  // A cast to a reference throws if Clone returns another type, which fails the test.
  auto& clone = dynamic_cast<CStereoMBMixer&>(*copy);
  EXPECT_TRUE(clone.GetCore().GetMuteFader(1).IsMuted());
  EXPECT_FLOAT_EQ(clone.GetCore().GetBand(0).GetGainFactor(), DbToFactor(3.0f));
  EXPECT_EQ(clone.GetCore().GetActiveBands(), mixer.GetCore().GetActiveBands());
  EXPECT_EQ(clone.GetMaster().GetGainFactor(), 1.0f);
  EXPECT_EQ(clone.GetMaster().GetSpreadFactor(), 0.0f);
  EXPECT_EQ(clone.GetMaster().GetMaxPeak(0), 0.0f);
  EXPECT_EQ(clone.GetInputParamInfos().GetCount(), mixer.GetInputParamInfos().GetCount());
  EXPECT_EQ(clone.GetOutputCurves().GetCount(), 7);
  // Compares addresses: the clone must have curve storage of its own.
  EXPECT_NE(&clone.GetOutputCurves().GetValue(0), &mixer.GetOutputCurves().GetValue(0));
}

TEST_F(CMixerFixture, TailIsTheLongestNotTheSum)
{
  const int core = mixer.GetCore().GetTailLength();
  const int master = mixer.GetMaster().GetTailLength();
  const int analyser = mixer.GetAnalyzer().GetTailLength();
  int longest = core > master ? core : master;
  longest = longest > analyser ? longest : analyser;
  EXPECT_EQ(mixer.GetTailLength(), longest);
  // 189630 samples are 4.3 seconds at 44100 Hz. Core and master have equal tails, so adding them
  // would already give 379260, clearly apart from the longest.
  EXPECT_EQ(core, 189630);
  EXPECT_EQ(master, 189630);
  EXPECT_LT(mixer.GetTailLength(), core + master + analyser);
}

} // namespace
