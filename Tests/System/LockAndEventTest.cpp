#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/Event.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Zentu::System;
using Zentu::Core::CAutoLock;

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreadsUntilFullyReleased)
{
  CCriticalSection lock;
  std::atomic<bool> otherEntered{false};
  std::atomic<bool> otherTrying{false};
  CEvent innerReleased;
  std::thread other;
  {
    CAutoLock outer(lock);
    {
      CAutoLock inner(lock); // same thread: proceeds
      other = std::thread([&] {
        otherTrying = true;
        CAutoLock guard(lock);
        otherEntered = true;
      });
    }
    innerReleased.Set();
    // Still held once: the other thread, at the lock by now, must not get in.
    ASSERT_TRUE(ZentuTest::Eventually([&] { return otherTrying.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
  for (int timeout : {-1, -100})
  {
    CWaitableEvent event;
    std::atomic<bool> waiting{false};
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
      waiting = true;
      event.Wait(timeout);
      returned = true;
    });
    ASSERT_TRUE(ZentuTest::Eventually([&] { return waiting.load(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(returned.load()) << timeout;
    event.Set();
    waiter.join();
    EXPECT_TRUE(returned.load());
  }
}

TEST(WaitableEvent, SetReleasesOneOfTwoWaiters)
{
  CWaitableEvent event;
  std::atomic<int> released{0};
  std::atomic<int> waiting{0};
  auto wait = [&] {
    ++waiting;
    if (event.WaitSignalled(60000))
      ++released;
  };
  std::thread a(wait), b(wait);
  ASSERT_TRUE(ZentuTest::Eventually([&] { return waiting.load() == 2; }));
  event.Set();
  ASSERT_TRUE(ZentuTest::Eventually([&] { return released.load() > 0; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(20)); // the other one must stay blocked
  EXPECT_EQ(released.load(), 1);
  event.Set();
  a.join();
  b.join();
  EXPECT_EQ(released.load(), 2);
}
