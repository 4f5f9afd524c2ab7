#pragma once

// The address space this process has mapped, for rows that leave it no room beyond that.

#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace ZentuTest {

inline std::uint64_t MappedBytes()
{
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

} // namespace ZentuTest
