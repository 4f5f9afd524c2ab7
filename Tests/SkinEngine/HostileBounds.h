#pragma once

// What a hostile skin may cost while it is read or shown: the growth of this process's peak
// memory, measured from /proc. Its work is bounded by counts (see the tests), never by time:
// the watchdog names a step that hangs.

#include "Support/WorkScale.h"

#include <fstream>
#include <string>

namespace ZentuTest {

// A line of this process's status in kB ("VmHWM:" the peak resident memory, "VmRSS:" the
// current one), -1 when it cannot be read.
inline long StatusKb(const char* key)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::size_t length = std::char_traits<char>::length(key);
  while (std::getline(status, line))
    if (line.compare(0, length, key) == 0)
      return std::stol(line.substr(length));
  return -1;
}

// Lets the next peak measure from now on; false where the kernel does not allow it.
inline bool ResetPeakMemory()
{
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// The growth of the peak during one skin: far above what any of these skins may take once
// bounded, far below what they took unbounded. The sanitizers keep freed memory resident for a
// while and shadow what is used, which counts here too.
constexpr long kMemoryCeilingKb = (ZentuTest::kUnderSanitizer ? 768 : 256) * 1024;

// The peak's growth from the moment it was made.
class CPeakMemory
{
public:
  CPeakMemory() : m_measured(ResetPeakMemory()), m_startKb(StatusKb("VmRSS:")) {}
  // -1 when it cannot be measured here (the peak could not be reset): callers fail then.
  long GrowthKb() const { return m_measured && m_startKb >= 0 ? StatusKb("VmHWM:") - m_startKb : -1; }

private:
  bool m_measured;
  long m_startKb;
};

} // namespace ZentuTest
