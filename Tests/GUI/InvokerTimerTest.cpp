// Work reaches a widget's window thread through its invoker; window timers run there too.

#include "GUITestSupport.h"
#include "Support/Eventually.h"
#include "Support/ThreadState.h"

#include "Zentu/GUI/Win32ThreadInvoker.h"

#include "Platform/Win32/Kernel32.h"
#include "Platform/Win32/StandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace GUITest;

namespace {

// Counts its runs and deletions, and where it ran.
struct CProbe : Core::ICommand
{
  CProbe(std::atomic<int>& runs, std::atomic<int>& deletions) : runs(runs), deletions(deletions) {}
  ~CProbe() override { ++deletions; }
  void Execute() override
  {
    ++runs;
    thread = GetCurrentThreadId();
  }
  std::atomic<int>& runs;
  std::atomic<int>& deletions;
  std::atomic<DWORD> thread{0};
};

// Pumps the calling thread until the flag is set.
void PumpUntil(std::atomic<bool> const& done)
{
  while (!done)
  {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class InvokerTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    CreateIn(m_widget, m_host.Widget(), 0, 0, 10, 10);
    Pump();
  }

  CHostWindow m_host;
  CColorWidget m_widget{Graphics::CRGBColor(0, 0, 0)};
  std::atomic<int> m_runs{0};
  std::atomic<int> m_deletions{0};
};

TEST_F(InvokerTest, InvokeSyncOnTheWindowsOwnThreadRunsAtOnce)
{
  CProbe probe(m_runs, m_deletions);
  EXPECT_TRUE(m_widget.GetThreadInvoker().InvokeSync(&probe, false));
  EXPECT_EQ(m_runs, 1);
}

TEST_F(InvokerTest, InvokeSyncFromAnotherThreadRunsOnTheWindowThread)
{
  auto* const probe = new CProbe(m_runs, m_deletions);
  std::atomic<bool> done{false};
  bool answer = false;
  std::thread other([&] {
    answer = m_widget.GetThreadInvoker().InvokeSync(probe, true);
    done = true;
  });
  PumpUntil(done);
  other.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(m_runs, 1);
  EXPECT_EQ(m_deletions, 1);
}

TEST_F(InvokerTest, ACallWhoseWindowGoesBeforeItRunsIsReportedAsNotRunAndDeletedOnce)
{
  // Asynchronous: dropped when the window is unbound.
  EXPECT_TRUE(m_widget.GetThreadInvoker().InvokeAsync(new CProbe(m_runs, m_deletions), true));
  m_widget.Destroy();
  Pump();
  EXPECT_EQ(m_runs, 0);
  EXPECT_EQ(m_deletions, 1);

  // Synchronous from another thread while the window's thread destroys the window instead of
  // handling the call: the caller hears false and the command is deleted once.
  CreateIn(m_widget, m_host.Widget(), 0, 0, 10, 10);
  std::atomic<pid_t> caller{0};
  std::atomic<bool> done{false};
  bool answer = true;
  std::thread other([&] {
    caller = ZentuTest::OwnThreadId();
    answer = m_widget.GetThreadInvoker().InvokeSync(new CProbe(m_runs, m_deletions), true);
    done = true;
  });
  // The caller blocks once its call waits in this thread's queue.
  ASSERT_TRUE(ZentuTest::Eventually(
      [&] { return done.load() || (caller.load() != 0 && ZentuTest::IsThreadBlocked(caller.load())); }));
  ASSERT_FALSE(done.load());
  m_widget.Destroy(); // without pumping: the sent call is never handled
  PumpUntil(done);
  other.join();
  EXPECT_FALSE(answer);
  EXPECT_EQ(m_runs, 0);
  EXPECT_EQ(m_deletions, 2);

  // Without a window: refused, the owned command deleted.
  EXPECT_FALSE(m_widget.GetThreadInvoker().InvokeSync(new CProbe(m_runs, m_deletions), true));
  EXPECT_EQ(m_deletions, 3);
}

TEST_F(InvokerTest, SetEnabledFromAnotherThreadOnlyQueuesTheChange)
{
  std::thread other([&] { m_widget.SetEnabled(false); });
  other.join();
  EXPECT_TRUE(m_widget.IsEnabled()); // nothing changed off the window's thread
  EXPECT_TRUE(IsWindowEnabled(m_widget.GetHandle()));
  Pump();
  EXPECT_FALSE(m_widget.IsEnabled());
  EXPECT_FALSE(IsWindowEnabled(m_widget.GetHandle()));
}

TEST_F(InvokerTest, ThreadInvokerWithAHiddenWindowRunsCallsForAForeignWindow)
{
  CWin32ThreadInvoker invoker(m_host.Handle());
  ASSERT_NE(invoker.GetWindow(), nullptr);
  EXPECT_FALSE(IsWindowVisible(invoker.GetWindow()));
  auto* const probe = new CProbe(m_runs, m_deletions);
  std::atomic<bool> done{false};
  bool answer = false;
  std::thread other([&] {
    answer = invoker.InvokeSync(probe, true);
    done = true;
  });
  PumpUntil(done);
  other.join();
  EXPECT_TRUE(answer);
  EXPECT_EQ(m_runs, 1);

  // Posted calls that never run are freed with the invoker's window.
  EXPECT_TRUE(invoker.InvokeAsync(new CProbe(m_runs, m_deletions), true));
  invoker.DestroyWindow();
  EXPECT_EQ(m_deletions, 2);
}

class TimerTest : public InvokerTest
{
protected:
  void SetUp() override
  {
    Win32StandIn::UseManualTimerClock(true);
    InvokerTest::SetUp();
  }
  void TearDown() override { Win32StandIn::UseManualTimerClock(false); }

  void Advance(int ms)
  {
    Win32StandIn::AdvanceTimerClock(std::chrono::milliseconds(ms));
    Pump();
  }
};

TEST_F(TimerTest, ATimerRunsOnTheWindowThreadWithTheLastPeriodAndTheFirstAfterRecreation)
{
  CProbe probe(m_runs, m_deletions);
  System::ITimerProvider& timers = m_widget.GetTimerProvider();
  timers.AddTimer(100, &probe);
  timers.AddTimer(50, &probe);
  Advance(50);
  EXPECT_EQ(m_runs, 1);
  EXPECT_EQ(probe.thread, GetCurrentThreadId());

  // A new window starts the recorded timer again, with its first period.
  m_widget.Destroy();
  CreateIn(m_widget, m_host.Widget(), 0, 0, 10, 10);
  Pump();
  Advance(50);
  EXPECT_EQ(m_runs, 1);
  Advance(50);
  EXPECT_EQ(m_runs, 2);

  Core::ICommand* command = &probe;
  timers.RemoveTimer(command, false);
  EXPECT_EQ(command, &probe);
  Advance(200);
  EXPECT_EQ(m_runs, 2);
}

TEST_F(TimerTest, RemoveTimerWithDestroyDeletesTheCommandAndNullsThePointer)
{
  Core::ICommand* command = new CProbe(m_runs, m_deletions);
  m_widget.GetTimerProvider().AddTimer(10, command);
  m_widget.GetTimerProvider().RemoveTimer(command, true);
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(m_deletions, 1);
  // A WM_TIMER for an id that is not recorded does nothing.
  SendMessageA(m_widget.GetHandle(), WM_TIMER, 12345, 0);
  EXPECT_EQ(m_runs, 0);
}

TEST_F(TimerTest, TimersAddedFromAnotherThreadThroughTheInvokerRunOnTheWindowThread)
{
  CProbe probe(m_runs, m_deletions);
  struct CAdd : Core::ICommand
  {
    CAdd(IWidget& w, Core::ICommand& c) : widget(w), command(c) {}
    void Execute() override { widget.GetTimerProvider().AddTimer(20, &command); }
    IWidget& widget;
    Core::ICommand& command;
  };
  std::atomic<bool> done{false};
  std::thread other([&] {
    m_widget.GetThreadInvoker().InvokeSync(new CAdd(m_widget, probe), true);
    done = true;
  });
  PumpUntil(done);
  other.join();
  Advance(20);
  EXPECT_EQ(m_runs, 1);
  EXPECT_EQ(probe.thread, GetCurrentThreadId());
  Core::ICommand* command = &probe;
  m_widget.GetTimerProvider().RemoveTimer(command, false);
}

} // namespace
