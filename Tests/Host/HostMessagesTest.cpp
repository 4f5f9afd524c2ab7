// What the host program says of failures that need a process of their own to happen: input
// files too large for the memory the program may have.

#include "HostOptions.h"
#include "HostProcess.h"
#include "ProgramRun.h"

#include "Support/PrivateFontConfig.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

constexpr std::size_t kMegabyte = 1024 * 1024;

struct SLimitedRun
{
  int code;
  std::string out;
  std::string err;
};

class HostMessagesTest : public ::testing::Test
{
protected:
  std::string File(const char* name) const { return (folder.Path() / name).string(); }

  // The host rendering the built-in signal with arguments, its address space limited to limit
  // bytes; one arena for all threads, so that the space taken does not depend on how many run.
  SLimitedRun RunLimited(std::size_t limit, const std::vector<std::string>& arguments) const
  {
    std::vector<std::string> words = {"--as=" + std::to_string(limit), "--", WAVELORN_HOST_PROGRAM, "-q", "-m",
                                      ZentuTest::ModulePath(),         "-o", File("out.wav")};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ZentuTest::CHostProgram program("/usr/bin/prlimit", words, {"MALLOC_ARENA_MAX=1", fonts.Variable()},
                                    (logs.Path() / "out").string(), (logs.Path() / "err").string());
    if (!program.IsStarted())
      return {-1, "", "not started"};
    const int code = program.Wait();
    return {code, ZentuTest::ReadFile(logs.Path() / "out"), ZentuTest::ReadFile(logs.Path() / "err")};
  }

  CTempFolder folder{"wavelorn-messages-"};
  CTempFolder logs{"wavelorn-messages-log-"};
  // A run short of memory writes no font cache of the machine's.
  ZentuTest::CPrivateFontConfig fonts;
};

// An input the program has the memory to read, but not to hold as it is used (the plug-in's
// parse of a state, the events of a file), is named with the reason, as any file it cannot
// read; never as the library's "std::bad_alloc". The plug-in answers a state it lacks the memory
// for with the library's general error, which the host names.
TEST_F(HostMessagesTest, AnInputTooLargeForTheMemoryIsNamed)
{
  if (ZentuTest::kUnderSanitizer)
    GTEST_SKIP() << "the sanitizers take more address space than a limit leaves";
  ASSERT_TRUE(std::filesystem::exists("/usr/bin/prlimit"));
  // The least address space, within 4 MB, in which a run with no input files completes.
  std::size_t enough = 4096 * kMegabyte;
  const SLimitedRun plain = RunLimited(enough, {});
  ASSERT_EQ(plain.code, kExitOK) << plain.err;
  for (std::size_t tooLittle = 8 * kMegabyte; enough - tooLittle > 4 * kMegabyte;)
  {
    const std::size_t limit = (tooLittle + enough) / 2;
    if (RunLimited(limit, {}).code == kExitOK)
      enough = limit;
    else
      tooLittle = limit;
  }

  // Each file fits in what is left beside the run; what is made of it does not.
  const std::string start = "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>";
  const std::string end = "</progName></Preset>";
  ZentuTest::WriteFile(
      File("large.state"),
      ZentuTest::StateChunk(start + std::string(16 * kMegabyte - 57 - start.size() - end.size(), 'x') + end));
  std::string changes;
  while (changes.size() < 8 * kMegabyte)
    changes += "0 Delay = 1\n";
  ZentuTest::WriteFile(File("large.auto"), changes);
  std::string events;
  while (events.size() < 16 * kMegabyte)
    events += "0 1 1 1\n";
  ZentuTest::WriteFile(File("large.midi"), events);
  struct Case
  {
    const char* option;
    const char* file;
    std::string message;
  };
  const Case cases[] = {
      {"--load-state", "large.state",
       "'" + File("large.state") +
           "': the plug-in could not take the state (result -7401, a failure it does not name, such as running out of "
           "memory)"},
      {"-a", "large.auto", "cannot read '" + File("large.auto") + "': not enough memory"},
      {"--midi", "large.midi", "cannot read '" + File("large.midi") + "': not enough memory"}};
  for (const Case& c : cases)
  {
    const SLimitedRun run = RunLimited(enough + 32 * kMegabyte, {c.option, File(c.file)});
    EXPECT_EQ(run.code, kExitFile) << c.file << ": " << run.err;
    EXPECT_EQ(run.err, "wavelorn-host: " + c.message + "\n") << c.file;
    EXPECT_EQ(run.out, "") << c.file;
  }
}

} // namespace
