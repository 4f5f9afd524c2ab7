/*
 * Tests the counter that paces how often a filter's output data is reported ready, and the mux
 * that presents two filters' counters as one. The sample and refresh rates give a period in
 * samples, AddSamples advances the counter, IsDataReady tells when it has reached the period, and
 * DataRead clears it. The mux tests first set up each filter's own sync and then drive the pair
 * through the mux.
 */
#include "TestFilter.h"

#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/OutputDataSyncMux.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

struct PeriodCase
{
  // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  double sampleRate;
  double refreshRate;
  int samplesPerRefresh;
};

class OutputDataSyncPeriodTest : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P(OutputDataSyncPeriodTest, PeriodIsSampleRateOverRefreshRateTruncated)
{
  COutputDataSync sync;
  sync.SetRefreshRate(GetParam().refreshRate);
  sync.SetSampleRate(GetParam().sampleRate);
  EXPECT_EQ(GetParam().samplesPerRefresh, sync.GetSamplesPerRefresh());
}

// 48000 / 7 is 6857.14 and truncates to 6857. A zero or negative refresh rate gives period 0, and
// 1e9 / 1e-9 = 1e18 is held at the largest int.
INSTANTIATE_TEST_SUITE_P(Rates, OutputDataSyncPeriodTest,
                         ::testing::Values(PeriodCase{"CD_50Hz", 44100, 50, 882},
                                           PeriodCase{"48k_60Hz", 48000, 60, 800},
                                           PeriodCase{"48k_7Hz", 48000, 7, 6857}, PeriodCase{"RefreshOff", 48000, 0, 0},
                                           PeriodCase{"NegativeRefresh", 48000, -50, 0},
                                           PeriodCase{"TinyRefresh", 1e9, 1e-9, 2147483647}),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

struct PacingCase
{
  int block;
  int blocksPerPeriod; // blocks from one acknowledgement to the next
  // Blocks of 512 make 344 whole blocks and a tail of 272 samples; two blocks per period give 172,
  // and the tail alone does not reach 882. Blocks of 1024 give 172 whole blocks, one period each,
  // with the same tail left over.
  int periodsIn4s;     // 176400 samples, the last block cut short as a host's input ends
};

class OutputDataSyncPacingTest : public ::testing::TestWithParam<PacingCase>
{
};

// At 44.1 kHz and 50 Hz the period is 882 samples. The acknowledgement clears the counter, so a
// period ends at the first block boundary at or after 882 samples: blocks of 512 give data every
// second block (43 a second), blocks of 1024 every block.
TEST_P(OutputDataSyncPacingTest, PeriodIsRoundedUpToWholeBlocks)
{
  const PacingCase& c = GetParam();
  COutputDataSync sync;
  sync.SetRefreshRate(50.0);
  sync.SetSampleRate(44100.0);
  ASSERT_TRUE(sync.IsDataReady()); // at once after a rate change
  sync.DataRead();
  ASSERT_EQ(0, sync.GetCounter());

  int periods = 0;
  int blocksSinceRead = 0;
  for (int done = 0; done < 176400;)
  {
    const int count = std::min(c.block, 176400 - done);
    sync.AddSamples(count);
    done += count;
    ++blocksSinceRead;
    if (!sync.IsDataReady())
      continue;
    // The shortened last block may need a different number of blocks to fill a period, so it is
    // left out of this check.
    if (count == c.block)
    {
      ASSERT_EQ(c.blocksPerPeriod, blocksSinceRead) << "at sample " << done;
    }
    sync.DataRead();
    ASSERT_EQ(0, sync.GetCounter()) << "what the block went past the period is dropped";
    blocksSinceRead = 0;
    ++periods;
  }
  EXPECT_EQ(c.periodsIn4s, periods);
}

INSTANTIATE_TEST_SUITE_P(CDRateAt50Hz, OutputDataSyncPacingTest,
                         ::testing::Values(PacingCase{1, 882, 200}, PacingCase{441, 2, 200}, PacingCase{512, 2, 172},
                                           PacingCase{1024, 1, 172}),
                         [](const ::testing::TestParamInfo<PacingCase>& info) {
                           return "Block" + std::to_string(info.param.block);
                         });

TEST(OutputDataSyncTest, RefreshRateChangeKeepsTheCounterAndRateZeroIsAlwaysReady)
{
  COutputDataSync sync;
  EXPECT_TRUE(sync.IsDataReady());
  sync.DataRead();
  // With no rates set the period is 0, so even a counter that has just been cleared has reached
  // it.
  EXPECT_TRUE(sync.IsDataReady());

  sync.SetSampleRate(48000.0);
  sync.SetRefreshRate(60.0);
  // With the sample rate set first, the counter is still 0 here; the pacing test uses the reverse
  // order and finds data ready at once.
  EXPECT_EQ(0, sync.GetCounter());
  // 700 samples are short of the 800-sample period at 60 Hz but past the 480 that the next call
  // sets, so the kept counter makes the data ready without another block.
  sync.AddSamples(700);
  sync.SetRefreshRate(100.0); // period 480
  EXPECT_EQ(700, sync.GetCounter());
  EXPECT_TRUE(sync.IsDataReady());
}

TEST(OutputDataSyncTest, CounterStopsAtTheLargestIntInsteadOfWrapping)
{
  COutputDataSync sync;
  sync.SetRefreshRate(1.0);
  sync.SetSampleRate(1e6);
  // The second addition would already reach 4000000000, beyond the int range, so the counter has
  // to saturate before the third.
  for (int i = 0; i < 3; ++i)
    sync.AddSamples(2000000000);
  EXPECT_EQ(2147483647, sync.GetCounter());
  EXPECT_TRUE(sync.IsDataReady());
}

// A filter with no data sync of its own.
class CSilentFilter : public ZentuTest::CDelayGainFilter
{
public:
  CSilentFilter() : CDelayGainFilter(0) {}
  // Gives the mux a null sync to deal with, on one side or on both.
  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
};

TEST(OutputDataSyncMuxTest, ReadyWhenEitherIsAndResetsBoth)
{
  ZentuTest::CDelayGainFilter left(0), right(0);
  left.GetDataSync().SetRefreshRate(25.0);
  left.GetDataSync().SetSampleRate(1000.0); // ready at once, period 40
  right.GetDataSync().SetRefreshRate(100.0);
  right.GetDataSync().SetSampleRate(1000.0); // period 10
  // Clears the right counter, so the mux can be ready at first only because of the left filter.
  right.GetDataSync().DataRead();

  COutputDataSyncMux mux(left, right);
  EXPECT_TRUE(mux.HasDataSync());
  EXPECT_TRUE(mux.IsDataReady());
  EXPECT_EQ(100.0, mux.GetRefreshRate());
  mux.DataRead();
  EXPECT_FALSE(mux.IsDataReady());
  // Ten samples fill the right period of 10, while the left counter stays at 0 of 40: one ready
  // side is enough.
  right.GetDataSync().AddSamples(10);
  EXPECT_TRUE(mux.IsDataReady());

  mux.SetRefreshRate(10.0);
  EXPECT_EQ(10.0, left.GetDataSync().GetRefreshRate());
  EXPECT_EQ(10.0, right.GetDataSync().GetRefreshRate());
}

TEST(OutputDataSyncMuxTest, FiltersWithoutDataSyncAreNeverReady)
{
  CSilentFilter first, second;
  COutputDataSyncMux mux(first, second);
  EXPECT_FALSE(mux.HasDataSync());
  EXPECT_FALSE(mux.IsDataReady());
  EXPECT_EQ(0.0, mux.GetRefreshRate());
  // With no sync behind the mux there is no state to check; these two calls must simply return.
  mux.DataRead();
  mux.SetRefreshRate(50.0);

  ZentuTest::CDelayGainFilter withSync(0);
  withSync.GetDataSync().SetRefreshRate(30.0);
  // The first filter has no sync, so the refresh rate has to come from the second alone.
  COutputDataSyncMux half(first, withSync);
  EXPECT_TRUE(half.HasDataSync());
  EXPECT_EQ(30.0, half.GetRefreshRate());
}

} // namespace
