/*
 * Tests of the batcher that queues InvokeAsync commands and runs them when a timer tick executes
 * it. A manual timer provider stands in for the clock, so nothing runs until a test calls Tick,
 * and a manual invoker counts blocking calls. The timer is registered only between StartFlushing
 * and StopFlushing, while commands may be queued at any time and from any thread.
 */
#include "Zentu/System/ThreadInvokerSerializer.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using namespace Zentu::System;
using Zentu::Core::ICommand;
using ZentuTest::CFunctionCommand;
using ZentuTest::CManualInvoker;
using ZentuTest::CManualTimerProvider;

namespace {

class CBatchTest : public ::testing::Test
{
protected:
  ICommand* Named(char name)
  {
    return new CFunctionCommand([this, name] { log += name; });
  }

  CManualInvoker target;
  CManualTimerProvider ticks;
  // Holds pointers to target and ticks, so both must be declared before it and outlive it.
  CThreadInvokerSerializer serializer{&target, &ticks};
  std::string log;
};

} // namespace

TEST_F(CBatchTest, KeepsInvocationsUntilFlushingStartsThenRunsThemOnTicksInOrder)
{
  EXPECT_TRUE(serializer.InvokeAsync(Named('a'), true));
  EXPECT_TRUE(serializer.InvokeAsync(Named('b'), true));
  serializer.Execute(); // not flushing: nothing runs
  EXPECT_EQ(log, "");
  EXPECT_TRUE(ticks.timers.empty());

  serializer.StartFlushing();
  ASSERT_EQ(ticks.timers.size(), 1u);
  EXPECT_EQ(ticks.timers[0].period, 50);
  ticks.Tick();
  EXPECT_EQ(log, "ab");

  // Commands queued by a running command join the same flush.
  serializer.InvokeAsync(new CFunctionCommand([&] {
                           log += 'c';
                           serializer.InvokeAsync(Named('d'), true);
                         }),
                         true);
  // One tick runs c, which queues d, and then d as well, so the log grows from "ab" to "abcd".
  ticks.Tick();
  EXPECT_EQ(log, "abcd");

  serializer.StopFlushing();
  EXPECT_TRUE(ticks.timers.empty());
}

TEST_F(CBatchTest, ClearDeletesOwnedCommandsWithoutRunningThem)
{
  std::atomic<int> destroyed{0};
  // Lives on the stack and is queued with false, so Clear must drop it without deleting it.
  CFunctionCommand borrowed;
  serializer.InvokeAsync(new CFunctionCommand({}, &destroyed), true);
  serializer.InvokeAsync(&borrowed, false);
  serializer.Clear();
  EXPECT_EQ(destroyed.load(), 1);
  // Flushing after Clear shows that the borrowed command has really left the queue.
  serializer.StartFlushing();
  ticks.Tick();
  EXPECT_EQ(borrowed.runs.load(), 0);
}

TEST_F(CBatchTest, RefreshTimeReRegistersOnlyWhileFlushing)
{
  EXPECT_EQ(serializer.GetRefreshTime(), 50);
  serializer.SetRefreshTime(20);
  EXPECT_TRUE(ticks.timers.empty());
  serializer.StartFlushing();
  ASSERT_EQ(ticks.timers.size(), 1u);
  EXPECT_EQ(ticks.timers[0].period, 20);
  // Comparing the number of registrations catches a needless remove and re-add, which the timer
  // list alone would not show.
  int const adds = ticks.adds;
  serializer.SetRefreshTime(20); // unchanged: nothing
  EXPECT_EQ(ticks.adds, adds);
  serializer.SetRefreshTime(100);
  ASSERT_EQ(ticks.timers.size(), 1u);
  EXPECT_EQ(ticks.timers[0].period, 100);
}

// InvokeSync reaches the target at once, although flushing was never started and no tick occurs.
TEST_F(CBatchTest, BlockingInvocationsGoStraightToTheTarget)
{
  CFunctionCommand now;
  EXPECT_TRUE(serializer.InvokeSync(&now, false));
  EXPECT_EQ(now.runs.load(), 1);
  EXPECT_EQ(target.syncCalls, 1);
}

TEST_F(CBatchTest, QueuesFromManyThreadsWhileFlushing)
{
  serializer.StartFlushing();
  std::atomic<int> ran{0};
  std::vector<std::thread> producers;
  for (int t = 0; t < 4; ++t)
    producers.emplace_back([&] {
      for (int i = 0; i < 250; ++i)
        serializer.InvokeAsync(new CFunctionCommand([&] { ++ran; }), true);
    });
  // Ticks here run the queue while the four producers are still filling it.
  for (int i = 0; i < 50; ++i)
    ticks.Tick();
  for (auto& producer : producers)
    producer.join();
  // Picks up whatever was queued after the last concurrent tick; with the producers joined, the
  // total is exactly 4 * 250 = 1000.
  ticks.Tick();
  EXPECT_EQ(ran.load(), 1000);
}
