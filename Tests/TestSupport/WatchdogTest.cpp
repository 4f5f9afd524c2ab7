// The watchdog's line reaches the test's log however the test took its stderr away, what the test
// started ends with it, a death test's child too, and the file gtest captured a stream into goes
// with it: the test runs again as a child process that hangs with a deadline of a second, and its
// log is read.

#include "Support/Watchdog.h"
#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

using ZentuTest::CTempFolder;

// Set in the child: how it takes its stderr away before it hangs.
constexpr char kHangVariable[] = "ZENTU_TEST_HANG_WITHOUT_STDERR";

// Where the stream fd now leads ("/tmp/gtest_captured_stream.XXXXXX" once gtest captured it);
// written into a buffer, as a death test's child forked beside other threads must not allocate.
void StreamTarget(int fd, char (&target)[256])
{
  char link[32];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = readlink(link, target, sizeof target - 1);
  target[length > 0 ? length : 0] = '\0';
}

// Said before a child hangs: where gtest keeps what it captured, which must go with the child.
constexpr char kCapturedLine[] = "capturing into ";

[[noreturn]] void HangWithoutStderr(const std::string& how)
{
  if (how == "captured")
  {
    ::testing::internal::CaptureStderr();
    char target[256];
    StreamTarget(2, target);
    std::printf("%s%s\n", kCapturedLine, target);
    std::fflush(stdout);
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

// Starts this test again as a child with a deadline of a second (or the one given), the variable set to the value,
// its stdout and stderr to the file open as output; -1 when it did not start.
pid_t StartAgain(const char* variable, const std::string& value, int output,
                 const std::vector<std::string>& arguments = {}, const std::string& deadline = "1")
{
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  std::vector<std::string> words{std::filesystem::read_symlink("/proc/self/exe").string(),
                                 std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "ZENTU_TEST_DEADLINE=", 20) != 0 && std::strncmp(*entry, "GTEST_", 6) != 0)
      environment.emplace_back(*entry);
  environment.push_back(std::string(variable) + "=" + value);
  environment.push_back("ZENTU_TEST_DEADLINE=" + deadline);
  std::vector<char*> argv = ZentuTest::WordArray(words);
  std::vector<char*> envp = ZentuTest::WordArray(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output, 1);
  posix_spawn_file_actions_adddup2(&actions, output, 2);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
  posix_spawn_file_actions_destroy(&actions);
  if (!started)
    return -1;
  ZentuTest::NoteChild(pid);
  return pid;
}

// Starts this test again as a child that hangs without its stderr, with what it writes to either
// stream into the log; -1 when it did not start.
pid_t StartHanging(const std::string& how, const std::filesystem::path& log)
{
  const int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (output < 0)
    return -1;
  const pid_t pid = StartAgain(kHangVariable, how, output);
  close(output);
  return pid;
}

// The file gtest captured a child's stderr into, named on the line the child wrote before it
// hung, went with the child: a test ended by the watchdog leaves nothing in /tmp.
void ExpectCaptureGone(const std::string& log)
{
  const std::size_t at = log.find(kCapturedLine);
  ASSERT_NE(at, std::string::npos) << log;
  const std::size_t start = at + sizeof kCapturedLine - 1;
  const std::string capture = log.substr(start, log.find('\n', start) - start);
  EXPECT_THAT(capture, ::testing::StartsWith("/tmp/gtest_captured_stream."));
  std::error_code unknown;
  EXPECT_FALSE(std::filesystem::exists(capture, unknown)) << capture << " was left behind";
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
    const std::string log = ZentuTest::ReadFile(folder.Path() / (ways[i] + ".log"));
    EXPECT_THAT(log, ::testing::HasSubstr(std::string(test.test_suite_name()) + "." + test.name() +
                                          ": stuck in hanging with stderr " + ways[i] + " for "));
    if (ways[i] == "captured")
      ExpectCaptureGone(log);
  }
}

// Set in the child: the file its death test's child writes its number to before it hangs.
constexpr char kDeathHangVariable[] = "ZENTU_TEST_HANG_IN_DEATH_CHILD";

// Writes text into the file at path, without the allocator.
void WriteText(const char* path, const char* text)
{
  const int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (file < 0)
    return;
  [[maybe_unused]] const ssize_t written = write(file, text, std::strlen(text));
  close(file);
}

// Where the death test's child writes the file its stderr is captured into: gtest's death test
// captures its stderr as it starts the child, who inherits it.
std::string CaptureFile(const std::string& numberFile)
{
  return numberFile + ".capture";
}

[[noreturn]] void HangInDeathTest(const std::string& numberFile)
{
  // Only this program's watchdog may end the death test's child, which runs the program afresh.
  setenv("ZENTU_TEST_DEADLINE", "0", 1);
  ZentuTest::NamePhase("waiting for a death test's child that hangs");
  const std::string captureFile = CaptureFile(numberFile);
  EXPECT_EXIT(
      {
        // Without the allocator: a child forked beside another thread may find it locked.
        char capture[256];
        StreamTarget(2, capture);
        WriteText(captureFile.c_str(), capture);
        char number[32];
        std::snprintf(number, sizeof number, "%d", static_cast<int>(getpid()));
        WriteText(numberFile.c_str(), number);
        for (;;)
          pause();
      },
      ::testing::ExitedWithCode(0), "");
  std::_Exit(2);
}

// All the output that comes through the pipe's reading end until its last writer has gone;
// false when one still holds it after the patience.
bool ReadToEnd(int pipe, std::string& output)
{
  const ZentuTest::CPatience patience(ZentuTest::kPatience);
  for (;;)
  {
    pollfd ready{pipe, POLLIN, 0};
    if (poll(&ready, 1, 100) > 0)
    {
      char buffer[4096];
      const ssize_t count = read(pipe, buffer, sizeof buffer);
      if (count == 0)
        return true;
      if (count > 0)
        output.append(buffer, static_cast<std::size_t>(count));
    }
    else if (patience.IsOver())
    {
      return false;
    }
  }
}

// Ends the process whose number the file holds, should it still run this program.
void EndLeftOver(const std::filesystem::path& numberFile)
{
  std::ifstream file(numberFile);
  pid_t pid = 0;
  std::error_code unknown;
  if (!(file >> pid) || pid <= 0 ||
      std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", unknown) !=
          std::filesystem::read_symlink("/proc/self/exe"))
    return;
  kill(pid, SIGKILL);
  ZentuTest::Eventually([&] { return kill(pid, 0) != 0; });
}

// A death test's child is no test's noted child: the watchdog that ends the test ends it too, or it
// would hold the output ctest reads until ctest's own limit. In gtest's either style; the stderr
// gtest captured for it is not left in /tmp.
TEST(Watchdog, ItEndsADeathTestsChildThatHangsWithTheProgram)
{
  if (const char* numberFile = std::getenv(kDeathHangVariable))
    HangInDeathTest(numberFile);
  CTempFolder folder("zentu-watchdog-");
  ASSERT_FALSE(folder.Path().empty());
  for (const char* style : {"threadsafe", "fast"})
  {
    SCOPED_TRACE(std::string("death test style ") + style);
    const std::filesystem::path numberFile = folder.Path() / (std::string(style) + ".pid");
    int ends[2] = {-1, -1};
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const pid_t pid = StartAgain(kDeathHangVariable, numberFile.string(), ends[1],
                                 {std::string("--gtest_death_test_style=") + style});
    close(ends[1]);
    std::string output;
    const bool ended = pid > 0 && ReadToEnd(ends[0], output);
    close(ends[0]);
    EXPECT_TRUE(ended) << "something the child started still holds its output:\n" << output;
    int status = -1;
    if (pid > 0 && !ZentuTest::AwaitEnd(pid, 0, ZentuTest::kPatience, status))
      ZentuTest::EndProcess(pid, ZentuTest::EEnding::kKillAtOnce, "the child with a hanging death test");
    if (!ended)
      EndLeftOver(numberFile);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << output;
    EXPECT_THAT(output, ::testing::HasSubstr(": stuck in waiting for a death test's child that hangs for "));
    // The death test's thread reads its capture back as its child dies, unless the program ends
    // first: what it leaves is removed here.
    const std::string capture = ZentuTest::ReadFile(CaptureFile(numberFile.string()));
    EXPECT_THAT(capture, ::testing::StartsWith("/tmp/gtest_captured_stream."));
    if (capture.rfind("/tmp/gtest_captured_stream.", 0) == 0 && capture.find('/', 5) == std::string::npos)
    {
      std::error_code unknown;
      std::filesystem::remove(capture, unknown);
    }
  }
}

// Set in the child: what its grandchildren sleep, which names them among the machine's processes.
constexpr char kGrandchildVariable[] = "ZENTU_TEST_HANG_WITH_GRANDCHILDREN";

// The processes that run sleep with the argument, zombies not counted.
std::vector<pid_t> Sleeping(const std::string& argument)
{
  std::vector<pid_t> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end; entry.increment(error))
  {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos)
      continue;
    const std::string words = ZentuTest::ReadFile(entry->path() / "cmdline");
    if (words.find(std::string("\0", 1) + argument + std::string("\0", 1)) == std::string::npos ||
        words.rfind("sleep", 0) == std::string::npos)
      continue;
    const std::string stat = ZentuTest::ReadFile(entry->path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z' && stat[close + 2] != 'X')
      found.push_back(static_cast<pid_t>(std::stol(name)));
  }
  return found;
}

// A shell that sleeps in the background and waits for it: the sleep is its starter's grandchild.
pid_t StartSleeper(const std::string& argument, bool ownGroup)
{
  std::vector<std::string> words{"/bin/sh", "-c", "sleep " + argument + " & wait"};
  std::vector<char*> argv = ZentuTest::WordArray(words);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (ownGroup)
  {
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  }
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, &attributes, argv.data(), environ) != 0)
    pid = -1;
  posix_spawnattr_destroy(&attributes);
  return pid;
}

[[noreturn]] void HangWithGrandchildren(const std::string& argument)
{
  // One below a noted child that leads a group of its own, one below a child no test noted.
  const pid_t noted = StartSleeper(argument, true);
  if (noted > 0)
    ZentuTest::NoteChild(noted);
  StartSleeper(argument, false);
  ZentuTest::NamePhase("hanging with grandchildren");
  if (ZentuTest::Eventually([&] { return Sleeping(argument).size() == 2; }))
    std::printf("both grandchildren sleep\n");
  std::fflush(stdout);
  for (;;)
    pause();
}

// What the test's children started goes with the program too, as the children themselves do.
TEST(Watchdog, ItEndsTheGrandchildrenOfATestThatHangsWithTheProgram)
{
  if (const char* argument = std::getenv(kGrandchildVariable))
    HangWithGrandchildren(argument);
  CTempFolder folder("zentu-watchdog-");
  ASSERT_FALSE(folder.Path().empty());
  // Long, and this program's own.
  const std::string argument = "86400." + std::to_string(getpid());
  const std::filesystem::path logPath = folder.Path() / "log";
  const int output = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(output, 0);
  // Time to start both before the deadline, on a busy machine too.
  const pid_t pid = StartAgain(kGrandchildVariable, argument, output, {}, "5");
  close(output);
  ASSERT_GT(pid, 0);
  int status = -1;
  if (!ZentuTest::AwaitEnd(pid, 0, ZentuTest::kPatience, status))
    ZentuTest::EndProcess(pid, ZentuTest::EEnding::kKillAtOnce, "the child that hangs with grandchildren");
  const std::string log = ZentuTest::ReadFile(logPath);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "wait status " << status << "\n" << log;
  EXPECT_THAT(log, ::testing::HasSubstr("both grandchildren sleep"));
  EXPECT_THAT(log, ::testing::HasSubstr(": stuck in hanging with grandchildren for "));
  // Once killed, a grandchild is gone or a zombie of whoever took it on.
  const bool ended = ZentuTest::Eventually([&] { return Sleeping(argument).empty(); });
  const std::vector<pid_t> left = Sleeping(argument);
  for (const pid_t sleeper : left)
    kill(sleeper, SIGKILL);
  EXPECT_TRUE(ended) << left.size() << " of the grandchildren still run";
}

} // namespace
