// The host program as a JACK client (--jack), run as a user runs it against a dummy server of the
// test's own, fed and recorded by clients of the test's own.

#include "Host/HostProcess.h"
#include "Host/JackServer.h"
#include "Host/ProgramRun.h"
#include "HostOptions.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

::testing::Environment* const g_jackFiles = ::testing::AddGlobalTestEnvironment(new ZentuTest::CJackShmEnvironment);

using namespace WavelornHost;
using ZentuTest::CJackServer;
using ZentuTest::WaitFor;

constexpr int kRate = 48000;
// What the recording clients keep: more than any row plays.
constexpr std::size_t kKeptFrames = 40 * kRate;

class JackClientTest : public ::testing::Test
{
protected:
  JackClientTest() : folder("wavelorn-jack-") {}

  void SetUp() override
  {
    ASSERT_TRUE(server.AwaitReady()) << server.GetFailure();
  }

  std::string File(const std::string& name) const { return (folder.Path() / name).string(); }

  // The host on the test's server, its settings and home the test's folder.
  std::unique_ptr<ZentuTest::CHostProgram> Start(const std::vector<std::string>& arguments, const std::string& tag = "")
  {
    auto program = std::make_unique<ZentuTest::CHostProgram>(
        WAVELORN_HOST_PROGRAM, arguments,
        std::vector<std::string>{"JACK_DEFAULT_SERVER=" + server.GetName(), "XDG_CONFIG_HOME=" + File(""),
                                 "HOME=" + File("")},
        File("out" + tag + ".txt"), File("err" + tag + ".txt"));
    EXPECT_TRUE(program->IsStarted());
    return program;
  }
  std::string Out(const std::string& tag = "") const { return ZentuTest::ReadFile(File("out" + tag + ".txt")); }
  std::string Err(const std::string& tag = "") const { return ZentuTest::ReadFile(File("err" + tag + ".txt")); }

  CJackServer server;
  ZentuTest::CTempFolder folder;
};

// period -> the Waveform (1) curve's largest level and the seconds of each period written.
struct SCurves
{
  std::vector<double> seconds;
  std::vector<float> peaks;
};

SCurves ReadCurves(const std::string& text)
{
  SCurves curves;
  std::istringstream lines(text);
  std::string line;
  std::getline(lines, line);
  long last = -1;
  while (std::getline(lines, line))
  {
    std::istringstream fields(line);
    std::string period, seconds, curve, x, y;
    std::getline(fields, period, ',');
    std::getline(fields, seconds, ',');
    std::getline(fields, curve, ',');
    std::getline(fields, x, ',');
    std::getline(fields, y, ',');
    if (curve != "Waveform (1)")
      continue;
    if (std::stol(period) != last)
    {
      last = std::stol(period);
      curves.seconds.push_back(std::stod(seconds));
      curves.peaks.push_back(0.0f);
    }
    curves.peaks.back() = std::max(curves.peaks.back(), std::fabs(std::stof(y)));
  }
  return curves;
}

using ZentuTest::CKeptPeriods;
using ZentuTest::CLateNotes;

// Periods behind its own that a client may be given on a loaded machine, where the server ran
// one late.
constexpr std::int64_t kMostLate = 8;
// How far before a note of a late period (heard after it) the period may have been.
constexpr std::int64_t kNoteReach = 16;

struct SComparison
{
  std::int64_t frames = 0;     // compared
  std::size_t size = 0;        // the frames of the last periods compared
  std::int64_t lastSize = 0;   // of them in periods of that size
  std::size_t periods = 0;     // compared
  std::size_t late = 0;        // left out, the server having run them or their neighbours late
  std::size_t behind = 0;      // of those compared, given as a period before
  std::string difference;
};

// Whether the server ran the recorded period n late, or next to one it ran late: a client
// was still in it as it was to end, a note of a late period came near it, or the periods the
// recorder was given around it do not follow one another.
bool IsLeftOut(const CKeptPeriods& played, const CKeptPeriods& recorded, const CLateNotes& notes,
               const std::map<std::int64_t, std::size_t>& byTime, std::size_t n, std::size_t periods)
{
  const CKeptPeriods::SPeriod& period = recorded.GetPeriod(n);
  const auto size = static_cast<std::int64_t>(period.frames);
  for (std::size_t m = n == 0 ? 0 : n - 1; m <= n + 1 && m < periods; ++m)
  {
    const CKeptPeriods::SPeriod& near = recorded.GetPeriod(m);
    if (near.late || near.frames != period.frames ||
        near.time != period.time + (static_cast<std::int64_t>(m) - static_cast<std::int64_t>(n)) * size)
      return true;
  }
  for (std::int64_t lag = -1; lag <= 1; ++lag)
  {
    const auto match = byTime.find(period.time + lag * size);
    if (match != byTime.end() && played.GetPeriod(match->second).late)
      return true;
  }
  for (std::size_t k = 0; k < notes.GetCount(); ++k)
    if (notes.Get(k) >= period.time - kNoteReach * size && notes.Get(k) <= period.time + 2 * size)
      return true;
  return false;
}

// What the recorder took from the host's outputs is what the tone client played into its
// inputs, bit for bit, from the first period the host passed on (its inputs are connected as it
// starts) up to the given one: each sample as played in its period, or in one of the periods
// before where the server gave a client an earlier one; periods the server ran late are left out.
SComparison ComparePassedThrough(const CKeptPeriods& played, const CKeptPeriods& recorded, const CLateNotes& notes,
                                 std::size_t periods)
{
  std::map<std::int64_t, std::size_t> byTime;
  for (std::size_t n = 0; n < played.GetCount(); ++n)
    byTime[played.GetPeriod(n).time] = n;
  // 0 for the period itself, the lag of the earlier one it was, -1 for none.
  const auto source = [&](const CKeptPeriods::SPeriod& period) -> std::int64_t {
    for (std::int64_t lag = 0; lag <= kMostLate; ++lag)
    {
      const auto match = byTime.find(period.time - lag * static_cast<std::int64_t>(period.frames));
      if (match == byTime.end() || played.GetPeriod(match->second).frames != period.frames)
        continue;
      const CKeptPeriods::SPeriod& from = played.GetPeriod(match->second);
      bool same = true;
      for (int c = 0; c < 2 && same; ++c)
        same = std::memcmp(played.GetSamples(c, from), recorded.GetSamples(c, period), sizeof(float) * period.frames) == 0;
      if (same)
        return lag;
    }
    return -1;
  };
  SComparison result;
  // The first periods after the recorder's connection, and after a change of period, are left
  // out: the server joins the recorder, and sizes the buffers anew, as they run (after a change a
  // loaded machine takes longer).
  constexpr std::size_t kSettling = 8;
  constexpr std::size_t kResizing = 16;
  std::size_t passed = 0;
  std::size_t size = 0;
  std::size_t settling = kSettling;
  for (std::size_t n = 0; n < periods && result.difference.empty(); ++n)
  {
    const auto& period = recorded.GetPeriod(n);
    const float* left = recorded.GetSamples(0, period);
    if (passed == 0 && std::all_of(left, left + period.frames, [](float v) { return v == 0.0f; }))
      continue;
    if (period.frames != size)
    {
      settling = size == 0 ? kSettling : kResizing;
      size = period.frames;
      passed = 0;
      result.size = size;
      result.lastSize = 0;
    }
    if (++passed <= settling || byTime.count(period.time) == 0)
      continue;
    if (IsLeftOut(played, recorded, notes, byTime, n, periods))
    {
      ++result.late;
      continue;
    }
    const std::int64_t lag = source(period);
    if (lag < 0)
      result.difference = "the period at frame time " + std::to_string(period.time) + " differs from what was played";
    result.behind += lag > 0 ? 1 : 0;
    result.frames += static_cast<std::int64_t>(period.frames);
    result.lastSize += static_cast<std::int64_t>(period.frames);
    ++result.periods;
  }
  return result;
}

std::string Described(const SComparison& comparison)
{
  std::ostringstream text;
  text << "compared " << comparison.frames << " frames (" << static_cast<double>(comparison.frames) / kRate
       << " s) in " << comparison.periods << " periods, " << comparison.behind
       << " of them given as a period before; left out " << comparison.late << " periods run late or next to one";
  return text.str();
}

// The comparison finds one sample that differs, and leaves out a period run late.
TEST(JackComparisonTest, FindsOneDifferingSampleAndLeavesOutLatePeriods)
{
  constexpr std::size_t kFrames = 64;
  constexpr std::size_t kPeriods = 40;
  const struct
  {
    const char* name;
    std::size_t changed; // the period whose sample 7 differs; kPeriods for none
    std::size_t late;    // the recorded period marked late; kPeriods for none
    bool found;
  } cases[] = {
      {"the same", kPeriods, kPeriods, false},
      {"one sample differs", 20, kPeriods, true},
      {"one sample differs in a late period", 20, 20, false},
      {"one sample differs next to a late period", 20, 21, false},
      {"one sample differs away from a late period", 20, 30, true},
  };
  for (const auto& c : cases)
  {
    CKeptPeriods played(kFrames * kPeriods);
    CKeptPeriods recorded(kFrames * kPeriods);
    std::vector<float> samples[2] = {std::vector<float>(kFrames), std::vector<float>(kFrames)};
    for (std::size_t n = 0; n < kPeriods; ++n)
    {
      for (int channel = 0; channel < 2; ++channel)
        for (std::size_t k = 0; k < kFrames; ++k)
          samples[channel][k] = static_cast<float>(std::sin(0.1 * static_cast<double>(n * kFrames + k) + channel));
      const float* channels[2] = {samples[0].data(), samples[1].data()};
      const auto time = static_cast<std::int64_t>(n * kFrames);
      played.Keep(time, channels, kFrames, false);
      if (n == c.changed)
        samples[1][7] = std::nextafter(samples[1][7], 2.0f);
      recorded.Keep(time, channels, kFrames, n == c.late);
    }
    const SComparison comparison = ComparePassedThrough(played, recorded, CLateNotes(), kPeriods);
    EXPECT_EQ(!comparison.difference.empty(), c.found) << c.name << ": " << comparison.difference;
    if (!c.found)
    {
      EXPECT_GE(comparison.periods, kPeriods - 8 - 3) << c.name << ": " << Described(comparison);
    }
  }
}

TEST_F(JackClientTest, PassesTheAudioThroughBitForBitAcrossAChangeOfPeriod)
{
  std::atomic<bool> keep{false};
  ZentuTest::CToneClient tone(server.GetName(), "tone", keep, kKeptFrames);
  ZentuTest::CRecordClient recorder(server.GetName(), "rec", keep, kKeptFrames);
  ASSERT_NE(tone.Get(), nullptr);
  ASSERT_NE(recorder.Get(), nullptr);
  auto host = Start({"--jack", "--connect", "tone:out_1", "--connect", "tone:out_2", "--curves", File("c.csv"),
                     "--save-state", File("s.state")});
  ASSERT_TRUE(host->WaitWhileRunning([&] { return Out().find("Running as a JACK client") != std::string::npos; }))
      << Err();
  EXPECT_NE(Out().find("JACK client 'wavelorn' at 48000 Hz, period 256 frames, 2 in / 2 out, display periods of "
                       "21.3 ms"),
            std::string::npos)
      << Out();
  ASSERT_TRUE(recorder.Connect("wavelorn:out_1", "rec:in_1") && recorder.Connect("wavelorn:out_2", "rec:in_2"));
  keep.store(true);
  // The periods compared so far; enough of them before and after the change, however many a
  // loaded machine ran late.
  const auto compared = [&] {
    return ComparePassedThrough(tone.Played(), recorder.Recorded(), recorder.LateNotes(),
                                recorder.Recorded().GetCount());
  };
  const auto comparedAt = [&](std::size_t size, std::int64_t frames) {
    const SComparison comparison = compared();
    return !comparison.difference.empty() || (comparison.size == size && comparison.lastSize >= frames);
  };
  ASSERT_TRUE(host->WaitWhileRunning([&] { return comparedAt(256, kRate / 2); })) << Err() << Described(compared());
  // Display periods of 960 frames end with the period that reaches them: 1024 frames at 256, 2048 at 2048.
  ASSERT_EQ(jack_set_buffer_size(recorder.Get(), 2048), 0);
  ASSERT_TRUE(host->WaitWhileRunning([&] { return Out().find("JACK period now 2048 frames") != std::string::npos; }))
      << Out() << Err();
  ASSERT_TRUE(host->WaitWhileRunning([&] { return comparedAt(2048, 3 * kRate / 2); }))
      << Err() << Described(compared());
  // The host passes silence once it stopped.
  const std::size_t periods = recorder.Recorded().GetCount();
  host->Signal(SIGINT);
  EXPECT_EQ(host->Wait(), kExitInterrupted + SIGINT) << Err();
  tone.Close();
  recorder.Close();

  const SComparison comparison =
      ComparePassedThrough(tone.Played(), recorder.Recorded(), recorder.LateNotes(), periods);
  std::cout << Described(comparison) << "\n";
  EXPECT_EQ(comparison.difference, "") << Described(comparison);
  EXPECT_GE(comparison.frames, 2 * kRate) << Described(comparison);
  EXPECT_NE(Err().find("interrupted; the curves and the state were saved"), std::string::npos) << Err();
  EXPECT_FALSE(ZentuTest::ReadFile(File("s.state")).empty());
  EXPECT_TRUE(std::regex_search(Out(), std::regex(" (no|[1-9][0-9]*) late periods? \\(xruns?\\)\n"))) << Out();

  // The curves show the tone's level, a period every 1024 frames and then every 2048.
  const SCurves curves = ReadCurves(ZentuTest::ReadFile(File("c.csv")));
  ASSERT_GT(curves.seconds.size(), 20u);
  std::map<long, int> spacings; // in frames
  for (std::size_t n = 1; n < curves.seconds.size(); ++n)
    ++spacings[std::lround((curves.seconds[n] - curves.seconds[n - 1]) * kRate)];
  EXPECT_GE(spacings[1024], 10) << curves.seconds.size();
  EXPECT_GE(spacings[2048], 10) << curves.seconds.size();
  const float peak = *std::max_element(curves.peaks.begin(), curves.peaks.end());
  EXPECT_NEAR(peak, ZentuTest::CToneClient::kLevels[0], 0.01f);
}

// The server held still for a moment runs its next period late, and tells every client: the host
// counts it, and says so at the end of the run.
TEST_F(JackClientTest, APeriodTheServerRanLateIsCountedAndSaid)
{
  ZentuTest::CLateListener listener(server.GetName(), "listener");
  ASSERT_NE(listener.Get(), nullptr);
  auto host = Start({"--jack"});
  ASSERT_TRUE(host->WaitWhileRunning([&] { return Out().find("Running") != std::string::npos; })) << Err();
  const long before = listener.GetLateNotes();
  ASSERT_EQ(::kill(server.GetPid(), SIGSTOP), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the stall itself, not a wait for a condition
  ASSERT_EQ(::kill(server.GetPid(), SIGCONT), 0);
  ASSERT_TRUE(host->WaitWhileRunning([&] { return listener.GetLateNotes() > before; })) << Err();
  // The server tells each client of what happened in turn: once the host said the change of
  // period that came after, it has heard of the late one.
  ASSERT_EQ(jack_set_buffer_size(listener.Get(), 512), 0);
  ASSERT_TRUE(host->WaitWhileRunning([&] { return Out().find("JACK period now 512 frames") != std::string::npos; }))
      << Out() << Err();
  host->Signal(SIGINT);
  EXPECT_EQ(host->Wait(), kExitInterrupted + SIGINT) << Err();
  std::smatch count;
  const std::string out = Out();
  ASSERT_TRUE(std::regex_search(out, count, std::regex("; ([0-9]+) late periods? \\(xruns?\\)\n"))) << out;
  EXPECT_GE(std::stol(count[1]), 1);
  EXPECT_NE(Err().find("wavelorn-host: warning: the JACK server found " + count[1].str() +
                       (count[1] == "1" ? " period" : " periods") + " late (xruns)"),
            std::string::npos)
      << Err();
}

TEST_F(JackClientTest, ATakenNameIsChangedByTheServerAndMissingPortsAreNamed)
{
  std::atomic<bool> keep{false};
  ZentuTest::CToneClient tone(server.GetName(), "tone", keep, 1);
  ASSERT_NE(tone.Get(), nullptr);
  auto first = Start({"--jack", "--jack-name", "twin"}, "1");
  ASSERT_TRUE(first->WaitWhileRunning([&] { return tone.HasPort("twin:in_1"); })) << Err("1");
  auto second = Start({"--jack", "--jack-name", "twin", "--connect", "nowhere:out", "--connect", "tone:out_2"}, "2");
  ASSERT_TRUE(second->WaitWhileRunning([&] { return Out("2").find("Running") != std::string::npos; })) << Err("2");
  const std::string renamed = Err("2");
  const std::size_t named = renamed.find("a JACK client is named 'twin' already; the server named this one '");
  ASSERT_NE(named, std::string::npos) << renamed;
  const std::string name = renamed.substr(named + 66, renamed.find('\'', named + 66) - named - 66);
  EXPECT_NE(name, "twin");
  EXPECT_NE(renamed.find("there is no JACK port 'nowhere:out'; '" + name + ":in_1' is left unconnected"),
            std::string::npos)
      << renamed;
  // The MIDI port the start says is the one the server made, under the name it gave.
  EXPECT_NE(Out("2").find("\nMIDI:   " + name + ":midi_in (controllers for the MIDI Input page)\n"),
            std::string::npos)
      << Out("2");
  EXPECT_TRUE(tone.HasPort(name + ":midi_in"));
  jack_port_t* input = jack_port_by_name(tone.Get(), (name + ":in_2").c_str());
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(WaitFor([&] { return jack_port_connected_to(input, "tone:out_2") != 0; }));
  EXPECT_EQ(Out("1").find("Nothing is connected; connect a source with jack_connect system:capture_1 twin:in_1 and "
                          "jack_connect system:capture_2 twin:in_2"),
            Out("1").find("Nothing"))
      << Out("1");
  // Ctrl-C and SIGTERM at once: each ends, though the other left the server just as it did, and
  // the server then holds no port of theirs (a client that could not leave in time is removed as
  // it ends).
  first->Signal(SIGINT);
  second->Signal(SIGTERM);
  EXPECT_EQ(first->Wait(), kExitInterrupted + SIGINT) << Err("1") << first->Activity();
  EXPECT_EQ(second->Wait(), kExitInterrupted + SIGTERM) << Err("2") << second->Activity();
  EXPECT_TRUE(WaitFor([&] { return !tone.HasPort("twin:in_1") && !tone.HasPort(name + ":in_1"); }));
}

// A taken name is made unique by the server while "-01" fits within its limit of 63 characters (up
// to 60); past that the run says the server refused the name and which option changes it, not that
// no server runs.
TEST_F(JackClientTest, ATakenNameIsMadeUniqueUpTo60CharactersAndRefusedPastThem)
{
  for (const int length : {60, 61, kMaxJackName})
  {
    const std::string name(static_cast<std::size_t>(length), 'w');
    const std::string first = std::to_string(length) + "a";
    const std::string second = std::to_string(length) + "b";
    auto taken = Start({"--jack", "--jack-name", name}, first);
    ASSERT_TRUE(taken->WaitWhileRunning([&] { return Out(first).find("Running") != std::string::npos; }))
        << Err(first);
    auto again = Start({"--jack", "--jack-name", name}, second);
    if (length <= 60)
    {
      ASSERT_TRUE(again->WaitWhileRunning([&] { return Out(second).find("Running") != std::string::npos; }))
          << Err(second);
      EXPECT_NE(Err(second).find("the server named this one '" + name + "-01'"), std::string::npos) << Err(second);
      again->Signal(SIGINT);
      EXPECT_EQ(again->Wait(), kExitInterrupted + SIGINT) << Err(second);
    }
    else
    {
      EXPECT_EQ(again->Wait(), kExitNoServer) << Err(second);
      EXPECT_EQ(Err(second), "wavelorn-host: the JACK server refused the client name '" + name +
                                 "': a client of that name runs already, and at " + std::to_string(length) +
                                 " characters it leaves the server no room to make it unique (at most 60 do); "
                                 "choose a shorter or another name with --jack-name\n");
    }
    taken->Signal(SIGINT);
    EXPECT_EQ(taken->Wait(), kExitInterrupted + SIGINT) << Err(first);
  }
}

// A port named with --connect that cannot feed an input is left unconnected with the reason, a
// loop from the client's own output included.
TEST_F(JackClientTest, PortsThatCannotFeedAnInputAreRefusedWithTheReason)
{
  const struct
  {
    const char* port;
    const char* reason;
  } cases[] = {
      {"system:playback_1", "'system:playback_1' is an input port, which cannot feed 'wavelorn:in_1'"},
      {"wavelorn:out_2", "'wavelorn:out_2' is this client's own output: connected to 'wavelorn:in_1' it would feed "
                         "the plug-in's output back into its input"},
      {"wavelorn:in_2", "'wavelorn:in_2' is this client's own input port, which cannot feed another input"},
      {"wavelorn:midi_in", "'wavelorn:midi_in' is this client's own input port"},
  };
  ZentuTest::CTestClient watcher(server.GetName(), "watcher");
  ASSERT_NE(watcher.Get(), nullptr);
  for (const auto& c : cases)
  {
    const std::string tag = std::to_string(&c - cases);
    auto host = Start({"--jack", "--connect", c.port}, tag);
    ASSERT_TRUE(host->WaitWhileRunning([&] { return Out(tag).find("Running") != std::string::npos; })) << Err(tag);
    EXPECT_NE(Err(tag).find("wavelorn-host: warning: " + std::string(c.reason)), std::string::npos) << Err(tag);
    EXPECT_NE(Err(tag).find("; 'wavelorn:in_1' is left unconnected\n"), std::string::npos) << Err(tag);
    jack_port_t* input = jack_port_by_name(watcher.Get(), "wavelorn:in_1");
    ASSERT_NE(input, nullptr);
    EXPECT_EQ(jack_port_connected(input), 0) << c.port;
    host->Signal(SIGINT);
    EXPECT_EQ(host->Wait(), kExitInterrupted + SIGINT) << Err(tag);
  }
}

TEST_F(JackClientTest, AServerThatGoesEndsTheRunWithItsCodeAndTheStateSaved)
{
  auto host = Start({"--jack", "-t", "1", "--save-state", File("s.state"), "--curves", File("c.csv")});
  ASSERT_TRUE(host->WaitWhileRunning([&] { return Out().find("Running") != std::string::npos; })) << Err();
  EXPECT_NE(Out().find("1 in / 1 out"), std::string::npos) << Out();
  server.Kill();
  EXPECT_EQ(host->Wait(), kExitServerGone) << Err() << host->Activity();
  EXPECT_NE(Err().find("wavelorn-host: the JACK server went away"), std::string::npos) << Err();
  EXPECT_NE(Err().find("; the curves and the state were saved"), std::string::npos) << Err();
  EXPECT_FALSE(ZentuTest::ReadFile(File("s.state")).empty());
  EXPECT_EQ(ZentuTest::ReadFile(File("c.csv")).rfind("period,seconds,curve,x,y\n", 0), 0u);
}

// The client is left unclosed once its server went, and what the server made for it alone in
// /dev/shm (its futex, which the server removes only for a client that closes) goes with the
// run: after a server stopped as a user stops it, and after one killed.
TEST_F(JackClientTest, AServerThatGoesLeavesNoFileOfTheClient)
{
  const auto clientFiles = [this] {
    std::vector<std::string> files;
    const std::string mine = "_" + server.GetName() + "_wavelorn";
    for (const std::string& name : ZentuTest::JackShmFiles())
      if (name.size() > mine.size() && name.compare(name.size() - mine.size(), mine.size(), mine) == 0)
        files.push_back(name);
    return files;
  };
  for (const bool killed : {false, true})
  {
    const std::string tag = killed ? "killed" : "stopped";
    SCOPED_TRACE(tag);
    if (!server.IsRunning())
    {
      ASSERT_TRUE(server.AwaitReady()) << server.GetFailure();
    }
    auto host = Start({"--jack", "--save-state", File(tag + ".state")}, tag);
    ASSERT_TRUE(host->WaitWhileRunning([&] { return Out(tag).find("Running") != std::string::npos; })) << Err(tag);
    EXPECT_FALSE(clientFiles().empty()) << "the server made the client no file of its own";
    if (killed)
      server.Kill();
    else
      server.Stop();
    EXPECT_EQ(host->Wait(), kExitServerGone) << Err(tag) << host->Activity();
    EXPECT_NE(Err(tag).find("; the state was saved"), std::string::npos) << Err(tag);
    EXPECT_EQ(clientFiles(), std::vector<std::string>{});
  }
}

// A long period at a low rate: its time in plain milliseconds.
TEST(JackTimesTest, ALongPeriodIsSaidInPlainMilliseconds)
{
  CJackServer server(8192, 8000);
  ASSERT_TRUE(server.AwaitReady()) << server.GetFailure();
  ZentuTest::CTempFolder folder("wavelorn-jack-");
  ZentuTest::CHostProgram host(WAVELORN_HOST_PROGRAM, {"--jack"},
                               {"JACK_DEFAULT_SERVER=" + server.GetName(), "XDG_CONFIG_HOME=" + folder.Path().string(),
                                "HOME=" + folder.Path().string()},
                               (folder.Path() / "out").string(), (folder.Path() / "err").string());
  const auto out = [&] { return ZentuTest::ReadFile(folder.Path() / "out"); };
  ASSERT_TRUE(host.WaitWhileRunning([&] { return out().find("Running") != std::string::npos; })) << host.Err();
  EXPECT_NE(out().find("JACK client 'wavelorn' at 8000 Hz, period 8192 frames, 2 in / 2 out, display periods "
                            "of 1024 ms (20 ms rounded up to whole periods of 8192)\n"),
            std::string::npos)
      << out();
  host.Signal(SIGINT);
  EXPECT_EQ(host.Wait(), kExitInterrupted + SIGINT) << host.Err();
  for (const auto& [ms, text] : std::vector<std::pair<double, std::string>>{
           {21.3333, "21.3 ms"}, {20.0, "20 ms"}, {99.96, "100 ms"}, {170.667, "171 ms"}, {1024.0, "1024 ms"},
           {65536.0, "65536 ms"}, {0.125, "0.125 ms"}})
    EXPECT_EQ(Milliseconds(ms), text);
}

// A period longer than the instance's buffers runs in pieces: at 16384 frames (a stand-in library's
// server, as no JACK server here gives so long a period) the audio passes through bit for bit, and
// every period the run counts is one that passed it.
TEST(JackLongPeriodTest, APeriodOf16384FramesRunsInPiecesBitForBit)
{
  ZentuTest::CTempFolder folder("wavelorn-jack-");
  const std::filesystem::path libraries = folder.Path() / "libraries";
  std::filesystem::create_directory(libraries);
  std::filesystem::copy_file(WAVELORN_JACK_STANDIN, libraries / "libjack.so.0");
  const std::string report = (folder.Path() / "report").string();
  ZentuTest::CHostProgram host(WAVELORN_HOST_PROGRAM, {"--jack"},
                               {"LD_LIBRARY_PATH=" + libraries.string(), "WAVELORN_JACK_STANDIN_PERIOD=16384",
                                "WAVELORN_JACK_STANDIN_REPORT=" + report, "XDG_CONFIG_HOME=" + folder.Path().string(),
                                "HOME=" + folder.Path().string()},
                               (folder.Path() / "out").string(), (folder.Path() / "err").string());
  const auto out = [&] { return ZentuTest::ReadFile(folder.Path() / "out"); };
  ASSERT_TRUE(host.WaitWhileRunning([&] { return out().find("Running") != std::string::npos; })) << host.Err();
  EXPECT_NE(out().find("JACK client 'wavelorn' at 48000 Hz, period 16384 frames, 2 in / 2 out, display periods of "
                       "171 ms (20 ms rounded up to whole pieces of 8192 frames of the period of 16384)\n"),
            std::string::npos)
      << out();
  long periods = 0;
  long differing = -1;
  long silent = -1;
  const auto read = [&] {
    return std::sscanf(ZentuTest::ReadFile(report).c_str(), "periods %ld differing %ld silent %ld", &periods,
                       &differing, &silent) == 3;
  };
  // A few periods: the stand-in runs them faster than they would sound.
  ASSERT_TRUE(host.WaitWhileRunning([&] { return read() && periods >= 4; })) << host.Err();
  host.Signal(SIGINT);
  EXPECT_EQ(host.Wait(), kExitInterrupted + SIGINT) << host.Err();
  ASSERT_TRUE(read()) << ZentuTest::ReadFile(report);
  EXPECT_EQ(differing, 0) << "of " << periods << " periods";
  std::smatch ran;
  const std::string said = out();
  ASSERT_TRUE(std::regex_search(said, ran, std::regex("Ran ([0-9]+) frames"))) << said;
  // The periods the server ran while the client was stopping are silence, and not among its own.
  EXPECT_EQ(std::stol(ran[1]), 16384 * (periods - silent)) << said << " (" << silent << " silent)";
}

// The host program on the stand-in library's server (StandIn/JackStandIn.cpp), set up as its
// variables ask, with its outputs and the stand-in's report in a folder of the row's own.
class CStandInHosts
{
public:
  CStandInHosts() : m_folder("wavelorn-jack-")
  {
    std::filesystem::create_directory(m_folder.Path() / "libraries");
    std::filesystem::copy_file(WAVELORN_JACK_STANDIN, m_folder.Path() / "libraries" / "libjack.so.0");
  }

  std::unique_ptr<ZentuTest::CHostProgram> Start(const std::vector<std::string>& arguments,
                                                 std::vector<std::string> environment, const std::string& tag)
  {
    environment.insert(environment.end(),
                       {"LD_LIBRARY_PATH=" + File("libraries"), "WAVELORN_JACK_STANDIN_REPORT=" + File("report" + tag),
                        "XDG_CONFIG_HOME=" + File(""), "HOME=" + File("")});
    auto program = std::make_unique<ZentuTest::CHostProgram>(WAVELORN_HOST_PROGRAM, arguments, environment,
                                                             File("out" + tag), File("err" + tag));
    EXPECT_TRUE(program->IsStarted());
    return program;
  }
  std::string File(const std::string& name) const { return (m_folder.Path() / name).string(); }
  std::string Out(const std::string& tag) const { return ZentuTest::ReadFile(File("out" + tag)); }
  std::string Err(const std::string& tag) const { return ZentuTest::ReadFile(File("err" + tag)); }
  // The calls the host made into the library, once the stand-in reported them; -1 before.
  long Calls(const std::string& tag) const
  {
    long periods = 0, differing = 0, silent = 0, calls = -1;
    std::sscanf(ZentuTest::ReadFile(File("report" + tag)).c_str(), "periods %ld differing %ld silent %ld calls %ld",
                &periods, &differing, &silent, &calls);
    return calls;
  }

private:
  ZentuTest::CTempFolder m_folder;
};

// When the stand-in's server goes, and when its client hears of it: as a call comes in, the word
// at once or later than the host waits for it; or as a call has answered as if the server stayed,
// the word before the client's next call.
struct SGoneMoment
{
  const char* name;
  const char* word;
  const char* moment; // the variable that names the call
};

class JackGoneMomentTest : public ::testing::TestWithParam<SGoneMoment>
{
};

// The stand-in's server goes at each call the host makes into the library, as it starts, as it
// leaves the server once interrupted, and once as the run goes on: the run ends as the server's
// going with the state saved (as no server found when it went as the client opened, as
// interrupted when it went as the client left), never by a signal of its own, and asks nothing of
// the library after the word, not even its close (the stand-in aborts the program on any other
// call, and crashes it in a close). A server gone before the client started says so, and the
// client never says it runs.
TEST_P(JackGoneMomentTest, AServerGoneAtAnyMomentOfTheRunEndsItWithoutASignal)
{
  const SGoneMoment& moment = GetParam();
  const bool answered = std::strcmp(moment.moment, "WAVELORN_JACK_STANDIN_GONE_ANSWERED") == 0;
  CStandInHosts hosts;
  const auto arguments = [&](const std::string& tag) {
    return std::vector<std::string>{"--jack", "--save-state", hosts.File(tag + ".state"), "--connect",
                                    "system:capture_1", "--connect", "system:capture_2"};
  };
  // The calls of a whole run, counted in one whose server stays.
  {
    auto host = hosts.Start(arguments("all"), {}, "all");
    ASSERT_TRUE(host->WaitWhileRunning([&] { return hosts.Out("all").find("Running") != std::string::npos; }))
        << hosts.Err("all");
    host->Signal(SIGINT);
    ASSERT_EQ(host->Wait(), kExitInterrupted + SIGINT) << hosts.Err("all");
  }
  const long calls = hosts.Calls("all");
  // The open, the client's name, period and rate, the shutdown callback, five ports, the period's
  // size, three callbacks, the activation, two connections of five calls each and the deactivation,
  // the one call after the start.
  ASSERT_GE(calls, 26) << ZentuTest::ReadFile(hosts.File("reportall"));
  const long startCalls = calls - 1;
  const std::string word = std::string("WAVELORN_JACK_STANDIN_WORD=") + moment.word;
  // The last moment: after the third period of the run.
  for (long call = 1; call <= calls + 1; ++call)
  {
    const std::string tag = std::to_string(call);
    SCOPED_TRACE(call <= calls ? "gone at call " + tag : std::string("gone as the run goes on"));
    auto host = hosts.Start(arguments(tag),
                            // The client is left unclosed once its server went, its library's
                            // threads as they were: the leak checker cannot stop them at the exit.
                            {word, "WAVELORN_JACK_STANDIN_CLOSE=crashes", "LSAN_OPTIONS=detect_leaks=0",
                             call <= calls ? std::string(moment.moment) + "=" + tag
                                           : std::string("WAVELORN_JACK_STANDIN_GONE_AFTER=3")},
                            tag);
    // Running with the calls of its start-up made (the stand-in says so after each period), the
    // server still there: it goes as the client leaves.
    const bool leaves = call <= calls && host->WaitWhileRunning([&] {
      const long made = hosts.Calls(tag);
      return hosts.Out(tag).find("Running") != std::string::npos && made >= 0 && made < call;
    });
    if (leaves)
      host->Signal(SIGINT);
    const int code = host->Wait();
    const std::string err = hosts.Err(tag);
    EXPECT_EQ(err.find("JACK stand-in:"), std::string::npos) << err;
    if (call == 1 && !answered)
    {
      EXPECT_EQ(code, kExitNoServer) << err;
      EXPECT_EQ(err.rfind("wavelorn-host: no JACK server is running", 0), 0u) << err;
      continue;
    }
    EXPECT_EQ(code, leaves ? kExitInterrupted + SIGINT : kExitServerGone) << err << host->Activity();
    EXPECT_NE(err.find(leaves ? "wavelorn-host: interrupted" : "wavelorn-host: the JACK server went away"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("; the state was saved"), std::string::npos) << err;
    EXPECT_FALSE(ZentuTest::ReadFile(hosts.File(tag + ".state")).empty());
    // What the run says of itself is what the server gave while it was there.
    EXPECT_NE(hosts.Out(tag).find(" at 48000 Hz as JACK client 'wavelorn', 2 in / 2 out;"), std::string::npos)
        << hosts.Out(tag);
    if (call <= startCalls)
    {
      EXPECT_NE(err.find("wavelorn-host: the JACK server went away as the client started"), std::string::npos)
          << err;
      EXPECT_EQ(hosts.Out(tag).find("Running"), std::string::npos) << hosts.Out(tag);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Word, JackGoneMomentTest,
                         ::testing::Values(SGoneMoment{"now", "now", "WAVELORN_JACK_STANDIN_GONE_AT"},
                                           SGoneMoment{"late", "late", "WAVELORN_JACK_STANDIN_GONE_AT"},
                                           SGoneMoment{"answered", "now", "WAVELORN_JACK_STANDIN_GONE_ANSWERED"}),
                         [](const ::testing::TestParamInfo<SGoneMoment>& info) { return std::string(info.param.name); });

// A start-up step that fails is the server's going only when no server answers: one that refuses
// the client or its ports (and the check's own client, being full) ends the run as a refusal, one
// that was going as the client opened as no server found.
TEST(JackStartupTest, AFailedStartUpStepIsTheServersGoingOnlyWhenNoServerAnswers)
{
  const std::string longName(60, 'w');
  const struct
  {
    const char* name;
    std::vector<std::string> environment;
    std::vector<std::string> arguments;
    const char* said;
  } cases[] = {
      {"refuses the ports", {"WAVELORN_JACK_STANDIN_REFUSE=ports"}, {}, "the JACK server refused the port 'in_1'\n"},
      {"refuses the ports and, full, the check's client",
       {"WAVELORN_JACK_STANDIN_REFUSE=ports,others"},
       {},
       "the JACK server refused the port 'in_1'\n"},
      {"full, refuses a client of 60 characters",
       {"WAVELORN_JACK_STANDIN_REFUSE=clients"},
       {"--jack-name", longName},
       "the JACK server refused the client (status 0x21)\n"},
      {"was going as the client opened",
       {"WAVELORN_JACK_STANDIN_OPEN=going"},
       {},
       "no JACK server is running (--jack joins a running server and starts none"},
  };
  CStandInHosts hosts;
  for (const auto& c : cases)
  {
    const std::string tag = std::to_string(&c - cases);
    std::vector<std::string> arguments = {"--jack", "--save-state", hosts.File(tag + ".state")};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    auto host = hosts.Start(arguments, c.environment, tag);
    EXPECT_EQ(host->Wait(), kExitNoServer) << c.name << ": " << hosts.Err(tag);
    EXPECT_EQ(hosts.Err(tag).rfind(std::string("wavelorn-host: ") + c.said, 0), 0u) << c.name << ": " << hosts.Err(tag);
    EXPECT_FALSE(std::filesystem::exists(hosts.File(tag + ".state"))) << c.name;
  }
}

// A close the JACK library never returns from (waiting on a lock of its own) does not keep Ctrl-C
// from ending the run, with the state saved.
TEST(JackStartupTest, ACloseThatNeverReturnsDoesNotHoldTheRunsEnd)
{
  CStandInHosts hosts;
  auto host = hosts.Start({"--jack", "--save-state", hosts.File("s.state")}, {"WAVELORN_JACK_STANDIN_CLOSE=blocks"}, "");
  ASSERT_TRUE(host->WaitWhileRunning([&] { return hosts.Out("").find("Running") != std::string::npos; }))
      << hosts.Err("");
  host->Signal(SIGINT);
  EXPECT_EQ(host->Wait(), kExitInterrupted + SIGINT) << hosts.Err("") << host->Activity();
  EXPECT_NE(hosts.Err("").find("interrupted; the state was saved"), std::string::npos) << hosts.Err("");
  EXPECT_FALSE(ZentuTest::ReadFile(hosts.File("s.state")).empty());
}

// Ctrl-C or SIGTERM as the program starts, before its instance exists (as the module loads or the
// client joins the server): the run ends there with the state written, as at every other end of
// --jack, and the client never says it runs.
TEST(JackStartupTest, ASignalAsTheProgramStartsEndsItWithTheStateSaved)
{
  CStandInHosts hosts;
  const struct
  {
    int signal;
    const char* word;
  } cases[] = {{SIGTERM, "terminated"}, {SIGINT, "interrupted"}, {SIGTERM, "terminated"}};
  for (const auto& c : cases)
  {
    const std::string tag = std::to_string(&c - cases);
    SCOPED_TRACE(c.word);
    auto host = hosts.Start({"--jack", "--save-state", hosts.File(tag + ".state")}, {}, tag);
    // At once once it takes the signal: the module is loading then.
    ZentuTest::Eventually([&] { return host->Catches(c.signal) || host->HasExited(); });
    host->Signal(c.signal);
    EXPECT_EQ(host->Wait(), kExitInterrupted + c.signal) << hosts.Err(tag);
    EXPECT_NE(hosts.Err(tag).find(std::string("wavelorn-host: ") + c.word + "; the state was saved\n"),
              std::string::npos)
        << hosts.Err(tag);
    EXPECT_FALSE(ZentuTest::ReadFile(hosts.File(tag + ".state")).empty());
    EXPECT_EQ(hosts.Out(tag).find("Running"), std::string::npos) << hosts.Out(tag);
  }
}

// The server killed as the host registers its ports: the run says the server went away, with the
// state saved, never that it refused the host, however late the word of it comes on a loaded
// machine.
TEST(JackStartupTest, AServerKilledAsTheClientStartsIsSaidToHaveGone)
{
  for (int round = 0; round < 3; ++round)
  {
    SCOPED_TRACE("round " + std::to_string(round));
    CJackServer server;
    ASSERT_TRUE(server.AwaitReady()) << server.GetFailure();
    ZentuTest::CTestClient watcher(server.GetName(), "watcher");
    ASSERT_NE(watcher.Get(), nullptr);
    // On the watcher's thread, as the server tells of the host's first port.
    static std::atomic<pid_t> s_target{-1};
    s_target.store(server.GetPid());
    jack_set_port_registration_callback(
        watcher.Get(),
        [](jack_port_id_t, int registered, void*) {
          const pid_t target = s_target.exchange(-1);
          if (registered != 0 && target > 0)
            ::kill(target, SIGKILL);
        },
        nullptr);
    ASSERT_EQ(jack_activate(watcher.Get()), 0);
    ZentuTest::CTempFolder folder("wavelorn-jack-");
    const std::string state = (folder.Path() / "s.state").string();
    ZentuTest::CHostProgram host(WAVELORN_HOST_PROGRAM, {"--jack", "--save-state", state},
                                 {"JACK_DEFAULT_SERVER=" + server.GetName(),
                                  "XDG_CONFIG_HOME=" + folder.Path().string(), "HOME=" + folder.Path().string()},
                                 (folder.Path() / "out").string(), (folder.Path() / "err").string());
    const int code = host.Wait();
    server.Kill();
    // The host had joined the server: it went away, whatever request of the host met that first.
    const std::string err = host.Err();
    EXPECT_EQ(err.find("refused"), std::string::npos) << err;
    EXPECT_EQ(err.find("did not start the client"), std::string::npos) << err;
    EXPECT_EQ(code, kExitServerGone) << err;
    EXPECT_NE(err.find("wavelorn-host: the JACK server went away"), std::string::npos) << err;
    EXPECT_NE(err.find("; the state was saved"), std::string::npos) << err;
    EXPECT_FALSE(ZentuTest::ReadFile(state).empty());
    std::cout << "round " << round << ": exit " << code << ", " << err.substr(std::min(err.find("wavelorn-host: the JACK"), err.size()))
              << "\n";
  }
}

// No server to join: none is started, and the run says so with a code of its own.
TEST(JackWithoutServerTest, SaysNoServerIsRunningAndStartsNone)
{
  ZentuTest::CTempFolder folder("wavelorn-jack-");
  const std::string name = "wvlnone" + std::to_string(::getpid());
  const ZentuTest::CJackShmSweep sweep(name);
  ZentuTest::CHostProgram host(WAVELORN_HOST_PROGRAM, {"--jack"}, {"JACK_DEFAULT_SERVER=" + name},
                               (folder.Path() / "out").string(), (folder.Path() / "err").string());
  EXPECT_EQ(host.Wait(), kExitNoServer);
  EXPECT_EQ(host.Err().rfind("wavelorn-host: no JACK server is running as '" + name + "'", 0), 0u) << host.Err();
  EXPECT_EQ(ZentuTest::JackShmFiles().count("jack_" + name + "_0_0"), 0u);
}

TEST(JackOptionsTest, OptionsOfAFileRenderAreRefused)
{
  const struct
  {
    std::vector<std::string> arguments;
    const char* reason;
  } cases[] = {
      {{"--jack", "-i", "in.wav"}, "--jack takes its audio from its input ports, and cannot be combined with --input"},
      {{"--jack", "-o", "o.wav"}, "cannot be combined with --output"},
      {{"--jack", "-r", "48000"}, "runs at the JACK server's sample rate"},
      {{"--jack", "-b", "64"}, "runs in the JACK server's periods"},
      {{"--jack", "-a", "x.auto"}, "has no input file to time --automation in"},
      {{"--jack", "--show", "--curves", "c.csv"}, "writes --curves without --show"},
      {{"--connect", "system:capture_1"}, "--connect names what the JACK client is or joins, and needs --jack"},
      {{"--jack", "--jack-name", "a:b"}, "--jack-name takes a client name of at most 63 characters without ':'"},
  };
  for (const auto& c : cases)
  {
    const ZentuTest::SProgramRun run = ZentuTest::RunHostProgram(c.arguments);
    EXPECT_EQ(run.code, kExitUsage) << c.arguments[1];
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // --connect is given once per input.
  const char* twice[] = {"wavelorn-host", "--jack", "--connect", "a:1", "--connect", "b:2"};
  SHostOptions options;
  std::string error;
  ASSERT_TRUE(ParseOptions(6, twice, options, error)) << error;
  EXPECT_EQ(options.connect, (std::vector<std::string>{"a:1", "b:2"}));
  EXPECT_NE(UsageText("wavelorn-host", "m").find("6 --jack found no JACK server running, or the server refused the client"),
            std::string::npos);
}

} // namespace
