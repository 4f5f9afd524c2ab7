// Delay, trigger search, sync, silence, non-finite input and copies of the oscilloscope filter,
// driven through the top filter.

#include "OscilloscopeDriver.h"
#include "Zentu/Audio/DSP/FilterBypassManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

namespace {

using namespace ZentuTest;
using PluginsFilters::COscilloscope;

// Most tests set host parameters on a COscilloscopeDriver, push generated samples with Feed, call
// Refresh and then read the display or a channel's own state. A parameter reaches the filter with
// the next block, so a Feed, however short, comes between Set and the checks. Signal functions
// receive the running sample index, which lets a test work out by hand where a sample must show:
// display index 0 is the oldest and 44099 the newest at 44100 Hz. Curves 0 and 1 are the first
// channel's waveform and histogram, 2 and 3 the second's. A few tests build the process data by
// hand for blocks or changes within a block.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

float Zero(long)
{
  return 0.0f;
}

// Expected sizes at one sample rate. The waveform holds one second, delay300 is 300 ms in samples
// (0.3 * 44100 = 13230), and delayLine is the smallest power of two that holds it (16384).
struct RateCase
{
  double rate;
  int waveform;
  int delayLine;
  int delay300;
};

TEST(OscilloscopeDelay, SizesAndDelayFollowTheSampleRate)
{
  const RateCase cases[] = {
      {44100.0, 44100, 16384, 13230},
      {48000.0, 48000, 16384, 14400},
      {96000.0, 96000, 32768, 28800},
      {22050.0, 22050, 8192, 6615},
  };
  COscilloscopeDriver driver(44100.0);
  driver.Set(HostDelay, 300.0f);
  // The zeros don't matter; the block carries the 300 ms setting to the filter before the rates
  // change.
  driver.Feed(Zero, Zero, 64);
  for (const RateCase& c : cases)
  {
    SCOPED_TRACE(c.rate);
    // The "Delay" value stays 300 ms; the delay in samples is recomputed from it.
    driver.SetSampleRate(c.rate, false);
    for (int channel = 0; channel < 2; ++channel)
    {
      const COscilloscope& osc = driver.Channel(channel);
      EXPECT_EQ(osc.GetWaveform().GetCount(), c.waveform);
      EXPECT_EQ(osc.GetHistogram().GetWindow(), c.waveform);
      EXPECT_EQ(osc.GetDelayLine().GetSize(), c.delayLine);
      EXPECT_EQ(osc.GetDelay(), c.delay300);
      // The tail lasts until the last sample has passed through the delay and then left the
      // waveform: 13230 + 44100 = 57330 samples at 44100 Hz.
      EXPECT_EQ(osc.GetTailLength(), c.waveform + c.delay300);
    }
  }
}

TEST(OscilloscopeDelay, OutOfRangeAndNaNDelaysAreClampedBeforeConversion)
{
  // The upper limit is 300 ms, 13230 samples here, which 1000 ms and infinity both reach; negative
  // values and NaN give 0. The clamp has to come before the cast, since converting a NaN or an
  // out-of-range float to int is undefined in C++.
  const struct
  {
    float ms;
    int samples;
  } cases[] = {{0.0f, 0},
               {10.0f, 441},
               {150.0f, 6615},
               {1000.0f, 13230},
               {-5.0f, 0},
               {kNaN, 0},
               {std::numeric_limits<float>::infinity(), 13230}};
  COscilloscopeDriver driver;
  for (const auto& c : cases)
  {
    driver.Set(HostDelay, c.ms);
    driver.Feed(Zero, Zero, 16);
    EXPECT_EQ(driver.Channel(0).GetDelay(), c.samples) << c.ms;
  }
}

TEST(OscilloscopeDelay, AnImpulseAppearsDelaySamplesLater)
{
  COscilloscopeDriver driver;
  driver.Set(HostDelay, 10.0f); // 441 samples
  constexpr long impulse = 50000;
  driver.Feed([](long q) { return q == impulse ? 1.0f : 0.0f; }, Zero, 60000);
  driver.Refresh();
  // Flow: display index k shows sample P - n + k.
  const long shown = impulse + 441 - (60000 - 44100);
  EXPECT_NEAR(driver.WaveformAt(0, shown), 1.0f, 1e-3f);
  // Index 34100 is where the impulse would show if the delay were ignored.
  EXPECT_NEAR(driver.WaveformAt(0, shown - 441), 0.0f, 1e-3f);

  // Delay 0: each pushed sample is the input sample of the same step.
  driver.Set(HostDelay, 0.0f);
  // A full second replaces everything captured with the delay on.
  driver.Feed([](long q) { return static_cast<float>(q % 7) * 0.1f; }, Zero, 44100);
  driver.Refresh();
  const long p = driver.Position();
  // The newest sample has index p - 1. After 60000 + 44100 samples that is 104099, and 104099 % 7
  // = 2, so 0.2 is expected.
  EXPECT_NEAR(driver.WaveformAt(0, 44099), static_cast<float>((p - 1) % 7) * 0.1f, 1e-4f);
}

// The crossing followed sample by sample gives the same origin as a search of the whole ring,
// through mode changes, new trigger settings, silence, NaN samples and sync resets.
TEST(OscilloscopeTrigger, FollowedCrossingMatchesAFullSearch)
{
  COscilloscopeDriver driver(44100.0, 300);
  // The fixed seed makes a failing round repeatable.
  std::mt19937 random(1234);
  std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
  driver.Set(HostViewMode, 2.0f);
  int compared = 0;
  for (int round = 0; round < 120; ++round)
  {
    // Settings change at fixed steps of a 12-round cycle while the signal changes in a cycle of 5.
    // The two share no factor, so within 60 rounds each kind of signal meets each step.
    const int step = round % 12;
    if (step == 3)
      driver.Set(HostTriggerValue, noise(random) * 0.9f);
    // The direction alternates from one 12-round cycle to the next: falling in the even ones,
    // rising in the odd ones.
    if (step == 5)
      driver.Set(HostTriggerDirection, (round / 12) % 2 == 0 ? 1.0f : 0.0f);
    // One round in flow mode, then back to trigger at step 8: the crossing must be right again
    // after samples arrived while the mode was not trigger.
    if (step == 7)
      driver.Set(HostViewMode, 0.0f);
    if (step == 8)
      driver.Set(HostViewMode, 2.0f);
    if (round == 60)
      driver.Set(HostSync, 1.0f);
    const int kind = round % 5;
    const float level = noise(random) * 0.5f;
    // A single NaN, the 101st sample of round 40. That round has kind 0, so it sits in an
    // otherwise constant signal.
    const long nanAt = round == 40 ? driver.Position() + 100 : -1;
    auto signal = [&](long q) -> float {
      if (q == nanAt)
        return kNaN;
      if (kind == 0)
        return level; // no crossing near the newest samples
      if (kind == 1)
        return std::sin(static_cast<float>(q) * 0.003f) * 0.9f;
      // Each call draws a new number, so the two channels get different noise. Kind 2 is faint
      // noise around the level; kinds 3 and 4 cover the full range.
      return noise(random) * (kind == 2 ? 0.05f : 1.0f) + level;
    };
    if (round % 17 == 16)
      driver.FeedSilence(44100 + 600); // past the tail: samples are skipped
    // Blocks of 700, 1611 or 2522 samples vary how much is new at each update.
    driver.Feed(signal, signal, 700 + 911 * (round % 3));
    driver.Refresh();
    for (int channel = 0; channel < 2; ++channel)
    {
      const COscilloscope& osc = driver.Channel(channel);
      if (osc.GetViewMode() != COscilloscope::ViewModeTrigger)
        continue;
      // The full search runs on a copy, so the start and end that the filter found by following
      // the crossing stay untouched for the comparison.
      COscilloscope::CWaveform full(osc.GetWaveform());
      full.FindTrigger(osc.GetTriggerValue(), osc.GetTriggerDirection());
      ASSERT_EQ(osc.GetWaveform().GetStart(), full.GetStart()) << "round " << round;
      ASSERT_EQ(osc.GetWaveform().GetEnd(), full.GetEnd()) << "round " << round;
      ++compared;
    }
  }
  // Guards against a test that passes by comparing nothing. Step 7 is the one round of 12 in flow
  // mode, which leaves 110 rounds of two channels, 220 comparisons.
  EXPECT_GT(compared, 150);
}

// The crossing searched among the samples since the last update, when the ring wraps among
// them: a single rising crossing just before, at and after the wrap.
TEST(OscilloscopeTrigger, CrossingAroundTheWrapMatchesAFullSearch)
{
  // The ring holds 44100 samples, so sample 88200 is stored at position 0 again.
  constexpr long wrap = 2 * 44100;
  // The offset places the first high sample. At 0 the crossing lies between sample 88199 at the
  // ring's last position and sample 88200 at its first.
  for (long offset : {-2L, -1L, 0L, 1L})
  {
    // Samples fed from the wrap onwards. With offset 1 and after 1 the high sample has not arrived
    // yet, and both searches must agree on that too.
    for (long after : {1L, 2L, 3L, 100L})
    {
      SCOPED_TRACE(testing::Message() << "offset " << offset << ", after " << after);
      COscilloscopeDriver driver(44100.0, 64);
      driver.Set(HostViewMode, 2.0f);
      const long crossing = wrap + offset;
      const auto signal = [crossing](long q) { return q == crossing ? 0.5f : -0.5f; };
      // Stopping 300 samples short and refreshing puts the last update before the wrap, so the
      // crossing and the wrap both fall among the new samples.
      driver.Feed(signal, signal, wrap - 300);
      driver.Refresh();
      driver.Feed(signal, signal, 300 + after);
      driver.Refresh();
      const COscilloscope& osc = driver.Channel(0);
      COscilloscope::CWaveform full(osc.GetWaveform());
      full.FindTrigger(osc.GetTriggerValue(), osc.GetTriggerDirection());
      EXPECT_EQ(osc.GetWaveform().GetStart(), full.GetStart());
    }
  }
}

TEST(OscilloscopeTrigger, RisingAndFallingCrossingsAtASetValue)
{
  for (bool up : {true, false})
  {
    SCOPED_TRACE(up);
    COscilloscopeDriver driver;
    driver.Set(HostViewMode, 2.0f);
    driver.Set(HostTriggerValue, 0.25f);
    driver.Set(HostTriggerDirection, up ? 0.0f : 1.0f);
    // A ramp from -1 to 1 (rising) then back (falling), period 2000 samples.
    auto triangle = [](long q) {
      const long t = q % 2000;
      // The slope is 0.002 per sample. The signal passes 0.25 near t = 625 going up and near t =
      // 1375 going down.
      return t < 1000 ? -1.0f + static_cast<float>(t) * 0.002f : 1.0f - static_cast<float>(t - 1000) * 0.002f;
    };
    driver.Feed(triangle, triangle, 50000);
    driver.Refresh();
    // The newest shown sample is the last one before the crossing.
    const float last = driver.WaveformAt(0, 44099);
    if (up)
    {
      EXPECT_LE(last, 0.25f);
      // One step further must lie beyond the level; otherwise the display would have stopped too
      // early.
      EXPECT_GT(last + 0.002f, 0.25f);
      EXPECT_LT(driver.WaveformAt(0, 44098), last); // rising into the crossing
    }
    else
    {
      EXPECT_GE(last, 0.25f);
      EXPECT_LT(last - 0.002f, 0.25f);
      EXPECT_GT(driver.WaveformAt(0, 44098), last);
    }
  }
}

// Two drivers get the same samples and differ in view mode and trigger level. Neither signal goes
// below 0, so the level of -0.5 is not crossed, and the values must be equal exactly, not just
// nearly.
TEST(OscilloscopeTrigger, NoCrossingShowsTheSameAsFlow)
{
  COscilloscopeDriver trigger;
  COscilloscopeDriver flow;
  trigger.Set(HostViewMode, 2.0f);
  trigger.Set(HostTriggerValue, -0.5f);
  auto constant = [](long) { return 0.7f; };
  auto ramp = [](long q) { return static_cast<float>(q % 1000) * 0.0001f; }; // stays above -0.5
  trigger.Feed(constant, ramp, 60000);
  flow.Feed(constant, ramp, 60000);
  trigger.Refresh();
  flow.Refresh();
  for (long k = 0; k < 44100; k += 441)
  {
    EXPECT_EQ(trigger.WaveformAt(0, k), flow.WaveformAt(0, k));
    EXPECT_EQ(trigger.WaveformAt(1, k), flow.WaveformAt(1, k));
  }
}

// Where the list and switch parameters change over, as the host may send any float.
TEST(OscilloscopeParameters, ThresholdsOfViewModeSyncAndDirection)
{
  // Values change over just above 0.5 and 1.5; the limits themselves still belong to the lower
  // choice. A NaN makes every ordered comparison false, so each parameter ends in the branch its
  // comparison leaves over: trigger for the view mode, off for sync, up for the direction.
  const struct
  {
    float value;
    int viewMode;
    bool sync;
    int direction;
  } cases[] = {
      {0.0f, COscilloscope::ViewModeFlow, false, COscilloscope::TriggerUp},
      {0.5f, COscilloscope::ViewModeFlow, false, COscilloscope::TriggerUp},
      {0.51f, COscilloscope::ViewModeLoop, true, COscilloscope::TriggerDown},
      {1.5f, COscilloscope::ViewModeLoop, true, COscilloscope::TriggerDown},
      {1.6f, COscilloscope::ViewModeTrigger, true, COscilloscope::TriggerDown},
      {-3.0f, COscilloscope::ViewModeFlow, false, COscilloscope::TriggerUp},
      {kNaN, COscilloscope::ViewModeTrigger, false, COscilloscope::TriggerUp},
  };
  COscilloscopeDriver driver;
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.value);
    driver.Set(HostViewMode, c.value);
    driver.Set(HostSync, c.value);
    driver.Set(HostTriggerDirection, c.value);
    driver.Feed(Zero, Zero, 8);
    for (int channel = 0; channel < 2; ++channel)
    {
      const COscilloscope& osc = driver.Channel(channel);
      EXPECT_EQ(osc.GetViewMode(), c.viewMode);
      EXPECT_EQ(osc.GetSync(), c.sync);
      EXPECT_EQ(osc.GetTriggerDirection(), c.direction);
    }
  }
}

// A block of no samples leaves nothing new to publish.
TEST(OscilloscopeParameters, EmptyBlockClearsTheNewDataFlag)
{
  COscilloscopeDriver driver(44100.0, 100000);
  // 100 samples are fewer than the 882 of a display period at 50 Hz, so they are still unpublished
  // when the empty block arrives.
  driver.Feed([](long) { return 0.5f; }, Zero, 100);
  auto& dirty = driver.Filter().GetOutputCurvesDirty();
  // C++ has no arrays of length zero, so one unused float provides the pointer for streams of 0
  // samples.
  float none[1] = {0.0f};
  DSP::CAudioStream streams[2] = {DSP::CAudioStream(none, 0), DSP::CAudioStream(none, 0)};
  DSP::CAudioStreams in(streams, 2);
  DSP::CAudioStreams out(nullptr, 0);
  DSP::CProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = 0;
  // Cleared first, so that a flag found set below can come from nothing but the empty block or the
  // Refresh after it.
  for (int i = 0; i < 4; ++i)
    dirty.Get(i)->ClearDirty();
  driver.Filter().Process(data);
  driver.Refresh();
  for (int i = 0; i < 4; ++i)
    EXPECT_FALSE(dirty.Get(i)->IsDirty()) << i;
  // One real sample must raise the flag again, which shows that the empty block did not stop
  // publishing for good.
  driver.Feed([](long) { return 0.5f; }, Zero, 1);
  driver.Refresh();
  EXPECT_TRUE(dirty.Get(0)->IsDirty());
}

TEST(OscilloscopeSync, ChangingSyncClearsTheDisplayAndTheSameValueDoesNot)
{
  COscilloscopeDriver driver;
  driver.Feed([](long) { return 0.5f; }, [](long) { return -0.5f; }, 30000);
  driver.Refresh();
  ASSERT_NEAR(driver.WaveformAt(0, 44099), 0.5f, 1e-6f);
  // The histogram curve is scaled by its fullest bin. The first channel has had nothing but 0.5,
  // so that bin reads 1.
  ASSERT_EQ(driver.Curve(1, 0.5f), 1.0f);

  driver.Set(HostSync, 0.0f); // unchanged: nothing is cleared
  driver.Feed([](long) { return 0.5f; }, [](long) { return -0.5f; }, 1);
  driver.Refresh();
  EXPECT_NEAR(driver.WaveformAt(0, 44099), 0.5f, 1e-6f);

  // Sync starts at 0, so 1 and then 0 are both real changes.
  for (float sync : {1.0f, 0.0f})
  {
    SCOPED_TRACE(sync);
    // Refills the display and moves the period's counter beyond 1, so that the 1 expected below
    // can only come from a restart.
    driver.Feed([](long) { return 0.5f; }, [](long) { return -0.5f; }, 1200);
    ASSERT_GT(driver.Channel(0).GetOutputDataSync()->GetCounter(), 1);
    driver.Set(HostSync, sync);
    driver.Feed(Zero, Zero, 1); // the change arrives with the block, before its samples
    const COscilloscope& osc = driver.Channel(0);
    EXPECT_EQ(osc.GetSync(), sync > 0.5f);
    // The display period starts again with the cleared display: only the block's sample counts.
    EXPECT_EQ(driver.Channel(0).GetOutputDataSync()->GetCounter(), 1);
    // The ring starts again at position 0 and has taken the block's one sample.
    EXPECT_EQ(osc.GetWaveform().GetWriteIndex(), 1);
    driver.Refresh();
    for (long k = 0; k < 44100; k += 1000)
      EXPECT_EQ(driver.WaveformAt(0, k), 0.0f);
    // Only the block's one sample (0.0, bin 75) is counted.
    EXPECT_EQ(driver.Curve(1, 0.0f), 1.0f);
    EXPECT_EQ(driver.Curve(1, 0.5f), 0.0f);
  }
}

TEST(OscilloscopeSync, TheSameSampleRateSetAgainEmptiesWhatWasCaptured)
{
  // With no delay the line is filled from the waveform; with one the samples go through it.
  for (float delayMs : {0.0f, 10.0f})
  {
    SCOPED_TRACE(delayMs);
    COscilloscopeDriver driver;
    driver.Set(HostDelay, delayMs);
    driver.Feed([](long) { return 0.5f; }, [](long) { return -0.5f; }, 30000);
    driver.Refresh();
    ASSERT_NEAR(driver.WaveformAt(0, 44099), 0.5f, 1e-6f);
    // The rate is the one already in use; setting it must still empty the ring and the delay line.
    driver.SetSampleRate(44100.0);
    for (int channel = 0; channel < 2; ++channel)
    {
      const COscilloscope& osc = driver.Channel(channel);
      EXPECT_EQ(osc.GetWaveform().GetWriteIndex(), 0);
      const auto& table = osc.GetWaveform().GetTable();
      int nonZero = 0;
      // Goes over the whole storage rather than the shown samples, so nothing old can stay behind
      // in a spare part. Each comparison adds 0 or 1.
      for (int k = 0; k < table.GetStorageSize(); ++k)
        nonZero += table.GetData()[k] != 0.0f;
      const auto& line = osc.GetDelayLine();
      for (int k = 0; k < line.GetSize(); ++k)
        nonZero += line.GetData()[k] != 0.0f;
      EXPECT_EQ(nonZero, 0) << channel;
    }
    // With the 10 ms delay this step shows what the delay line held 441 samples ago. An uncleared
    // line would bring back 0.5 here and in the histogram.
    driver.Feed(Zero, Zero, 1);
    driver.Refresh();
    EXPECT_EQ(driver.WaveformAt(0, 44099), 0.0f);
    EXPECT_EQ(driver.Curve(1, 0.0f), 1.0f);
    EXPECT_EQ(driver.Curve(1, 0.5f), 0.0f);
  }
}

TEST(OscilloscopeSilence, TailPlaysOutThenPublishingStopsUntilAudioReturns)
{
  COscilloscopeDriver driver;
  driver.Feed([](long) { return 0.5f; }, [](long) { return 0.5f; }, 5000);
  // During the one-second tail silent blocks are processed: the waveform flattens to 0.
  driver.FeedSilence(44100);
  driver.Refresh();
  EXPECT_EQ(driver.WaveformAt(0, 44099), 0.0f);
  EXPECT_EQ(driver.Curve(1, 0.0f), 1.0f);
  // Past the tail nothing more is published.
  driver.FeedSilence(4096);
  const int updates = driver.Updates();
  auto& dirty = driver.Filter().GetOutputCurvesDirty();
  dirty.Get(0)->ClearDirty();
  // A second of silence spans many display periods, yet none of them may set the flag cleared just
  // before.
  driver.FeedSilence(44100);
  EXPECT_FALSE(dirty.Get(0)->IsDirty());
  EXPECT_GT(driver.Updates(), updates); // the data sync still paces
  // 1024 samples are more than one period of 882, so an update must fall inside this feed.
  driver.Feed([](long) { return 0.25f; }, Zero, 1024);
  EXPECT_TRUE(dirty.Get(0)->IsDirty());
}

TEST(OscilloscopeNonFinite, BlocksBeforeASampleRateAreHarmless)
{
  // A bare oscilloscope without SetSampleRate: its tail is 0 and both curves must read 0, even
  // after a block with a NaN in it.
  PluginsFilters::COscilloscope osc;
  float samples[64] = {};
  samples[3] = kNaN;
  DSP::CAudioStream stream(samples, 64);
  DSP::CAudioStreamToStreams in(&stream);
  DSP::CAudioStreams out(nullptr, 0);
  DSP::CProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = 64;
  osc.Process(data);
  osc.ProcessSilence(data);
  osc.UpdateOutputs();
  EXPECT_EQ(osc.GetTailLength(), 0);
  EXPECT_EQ(osc.GetOutputCurves().GetValue(0).Evaluate(-0.5f), 0.0f);
  EXPECT_EQ(osc.GetOutputCurves().GetValue(1).Evaluate(0.0f), 0.0f);
}

TEST(OscilloscopeNonFinite, NaNIsNotCountedAndInfinitiesCountInTheEndBins)
{
  COscilloscopeDriver driver;
  driver.Feed([](long) { return 0.5f; }, [](long) { return 2.0f; }, 10000);
  driver.Refresh();
  const auto& histogram = driver.Channel(0).GetHistogram();
  // Holds the histogram by reference, so each call sums the counts of that moment. The counts are
  // whole numbers small enough for a float to add exactly.
  auto total = [&histogram]() {
    float sum = 0.0f;
    for (int b = 0; b < histogram.GetCount(); ++b)
      sum += histogram.GetTable()[b];
    return sum;
  };
  EXPECT_EQ(total(), 10000.0f);
  // Trigger mode makes the crossing search meet the NaN and infinite samples as well.
  driver.Set(HostViewMode, 2.0f);
  driver.Feed([](long) { return kNaN; }, [](long) { return std::numeric_limits<float>::infinity(); }, 5000);
  driver.Refresh();
  // The 5000 NaNs add nothing, and with 15000 samples fed none of the first 10000 has left the
  // one-second window.
  EXPECT_EQ(total(), 10000.0f);
  EXPECT_EQ(driver.Curve(1, 0.5f), 1.0f);
  // Values beyond the range, infinities included, count into the end bins.
  EXPECT_EQ(driver.Curve(3, 1.0f), 1.0f);
  // 10000 samples of 2.0 and 5000 infinities all clamp to 1.0, which falls into bin (1 + 1) * 75 =
  // 150.
  EXPECT_EQ(driver.Channel(1).GetHistogram().GetTable()[150], 15000.0f);
  driver.Feed(
      Zero, [](long) { return -std::numeric_limits<float>::infinity(); }, 3000);
  driver.Refresh();
  EXPECT_EQ(driver.Channel(1).GetHistogram().GetTable()[0], 3000.0f);
  EXPECT_EQ(driver.Channel(1).GetHistogram().GetTable()[150], 15000.0f);
  // A full second pushes the NaNs out of the ring, along with the step from 0 to 0.5 that the
  // trigger could otherwise stop at.
  driver.Feed([](long) { return 0.5f; }, Zero, 44100);
  driver.Refresh();
  EXPECT_EQ(driver.WaveformAt(0, 44099), 0.5f);
}

TEST(OscilloscopeNonFinite, ANaNKeepsItsPlaceInTheHistogramsSecond)
{
  // A second of -0.5, one NaN, then a second less one sample of 0.5: the last second holds the
  // NaN and the 0.5s, nothing of the -0.5s.
  COscilloscopeDriver driver;
  driver.Feed([](long k) { return k < 44100 ? -0.5f : (k == 44100 ? kNaN : 0.5f); }, Zero, 2 * 44100);
  driver.Refresh();
  const auto& histogram = driver.Channel(0).GetHistogram();
  float total = 0.0f;
  for (int b = 0; b < histogram.GetCount(); ++b)
    total += histogram.GetTable()[b];
  // The window covers samples 44100 to 88199: the NaN and 44099 values of 0.5. If the NaN took no
  // place, the -0.5 of sample 44099 would still be counted.
  EXPECT_EQ(total, 44099.0f);
  // Bins are rounded to the nearest: (-0.5 + 1) * 75 = 37.5 goes to 38, and 0.5 gives 112.5, which
  // goes to 113.
  EXPECT_EQ(histogram.GetTable()[38], 0.0f);     // -0.5
  EXPECT_EQ(histogram.GetTable()[113], 44099.0f); // 0.5
}

// A "Stereo Mode" change must take effect while the input is silent, not only with audio.
TEST(OscilloscopeStereoMode, ChangeDuringSilenceTakesEffect)
{
  COscilloscopeDriver driver;
  driver.Feed([](long) { return 0.5f; }, [](long) { return 0.1f; }, 2000);
  // The control is the mode less 1: -1 passes left and right unchanged, 0 gives mid and side.
  ASSERT_EQ(driver.Top().GetControl(), -1.0f);
  driver.Set(HostStereoMode, 1.0f);
  driver.FeedSilence(512);
  EXPECT_EQ(driver.Top().GetControl(), 0.0f);
  driver.FeedSilence(44100 * 2); // also once the tail has run out
  driver.Set(HostStereoMode, 0.0f);
  driver.FeedSilence(512);
  EXPECT_EQ(driver.Top().GetControl(), -1.0f);
  driver.Set(HostStereoMode, 1.0f);
  driver.FeedSilence(512);
  driver.Feed([](long) { return 0.5f; }, [](long) { return 0.1f; }, 44100);
  driver.Refresh();
  // Mid is (0.5 + 0.1) / 2 = 0.3 and side is right minus left, (0.1 - 0.5) / 2 = -0.2.
  EXPECT_NEAR(driver.WaveformAt(0, 44099), 0.3f, 1e-6f);  // mid
  EXPECT_NEAR(driver.WaveformAt(1, 44099), -0.2f, 1e-6f); // side
}

// The same while the plug-in is bypassed: the bypass manager feeds the filter silence.
TEST(OscilloscopeStereoMode, ChangeWhileBypassedTakesEffect)
{
  std::unique_ptr<DSP::IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  bool reset = true;
  filter->SetSampleRate(44100.0, reset);
  DSP::CFilterBypassManager bypass;
  bypass.SetSampleRate(44100.0);
  bypass.SetBypass(true);
  DSP::CDynamicParamsVariations variations(1, HostParamCount);
  for (int i = 0; i < HostParamCount; ++i)
    variations.GetSet(0).SetValue(i, 0.0f);
  // The mode is switched on in the very first block, which arrives with bypass already on.
  variations.GetSet(0).SetValue(HostStereoMode, 1.0f);
  std::vector<float> left(256, 0.5f);
  std::vector<float> right(256, 0.25f);
  DSP::CAudioStream streams[2] = {DSP::CAudioStream(left.data(), 256), DSP::CAudioStream(right.data(), 256)};
  DSP::CAudioStreams in(streams, 2);
  DSP::CAudioStreams out(nullptr, 0);
  DSP::CProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = 256;
  data.variations = &variations;
  bypass.Process(data, *filter);
  // The cast to a reference throws std::bad_cast if the created filter is of another type, so the
  // test fails instead of reading a wrong object.
  EXPECT_EQ(dynamic_cast<PluginsFilters::CStereoOscilloscope&>(*filter).GetControl(), 0.0f);
}

TEST(OscilloscopeStereoMode, RampBlendsSampleBySample)
{
  std::unique_ptr<DSP::IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  bool reset = true;
  filter->SetSampleRate(44100.0, reset);
  auto& top = dynamic_cast<PluginsFilters::CStereoOscilloscope&>(*filter);
  // Set 0 holds the values at the start of the block, set 1 the change per sample.
  DSP::CDynamicParamsVariations variations(2, HostParamCount);
  for (int i = 0; i < HostParamCount; ++i)
  {
    variations.GetSet(0).SetValue(i, 0.0f);
    variations.GetSet(1).SetValue(i, 0.0f);
  }
  variations.GetSet(1).SetValue(HostStereoMode, 1.0f / 4.0f); // 0 to 1 over 4 samples
  float left[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float right[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  DSP::CAudioStream streams[2] = {DSP::CAudioStream(left, 4), DSP::CAudioStream(right, 4)};
  DSP::CAudioStreams in(streams, 2);
  DSP::CAudioStreams out(nullptr, 0);
  DSP::CProcessData data;
  data.inputs = &in;
  data.outputs = &out;
  data.sampleCount = 4;
  data.variations = &variations;
  filter->Process(data);
  // The control ends one step past the value used for the last sample: -0.25 + 0.25 = 0.
  EXPECT_FLOAT_EQ(top.GetControl(), 0.0f);
  // Channel 1 saw A = (1 - o) / 2 for o = -1, -0.75, -0.5, -0.25.
  const auto& table = top.GetInner().GetLeft().GetWaveform().GetTable();
  const float expected[4] = {1.0f, 0.875f, 0.75f, 0.625f};
  // The ring was empty and has not wrapped, so the four samples lie at positions 0 to 3 in the
  // order they came.
  for (int k = 0; k < 4; ++k)
    EXPECT_FLOAT_EQ(table[k], expected[k]);
}

TEST(OscilloscopeClone, CopiesSettingsControlAndRefreshRate)
{
  COscilloscopeDriver driver;
  driver.Set(HostStereoMode, 1.0f);
  driver.Set(HostViewMode, 1.0f);
  driver.Set(HostDelay, 100.0f);
  driver.Set(HostTriggerValue, 0.4f);
  driver.Set(HostTriggerDirection, 1.0f);
  // Differs from the usual 50 Hz, so a clone that started with the default rate would be noticed.
  driver.Filter().GetOutputDataSync()->SetRefreshRate(25.0);
  // Delivers the settings above to the filter; they must be in effect before it is cloned.
  driver.Feed([](long) { return 0.5f; }, Zero, 1000);

  std::unique_ptr<DSP::IFilter> clone(driver.Filter().Clone());
  ASSERT_NE(clone, nullptr);
  auto& top = dynamic_cast<PluginsFilters::CStereoOscilloscope&>(*clone);
  EXPECT_EQ(top.GetControl(), 0.0f);
  EXPECT_EQ(clone->GetOutputDataSync()->GetRefreshRate(), 25.0);
  for (const COscilloscope* osc : {&top.GetInner().GetLeft(), &top.GetInner().GetRight()})
  {
    EXPECT_EQ(osc->GetViewMode(), COscilloscope::ViewModeLoop);
    EXPECT_EQ(osc->GetDelayMs(), 100.0f);
    EXPECT_EQ(osc->GetDelay(), 4410);
    EXPECT_EQ(osc->GetTriggerValue(), 0.4f);
    EXPECT_EQ(osc->GetTriggerDirection(), COscilloscope::TriggerDown);
  }
  // The clone works on its own curves.
  EXPECT_NE(&clone->GetOutputCurves().GetValue(0), &driver.Filter().GetOutputCurves().GetValue(0));
  bool reset = false;
  clone->SetSampleRate(48000.0, reset);
  // No parameters were sent to the clone, so the new delay must come from the copied 100 ms: 0.1 *
  // 48000 = 4800.
  EXPECT_EQ(top.GetInner().GetLeft().GetDelay(), 4800);
}

} // namespace
