// Counts heap allocations of the swept values (this program replaces operator new): once the
// ring is sized, pushing a sample and reading the history allocate nothing.

#include "Support/AllocationCounter/AllocationCounter.h"
#include "Zentu/Math/SweptValues.h"

#include <gtest/gtest.h>

namespace {

using ZentuTest::CAllocationScope;

TEST(SweptAllocation, PushAndEvaluateAllocateNothing)
{
  Zentu::Math::CSweptValues history;
  history.SetCapacity(300);

  const CAllocationScope scope;
  float sum = 0.0f;
  for (int tick = 0; tick < 2000; ++tick)
  {
    const float time = static_cast<float>(tick) * 0.03f;
    history.Push(time, static_cast<float>(tick % 17));
    for (float offset = -10.0f; offset <= 0.0f; offset += 0.5f)
      sum += history.Evaluate(offset);
  }
  EXPECT_EQ(scope.GetCount(), 0u);
  EXPECT_GT(sum, 0.0f);
}

} // namespace
