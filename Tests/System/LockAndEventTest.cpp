/*
 * Exercises a recursive lock and two kinds of event with real threads: one event stays set until
 * it is reset, the other lets a single wait consume its signal. Where a test must show that a
 * thread is still held back, the thread publishes its id and the test polls until it is either
 * seen blocked or has wrongly got through, so the verdict does not hang on a fixed sleep.
 */
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/Event.h"

#include "FakeTimerAndInvoker.h"
#include "Support/ThreadState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Zentu::System;
using Zentu::Core::CAutoLock;

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreadsUntilFullyReleased)
{
  CCriticalSection lock;
  std::atomic<pid_t> otherThread{0};
  std::atomic<bool> otherEntered{false};
  // Declared outside the locked scope because it can only be joined after the outer guard is gone:
  // the thread needs the lock to finish.
  std::thread other;
  {
    CAutoLock outer(lock);
    {
      CAutoLock inner(lock); // same thread: proceeds
      // Started while the lock is held twice, so leaving this scope drops one hold of two; a lock
      // that let go entirely here would admit the thread.
      other = std::thread([&] {
        otherThread = ZentuTest::OwnThreadId();
        CAutoLock guard(lock);
        otherEntered = true;
      });
    }
    // Still held once: the other thread ends up blocked at the lock, or wrongly gets in.
    ASSERT_TRUE(ZentuTest::Eventually([&] {
      return otherEntered.load() || (otherThread.load() != 0 && ZentuTest::IsThreadBlocked(otherThread.load()));
    }));
    EXPECT_FALSE(otherEntered.load());
  }
  other.join();
  EXPECT_TRUE(otherEntered.load());
}

TEST(Event, ManualResetStaysSignalledAndReleasesEveryWaiter)
{
  CEvent event;
  EXPECT_TRUE(event.Reset()); // never set
  EXPECT_FALSE(event.WaitFor(0));

  std::atomic<int> released{0};
  std::thread a([&] {
    event.Wait();
    ++released;
  });
  std::thread b([&] {
    event.Wait();
    ++released;
  });
  // No need to know whether the threads wait yet: the signal stays, so a late one passes too.
  EXPECT_TRUE(event.Set());
  a.join();
  b.join();
  EXPECT_EQ(released.load(), 2);
  EXPECT_TRUE(event.Wait()); // still signalled
  EXPECT_TRUE(event.Wait());
  event.Reset();
  EXPECT_FALSE(event.WaitFor(10));
}

TEST(Event, SetBeforeTheWaitIsNotLost)
{
  CEvent manual;
  CWaitableEvent automatic;
  manual.Set();
  automatic.Set();
  EXPECT_TRUE(manual.WaitFor(-1));
  EXPECT_TRUE(automatic.WaitSignalled(-1));
}

TEST(WaitableEvent, SeveralSetsReleaseOneWaitAndTimeOutsAreReportedAsTrue)
{
  CWaitableEvent event;
  event.Set();
  event.Set();
  EXPECT_TRUE(event.WaitSignalled(0));
  EXPECT_FALSE(event.WaitSignalled(0)); // consumed: non-signalled again
  EXPECT_TRUE(event.Wait(0));           // a time-out is not told apart from a signal
  EXPECT_TRUE(event.Wait(20));
}

TEST(WaitableEvent, NegativeTimeOutsWaitForTheSignal)
{
  // A second negative value shows that -1 is not the only one meaning no time-out.
  for (int timeout : {-1, -100})
  {
    CWaitableEvent event;
    std::atomic<pid_t> waiterThread{0};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
      waiterThread = ZentuTest::OwnThreadId();
      event.Wait(timeout);
      returned = true;
    });
    // Blocked in a wait without time-out, or wrongly back (at once, or once a time-out ran out).
    ASSERT_TRUE(ZentuTest::Eventually([&] {
      // Wait returns true after a time-out as well, so its result would prove nothing; the kind of
      // blocking is examined instead.
      return returned.load() ||
             (waiterThread.load() != 0 && ZentuTest::IsThreadBlockedWithoutTimeOut(waiterThread.load()));
    })) << timeout;
    EXPECT_FALSE(returned.load()) << timeout;
    event.Set();
    waiter.join();
    EXPECT_TRUE(returned.load());
  }
}

TEST(WaitableEvent, SetReleasesOneOfTwoWaiters)
{
  CWaitableEvent event;
  std::atomic<pid_t> threads[2] = {0, 0};
  std::atomic<bool> released[2] = {false, false};
  auto wait = [&](int index) {
    threads[index] = ZentuTest::OwnThreadId();
    // The flag is set only for a real signal, and the long limit lets the thread end even if the
    // signal is lost.
    if (event.WaitSignalled(60000))
      released[index] = true;
  };
  std::thread waiters[2] = {std::thread(wait, 0), std::thread(wait, 1)};
  const auto blocked = [&](int index) {
    return threads[index].load() != 0 && ZentuTest::IsThreadBlocked(threads[index].load());
  };
  ASSERT_TRUE(ZentuTest::Eventually([&] { return blocked(0) && blocked(1); }));
  event.Set();
  ASSERT_TRUE(ZentuTest::Eventually([&] { return released[0].load() || released[1].load(); }));
  // Either waiter may win. If only released[1] is set, first is 1 and second is 0; if both are
  // set, first is 0 and the check on second fails.
  const int first = released[0].load() ? 0 : 1;
  const int second = 1 - first;
  waiters[first].join();
  // The first is gone with the event's lock: the second is back at its wait, or wrongly out too.
  ASSERT_TRUE(ZentuTest::Eventually([&] { return released[second].load() || blocked(second); }));
  EXPECT_FALSE(released[second].load());
  event.Set();
  waiters[second].join();
  EXPECT_TRUE(released[second].load());
}
