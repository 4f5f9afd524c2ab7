// Counts heap allocations on the audio path of the oscilloscope's tables (this program
// replaces operator new): once sized, a sample costs no allocation, and neither does a refresh.
// A resize whose allocation fails leaves the bin counter as it was.

#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/Histogram.h"
#include "Zentu/Math/WindowBinCounter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

namespace {

using ZentuTest::CAllocationScope;

// Runs two seconds' worth of samples through delay, waveform and histogram, so that the one-second
// waveform ring and histogram window both fill up and then replace old samples.
TEST(TableAllocation, SamplesAndRefreshesAllocateNothing)
{
  const int rate = 44100;
  Zentu::Core::TCircularBuffer<float> delay;
  delay.SetSize(static_cast<int>(rate * 0.3 + 0.5));
  // Fills the whole ring, whose size is rounded up from 13230 to 16384, so that early delayed
  // reads give 0.
  delay.PushZeros(delay.GetCount());
  Zentu::Math::CCircularLUTFunction waveform;
  waveform.SetMin(-1.0f);
  waveform.SetMax(0.0f);
  waveform.SetCount(rate);
  waveform.Reset();
  Zentu::Math::CHistogram histogram;
  histogram.SetMin(-1.0f);
  histogram.SetMax(1.0f);
  histogram.SetCount(151);
  histogram.SetWindow(rate);

  // Counting has to start after the sizing above, which may allocate.
  const CAllocationScope scope;
  float sum = 0.0f;
  for (int i = 0; i < 2 * rate; ++i)
  {
    float x = std::sin(static_cast<float>(i) * 0.01f);
    // NaN samples pass through the same path, and must not turn the histogram's factor into NaN.
    if (i % 1000 == 0)
      x = std::numeric_limits<float>::quiet_NaN();
    delay.Push(x);
    // 441 samples at 44100 a second are a delay of 10 ms.
    const float d = delay.Get(441);
    waveform.Push(d);
    histogram.AddValue(d);
    // A refresh each 882 samples is 50 a second, 100 in the whole run.
    if (i % 882 == 0)
    {
      waveform.FindTrigger(0.25f, Zentu::Math::CCircularLUTFunction::Up);
      histogram.Normalise();
      sum += waveform.Evaluate(-0.5f) + histogram.GetOutput().Evaluate(0.0f);
    }
  }
  EXPECT_EQ(scope.GetCount(), 0u);
  EXPECT_FALSE(std::isnan(histogram.GetFactor()));
  (void)sum;
}

TEST(TableAllocation, AFailedCounterResizeKeepsTheCounter)
{
  using Zentu::Math::CWindowBinCounter;
  // 7 and 151 share no factor, so the values run through all bins 0 to 150 before repeating.
  std::vector<std::uint8_t> bins(3000);
  for (std::size_t k = 0; k < bins.size(); ++k)
    bins[k] = static_cast<std::uint8_t>((k * 7) % 151);
  CWindowBinCounter counter;
  // The twin gets the same bins but no failed resize, and so holds the expected counts.
  CWindowBinCounter twin;
  for (CWindowBinCounter* c : {&counter, &twin})
  {
    c->SetBins(151);
    c->SetWindow(1000);
    // Twice the window, so the older 1000 bins have already been pushed out when the resizes are
    // tried.
    c->Add(bins.data(), 2000);
  }
  for (std::size_t n : {1u, 2u, 3u})
  {
    {
      const ZentuTest::CAllocationFailure failure(n);
      EXPECT_THROW(counter.SetWindow(44100), std::bad_alloc);
      // Confirms that the injected failure took place during the resize.
      EXPECT_TRUE(failure.HasFailed());
    }
    {
      const ZentuTest::CAllocationFailure failure(n);
      EXPECT_THROW(counter.SetBins(255), std::bad_alloc);
    }
  }
  EXPECT_EQ(counter.GetWindow(), 1000);
  EXPECT_EQ(counter.GetBins(), 151);
  // Another full window of bins replaces the ones held before, so damage to the old contents or
  // counts would show as a difference from the twin.
  counter.Add(bins.data() + 2000, 1000);
  twin.Add(bins.data() + 2000, 1000);
  std::vector<float> counts(151);
  std::vector<float> twinCounts(151);
  counter.GetCounts(counts.data());
  twin.GetCounts(twinCounts.data());
  EXPECT_EQ(counts, twinCounts);
}

} // namespace
