// The clock the tests' patience is kept in: its arithmetic, with no time waited, and a patience
// kept on a machine as busy as a test's reading of the runnable tasks says.

#include "Support/FairClock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using ZentuTest::CFairTime;
using ZentuTest::CPatience;
using ZentuTest::FairSeconds;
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

// The machine as busy as the test says while it lives, read the real way again after.
class CBusyMachine
{
public:
  explicit CBusyMachine(long runnable)
  {
    s_runnable = runnable;
    ZentuTest::ReadRunnableWith([] { return s_runnable.load(); });
  }
  ~CBusyMachine() { ZentuTest::ReadRunnableWith(ZentuTest::RunnableTasks); }
  CBusyMachine(const CBusyMachine&) = delete;
  CBusyMachine& operator=(const CBusyMachine&) = delete;

private:
  static inline std::atomic<long> s_runnable{0};
};

TEST(FairClock, APatienceLastsLongerInWallTimeOnABusyMachineUpToItsWallBound)
{
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  ASSERT_GT(cores, 0);
  const FairSeconds patience(0.2);
  struct SCase
  {
    const char* machine;
    long runnable;
    double wallPerFair; // how many times the patience it lasts in wall time
  };
  for (const SCase& c :
       std::vector<SCase>{{"quiet", 1, 1.0},
                          {"four tasks a core", 4 * cores, 4.0},
                          {"so busy the fair clock hardly moves", 1000 * cores, ZentuTest::kWallBound}})
  {
    SCOPED_TRACE(c.machine);
    const CBusyMachine machine(c.runnable);
    const Clock::time_point before = Clock::now();
    const CPatience waited(patience);
    const Clock::time_point after = Clock::now();
    const FairSeconds lasts = patience * c.wallPerFair;
    // A machine slower than the test only makes each call later: what it answers holds for a
    // moment between the readings around it.
    const Clock::time_point giveUp = after + seconds(60);
    for (;;)
    {
      const Clock::time_point asked = Clock::now();
      const bool over = waited.IsOver();
      const Clock::time_point answered = Clock::now();
      if (over)
      {
        EXPECT_GE(FairSeconds(answered - before).count(), lasts.count() * 0.999);
        break;
      }
      ASSERT_LE(FairSeconds(asked - after).count(), lasts.count() * 1.001) << "still not over";
      ASSERT_LT(answered, giveUp) << "never over";
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
}

} // namespace
