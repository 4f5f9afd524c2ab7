// The watchdog's line reaches the test's log however the test took its stderr away: the test runs
// again as a child process that hangs with a deadline of a second, and its log is read.

#include "Support/Watchdog.h"
#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

using ZentuTest::CTempFolder;

// Set in the child: how it takes its stderr away before it hangs.
constexpr char kHangVariable[] = "ZENTU_TEST_HANG_WITHOUT_STDERR";

[[noreturn]] void HangWithoutStderr(const std::string& how)
{
  if (how == "captured")
  {
    ::testing::internal::CaptureStderr();
  }
  else if (how == "elsewhere")
  {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    dup2(null, 2);
  }
  else
  {
    close(2);
  }
  ZentuTest::NamePhase("hanging with stderr " + how);
  for (;;)
    pause();
}

// Starts this test again as a child that hangs without its stderr, with what it writes to either
// stream into the log; -1 when it did not start.
pid_t StartHanging(const std::string& how, const std::filesystem::path& log)
{
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> words{std::filesystem::read_symlink("/proc/self/exe").string(),
                                 std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()};
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "ZENTU_TEST_DEADLINE=", 20) != 0 && std::strncmp(*entry, "GTEST_", 6) != 0)
      environment.emplace_back(*entry);
  environment.push_back(std::string(kHangVariable) + "=" + how);
  environment.emplace_back("ZENTU_TEST_DEADLINE=1");
  std::vector<char*> argv = ZentuTest::WordArray(words);
  std::vector<char*> envp = ZentuTest::WordArray(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started)
    return -1;
  ZentuTest::NoteChild(pid);
  return pid;
}

TEST(Watchdog, ItsLineReachesTheLogHoweverTheTestTookItsStderrAway)
{
  if (const char* how = std::getenv(kHangVariable))
    HangWithoutStderr(how);
  CTempFolder folder("zentu-watchdog-");
  ASSERT_FALSE(folder.Path().empty());
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const std::vector<std::string> ways{"captured", "elsewhere", "closed"};
  std::vector<pid_t> children;
  for (const std::string& how : ways)
    children.push_back(StartHanging(how, folder.Path() / (how + ".log")));
  const ZentuTest::CStep step("waiting for the children that hang without stderr");
  for (std::size_t i = 0; i < ways.size(); ++i)
  {
    SCOPED_TRACE("stderr " + ways[i]);
    if (children[i] <= 0)
    {
      ADD_FAILURE() << "not started";
      continue;
    }
    int status = -1;
    if (!ZentuTest::AwaitEnd(children[i], 0, ZentuTest::kPatience, status))
      ZentuTest::EndProcess(children[i], ZentuTest::EEnding::kKillAtOnce, "the child hanging with stderr " + ways[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status;
    EXPECT_THAT(ZentuTest::ReadFile(folder.Path() / (ways[i] + ".log")),
                ::testing::HasSubstr(std::string(test.test_suite_name()) + "." + test.name() +
                                     ": stuck in hanging with stderr " + ways[i] + " for "));
  }
}

} // namespace
