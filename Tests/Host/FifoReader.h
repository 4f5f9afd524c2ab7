#pragma once

// The reading end of a FIFO a test hands the host as an output.

#include "HostProcess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

namespace ZentuTest {

// Reads a FIFO from its creation until its writer closes it.
class CFifoReader
{
public:
  explicit CFifoReader(std::string path) : m_path(std::move(path))
  {
    m_made = ::mkfifo(m_path.c_str(), 0644) == 0;
    m_thread = std::thread([this] {
      m_task = static_cast<pid_t>(::syscall(SYS_gettid));
      const int fifo = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
      char bytes[65536];
      for (ssize_t count; fifo >= 0 && (count = ::read(fifo, bytes, sizeof bytes)) > 0;)
      {
        if (m_bytes.empty())
          m_firstRead = static_cast<std::size_t>(count);
        m_bytes.append(bytes, static_cast<std::size_t>(count));
      }
      if (fifo >= 0)
        ::close(fifo);
      m_done = true;
    });
  }
  ~CFifoReader() { Take(); }
  CFifoReader(const CFifoReader&) = delete;
  CFifoReader& operator=(const CFifoReader&) = delete;
  bool IsMade() const { return m_made; }
  // Whether the reader came to wait in its open for a writer within the patience.
  bool WaitUntilWaiting() const
  {
    return WaitFor([&] {
      const std::string task = "/proc/self/task/" + std::to_string(m_task.load());
      const std::string stat = ReadFile(task + "/stat");
      const std::size_t close = stat.rfind(')');
      return m_task.load() != 0 && !m_done && close != std::string::npos && stat.compare(close + 1, 3, " S ") == 0 &&
             ReadFile(task + "/syscall").rfind(std::to_string(SYS_openat) + " ", 0) == 0;
    });
  }
  // The bytes the reader's first read took, once Take returned.
  std::size_t GetFirstRead() const { return m_firstRead; }
  // Whether the reader came to the end of the stream and closed it, without anyone's help.
  bool IsDone() const { return m_done; }
  // What was read; a reader still waiting for a writer (the run failed before it opened the
  // FIFO) is let go.
  std::string Take()
  {
    WaitFor([&] {
      const int writer = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0)
        ::close(writer);
      return m_done.load();
    });
    if (m_thread.joinable())
      m_thread.join();
    return m_bytes;
  }

private:
  std::string m_path;
  bool m_made = false;
  std::string m_bytes;
  std::size_t m_firstRead = 0;
  std::atomic<bool> m_done{false};
  std::atomic<pid_t> m_task{0};
  std::thread m_thread;
};

} // namespace ZentuTest
