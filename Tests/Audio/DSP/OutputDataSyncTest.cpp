#include "TestFilter.h"

#include "Zentu/Audio/DSP/OutputDataSync.h"
#include "Zentu/Audio/DSP/OutputDataSyncMux.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

struct PeriodCase
{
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

INSTANTIATE_TEST_SUITE_P(Rates, OutputDataSyncPeriodTest,
                         ::testing::Values(PeriodCase{"CD_50Hz", 44100, 50, 882},
                                           PeriodCase{"48k_60Hz", 48000, 60, 800},
                                           PeriodCase{"48k_7Hz", 48000, 7, 6857}, PeriodCase{"RefreshOff", 48000, 0, 0},
                                           PeriodCase{"NegativeRefresh", 48000, -50, 0},
                                           PeriodCase{"TinyRefresh", 1e9, 1e-9, 2147483647}),
                         [](const ::testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.name); });

TEST(OutputDataSyncTest, BlocksOf512AtCDRateMakeDataReadyFiftyTimesASecond)
{
  COutputDataSync sync;
  sync.SetRefreshRate(50.0);
  sync.SetSampleRate(44100.0);
  ASSERT_TRUE(sync.IsDataReady()); // at once after a rate change
  sync.DataRead();

  // What a block goes past a period counts towards the next: 1024 - 882 = 142, then 654, 1166.
  std::vector<bool> ready;
  int periods = 0;
  for (int block = 0; block < 7; ++block)
  {
    sync.AddSamples(512);
    ready.push_back(sync.IsDataReady());
    if (ready.back())
      sync.DataRead();
  }
  EXPECT_EQ((std::vector<bool>{false, true, false, true, false, true, true}), ready);
  // A second of blocks: one period per 882 samples, without drift.
  for (int block = 7; block * 512 < 44100 * 10; ++block)
  {
    sync.AddSamples(512);
    if (sync.IsDataReady())
    {
      sync.DataRead();
      ++periods;
    }
  }
  EXPECT_NEAR(periods, 500 - 4, 1);
  // A block of several periods gives one, and keeps the phase.
  sync.AddSamples(3 * 882 + 100 - sync.GetCounter());
  ASSERT_TRUE(sync.IsDataReady());
  sync.DataRead();
  EXPECT_EQ(sync.GetCounter(), 100);
}

TEST(OutputDataSyncTest, RefreshRateChangeKeepsTheCounterAndRateZeroIsAlwaysReady)
{
  COutputDataSync sync;
  EXPECT_TRUE(sync.IsDataReady());
  sync.DataRead();
  EXPECT_TRUE(sync.IsDataReady());

  sync.SetSampleRate(48000.0);
  sync.SetRefreshRate(60.0);
  EXPECT_EQ(0, sync.GetCounter());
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
  IOutputDataSync* GetOutputDataSync() override { return nullptr; }
};

TEST(OutputDataSyncMuxTest, ReadyWhenEitherIsAndResetsBoth)
{
  ZentuTest::CDelayGainFilter left(0), right(0);
  left.GetDataSync().SetRefreshRate(25.0);
  left.GetDataSync().SetSampleRate(1000.0); // ready at once, period 40
  right.GetDataSync().SetRefreshRate(100.0);
  right.GetDataSync().SetSampleRate(1000.0); // period 10
  right.GetDataSync().DataRead();

  COutputDataSyncMux mux(left, right);
  EXPECT_TRUE(mux.HasDataSync());
  EXPECT_TRUE(mux.IsDataReady());
  EXPECT_EQ(100.0, mux.GetRefreshRate());
  mux.DataRead();
  EXPECT_FALSE(mux.IsDataReady());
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
  mux.DataRead();
  mux.SetRefreshRate(50.0);

  ZentuTest::CDelayGainFilter withSync(0);
  withSync.GetDataSync().SetRefreshRate(30.0);
  COutputDataSyncMux half(first, withSync);
  EXPECT_TRUE(half.HasDataSync());
  EXPECT_EQ(30.0, half.GetRefreshRate());
}

} // namespace
