#pragma once

// How a test ends the processes it started: no wait without a patience, as a process that
// ignores or misses a signal must not hang the test.

#include "Support/Eventually.h"
#include "Support/TiedProcess.h"
#include "Support/Watchdog.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ZentuTest {

// How long a process asked to end is given before it is killed, and a killed one before it is
// given up.
constexpr std::chrono::seconds kEndPatience(5);

enum class EEnding
{
  kAskFirst,   // SIGTERM, for a program that cleans up (an X server removes its socket and lock)
  kKillAtOnce, // SIGKILL, where nothing needs a clean end
};

// The words as the null-ended array a new program's argv or envp is; valid while they live.
inline std::vector<char*> WordArray(std::vector<std::string>& words)
{
  std::vector<char*> array;
  for (std::string& word : words)
    array.push_back(word.data());
  array.push_back(nullptr);
  return array;
}

// The child's process group when it leads one of its own (so what it started goes with it),
// else the child alone: what its signals go to.
inline pid_t SignalTarget(pid_t pid)
{
  return getpgid(pid) == pid ? -pid : pid;
}

// Whether the child has ended, reaping it; status is then its wait status (-1 when someone else
// reaped it). Never waits.
inline bool Reap(pid_t pid, int& status)
{
  siginfo_t info{};
  // Seen ended before it is reaped: what is left of its group is killed while the group's
  // number cannot yet be another's.
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
  {
    if (errno != ECHILD)
      return false;
    status = -1;
    ForgetChild(pid);
    return true;
  }
  if (info.si_pid != pid)
    return false;
  if (getpgid(pid) == pid)
    kill(-pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
  {
  }
  ForgetChild(pid);
  return true;
}

// Whether the child ended within the patience, the signal sent now and again meanwhile: a
// program that looks for signals before it sleeps misses one that lands in between.
inline bool AwaitEnd(pid_t pid, int signal, std::chrono::milliseconds patience, int& status)
{
  using Clock = std::chrono::steady_clock;
  const CPatience waited(patience);
  Clock::time_point sent = Clock::now() - std::chrono::hours(1);
  while (!Reap(pid, status))
  {
    const Clock::time_point now = Clock::now();
    if (waited.IsOver())
      return false;
    if (now - sent > std::chrono::milliseconds(200))
    {
      kill(SignalTarget(pid), signal);
      sent = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// Ends the child, named name in what it says, and reaps it: asked to end and killed after the
// patience, or killed at once. Its wait status; -1 when even killed it did not end (stuck in the
// kernel), which it says on stderr.
inline int EndProcess(pid_t pid, EEnding ending, const std::string& name)
{
  const CStep step("ending " + name);
  int status = -1;
  if (ending == EEnding::kAskFirst)
  {
    if (AwaitEnd(pid, SIGTERM, kEndPatience, status))
      return status;
    std::fprintf(stderr, "%s (process %d) did not end within %d s of SIGTERM: killed\n", name.c_str(),
                 static_cast<int>(pid), static_cast<int>(kEndPatience.count()));
  }
  if (AwaitEnd(pid, SIGKILL, kEndPatience, status))
    return status;
  std::fprintf(stderr, "%s (process %d) did not end within %d s of SIGKILL\n", name.c_str(), static_cast<int>(pid),
               static_cast<int>(kEndPatience.count()));
  return -1;
}

// Runs the program (words[0], looked up in PATH) with the arguments, its output dropped, to its
// end. Its wait status; -1 when it did not start or did not end within the patience (it is then
// ended).
inline int RunToEnd(std::vector<std::string> words, std::chrono::milliseconds patience = kPatience)
{
  STiedStart start;
  start.words = words;
  start.opens = {{1, "/dev/null", O_WRONLY}, {2, "/dev/null", O_WRONLY}};
  const pid_t pid = StartTied(start);
  if (pid < 0)
    return -1;
  NoteChild(pid);
  const CStep step("running " + words[0]);
  int status = -1;
  if (AwaitEnd(pid, 0, patience, status))
    return status;
  EndProcess(pid, EEnding::kAskFirst, words[0]);
  return -1;
}

} // namespace ZentuTest
