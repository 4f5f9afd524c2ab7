// The arithmetic of the clock the tests' patience is kept in: no time is waited here.

#include "Support/FairClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace {

using ZentuTest::CFairTime;
using ZentuTest::FairShare;
using ZentuTest::RunnableIn;
using Clock = CFairTime::Clock;
using std::chrono::seconds;

TEST(FairClock, ATaskGetsAWholeCoreUntilMoreAreRunnableThanCores)
{
  struct SCase
  {
    long runnable;
    long cores;
    double share;
  };
  for (const SCase& c : std::vector<SCase>{{1, 8, 1.0},
                                           {8, 8, 1.0},
                                           {9, 8, 8.0 / 9.0},
                                           {16, 8, 0.5},
                                           {40, 8, 0.2},
                                           {3, 1, 1.0 / 3.0},
                                           {40, 0, 1.0}})
    EXPECT_DOUBLE_EQ(FairShare(c.runnable, c.cores), c.share) << c.runnable << " on " << c.cores;
}

TEST(FairClock, EachStretchOfWallTimeCountsAtTheShareSampledAtItsStart)
{
  const Clock::time_point start{};
  CFairTime time(start);
  time.Advance(start + seconds(2), 0.25); // before: the whole machine
  EXPECT_DOUBLE_EQ(time.Fair().count(), 2.0);
  time.Advance(start + seconds(6), 1.0);
  EXPECT_DOUBLE_EQ(time.Fair().count(), 3.0);
  time.Advance(start + seconds(5), 0.5); // the past counts once; the share holds from now
  time.Advance(start + seconds(7), 0.5);
  EXPECT_DOUBLE_EQ(time.Fair().count(), 3.5);
}

TEST(FairClock, TheRunnableCountIsReadFromTheLoadLine)
{
  EXPECT_EQ(RunnableIn("0.52 0.61 0.70 3/412 12345\n"), 3);
  EXPECT_EQ(RunnableIn("31.04 28.91 20.13 37/1290 99\n"), 37);
  EXPECT_EQ(RunnableIn(""), 0);
  EXPECT_EQ(RunnableIn("0.52 0.61 0.70"), 0);
  EXPECT_EQ(RunnableIn("0.52 0.61 0.70 /412 1"), 0);
}

} // namespace
