#pragma once

// wavelorn-host run as a child process, as a user runs it, with its output in files.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ZentuTest {

// Module loading and the skin take a while under the sanitizers.
constexpr std::chrono::seconds kPatience(30);

inline bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds patience = kPatience)
{
  const auto end = std::chrono::steady_clock::now() + patience;
  while (!condition())
  {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class CHostProgram
{
public:
  // program with arguments; environment ("NAME=VALUE") replaces those variables of the test's;
  // it runs in workingFolder when one is given, else in the test's own.
  CHostProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const std::string& outPath, const std::string& errPath,
               const std::string& workingFolder = "")
  {
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable)
    {
      const std::string text = *variable;
      bool replaced = false;
      for (const std::string& own : environment)
        replaced = replaced || text.rfind(own.substr(0, own.find('=') + 1), 0) == 0;
      if (!replaced)
        variables.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables)
      envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!workingFolder.empty())
      posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~CHostProgram()
  {
    if (m_pid > 0 && !m_exited)
    {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  CHostProgram(const CHostProgram&) = delete;
  CHostProgram& operator=(const CHostProgram&) = delete;

  bool IsStarted() const { return m_pid > 0; }
  bool HasExited()
  {
    if (m_exited || m_pid <= 0)
      return true;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
      return false;
    m_exited = true;
    m_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return true;
  }
  // The exit code, or -1 when it still runs after the patience.
  int Wait()
  {
    return WaitFor([this] { return HasExited(); }) ? m_code : -1;
  }
  void Signal(int number) { kill(m_pid, number); }

private:
  pid_t m_pid = -1;
  bool m_exited = false;
  int m_code = -1;
};

} // namespace ZentuTest
