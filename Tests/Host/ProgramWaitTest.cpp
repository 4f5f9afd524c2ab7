// A row that waits for a program it started (the host program, jalv) to show something fails at
// once when the program ends first, and its failure says how the program ended and what it wrote:
// a row that failed on a busy machine is then understood without running it again.

#include "Host/HostProcess.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZentuTest;

TEST(ProgramWaitTest, AWaitForAProgramThatEndedFirstSaysHowItEndedAndWhatItWrote)
{
  const struct
  {
    const char* label;
    const char* script;
    std::vector<std::string> said;
  } cases[] = {
      {"an exit code and words on both outputs", "echo 'JACK Name: wavelorn'; echo 'no server of that name' >&2; exit 3",
       {"sh ended first, exit code 3", "its error output:\nno server of that name", "its output:\nJACK Name: wavelorn"}},
      {"a crash, its output kept", "echo 'Plugin: stereo'; kill -SEGV $$",
       {"killed by signal 11", "its error output is empty", "its output:\nPlugin: stereo"}},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    const CTempFolder folder("wavelorn-wait-");
    CHostProgram program("/bin/sh", {"-c", c.script}, {}, (folder.Path() / "out").string(),
                         (folder.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    const ::testing::AssertionResult shown = program.WaitWhileRunning([] { return false; });
    EXPECT_FALSE(shown);
    for (const std::string& words : c.said)
      EXPECT_NE(std::string(shown.message()).find(words), std::string::npos) << words << "\nnot in: " << shown.message();
  }
}

} // namespace
