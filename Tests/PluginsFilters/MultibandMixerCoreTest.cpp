/*
 * Checks the multiband mixer core with stereo mixer channels as its bands: parameter layout, band
 * splitting, fades, silence, meters and response curves. CLayout builds a complete parameter set,
 * the fixture's Apply hands it to the core, and Run sends noise through it. Most expected signals
 * come from crossovers or a second core fed with the same noise. The core keeps filter and fade
 * state between blocks, so such a reference must also see the samples the core has already had.
 * Meters and curves are read after UpdateOutputs, which brings them up to date.
 */
#include "PluginsFilters/MBMixerCore.h"
#include "PluginsFilters/StereoMixerChannel.h"

#include "MixerTestSupport.h"
#include "Zentu/Audio/DSP/ButterworthDesign.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using PluginsFilters::CStereoMixerChannel;
using namespace ZentuTest;
namespace DSP = Zentu::Audio::DSP;
using CCore = PluginsFilters::TMBMixerCore<CStereoMixerChannel>;
using CCrossover = DSP::Algorithm::TButterworthCrossover<float>;

constexpr double kRate = 44100.0;
constexpr int kBands = 4;
// Within a block, offset 0 is the band count (block 0) or a crossover order, 1 to 3 are bypass,
// mute and solo, 4 to 7 belong to the channel, and 8 is a crossover frequency.
constexpr int kQ = 9; // 4 channel values + 5 core values

// The values of a core of four bands, set by meaning.
class CLayout
{
public:
  // Three of the four bands are active, so the third crossover has an order and a frequency but is
  // not in use.
  CLayout() : m_values(kBands * kQ, 0.0f)
  {
    SetBands(3);
    for (int k = 0; k < kBands - 1; ++k)
      SetOrder(k, 4);
    SetFrequency(0, 200.0f);
    SetFrequency(1, 2000.0f);
    SetFrequency(2, 8000.0f);
  }
  CLayout& SetBands(float n) { return Set(0, n); }
  // A crossover's order sits one block after its frequency: crossover 0 has its frequency at index
  // 8 and its order at index 9, crossover 1 at 17 and 18.
  CLayout& SetOrder(int crossover, float order) { return Set((crossover + 1) * kQ, order); }
  CLayout& SetBypass(int band, bool on) { return Set(band * kQ + 1, on ? 1.0f : 0.0f); }
  CLayout& SetMute(int band, bool on) { return Set(band * kQ + 2, on ? 1.0f : 0.0f); }
  CLayout& SetSolo(int band, bool on) { return Set(band * kQ + 3, on ? 1.0f : 0.0f); }
  CLayout& SetGain(int band, float dB) { return Set(band * kQ + 4, dB); }
  CLayout& SetSpread(int band, float percent) { return Set(band * kQ + 5, percent); }
  CLayout& SetFrequency(int crossover, float hz) { return Set(crossover * kQ + 8, hz); }

  DSP::CParamsValues Values() const
  {
    DSP::CParamsValues values(static_cast<int>(m_values.size()));
    for (int i = 0; i < values.GetCount(); ++i)
      values.SetValue(i, m_values[static_cast<size_t>(i)]);
    return values;
  }
  const std::vector<float>& Raw() const { return m_values; }

private:
  CLayout& Set(int index, float value)
  {
    m_values[static_cast<size_t>(index)] = value;
    return *this;
  }
  std::vector<float> m_values;
};

// Converts hertz to radians per sample at kRate; 11025 Hz gives a quarter turn, pi / 2. The
// rounding to float matters to the tests that compare coefficients almost exactly.
float AngleOf(float hz)
{
  return hz * static_cast<float>(2.0 * 3.14159265358979323846 / kRate);
}

// Builds a reference crossover. Both low passes and the all pass get the same order before the
// single Design call computes them for the angle.
void Prepare(CCrossover& crossover, int order, float hz)
{
  for (auto* filter : {&crossover.GetLowPass(), &crossover.GetSecondLowPass(), &crossover.GetAllPass()})
  {
    filter->SetMaxOrder(order);
    filter->SetOrder(order);
  }
  crossover.Design(AngleOf(hz));
}

// The value depends on the arguments alone, so a test can recreate any stretch of the signal for a
// reference by passing the same indices.
float Noise(int channel, int j)
{
  // A deterministic broadband signal.
  unsigned x = static_cast<unsigned>(j) * 2654435761u + static_cast<unsigned>(channel) * 40503u;
  x ^= x >> 13;
  x *= 0x5bd1e995u;
  x ^= x >> 15;
  // The low 16 bits map to the range from -0.5 up to, but not including, 0.5.
  return static_cast<float>(x & 0xFFFF) / 65536.0f - 0.5f;
}

struct CCoreFixture : public ::testing::Test
{
  CCoreFixture() : core(CStereoMixerChannel(), kBands, 8)
  {
    bool reset = true;
    core.SetSampleRate(kRate, reset);
  }

  // The layout is always complete, so any value not set on it goes back to CLayout's default;
  // settings from an earlier Apply do not carry over.
  void Apply(const CLayout& layout) { core.SetParameters(layout.Values()); }

  // Runs n samples of noise through the core; returns the block.
  std::unique_ptr<CStereoBlock> Run(int n, int offset = 0)
  {
    // The block lives on the heap because it can be neither copied nor moved. To continue the
    // signal of earlier runs, offset must be the number of samples already sent.
    std::unique_ptr<CStereoBlock> block(new CStereoBlock(n));
    block->FillIn([offset](int c, int j) { return Noise(c, j + offset); });
    core.Process(block->Data());
    return block;
  }

  // Curve 0 is the total and curve 1 + b belongs to band b.
  float CurveAt(int curve, float hz) { return core.GetOutputCurves().GetValue(curve).Evaluate(hz); }

  CCore core;
};

TEST(MultibandMixerCoreLayout, ParametersOutputsAndCurvesOfAFirstInstance)
{
  CCore core(CStereoMixerChannel(), kBands, 8);
  const auto& in = core.GetInputParamInfos();
  ASSERT_EQ(core.GetBlockSize(), kQ);
  ASSERT_EQ(in.GetCount(), kBands * kQ);
  const char* block0[] = {"Bands",         "Band 1 Bypass", "Band 1 Mute",      "Band 1 Solo",          "Band 1 Gain",
                          "Band 1 Spread", "Band 1 Pan",    "Band 1 Reset Max", "Crossover 1 Frequency"};
  for (int i = 0; i < kQ; ++i)
    EXPECT_STREQ(in.Get(i)->GetName(), block0[i]);
  // The first value of block 0 is the band count; in later blocks the same place holds the order
  // of the crossover below that band.
  EXPECT_STREQ(in.Get(kQ)->GetName(), "Crossover 1 Order");
  EXPECT_STREQ(in.Get(2 * kQ + 4)->GetName(), "Band 3 Gain");
  EXPECT_EQ(in.Get(2 * kQ + 4)->GetMin(), -60.0f);
  EXPECT_STREQ(in.Get(2 * kQ + 4)->GetUnit(), "dB");
  EXPECT_EQ(in.Get(0)->GetMax(), 4.0f);
  EXPECT_EQ(in.Get(kQ)->GetMax(), 8.0f);
  EXPECT_STREQ(in.Get(8)->GetUnit(), "Hz");

  const auto& out = core.GetOutputParamInfos();
  // Each band has six outputs, so the last one of band 4 is at 6 * 3 + 5 = 23.
  ASSERT_EQ(out.GetCount(), kBands * 6);
  EXPECT_STREQ(out.Get(0)->GetName(), "Band 1 Peak(L)");
  EXPECT_STREQ(out.Get(6 * 3 + 5)->GetName(), "Band 4 Max Peak(R)");
  EXPECT_EQ(core.GetOutputParamsValues().GetCount(), kBands * 6);

  ASSERT_EQ(core.GetCurveInfos().GetCount(), 1 + kBands);
  ASSERT_EQ(core.GetOutputCurves().GetCount(), 1 + kBands);
  ASSERT_EQ(core.GetOutputCurvesDirty().GetCount(), 1 + kBands);
  EXPECT_STREQ(core.GetCurveInfos().Get(0)->GetName(), "Frequency Response (Gain)");
  EXPECT_STREQ(core.GetCurveInfos().Get(2)->GetName(), "Band 2 Frequency Response (Gain)");
  EXPECT_STREQ(core.GetCurveInfos().Get(2)->GetXInfo().GetUnit(), "Hz");
  EXPECT_EQ(core.GetFirstPerBandCurve(), 1);

  EXPECT_STREQ(core.GetProductInfo().GetVersion(), "1.0");
  EXPECT_EQ(core.GetProcessInfo().GetInputs().GetCount(), 2);
  EXPECT_EQ(core.GetOutputStrings().GetCount(), 0);
  EXPECT_EQ(core.GetOutputSurfaces().GetCount(), 0);
  EXPECT_EQ(core.GetLegacyPresets().GetCount(), 0);
}

TEST_F(CCoreFixture, DefaultsGiveThreeBandsAtTwoAndTwentyHundredHertz)
{
  // No parameters are applied to this core, so what it reports comes from its defaults.
  CCore three(CStereoMixerChannel(), 3, 8);
  bool reset = true;
  three.SetSampleRate(kRate, reset);
  EXPECT_EQ(three.GetActiveBands(), 3);
  EXPECT_EQ(three.GetInputParamInfos().Get(8)->GetDefault(), 200.0f);
  EXPECT_EQ(three.GetInputParamInfos().Get(kQ + 8)->GetDefault(), 2000.0f);
  EXPECT_EQ(three.GetBank(0).GetActiveCrossoverCount(), 2);
  // Band 0 leaves at the first crossover and never meets the second, so it takes the second one's
  // all pass to stay in phase with the bands that do.
  EXPECT_EQ(three.GetBank(1).GetActiveAllPassCount(), 1);
}

TEST_F(CCoreFixture, OneBandPassesTheWholeInputThroughBandZero)
{
  // Band 1 is turned down to -60 dB to show that an inactive band has no influence on the output.
  Apply(CLayout().SetBands(1).SetGain(0, 6.0f).SetGain(1, -60.0f));
  auto block = Run(256);
  for (int c = 0; c < 2; ++c)
    for (int j = 0; j < 256; ++j)
      EXPECT_FLOAT_EQ(block->Out(c, j), block->In(c, j) * DbToFactor(6.0f));
  EXPECT_EQ(core.GetBank(0).GetActiveCrossoverCount(), 0);
}

TEST_F(CCoreFixture, BandCountIsKeptWithinOneAndTheBands)
{
  // Not a number must end up as one band, although it fails every range comparison; fractions are
  // cut off, so 2.9 gives 2.
  const float counts[] = {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(), 2.9f, 4.0f, 40.0f};
  const int expected[] = {1, 1, 1, 2, 4, 4};
  for (int i = 0; i < 6; ++i)
  {
    Apply(CLayout().SetBands(counts[i]));
    EXPECT_EQ(core.GetActiveBands(), expected[i]) << counts[i];
  }
}

TEST_F(CCoreFixture, ThreeUntouchedBandsSumToTheCrossoverAllPasses)
{
  Apply(CLayout());
  CCrossover c0, c1;
  Prepare(c0, 4, 200.0f);
  Prepare(c1, 4, 2000.0f);
  const int n = 4096;
  auto block = Run(n);
  double error = 0.0;
  for (int j = 0; j < n; ++j)
  {
    // Low and high part of a crossover add up to its all pass. Band 0 has the second all pass
    // applied separately and bands 1 and 2 form it by their sum, so the total is both all passes
    // in series.
    const float expected = c1.GetAllPass().Process(c0.GetAllPass().Process(block->In(0, j)));
    error = std::max(error, static_cast<double>(std::fabs(block->Out(0, j) - expected)));
  }
  EXPECT_LT(error, 2e-6);

  // Magnitude: a sine at any frequency leaves with its level.
  for (float hz : {50.0f, 200.0f, 700.0f, 2000.0f, 9000.0f})
  {
    // Each frequency starts from a copy, so no sine leaves its ringing behind for the next.
    CCore fresh(core);
    CStereoBlock sine(44100);
    sine.FillIn([hz](int, int j) { return std::sin(2.0f * 3.14159265f * hz * static_cast<float>(j) / 44100.0f); });
    fresh.Process(sine.Data());
    double in = 0.0, out = 0.0;
    // Only the second half second is measured, after the filters have settled. It holds a whole
    // number of periods of each frequency, for example 25 at 50 Hz.
    for (int j = 22050; j < 44100; ++j)
    {
      in += sine.In(1, j) * sine.In(1, j);
      out += sine.Out(1, j) * sine.Out(1, j);
    }
    EXPECT_NEAR(10.0 * std::log10(out / in), 0.0, 0.01) << hz;
  }
}

TEST_F(CCoreFixture, SoloFadesTheOtherBandsOutAndBack)
{
  Apply(CLayout());
  Apply(CLayout().SetSolo(1, true));
  // Solo on band 1 acts on the others in two ways: their filters are switched off and their mute
  // faders close.
  EXPECT_FALSE(core.GetBypassManager(0).IsActive());
  EXPECT_TRUE(core.GetBypassManager(1).IsActive());
  EXPECT_FALSE(core.GetBypassManager(2).IsActive());
  EXPECT_TRUE(core.GetMuteFader(0).IsMuted());
  EXPECT_FALSE(core.GetMuteFader(1).IsMuted());
  EXPECT_TRUE(core.GetMuteFader(2).IsMuted());

  // 10 ms: half way after 220 samples, done after 441.
  Run(220);
  EXPECT_NEAR(core.GetMuteFader(0).GetPosition(), 0.5f, 0.01f);
  EXPECT_TRUE(core.GetMuteFader(2).IsFading());
  // Together with the 220 samples before, this makes 441, the full 10 ms at 44100 Hz. At position
  // 1 a fader is fully muted, at 0 fully open.
  Run(221, 220);
  EXPECT_FALSE(core.GetMuteFader(0).IsFading());
  EXPECT_EQ(core.GetMuteFader(0).GetPosition(), 1.0f);

  // Only band 1 is heard: the low part of the high part of the first crossover.
  CCrossover c0, c1;
  Prepare(c0, 4, 200.0f);
  Prepare(c1, 4, 2000.0f);
  const int n = 44100;
  std::vector<float> expected(static_cast<size_t>(n + 441));
  // The reference starts at sample 0, including the 441 samples the core has used for the fade, so
  // both crossovers carry the same history.
  for (int j = 0; j < n + 441; ++j)
  {
    float low, high, low1, high1;
    c0.Split(Noise(0, j), low, high);
    c1.Split(high, low1, high1);
    expected[static_cast<size_t>(j)] = low1;
  }
  auto block = Run(n, 441);
  // Sample j of this block is sample j + 441 of the noise. Only the end is compared, long after
  // the fade.
  for (int j = n - 100; j < n; ++j)
    EXPECT_NEAR(block->Out(0, j), expected[static_cast<size_t>(j + 441)], 1e-5f) << j;

  Apply(CLayout());
  EXPECT_TRUE(core.GetMuteFader(0).IsFading());
  // One more full fade length brings the faders back to open and the filters back in.
  Run(441);
  EXPECT_EQ(core.GetMuteFader(2).GetPosition(), 0.0f);
  EXPECT_TRUE(core.GetBypassManager(2).IsActive());
  EXPECT_FALSE(core.GetBypassManager(2).IsFading());
}

TEST_F(CCoreFixture, BypassedBandStaysAudibleWithoutItsFilter)
{
  Apply(CLayout().SetGain(1, 12.0f));
  // The gain stays at 12 dB so that the bypass is the only change.
  Apply(CLayout().SetGain(1, 12.0f).SetBypass(1, true));
  EXPECT_TRUE(core.GetBypassManager(1).IsFading());
  EXPECT_FALSE(core.GetMuteFader(1).IsMuted());
  Run(441);
  EXPECT_FALSE(core.GetBypassManager(1).IsFading());

  // Afterwards the sum is the untouched one again.
  CCore reference(CStereoMixerChannel(), kBands, 8);
  // The reference has no gain on any band. It gets the same first 441 samples as the core, so that
  // the crossover states agree when the compared block starts.
  bool reset = true;
  reference.SetSampleRate(kRate, reset);
  reference.SetParameters(CLayout().Values());
  CStereoBlock same(441);
  same.FillIn([](int c, int j) { return Noise(c, j); });
  reference.Process(same.Data());
  auto block = Run(8192, 441);
  CStereoBlock expected(8192);
  expected.FillIn([](int c, int j) { return Noise(c, j + 441); });
  reference.Process(expected.Data());
  // The last 192 samples are compared, well after the bypass fade. A bypassed band must pass its
  // part of the signal at unchanged level, not drop it.
  for (int j = 8000; j < 8192; ++j)
    EXPECT_NEAR(block->Out(0, j), expected.Out(0, j), 1e-5f);
}

TEST_F(CCoreFixture, BlocksWithTooFewStreamsAreLeftAlone)
{
  Apply(CLayout());
  CStereoBlock block(64);
  block.FillIn([](int, int) { return 0.5f; });
  // The value 3 is a marker: any write to the outputs would replace it.
  block.FillOut(3.0f);
  DSP::CAudioStream one(block.InVector(0).data(), 64);
  DSP::CAudioStreams single(&one, 1);
  DSP::CProcessData data = block.Data();
  data.outputs = &single;
  core.Process(data);
  // Taking fresh data restores both outputs, so this time only the inputs are short.
  data = block.Data();
  data.inputs = &single;
  core.Process(data);
  data.inputs = nullptr;
  core.Process(data);
  EXPECT_EQ(block.Out(0, 0), 3.0f);
  EXPECT_EQ(block.Out(1, 63), 3.0f);
  EXPECT_FALSE(core.HadSignal());
}

TEST_F(CCoreFixture, RampedCrossoverIsRedesignedOnOddSamples)
{
  Apply(CLayout());
  // Crossover 0 from 200 Hz up by 10 Hz per sample.
  CLayout start;
  std::vector<float> step(start.Raw().size(), 0.0f);
  // Index 8 is the frequency of crossover 0. Set 0 holds the starting values and set 1 the change
  // per sample.
  step[8] = 10.0f;
  DSP::CDynamicParamsVariations sets(2, static_cast<int>(step.size()));
  for (int i = 0; i < static_cast<int>(step.size()); ++i)
  {
    sets.GetSet(0).SetValue(i, start.Raw()[static_cast<size_t>(i)]);
    sets.GetSet(1).SetValue(i, step[static_cast<size_t>(i)]);
  }
  // An odd and an even length cover both ends: with 7 samples the last redesign is at sample 5
  // after six steps (260 Hz), with 8 it is at sample 7 after eight steps (280 Hz).
  for (int n : {7, 8})
  {
    CStereoBlock block(n);
    block.FillIn([](int c, int j) { return Noise(c, j); });
    core.Process(block.Data(&sets));
    // The last redesign happened after sample n - 1 or n - 2, whichever is odd, with the angle
    // advanced past it.
    const int advanced = (n % 2 == 0) ? n : n - 1;
    float angle = AngleOf(200.0f);
    // The steps are added one at a time because a single multiplication would round differently,
    // and the coefficients are compared to within a few units of double precision.
    for (int j = 0; j < advanced; ++j)
      angle += AngleOf(10.0f);
    CCrossover expected;
    for (auto* filter : {&expected.GetLowPass(), &expected.GetSecondLowPass(), &expected.GetAllPass()})
    {
      filter->SetMaxOrder(4);
      filter->SetOrder(4);
    }
    expected.Design(angle);
    for (int c = 0; c < 2; ++c)
    {
      const auto& lowPass = core.GetBank(c).GetCrossover(0).GetLowPass();
      const auto& allPass = core.GetBank(c).GetCrossover(0).GetAllPass();
      // A low pass of order 4 consists of two second-order sections.
      for (int k = 0; k < 2; ++k)
      {
        EXPECT_DOUBLE_EQ(lowPass.GetSection(k).b1, expected.GetLowPass().GetSection(k).b1) << n;
        EXPECT_DOUBLE_EQ(lowPass.GetSection(k).a2, expected.GetLowPass().GetSection(k).a2) << n;
        EXPECT_DOUBLE_EQ(allPass.GetSection(k).b0, expected.GetAllPass().GetSection(k).b0) << n;
      }
    }
  }
}

TEST_F(CCoreFixture, SilenceRunsTheBandsUntilTheirTailsEndThenOnlyZeroes)
{
  Apply(CLayout());
  Run(4096);
  EXPECT_TRUE(core.HadSignal());
  CStereoBlock silence(8192);
  silence.FillOut(5.0f);
  int blocks = 0;
  // The loop counts the calls that report a remaining tail; the limit of 1000 ends it if the tail
  // never does. The expected count is 1 + 23 + 1 = 25, since 189629 / 8192 rounds down to 23.
  while (core.ProcessSilence(silence.Data()) && blocks < 1000)
    ++blocks;
  // The first silent block still carries the crossovers' ringing into the bands (processed as
  // signal); then the meters' tail of 189630 samples plays out.
  EXPECT_EQ(blocks, 1 + (189630 - 1) / 8192 + 1);
  EXPECT_FALSE(core.HadSignal());
  // The marker is written again to show that the core still clears the outputs once the tail is
  // over and it returns false.
  silence.FillOut(5.0f);
  EXPECT_FALSE(core.ProcessSilence(silence.Data()));
  for (int j = 0; j < 8192; ++j)
    ASSERT_EQ(silence.Out(1, j), 0.0f);
}

TEST_F(CCoreFixture, BadFrequenciesAndOrdersKeepTheOutputFinite)
{
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The frequencies are not a number and far above half the sample rate. Order 99 is held to the
  // maximum of 8, which makes four second-order sections; order -4 becomes 0, which leaves none.
  Apply(CLayout().SetFrequency(0, nan).SetFrequency(1, 1.0e9f).SetOrder(0, 99.0f).SetOrder(1, -4.0f));
  EXPECT_EQ(core.GetBank(0).GetCrossover(0).GetLowPass().GetActiveCount(), 4);
  EXPECT_EQ(core.GetBank(0).GetCrossover(1).GetLowPass().GetActiveCount(), 0);
  auto block = Run(8192);
  for (int j = 0; j < 8192; ++j)
    ASSERT_TRUE(std::isfinite(block->Out(0, j))) << j;
  // Values shorter than the layout are ignored.
  Apply(CLayout().SetBands(2));
  // Ten values are fewer than the 36 of the layout, so the call must leave the two bands as they
  // are.
  DSP::CParamsValues shorter(10);
  core.SetParameters(shorter);
  EXPECT_EQ(core.GetActiveBands(), 2);
}

TEST_F(CCoreFixture, CrossoversKeepTheirFrequenciesAcrossARateChange)
{
  // Order 3 is odd, so the filter has a first-order stage beside its second-order section and both
  // can be checked.
  Apply(CLayout().SetOrder(1, 3));
  bool reset = false;
  core.SetSampleRate(96000.0, reset);
  CCrossover expected;
  for (auto* filter : {&expected.GetLowPass(), &expected.GetSecondLowPass(), &expected.GetAllPass()})
  {
    filter->SetMaxOrder(3);
    filter->SetOrder(3);
  }
  // AngleOf is tied to kRate, so the angle for 96000 Hz is worked out here.
  expected.Design(2000.0f * static_cast<float>(2.0 * 3.14159265358979323846 / 96000.0));
  const auto& designed = core.GetBank(1).GetCrossover(1);
  EXPECT_TRUE(designed.GetLowPass().IsOddStage());
  EXPECT_DOUBLE_EQ(designed.GetLowPass().GetSection(0).b1, expected.GetLowPass().GetSection(0).b1);
  EXPECT_DOUBLE_EQ(designed.GetLowPass().GetFirstOrder().a1, expected.GetLowPass().GetFirstOrder().a1);
  // All pass 0 of a bank is the one band 0 needs for the second crossover, so it must follow that
  // crossover's new design.
  EXPECT_DOUBLE_EQ(core.GetBank(0).GetAllPass(0).GetFirstOrder().b0, expected.GetAllPass().GetFirstOrder().b0);
  core.UpdateOutputs();
  // At its own frequency a Butterworth low pass has a gain of sqrt(0.5), about -3 dB, whatever its
  // order.
  EXPECT_NEAR(core.GetBandResponses().GetCrossoverGain(1).Evaluate(2000.0f), std::sqrt(0.5), 1e-5);
}

TEST_F(CCoreFixture, CopyKeepsSettingsAndDesigns)
{
  Apply(CLayout().SetGain(0, 3.0f).SetSpread(2, -100.0f).SetMute(1, true));
  std::unique_ptr<DSP::IFilter> clone(core.Clone());
  auto& copy = dynamic_cast<CCore&>(*clone);
  EXPECT_EQ(copy.GetActiveBands(), 3);
  EXPECT_TRUE(copy.GetMuteFader(1).IsMuted());
  EXPECT_FLOAT_EQ(copy.GetBand(0).GetGainFactor(), DbToFactor(3.0f));
  EXPECT_NE(copy.GetOutputCurves().GetCount(), 0);
  // The copy must own its curves, or an update of one core would change what a reader of the other
  // sees.
  EXPECT_NE(&copy.GetOutputCurves().GetValue(0), &core.GetOutputCurves().GetValue(0));
  auto a = Run(2048);
  CStereoBlock b(2048);
  b.FillIn([](int c, int j) { return Noise(c, j); });
  copy.Process(b.Data());
  for (int j = 0; j < 2048; ++j)
  {
    // Equality is exact because both cores hold the same state and do the same arithmetic.
    ASSERT_EQ(a->Out(0, j), b.Out(0, j)) << j;
    ASSERT_EQ(a->Out(1, j), b.Out(1, j)) << j;
  }
}

TEST_F(CCoreFixture, MetersOfEveryBandAreGathered)
{
  Apply(CLayout().SetBands(1));
  CStereoBlock block(512);
  // With one band there is no crossover, so the constant levels reach the meters unchanged: 0.5
  // reads about -6.02 dB and 0.25 about -12.04 dB.
  block.FillIn([](int c, int) { return c == 0 ? 0.5f : 0.25f; });
  core.Process(block.Data());
  core.UpdateOutputs();
  const auto& values = core.GetOutputParamsValues();
  EXPECT_NEAR(values.GetValue(CStereoMixerChannel::OutputPeakL), 20.0f * std::log10(0.5f), 0.01f);
  EXPECT_NEAR(values.GetValue(CStereoMixerChannel::OutputMaxPeakR), 20.0f * std::log10(0.25f), 0.01f);
  // Band 1 is inactive and shows the lowest meter value, -60 dB.
  EXPECT_EQ(values.GetValue(6 + CStereoMixerChannel::OutputPeakL), -60.0f);
}

// Curves

TEST_F(CCoreFixture, OneBandCurveIsTheBandFilterCurveInDecibels)
{
  Apply(CLayout().SetBands(1).SetGain(0, 6.0f));
  core.UpdateOutputs();
  for (float hz : {20.0f, 1000.0f, 20000.0f})
  {
    EXPECT_NEAR(CurveAt(0, hz), 6.0f, 1e-4f);
    EXPECT_NEAR(CurveAt(1, hz), 6.0f, 1e-4f);
    EXPECT_EQ(CurveAt(2, hz), -200.0f); // inactive band
  }
}

TEST_F(CCoreFixture, ThreeBandCurvesFollowTheCrossoverShapes)
{
  Apply(CLayout());
  core.UpdateOutputs();
  const auto& responses = core.GetBandResponses();
  ASSERT_EQ(responses.GetBandCount(), kBands);
  EXPECT_NEAR(CurveAt(1, 20.0f), 0.0f, 0.01f);
  // Two equal low passes in series each lose about 3.01 dB at the crossover frequency, which
  // halves the amplitude.
  EXPECT_NEAR(CurveAt(1, 200.0f), -6.0206f, 0.001f);
  for (float hz : {30.0f, 200.0f, 632.0f, 2000.0f, 12000.0f})
  {
    // Single precision, as the curves compute; the dB floor is -200.
    const float g0 = responses.GetCrossoverGain(0).Evaluate(hz);
    const float g1 = responses.GetCrossoverGain(1).Evaluate(hz);
    // The crossover gain g is that of one low pass. Two in series give g * g, and the high part is
    // 1 - g * g. At 200 Hz this puts about 0.5 in band 0, 0.5 in band 1 and almost nothing in band
    // 2.
    const float bands[3] = {g0 * g0, (1.0f - g0 * g0) * (g1 * g1), 1.0f - g1 * g1};
    // The logarithm has no value at zero, so a gain of zero or below goes straight to the floor.
    auto dB = [](float x) { return x > 0.0f ? std::max(20.0 * std::log10(static_cast<double>(x)), -200.0) : -200.0; };
    float sum = 0.0f;
    for (int b = 0; b < 3; ++b)
    {
      EXPECT_NEAR(CurveAt(1 + b, hz), dB(bands[b]), 1e-3) << hz << " band " << b;
      sum += bands[b];
    }
    EXPECT_NEAR(CurveAt(0, hz), dB(sum), 1e-3) << hz;
  }
  EXPECT_NEAR(responses.GetCrossoverGain(1).Evaluate(2000.0f), std::sqrt(0.5), 1e-5);
  // The fourth crossover is not in use: its gain is 0 everywhere.
  EXPECT_EQ(responses.GetCrossoverGain(2).Evaluate(100.0f), 0.0f);
}

TEST_F(CCoreFixture, MuteSinksAndBypassFlattensABandCurve)
{
  Apply(CLayout().SetGain(1, 6.0f));
  core.UpdateOutputs();
  // Curve 2 belongs to band 1, and 700 Hz lies inside its range of 200 to 2000 Hz.
  const float withGain = CurveAt(2, 700.0f);
  Apply(CLayout().SetGain(1, 6.0f).SetBypass(1, true));
  core.UpdateOutputs();
  const float bypassed = CurveAt(2, 700.0f);
  // Bypass removes only the band's own 6 dB; the crossover's shape stays in the curve, so the
  // difference is exactly the gain.
  EXPECT_NEAR(withGain - bypassed, 20.0f * std::log10(DbToFactor(6.0f)), 1e-3f);
  Apply(CLayout().SetGain(1, 6.0f).SetMute(1, true));
  core.UpdateOutputs();
  EXPECT_EQ(CurveAt(2, 700.0f), -200.0f);
  // Solo on band 2 must sink the curve of band 0 in the same way as a mute, while band 2 stays
  // near 0 dB at 10 kHz.
  Apply(CLayout().SetSolo(2, true));
  core.UpdateOutputs();
  EXPECT_EQ(CurveAt(1, 100.0f), -200.0f);
  EXPECT_GT(CurveAt(3, 10000.0f), -1.0f);
}

TEST_F(CCoreFixture, CurveDirtyFlagsFollowChanges)
{
  auto& flags = core.GetOutputCurvesDirty();
  // The first update marks all the curves. The flags are then cleared by hand, so that later
  // updates show only new changes.
  core.UpdateOutputs();
  for (int c = 0; c < flags.GetCount(); ++c)
  {
    EXPECT_TRUE(flags.Get(c)->IsDirty());
    flags.Get(c)->ClearDirty();
  }
  // Nothing changed: no flag.
  core.UpdateOutputs();
  for (int c = 0; c < flags.GetCount(); ++c)
    EXPECT_FALSE(flags.Get(c)->IsDirty());

  // A band filter's own curve change alone marks its band curve and the total.
  core.GetBand(2).SetParameters(Values({6, 0, 0, 0}));
  core.UpdateOutputs();
  EXPECT_TRUE(flags.Get(0)->IsDirty());
  EXPECT_TRUE(flags.Get(3)->IsDirty());
  EXPECT_FALSE(flags.Get(1)->IsDirty());
  // The update must also clear the band filter's flag, or the next one would report the same
  // change again.
  EXPECT_FALSE(core.GetBand(2).GetOutputCurvesDirty().Get(0)->IsDirty());
}

} // namespace
