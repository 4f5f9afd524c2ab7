// The progress line as a terminal shows it.

#include "Progress.h"

#include "HostProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

using WavelornHost::CProgress;

// Standard output turned to a new terminal while the object lives; what was written to it is
// read from the terminal's other end.
class CTerminalOut
{
public:
  CTerminalOut()
  {
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0 || grantpt(m_master) != 0 || unlockpt(m_master) != 0)
      return;
    m_slave = open(ptsname(m_master), O_RDWR | O_NOCTTY | O_CLOEXEC);
    std::fflush(stdout);
    m_saved = m_slave >= 0 ? dup(STDOUT_FILENO) : -1;
    if (m_saved >= 0)
      dup2(m_slave, STDOUT_FILENO);
  }
  ~CTerminalOut()
  {
    Restore();
    for (const int fd : {m_slave, m_master})
      if (fd >= 0)
        close(fd);
  }
  CTerminalOut(const CTerminalOut&) = delete;
  CTerminalOut& operator=(const CTerminalOut&) = delete;

  bool IsOpen() const { return m_saved >= 0; }
  void Restore()
  {
    std::fflush(stdout);
    if (m_saved >= 0)
      dup2(m_saved, STDOUT_FILENO);
    if (m_saved >= 0)
      close(m_saved);
    m_saved = -1;
  }
  // What reached the terminal, once it holds the ending.
  std::string ReadUntil(const std::string& ending)
  {
    ZentuTest::WaitFor([&] {
      pollfd ready{m_master, POLLIN, 0};
      char buffer[4096];
      ssize_t count = 0;
      while (poll(&ready, 1, 0) > 0 && (count = read(m_master, buffer, sizeof buffer)) > 0)
        m_read.append(buffer, static_cast<std::size_t>(count));
      return m_read.size() >= ending.size() &&
             m_read.compare(m_read.size() - ending.size(), ending.size(), ending) == 0;
    });
    return m_read;
  }

private:
  int m_master = -1;
  int m_slave = -1;
  int m_saved = -1;
  std::string m_read;
};

// A total only estimated (an MP3's) may be passed: the line stops at 100%.
TEST(ProgressTest, ALineOnATerminalStopsAtAHundredPercent)
{
  CTerminalOut terminal;
  ASSERT_TRUE(terminal.IsOpen());
  {
    CProgress progress(1000, 0, true);
    for (const std::int64_t done : {500, 1000, 1500, 2000})
      progress.Update(done);
  }
  terminal.Restore();
  EXPECT_EQ(terminal.ReadUntil("\r              \r"), "\rRendering  50%\rRendering 100%\r              \r");
}

} // namespace
