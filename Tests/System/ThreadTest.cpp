/*
 * Tests of CThread, which runs a callback with an argument, of CCommandThread, which runs a
 * command it owns, and of the CPU watch. Two events hold a thread at a known point, so its running
 * state can be examined without sleeps. Start creates the thread, Wait reports time-out or end,
 * and the exit code is meaningful once Wait has reported the end.
 */
#include "Zentu/System/Thread.h"
#include "Zentu/System/Event.h"
#include "Zentu/System/PreciseCPUWatch.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace Zentu::System;

namespace {

// A two-way handshake: the thread sets started once it runs, then stays blocked until the test
// sets release.
struct CGate
{
  CEvent started;
  CEvent release;
  std::atomic<std::uint32_t> seenId{0};
};

// The id is stored before started is set, so a test that has waited for started can read it.
// Returning true gives exit code 1.
bool BlockUntilReleased(void* argument)
{
  auto* gate = static_cast<CGate*>(argument);
  gate->seenId = CThread::GetCurrentThreadId();
  gate->started.Set();
  gate->release.Wait();
  return true;
}

// Its last touch of the argument is the increment.
bool CountRun(void* argument)
{
  static_cast<std::atomic<int>*>(argument)->fetch_add(1);
  return true;
}

} // namespace

TEST(Thread, IdleUntilStarted)
{
  CGate gate;
  CThread thread(&gate, &BlockUntilReleased);
  EXPECT_FALSE(thread.IsCurrentThread());
  EXPECT_EQ(thread.GetThreadId(), 0u);
  // Before Start there is nothing to wait for: the result is WaitFailed, not a time-out.
  EXPECT_EQ(thread.Wait(0), CThread::WaitFailed);
}

TEST(Thread, WaitReportsTimeOutWhileRunningAndEndWithExitCode)
{
  CGate gate;
  CThread thread(&gate, &BlockUntilReleased);
  ASSERT_TRUE(thread.Start());
  gate.started.Wait();
  EXPECT_EQ(gate.seenId.load(), thread.GetThreadId());
  EXPECT_FALSE(thread.IsCurrentThread());
  // A wait of 0 only polls, while -1 below waits without a limit.
  EXPECT_EQ(thread.Wait(0), CThread::WaitTimeout);
  EXPECT_FALSE(thread.Terminate()); // never kills a running thread
  gate.release.Set();
  EXPECT_EQ(thread.Wait(-1), CThread::WaitEnded);
  // The end stays on record, so waiting again gives the same answer.
  EXPECT_EQ(thread.Wait(0), CThread::WaitEnded);
  EXPECT_EQ(thread.GetExitCode(), 1);
  EXPECT_TRUE(thread.Terminate()); // nothing left to end
}

TEST(Thread, NullCallbackEndsAtOnceWithExitCodeZero)
{
  CThread thread(nullptr, nullptr);
  ASSERT_TRUE(thread.Start());
  EXPECT_EQ(thread.Wait(-1), CThread::WaitEnded);
  EXPECT_EQ(thread.GetExitCode(), 0);
}

TEST(Thread, StartingAgainRunsANewThreadWithANewId)
{
  std::atomic<int> runs{0};
  CThread thread(&runs, &CountRun);
  ASSERT_TRUE(thread.Start());
  // Must be read before the second Start, which replaces the id.
  std::uint32_t const first = thread.GetThreadId();
  ASSERT_TRUE(thread.Start());
  EXPECT_NE(thread.GetThreadId(), first);
  EXPECT_EQ(thread.Wait(-1), CThread::WaitEnded);
  // The first thread was let go, not waited for: it must be done with runs before it goes.
  EXPECT_TRUE(ZentuTest::Eventually([&] { return runs.load() == 2; }));
}

TEST(CommandThread, RunsItsCommandOnceOnItsThreadAndEndsWithZero)
{
  // The command needs the thread object, which in turn needs the command, so the pointer is filled
  // in after construction and before Start.
  CCommandThread* self = nullptr;
  std::atomic<bool> onOwnThread{false};
  auto* command = new ZentuTest::CFunctionCommand([&] { onOwnThread = self->IsCurrentThread(); });
  std::atomic<int> destroyed{0};
  {
    auto* counted = new ZentuTest::CFunctionCommand({}, &destroyed);
    CCommandThread other(counted);
    ASSERT_TRUE(other.Start());
    other.Wait(-1);
    // Read inside the block, because leaving it destroys the thread object and the command with
    // it.
    EXPECT_EQ(counted->runs.load(), 1);
  }
  EXPECT_EQ(destroyed.load(), 1); // the thread object owns its command

  CCommandThread thread(command);
  self = &thread;
  ASSERT_TRUE(thread.Start());
  thread.Wait(-1);
  EXPECT_TRUE(onOwnThread.load());
  EXPECT_EQ(thread.GetExitCode(), 0);
}

TEST(PreciseCPUWatch, NewWatchReadsZeroAndAStartedOneAdvances)
{
  CPreciseCPUWatch watch;
  EXPECT_EQ(watch.GetElapsedTicks(), 0);
  EXPECT_GT(watch.GetFrequency(), 1000);
  watch.Start();
  std::int64_t const start = CPreciseCPUWatch::ReadCounter();
  // GetFrequency is in ticks per second, so a thousandth of it is one millisecond's worth; the
  // loop spins for that long.
  while (CPreciseCPUWatch::ReadCounter() - start < watch.GetFrequency() / 1000) // ~1 ms
  {
  }
  EXPECT_GT(watch.GetElapsedTicks(), 0);
  watch.Hold();
  EXPECT_EQ(watch.GetElapsedTicks(), 0);
  EXPECT_FALSE(watch.IsRunning());
}
