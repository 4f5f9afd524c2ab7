#pragma once

// A program run as a person runs it, timed from outside: its wall time from spawn to exit and the
// CPU it used (user and system, from wait4). Its output streams go to /dev/null.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace WavelornBench {

struct STimedRun
{
  bool ended = false; // exited with 0
  double cpuSeconds = 0.0;
  double wallSeconds = 0.0;
};

// words[0] is looked for on the path; a run past patienceMs has hung and is ended by SIGKILL.
inline STimedRun RunTimed(const std::vector<std::string>& words, int patienceMs)
{
  std::vector<char*> argv;
  for (const std::string& word : words)
    argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  STimedRun run;
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return run;
  // The wait ends the moment the program does.
  const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  pollfd ready{handle, POLLIN, 0};
  if (handle < 0 || ::poll(&ready, 1, patienceMs) != 1)
    ::kill(pid, SIGKILL);
  int status = 0;
  rusage usage{};
  const pid_t waited = ::wait4(pid, &status, 0, &usage);
  run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (handle >= 0)
    ::close(handle);
  const auto seconds = [](const timeval& value) { return static_cast<double>(value.tv_sec) + value.tv_usec * 1e-6; };
  run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
  run.ended = waited == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

} // namespace WavelornBench
