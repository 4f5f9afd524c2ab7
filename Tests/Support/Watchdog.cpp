#include "Support/Watchdog.h"

#include "Support/ProcessEnd.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ZentuTest {
namespace {

using Clock = std::chrono::steady_clock;

// The deadline in fair time (110 s, more in a sanitized build: see cmake/ZentuTargets.cmake).
#ifndef ZENTU_TEST_DEADLINE
#define ZENTU_TEST_DEADLINE 110
#endif

constexpr std::chrono::seconds kDeadline(ZENTU_TEST_DEADLINE);

std::chrono::seconds Deadline()
{
  const char* const given = std::getenv("ZENTU_TEST_DEADLINE");
  if (given == nullptr || *given == '\0')
    return kDeadline;
  char* end = nullptr;
  const long seconds = std::strtol(given, &end, 10);
  return *end == '\0' && seconds >= 0 ? std::chrono::seconds(seconds) : kDeadline;
}

std::string Where(const SWatch& watch)
{
  std::string where = watch.phase;
  for (const std::string& step : watch.steps)
    where += (where.empty() ? "" : " > ") + step;
  return where.empty() ? "the test (no step named)" : where;
}

// Standard error as the program was started with, taken before any test ran: a test that captures
// its stderr (or points it elsewhere) would otherwise take the watchdog's line with it. -1 when
// there was none to take.
int g_log = -1;

bool WriteAll(int fd, const std::string& text)
{
  std::size_t written = 0;
  while (written < text.size())
  {
    const ssize_t count = write(fd, text.data() + written, text.size() - written);
    if (count < 0 && errno == EINTR)
      continue;
    if (count <= 0)
      return false;
    written += static_cast<std::size_t>(count);
  }
  return true;
}

void Say(const std::string& text)
{
  if (g_log < 0 || !WriteAll(g_log, text))
    WriteAll(2, text);
}

// Ends the children with the program, the clean way first (an X server removes its lock).
void EndChildren(std::vector<pid_t> children)
{
  for (const int signal : {SIGTERM, SIGKILL})
  {
    for (const pid_t child : children)
      kill(SignalTarget(child), signal);
    const Clock::time_point end = Clock::now() + std::chrono::seconds(3);
    std::vector<pid_t> left;
    for (const pid_t child : children)
    {
      int status = 0;
      bool ended = false;
      while (!(ended = Reap(child, status)) && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (!ended)
        left.push_back(child);
    }
    children = left;
  }
}

// The processes pid started itself, from every one of its threads.
std::vector<pid_t> ChildrenOf(pid_t pid)
{
  std::vector<pid_t> children;
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  DIR* const folder = opendir(tasks.c_str());
  if (folder == nullptr)
    return children;
  while (const dirent* const task = readdir(folder))
  {
    if (task->d_name[0] == '.')
      continue;
    std::ifstream list(tasks + "/" + task->d_name + "/children");
    for (pid_t child = 0; list >> child;)
      children.push_back(child);
  }
  closedir(folder);
  return children;
}

// Kills what is left below this process, gtest's death-test children among them, which no test
// notes. The tree is read from /proc rather than a process group of the program's own, which
// would take it out of the group the terminal or ctest signals. Each process is stopped as it is
// found, so that none starts or reaps another until all are known and killed. Whether there were any.
bool KillDescendants()
{
  std::vector<pid_t> found;
  for (bool more = true; more;)
  {
    more = false;
    std::vector<pid_t> parents{getpid()};
    while (!parents.empty())
    {
      const pid_t parent = parents.back();
      parents.pop_back();
      for (const pid_t child : ChildrenOf(parent))
      {
        parents.push_back(child);
        if (std::find(found.begin(), found.end(), child) != found.end())
          continue;
        kill(child, SIGSTOP);
        found.push_back(child);
        more = true;
      }
    }
  }
  for (const pid_t pid : found)
    kill(pid, SIGKILL);
  return !found.empty();
}

// gtest takes a test's stdout or stderr into a file of its own in /tmp, and removes it as the test
// reads it back, which a test ended here never does: it goes with the program instead. Only gtest's
// own file is removed, never one the test pointed a stream at. Not where a process was ended: a
// death test's thread wakes as its child dies and reads its capture back by name, which a removal
// would make it abort on.
void RemoveCapturedStreams()
{
  constexpr char kCaptured[] = "/tmp/gtest_captured_stream.";
  for (const char* const stream : {"/proc/self/fd/1", "/proc/self/fd/2"})
  {
    char target[256];
    const ssize_t length = readlink(stream, target, sizeof target - 1);
    if (length <= 0)
      continue;
    target[length] = '\0';
    if (std::strncmp(target, kCaptured, sizeof kCaptured - 1) == 0 &&
        std::strpbrk(target + sizeof kCaptured - 1, "/ ") == nullptr)
      unlink(target);
  }
}

std::atomic<bool> failing{false};

// The test's thread may end the program meanwhile, as Xlib does once its server is gone, or go on
// to start other processes: it waits here until the children are ended.
void AwaitFailure()
{
  while (failing)
    pause();
}

std::string Seconds(FairSeconds time)
{
  return std::to_string(static_cast<long>(time.count())) + " s";
}

[[noreturn]] void Fail(std::unique_lock<std::mutex>& lock, std::chrono::seconds after)
{
  SWatch& watch = Watch();
  const std::vector<pid_t> children = watch.children;
  Say(watch.test + ": stuck in " + Where(watch) + " for " + Seconds(watch.deadline.Wall()) + " of wall time and " +
      Seconds(watch.deadline.Fair()) + " of fair time (the deadline: " + Seconds(after) + " of fair time, " +
      Seconds(after * kWallBound) + " of wall time)\n");
  lock.unlock();
  failing = true;
  // Nor does a write to a server that went end it.
  signal(SIGPIPE, SIG_IGN);
  EndChildren(children);
  if (!KillDescendants() && children.empty())
    RemoveCapturedStreams();
  _exit(1);
}

void Guard(std::chrono::seconds after)
{
  SWatch& watch = Watch();
  std::unique_lock<std::mutex> lock(watch.mutex);
  for (;;)
  {
    watch.changed.wait(lock, [&] { return watch.armed; });
    const unsigned long test = watch.tests;
    // Often enough that the fair clock's share is sampled while the test runs.
    while (!watch.changed.wait_for(lock, std::chrono::milliseconds(200),
                                   [&] { return !watch.armed || watch.tests != test; }))
      if (watch.deadline.IsOver())
        Fail(lock, after);
  }
}

class CWatchdog : public ::testing::EmptyTestEventListener
{
public:
  explicit CWatchdog(std::chrono::seconds after) : m_after(after) {}

private:
  void OnTestStart(const ::testing::TestInfo& info) override
  {
    AwaitFailure();
    SWatch& watch = Watch();
    {
      const std::lock_guard<std::mutex> lock(watch.mutex);
      watch.test = std::string(info.test_suite_name()) + "." + info.name();
      watch.phase.clear();
      watch.steps.clear();
      watch.deadline = CPatience(m_after);
      watch.armed = true;
      ++watch.tests;
      if (!watch.guarded)
      {
        std::thread(Guard, m_after).detach();
        watch.guarded = true;
      }
    }
    watch.changed.notify_one();
  }
  // A failure the test sees as the processes are ended (a death test's child killed) is not acted
  // on, lest the test start others.
  void OnTestPartResult(const ::testing::TestPartResult&) override { AwaitFailure(); }
  void OnTestEnd(const ::testing::TestInfo&) override
  {
    AwaitFailure();
    SWatch& watch = Watch();
    {
      const std::lock_guard<std::mutex> lock(watch.mutex);
      watch.armed = false;
    }
    watch.changed.notify_one();
  }

  std::chrono::seconds m_after;
};

bool DeathTestStyleGiven()
{
  if (std::getenv("GTEST_DEATH_TEST_STYLE") != nullptr)
    return true;
  for (const std::string& word : ::testing::internal::GetArgvs())
    if (word.find("gtest_death_test_style") != std::string::npos)
      return true;
  return false;
}

// gtest's default death test forks beside the program's other threads (the watchdog's at least),
// and its child may find a lock one of them held taken for good, a sanitizer's allocator's at its
// exit: the child runs the program afresh instead. The child hears no test events, so it learns
// the style from the environment. A style given to the program stands.
class CDeathTestStyle : public ::testing::EmptyTestEventListener
{
  void OnTestProgramStart(const ::testing::UnitTest&) override
  {
    if (DeathTestStyleGiven())
      return;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    setenv("GTEST_DEATH_TEST_STYLE", "threadsafe", 1);
  }
};

// Linked whole into every test program (see Tests/CMakeLists.txt), so that this runs before main.
[[maybe_unused]] const bool registered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CDeathTestStyle);
  const std::chrono::seconds after = Deadline();
  if (after.count() > 0)
  {
    // Out of the way of the low numbers tests see handed out; not passed on to programs they run.
    g_log = fcntl(2, F_DUPFD_CLOEXEC, 100);
    ::testing::UnitTest::GetInstance()->listeners().Append(new CWatchdog(after));
    std::atexit(AwaitFailure);
  }
  return true;
}();

} // namespace

} // namespace ZentuTest
