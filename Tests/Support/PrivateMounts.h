#pragma once

// A test that mounts file systems runs again as a child process in a mount namespace of its own,
// private from the machine's: whatever it leaves mounted, however it ends, goes with the last
// process in the namespace. The test's body runs only in the child:
//
//   if (!ZentuTest::InPrivateMounts())
//     return ZentuTest::RunInPrivateMounts();
//
// The child's failures and skips are the test's; where the kernel refuses a namespace (no
// CAP_SYS_ADMIN) the test is skipped.

#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace ZentuTest {

// Set in the child, whose test then runs its body.
constexpr char kPrivateMountsVariable[] = "ZENTU_TEST_PRIVATE_MOUNTS";
// The child's exit code when it could not have a namespace of its own.
constexpr int kNoPrivateMounts = 97;

inline bool InPrivateMounts()
{
  return std::getenv(kPrivateMountsVariable) != nullptr;
}

// Runs the current test again as a child in a mount namespace of its own, leading a process
// group of its own (what it starts is ended with it), and takes on its result.
inline void RunInPrivateMounts()
{
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(test.test_suite_name()) + "." + test.name();
  const CTempFolder logs("zentu-private-mounts-");
  ASSERT_FALSE(logs.Path().empty());
  const std::filesystem::path logPath = logs.Path() / "log";
  // All made before the fork: the child of a program with threads may only make system calls.
  std::vector<std::string> words{std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name,
                                 "--gtest_color=no"};
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "GTEST_", 6) != 0)
      variables.emplace_back(*entry);
  variables.push_back(std::string(kPrivateMountsVariable) + "=1");
  std::vector<char*> argv = WordArray(words);
  std::vector<char*> envp = WordArray(variables);
  const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(log, 0) << std::strerror(errno);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0)
  {
    setpgid(0, 0);
    // Killed with this program however it ends: the kernel ties the signal to the forking thread,
    // the test's own, which lives as long as the program. A parent that ended before it was set
    // would never send it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
      _exit(127);
    dup2(log, 1);
    dup2(log, 2);
    // Private from the root down: no mount made inside propagates to the machine's namespace.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(kNoPrivateMounts);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(log);
  ASSERT_GT(pid, 0) << std::strerror(errno);
  // Here too, lest the watchdog look before the child made its group: the group goes with the test.
  setpgid(pid, pid);
  NoteChild(pid);
  int status = -1;
  {
    const CStep step("running " + name + " in a mount namespace of its own");
    // Past any test's deadline: the child's watchdog ends it first, and this test's ends both.
    if (!AwaitEnd(pid, 0, kPatience * 10, status))
      status = EndProcess(pid, EEnding::kKillAtOnce, name + " in a mount namespace of its own");
  }
  const std::string output = ReadFile(logPath);
  if (WIFEXITED(status) && WEXITSTATUS(status) == kNoPrivateMounts)
    GTEST_SKIP() << "no mount namespace of its own: the kernel refused it";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
      << name << " in a mount namespace of its own ended with wait status " << status << ":\n"
      << output;
  if (output.find("[  SKIPPED ] " + name) != std::string::npos)
    GTEST_SKIP() << output;
  EXPECT_NE(output.find("[       OK ] " + name), std::string::npos) << "the child ran no such test:\n" << output;
}

} // namespace ZentuTest
