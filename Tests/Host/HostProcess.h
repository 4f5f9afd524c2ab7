#pragma once

// wavelorn-host run as a child process, as a user runs it, with its output in files; killed with
// the test program however that ends.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"
#include "Support/TiedProcess.h"

#include <gtest/gtest.h>

#include <string.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ZentuTest {

// What a run says of how the signal ended it: the words of its --help.
inline std::string EndedBy(int signal)
{
  return signal == SIGTERM ? "terminated" : signal == SIGHUP ? "hung up" : "interrupted";
}

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience)
{
  const CPatience waited(patience);
  while (!condition())
  {
    if (waited.IsOver())
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Does the action (a key, a wheel step) until the condition holds, as a person repeats what seems
// lost: again only once taken says the last one was (a new window to answer) or an eighth of the
// patience passed. Never once a poll: a slow program would still be working through the surplus
// once the condition held.
inline bool RepeatUntil(const std::function<void()>& action, const std::function<bool()>& condition,
                        const std::function<bool()>& taken = [] { return false; })
{
  const CPatience patience(kPatience);
  CPatience turn(std::chrono::seconds(0));
  bool acted = false;
  while (!condition())
  {
    if (patience.IsOver())
      return false;
    if (!acted || turn.IsOver() || taken())
    {
      action();
      acted = true;
      turn = CPatience(FairSeconds(kPatience) / 8);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The size of the largest of the temporary files that runs write before they put them in place,
// -1 while there is none; one that a run renames or removes meanwhile does not count.
inline std::intmax_t LargestPendingFile(const std::filesystem::path& folder)
{
  std::intmax_t largest = -1;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
  {
    std::error_code gone;
    const std::uintmax_t size = entry->file_size(gone);
    if (entry->path().filename().string().rfind(".wvl-", 0) == 0 && !gone)
      largest = std::max(largest, static_cast<std::intmax_t>(size));
  }
  return largest;
}

class CHostProgram
{
public:
  // program with arguments; environment ("NAME=VALUE") replaces those variables of the test's;
  // it runs in workingFolder when one is given, else in the test's own.
  CHostProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& outPath, const std::string& errPath,
               const std::string& workingFolder = "")
    : m_name(NameOf(program, arguments)), m_outPath(outPath), m_errPath(errPath)
  {
    STiedStart start;
    start.words = {program};
    start.words.insert(start.words.end(), arguments.begin(), arguments.end());
    start.environment = environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
      const std::string text = *variable;
      bool replaced = false;
      for (const std::string& own : environment)
        replaced = replaced || text.rfind(own.substr(0, own.find('=') + 1), 0) == 0;
      if (!replaced)
        start.environment.push_back(text);
    }
    start.opens = {{1, outPath, O_WRONLY | O_CREAT | O_TRUNC}, {2, errPath, O_WRONLY | O_CREAT | O_TRUNC}};
    start.folder = workingFolder;
    // The program keeps the signals its starter ignores (nohup, a background job): the test's own
    // starter must not decide what the test's signals do.
    start.defaults = {SIGINT,  SIGTERM, SIGHUP,    SIGPIPE, SIGQUIT, SIGUSR1,
                      SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGRTMIN + 1};
    start.unblocked = true;
    m_pid = StartTied(start);
    if (m_pid > 0)
      NoteChild(m_pid);
  }
  ~CHostProgram()
  {
    if (m_pid > 0 && !m_exited)
      EndProcess(m_pid, EEnding::kKillAtOnce, "the host program");
  }
  CHostProgram(const CHostProgram&) = delete;
  CHostProgram& operator=(const CHostProgram&) = delete;

  bool IsStarted() const { return m_pid > 0; }
  bool HasExited()
  {
    if (m_exited || m_pid <= 0)
      return true;
    int status = 0;
    if (!Reap(m_pid, status))
      return false;
    m_exited = true;
    m_status = status;
    m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  // The exit code, or -1 when it still runs after the patience.
  int Wait()
  {
    const CStep step("waiting for the host program to end");
    return WaitFor([this] { return HasExited(); }) ? m_code : -1;
  }
  // Whether the condition came true; false at once when the program ended without it, as
  // nothing it does can change afterwards. A failure says which: how the program ended and what
  // it wrote, or that it still ran after the patience.
  ::testing::AssertionResult WaitWhileRunning(const std::function<bool()>& condition,
                                              std::chrono::milliseconds patience = kPatience)
  {
    bool met = false;
    bool ended = false;
    WaitFor(
        [&] {
          // Asked before the condition: what an ended program left is then all there is.
          ended = HasExited();
          met = condition();
          return met || ended;
        },
        patience);
    if (met)
      return ::testing::AssertionSuccess();
    if (!ended)
      return ::testing::AssertionFailure() << m_name << " still ran after the patience without it; " << Activity();
    return ::testing::AssertionFailure() << m_name << " ended first, " << HowItEnded() << "; "
                                         << Words("its error output", m_errPath) << "; "
                                         << Words("its output", m_outPath);
  }
  // How the program ended, once it did: its exit code or the signal that ended it.
  std::string HowItEnded() const
  {
    if (m_pid <= 0)
      return "never started";
    if (!m_exited)
      return "still running";
    if (m_status == -1)
      return "its end not seen (reaped elsewhere)";
    if (WIFSIGNALED(m_status))
      return "killed by signal " + std::to_string(WTERMSIG(m_status)) + " (" + ::strsignal(WTERMSIG(m_status)) + ")";
    return "exit code " + std::to_string(WEXITSTATUS(m_status));
  }
  void Signal(int number)
  {
    // Once reaped, its number may be another's.
    if (m_pid > 0 && !m_exited)
      kill(m_pid, number);
  }
  // Whether the program has a handler of its own for the signal by now (SigCgt in /proc).
  bool Catches(int number) const
  {
    if (m_pid <= 0 || m_exited)
      return false;
    std::istringstream status(ReadFile("/proc/" + std::to_string(m_pid) + "/status"));
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigCgt:", 0) == 0)
        return ((std::stoull(line.substr(7), nullptr, 16) >> (number - 1)) & 1) != 0;
    return false;
  }
  // What the program's threads are doing, for a failure's message: each one's state and where it
  // waits in the kernel ("S futex_wait_queue"), empty once it ended.
  std::string Activity() const
  {
    std::string activity;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(m_pid) + "/task";
    for (std::filesystem::directory_iterator task(tasks, error), end; !m_exited && !error && task != end;
         task.increment(error))
    {
      const std::string stat = ReadFile(task->path() / "stat");
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos || close + 2 >= stat.size())
        continue;
      activity += (activity.empty() ? "" : ", ") + stat.substr(close + 2, 1) + " " + ReadFile(task->path() / "wchan");
    }
    return activity.empty() ? activity : "the program's threads: " + activity;
  }
  // The bytes the program has read so far, of files and pipes alike (rchar in /proc); 0 once it
  // ended.
  std::uint64_t BytesRead() const
  {
    if (m_pid <= 0 || m_exited)
      return 0;
    std::istringstream io(ReadFile("/proc/" + std::to_string(m_pid) + "/io"));
    for (std::string line; std::getline(io, line);)
      if (line.rfind("rchar:", 0) == 0)
        return std::stoull(line.substr(6));
    return 0;
  }
  // What the program wrote to its standard error so far.
  std::string Err() const { return ReadFile(m_errPath); }

private:
  // The program's name for a failure's message: that of the one run through stdbuf (its output
  // written line by line, so that what it wrote is there however it ends), not stdbuf's.
  static std::string NameOf(const std::string& program, const std::vector<std::string>& arguments)
  {
    const std::string name = std::filesystem::path(program).filename().string();
    if (name != "stdbuf")
      return name;
    for (const std::string& argument : arguments)
      if (argument.rfind('-', 0) != 0)
        return std::filesystem::path(argument).filename().string();
    return name;
  }
  // The last of what the program wrote to that file, for a failure's message. Never a pipe's: a
  // read would wait for a writer, or take what the row means to read itself.
  static std::string Words(const char* what, const std::string& path)
  {
    constexpr std::size_t kMost = 3000;
    std::error_code error;
    if (!path.empty() && !std::filesystem::is_regular_file(path, error))
      return std::string(what) + " is no file to read";
    std::string text = path.empty() ? std::string() : ReadFile(path);
    if (text.empty())
      return std::string(what) + " is empty";
    if (text.size() > kMost)
      text = "..." + text.substr(text.size() - kMost);
    return std::string(what) + ":\n" + text;
  }

  std::string m_name;
  std::string m_outPath;
  std::string m_errPath;
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_status = -1;
  int m_code = -1;
};

} // namespace ZentuTest
