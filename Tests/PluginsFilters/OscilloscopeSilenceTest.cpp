// What the oscilloscope shows once its input has gone silent: a square wave, then silence long
// enough for the delayed signal to leave the display, or too short for that, at each rate, delay
// and view mode, through the top filter as the host drives it.

#include "OscilloscopeDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using namespace ZentuTest;

constexpr float kLevel = 0.8f;
constexpr int kPoints = 400;    // waveform points read across the second shown
constexpr int kMiddleBin = 75; // where 0.0 is counted

// 4 Hz, kLevel high then low, the opposite on the right.
COscilloscopeDriver::CSignal Square(double rate, float sign)
{
  return [rate, sign](long q) {
    const long half = static_cast<long>(rate / 8.0);
    return (q / half) % 2 == 0 ? sign * kLevel : -sign * kLevel;
  };
}

long Samples(double rate, double seconds)
{
  return static_cast<long>(rate * seconds + 0.5);
}

float HistogramBin(const COscilloscopeDriver& driver, int channel, int bin)
{
  return driver.Curve(2 * channel + 1, -1.0f + static_cast<float>(bin) / 75.0f);
}

// The largest |value| of the waveform between two x (seconds before now, -1 to 0).
float Largest(const COscilloscopeDriver& driver, int channel, float from, float to)
{
  float largest = 0.0f;
  for (int k = 0; k <= kPoints; ++k)
  {
    const float x = from + (to - from) * static_cast<float>(k) / kPoints;
    largest = std::max(largest, std::fabs(driver.Curve(2 * channel, x)));
  }
  return largest;
}

// Both channels' waveforms are 0.0 everywhere and the histograms hold only the middle bin, at 1
// (within a rounding when the silence counted is shorter than the window).
void ExpectFlat(const COscilloscopeDriver& driver, const std::string& where, float rounding = 0.0f)
{
  for (int channel = 0; channel < 2; ++channel)
  {
    EXPECT_EQ(Largest(driver, channel, -1.0f, 0.0f), 0.0f) << where << ", channel " << channel;
    for (int bin = 0; bin <= 150; ++bin)
      ASSERT_NEAR(HistogramBin(driver, channel, bin), bin == kMiddleBin ? 1.0f : 0.0f, rounding)
          << where << ", channel " << channel << ", bin " << bin;
  }
}

struct SilenceCase
{
  double rate;
  float delayMs;
  float viewMode;
};

std::string Describe(const SilenceCase& c)
{
  static const char* const modes[] = {"Flow", "Loop", "Trigger"};
  return std::to_string(static_cast<int>(c.rate)) + " Hz, delay " + std::to_string(static_cast<int>(c.delayMs)) +
         " ms, " + modes[static_cast<int>(c.viewMode)];
}

// One second of the square at the case's settings.
void PlaySquare(COscilloscopeDriver& driver, const SilenceCase& c)
{
  driver.Set(HostViewMode, c.viewMode);
  driver.Set(HostDelay, c.delayMs);
  driver.Feed(Square(c.rate, 1.0f), Square(c.rate, -1.0f), Samples(c.rate, 1.0));
}

const SilenceCase kCases[] = {
    {44100.0, 0.0f, 0.0f},   {44100.0, 120.0f, 1.0f}, {44100.0, 300.0f, 2.0f}, {48000.0, 0.0f, 2.0f},
    {48000.0, 120.0f, 0.0f}, {48000.0, 300.0f, 0.0f}, {48000.0, 300.0f, 1.0f}, {48000.0, 300.0f, 2.0f},
    {96000.0, 120.0f, 2.0f}, {96000.0, 300.0f, 1.0f}, {96000.0, 300.0f, 0.0f}, {22050.0, 300.0f, 0.0f},
};

// After silence longer than the window and the delay, the last update published shows the
// silence, and once the tail has run nothing more is processed or published.
TEST(OscilloscopeSilence, LongSilenceLeavesAFlatPictureInEveryModeAndDelay)
{
  for (const SilenceCase& c : kCases)
  {
    const std::string where = Describe(c);
    COscilloscopeDriver driver(c.rate, 480);
    PlaySquare(driver, c);
    ASSERT_GT(Largest(driver, 0, -0.3f, -0.2f), 0.7f) << where; // the square is shown
    driver.FeedSilence(Samples(c.rate, 1.5));
    ExpectFlat(driver, where);
    auto& dirty = driver.Filter().GetOutputCurvesDirty();
    for (int i = 0; i < dirty.GetCount(); ++i)
      dirty.Get(i)->ClearDirty();
    driver.FeedSilence(Samples(c.rate, 2.0));
    for (int i = 0; i < dirty.GetCount(); ++i)
      EXPECT_FALSE(dirty.Get(i)->IsDirty()) << where << ": published again after the tail";
  }
}

// Silence shorter than the window and the delay: the oldest part of the second shown still
// holds the square, and the histogram its two levels.
TEST(OscilloscopeSilence, SilenceShorterThanWindowAndDelayStillShowsTheSignal)
{
  for (const SilenceCase& c : kCases)
  {
    const std::string where = Describe(c);
    COscilloscopeDriver driver(c.rate, 480);
    PlaySquare(driver, c);
    driver.FeedSilence(Samples(c.rate, 0.8 + c.delayMs * 0.001));
    for (int channel = 0; channel < 2; ++channel)
    {
      EXPECT_GT(Largest(driver, channel, -1.0f, -0.85f), 0.79f) << where << ", channel " << channel;
      EXPECT_GT(HistogramBin(driver, channel, 15), 0.0f) << where << ", channel " << channel;
      EXPECT_GT(HistogramBin(driver, channel, 135), 0.0f) << where << ", channel " << channel;
      EXPECT_EQ(HistogramBin(driver, channel, kMiddleBin), 1.0f) << where << ", channel " << channel;
    }
  }
}

// The delay changed early in the silence, while samples from before it are still in the line or
// about to be read from it: the tail lasts for the longer delay.
TEST(OscilloscopeSilence, DelayChangedDuringTheTailStillEndsFlat)
{
  struct SChange
  {
    float from;
    float to;
    double after; // seconds of silence
  };
  const SChange changes[] = {{300.0f, 0.0f, 0.1}, {300.0f, 120.0f, 0.2}, {0.0f, 300.0f, 0.1}, {120.0f, 300.0f, 0.0}};
  for (const SChange& change : changes)
  {
    const std::string where = std::to_string(change.from) + " ms to " + std::to_string(change.to) + " ms";
    COscilloscopeDriver driver(48000.0, 480);
    driver.Set(HostDelay, change.from);
    driver.Feed(Square(48000.0, 1.0f), Square(48000.0, -1.0f), 48000);
    driver.FeedSilence(Samples(48000.0, change.after));
    driver.Set(HostDelay, change.to);
    driver.FeedSilence(Samples(48000.0, 1.5));
    ExpectFlat(driver, where);
  }
}

// Sync turned off or on during the silence, within the tail or after it (when silent blocks are
// skipped, as with the plug-in's Bypass on): the rings it empties fill with the silence again, so
// the picture is the flat one silence gives, the histogram's bar at 0 included.
TEST(OscilloscopeSilence, SyncToggledDuringTheSilenceStillEndsFlat)
{
  struct SToggles
  {
    double first;  // seconds of silence before Sync is toggled
    double second; // seconds after that before it is toggled back; 0: it stays
  };
  const SToggles toggles[] = {{0.6, 0.6}, {0.2, 0.2}, {2.0, 0.6}, {2.0, 0.0}, {0.9, 0.0}};
  for (const float delayMs : {0.0f, 120.0f})
    for (const SToggles& t : toggles)
    {
      const std::string where = "Sync at " + std::to_string(t.first) + " s and " + std::to_string(t.second) +
                                " s later, delay " + std::to_string(static_cast<int>(delayMs)) + " ms";
      COscilloscopeDriver driver(48000.0, 480);
      driver.Set(HostDelay, delayMs);
      driver.Set(HostSync, 1.0f);
      driver.Feed(Square(48000.0, 1.0f), Square(48000.0, -1.0f), 48000);
      driver.FeedSilence(Samples(48000.0, t.first));
      driver.Set(HostSync, 0.0f);
      if (t.second > 0.0)
      {
        driver.FeedSilence(Samples(48000.0, t.second));
        driver.Set(HostSync, 1.0f);
      }
      driver.FeedSilence(Samples(48000.0, 1.5));
      ExpectFlat(driver, where, 1e-6f);
    }
}

} // namespace
