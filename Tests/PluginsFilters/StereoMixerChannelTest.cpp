/*
 * Drives a stereo mixer channel with known samples and compares its audio, meters, curves and
 * published lists with values worked out by hand; two tests do the same for a peak envelope
 * follower on its own. The fixture sets a sample rate first, because parameter values given before
 * that are ignored. A test then sets the four values, processes a block and, for meters and
 * curves, calls UpdateOutputs before reading them. Times are counted in samples at 44100 Hz unless
 * a test changes the rate.
 */
#include "PluginsFilters/StereoMixerChannel.h"

#include "MixerTestSupport.h"
#include "Zentu/Audio/DSP/PeakEnvelopeFollower.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

namespace {

using PluginsFilters::CStereoMixerChannel;
using namespace ZentuTest;
namespace DSP = Zentu::Audio::DSP;
using Zentu::DataModel::Objects::IConstParamInfo;

constexpr double kRate = 44100.0;

// ToText hands over an array that has to be released with delete[], so the text is copied first.
// The pointer starts as null, and a null after the call becomes an empty string, since building a
// std::string from null is undefined.
std::string Text(const IConstParamInfo& info, float value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(value, text);
  std::string result = text != nullptr ? text : "";
  delete[] text;
  return result;
}

// A channel with a sample rate and its parameter defaults.
struct CChannelFixture : public ::testing::Test
{
  CChannelFixture()
  {
    bool reset = true;
    channel.SetSampleRate(kRate, reset);
  }

  // The order must be that of the published inputs: Gain, Spread, Pan, Reset Max. Leaving out
  // resetMax passes 0, which after an earlier 1 counts as a change and clears the maximum.
  void Set(float gain, float spread, float pan, float resetMax = 0.0f)
  {
    channel.SetParameters(Values({gain, spread, pan, resetMax}));
  }

  // Runs n samples of a constant frame and updates the outputs.
  void Run(int n, float l, float r)
  {
    CStereoBlock block(n);
    block.FillIn([&](int c, int) { return c == 0 ? l : r; });
    channel.Process(block.Data());
    channel.UpdateOutputs();
  }

  float Output(int index) { return channel.GetOutputParamsValues().GetValue(index); }

  CStereoMixerChannel channel;
};

TEST(StereoMixerChannelInfo, ParametersOutputsAndCurvesAsPublished)
{
  CStereoMixerChannel channel;
  struct CRow
  {
    const char* name;
    int type;
    float min, max;
    const char* unit;
  };
  const CRow inputs[] = {{"Gain", 2, -60, 60, "dB"},
                         {"Spread", 2, -100, 100, "%"},
                         {"Pan", 2, -100, 100, "%"},
                         {"Reset Max", 3, 0, 1, ""}};
  const auto& in = channel.GetInputParamInfos();
  ASSERT_EQ(in.GetCount(), 4);
  for (int i = 0; i < 4; ++i)
  {
    const IConstParamInfo& info = *in.Get(i);
    SCOPED_TRACE(inputs[i].name);
    EXPECT_STREQ(info.GetName(), inputs[i].name);
    EXPECT_EQ(info.GetType(), inputs[i].type);
    EXPECT_EQ(info.GetMin(), inputs[i].min);
    EXPECT_EQ(info.GetMax(), inputs[i].max);
    EXPECT_EQ(info.GetDefault(), 0.0f);
    EXPECT_STREQ(info.GetUnit(), inputs[i].unit);
    EXPECT_STREQ(info.GetComment(), "");
  }
  EXPECT_EQ(Text(*in.Get(0), 6.0f), "+6.0");
  // -35.25 lies exactly between two one-digit results; the expected -35.2 is the tie going to the
  // even digit, where rounding away from zero would give -35.3.
  EXPECT_EQ(Text(*in.Get(2), -35.25f), "-35.2");

  const CRow outputs[] = {{"Peak(L)", 2, -60, 0, "dB"},      {"Peak Hold(L)", 2, -60, 0, "dB"},
                          {"Max Peak(L)", 2, -60, 10, "dB"}, {"Peak(R)", 2, -60, 0, "dB"},
                          {"Peak Hold(R)", 2, -60, 0, "dB"}, {"Max Peak(R)", 2, -60, 10, "dB"}};
  const auto& out = channel.GetOutputParamInfos();
  ASSERT_EQ(out.GetCount(), 6);
  for (int i = 0; i < 6; ++i)
  {
    const IConstParamInfo& info = *out.Get(i);
    SCOPED_TRACE(outputs[i].name);
    EXPECT_STREQ(info.GetName(), outputs[i].name);
    EXPECT_EQ(info.GetMin(), outputs[i].min);
    EXPECT_EQ(info.GetMax(), outputs[i].max);
    EXPECT_STREQ(info.GetUnit(), outputs[i].unit);
    EXPECT_EQ(Text(info, -3.0f), "-3.0");
  }
  EXPECT_EQ(channel.GetOutputParamsValues().GetCount(), 6);

  const char* curves[] = {"Frequency Response (Gain)", "Frequency Response (Gain) 1", "Frequency Response (Gain) 2"};
  const auto& curveInfos = channel.GetCurveInfos();
  ASSERT_EQ(curveInfos.GetCount(), 3);
  ASSERT_EQ(channel.GetOutputCurves().GetCount(), 3);
  ASSERT_EQ(channel.GetOutputCurvesDirty().GetCount(), 3);
  for (int i = 0; i < 3; ++i)
  {
    const auto& info = *curveInfos.Get(i);
    EXPECT_STREQ(info.GetName(), curves[i]);
    EXPECT_STREQ(info.GetXInfo().GetName(), "Frequency");
    EXPECT_EQ(info.GetXInfo().GetMin(), 20.0f);
    EXPECT_EQ(info.GetXInfo().GetMax(), 22000.0f);
    EXPECT_STREQ(info.GetXInfo().GetUnit(), "Hz");
    EXPECT_STREQ(info.GetYInfo().GetName(), "Gain");
    // The curve holds linear factors although its unit is dB: 0.001 to 1000 is -60 to +60 dB, the
    // range of the Gain parameter, and the default 1 is 0 dB.
    EXPECT_EQ(info.GetYInfo().GetMin(), 0.001f);
    EXPECT_EQ(info.GetYInfo().GetMax(), 1000.0f);
    EXPECT_EQ(info.GetYInfo().GetDefault(), 1.0f);
    EXPECT_STREQ(info.GetYInfo().GetUnit(), "dB");
  }

  EXPECT_EQ(channel.GetProcessInfo().GetInputs().GetCount(), 2);
  EXPECT_EQ(channel.GetProcessInfo().GetOutputs().GetCount(), 2);
  EXPECT_STREQ(channel.GetProductInfo().GetVersion(), "1");
  EXPECT_STREQ(channel.GetProductInfo().GetComment(), "");
  EXPECT_EQ(channel.GetOutputDataSync(), nullptr);
}

TEST(PeakEnvelopeFollower, TimesCoefficientsAndTail)
{
  Zentu::Audio::DSP::Algorithm::TPeakEnvelopeFollower<float> follower;
  EXPECT_EQ(follower.GetChannelCount(), 2);
  follower.SetTimes(10, 100.7f);
  EXPECT_EQ(follower.GetHoldSamples(), 10);
  EXPECT_EQ(follower.GetReleaseSamples(), 100);
  // The coefficient is the factor per sample that falls to one tenth, 20 dB, over the release
  // time. It uses the full 100.7 although GetReleaseSamples reports 100.
  EXPECT_FLOAT_EQ(follower.GetReleaseCoefficient(), static_cast<float>(std::exp(-std::log(10.0) / 100.7)));
  EXPECT_EQ(follower.GetAttackCoefficient(), 0.0f);
  // 70 dB at 20 dB per release time is 3.5 releases; with the whole 100 samples that is 350, plus
  // the 10 held. Using 100.7 would give 352.
  EXPECT_EQ(follower.GetTailLength(), 10 + 350);
  follower.SetTimes(0, 0.0f);
  EXPECT_EQ(follower.GetReleaseCoefficient(), 0.0f);

  // Instant attack, hold, then release towards the input; denormals end at 0.
  follower.SetTimes(2, 10.0f);
  const float one[2] = {1.0f, -0.5f};
  const float zero[2] = {0.0f, 0.0f};
  follower.Process(one);
  EXPECT_EQ(follower.GetEnvelope(0), 1.0f);
  EXPECT_EQ(follower.GetEnvelope(1), 0.5f);
  follower.Process(zero);
  follower.Process(zero);
  // Two zero samples use up the hold of 2, so the third is the first to be multiplied by the
  // coefficient, about 0.794 for a release of 10.
  EXPECT_EQ(follower.GetEnvelope(0), 1.0f);
  follower.Process(zero);
  EXPECT_FLOAT_EQ(follower.GetEnvelope(0), follower.GetReleaseCoefficient());
  for (int i = 0; i < 2000; ++i)
    follower.Process(zero);
  // 2000 samples at 10 per decade are 200 decades, far below the smallest float, so exactly 0 is
  // expected and not a tiny remainder.
  EXPECT_EQ(follower.GetEnvelope(0), 0.0f);
  EXPECT_EQ(follower.GetEnvelope(1), 0.0f);
}

// One bad sample must not stay in the envelope: NaN counts as 0 and an infinity as the largest
// float, from which a normal release is still possible, while infinity times a coefficient would
// stay infinite.
TEST(PeakEnvelopeFollower, NonFiniteSamplesDoNotPoisonTheEnvelope)
{
  Zentu::Audio::DSP::Algorithm::TMemPeakEnvelopeFollower<float> follower;
  follower.SetTimes(0, 100.0f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float bad[2] = {nan, -inf};
  follower.Process(bad);
  follower.UpdateMemory(0);
  follower.UpdateMemory(1);
  EXPECT_EQ(follower.GetEnvelope(0), 0.0f);
  EXPECT_EQ(follower.GetEnvelope(1), std::numeric_limits<float>::max());
  const float half[2] = {0.5f, 0.5f};
  // From about 3.4e38 down to within 1e-5 of 0.5 is roughly 43 decades, at 100 samples each about
  // 4400 samples, so 10000 leave ample room.
  for (int i = 0; i < 10000; ++i)
    follower.Process(half);
  EXPECT_EQ(follower.GetEnvelope(0), 0.5f);
  EXPECT_NEAR(follower.GetEnvelope(1), 0.5f, 1e-5f);
  EXPECT_EQ(follower.GetMemory(1), std::numeric_limits<float>::max());
  follower.ClearMemory();
  EXPECT_EQ(follower.GetMemory(1), 0.0f);
}

TEST_F(CChannelFixture, TailLengthIsTheHoldMeterFalling70dB)
{
  // Hold plus fall: 1.5 s are 66150 samples, and 70 dB at 20 dB per 0.8 s (35280 samples) take 3.5
  // times that, 123480; together 189630.
  EXPECT_EQ(channel.GetTailLength(), 189630);
  bool reset = false;
  channel.SetSampleRate(48000.0, reset);
  // The length has to follow the new rate: 1.5 s are now 72000 samples and 0.8 s are 38400.
  EXPECT_EQ(channel.GetTailLength(), 72000 + static_cast<int>(70.0f * 38400.0f * 0.05f));
}

// One row of the level law: settings in parameter units, a constant input pair and the expected
// output pair. The name becomes part of the test name, so it must be unique and made of letters
// and digits.
struct CLawCase
{
  const char* name;
  float gain, spread, pan;
  float l, r;
  float outL, outR;
};

class CChannelLaw : public CChannelFixture, public ::testing::WithParamInterface<CLawCase>
{
};

TEST_P(CChannelLaw, GainSpreadAndPan)
{
  const CLawCase& c = GetParam();
  Set(c.gain, c.spread, c.pan);
  CStereoBlock block(4);
  block.FillIn([&](int ch, int) { return ch == 0 ? c.l : c.r; });
  channel.Process(block.Data());
  for (int j = 0; j < 4; ++j)
  {
    EXPECT_NEAR(block.Out(0, j), c.outL, 1e-6f);
    EXPECT_NEAR(block.Out(1, j), c.outR, 1e-6f);
  }
}

// 10^(6/20), about 1.995; writing 2 would miss the 1e-6 tolerance.
const float k6dB = DbToFactor(6.0f);

INSTANTIATE_TEST_SUITE_P(Laws, CChannelLaw,
                         ::testing::Values(CLawCase{"Unity", 0, 0, 0, 0.3f, -0.7f, 0.3f, -0.7f},
                                           CLawCase{"Plus6dB", 6, 0, 0, 0.25f, 0.5f, 0.25f * k6dB, 0.5f * k6dB},
                                           CLawCase{"Minus60dB", -60, 0, 0, 1.0f, 1.0f, 0.001f, 0.001f},
                                           CLawCase{"MonoSum", 0, -100, 0, 0.3f, -0.7f, -0.2f, -0.2f},
                                           CLawCase{"SideOnly", 0, 100, 0, 0.3f, -0.7f, 0.5f, -0.5f},
                                           CLawCase{"HalfSpread", 0, -50, 0, 0.4f, 0.0f, 0.4f / 1.5f, 0.2f / 1.5f},
                                           CLawCase{"PanRight", 0, 0, 100, 0.3f, -0.7f, 0.0f, -0.7f},
                                           CLawCase{"PanLeft", 0, 0, -100, 0.3f, -0.7f, 0.3f, 0.0f},
                                           CLawCase{"PanHalfRight", 0, 0, 50, 0.3f, 0.6f, 0.1f, 0.6f},
                                           CLawCase{"SpreadPanGain", 6, -100, 100, 0.3f, 0.1f, 0.0f, 0.2f * k6dB}),
                         [](const ::testing::TestParamInfo<CLawCase>& info) { return std::string(info.param.name); });

TEST_F(CChannelFixture, StridedAndInPlaceStreams)
{
  Set(6, 0, 0);
  float interleaved[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  DSP::CAudioStream streams[2] = {DSP::CAudioStream(interleaved, 8, 2, 0), DSP::CAudioStream(interleaved, 7, 2, 1)};
  DSP::CAudioStreams io(streams, 2);
  DSP::CProcessData data;
  data.inputs = &io;
  data.outputs = &io;
  data.sampleCount = 4;
  channel.Process(data);
  for (int i = 0; i < 8; ++i)
    EXPECT_FLOAT_EQ(interleaved[i], 0.1f * static_cast<float>(i + 1) * k6dB);

  // A silent output stream cannot be written; the other one still is.
  DSP::CEmptyStream silent(4);
  float right[4] = {};
  DSP::CAudioStream rightStream(right, 4);
  struct CMixedOutputs : DSP::IAudioStreams
  {
    DSP::IAudioStream* streams[2];
    int GetCount() const override { return 2; }
    const DSP::IAudioStream* Get(int i) const override { return streams[i]; }
    DSP::IAudioStream* Get(int i) override { return streams[i]; }
  } outputs;
  outputs.streams[0] = &silent;
  outputs.streams[1] = &rightStream;
  CStereoBlock block(4);
  block.FillIn([](int, int) { return 0.5f; });
  DSP::CProcessData mixed = block.Data();
  mixed.outputs = &outputs;
  channel.Process(mixed);
  EXPECT_FLOAT_EQ(right[3], 0.5f * k6dB);
}

// Passes value sets along with a block: set 0 is the start value, set 1 its step per sample and
// set 2 the step of that step. Sample 0 still has the start values; the first advance comes after
// it.
TEST_F(CChannelFixture, RampsAdvanceStepsBeforeValues)
{
  // Gain from 0 dB up by 0.1 dB per sample; pan from 0 by 1 % per sample.
  auto ramp = Variations({{0, 0, 0, 0}, {0.1f, 0, 1, 0}});
  CStereoBlock block(50);
  block.FillIn([](int, int) { return 1.0f; });
  channel.Process(block.Data(&ramp));
  for (int j = 0; j < 50; ++j)
  {
    const double gain = std::pow(10.0, 0.005 * j);
    const double pan = 0.01 * j;
    const double g = gain / (1.0 + pan);
    EXPECT_NEAR(block.Out(0, j), (1.0 - pan) * g, 1e-4 * gain) << j;
    EXPECT_NEAR(block.Out(1, j), (1.0 + pan) * g, 1e-4 * gain) << j;
  }
  // The state has advanced past the last sample, 50 steps and not 49, so a following block can
  // carry on from there.
  EXPECT_NEAR(channel.GetGainFactor(), std::pow(10.0, 0.005 * 50), 1e-4);
  EXPECT_NEAR(channel.GetPanFactor(), 0.5, 1e-5);

  // A second-order ramp: the step itself grows by 0.02 dB per sample.
  auto curve = Variations({{0, 0, 0, 0}, {0, 0, 0, 0}, {0.02f, 0, 0, 0}});
  CStereoBlock second(20);
  second.FillIn([](int, int) { return 1.0f; });
  channel.Process(second.Data(&curve));
  for (int j = 0; j < 20; ++j)
  {
    // The step grows first and is then added: 0.02 dB at j = 1, 0.02 + 0.04 = 0.06 at j = 2, which
    // is 0.02 * j(j+1)/2. Adding before growing would give j(j-1)/2, still 0 dB at j = 1.
    const double dB = 0.02 * j * (j + 1) / 2.0;
    EXPECT_NEAR(second.Out(0, j), std::pow(10.0, 0.05 * dB), 1e-4) << j;
  }

  // Without value sets the values of the last SetParameters hold for the whole block.
  Set(-6, 0, 0);
  CStereoBlock flat(30);
  flat.FillIn([](int, int) { return 1.0f; });
  channel.Process(flat.Data());
  for (int j = 0; j < 30; ++j)
    EXPECT_FLOAT_EQ(flat.Out(0, j), DbToFactor(-6.0f));
}

TEST_F(CChannelFixture, ValueSetsOfTheWrongSizeAndMissingStreamsAreIgnored)
{
  Set(6, -50, 20);
  // Four values are expected, so three or five are refused as a whole; taking the first ones would
  // set gain, spread and pan to 0.
  channel.SetParameters(Values({0, 0, 0}));
  channel.SetParameters(Values({0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(channel.GetGainFactor(), k6dB);
  EXPECT_FLOAT_EQ(channel.GetSpreadFactor(), -0.5f);
  EXPECT_FLOAT_EQ(channel.GetPanFactor(), 0.2f);

  // Before a sample rate the values are not taken.
  CStereoMixerChannel fresh;
  fresh.SetParameters(Values({6, 0, 0, 0}));
  EXPECT_EQ(fresh.GetGainFactor(), 1.0f);

  // One input stream: the outputs stay untouched.
  CStereoBlock block(8);
  block.FillIn([](int, int) { return 1.0f; });
  block.FillOut(7.0f);
  DSP::CProcessData data = block.Data();
  DSP::CAudioStream single(block.InVector(0).data(), 8);
  DSP::CAudioStreams one(&single, 1);
  data.inputs = &one;
  channel.Process(data);
  EXPECT_EQ(block.Out(0, 7), 7.0f);
  EXPECT_EQ(block.Out(1, 0), 7.0f);
}

// The clear is tied to a change of the value, not to the value 1, and shows right after
// SetParameters, before any further audio.
TEST_F(CChannelFixture, ResetMaxClearsOnEveryChange)
{
  Run(100, 0.5f, 0.25f);
  ASSERT_EQ(channel.GetMaxPeak(0), 0.5f);
  ASSERT_EQ(channel.GetMaxPeak(1), 0.25f);
  Set(0, 0, 0, 1); // 0 -> 1 clears
  EXPECT_EQ(channel.GetMaxPeak(0), 0.0f);
  Run(100, 0.5f, 0.25f);
  Set(0, 0, 0, 1); // staying at 1 keeps the maximum
  EXPECT_EQ(channel.GetMaxPeak(0), 0.5f);
  Set(0, 0, 0, 0); // 1 -> 0 clears again
  EXPECT_EQ(channel.GetMaxPeak(0), 0.0f);
  EXPECT_EQ(channel.GetMaxPeak(1), 0.0f);
}

TEST_F(CChannelFixture, FullScaleSquareMeters)
{
  struct CCase
  {
    float gain;
    float maxPeak;
  } cases[] = {{0, 0}, {6, 6}, {12, 10}};
  for (const CCase& c : cases)
  {
    SCOPED_TRACE(c.gain);
    // Two calls, so that the value changes whatever it was before and ends at 0; the maximum of
    // the previous case is gone.
    Set(c.gain, 0, 0, 1);
    Set(c.gain, 0, 0, 0);
    CStereoBlock block(4410);
    block.FillIn([](int, int j) { return (j / 50) % 2 == 0 ? 1.0f : -1.0f; });
    channel.Process(block.Data());
    channel.UpdateOutputs();
    for (int base : {CStereoMixerChannel::OutputPeakL, CStereoMixerChannel::OutputPeakR})
    {
      // Gains of 6 and 12 dB lie above the 0 dB top of these two meters and are clamped there; Max
      // Peak shows the 6, and the 12 as its own limit of 10.
      EXPECT_NEAR(Output(base), 0.0f, 0.01f);
      EXPECT_NEAR(Output(base + 1), 0.0f, 0.01f);
      EXPECT_NEAR(Output(base + 2), c.maxPeak, 0.02f);
    }
  }
}

TEST_F(CChannelFixture, MetersHoldAndFallAfterAPeak)
{
  Run(1, 1.0f, 1.0f);
  const int rate = static_cast<int>(kRate);
  // The peak meter falls 20 dB per 0.6 s from the first silent sample.
  Run(rate * 3 / 10, 0.0f, 0.0f);
  EXPECT_NEAR(Output(CStereoMixerChannel::OutputPeakL), -10.0f, 0.05f);
  EXPECT_NEAR(Output(CStereoMixerChannel::OutputPeakHoldL), 0.0f, 1e-4f);
  Run(rate * 3 / 10, 0.0f, 0.0f);
  EXPECT_NEAR(Output(CStereoMixerChannel::OutputPeakL), -20.0f, 0.05f);
  // The hold meter holds 1.5 s after the peak envelope's last rise, then falls 20 dB per 0.8 s.
  Run(rate * 9 / 10 - 2, 0.0f, 0.0f);
  // Silent samples so far: 13230 + 13230 + 39690 - 2 = 66148, two short of the 66150 of the hold.
  EXPECT_NEAR(Output(CStereoMixerChannel::OutputPeakHoldR), 0.0f, 1e-4f);
  // Adds the 2 samples left out before, so exactly 35280 samples of release follow the end of the
  // hold.
  Run(rate * 8 / 10 + 2, 0.0f, 0.0f);
  EXPECT_NEAR(Output(CStereoMixerChannel::OutputPeakHoldR), -20.0f, 0.05f);
  EXPECT_NEAR(Output(CStereoMixerChannel::OutputMaxPeakR), 0.0f, 1e-4f);
  // Both stop at -60 dB.
  Run(rate * 5, 0.0f, 0.0f);
  EXPECT_EQ(Output(CStereoMixerChannel::OutputPeakL), -60.0f);
  EXPECT_EQ(Output(CStereoMixerChannel::OutputPeakHoldL), -60.0f);
}

TEST_F(CChannelFixture, CurvesFollowGainAndPanWithDirtyFlags)
{
  auto& dirty = channel.GetOutputCurvesDirty();
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_TRUE(dirty.Get(i)->IsDirty()); // from 0 to the defaults at the sample rate
    dirty.Get(i)->ClearDirty();
  }
  const auto& curves = channel.GetOutputCurves();
  EXPECT_EQ(curves.GetValue(0).Evaluate(1000.0f), 1.0f);

  Set(6, 0, 50);
  channel.UpdateOutputs();
  EXPECT_FLOAT_EQ(curves.GetValue(0).Evaluate(100.0f), k6dB);
  // Curve 1 is the left and curve 2 the right channel, gain times pan law: (1 - 0.5) / 1.5 and (1
  // + 0.5) / 1.5 = 1. Curve 0 is the gain alone.
  EXPECT_FLOAT_EQ(curves.GetValue(1).Evaluate(100.0f), 0.5f * k6dB / 1.5f);
  EXPECT_FLOAT_EQ(curves.GetValue(2).Evaluate(100.0f), k6dB);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(dirty.Get(i)->IsDirty());
  for (int i = 0; i < 3; ++i)
    dirty.Get(i)->ClearDirty();

  // A spread change moves no curve.
  Set(6, -100, 50);
  channel.UpdateOutputs();
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(dirty.Get(i)->IsDirty());
}

TEST_F(CChannelFixture, CloneKeepsSettingsAndMetersButRestartsCurves)
{
  Set(6, -50, 20, 1);
  Run(200, 0.5f, 0.25f);
  std::unique_ptr<DSP::IFilter> copy(channel.Clone());
  auto& clone = dynamic_cast<CStereoMixerChannel&>(*copy);
  EXPECT_FLOAT_EQ(clone.GetGainFactor(), k6dB);
  EXPECT_FLOAT_EQ(clone.GetSpreadFactor(), -0.5f);
  EXPECT_FLOAT_EQ(clone.GetPanFactor(), 0.2f);
  EXPECT_EQ(clone.GetEffectiveGain(), channel.GetEffectiveGain());
  EXPECT_EQ(clone.GetMaxPeak(0), channel.GetMaxPeak(0));
  EXPECT_EQ(clone.GetPeakEnvelope(1), channel.GetPeakEnvelope(1));
  EXPECT_EQ(clone.GetTailLength(), channel.GetTailLength());
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(clone.GetOutputParamsValues().GetValue(i), channel.GetOutputParamsValues().GetValue(i));
  // Own curves, starting at 0 until the clone's first update.
  EXPECT_NE(&clone.GetOutputCurves().GetValue(0), &channel.GetOutputCurves().GetValue(0));
  EXPECT_EQ(clone.GetOutputCurves().GetValue(0).Evaluate(50.0f), 0.0f);
  clone.UpdateOutputs();
  EXPECT_FLOAT_EQ(clone.GetOutputCurves().GetValue(0).Evaluate(50.0f), k6dB);

  // Same audio from the clone as from the source.
  CStereoBlock a(16), b(16);
  // The signal varies over time and between channels so that a differing setting would show; the
  // results are compared without tolerance.
  a.FillIn([](int c, int j) { return 0.05f * static_cast<float>(j) - 0.3f * static_cast<float>(c); });
  b.FillIn([](int c, int j) { return 0.05f * static_cast<float>(j) - 0.3f * static_cast<float>(c); });
  channel.Process(a.Data());
  clone.Process(b.Data());
  EXPECT_EQ(a.OutVector(0), b.OutVector(0));
  EXPECT_EQ(a.OutVector(1), b.OutVector(1));
}

// Setting the same rate again, with the flag false, still zeroes both envelopes; the maximum
// survives, as it has its own clear through Reset Max.
TEST_F(CChannelFixture, ResetDropsEnvelopesButKeepsTheMaximum)
{
  Run(100, 0.5f, 0.5f);
  bool reset = false;
  channel.SetSampleRate(kRate, reset);
  EXPECT_EQ(channel.GetPeakEnvelope(0), 0.0f);
  EXPECT_EQ(channel.GetHoldEnvelope(1), 0.0f);
  EXPECT_EQ(channel.GetMaxPeak(0), 0.5f);
}

TEST_F(CChannelFixture, SilencePlaysTheMetersOut)
{
  Run(100, 1.0f, 1.0f);
  CStereoBlock block(4096);
  int blocks = 0;
  // ProcessSilence returns true while some tail is left at the start of the block. 189630 / 4096
  // is about 46.3, so 47 blocks succeed, the last one partly used, and the 48th call ends the
  // loop.
  while (channel.ProcessSilence(block.Data()))
    ++blocks;
  EXPECT_EQ(blocks, (189630 + 4095) / 4096);
  channel.UpdateOutputs();
  EXPECT_EQ(Output(CStereoMixerChannel::OutputPeakHoldL), -60.0f);
}

} // namespace
