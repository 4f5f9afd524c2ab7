#pragma once

// Witnesses that another thread of this process is blocked in the kernel, so that a test can
// tell "it waits" from "it has not got there yet" without sleeping (Linux, read from /proc).

#include <fstream>
#include <sstream>
#include <string>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

namespace ZentuTest {

// The kernel's id of the calling thread.
inline pid_t OwnThreadId()
{
  return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Whether the thread sleeps in the kernel (state S): blocked on a lock, a condition or a
// message, neither running nor ready to run. False for a thread that has ended.
inline bool IsThreadBlocked(pid_t thread)
{
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  if (!std::getline(stat, line))
    return false;
  // The state follows the command name, which is in parentheses and may hold spaces.
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'S';
}

// Whether the thread is blocked in a futex wait that has no time-out: a lock or a condition
// waited for without end.
inline bool IsThreadBlockedWithoutTimeOut(pid_t thread)
{
  if (!IsThreadBlocked(thread))
    return false;
  std::ifstream syscall("/proc/self/task/" + std::to_string(thread) + "/syscall");
  std::string line;
  if (!std::getline(syscall, line))
    return false;
  // "number arg1 arg2 arg3 arg4 ...": futex's fourth argument is its time-out.
  std::istringstream fields(line);
  long number = -1;
  std::string address, operation, value, timeout;
  fields >> number >> address >> operation >> value >> timeout;
  return number == SYS_futex && timeout == "0x0";
}

} // namespace ZentuTest
