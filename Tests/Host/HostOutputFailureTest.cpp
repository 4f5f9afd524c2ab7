// The host as its own process, where what surrounds it fails a run: a standard output nobody
// reads, a limit on file sizes, a full disk, an input cut while it is read.

#include "HostOptions.h"
#include "HostProcess.h"
#include "ProgramRun.h"

#include "Support/FileSituations.h"
#include "Support/PrivateFontConfig.h"
#include "Support/PrivateMounts.h"
#include "Support/TempFolder.h"
#include "Support/WorkScale.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace WavelornHost;
using ZentuTest::CTempFolder;

constexpr bool kThreadSanitized = ZentuTest::kUnderThreadSanitizer;

// A float WAV header for frames of the channels at the rate; the samples follow it.
std::string FloatWavHeader(int channels, int rate, std::uint32_t frames)
{
  const auto u32 = [](std::uint32_t value) { return std::string(reinterpret_cast<const char*>(&value), 4); };
  const auto u16 = [](std::uint16_t value) { return std::string(reinterpret_cast<const char*>(&value), 2); };
  const std::uint32_t bytes = frames * static_cast<std::uint32_t>(channels) * 4u;
  return "RIFF" + u32(36 + bytes) + "WAVEfmt " + u32(16) + u16(3) + u16(static_cast<std::uint16_t>(channels)) +
         u32(static_cast<std::uint32_t>(rate)) + u32(static_cast<std::uint32_t>(rate * channels * 4)) +
         u16(static_cast<std::uint16_t>(channels * 4)) + u16(32) + "data" + u32(bytes);
}

class HostOutputFailureTest : public ::testing::Test
{
protected:
  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }
  // "@" in text stands for the test's folder.
  std::string Resolve(std::string text) const
  {
    for (std::string::size_type at; (at = text.find('@')) != std::string::npos;)
      text.replace(at, 1, folder.Path().string() + "/");
    return text;
  }
  CTempFolder folder{"wavelorn-failure-"};
  CTempFolder logs{"wavelorn-failure-log-"};
  // A run past a limit writes no font cache of the machine's.
  ZentuTest::CPrivateFontConfig fonts;
};

// The program as a person starts it, through a wrapper that sets a limit or closes its standard
// output the way a shell does.
TEST_F(HostOutputFailureTest, AReportThatIsNotReadAndALimitOnFileSizeAreFailures)
{
  const std::string host = WAVELORN_HOST_PROGRAM;
  const std::string prlimit = "/usr/bin/prlimit";
  ASSERT_TRUE(std::filesystem::exists(prlimit)) << "util-linux's prlimit is missing";
  for (const char* name : {"fs.wav", "fs.flac", "fs.ogg", "fs.csv"})
    ZentuTest::WriteFile(File(name), std::string("earlier output ") + name);
  std::filesystem::create_symlink("/dev/null", File("null.wav"));
  const std::vector<std::string> module = {"-m", ZentuTest::ModulePath()};
  const auto closingOutput = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-c", "exec \"$0\" \"$@\" >&-", host});
    return arguments;
  };
  // Standard output a pipe whose reader went away, as in "wavelorn-host ... | true" once true
  // ended: the shell opens the FIFO for reading and writing, then for writing, and closes the first.
  const std::string unread = (logs.Path() / "unread").string();
  ASSERT_EQ(::mkfifo(unread.c_str(), 0644), 0);
  const auto unreadOutput = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-c", "exec 3<>\"$1\" >\"$1\" 3<&-; shift; exec \"$0\" \"$@\"", host, unread});
    return arguments;
  };
  const auto limited = [&](std::vector<std::string> arguments) {
    // Room for a header and a few blocks, not for four seconds of any of the file types.
    arguments.insert(arguments.begin(), {"--fsize=8000", "--", host});
    return arguments;
  };

  struct Case
  {
    const char* what;
    std::string program;
    std::vector<std::string> arguments;
    std::string out; // where standard output goes
    int code;
    const char* message; // "" for none
    const char* changes; // the files the run is to change
  };
  const std::string report = (logs.Path() / "out").string();
  const Case cases[] = {
      {"list to a full disk",
       host,
       {"-l"},
       "/dev/full",
       kExitFile,
       "wavelorn-host: cannot write to standard output: No space left on device\n",
       ""},
      {"list to a closed output", "/bin/sh", closingOutput({"-l"}), report, kExitFile,
       "wavelorn-host: cannot write to standard output: Bad file descriptor\n", ""},
      {"help to a full disk",
       host,
       {"--help"},
       "/dev/full",
       kExitFile,
       "cannot write to standard output: No space left on device\n",
       ""},
      // The outputs are in place: the person is not to take them for the earlier ones.
      {"render's report to a full disk",
       host,
       {"-o", File("new.wav")},
       "/dev/full",
       kExitFile,
       "cannot write to standard output: No space left on device; the outputs were written\n",
       " +new.wav"},
      // Not killed by SIGPIPE: an exit of 128+N would say that no output changed.
      {"list to a pipe nobody reads", "/bin/sh", unreadOutput({"-l"}), report, kExitFile,
       "wavelorn-host: cannot write to standard output: Broken pipe\n", ""},
      {"help to a pipe nobody reads", "/bin/sh", unreadOutput({"--help"}), report, kExitFile,
       "wavelorn-host: cannot write to standard output: Broken pipe\n", ""},
      {"render's report to a pipe nobody reads", "/bin/sh",
       unreadOutput({"-o", File("report.wav"), "--save-state", File("report.state")}), report, kExitFile,
       "wavelorn-host: cannot write to standard output: Broken pipe; the outputs were written\n",
       " +report.state +report.wav"},
      {"quiet render, closed output", "/bin/sh", closingOutput({"-q", "-o", File("quiet.wav")}), report, kExitOK, "",
       " +quiet.wav"},
      {"WAV past the limit", prlimit, limited({"-q", "-o", File("fs.wav")}), report, kExitFile,
       "cannot write '@fs.wav': File too large", ""},
      {"FLAC past the limit", prlimit, limited({"-q", "-o", File("fs.flac")}), report, kExitFile,
       "cannot write '@fs.flac': File too large", ""},
      {"Ogg past the limit", prlimit, limited({"-q", "-o", File("fs.ogg")}), report, kExitFile,
       "cannot write '@fs.ogg': File too large", ""},
      {"curves past the limit", prlimit, limited({"-q", "-o", File("null.wav"), "--curves", File("fs.csv")}), report,
       kExitFile, "cannot write '@fs.csv': File too large", ""},
      {"render to a device", host, {"-q", "-o", File("null.wav"), "--curves", "/dev/null"}, report, kExitOK, "", ""},
      {"render to a FIFO that is read", host, {"-q", "-o", File("piped.au")}, report, kExitOK, "", ""},
  };
  // The reader of the FIFO row, there from the start.
  ASSERT_EQ(::mkfifo(File("piped.au").c_str(), 0644), 0);
  std::string piped;
  std::atomic<bool> pipedRead{false};
  std::thread reader([&] {
    const int fifo = ::open(File("piped.au").c_str(), O_RDONLY | O_CLOEXEC);
    char bytes[4096];
    for (ssize_t count; fifo >= 0 && (count = ::read(fifo, bytes, sizeof bytes)) > 0;)
      piped.append(bytes, static_cast<std::size_t>(count));
    if (fifo >= 0)
      ::close(fifo);
    pipedRead = true;
  });
  const auto releaseReader = [&] {
    // A reader still waiting for a writer (the row failed before it opened the FIFO) is let go.
    ZentuTest::WaitFor([&] {
      const int writer = ::open(File("piped.au").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0)
        ::close(writer);
      return pipedRead.load();
    });
    if (reader.joinable())
      reader.join();
  };
  for (const Case& c : cases)
  {
    if (kThreadSanitized && c.program == prlimit)
    {
      std::cout << "[ SKIPPED  ] " << c.what << ": ThreadSanitizer's runtime cannot start under a file size limit\n";
      continue;
    }
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), module.begin(), module.end());
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    ZentuTest::CHostProgram program(c.program, arguments, {fonts.Variable()}, c.out, (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted()) << c.what;
    EXPECT_EQ(program.Wait(), c.code) << c.what << ": " << program.Err();
    const std::string err = program.Err();
    if (*c.message != '\0')
    {
      EXPECT_NE(err.find(Resolve(c.message)), std::string::npos) << c.what << ": " << err;
    }
    else
    {
      EXPECT_EQ(err, "") << c.what;
    }
    if (c.out == report)
    {
      EXPECT_EQ(ZentuTest::ReadFile(report), "") << c.what << ": nothing but the report goes to standard output";
    }
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), c.changes) << c.what;
  }
  releaseReader();
  // Its header, and two channels of four seconds of floats.
  EXPECT_EQ(piped.rfind(".snd", 0), 0u);
  EXPECT_GT(piped.size(), 2u * 4u * 176400u);
}

// A signal once the outputs are in place, while what is said of them waits on a reader that does
// not read: the report on standard output, once the run is over, or a warning on standard error,
// within it. The program ends with the signal's own code, as any signal ends it, and says that the
// outputs were written; the report is not written after it.
TEST_F(HostOutputFailureTest, ASignalOnceTheOutputsAreInPlaceEndsWithItsCodeAndSaysSo)
{
  // Timed after the four seconds of audio: the warning that names it comes once the outputs are in place.
  ZentuTest::WriteFile(File("late.auto"), "9.0 Delay = 75\n");
  struct Case
  {
    bool warning; // the warning waits on standard error, else the report on standard output
    int signal;
  };
  const Case cases[] = {{false, SIGINT}, {false, SIGTERM}, {true, SIGTERM}, {true, SIGHUP}};
  for (const Case& c : cases)
  {
    const std::string what = std::string(c.warning ? "warning" : "report") + ", signal " + std::to_string(c.signal);
    const std::string name = "late" + std::to_string(&c - cases);
    for (const char* type : {".wav", ".state"})
      ZentuTest::WriteFile(File(name + type), "old");
    const std::string full = (logs.Path() / (name + ".fifo")).string();
    ASSERT_EQ(::mkfifo(full.c_str(), 0644), 0);
    // The test holds the reading end and fills the pipe, so that the stream's first write blocks.
    const int reader = ::open(full.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const std::string bytes(4096, 'x');
    while (::write(reader, bytes.data(), bytes.size()) > 0)
    {
    }
    std::vector<std::string> arguments = {"-o", File(name + ".wav"), "--save-state", File(name + ".state"), "-m",
                                          ZentuTest::ModulePath()};
    if (c.warning)
      arguments.insert(arguments.end(), {"-a", File("late.auto")});
    const std::string out = c.warning ? (logs.Path() / "out").string() : full;
    const std::string err = c.warning ? full : (logs.Path() / "err").string();
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, {fonts.Variable()}, out, err);
    ASSERT_TRUE(program.IsStarted());
    const auto inPlace = [&] {
      return ZentuTest::ReadFile(File(name + ".wav")).rfind("RIFF", 0) == 0 &&
             ZentuTest::ReadFile(File(name + ".state")) != "old";
    };
    ASSERT_TRUE(program.WaitWhileRunning(
        [&] { return inPlace() && program.Activity().find("pipe_write") != std::string::npos; }))
        << what << ": the outputs were never in place with the program waiting for its reader; "
        << program.Activity();
    program.Signal(c.signal);
    std::string drained;
    const auto drain = [&] {
      char chunk[4096];
      for (ssize_t count; (count = ::read(reader, chunk, sizeof chunk)) > 0;)
        drained.append(chunk, static_cast<std::size_t>(count));
    };
    // Within the run the signal is noted, and the program's last words then wait on the test's
    // reading; the report is not read: none of it may reach its reader.
    program.WaitWhileRunning([&] {
      if (c.warning)
        drain();
      return false;
    });
    const int code = program.Wait();
    drain();
    ::close(reader);
    drained.erase(0, drained.find_first_not_of('x'));
    const std::string said = c.warning ? drained : program.Err();
    const std::string report = c.warning ? ZentuTest::ReadFile(out) : drained;
    EXPECT_EQ(code, kExitInterrupted + c.signal) << what << ": " << said;
    EXPECT_NE(said.find(ZentuTest::EndedBy(c.signal) + " before the report was written; the outputs were written\n"),
              std::string::npos)
        << what << ": " << said;
    EXPECT_EQ(report, "") << what;
    EXPECT_TRUE(inPlace()) << what;
  }
}

TEST_F(HostOutputFailureTest, OnAFullDiskEveryFileTypeSaysSoAndKeepsTheEarlierFile)
{
  // Its small disk is gone with the namespace, however the run ends.
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const std::filesystem::path disk = folder.Path() / "disk";
  const ZentuTest::CSmallDisk small(disk, 64 * 1024);
  if (!small.IsMounted())
    GTEST_SKIP() << small.Reason();
  for (const char* type : {"wav", "flac", "ogg", "aiff", "caf", "au"})
    ZentuTest::WriteFile(disk / (std::string("old.") + type), std::string("earlier output ") + type);
  small.Fill();
  for (const char* type : {"wav", "flac", "ogg", "aiff", "caf", "au"})
  {
    const std::string output = (disk / (std::string("old.") + type)).string();
    const auto before = ZentuTest::SnapshotFolder(disk);
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, {"-m", ZentuTest::ModulePath(), "-q", "-o", output}, {},
                                    (logs.Path() / "out").string(), (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    EXPECT_EQ(program.Wait(), kExitFile) << type;
    EXPECT_NE(program.Err().find("cannot write '" + output + "': No space left on device"), std::string::npos)
        << program.Err();
    EXPECT_EQ(ZentuTest::ReadFile(logs.Path() / "out"), "") << type;
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(disk)), "") << type;
  }
}

// The input is cut while the host reads it: the run ends with what it read, and says so.
TEST_F(HostOutputFailureTest, AnInputCutShortWhileItIsReadIsNamed)
{
  // Ten hours as its header says, sparse: the run lasts until the test cuts it.
  constexpr std::uint32_t kFrames = 8000u * 3600u * 10u;
  ZentuTest::WriteFile(File("long.wav"), FloatWavHeader(1, 8000, kFrames));
  std::filesystem::resize_file(File("long.wav"), 44u + kFrames * 4u);
  ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM,
                                  {"-m", ZentuTest::ModulePath(), "-q", "-i", File("long.wav"), "-o", File("out.wav")},
                                  {}, (logs.Path() / "out").string(), (logs.Path() / "err").string());
  ASSERT_TRUE(program.IsStarted());
  // Rendering has begun once the new output grows.
  ASSERT_TRUE(program.WaitWhileRunning([&] { return ZentuTest::LargestPendingFile(folder.Path()) > 100000; }))
      << program.Err();
  std::filesystem::resize_file(File("long.wav"), 44u + 4000u);
  ASSERT_EQ(program.Wait(), kExitOK) << program.Err();
  const std::string err = program.Err();
  EXPECT_NE(err.find("warning: '" + File("long.wav") + "' ended after "), std::string::npos) << err;
  EXPECT_NE(err.find(" of " + std::to_string(kFrames) + " frames"), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::exists(File("out.wav")));
}

// What is done to the outputs' folder while a run renders (the input is cut then, to end it): a
// folder moved keeps the run's files, which land in it; a rename that fails once an output was
// replaced names the outputs replaced and those left as they were. No new file stays behind.
TEST_F(HostOutputFailureTest, WhatHappensToTheOutputsFolderDuringARunIsMet)
{
  const CTempFolder inputs("wavelorn-failure-in-");
  const std::string input = (inputs.Path() / "long.wav").string();
  struct Case
  {
    const char* what;
    std::vector<std::string> outputs; // in the folder od
    std::function<void()> change;
    int code;
    const char* message;
    const char* changes;
    std::vector<std::pair<std::string, std::string>> starts; // files and how they begin
  };
  const std::filesystem::path od = folder.Path() / "od";
  const Case cases[] = {
      {"the folder moved",
       {"-o", "o.wav", "--curves", "c.csv", "--save-state", "s.state"},
       [&] { std::filesystem::rename(od, folder.Path() / "od2"); },
       kExitOK,
       "",
       " od od/c.csv od/o.wav od/s.state +od2 +od2/c.csv +od2/o.wav +od2/s.state",
       {{"od2/o.wav", "RIFF"}, {"od2/c.csv", "period,seconds,curve,x,y\n"}}},
      {"a folder in place of an output",
       {"-o", "o.wav", "--curves", "c.csv", "--save-state", "s.state"},
       [&] {
         std::filesystem::remove(od / "c.csv");
         std::filesystem::create_directory(od / "c.csv");
       },
       kExitFile,
       "wavelorn-host: cannot write '@od/c.csv': Is a directory; '@od/o.wav' was replaced already, '@od/s.state' "
       "was left as it was\n",
       " od/c.csv od/o.wav",
       {{"od/o.wav", "RIFF"}, {"od/s.state", "earlier s.state"}}},
  };
  // Ten hours as its header says, sparse: the run lasts until the test cuts it.
  constexpr std::uint32_t kFrames = 8000u * 3600u * 10u;
  for (const Case& c : cases)
  {
    std::filesystem::remove_all(od);
    std::filesystem::remove_all(folder.Path() / "od2");
    std::filesystem::create_directory(od);
    std::vector<std::string> arguments = {"-m", ZentuTest::ModulePath(), "-q", "-i", input};
    for (const std::string& argument : c.outputs)
    {
      arguments.push_back(argument[0] == '-' ? argument : (od / argument).string());
      if (argument[0] != '-')
        ZentuTest::WriteFile(od / argument, "earlier " + argument);
    }
    ZentuTest::WriteFile(input, FloatWavHeader(1, 8000, kFrames));
    std::filesystem::resize_file(input, 44u + kFrames * 4u);
    const auto before = ZentuTest::SnapshotFolder(folder.Path());
    ZentuTest::CHostProgram program(WAVELORN_HOST_PROGRAM, arguments, {}, (logs.Path() / "out").string(),
                                    (logs.Path() / "err").string());
    ASSERT_TRUE(program.IsStarted());
    ASSERT_TRUE(program.WaitWhileRunning([&] { return ZentuTest::LargestPendingFile(od) > 100000; }))
        << c.what << ": " << program.Err();
    c.change();
    std::filesystem::resize_file(input, 44u + 4000u);
    EXPECT_EQ(program.Wait(), c.code) << c.what << ": " << program.Err();
    const std::string err = program.Err();
    if (*c.message != '\0')
    {
      EXPECT_NE(err.find(Resolve(c.message)), std::string::npos) << c.what << ": " << err;
    }
    else
    {
      EXPECT_EQ(err.find("cannot"), std::string::npos) << c.what << ": " << err;
    }
    EXPECT_EQ(ZentuTest::ChangedEntries(before, ZentuTest::SnapshotFolder(folder.Path())), c.changes) << c.what;
    for (const auto& start : c.starts)
      EXPECT_EQ(ZentuTest::ReadFile(folder.Path() / start.first).rfind(start.second, 0), 0u)
          << c.what << ": " << start.first;
  }
}

} // namespace
