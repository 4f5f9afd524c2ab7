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
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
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
    ASSERT_TRUE(server.AwaitReady()) << "jackd did not start (is jackd2 installed?)";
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

// Periods a client may run late on a loaded machine.
constexpr std::int64_t kMostLate = 8;

// What the recorder took from the host's outputs is what the tone client played into its
// inputs, bit for bit, from the first period the host passed on (its inputs are connected as it
// starts) up to the given one: each sample as played in its period, or where the server ran a
// client late (it does not wait for late clients, and a loaded machine runs them later still)
// as played in one of the periods before; the frames compared.
std::int64_t ComparePassedThrough(const ZentuTest::CKeptPeriods& played, const ZentuTest::CKeptPeriods& recorded,
                                  std::size_t periods, std::string& difference)
{
  std::map<std::int64_t, std::size_t> byTime;
  for (std::size_t n = 0; n < played.GetCount(); ++n)
    byTime[played.GetPeriod(n).time] = n;
  const auto same = [&](const ZentuTest::CKeptPeriods::SPeriod& period) {
    const ZentuTest::CKeptPeriods::SPeriod* sources[kMostLate + 1] = {};
    for (std::int64_t lag = 0; lag <= kMostLate; ++lag)
    {
      const auto match = byTime.find(period.time - lag * static_cast<std::int64_t>(period.frames));
      if (match != byTime.end() && played.GetPeriod(match->second).frames == period.frames)
        sources[lag] = &played.GetPeriod(match->second);
    }
    for (int c = 0; c < 2; ++c)
      for (std::size_t k = 0; k < period.frames; ++k)
      {
        const float value = recorded.GetSamples(c, period)[k];
        if (std::none_of(std::begin(sources), std::end(sources), [&](const ZentuTest::CKeptPeriods::SPeriod* source) {
              return source != nullptr && std::memcmp(&played.GetSamples(c, *source)[k], &value, sizeof value) == 0;
            }))
          return false;
      }
    return true;
  };
  std::int64_t compared = 0;
  // The first periods after the recorder's connection, and after a change of period, are left
  // out: the server joins the recorder, and sizes the buffers anew, as they run (after a change a
  // loaded machine takes longer).
  constexpr std::size_t kSettling = 8;
  constexpr std::size_t kResizing = 16;
  std::size_t passed = 0;
  std::size_t size = 0;
  std::size_t settling = kSettling;
  for (std::size_t n = 0; n < periods && difference.empty(); ++n)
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
    }
    if (++passed <= settling || byTime.count(period.time) == 0)
      continue;
    if (!same(period))
      difference = "the period at frame time " + std::to_string(period.time) + " differs from what was played";
    compared += static_cast<std::int64_t>(period.frames);
  }
  return compared;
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
  ASSERT_TRUE(host->WaitWhileRunning([&] { return recorder.GetFrames() >= kRate; })) << Err();
  // Display periods of 960 frames end with the period that reaches them: 1024 frames at 256, 2048 at 2048.
  ASSERT_EQ(jack_set_buffer_size(recorder.Get(), 2048), 0);
  ASSERT_TRUE(host->WaitWhileRunning([&] { return Out().find("JACK period now 2048 frames") != std::string::npos; }))
      << Out() << Err();
  const std::int64_t changed = recorder.GetFrames();
  ASSERT_TRUE(host->WaitWhileRunning([&] { return recorder.GetFrames() >= changed + 2 * kRate; })) << Err();
  // The host passes silence once it stopped.
  const std::size_t periods = recorder.Recorded().GetCount();
  host->Signal(SIGINT);
  EXPECT_EQ(host->Wait(), kExitInterrupted + SIGINT) << Err();
  tone.Close();
  recorder.Close();

  std::string difference;
  EXPECT_GE(ComparePassedThrough(tone.Played(), recorder.Recorded(), periods, difference), 3 * kRate / 2)
      << difference;
  EXPECT_EQ(difference, "");
  EXPECT_NE(Err().find("interrupted; the curves and the state were saved"), std::string::npos) << Err();
  EXPECT_FALSE(ZentuTest::ReadFile(File("s.state")).empty());
  EXPECT_NE(Out().find("late period"), std::string::npos) << Out();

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
  jack_port_t* input = jack_port_by_name(tone.Get(), (name + ":in_2").c_str());
  ASSERT_NE(input, nullptr);
  EXPECT_TRUE(WaitFor([&] { return jack_port_connected_to(input, "tone:out_2") != 0; }));
  EXPECT_EQ(Out("1").find("Nothing is connected; connect a source with jack_connect system:capture_1 twin:in_1 and "
                          "jack_connect system:capture_2 twin:in_2"),
            Out("1").find("Nothing"))
      << Out("1");
  // Ctrl-C: each leaves the server, which then holds no port of theirs.
  first->Signal(SIGINT);
  second->Signal(SIGINT);
  EXPECT_EQ(first->Wait(), kExitInterrupted + SIGINT) << Err("1") << first->Activity();
  EXPECT_EQ(second->Wait(), kExitInterrupted + SIGINT) << Err("2") << second->Activity();
  EXPECT_FALSE(tone.HasPort("twin:in_1"));
  EXPECT_FALSE(tone.HasPort(name + ":in_1"));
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
  EXPECT_NE(UsageText("wavelorn-host", "m").find("6 --jack found no JACK server running; 7 the JACK server went away"),
            std::string::npos);
}

} // namespace
