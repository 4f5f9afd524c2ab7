#pragma once

// An X server of the test's own (Xvfb, 24-bit colour, no TCP), on a free display number that
// the server picks itself. Stopped when the object goes, or with the test program however that
// ends. Its clients reach it by its abstract socket alone: a socket file would need
// /tmp/.X11-unix, which the server makes where there is none and leaves behind.

#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TiedProcess.h"
#include "Support/Watchdog.h"

#include <fcntl.h>
#include <signal.h>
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
    const CStep step("starting Xvfb");
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0)
      return;
    const std::string displayFd = std::to_string(fds[1]);
    STiedStart start;
    start.words = {"Xvfb", "-displayfd", displayFd, "-screen", "0", size, "-nolisten", "tcp", "-nolisten", "unix",
                   "-noreset"};
    start.closes = {fds[0]};
    // The server's chatter stays out of the test's output.
    start.opens = {{2, "/dev/null", O_WRONLY}};
    // It removes its lock file as it ends.
    start.deathSignal = SIGTERM;
    m_pid = StartTied(start);
    if (m_pid > 0)
      NoteChild(m_pid);
    close(fds[1]);
    m_name = ReadDisplayNumber(fds[0]);
    close(fds[0]);
  }
  ~CVirtualDisplay()
  {
    if (m_pid > 0)
      EndProcess(m_pid, EEnding::kAskFirst, "Xvfb " + m_name);
  }
  CVirtualDisplay(const CVirtualDisplay&) = delete;
  CVirtualDisplay& operator=(const CVirtualDisplay&) = delete;

  // ":N", or empty when the server did not start.
  const std::string& GetName() const { return m_name; }

private:
  // ":N" once the server wrote its number, which it does once it accepts clients; empty when it
  // failed (the pipe ends) or took longer than the patience.
  std::string ReadDisplayNumber(int fd) const
  {
    std::string number;
    const CPatience patience(kPatience);
    pollfd ready{fd, POLLIN, 0};
    for (;;)
    {
      if (m_pid <= 0 || patience.IsOver())
        return std::string();
      // In short turns: the patience's end is in fair time.
      const int polled = poll(&ready, 1, 100);
      if (polled == 0)
        continue;
      char c = 0;
      if (polled < 0 || read(fd, &c, 1) != 1)
        return std::string();
      if (c == '\n')
        return number.empty() ? std::string() : ":" + number;
      number += c;
    }
  }

  pid_t m_pid = -1;
  std::string m_name;
};

} // namespace ZentuTest
