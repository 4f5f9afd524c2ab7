// With the inline display shown, run() still touches no heap (the curves published for it go into
// memory made beforehand), and render at the size it drew last touches none either. This program
// replaces the global operator new (zentu_alloc_counter) and counts.

#include "LV2/InlineStrip.h"

#include "Support/AllocationCounter/AllocationCounter.h"

#include <gtest/gtest.h>

namespace {

using ZentuTest::CAllocationScope;
using ZentuTest::CStrip;

TEST(InlineDisplayAllocationTest, RunAndRenderAtTheSameSizeAllocateNothing)
{
  ZentuTest::CLv2World world;
  CStrip strip(world, true);
  ASSERT_TRUE(strip.IsMade());
  const int rate = ZentuTest::kInlineRate;
  ZentuTest::Signal in = ZentuTest::SquareWave(3 * rate, 700);
  ZentuTest::Signal out = in;
  // Warm-up: the largest block, a second of signal and a picture.
  strip.RunAt(in, out, 0, 4096);
  strip.Run(ZentuTest::SquareWave(rate, 700), 256);
  ASSERT_NE(strip.RenderSurface(200, 60), nullptr);
  const int before = strip.QueueDraws();

  std::size_t running = 0;
  std::size_t rendering = 0;
  for (std::size_t at = 0; at + 256 <= in[0].size(); at += 256)
  {
    {
      const CAllocationScope scope;
      strip.RunAt(in, out, at, 256);
      running += scope.GetCount();
    }
    if (at % 2048 == 0)
    {
      const CAllocationScope scope;
      strip.RenderSurface(200, 60);
      rendering += scope.GetCount();
    }
  }
  EXPECT_EQ(running, 0u);
  EXPECT_EQ(rendering, 0u);
  // The curves were published on the way.
  EXPECT_GT(strip.QueueDraws() - before, 50);
}

} // namespace
