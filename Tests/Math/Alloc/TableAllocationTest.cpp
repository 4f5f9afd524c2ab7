// Counts heap allocations on the audio path of the oscilloscope's tables (this program
// replaces operator new): once sized, a sample costs no allocation, and neither does a refresh.

#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/Math/CircularBuffer.h"
#include "Zentu/Math/CircularLUTFunction.h"
#include "Zentu/Math/Histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using ZentuTest::CAllocationScope;

TEST(TableAllocation, SamplesAndRefreshesAllocateNothing)
{
  const int rate = 44100;
  Zentu::Core::TCircularBuffer<float> delay;
  delay.SetSize(static_cast<int>(rate * 0.3 + 0.5));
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

  const CAllocationScope scope;
  float sum = 0.0f;
  for (int i = 0; i < 2 * rate; ++i)
  {
    float x = std::sin(static_cast<float>(i) * 0.01f);
    if (i % 1000 == 0)
      x = std::numeric_limits<float>::quiet_NaN();
    delay.Push(x);
    const float d = delay.Get(441);
    waveform.Push(d);
    histogram.AddValue(d);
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

} // namespace
