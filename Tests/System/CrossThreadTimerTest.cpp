#include "Zentu/System/MessageLoop.h"
#include "Zentu/System/ThreadedTimer.h"
#include "Zentu/System/TimerWithThreadSynchronization.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace Zentu::System;
using Zentu::Core::ICommand;
using ZentuTest::CFunctionCommand;
using ZentuTest::CManualInvoker;
using ZentuTest::CManualTimerProvider;
using ZentuTest::Eventually;

namespace {

class CSyncTest : public ::testing::Test
{
protected:
  CManualTimerProvider ticks;
  CManualInvoker target;
  CTimerWithThreadSynchronization sync{&ticks, &target};
};

} // namespace

TEST_F(CSyncTest, OneDeliveryPendingAtATimeAndTheSeventeenthTickIsSentAnyway)
{
  CFunctionCommand timer;
  sync.AddTimer(15, &timer);
  ASSERT_EQ(ticks.timers.size(), 1u);
  EXPECT_EQ(ticks.timers[0].period, 15);

  ticks.Tick();
  EXPECT_EQ(target.queue.size(), 1u);
  for (int dropped = 0; dropped < 16; ++dropped)
    ticks.Tick();
  EXPECT_EQ(target.queue.size(), 1u); // 16 ticks dropped while the delivery waits
  ticks.Tick();
  EXPECT_EQ(target.queue.size(), 2u); // the 17th is delivered anyway

  target.RunAll();
  EXPECT_EQ(timer.runs.load(), 2);
  ticks.Tick(); // delivered, so ready again
  EXPECT_EQ(target.queue.size(), 1u);
  target.RunAll();
  EXPECT_EQ(timer.runs.load(), 3);
}

TEST_F(CSyncTest, AddingAgainReArmsOneAdapterWithTheNewPeriod)
{
  CFunctionCommand timer;
  sync.AddTimer(15, &timer);
  sync.AddTimer(40, &timer);
  ASSERT_EQ(ticks.timers.size(), 1u);
  EXPECT_EQ(ticks.timers[0].period, 40);
  sync.AddTimer(10, nullptr); // ignored
  EXPECT_EQ(ticks.timers.size(), 1u);
}

TEST_F(CSyncTest, ADeliveryOfARemovedTimerDoesNothing)
{
  CFunctionCommand timer;
  sync.AddTimer(10, &timer);
  ticks.Tick();
  ICommand* pointer = &timer;
  sync.RemoveTimer(pointer, false);
  EXPECT_TRUE(ticks.timers.empty()); // the adapter was unregistered and deleted
  target.RunAll();
  EXPECT_EQ(timer.runs.load(), 0);
}

TEST_F(CSyncTest, RemoveWithDestroyDeletesAlsoWithoutAnAdapter)
{
  std::atomic<int> destroyed{0};
  ICommand* command = new CFunctionCommand({}, &destroyed);
  sync.RemoveTimer(command, true);
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(destroyed.load(), 1);
}

TEST(TimerWithThreadSynchronization, DeliveriesQueuedBeyondItsLifeDoNothing)
{
  CManualTimerProvider ticks;
  CManualInvoker target;
  CFunctionCommand timer;
  {
    CTimerWithThreadSynchronization sync(&ticks, &target);
    sync.AddTimer(10, &timer);
    ticks.Tick();
  }
  EXPECT_TRUE(ticks.timers.empty()); // its adapters left the underlying provider with it
  target.RunAll();
  EXPECT_EQ(timer.runs.load(), 0);
}

// The target thread is a message loop, as a window thread would be.
class CThreadedTimerTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(window.StartThread()); }
  void OnWindow(std::function<void()> action) { window.InvokeSync(new CFunctionCommand(std::move(action)), true); }
  // Lets an enabled timer of the same period deliver count ticks to the window: what a
  // disabled timer would have delivered meanwhile has had its chance to arrive.
  void WitnessTicks(int count)
  {
    std::unique_ptr<CThreadedTimer> witness;
    CFunctionCommand tick;
    OnWindow([&] {
      witness = std::make_unique<CThreadedTimer>(&window);
      witness->AddTimer(2, &tick);
      witness->Enable(true);
    });
    EXPECT_TRUE(Eventually([&] { return tick.runs.load() >= count; }));
    OnWindow([&] { witness.reset(); });
  }

  CMessageLoop window;
};

TEST_F(CThreadedTimerTest, TicksOnItsOwnThreadAndRunsOnTheTargetOnlyWhileEnabled)
{
  std::unique_ptr<CThreadedTimer> timer;
  std::atomic<int> offTarget{0};
  CFunctionCommand tick([&] { offTarget += window.IsLoopThread() ? 0 : 1; });
  CFunctionCommand enabled;
  OnWindow([&] {
    timer = std::make_unique<CThreadedTimer>(&window);
    timer->GetEnableEvents().AddListener(enabled);
    timer->AddTimer(2, &tick); // added while disabled
  });
  WitnessTicks(3);
  EXPECT_EQ(tick.runs.load(), 0);
  OnWindow([&] {
    timer->Enable(true);
    timer->Enable(true);
  });
  EXPECT_EQ(enabled.runs.load(), 1);
  EXPECT_TRUE(Eventually([&] { return tick.runs.load() >= 3; }));
  OnWindow([&] { timer->Enable(false); });
  EXPECT_FALSE(timer->IsEnabled());
  OnWindow([] {}); // drains deliveries already queued
  int const stopped = tick.runs.load();
  WitnessTicks(3);
  EXPECT_EQ(tick.runs.load(), stopped);
  OnWindow([&] { timer.reset(); });
  EXPECT_EQ(offTarget.load(), 0);
}

// Destroying the timer while it ticks fast: the loop is stopped before its adapters go, and
// deliveries still queued on the window find nothing to run.
TEST_F(CThreadedTimerTest, DestructionWhileTickingIsSafe)
{
  CFunctionCommand tick;
  for (int round = 0; round < 20; ++round)
  {
    OnWindow([&] {
      auto timer = std::make_unique<CThreadedTimer>(&window);
      timer->AddTimer(0, &tick);
      timer->Enable(true);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }
  OnWindow([] {});
  SUCCEED();
}
