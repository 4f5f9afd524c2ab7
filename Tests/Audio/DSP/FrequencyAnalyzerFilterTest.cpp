/*
 * Tests a spectrum analyser filter that takes one input stream per channel and has no audio
 * outputs, together with the power-of-two and random helpers. Process fills the frame of each
 * channel's analyser, and UpdateOutputs brings the curves up to date and flags them dirty when a
 * new frame has been finished. The sample rate has to be set before the parameters, because
 * without it they have no effect. Parameters builds a full list of values, and CBlock owns the
 * sample memory for a call.
 */
#include "Zentu/Audio/DSP/FrequencyAnalyzerFilter.h"

#include "Zentu/Audio/DSP/AudioStream.h"
#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/DSPHelpers.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;
using Filters::CSpectrumAnalyzer;

const double kTwoPi = 8.0 * std::atan(1.0);

// The parameter defaults with some values replaced.
CParamsValues Parameters(const IFilter& filter, std::initializer_list<std::pair<int, float>> changes)
{
  const IConstParamInfos& infos = filter.GetInputParamInfos();
  CParamsValues values(infos.GetCount());
  for (int i = 0; i < infos.GetCount(); ++i)
    values.SetValue(i, infos.Get(i)->GetDefault());
  for (const auto& change : changes)
    values.SetValue(change.first, change.second);
  return values;
}

// channels streams over one buffer each, length samples.
struct CBlock
{
  CBlock(int channels, int length)
    : buffers(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(length)))
  {
    for (auto& buffer : buffers)
      streams.emplace_back(buffer.data(), length);
    // Done after the loop, since emplace_back may move the array and leave an earlier
    // streams.data() dangling.
    inputs.reset(new CAudioStreams(streams.data(), channels));
    outputs.reset(new CAudioStreams(nullptr, 0));
  }

  // The result holds raw pointers into this block, which must outlive it. count may be smaller
  // than the buffer length but must not be larger.
  CProcessData Data(int count, const IParamsVariations* variations = nullptr)
  {
    CProcessData data;
    data.inputs = inputs.get();
    data.outputs = outputs.get();
    data.sampleCount = count;
    data.variations = variations;
    return data;
  }

  std::vector<std::vector<float>> buffers;
  std::vector<CAudioStream> streams;
  std::unique_ptr<CAudioStreams> inputs;
  std::unique_ptr<CAudioStreams> outputs;
};

TEST(SpectrumHelpers, NearestPowerOfTwo)
{
  // A tie goes down: 768 lies midway between 512 and 1024 and gives 512, while 769 gives 1024.
  // Zero and negative input give 0, and the largest int gives 2^30 because 2^31 does not fit.
  const struct
  {
    int a;
    int expected;
  } cases[] = {{1024, 1024}, {1000, 1024},   {700, 512},           {768, 512}, {769, 1024}, {2, 2}, {3, 2},
               {5, 4},       {7, 8},         {100, 128},           {96, 64},   {1, 1},      {0, 0}, {-5, 0},
               {8916, 8192}, {12289, 16384}, {0x7fffffff, 1 << 30}};
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, NearestPowerOfTwo(c.a)) << c.a;
}

TEST(SpectrumHelpers, RandomDrawsStayInTheirRange)
{
  SeedRandom();
  for (int i = 0; i < 10000; ++i)
  {
    const float x = RandomInRange(0.0f, 1.0f);
    ASSERT_GE(x, 0.0f);
    ASSERT_LE(x, 1.0f);
    const float y = RandomInRange(-3.0f, 5.0f);
    ASSERT_GE(y, -3.0f);
    ASSERT_LE(y, 5.0f);
  }
}

TEST(SpectrumAnalyzer, DescribesItselfPerChannel)
{
  CSpectrumAnalyzer analyzer(2);
  EXPECT_STREQ("Spectrum Analyzer", analyzer.GetProductInfo().GetName());
  EXPECT_STREQ("1.0", analyzer.GetProductInfo().GetVersion());
  EXPECT_STREQ("Spectrum Analyzer", analyzer.GetProductInfo().GetComment());
  EXPECT_EQ(2, analyzer.GetProcessInfo().GetInputs().GetCount());
  EXPECT_EQ(0, analyzer.GetProcessInfo().GetOutputs().GetCount());
  EXPECT_EQ(CSpectrumAnalyzer::kParamCount, analyzer.GetInputParamInfos().GetCount());
  ASSERT_EQ(4, analyzer.GetCurveInfos().GetCount());
  ASSERT_EQ(4, analyzer.GetOutputCurves().GetCount());
  ASSERT_EQ(4, analyzer.GetOutputCurvesDirty().GetCount());
  // Each analyser has two curves, level at 2 * i and peak at 2 * i + 1. Equal addresses show that
  // the filter hands out the analyser's own tables, not copies.
  EXPECT_EQ(&analyzer.GetAnalyzer(1).GetLevelTable(), &analyzer.GetOutputCurves().GetValue(2));
  EXPECT_EQ(&analyzer.GetAnalyzer(1).GetPeakTable(), &analyzer.GetOutputCurves().GetValue(3));
  EXPECT_EQ(nullptr, analyzer.GetOutputDataSync());

  CSpectrumAnalyzer none(0);
  EXPECT_EQ(0, none.GetTailLength());
  EXPECT_EQ(0, none.GetOutputCurves().GetCount());
}

TEST(SpectrumAnalyzer, FrameSizeAndOverlapFollowTheRate)
{
  // The sizes fit 2^(exponent + 4) scaled by rate / 44100 and taken to the nearest power of two:
  // 4096 * 96000 / 44100 is about 8916, which gives 8192.
  const struct
  {
    double rate;
    float exponent;
    float updateRate;
    int frameSize;
    int overlap;
  } cases[] = {
      {44100.0, 8.0f, 0.0f, 4096, 1},     {96000.0, 8.0f, 0.0f, 8192, 1}, {44100.0, 8.0f, 100.0f, 4096, 1},
      {44100.0, 10.0f, 100.0f, 16384, 4}, {48000.0, 4.0f, 50.0f, 256, 1},
  };
  for (const auto& c : cases)
  {
    CSpectrumAnalyzer analyzer(1);
    bool reset = false;
    analyzer.SetSampleRate(c.rate, reset);
    analyzer.SetParameters(Parameters(
        analyzer, {{CSpectrumAnalyzer::kFrameSize, c.exponent}, {CSpectrumAnalyzer::kUpdateRate, c.updateRate}}));
    EXPECT_EQ(c.frameSize, analyzer.GetAnalyzer(0).GetFFTSize()) << c.rate << " " << c.exponent;
    EXPECT_EQ(c.overlap, analyzer.GetAnalyzer(0).GetFrameCount()) << c.rate << " " << c.exponent;
  }
}

TEST(SpectrumAnalyzer, ParametersSetTheAnalysers)
{
  CSpectrumAnalyzer analyzer(2);
  // No rate yet: nothing happens.
  analyzer.SetParameters(Parameters(analyzer, {}));
  EXPECT_EQ(0, analyzer.GetAnalyzer(0).GetFrameCount());

  bool reset = false;
  analyzer.SetSampleRate(44100.0, reset);
  analyzer.SetParameters(Parameters(analyzer, {{CSpectrumAnalyzer::kFallTime, 100.0f},
                                               {CSpectrumAnalyzer::kPeakDecay, 441.0f},
                                               {CSpectrumAnalyzer::kMinLevel, -60.0f},
                                               {CSpectrumAnalyzer::kAutoThreshold, 25.0f}}));
  for (int i = 0; i < 2; ++i)
  {
    const auto& a = analyzer.GetAnalyzer(i);
    EXPECT_TRUE(a.IsUsingMinLevel());
    EXPECT_TRUE(a.IsUsingAutoThreshold());
    // The level is kept as a power: -60 dB is 10^(-60 / 10) = 1e-6. As an amplitude it would be
    // 1e-3.
    EXPECT_FLOAT_EQ(1e-6f, a.GetMinLevel());
    EXPECT_EQ(0.25f, a.GetAutoRatio());
    // A decay of 441 per second is 0.01 per sample at 44100 Hz.
    EXPECT_FLOAT_EQ(0.01f, a.GetPeakDecay());
    EXPECT_FALSE(a.GetAllowShrink());
  }
  // Fall time 100 ms = 4410 samples: 4410 * 200 * 0.05 = 44100 outlasts the peak hold
  // (200 / 0.01 = 20000); plus two frames.
  EXPECT_EQ(44100 + 8192, analyzer.GetTailLength());

  // Non-finite values and a short list fall back to the defaults.
  CParamsValues odd(2);
  odd.SetValue(0, std::nanf(""));
  odd.SetValue(1, INFINITY);
  analyzer.SetParameters(odd);
  EXPECT_EQ(4096, analyzer.GetAnalyzer(0).GetFFTSize());
}

TEST(SpectrumAnalyzer, LevelCurveShowsASine)
{
  CSpectrumAnalyzer analyzer(1);
  bool reset = false;
  analyzer.SetSampleRate(44100.0, reset);
  // With rise and fall times of 0, the level takes the new frame at once instead of moving towards
  // it.
  analyzer.SetParameters(Parameters(analyzer, {{CSpectrumAnalyzer::kFrameSize, 4.0f}, // 256
                                               {CSpectrumAnalyzer::kRiseTime, 0.0f},
                                               {CSpectrumAnalyzer::kFallTime, 0.0f}}));
  ASSERT_EQ(256, analyzer.GetAnalyzer(0).GetFFTSize());
  analyzer.UpdateOutputs();
  // Cleared so that a flag seen later can come only from the processed block.
  analyzer.GetOutputCurvesDirty().Get(0)->ClearDirty();
  analyzer.GetOutputCurvesDirty().Get(1)->ClearDirty();

  CBlock block(1, 256);
  // Eight whole cycles fit in the frame of 256, so the peak lies exactly on bin 8, which is 8 *
  // 44100 / 256 = 1378.125 Hz.
  for (int j = 0; j < 256; ++j)
    block.buffers[0][static_cast<std::size_t>(j)] = static_cast<float>(std::cos(kTwoPi * 8 * j / 256));
  analyzer.Process(block.Data(256));
  analyzer.UpdateOutputs();
  EXPECT_TRUE(analyzer.GetOutputCurvesDirty().Get(0)->IsDirty());
  EXPECT_TRUE(analyzer.GetOutputCurvesDirty().Get(1)->IsDirty());
  const float frequency = 8.0f * 44100.0f / 256.0f;
  // A real cosine of amplitude 1 splits evenly between its positive and negative frequency, so
  // each has 0.5, or -6.02 dB.
  EXPECT_NEAR(-6.02f, analyzer.GetOutputCurves().GetValue(0).Evaluate(frequency), 0.1f);
  EXPECT_NEAR(-6.02f, analyzer.GetOutputCurves().GetValue(1).Evaluate(frequency), 0.1f);
  EXPECT_EQ(-200.0f, analyzer.GetOutputCurves().GetValue(0).Evaluate(15000.0f));

  // No new frame: the analyser's flag is clear, the curves are not flagged again.
  analyzer.GetOutputCurvesDirty().Get(0)->ClearDirty();
  analyzer.GetOutputCurvesDirty().Get(1)->ClearDirty();
  // Ten samples cannot complete the next frame of 256.
  analyzer.Process(block.Data(10));
  analyzer.UpdateOutputs();
  EXPECT_FALSE(analyzer.GetOutputCurvesDirty().Get(0)->IsDirty());
  EXPECT_FALSE(analyzer.GetOutputCurvesDirty().Get(1)->IsDirty());
}

TEST(SpectrumAnalyzer, TooFewStreamsLeaveTheAnalysersAlone)
{
  CSpectrumAnalyzer analyzer(2);
  bool reset = false;
  analyzer.SetSampleRate(44100.0, reset);
  analyzer.SetParameters(Parameters(analyzer, {{CSpectrumAnalyzer::kFrameSize, 4.0f}}));
  // One stream for two analysers: the whole block is skipped, even for the channel that has its
  // stream. 64 samples are fewer than a frame, so position 0 cannot be a wrap.
  CBlock block(1, 64);
  analyzer.Process(block.Data(64));
  EXPECT_EQ(0, analyzer.GetAnalyzer(0).GetFramePosition(0));
}

TEST(SpectrumAnalyzer, StrideZeroFeedsTheSameSample)
{
  CSpectrumAnalyzer strided(1);
  CSpectrumAnalyzer plain(1);
  bool reset = false;
  for (CSpectrumAnalyzer* a : {&strided, &plain})
  {
    a->SetSampleRate(44100.0, reset);
    a->SetParameters(Parameters(*a, {{CSpectrumAnalyzer::kFrameSize, 4.0f}}));
  }
  float one = 0.5f;
  // With stride 0 every read hits the same sample, so 256 samples can be taken from a buffer of
  // one; a stride of 1 would run past it.
  CAudioStream single(&one, 1, 0);
  CAudioStreams singleStreams(&single, 1);
  CAudioStreams noOutputs(nullptr, 0);
  CProcessData data;
  data.inputs = &singleStreams;
  data.outputs = &noOutputs;
  data.sampleCount = 256;
  strided.Process(data);

  CBlock block(1, 256);
  block.buffers[0].assign(256, 0.5f);
  plain.Process(block.Data(256));
  for (int j = 0; j < plain.GetAnalyzer(0).GetBinCount(); ++j)
    ASSERT_EQ(plain.GetAnalyzer(0).GetPower(j), strided.GetAnalyzer(0).GetPower(j)) << j;
  // Guards the comparison above, which two analysers that had processed nothing could also pass.
  EXPECT_GT(plain.GetAnalyzer(0).GetPower(0), 0.0f);
}

TEST(SpectrumAnalyzer, BlockVariationsSetTheParameters)
{
  CSpectrumAnalyzer analyzer(1);
  bool reset = false;
  analyzer.SetSampleRate(44100.0, reset);
  analyzer.SetParameters(Parameters(analyzer, {}));
  EXPECT_EQ(4096, analyzer.GetAnalyzer(0).GetFFTSize());

  CDynamicParamsVariations variations(1, CSpectrumAnalyzer::kParamCount);
  const CParamsValues values = Parameters(analyzer, {{CSpectrumAnalyzer::kFrameSize, 6.0f}});
  for (int i = 0; i < values.GetCount(); ++i)
    variations.GetSet(0).SetValue(i, values.GetValue(i));
  CBlock block(1, 16);
  analyzer.Process(block.Data(16, &variations));
  // The new size of 1024 comes from Process alone, and 16 samples are enough, with no full frame
  // needed.
  EXPECT_EQ(1024, analyzer.GetAnalyzer(0).GetFFTSize());
}

TEST(SpectrumAnalyzer, CopyKeepsTheAnalysisWithAPhaseOfItsOwn)
{
  CSpectrumAnalyzer original(2);
  bool reset = false;
  original.SetSampleRate(44100.0, reset);
  original.SetParameters(Parameters(original, {{CSpectrumAnalyzer::kFrameSize, 4.0f}}));
  // 300 samples finish a frame of 256 and start another, so the clone is taken with a result and a
  // part-filled frame to carry over.
  CBlock block(2, 300);
  for (int j = 0; j < 300; ++j)
    block.buffers[0][static_cast<std::size_t>(j)] = static_cast<float>(std::sin(0.3 * j));
  original.Process(block.Data(300));

  std::unique_ptr<IFilter> clone(original.Clone());
  auto& copy = dynamic_cast<CSpectrumAnalyzer&>(*clone);
  ASSERT_EQ(2, copy.GetAnalyzerCount());
  for (int i = 0; i < 2; ++i)
  {
    const auto& a = copy.GetAnalyzer(i);
    EXPECT_EQ(-200.0f, a.GetFloor());
    EXPECT_FALSE(a.GetAllowShrink());
    EXPECT_GE(a.GetPhaseOffset(), 0.0f);
    EXPECT_LE(a.GetPhaseOffset(), 1.0f);
    // One offset is shared by all analysers of a copy.
    EXPECT_EQ(copy.GetAnalyzer(0).GetPhaseOffset(), a.GetPhaseOffset());
    EXPECT_EQ(original.GetAnalyzer(i).GetFramePosition(0), a.GetFramePosition(0));
    EXPECT_EQ(original.GetAnalyzer(i).GetPower(5), a.GetPower(5));
    // The curves must point at the copy's own tables; those of the original would dangle once it
    // is destroyed.
    EXPECT_EQ(&a.GetLevelTable(), &copy.GetOutputCurves().GetValue(2 * i));
    EXPECT_EQ(&a.GetPeakTable(), &copy.GetOutputCurves().GetValue(2 * i + 1));
  }
  EXPECT_EQ(original.GetInputParamInfos().GetCount(), copy.GetInputParamInfos().GetCount());
}

} // namespace
