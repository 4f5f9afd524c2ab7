// A row that crashes takes what it started with it: the row runs again as a child process that
// starts an X server, a window manager on it, a JACK server and the host program as its client,
// says their process ids, and crashes. Its output (a pipe, as ctest gives a row) ends within the
// patience, and none of those processes is left.

#include "Host/HostProcess.h"
#include "Host/JackServer.h"

#include "Support/Eventually.h"
#include "Support/TempFolder.h"
#include "Support/TiedProcess.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"
#include "Support/WindowManager.h"

#include <gtest/gtest.h>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Set in the child, which then starts everything and crashes.
constexpr char kCrashVariable[] = "WAVELORN_TEST_CRASH_AFTER_STARTING";
constexpr char kServerLine[] = "JACK server: ";
// The child's line before it crashes: the ids of the processes it started.
constexpr char kStartedLine[] = "started:";

// The processes this one started, from every one of its threads.
std::vector<pid_t> OwnChildren()
{
  std::vector<pid_t> children;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
  {
    std::ifstream list(task.path() / "children");
    for (pid_t child = 0; list >> child;)
      children.push_back(child);
  }
  return children;
}

[[noreturn]] void Crash()
{
  std::fflush(stdout);
  // A crash, not a sanitizer's report of one, and no core file.
  const rlimit none{0, 0};
  setrlimit(RLIMIT_CORE, &none);
  signal(SIGSEGV, SIG_DFL);
  raise(SIGSEGV);
  _exit(1);
}

// In the child: each helper started as a row starts it, their ids said, then the crash.
[[noreturn]] void StartEverythingAndCrash()
{
  ZentuTest::CVirtualDisplay display;
  if (display.GetName().empty())
  {
    std::printf("Xvfb did not start\n");
    Crash();
  }
  ZentuTest::CWindowManager manager(display.GetName());
  ZentuTest::CJackServer server;
  if (!server.AwaitReady())
  {
    std::printf("%s\n", server.GetFailure().c_str());
    Crash();
  }
  const ZentuTest::CTempFolder folder("wavelorn-tied-");
  ZentuTest::CHostProgram host(WAVELORN_HOST_PROGRAM, {"--jack"},
                               {"JACK_DEFAULT_SERVER=" + server.GetName(), "XDG_CONFIG_HOME=" + folder.Path().string(),
                                "HOME=" + folder.Path().string()},
                               (folder.Path() / "out").string(), (folder.Path() / "err").string());
  if (!host.WaitWhileRunning(
          [&] { return ZentuTest::ReadFile(folder.Path() / "out").find("Running") != std::string::npos; }))
    std::printf("the host program did not run: %s\n", host.Err().c_str());
  std::printf("%s%s\n", kServerLine, server.GetName().c_str());
  std::printf("%s", kStartedLine);
  for (const pid_t child : OwnChildren())
    std::printf(" %d", static_cast<int>(child));
  std::printf("\n");
  Crash();
}

// Whether the process still runs: an ended one that no parent reaped yet runs no more.
bool IsRunning(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' && text[close + 2] != 'X';
}

// Whether the process has ended, reaping it when it came to this one.
bool HasEnded(pid_t pid)
{
  const pid_t reaped = waitpid(pid, nullptr, WNOHANG);
  return reaped == pid || (reaped < 0 && errno == ECHILD && !IsRunning(pid));
}

// While it lives, what a crashed child of this process started comes to this process, not to init:
// it is reaped here at once (a JACK server that is not takes its name with it until it is).
class CSubreaperScope
{
public:
  CSubreaperScope() { prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~CSubreaperScope() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  CSubreaperScope(const CSubreaperScope&) = delete;
  CSubreaperScope& operator=(const CSubreaperScope&) = delete;
};

// Reads the pipe until no process holds its other end, as ctest reads a row's output; false when
// one still did after the patience.
bool ReadToEnd(int fd, std::string& text)
{
  const ZentuTest::CPatience patience(ZentuTest::kPatience);
  pollfd ready{fd, POLLIN, 0};
  for (;;)
  {
    if (patience.IsOver())
      return false;
    // In short turns: the patience's end is in fair time.
    const int polled = poll(&ready, 1, 100);
    if (polled < 0 && errno != EINTR)
      return false;
    if (polled <= 0)
      continue;
    char buffer[4096];
    const ssize_t count = read(fd, buffer, sizeof buffer);
    if (count == 0)
      return true;
    if (count > 0)
      text.append(buffer, static_cast<std::size_t>(count));
  }
}

TEST(TiedProcessesTest, ACrashedRowTakesItsXServerJackServerAndHostProgramWithIt)
{
  if (std::getenv(kCrashVariable) != nullptr)
    StartEverythingAndCrash();
  const CSubreaperScope reaper;
  int output[2] = {-1, -1};
  ASSERT_EQ(pipe2(output, O_CLOEXEC), 0);
  const ::testing::TestInfo& test = *::testing::UnitTest::GetInstance()->current_test_info();
  // The crashed row cannot remove what it made in the temporary folder (its settings folder, its
  // window manager's, its host program's, its JACK server's log): it makes them in this one, which
  // goes with this row.
  const ZentuTest::CTempFolder leftovers("wavelorn-crashed-");
  ASSERT_FALSE(leftovers.Path().empty()) << std::strerror(errno);
  ZentuTest::STiedStart start;
  start.words = {std::filesystem::read_symlink("/proc/self/exe").string(),
                 std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()};
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "GTEST_", 6) != 0 && std::strncmp(*entry, "TMPDIR=", 7) != 0)
      start.environment.emplace_back(*entry);
  start.environment.push_back(std::string(kCrashVariable) + "=1");
  start.environment.push_back("TMPDIR=" + leftovers.Path().string());
  start.copies = {{output[1], 1}, {output[1], 2}};
  const pid_t child = ZentuTest::StartTied(start);
  close(output[1]);
  ASSERT_GT(child, 0) << std::strerror(errno);
  ZentuTest::NoteChild(child);
  std::string said;
  bool ended = false;
  {
    const ZentuTest::CStep step("reading the crashing row's output to its end");
    ended = ReadToEnd(output[0], said);
  }
  close(output[0]);
  int status = -1;
  ASSERT_TRUE(ZentuTest::WaitFor([&] { return ZentuTest::Reap(child, status); })) << said;
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << "wait status " << status << "\n" << said;
  // What it left is in the folder that goes with this row, none of it beside.
  std::string left;
  for (const auto& entry : std::filesystem::directory_iterator(leftovers.Path()))
    left += " " + entry.path().filename().string();
  for (const char* made : {" wavelorn-config-", " wavelorn-tied-", " wavelorn-jackd-", " zentu-wm-"})
    EXPECT_NE(left.find(made), std::string::npos) << made << "... not among:" << left;

  std::vector<pid_t> started;
  const std::size_t line = said.find(kStartedLine);
  ASSERT_NE(line, std::string::npos) << said;
  std::istringstream ids(said.substr(line + std::strlen(kStartedLine)));
  for (pid_t pid = 0; ids >> pid;)
    started.push_back(pid);
  // Xvfb, openbox, jackd and the host program.
  EXPECT_EQ(started.size(), 4u) << said;
  EXPECT_TRUE(ended) << "a process the crashed row started still holds its output";
  // Not long once the output was found held: one of them outlived the row.
  ZentuTest::WaitFor(
      [&] { return std::all_of(started.begin(), started.end(), HasEnded); },
      ended ? std::chrono::milliseconds(ZentuTest::kPatience) : std::chrono::milliseconds(ZentuTest::kEndPatience));
  for (const pid_t pid : started)
    EXPECT_TRUE(HasEnded(pid)) << "process " << pid << " outlived the row";
  // Those left (none, unless the tie failed) are ended here.
  for (const pid_t pid : started)
    for (const int signal : {SIGTERM, SIGKILL})
      if (!HasEnded(pid))
      {
        kill(pid, signal);
        ZentuTest::WaitFor([pid] { return HasEnded(pid); }, ZentuTest::kEndPatience);
      }
  // The killed server's slot in JACK's registry and its files go when a server of its name
  // starts again and ends well.
  const std::size_t named = said.find(kServerLine);
  if (named != std::string::npos)
  {
    const std::string name = said.substr(named + std::strlen(kServerLine), said.find('\n', named) - named - std::strlen(kServerLine));
    ZentuTest::CJackServer again(name);
    EXPECT_EQ(again.GetName(), name);
    EXPECT_TRUE(again.AwaitReady()) << again.GetFailure();
  }
}

} // namespace
