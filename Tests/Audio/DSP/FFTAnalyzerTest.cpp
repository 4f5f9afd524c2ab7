/*
 * Feeds the spectrum analyser signals whose spectrum is known in advance and checks framing,
 * levels, smoothing, peak hold, thresholds, averaging, copying and tail length. The usual path is
 * Configure, then samples through FeedBinCosine or FeedSilence, then UpdateOutput, then a look at
 * a table by bin. GetPower is also read straight after the samples, without UpdateOutput, to check
 * the smoothing apart from the displayed decibels.
 */
#include "Zentu/Audio/DSP/FFTAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using Zentu::Audio::DSP::Algorithm::CFFTAnalyzer;

// atan(1) is a quarter of pi, so eight times it is two pi.
const double kTwoPi = 8.0 * std::atan(1.0);

// Feeds count samples of a full-scale cosine at the centre of bin k of an n-point frame.
void FeedBinCosine(CFFTAnalyzer& analyzer, int k, int n, int count)
{
  // The phase starts again at 0 on each call. Bin 16 of 1024 has a period of 64 samples, so two
  // calls join smoothly only if the first fed a multiple of 64.
  for (int j = 0; j < count; ++j)
    analyzer.AddSample(static_cast<float>(std::cos(kTwoPi * k * j / n)));
}

void FeedSilence(CFFTAnalyzer& analyzer, int count)
{
  for (int j = 0; j < count; ++j)
    analyzer.AddSample(0.0f);
}

// Takes a bin number, whereas the table's Evaluate takes a frequency in hertz.
float Level(const CFFTAnalyzer& analyzer, int bin)
{
  return analyzer.GetLevelTable().GetTable()[bin];
}

float Peak(const CFFTAnalyzer& analyzer, int bin)
{
  return analyzer.GetPeakTable().GetTable()[bin];
}

float Average(const CFFTAnalyzer& analyzer, int bin)
{
  return analyzer.GetAverageTable().GetTable()[bin];
}

TEST(FFTAnalyzer, ConfigureSizesFramesAndTables)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 0.0f, 0, 44100.0, 1024); // overlap 0 counts as 1
  EXPECT_EQ(1, analyzer.GetFrameCount());
  EXPECT_EQ(1024, analyzer.GetFFTSize());
  EXPECT_EQ(512, analyzer.GetBinCount());
  const auto& table = analyzer.GetLevelTable().GetTable();
  EXPECT_EQ(0.0f, table.GetMin());
  // The spacing divides by 1023, not 1024: 44100 / 1023 * 512 is about 22071.55, slightly above
  // half the rate.
  EXPECT_FLOAT_EQ(44100.0f / 1023.0f * 512.0f, table.GetMax());
  EXPECT_NEAR(22071.55, table.GetMax(), 0.01);
  // Before the first transform the tables rest on the floor of -200 dB.
  EXPECT_EQ(-200.0f, Level(analyzer, 0));
  EXPECT_EQ(-200.0f, Peak(analyzer, 511));
  // A new configuration counts as a change, which is why the next test calls UpdateOutput before
  // it starts to count samples.
  EXPECT_TRUE(analyzer.IsDirty());

  // A rate of 0 changes nothing; a frame size below 2 is taken as 2.
  CFFTAnalyzer idle;
  idle.Configure(0.0f, 0.0f, 1, 0.0, 1024);
  EXPECT_EQ(0, idle.GetFrameCount());
  EXPECT_EQ(0, idle.GetBinCount());
  idle.Configure(0.0f, 0.0f, 1, 44100.0, 1);
  EXPECT_EQ(2, idle.GetFFTSize());

  // Negative or NaN times would give factors above 1 (a diverging power): they smooth nothing.
  idle.Configure(-100.0f, std::nanf(""), 1, 44100.0, 64);
  EXPECT_EQ(0.0f, idle.GetRiseCoefficient());
  EXPECT_EQ(0.0f, idle.GetFallCoefficient());
  // More frames than samples per frame only repeat start positions.
  idle.Configure(0.0f, 0.0f, 1000, 44100.0, 64);
  EXPECT_EQ(64, idle.GetFrameCount());
}

// Four frames of 1024 start 1024 / 4 = 256 samples apart. A negative position is the number of
// samples a frame still has to wait.
TEST(FFTAnalyzer, FramesAreStaggeredAndDelayedByThePhaseOffset)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 0.0f, 4, 44100.0, 1024);
  EXPECT_EQ(0, analyzer.GetFramePosition(0));
  EXPECT_EQ(-256, analyzer.GetFramePosition(1));
  EXPECT_EQ(-512, analyzer.GetFramePosition(2));
  EXPECT_EQ(-768, analyzer.GetFramePosition(3));

  // A transform every 256 samples once the first frame is full.
  analyzer.UpdateOutput();
  FeedSilence(analyzer, 1023);
  EXPECT_FALSE(analyzer.IsDirty());
  FeedSilence(analyzer, 1);
  EXPECT_TRUE(analyzer.IsDirty());
  analyzer.UpdateOutput();
  // Frame 1 started 256 samples late and fills at sample 1280, so 255 more after the first 1024
  // are one too few.
  FeedSilence(analyzer, 255);
  EXPECT_FALSE(analyzer.IsDirty());
  FeedSilence(analyzer, 1);
  EXPECT_TRUE(analyzer.IsDirty());

  // Half a frame is 512 samples, so every start moves back by 512: -256 becomes -768.
  analyzer.SetPhaseOffset(0.5f);
  analyzer.Reset();
  EXPECT_EQ(-512, analyzer.GetFramePosition(0));
  EXPECT_EQ(-768, analyzer.GetFramePosition(1));
  EXPECT_EQ(-1024, analyzer.GetFramePosition(2));
  EXPECT_EQ(-1280, analyzer.GetFramePosition(3));
}

TEST(FFTAnalyzer, BinCentredSineReadsAbout6dBDown)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 0.0f, 1, 44100.0, 1024);
  EXPECT_EQ(0.0f, analyzer.GetRiseCoefficient());
  FeedBinCosine(analyzer, 16, 1024, 1024);
  // A full-scale cosine gives a power of 0.25 in its bin, and 10 * log10(0.25) is -6.02 dB.
  EXPECT_NEAR(0.25, analyzer.GetPower(16), 0.25 * 0.01);
  ASSERT_TRUE(analyzer.UpdateOutput());
  EXPECT_NEAR(-6.02, Level(analyzer, 16), 0.05);
  // The Hann window's neighbours sit 6 dB lower; far bins hold next to nothing.
  EXPECT_NEAR(-12.04, Level(analyzer, 17), 0.1);
  EXPECT_LT(Level(analyzer, 100), -100.0f);
  EXPECT_EQ(Level(analyzer, 16), Peak(analyzer, 16));
  // The frequency, about 689.06 Hz, is worked out with 1024 while the axis was built with 1023.
  // The lookup may land slightly beside the bin, hence the wider tolerance.
  EXPECT_NEAR(-6.02f, analyzer.GetLevelTable().Evaluate(16.0f * 44100.0f / 1024.0f), 0.1f);
}

TEST(FFTAnalyzer, NonFiniteSamplesDoNotPoisonTheSpectrum)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 0.0f, 1, 44100.0, 1024);
  FeedBinCosine(analyzer, 16, 1024, 1000);
  analyzer.AddSample(std::nanf(""));
  analyzer.AddSample(INFINITY);
  // The first 22 of these samples complete the frame that holds the two bad values; three full
  // frames of pure cosine follow, enough for the level to recover.
  FeedBinCosine(analyzer, 16, 1024, 4 * 1024);
  ASSERT_TRUE(std::isfinite(analyzer.GetPower(16)));
  ASSERT_TRUE(analyzer.UpdateOutput());
  EXPECT_NEAR(-6.02, Level(analyzer, 16), 0.5);
}

TEST(FFTAnalyzer, FallTimeGivesTenDecibelsPerHalfFallTime)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 2048.0f, 1, 44100.0, 1024); // one frame of 1024 = b / 2
  // The fall time stands for 20 dB. A frame of 1024 is half of 2048, so it takes off 10 dB, a
  // power factor of 0.1.
  EXPECT_NEAR(0.1f, analyzer.GetFallCoefficient(), 1e-6f);
  FeedBinCosine(analyzer, 16, 1024, 1024);
  const float before = analyzer.GetPower(16);
  FeedSilence(analyzer, 1024);
  // Silent frames add no power, so the ratio shows the smoothing alone: 0.1 after one frame, 0.1 *
  // 0.1 = 0.01 after two.
  EXPECT_NEAR(0.1, analyzer.GetPower(16) / before, 1e-5);
  FeedSilence(analyzer, 1024);
  EXPECT_NEAR(0.01, analyzer.GetPower(16) / before, 1e-6);
}

TEST(FFTAnalyzer, DecayingPowerNeverTurnsSubnormal)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 64.0f, 1, 44100.0, 64); // x0.01 per frame
  FeedBinCosine(analyzer, 4, 64, 64);
  // Starting near 0.25, frame 19 would reach about 2.5e-39, below the smallest normal float of
  // about 1.18e-38. Thirty frames go well past that point, and the power must drop straight to 0
  // there.
  for (int frame = 0; frame < 30; ++frame)
  {
    FeedSilence(analyzer, 64);
    ASSERT_NE(FP_SUBNORMAL, std::fpclassify(analyzer.GetPower(4))) << frame;
  }
  EXPECT_EQ(0.0f, analyzer.GetPower(4));
}

TEST(FFTAnalyzer, ThresholdShowsTheFloorAndThePeakHoldFalls)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 0.0f, 1, 44100.0, 1024);
  analyzer.SetUseMinLevel(true);
  analyzer.SetMinLevel(1e-3f); // -30 dB
  // Decibels per sample: one frame of 1024 lowers the held peak by 10.24 dB.
  analyzer.SetPeakDecay(0.01f);
  FeedBinCosine(analyzer, 16, 1024, 1024);
  analyzer.UpdateOutput();
  const float level = Level(analyzer, 16);
  EXPECT_NEAR(-6.02f, level, 0.05f);
  EXPECT_EQ(-200.0f, Level(analyzer, 40)); // leakage far below -30 dB

  FeedSilence(analyzer, 1024);
  analyzer.UpdateOutput();
  EXPECT_EQ(-200.0f, Level(analyzer, 16));
  EXPECT_FLOAT_EQ(level - 0.01f * 1024.0f, Peak(analyzer, 16));
  // Many updates later the peak rests on the floor.
  for (int i = 0; i < 30; ++i)
  {
    // Thirty more frames would take off another 307 dB, so only a stop at the floor gives exactly
    // -200.
    FeedSilence(analyzer, 1024);
    analyzer.UpdateOutput();
  }
  EXPECT_EQ(-200.0f, Peak(analyzer, 16));
}

TEST(FFTAnalyzer, AutomaticThresholdBetweenFloorAndStrongestBin)
{
  // Ratio 0 puts the threshold at the floor, so the neighbour stays visible. Ratio 1 puts it at
  // the strongest bin, which itself must still show.
  for (float ratio : {0.0f, 1.0f})
  {
    CFFTAnalyzer analyzer;
    analyzer.Configure(0.0f, 0.0f, 1, 44100.0, 1024);
    analyzer.SetUseAutoThreshold(true);
    analyzer.SetAutoRatio(ratio);
    FeedBinCosine(analyzer, 16, 1024, 1024);
    analyzer.UpdateOutput();
    EXPECT_NEAR(-6.02f, Level(analyzer, 16), 0.05f) << ratio;
    if (ratio == 0.0f)
      EXPECT_NEAR(-12.04f, Level(analyzer, 17), 0.1f);
    else
      EXPECT_EQ(-200.0f, Level(analyzer, 17));
  }
}

TEST(FFTAnalyzer, AverageRunsOverUpdatesSinceTheReset)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 0.0f, 1, 44100.0, 1024);
  FeedBinCosine(analyzer, 16, 1024, 1024);
  analyzer.UpdateOutput();
  const float level = Level(analyzer, 16);
  EXPECT_EQ(level, Average(analyzer, 16));
  FeedSilence(analyzer, 1024);
  analyzer.UpdateOutput();
  // The mean is taken over displayed decibels, not over powers: (-6.02 - 200) / 2 is about -103.
  EXPECT_FLOAT_EQ((level - 200.0f) / 2.0f, Average(analyzer, 16));
  EXPECT_EQ(2, analyzer.GetAverageCount());

  // Nothing new: nothing changes.
  EXPECT_FALSE(analyzer.UpdateOutput());
  EXPECT_FLOAT_EQ((level - 200.0f) / 2.0f, Average(analyzer, 16));
  EXPECT_EQ(2, analyzer.GetAverageCount());
}

TEST(FFTAnalyzer, CopyIsIndependent)
{
  CFFTAnalyzer original;
  original.Configure(0.0f, 0.0f, 2, 44100.0, 256);
  FeedBinCosine(original, 8, 256, 300);
  original.UpdateOutput();
  std::vector<float> power;
  std::vector<float> levels;
  for (int j = 0; j < original.GetBinCount(); ++j)
  {
    power.push_back(original.GetPower(j));
    levels.push_back(Level(original, j));
  }

  CFFTAnalyzer copy(original);
  // The copy gets a different bin and a different floor, so a buffer or table shared with the
  // original would show up in the comparisons below.
  FeedBinCosine(copy, 20, 256, 1024);
  copy.SetFloor(-100.0f);
  copy.UpdateOutput();
  EXPECT_GT(copy.GetPower(20), 0.2f);

  // Frame 0 filled at 256 and stands at 300 - 256 = 44. Frame 1 began at -128 and stands at 172,
  // not yet full.
  EXPECT_EQ(300 % 256, original.GetFramePosition(0));
  EXPECT_EQ(300 - 128, original.GetFramePosition(1));
  EXPECT_FALSE(original.IsDirty());
  for (int j = 0; j < original.GetBinCount(); ++j)
  {
    ASSERT_EQ(power[static_cast<std::size_t>(j)], original.GetPower(j)) << j;
    ASSERT_EQ(levels[static_cast<std::size_t>(j)], Level(original, j)) << j;
  }
}

TEST(FFTAnalyzer, TailLength)
{
  CFFTAnalyzer analyzer;
  analyzer.Configure(0.0f, 4410.0f, 1, 44100.0, 1024);
  // Falling 200 dB at 20 dB per 4410 samples takes 44100 samples; two frames of 1024 come on top.
  EXPECT_EQ(44100 + 2048, analyzer.ComputeTailLength());
  analyzer.SetPeakDecay(0.25f); // 200 dB in 800 samples, the smoothing takes longer
  // Smoothing and peak decay run side by side, so the longer one counts, not their sum.
  EXPECT_EQ(44100 + 2048, analyzer.ComputeTailLength());
  analyzer.Configure(0.0f, 0.0f, 1, 44100.0, 1024);
  // The peak decay set earlier survives Configure, and with no smoothing its 800 samples decide.
  EXPECT_EQ(800 + 2048, analyzer.ComputeTailLength());
  analyzer.SetPeakDecay(0.0f);
  EXPECT_EQ(2048, analyzer.ComputeTailLength());
}

} // namespace
