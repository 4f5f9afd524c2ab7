// The display probe as a reader beside the blocks reads it (an inline display): the product's
// curves at evenly spaced points from their first argument to their last, both ends included, so
// that the newest sample of the waveform and the histogram's last bin are read, and the waveform's
// samples by columns up to the last one's far edge.

#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "Platform/RTAS/EffectProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 480;

class DisplayProbeTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_created.reset(ZentuExt::RTASPlugin::CreateEffectProcess());
    ASSERT_NE(m_created, nullptr);
    m_process = static_cast<CEffectProcess*>(m_created.get());
    m_process->SetHostChannelCounts(2, 2);
    m_process->SetInitialSampleRate(kRate);
    ASSERT_EQ(m_process->Initialize(), 0);
    ASSERT_NE(m_process->GetRTASPart(), nullptr);
    m_process->AddDisplayReader();
  }

  // frames of that level in both channels, in blocks.
  void Play(float level, int frames)
  {
    std::vector<float> in(kBlock, level);
    std::vector<float> out(kBlock);
    std::vector<float> out2(kBlock);
    float* inputs[] = {in.data(), in.data()};
    float* outputs[] = {out.data(), out2.data()};
    for (int done = 0; done < frames; done += kBlock)
      m_process->GetRTASPart()->RenderAudio(inputs, outputs, kBlock);
  }

  // The first curve whose name begins so; -1 when none.
  std::int32_t Curve(const char* prefix) const
  {
    for (std::int32_t curve = 0; curve < m_process->GetDisplayCurveCount(); ++curve)
    {
      char name[256] = {};
      m_process->GetDisplayCurveName(curve, name, sizeof name);
      if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
        return curve;
    }
    return -1;
  }

  std::vector<float> Read(std::int32_t curve, int points) const
  {
    std::vector<float> y(static_cast<std::size_t>(points), -1.0f);
    EXPECT_TRUE(m_process->ReadDisplayCurve(curve, points, y.data()));
    return y;
  }

  std::unique_ptr<CProcess> m_created;
  CEffectProcess* m_process = nullptr;
};

// A second of silence, then a tenth of a second at 0.995: read at 2, 9 and 101 points, the
// waveform's last point is the newest sample (at 0.995) and its first one a second ago (silence);
// the histogram's last point is its last bin, which holds the tenth of a second, and the points
// from 0.8 to 0.9 hold nothing.
TEST_F(DisplayProbeTest, TheLastPointIsTheNewestSampleAndTheHistogramsLastBin)
{
  Play(0.0f, kRate);
  Play(0.995f, kRate / 10);
  const std::int32_t waveform = Curve("Waveform");
  const std::int32_t histogram = Curve("Histogram");
  ASSERT_GE(waveform, 0);
  ASSERT_GE(histogram, 0);
  for (const int points : {2, 9, 101})
  {
    SCOPED_TRACE(points);
    const std::vector<float> wave = Read(waveform, points);
    // Value positions: 0 at -1, 1 at +1.
    EXPECT_NEAR(wave.back(), (0.995f + 1.0f) / 2.0f, 1e-4f);
    EXPECT_NEAR(wave.front(), 0.5f, 1e-4f);
    const std::vector<float> bins = Read(histogram, points);
    EXPECT_GT(bins.back(), 0.0f);
    for (int k = 0; k < points - 1; ++k)
    {
      const float value = -1.0f + 2.0f * static_cast<float>(k) / static_cast<float>(points - 1);
      if (value >= 0.8f && value <= 0.9f)
        EXPECT_EQ(bins[static_cast<std::size_t>(k)], 0.0f) << "point " << k;
    }
  }
}

// The same signal read as a display's columns, each from half a column before its argument to half
// a column after, as wide as a strip and as a full screen: the last column ends at the newest
// sample and holds only the level of the last tenth of a second, the middle one only silence.
TEST_F(DisplayProbeTest, TheLastColumnOfRangesEndsAtTheNewestSample)
{
  Play(0.0f, kRate);
  Play(0.995f, kRate / 10);
  const std::int32_t waveform = Curve("Waveform");
  ASSERT_GE(waveform, 0);
  const float level = (0.995f + 1.0f) / 2.0f;
  for (const int columns : {60, 600, 1900})
  {
    SCOPED_TRACE(columns);
    std::vector<float> edges(static_cast<std::size_t>(columns) + 1);
    for (int c = 0; c <= columns; ++c)
      edges[static_cast<std::size_t>(c)] = (static_cast<float>(c) - 0.5f) / static_cast<float>(columns - 1);
    std::vector<SDisplayRange> ranges(static_cast<std::size_t>(columns));
    ASSERT_TRUE(m_process->ReadDisplayRanges(waveform, edges.data(), columns, ranges.data()));
    const SDisplayRange& newest = ranges.back();
    EXPECT_GT(newest.count, 0);
    EXPECT_NEAR(newest.last, level, 1e-4f);
    EXPECT_NEAR(newest.low, level, 1e-4f);
    EXPECT_NEAR(newest.high, level, 1e-4f);
    const SDisplayRange& middle = ranges[static_cast<std::size_t>(columns / 2)];
    EXPECT_NEAR(middle.low, 0.5f, 1e-4f);
    EXPECT_NEAR(middle.high, 0.5f, 1e-4f);
  }
}

} // namespace
