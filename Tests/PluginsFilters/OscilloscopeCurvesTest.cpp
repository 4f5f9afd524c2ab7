// The four curves of the top filter for known signals, in each view mode, as left/right and as
// mid/side, checked against a plain model of the ring, the trigger search and the histogram.

#include "OscilloscopeDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace ZentuTest;
using PluginsFilters::COscilloscope;

constexpr double kRate = 44100.0;
constexpr long kSecond = 44100;
constexpr long kFed = kSecond * 3 / 2 + 123; // the ring has wrapped, the write index is inside
constexpr double kPi = 3.14159265358979323846;

enum ESignal
{
  Sine,
  Step
};

float LeftOf(ESignal signal, long q)
{
  if (signal == Sine)
    return static_cast<float>(0.8 * std::sin(2.0 * kPi * 100.0 * static_cast<double>(q) / kRate));
  return q < kFed - 20000 ? -0.5f : 0.5f;
}

float RightOf(ESignal signal, long q)
{
  if (signal == Sine)
    return static_cast<float>(0.5 * std::cos(2.0 * kPi * 150.0 * static_cast<double>(q) / kRate + 0.3));
  return q < kFed - 30000 ? 0.25f : -0.75f;
}

// What the oscilloscope of a channel sees: left/right, or mid (L + R) / 2 and side (R - L) / 2.
float ChannelOf(ESignal signal, bool midSide, int channel, long q)
{
  const float l = LeftOf(signal, q);
  const float r = RightOf(signal, q);
  if (!midSide)
    return channel == 0 ? l : r;
  const float o = 0.0f;
  return channel == 0 ? ((o + 1.0f) * r + (1.0f - o) * l) * 0.5f : ((1.0f - o) * r - (o + 1.0f) * l) * 0.5f;
}

// The expected waveform at display index k (0 oldest .. n - 1 newest) after P samples, n = one
// second, for the view mode; -1 in crossing means "no crossing" (trigger shows as flow).
struct CModel
{
  std::vector<float> samples; // samples[q], q < P
  long n = kSecond;

  long Pushed() const { return static_cast<long>(samples.size()); }

  long Crossing(float level, bool up) const
  {
    const long p = Pushed();
    for (long i = p - 2; i >= p - n && i >= 0; --i)
    {
      const float a = samples[static_cast<std::size_t>(i)];
      const float b = samples[static_cast<std::size_t>(i + 1)];
      if (up ? (a <= level && level < b) : (a >= level && level > b))
        return i;
    }
    return -1;
  }

  float Waveform(int viewMode, long k, float level, bool up) const
  {
    const long p = Pushed();
    if (viewMode == COscilloscope::ViewModeLoop)
    {
      long q = k + n * ((p - 1 - k) / n); // newest sample stored at position k
      return samples[static_cast<std::size_t>(q)];
    }
    const long i = viewMode == COscilloscope::ViewModeTrigger ? Crossing(level, up) : -1;
    if (i < 0)
      return samples[static_cast<std::size_t>(p - n + k)];
    if (k < p - 1 - i) // overwritten since the crossing: reads flat, as the oldest sample
      return samples[static_cast<std::size_t>(p - n)];
    return samples[static_cast<std::size_t>(i + 1 + k - n)];
  }

  std::vector<float> Histogram() const
  {
    std::vector<float> bins(COscilloscope::kHistogramBins, 0.0f);
    for (long q = Pushed() - n; q < Pushed(); ++q)
    {
      const float v = samples[static_cast<std::size_t>(q)];
      const float c = v > 1.0f ? 1.0f : (v < -1.0f ? -1.0f : v);
      bins[static_cast<std::size_t>(static_cast<int>((c + 1.0f) * 75.0f + 0.5f))] += 1.0f;
    }
    const float largest = *std::max_element(bins.begin(), bins.end());
    for (float& b : bins)
      b /= largest;
    return bins;
  }
};

struct CurveCase
{
  bool midSide;
  int viewMode;
  ESignal signal;
  bool up;
};

std::string CaseName(const testing::TestParamInfo<CurveCase>& info)
{
  const char* views[] = {"Flow", "Loop", "Trigger"};
  return std::string(info.param.midSide ? "MidSide" : "LeftRight") + views[info.param.viewMode] +
         (info.param.signal == Sine ? "Sine" : "Step") +
         (info.param.viewMode == COscilloscope::ViewModeTrigger ? (info.param.up ? "Up" : "Down") : "");
}

class OscilloscopeCurves : public testing::TestWithParam<CurveCase>
{
};

TEST_P(OscilloscopeCurves, MatchTheModel)
{
  const CurveCase& c = GetParam();
  const float level = c.signal == Sine ? 0.3f : 0.0f;
  COscilloscopeDriver driver(kRate, 512);
  driver.Set(HostStereoMode, c.midSide ? 1.0f : 0.0f);
  driver.Set(HostViewMode, static_cast<float>(c.viewMode));
  driver.Set(HostTriggerValue, level);
  driver.Set(HostTriggerDirection, c.up ? 0.0f : 1.0f);
  const ESignal signal = c.signal;
  driver.Feed([signal](long q) { return LeftOf(signal, q); }, [signal](long q) { return RightOf(signal, q); }, kFed);
  driver.Refresh();

  for (int channel = 0; channel < 2; ++channel)
  {
    SCOPED_TRACE(channel);
    CModel model;
    for (long q = 0; q < kFed; ++q)
      model.samples.push_back(ChannelOf(signal, c.midSide, channel, q));

    int checked = 0;
    for (long k = 0; k < kSecond; k += (k < 16 || k > kSecond - 16) ? 1 : 97)
    {
      const float expected = model.Waveform(c.viewMode, k, level, c.up);
      // Skip the points next to a jump: the display position may round to the other side.
      if (k > 0 && k < kSecond - 1 &&
          (std::fabs(model.Waveform(c.viewMode, k - 1, level, c.up) - expected) > 0.1f ||
           std::fabs(model.Waveform(c.viewMode, k + 1, level, c.up) - expected) > 0.1f))
        continue;
      ASSERT_NEAR(driver.WaveformAt(channel, k), expected, 2e-3f) << "k " << k;
      ++checked;
    }
    EXPECT_GT(checked, 400);

    const std::vector<float> bins = model.Histogram();
    for (int b = 0; b < COscilloscope::kHistogramBins; ++b)
      ASSERT_FLOAT_EQ(driver.Curve(2 * channel + 1, -1.0f + static_cast<float>(b) / 75.0f), bins[b]) << "bin " << b;
  }
}

std::vector<CurveCase> AllCases()
{
  std::vector<CurveCase> cases;
  for (bool midSide : {false, true})
    for (ESignal signal : {Sine, Step})
    {
      cases.push_back({midSide, COscilloscope::ViewModeFlow, signal, true});
      cases.push_back({midSide, COscilloscope::ViewModeLoop, signal, true});
      cases.push_back({midSide, COscilloscope::ViewModeTrigger, signal, true});
      cases.push_back({midSide, COscilloscope::ViewModeTrigger, signal, false});
    }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Views, OscilloscopeCurves, testing::ValuesIn(AllCases()), CaseName);

// The dirty flags are set at every display update with new data and cleared by the reader.
TEST(OscilloscopeCurvesPublishing, DirtyFlagsFollowUpdates)
{
  COscilloscopeDriver driver;
  auto& dirty = driver.Filter().GetOutputCurvesDirty();
  for (int i = 0; i < 4; ++i)
    dirty.Get(i)->ClearDirty();
  driver.Feed([](long) { return 0.5f; }, [](long) { return -0.5f; }, 1024);
  EXPECT_EQ(driver.Updates(), 1); // 882 samples per period at 50 Hz
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_TRUE(dirty.Get(i)->IsDirty());
    dirty.Get(i)->ClearDirty();
  }
  // A display update without new samples publishes nothing.
  driver.Refresh();
  driver.Refresh();
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(dirty.Get(i)->IsDirty());
}

} // namespace
