#pragma once

// Runs of a program whose allocations fail from the Nth on (see FailingAllocations.cpp, preloaded
// into it): the environment that sets it up, and the spread of N that a suite tries.

#include "Support/WorkScale.h"

#include <algorithm>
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

// What a counting run wrote (ZENTU_ALLOCATION_COUNT_FILE): the calls counted over the whole run,
// and how many of them came before its last rename (0 for none).
struct SAllocationCount
{
  unsigned long total = 0;
  unsigned long renamedAt = 0;
};

inline SAllocationCount ReadAllocationCount(const std::string& text)
{
  char* end = nullptr;
  SAllocationCount count;
  count.total = std::strtoul(text.c_str(), &end, 10);
  count.renamedAt = std::strtoul(end, nullptr, 10);
  return count;
}

// The N to try over a run of count.total counted allocations: every denseStep-th from about
// denseFrom (the editor's making on) to the total, every sparseStep-th before it, and total + 1,
// past the last (the run completes). Then every one of the window before the run's last rename and
// of half as many after it (where the outputs are put in place and what is said of them is said: a
// step strides over what fails there alone), and of the run's last half window (its teardown).
// Ascending, each once. The steps' N lie on fixed steps from 1, so that runs whose totals differ
// a little (timers) try the same N.
inline std::vector<unsigned long> SpreadOfN(const SAllocationCount& count, unsigned long denseFrom,
                                            unsigned long denseStep, unsigned long sparseStep,
                                            unsigned long window = 0)
{
  const unsigned long total = count.total;
  const unsigned long start = denseFrom / denseStep * denseStep + 1;
  std::vector<unsigned long> spread;
  for (unsigned long n = 1; n < start && n <= total; n += sparseStep)
    spread.push_back(n);
  for (unsigned long n = start; n <= total; n += denseStep)
    spread.push_back(n);
  const auto every = [&](unsigned long from, unsigned long to) {
    for (unsigned long n = std::max(from, 1UL); n <= std::min(to, total); ++n)
      spread.push_back(n);
  };
  if (window > 0)
  {
    if (count.renamedAt > 0)
      every(count.renamedAt > window ? count.renamedAt - window : 1, count.renamedAt + window / 2);
    every(total > window / 2 ? total - window / 2 + 1 : 1, total);
  }
  spread.push_back(total + 1);
  std::sort(spread.begin(), spread.end());
  spread.erase(std::unique(spread.begin(), spread.end()), spread.end());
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
