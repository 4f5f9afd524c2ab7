#pragma once

// The clock the tests' patience and deadlines are measured in. It keeps the wall clock's pace
// while no more tasks are runnable than the machine has cores, and runs slower by as much as
// there are more (32 runnable on 8 cores: a fair second lasts four), so that a test on a busy
// machine is given the time it would have on a quiet one, and no more. A patience is bounded in
// wall time too, so that a test is still ended on a machine so busy that the clock hardly moves.

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>

// How many times its fair patience a wait lasts at most in wall time (see cmake/ZentuTargets.cmake,
// where ctest's limit stays above the watchdog's bound).
#ifndef ZENTU_TEST_WALL_BOUND
#define ZENTU_TEST_WALL_BOUND 5
#endif

namespace ZentuTest {

using FairSeconds = std::chrono::duration<double>;

constexpr int kWallBound = ZENTU_TEST_WALL_BOUND;

// The share of the machine each of so many runnable tasks gets on so many cores.
inline double FairShare(long runnable, long cores)
{
  if (cores <= 0 || runnable <= cores)
    return 1.0;
  return static_cast<double>(cores) / static_cast<double>(runnable);
}

// Fair time as wall time passes: each stretch counts at the share sampled at its start.
class CFairTime
{
public:
  using Clock = std::chrono::steady_clock;

  explicit CFairTime(Clock::time_point start) : m_last(start) {}

  // Counts the wall time since the last call; the share holds from now on.
  void Advance(Clock::time_point now, double share)
  {
    if (now > m_last)
    {
      m_fair += std::chrono::duration_cast<FairSeconds>(now - m_last) * m_share;
      m_last = now;
    }
    m_share = share;
  }

  FairSeconds Fair() const { return m_fair; }
  double Share() const { return m_share; }
  Clock::time_point Last() const { return m_last; }

private:
  Clock::time_point m_last;
  double m_share = 1.0;
  FairSeconds m_fair{0};
};

// The runnable tasks a /proc/loadavg text gives ("0.52 0.61 0.70 3/412 12345": 3), 0 when it
// gives none.
inline long RunnableIn(const char* loadavg)
{
  const char* at = loadavg;
  for (int field = 0; field < 3 && *at != '\0'; ++at)
    if (*at == ' ')
      ++field;
  long runnable = 0;
  const char* const digits = at;
  for (; *at >= '0' && *at <= '9'; ++at)
    runnable = runnable * 10 + (*at - '0');
  return at != digits && *at == '/' ? runnable : 0;
}

// The tasks runnable on the whole machine now (this one among them), 0 when unknown. Read with
// plain calls: tests that count their allocations wait too.
inline long RunnableTasks()
{
  const int fd = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return 0;
  char text[128];
  const ssize_t count = read(fd, text, sizeof text - 1);
  close(fd);
  if (count <= 0)
    return 0;
  text[count] = '\0';
  return RunnableIn(text);
}

// How the fair clock reads the runnable tasks: RunnableTasks, unless a test of the clock puts in
// a machine as busy as it needs (ReadRunnableWith).
using TRunnableReading = long (*)();

struct SRunnableReading
{
  std::atomic<TRunnableReading> reading{RunnableTasks};
  std::atomic<unsigned long> changes{0};
};

inline SRunnableReading& RunnableReading()
{
  static SRunnableReading reading;
  return reading;
}

// The fair clock reads the runnable tasks so from its next reading on, at once.
inline void ReadRunnableWith(TRunnableReading reading)
{
  RunnableReading().reading = reading;
  ++RunnableReading().changes;
}

// Fair time since the program first asked, one clock for every thread. The share is sampled at
// most every 100 ms, and at once when the reading changed; the watchdog asks every 200 ms while a
// test runs, so it is never stale long.
inline FairSeconds FairNow()
{
  struct SClock
  {
    std::mutex mutex;
    CFairTime time{CFairTime::Clock::now()};
    CFairTime::Clock::time_point sampled = CFairTime::Clock::now() - std::chrono::hours(1);
    unsigned long changes = 0;
    long cores = sysconf(_SC_NPROCESSORS_ONLN);
  };
  // Never destroyed: the watchdog may still ask while the program exits.
  static SClock* const clock = new SClock;
  const std::lock_guard<std::mutex> lock(clock->mutex);
  const CFairTime::Clock::time_point now = CFairTime::Clock::now();
  double share = clock->time.Share();
  const unsigned long changes = RunnableReading().changes;
  if (now - clock->sampled >= std::chrono::milliseconds(100) || changes != clock->changes)
  {
    const TRunnableReading reading = RunnableReading().reading;
    const long runnable = reading != nullptr ? reading() : 0;
    share = runnable > 0 ? FairShare(runnable, clock->cores) : 1.0;
    clock->sampled = now;
    clock->changes = changes;
  }
  clock->time.Advance(now, share);
  return clock->time.Fair();
}

// A wait's patience: over once that much fair time passed, or kWallBound times as much wall time.
class CPatience
{
public:
  using Clock = std::chrono::steady_clock;

  explicit CPatience(FairSeconds patience) : m_patience(patience) {}

  bool IsOver() const { return Fair() > m_patience || Wall() > m_patience * kWallBound; }
  FairSeconds Fair() const { return FairNow() - m_fairStart; }
  FairSeconds Wall() const { return std::chrono::duration_cast<FairSeconds>(Clock::now() - m_wallStart); }

private:
  FairSeconds m_patience;
  FairSeconds m_fairStart = FairNow();
  Clock::time_point m_wallStart = Clock::now();
};

} // namespace ZentuTest
