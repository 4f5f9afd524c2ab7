/*
 * Tests of the shell helpers against real folders, environment variables and child processes. The
 * folder tests point XDG_CONFIG_HOME or HOME into a temporary folder, then check both the answer
 * and what appeared on disk. The OpenDocument tests register a document folder and use a launcher
 * that logs each start, so a test can compare what was asked for with what a process received.
 * Launches run asynchronously, so the fixture counts the successful ones and waits for that many
 * log lines.
 */
#include "Zentu/System/Shell.h"

#include "Support/EnvironmentGuard.h"
#include "Support/LoggingLauncher.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
namespace sys = Zentu::System;
using ZentuTest::CLoggingLauncher;

namespace {

// A fresh folder beside the test program, where the launcher scripts may run.
class CTempFolder : public ZentuTest::CTempFolder
{
public:
  CTempFolder() : ZentuTest::CTempFolder(ProgramFolder(), "shell-") {}
};

using ZentuTest::CEnvironmentGuard;
using ZentuTest::WriteFile;

// The folder comes back through an out pointer to an array the caller must release with delete[],
// hence the unique_ptr of char[]. A null pointer is turned into "<null>", so a test that expects
// "" also proves that a failure hands back an empty string and not null.
std::string AppDataFolder(sys::TShellResult& result)
{
  char* folder = nullptr;
  result = sys::GetAppDataFolder(folder);
  const std::unique_ptr<char[]> owned(folder);
  return folder != nullptr ? std::string(folder) : std::string("<null>");
}

TEST(Shell, CreateFolder)
{
  CTempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  const fs::path nested = temp.Path() / "Ostrel Audio" / "Plugin" / "deep";
  EXPECT_TRUE(sys::CreateFolder(nested.c_str()));
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(sys::CreateFolder(nested.c_str())); // already there
  // Doubled and trailing slashes are tolerated: "/a//b/" makes a and, inside it, b.
  EXPECT_TRUE(sys::CreateFolder((temp.Path().string() + "/a//b/").c_str()));
  EXPECT_TRUE(fs::is_directory(temp.Path() / "a" / "b"));

  // A file standing where the folder goes is a failure, not "already exists".
  WriteFile(temp.Path() / "file", "x");
  EXPECT_FALSE(sys::CreateFolder((temp.Path() / "file").c_str()));
  EXPECT_FALSE(sys::CreateFolder((temp.Path() / "file" / "below").c_str()));

  EXPECT_FALSE(sys::CreateFolder(nullptr));
  EXPECT_FALSE(sys::CreateFolder(""));
  // Relative paths would land wherever the host runs: refused, and nothing is created.
  const std::string relative = "zentu-relative-" + std::to_string(getpid());
  EXPECT_FALSE(sys::CreateFolder(relative.c_str()));
  // The process id in the name keeps a folder left by another run from upsetting this check.
  EXPECT_FALSE(fs::exists(relative));
}

TEST(Shell, FileExists)
{
  CTempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  WriteFile(temp.Path() / "global.pref", "x");
  EXPECT_TRUE(sys::FileExists((temp.Path() / "global.pref").c_str()));
  EXPECT_TRUE(sys::FileExists(temp.Path().c_str())); // folders count
  EXPECT_FALSE(sys::FileExists((temp.Path() / "missing").c_str()));
  EXPECT_FALSE(sys::FileExists(""));
  EXPECT_FALSE(sys::FileExists(nullptr));
}

// Asking for the folder makes nothing: it is made when a file is written in it.
TEST(Shell, AppDataFolderFollowsTheConfigHomeAndIsNotCreated)
{
  CTempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  // The second folder is longer than the platform's classic 260-byte path buffer.
  for (const fs::path& config :
       {temp.Path() / "config home", temp.Path() / std::string(200, 'c') / std::string(200, 'd')})
  {
    CEnvironmentGuard configHome("XDG_CONFIG_HOME", config.c_str());
    // Starts as a failure so that the kShellResultOk expected below must have been written by the
    // call.
    sys::TShellResult result = sys::kShellResultFailed;
    EXPECT_EQ(config.string(), AppDataFolder(result));
    EXPECT_EQ(sys::kShellResultOk, result);
    // Looks at the top folder, so a parent of the configured path being created would be noticed
    // too.
    EXPECT_TRUE(fs::is_empty(temp.Path()));
  }
}

// A folder for a file about to be written: made inside the application data folder, the
// folder given by XDG_CONFIG_HOME whole, but never a missing home and nothing outside.
TEST(Shell, FoldersAreMadeInsideTheAppDataFolderAndNeverMakeAHome)
{
  CTempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  // Holds for the two HOME blocks below, where the folder must be derived from HOME; the last
  // block sets the variable over it.
  CEnvironmentGuard noConfigHome("XDG_CONFIG_HOME", nullptr);
  {
    CEnvironmentGuard home("HOME", temp.Path().c_str());
    const fs::path user = temp.Path() / ".config" / "Ostrel Audio" / "X";
    EXPECT_TRUE(sys::CreateFolderInAppData(user.c_str()));
    EXPECT_TRUE(fs::is_directory(user));
    // The target's parent exists and is writable, so only its place outside .config can make this
    // fail.
    EXPECT_FALSE(sys::CreateFolderInAppData((temp.Path() / "outside").c_str()));
    EXPECT_FALSE(fs::exists(temp.Path() / "outside"));
  }
  {
    const fs::path missingHome = temp.Path() / "gone" / "home";
    CEnvironmentGuard home("HOME", missingHome.c_str());
    sys::TShellResult result = sys::kShellResultOk;
    EXPECT_EQ("", AppDataFolder(result));
    EXPECT_LT(result, 0);
    EXPECT_FALSE(sys::CreateFolderInAppData((missingHome / ".config" / "Ostrel Audio").c_str()));
    // Checks the topmost missing folder: neither the home nor its parent may appear.
    EXPECT_FALSE(fs::exists(temp.Path() / "gone"));
  }
  {
    // Two levels are missing here, and unlike a missing home they are made, since XDG_CONFIG_HOME
    // names the folder outright.
    const fs::path config = temp.Path() / "asked" / "config";
    CEnvironmentGuard configHome("XDG_CONFIG_HOME", config.c_str());
    EXPECT_TRUE(sys::CreateFolderInAppData((config / "Ostrel Audio").c_str()));
    EXPECT_TRUE(fs::is_directory(config / "Ostrel Audio"));
  }
}

TEST(Shell, AppDataFolderFallsBackToHome)
{
  CTempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  CEnvironmentGuard home("HOME", temp.Path().c_str());
  // Unset, empty and relative values all count as not given. The cast is needed because a bare
  // nullptr has a different type from the string literals, and the list's element type could not
  // be deduced.
  for (const char* configHome : {static_cast<const char*>(nullptr), "", "relative/config"})
  {
    CEnvironmentGuard guard("XDG_CONFIG_HOME", configHome);
    sys::TShellResult result = sys::kShellResultFailed;
    EXPECT_EQ((temp.Path() / ".config").string(), AppDataFolder(result))
        << "XDG_CONFIG_HOME " << (configHome ? configHome : "unset");
    EXPECT_EQ(sys::kShellResultOk, result);
  }
  EXPECT_FALSE(fs::exists("relative"));
}

// A regular file stands where a parent folder would have to be, so the path can never be created.
// The result starts as kShellResultOk, so the negative value must come from the call.
TEST(Shell, AppDataFolderThatCannotBeMadeIsAnEmptyFailure)
{
  CTempFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  WriteFile(temp.Path() / "file", "x");
  CEnvironmentGuard configHome("XDG_CONFIG_HOME", (temp.Path() / "file" / "config").c_str());
  sys::TShellResult result = sys::kShellResultOk;
  EXPECT_EQ("", AppDataFolder(result));
  EXPECT_LT(result, 0);
}

// OpenDocument with a stand-in launcher that logs its process id and arguments.
class ShellOpenDocument : public ::testing::Test
{
protected:
  // Lays out one registered folder and the traps around it: a file beside it, a sibling folder
  // whose name merely begins with the same text, and a link inside that leads out. A plain prefix
  // comparison would accept the last two.
  void SetUp() override
  {
    ASSERT_FALSE(m_temp.Path().empty());
    m_documents = m_temp.Path() / "X data";
    fs::create_directories(m_documents / "Legal");
    WriteFile(m_documents / "manual.pdf", "manual");
    WriteFile(m_temp.Path() / "outside.pdf", "outside");
    fs::create_directories(m_temp.Path() / "X data evil");
    WriteFile(m_temp.Path() / "X data evil" / "a.pdf", "sibling");
    fs::create_symlink(m_temp.Path() / "outside.pdf", m_documents / "link.pdf");
    sys::AddDocumentFolder(m_documents.c_str());
  }

  // Lets every counted launcher write its line before the members, among them the launcher and the
  // temporary folder, are destroyed.
  void TearDown() override { WaitForLog(m_expectedLaunches); }

  // Counts successful launches only, so m_expectedLaunches is the number of log lines to wait for.
  // Tests that expect a launch should go through here and not call OpenDocument directly.
  bool Open(const std::string& target)
  {
    const bool opened = sys::OpenDocument(target.c_str());
    m_expectedLaunches += opened ? 1 : 0;
    return opened;
  }

  std::vector<std::string> WaitForLog(std::size_t count) const { return m_launcher.WaitForLines(count); }
  static std::string Argument(const std::string& line) { return CLoggingLauncher::Argument(line); }

  CTempFolder m_temp;
  fs::path m_documents;
  CLoggingLauncher m_launcher;
  std::size_t m_expectedLaunches = 0;
};

TEST_F(ShellOpenDocument, RefusesTargetsOutsideTheDocumentFoldersAndOddAddresses)
{
  const std::string documents = m_documents.string();
  const std::string refused[] = {
      "",
      "http://example.com/",
      "https://",
      "https://-oProxyCommand=x",
      "https://example.com/a b",
      "https://example.com/$(id)",
      "https://example.com/`id`",
      "https://example.com/'x'",
      "https://example.com/\n",
      "HTTPS://example.com/",
      "file://" + documents + "/manual.pdf",
      "mailto:someone@example.com",
      m_temp.Path().string() + "/outside.pdf",
      documents + "/missing.pdf",
      documents + "/../outside.pdf",
      documents + "/link.pdf",   // a link inside that leads outside
      documents + " evil/a.pdf", // a sibling whose name starts like the folder
      m_launcher.Script().string(),
      "/bin/sh",
  };
  // Every target must be turned down by OpenDocument itself; the count stays at 0, so TearDown has
  // no launch to wait for.
  for (const std::string& target : refused)
    EXPECT_FALSE(Open(target)) << "target '" << target << "'";
  // Called directly because Open takes a std::string, which cannot be built from null.
  EXPECT_FALSE(sys::OpenDocument(nullptr));
}

TEST_F(ShellOpenDocument, PassesDocumentsAndAddressesAsOneArgumentWithoutAShell)
{
  // Holds a space, a semicolon, a command substitution and both kinds of quote. Were the name ever
  // put through a shell, the substitution could create a file called pwned, which the end of the
  // test looks for.
  const fs::path awkward = m_documents / "a b;$(touch pwned)'\".pdf";
  WriteFile(awkward, "x");
  const std::string accepted[] = {
      (m_documents / "manual.pdf").string(),
      (m_documents / "Legal").string(),
      m_documents.string() + "//Legal/../manual.pdf", // resolved before it is passed on
      awkward.string(),
      "https://example.com/Skins/?plugin",
  };
  // Matches accepted entry by entry. Only the third differs: "//Legal/../manual.pdf" collapses to
  // "/manual.pdf".
  const std::string expected[] = {
      (m_documents / "manual.pdf").string(), (m_documents / "Legal").string(),
      (m_documents / "manual.pdf").string(), awkward.string(),
      "https://example.com/Skins/?plugin",
  };
  for (const std::string& target : accepted)
  {
    const std::size_t before = m_expectedLaunches;
    ASSERT_TRUE(Open(target)) << "target '" << target << "'";
    // One launch at a time keeps the log in call order.
    ASSERT_EQ(m_expectedLaunches, WaitForLog(m_expectedLaunches).size()) << "target '" << target << "'";
    ASSERT_EQ(before + 1, m_expectedLaunches);
  }
  const std::vector<std::string> log = WaitForLog(m_expectedLaunches);
  ASSERT_EQ(std::size(expected), log.size());
  // The whole target must follow "1:", so one cut at its space or altered by quoting would not
  // compare equal.
  for (std::size_t i = 0; i < log.size(); ++i)
    EXPECT_EQ("1:" + expected[i], Argument(log[i]));
  // A relative name, so this looks in the test's working directory; the next check covers the
  // document folder.
  EXPECT_FALSE(fs::exists("pwned"));
  EXPECT_FALSE(fs::exists(m_documents / "pwned"));
}

TEST_F(ShellOpenDocument, MissingLauncherIsAFailure)
{
  // First a path to a file that does not exist, then a bare name without a folder. Both must be
  // reported by OpenDocument's return value, not merely by a child process that dies later.
  sys::SetDocumentLauncher((m_temp.Path() / "no-such-launcher").c_str());
  EXPECT_FALSE(Open((m_documents / "manual.pdf").string()));
  sys::SetDocumentLauncher("zentu-no-such-launcher-on-path");
  EXPECT_FALSE(Open((m_documents / "manual.pdf").string()));
}

TEST_F(ShellOpenDocument, FinishedLaunchersAreReaped)
{
  ASSERT_TRUE(Open((m_documents / "manual.pdf").string()));
  const std::vector<std::string> first = WaitForLog(1);
  ASSERT_EQ(1u, first.size());
  // The log line begins with the launcher's process id, which ends at the first space.
  const std::string firstPid = first[0].substr(0, first[0].find(' '));
  // The first launcher has exited: it stays as a zombie until reaped.
  const fs::path status = "/proc/" + firstPid + "/status";
  // Waiting for state Z matters: the second launch can only reap a child that has already exited,
  // so opening too early would leave the entry in /proc and fail the last check.
  ASSERT_TRUE(ZentuTest::Eventually([&] {
    std::ifstream in(status);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("State:\tZ") != std::string::npos;
  }));
  // Opening another document is what collects the finished child; its /proc entry then disappears.
  ASSERT_TRUE(Open((m_documents / "Legal").string()));
  EXPECT_FALSE(fs::exists(status));
}

} // namespace
