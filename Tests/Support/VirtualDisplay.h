#pragma once

// An X server of the test's own (Xvfb, 24-bit colour, no TCP), on a free display number that
// the server picks itself. Stopped when the object goes.

#include "Support/Eventually.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace ZentuTest {

class CVirtualDisplay
{
public:
  // size: "WIDTHxHEIGHTxDEPTH" of the screen.
  explicit CVirtualDisplay(const std::string& size = "1280x1024x24")
  {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0)
      return;
    const std::string displayFd = std::to_string(fds[1]);
    std::vector<std::string> words = {"Xvfb", "-displayfd", displayFd, "-screen", "0",
                                      size,   "-nolisten",  "tcp",     "-noreset"};
    std::vector<char*> argv;
    for (std::string& word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The server's chatter stays out of the test's output.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ) != 0)
      m_pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The server writes its display number once it accepts clients; the pipe ends if it fails.
    std::string number;
    pollfd ready{fds[0], POLLIN, 0};
    const int patience = static_cast<int>(std::chrono::milliseconds(kPatience).count());
    while (m_pid > 0 && poll(&ready, 1, patience) > 0)
    {
      char c = 0;
      if (read(fds[0], &c, 1) != 1 || c == '\n')
        break;
      number += c;
    }
    close(fds[0]);
    if (!number.empty())
      m_name = ":" + number;
  }
  ~CVirtualDisplay()
  {
    if (m_pid <= 0)
      return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
  }
  CVirtualDisplay(const CVirtualDisplay&) = delete;
  CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& GetName() const { return m_name; }

private:
  pid_t m_pid = -1;
  std::string m_name;
};

} // namespace ZentuTest
