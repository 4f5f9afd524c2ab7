#pragma once

// Every test of a program that links the test support has a deadline in fair time (see
// FairClock.h), and kWallBound times as much in wall time, below ctest's limit. A test still
// running then says where it is stuck (the phase and steps named below), ends the processes it
// started (and theirs, gtest's death-test children too) and ends the program with a failure, instead of being killed with nothing said. It says
// so on the stderr the program started with, which a test that captures its own does not take.
// ZENTU_TEST_DEADLINE=<seconds> sets another deadline in fair seconds (its wall bound follows),
// 0 none (for a debugger).

#include "Support/FairClock.h"

#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ZentuTest {

// What the watchdog knows of the running test (here, so that programs without it, as the
// benchmarks, use the steps and processes alike).
struct SWatch
{
  std::mutex mutex;
  std::condition_variable changed;
  bool armed = false;
  unsigned long tests = 0; // started so far: a wait for one test's deadline ends with it
  CPatience deadline{FairSeconds(0)};
  std::string test;
  std::string phase;
  std::vector<std::string> steps;
  std::vector<pid_t> children;
  bool guarded = false; // the guard's thread runs
};

// Never destroyed: the guard may still wait on it while the program exits.
inline SWatch& Watch()
{
  static SWatch* const watch = new SWatch;
  return *watch;
}

// Names what the test does while the object lives; steps nest in the phase and in each other.
class CStep
{
public:
  explicit CStep(std::string what)
  {
    const std::lock_guard<std::mutex> lock(Watch().mutex);
    m_depth = Watch().steps.size();
    Watch().steps.push_back(std::move(what));
  }
  ~CStep()
  {
    const std::lock_guard<std::mutex> lock(Watch().mutex);
    if (Watch().steps.size() > m_depth)
      Watch().steps.resize(m_depth);
  }
  CStep(const CStep&) = delete;
  CStep& operator=(const CStep&) = delete;

private:
  std::size_t m_depth = 0;
};

// Names what the test does from now on, until the next phase or the test's end.
inline void NamePhase(std::string what)
{
  const std::lock_guard<std::mutex> lock(Watch().mutex);
  Watch().phase = std::move(what);
}

// A process the test started and has not reaped yet: should the deadline pass, it is ended with
// the test program instead of outliving it.
inline void NoteChild(pid_t pid)
{
  const std::lock_guard<std::mutex> lock(Watch().mutex);
  Watch().children.push_back(pid);
}

inline void ForgetChild(pid_t pid)
{
  const std::lock_guard<std::mutex> lock(Watch().mutex);
  std::vector<pid_t>& children = Watch().children;
  children.erase(std::remove(children.begin(), children.end(), pid), children.end());
}

} // namespace ZentuTest
