#pragma once

// Runs of a program whose allocations fail from the Nth on (see FailingAllocations.cpp, preloaded
// into it): the environment that sets it up, and the spread of N that a suite tries.

#include "Support/WorkScale.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace ZentuTest {

// Where allocations start to fail: from the nth counted from the start (rename 0) or, the same
// calls in every run whatever timers did before, from the nth after the program's rename-th rename
// of a file.
struct SFailurePoint
{
  unsigned long rename = 0;
  unsigned long n = 0;
};

inline bool operator<(const SFailurePoint& a, const SFailurePoint& b)
{
  return a.rename != b.rename ? a.rename < b.rename : a.n < b.n;
}

inline bool operator==(const SFailurePoint& a, const SFailurePoint& b)
{
  return a.rename == b.rename && a.n == b.n;
}

// "4430", or "7 after rename 3".
inline std::string Describe(const SFailurePoint& point)
{
  return std::to_string(point.n) + (point.rename == 0 ? "" : " after rename " + std::to_string(point.rename));
}

// Under the sanitizers the library goes after their runtime, which then must not insist on
// coming first; leaks are not what these runs look for (a failed step may leave its memory), a
// freed object used is.
inline std::vector<std::string> FailingAllocationsEnvironment(const std::string& library, const SFailurePoint& from,
                                                              const std::string& countFile = "")
{
  std::vector<std::string> environment = {"LD_PRELOAD=" + library,
                                          "ZENTU_FAIL_ALLOCATION_FROM=" + std::to_string(from.n),
                                          "ZENTU_FAIL_ALLOCATION_AFTER_RENAME=" + std::to_string(from.rename)};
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

inline std::vector<std::string> FailingAllocationsEnvironment(const std::string& library, unsigned long from,
                                                              const std::string& countFile = "")
{
  return FailingAllocationsEnvironment(library, SFailurePoint{0, from}, countFile);
}

// The variable that makes the program's rename-th call to rename a file fail (EISDIR), as when a
// folder took an output's place while it was written.
inline std::string FailingRenameVariable(unsigned long rename)
{
  return "ZENTU_FAIL_RENAME=" + std::to_string(rename);
}

// What a counting run wrote (ZENTU_ALLOCATION_COUNT_FILE): the calls counted over the whole run,
// how many of them came before its last rename (0 for none), and how many renames it made.
struct SAllocationCount
{
  unsigned long total = 0;
  unsigned long renamedAt = 0;
  unsigned long renames = 0;
};

inline SAllocationCount ReadAllocationCount(const std::string& text)
{
  char* end = nullptr;
  SAllocationCount count;
  count.total = std::strtoul(text.c_str(), &end, 10);
  count.renamedAt = std::strtoul(end, &end, 10);
  count.renames = std::strtoul(end, nullptr, 10);
  return count;
}

// Where to fail over a run of count.total counted allocations: every denseStep-th from about
// denseFrom (the editor's making on) to the total, every sparseStep-th before it, and total + 1,
// past the last (the run completes). With a window, every one of the window before the run's last
// rename and of its last half window (its teardown), and every one of the window after its
// outputs' first rename (the commit of outputs renames, its last ones, and what is said of them):
// a step strides over what fails there alone. Those after the rename are counted from it, as their
// place from the start moves with what timers did before. Ascending, each once. The steps' N lie
// on fixed steps from 1, so that runs whose totals differ a little try the same N.
inline std::vector<SFailurePoint> SpreadOfN(const SAllocationCount& count, unsigned long denseFrom,
                                            unsigned long denseStep, unsigned long sparseStep,
                                            unsigned long window = 0, unsigned long outputs = 0)
{
  const unsigned long total = count.total;
  const unsigned long start = denseFrom / denseStep * denseStep + 1;
  std::vector<SFailurePoint> spread;
  for (unsigned long n = 1; n < start && n <= total; n += sparseStep)
    spread.push_back({0, n});
  for (unsigned long n = start; n <= total; n += denseStep)
    spread.push_back({0, n});
  const auto every = [&](unsigned long rename, unsigned long from, unsigned long to) {
    for (unsigned long n = std::max(from, 1UL); n <= to; ++n)
      spread.push_back({rename, n});
  };
  if (window > 0)
  {
    if (count.renamedAt > 0)
      every(0, count.renamedAt > window ? count.renamedAt - window : 1, count.renamedAt);
    every(0, total > window / 2 ? total - window / 2 + 1 : 1, total);
    if (outputs > 0 && count.renames >= outputs)
      every(count.renames - outputs + 1, 1, window);
  }
  spread.push_back({0, total + 1});
  std::sort(spread.begin(), spread.end());
  spread.erase(std::unique(spread.begin(), spread.end()), spread.end());
  return spread;
}

// Row `row` of `rows`: every rows-th N, from the row's own start, so that each row crosses the
// whole run and the rows take alike long.
inline std::vector<SFailurePoint> RowOfSpread(const std::vector<SFailurePoint>& spread, int row, int rows)
{
  std::vector<SFailurePoint> mine;
  for (std::size_t k = static_cast<std::size_t>(row); k < spread.size(); k += static_cast<std::size_t>(rows))
    mine.push_back(spread[k]);
  return mine;
}

} // namespace ZentuTest
