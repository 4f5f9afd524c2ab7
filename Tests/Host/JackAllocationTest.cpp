// The JACK server's thread runs the instance without touching the heap from its very first period
// (the instance runs nothing before it): the client's periods, and its answers to the server's
// period on that thread, counted with the allocation counter (this program replaces the global
// operator new) while a tone and mapped MIDI controllers come in (to a control held in the editor
// meanwhile), and across changes of the server's period down to 64 frames and up to 8192, that one
// answered after the server stopped waiting for the answer.

#include "Host/HostFixture.h"
#include "Host/JackServer.h"
#include "Host/ProgramRun.h"

#include "Live/ControlChanges.h"
#include "Live/JackClient.h"

#include "Support/AllocationCounter/AllocationCounter.h"
#include "Support/EnvironmentGuard.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

namespace {

::testing::Environment* const g_jackFiles = ::testing::AddGlobalTestEnvironment(new ZentuTest::CJackShmEnvironment);

using WavelornHost::CJackClient;

std::atomic<std::size_t> g_allocations{0};
std::atomic<std::size_t> g_periods{0};
thread_local std::size_t t_entered = 0;
// The thread that ran the periods, and whether another ran some too.
std::atomic<pthread_t> g_periodThread{};
std::atomic<bool> g_periodThreadSet{false};
std::atomic<bool> g_otherPeriodThread{false};

// The client's answers to the server's period sizes: on which thread, and what each allocated.
struct SAnswer
{
  std::atomic<pthread_t> thread{};
  std::atomic<std::size_t> allocations{0};
  std::atomic<bool> done{false};
};
constexpr std::size_t kMostAnswers = 32;
SAnswer g_answers[kMostAnswers];
std::atomic<std::size_t> g_answerCount{0};
thread_local std::size_t t_answer = kMostAnswers;
// The next answer to a change of period comes after the server stopped waiting for it.
std::atomic<bool> g_lateAnswer{false};
constexpr std::chrono::milliseconds kLateAnswer(2500);

void NotePeriodThread()
{
  const pthread_t self = pthread_self();
  bool set = false;
  if (g_periodThreadSet.compare_exchange_strong(set, true))
    g_periodThread.store(self);
  else if (!pthread_equal(g_periodThread.load(), self))
    g_otherPeriodThread.store(true);
}

// On the library's threads; what allocates in a period is kept with its call stack.
void CountPeriod(bool entering, bool period)
{
  if (!period)
  {
    if (entering)
    {
      // On the library's notification thread, not the server's: a client slowed down, not a wait.
      if (g_lateAnswer.exchange(false))
        std::this_thread::sleep_for(kLateAnswer);
      t_answer = g_answerCount.fetch_add(1);
      if (t_answer < kMostAnswers)
        g_answers[t_answer].thread.store(pthread_self());
      t_entered = ZentuTest::GetThreadAllocationCount();
    }
    else if (t_answer < kMostAnswers)
    {
      g_answers[t_answer].allocations.store(ZentuTest::GetThreadAllocationCount() - t_entered);
      g_answers[t_answer].done.store(true);
    }
    return;
  }
  if (entering)
  {
    NotePeriodThread();
    t_entered = ZentuTest::GetThreadAllocationCount();
    ZentuTest::WatchThreadAllocations(true);
    return;
  }
  ZentuTest::WatchThreadAllocations(false);
  g_allocations.fetch_add(ZentuTest::GetThreadAllocationCount() - t_entered);
  g_periods.fetch_add(1);
}

class CProbeScope
{
public:
  CProbeScope() { CJackClient::SetProcessProbe(CountPeriod); }
  ~CProbeScope() { CJackClient::SetProcessProbe(nullptr); }
  CProbeScope(const CProbeScope&) = delete;
  CProbeScope& operator=(const CProbeScope&) = delete;
};

TEST(JackAllocationTest, TheServersThreadRunsTheInstanceWithoutAllocating)
{
  ZentuTest::CJackServer server(256);
  ASSERT_TRUE(server.AwaitReady()) << server.GetFailure();
  const ZentuTest::CEnvironmentGuard environment("JACK_DEFAULT_SERVER", server.GetName().c_str());
  WavelornHost::CPluginModule module;
  ASSERT_TRUE(module.Load(ZentuTest::ModulePath())) << module.GetError();
  WavelornHost::CHostInstance instance;
  std::string error;
  ASSERT_TRUE(instance.Create(*module.GetType(module.FindType(2, 2)), 48000, error)) << error;
  // Controller 7 on channel 3 moves Delay, on the server's thread, and the change is reported
  // as the live window reports it.
  const std::string chunk = ZentuTest::StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
      "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
      "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
  ASSERT_TRUE(instance.LoadState(std::vector<unsigned char>(chunk.begin(), chunk.end()), error)) << error;
  WavelornHost::CControlChanges changes;
  instance.SetControlListener([&changes](std::int32_t index, std::int32_t value) { changes.Push({index, value}); });
  // Delay held in the editor meanwhile: a run without end keeps no automation points of the
  // controller's changes, which would grow on the server's thread.
  instance.GetProcess().TouchControl(instance.FindControl("Delay"));

  CJackClient client;
  bool noServer = false;
  ASSERT_TRUE(client.Open("counted", error, noServer)) << error;
  ASSERT_TRUE(client.Register(instance, error)) << error;
  // Readied, not run: a curves file starts at the first display period.
  EXPECT_EQ(instance.GetRenderedFrames(), 0);
  EXPECT_EQ(instance.GetProcess().GetDisplayPeriodCount(), 0);
  std::atomic<bool> keep{false};
  ZentuTest::CToneClient tone(server.GetName(), "tone", keep, 1);
  ZentuTest::CControllerClient controller(server.GetName(), "controller", 3);
  ASSERT_NE(tone.Get(), nullptr);
  ASSERT_NE(controller.Get(), nullptr);
  {
    const CProbeScope probe;
    ASSERT_TRUE(client.Activate(error)) << error;
    ASSERT_TRUE(tone.Connect("tone:out_1", "counted:in_1") && tone.Connect("tone:out_2", "counted:in_2"));
    ASSERT_TRUE(controller.Connect("controller:out", "counted:midi_in"));
    // The longest period answered late, as a loaded machine's client can: the server does not wait
    // for the answer past its patience, and runs the first periods of that length before it.
    const struct
    {
      int period;
      bool late;
    } changes[] = {{256, false}, {64, false}, {1024, false}, {8192, true}, {2048, false}};
    for (const auto& change : changes)
    {
      const int period = change.period;
      g_lateAnswer.store(change.late);
      if (period != 256)
      {
        ASSERT_EQ(jack_set_buffer_size(tone.Get(), static_cast<jack_nframes_t>(period)), 0);
      }
      ASSERT_TRUE(ZentuTest::WaitFor([&] { return client.GetPeriod() == period; })) << period;
      // Enough periods for a few display periods at each length.
      const std::size_t before = g_periods.load();
      ASSERT_TRUE(ZentuTest::WaitFor([&] { return g_periods.load() >= before + (period >= 4096 ? 8 : 100); }))
          << period;
    }
    client.Deactivate();
  }
  EXPECT_EQ(g_allocations.load(), 0u) << "in " << g_periods.load() << " periods, the first of them in\n"
                                      << ZentuTest::DescribeWatchedAllocation();
  EXPECT_FALSE(g_otherPeriodThread.load());
  // jackd gives the client the server's period on the thread that then runs the periods, before
  // the first of them: readied at registration, the client sizes nothing there.
  std::size_t answers = 0;
  std::size_t onTheServersThread = 0;
  for (std::size_t n = 0; n < std::min(g_answerCount.load(), kMostAnswers); ++n)
    if (g_answers[n].done.load() && pthread_equal(g_answers[n].thread.load(), g_periodThread.load()))
    {
      ++answers;
      onTheServersThread += g_answers[n].allocations.load();
    }
  EXPECT_GE(answers, 1u);
  EXPECT_EQ(onTheServersThread, 0u) << "allocations in the client's buffer-size callback on the server's thread";
  EXPECT_GT(controller.GetSent(), 100);
  EXPECT_GT(instance.GetQueuedMIDI(), 100);
  WavelornHost::CControlChanges::SChange change{};
  EXPECT_TRUE(changes.Pop(change)) << "no controller reached Delay";
  EXPECT_EQ(instance.GetControlName(change.index), "Delay");
  EXPECT_TRUE(instance.GetRecordedAutomation().empty());
}

} // namespace
