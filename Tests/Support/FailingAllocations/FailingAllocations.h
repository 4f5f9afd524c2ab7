#pragma once

// Runs of a program whose allocations fail from the Nth on (see FailingAllocations.cpp, preloaded
// into it): the environment that sets it up, and the spread of N that a suite tries.

#include "Support/WorkScale.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace ZentuTest {

// Under the sanitizers the library goes after their runtime, which then must not insist on
// coming first; leaks are not what these runs look for (a failed step may leave its memory), a
// freed object used is.
inline std::vector<std::string> FailingAllocationsEnvironment(const std::string& library, unsigned long from,
                                                              const std::string& countFile = "")
{
  std::vector<std::string> environment = {"LD_PRELOAD=" + library,
                                          "ZENTU_FAIL_ALLOCATION_FROM=" + std::to_string(from)};
  if (!countFile.empty())
    environment.push_back("ZENTU_ALLOCATION_COUNT_FILE=" + countFile);
  if (kUnderSanitizer)
  {
    const char* const given = std::getenv("ASAN_OPTIONS");
    environment.push_back("ASAN_OPTIONS=" + std::string(given != nullptr && given[0] != '\0' ? given + std::string(":") : "") +
                          "verify_asan_link_order=0:detect_leaks=0");
  }
  return environment;
}

// The N to try over a run of total counted allocations: every denseStep-th from about denseFrom
// (the editor's making on) to total, every sparseStep-th before it, and total + 1, past the last
// (the run completes). Ascending, each once. The N lie on fixed steps from 1, so that runs whose
// totals differ a little (timers) try the same N.
inline std::vector<unsigned long> SpreadOfN(unsigned long total, unsigned long denseFrom, unsigned long denseStep,
                                            unsigned long sparseStep)
{
  const unsigned long start = denseFrom / denseStep * denseStep + 1;
  std::vector<unsigned long> spread;
  for (unsigned long n = 1; n < start && n <= total; n += sparseStep)
    spread.push_back(n);
  for (unsigned long n = start; n <= total; n += denseStep)
    spread.push_back(n);
  spread.push_back(total + 1);
  return spread;
}

// Row `row` of `rows`: every rows-th N, from the row's own start, so that each row crosses the
// whole run and the rows take alike long.
inline std::vector<unsigned long> RowOfSpread(const std::vector<unsigned long>& spread, int row, int rows)
{
  std::vector<unsigned long> mine;
  for (std::size_t k = static_cast<std::size_t>(row); k < spread.size(); k += static_cast<std::size_t>(rows))
    mine.push_back(spread[k]);
  return mine;
}

} // namespace ZentuTest
