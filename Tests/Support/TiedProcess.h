#pragma once

// A process a test starts that ends with the test program however that ends: a row that crashes
// takes its X server, its JACK server and the programs it ran with it, instead of leaving them to
// init holding the row's output, which ctest then waits on until its limit.
//
// The kernel sends a child its parent-death signal when the thread that forked it ends, not the
// process: every tied child is forked by one thread of the test support's own, which lives as long
// as the program. The signal is set between fork and exec, and a child whose parent had already
// ended by then (a signal set too late is never sent) ends itself.

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace ZentuTest {

// How a tied child is started, in posix_spawn's terms: its standard streams and folder, its
// process group and signals.
struct STiedStart
{
  // What the child opens, as posix_spawn_file_actions_addopen.
  struct SOpen
  {
    int fd;
    std::string path;
    int flags;
  };
  std::vector<std::string> words; // the program (found on PATH when it names no folder) and its arguments
  // "NAME=VALUE" each; none: the test's own environment.
  std::vector<std::string> environment;
  std::vector<int> closes;                 // first
  std::vector<SOpen> opens;                // then
  std::vector<std::pair<int, int>> copies; // then (from, to), as dup2
  std::string folder;                      // the child's working folder; "" for the test's
  bool ownGroup = false;                   // leads a process group of its own
  // Signals the child takes with their default action (one the test ignores would stay ignored),
  // and whether it starts with none blocked rather than with the starting thread's mask.
  std::vector<int> defaults;
  bool unblocked = false;
  // Sent to the child as the test program ends: SIGTERM for a server that cleans up after itself.
  int deathSignal = SIGKILL;
};

namespace TiedDetail {

// The thread that forks every tied child, and the start handed to it.
struct SLauncher
{
  std::mutex mutex;
  std::condition_variable changed;
  const std::function<void()>* job = nullptr;
  bool* done = nullptr;
};

// Never destroyed: its thread waits on it while the program exits.
inline SLauncher& Launcher()
{
  static SLauncher* const launcher = [] {
    auto* made = new SLauncher;
    std::thread([made] {
      // Deaf to every signal: one meant for the test goes to its own threads.
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      std::unique_lock<std::mutex> lock(made->mutex);
      for (;;)
      {
        made->changed.wait(lock, [made] { return made->job != nullptr; });
        (*made->job)();
        *made->done = true;
        made->job = nullptr;
        made->changed.notify_all();
      }
    }).detach();
    return made;
  }();
  return *launcher;
}

// Runs the job on the launcher's thread, after any other thread's.
inline void OnLauncher(const std::function<void()>& job)
{
  SLauncher& launcher = Launcher();
  bool done = false;
  std::unique_lock<std::mutex> lock(launcher.mutex);
  launcher.changed.wait(lock, [&launcher] { return launcher.job == nullptr; });
  launcher.job = &job;
  launcher.done = &done;
  launcher.changed.notify_all();
  launcher.changed.wait(lock, [&done] { return done; });
}

// The program as execve takes it: words[0] itself when it names a folder, else the first file of
// that name on PATH that may be run; "" for none.
inline std::string FindProgram(const std::string& name)
{
  if (name.find('/') != std::string::npos)
    return name;
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= folders.size();)
  {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos)
      end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    const std::string file = folder + "/" + name;
    if (access(file.c_str(), X_OK) == 0)
      return file;
    start = end + 1;
  }
  return std::string();
}

// In the child, between fork and exec: system calls only. Writes errno to report and ends when a
// step fails.
[[noreturn]] inline void BecomeChild(const STiedStart& start, const char* program, char* const* argv, char* const* envp,
                                     const sigset_t& mask, pid_t parent, int report)
{
  int failure = 0;
  if (start.ownGroup && setpgid(0, 0) != 0)
    failure = errno;
  if (failure == 0 && prctl(PR_SET_PDEATHSIG, start.deathSignal) != 0)
    failure = errno;
  // The parent ended before the signal was set: nobody would send it now.
  if (failure == 0 && getppid() != parent)
    _exit(127);
  for (std::size_t n = 0; failure == 0 && n < start.closes.size(); ++n)
    close(start.closes[n]);
  for (std::size_t n = 0; failure == 0 && n < start.opens.size(); ++n)
  {
    const STiedStart::SOpen& open = start.opens[n];
    const int fd = ::open(open.path.c_str(), open.flags, 0644);
    if (fd < 0)
      failure = errno;
    else if (fd != open.fd)
    {
      if (dup2(fd, open.fd) < 0)
        failure = errno;
      close(fd);
    }
  }
  for (std::size_t n = 0; failure == 0 && n < start.copies.size(); ++n)
    if (dup2(start.copies[n].first, start.copies[n].second) < 0)
      failure = errno;
  if (failure == 0 && !start.folder.empty() && chdir(start.folder.c_str()) != 0)
    failure = errno;
  if (failure == 0)
  {
    // The test's handlers go before any signal is let in; exec would reset them only after.
    for (int signal = 1; signal < NSIG; ++signal)
    {
      struct sigaction action{};
      if (signal == SIGKILL || signal == SIGSTOP || sigaction(signal, nullptr, &action) != 0)
        continue;
      bool reset = action.sa_handler != SIG_IGN && action.sa_handler != SIG_DFL;
      for (const int given : start.defaults)
        reset = reset || given == signal;
      if (reset)
      {
        action = {};
        action.sa_handler = SIG_DFL;
        sigaction(signal, &action, nullptr);
      }
    }
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    execve(program, argv, envp);
    failure = errno;
  }
  while (write(report, &failure, sizeof failure) < 0 && errno == EINTR)
  {
  }
  _exit(127);
}

} // namespace TiedDetail

// Starts the child; its process id, or -1 (errno set) when it could not be started, as
// posix_spawn would fail. The caller reaps it, and notes it for the watchdog.
inline pid_t StartTied(const STiedStart& start)
{
  if (start.words.empty())
  {
    errno = EINVAL;
    return -1;
  }
  const std::string program = TiedDetail::FindProgram(start.words[0]);
  if (program.empty())
  {
    errno = ENOENT;
    return -1;
  }
  // All made before the fork: the child of a program with threads may only make system calls.
  std::vector<std::string> words = start.words;
  std::vector<std::string> environment = start.environment;
  if (environment.empty())
    for (char** entry = environ; *entry != nullptr; ++entry)
      environment.emplace_back(*entry);
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& variable : environment)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  sigset_t mask;
  sigemptyset(&mask);
  if (!start.unblocked)
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  int report[2] = {-1, -1};
  if (pipe2(report, O_CLOEXEC) != 0)
    return -1;
  pid_t pid = -1;
  int failure = 0;
  TiedDetail::OnLauncher([&] {
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0)
      TiedDetail::BecomeChild(start, program.c_str(), argv.data(), envp.data(), mask, parent, report[1]);
    if (pid < 0)
      failure = errno;
  });
  close(report[1]);
  if (pid > 0)
  {
    // Nothing comes once exec succeeded: the pipe closed with it.
    ssize_t got = 0;
    while ((got = read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR)
    {
    }
    if (got == static_cast<ssize_t>(sizeof failure))
    {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR)
      {
      }
      pid = -1;
    }
  }
  close(report[0]);
  if (pid < 0)
    errno = failure;
  return pid;
}

} // namespace ZentuTest
