#pragma once

// Runs of the host program under an address-space limit (prlimit --as, as ulimit -v and batch
// schedulers set it), swept over the band of limits where it makes its module, instance, editor
// and fonts: wherever an allocation fails there, the run must end cleanly.

#include "HostOptions.h"
#include "HostProcess.h"

#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace ZentuTest {

constexpr std::size_t kSweepMegabyte = 1024 * 1024;
// Where the searches for a band start: no run of the program starts in so little address space.
constexpr std::size_t kSweepFloor = 8 * kSweepMegabyte;

// The step across the band where a run starts to fit once it got its instance: what is left to
// take there (an output's encoder, its buffers) takes a few megabytes at most.
constexpr std::size_t kFineSweepStep = kSweepMegabyte / 4;

// The sweep's step in megabytes: ZENTU_MEMORY_SWEEP_STEP when set (1 sweeps every megabyte of
// the band), else the given default, coarser so that a plain test run stays short.
inline std::size_t SweepStepMegabytes(std::size_t fallback)
{
  const char* const text = std::getenv("ZENTU_MEMORY_SWEEP_STEP");
  const long step = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
  return step > 0 ? static_cast<std::size_t>(step) : fallback;
}

// The least limit, to the megabyte, from low (at which holds is false) up to high (at which it is
// true) at which holds is true.
inline std::size_t LeastLimit(std::size_t low, std::size_t high, const std::function<bool(std::size_t)>& holds)
{
  while (high - low > kSweepMegabyte)
  {
    const std::size_t middle = (low + high) / 2 / kSweepMegabyte * kSweepMegabyte;
    (holds(middle) ? high : low) = middle;
  }
  return high;
}

// The band a sweep covers: from the least limit at which the module loads to the least at which
// a run does all it does with room to spare (completes), each found by halving between 8 MB and
// 1 GB.
struct SSweepBand
{
  std::size_t loads;
  std::size_t completes;
};

inline SSweepBand FindBand(const std::function<bool(std::size_t)>& completes,
                           const std::function<bool(std::size_t)>& loads)
{
  const std::size_t least = LeastLimit(kSweepFloor, 1024 * kSweepMegabyte, completes);
  return {LeastLimit(kSweepFloor, least, loads), least};
}

// Below the band runs fail loading the module, all along one road: a sweep goes down from the
// band every other step, to where the program no longer starts.
inline std::size_t StepBelowBand(std::size_t step)
{
  return 2 * step;
}

// Whether the program itself ran: below some limit the system's loader cannot map the program's
// own libraries and ends it before any of its code ("error while loading shared libraries").
inline bool StartedProgram(int code, const std::string& err)
{
  return code != -1 && err.find("error while loading shared libraries") == std::string::npos;
}

// Whether a run's errors show that it got past loading its module and the libraries it needs.
inline bool LoadedModule(int code, const std::string& err)
{
  return StartedProgram(code, err) && err.find("cannot load module") == std::string::npos;
}

// Whether a run's errors say that memory ran short, the paths named aside: a folder of the build
// may have "memory" in its name.
inline bool SaysMemory(std::string err, const std::vector<std::string>& paths)
{
  for (const std::string& path : paths)
    for (std::string::size_type at = err.find(path); !path.empty() && at != std::string::npos; at = err.find(path))
      err.erase(at, path.size());
  return err.find("memory") != std::string::npos;
}

// Whether a failed run's errors tell of a skin to choose or software to reinstall: short of
// memory, the sound skins of the product are not at fault.
inline bool BlamesTheSkin(const std::string& err)
{
  return err.find("Please choose a valid skin file") != std::string::npos ||
         err.find("Please reinstall") != std::string::npos;
}

// "a, b, c".
inline std::string Names(const std::vector<std::string>& names)
{
  std::string text;
  for (const std::string& name : names)
    text += (text.empty() ? "" : ", ") + name;
  return text;
}

// How a run over old outputs ended.
struct SEndedRun
{
  int code = -1;
  std::string err = "not started";
  std::vector<std::string> left;  // temporary files left beside the outputs
  std::vector<std::string> taken; // old outputs changed by the run
  std::vector<std::string> kept;  // old outputs left as they were
};

// Whether a run ended for want of memory and said so, the paths aside as for SaysMemory.
inline bool EndedShortOfMemory(const SEndedRun& run, const std::vector<std::string>& paths)
{
  return run.code == WavelornHost::kExitModule && SaysMemory(run.err, paths);
}

// What a run short of memory must show, wherever it ran short: done (exit 0) or ended with the
// module's failure said to be memory (never a skin to choose or software to reinstall, a signal
// or an abort), no temporary file left, and its outputs put in place whole: every one when it
// completed, else none. The paths are left out of the search for the word; at names the run in
// the failures.
inline void ExpectEndedCleanly(const std::string& at, const SEndedRun& run, const std::vector<std::string>& paths)
{
  using WavelornHost::kExitModule;
  using WavelornHost::kExitOK;
  EXPECT_TRUE(run.code == kExitOK || run.code == kExitModule) << at << "exit " << run.code << "\n" << run.err;
  EXPECT_TRUE(run.code != kExitModule || SaysMemory(run.err, paths)) << at << run.err;
  EXPECT_FALSE(BlamesTheSkin(run.err)) << at << run.err;
  EXPECT_TRUE(run.left.empty()) << at << "left " << Names(run.left);
  EXPECT_TRUE(run.code == kExitOK || run.taken.empty()) << at << "exit " << run.code << " changed " << Names(run.taken);
  EXPECT_TRUE(run.code != kExitOK || run.kept.empty()) << at << "done, and left " << Names(run.kept) << " unchanged";
}

// The prlimit words that run program under the limit.
inline std::vector<std::string> LimitedWords(std::size_t limit, const std::string& program,
                                             const std::vector<std::string>& arguments)
{
  std::vector<std::string> words = {"--as=" + std::to_string(limit), "--", program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return words;
}

// Old files of the outputs' names (a list of names) in folder, for a run to write over.
template <class Names>
void WriteOldOutputs(const std::filesystem::path& folder, const Names& names)
{
  for (const auto& name : names)
    WriteFile(folder / name, "old");
}

// The outputs whose old files a run changed (or, with changed false, left as they were).
template <class Names>
std::vector<std::string> ChangedOutputs(const std::filesystem::path& folder, const Names& names, bool changed = true)
{
  std::vector<std::string> found;
  for (const auto& name : names)
    if ((ReadFile(folder / name) != "old") == changed)
      found.push_back(name);
  return found;
}

// The temporary files (".wvl-") an output's writer left in the folder.
inline std::vector<std::string> LeftTemporaryFiles(const std::filesystem::path& folder)
{
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind(".wvl-", 0) == 0)
      left.push_back(entry.path().filename().string());
  return left;
}

// Waits for program, which writes over the old outputs of names in folder and its errors to err.
template <class Names>
SEndedRun WaitForEnd(CHostProgram& program, const std::filesystem::path& folder, const Names& names,
                     const std::filesystem::path& err)
{
  SEndedRun run;
  if (!program.IsStarted())
    return run;
  run.code = program.Wait();
  run.err = ReadFile(err);
  run.left = LeftTemporaryFiles(folder);
  run.taken = ChangedOutputs(folder, names);
  run.kept = ChangedOutputs(folder, names, false);
  return run;
}

} // namespace ZentuTest
