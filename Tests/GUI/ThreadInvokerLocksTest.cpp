// Calls from other threads: a queued call runs holding no lock of its invoker (the call may take
// locks of its own that other threads hold while they use the invoker), and calls made at the
// same time from both sides never take each other's place.

#include "GUITestSupport.h"
#include "Support/Eventually.h"

#include "Zentu/GUI/Win32ThreadInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace GUITest;

namespace {

struct CCounted : Core::ICommand
{
  explicit CCounted(std::atomic<int>& deletions) : deletions(deletions) {}
  ~CCounted() override { ++deletions; }
  void Execute() override { ++runs; }
  std::atomic<int>& deletions;
  std::atomic<int> runs{0};
};

// Counts into counters it shares with others of its kind.
struct CShared : Core::ICommand
{
  CShared(std::atomic<int>& deletions, std::atomic<int>& runs) : deletions(deletions), runs(runs) {}
  ~CShared() override { ++deletions; }
  void Execute() override { ++runs; }
  std::atomic<int>& deletions;
  std::atomic<int>& runs;
};

// While it runs, another thread drops the invoker's pending calls; it waits for that thread a
// while and notes whether it got through.
struct CDropMeanwhile : Core::ICommand
{
  explicit CDropMeanwhile(GUI::CWin32ThreadInvokerBase& invoker) : invoker(invoker) {}
  void Execute() override
  {
    other = std::thread([this] {
      GUI::DropPendingCalls(invoker);
      dropped = true;
    });
    droppedWhileRunning = ZentuTest::Eventually([this] { return dropped.load(); });
  }
  GUI::CWin32ThreadInvokerBase& invoker;
  std::thread other;
  std::atomic<bool> dropped{false};
  bool droppedWhileRunning = false;
};

TEST(ThreadInvokerLocks, AnotherThreadMayDropPendingCallsWhileACallRuns)
{
  CHostWindow host;
  GUI::CWin32ThreadInvoker invoker(host.Handle());
  CDropMeanwhile running(invoker);
  std::atomic<int> deletions{0};
  auto* waiting = new CCounted(deletions);
  ASSERT_TRUE(invoker.InvokeAsync(&running, false));
  ASSERT_TRUE(invoker.InvokeAsync(waiting, true));
  Pump();
  running.other.join();
  EXPECT_TRUE(running.droppedWhileRunning);
  EXPECT_EQ(deletions, 1) << "the call still waiting was dropped, not run";
}

// Calls made from another thread while the window's thread keeps dropping the pending ones:
// a call may be dropped the moment it is queued. Every owned command is freed once, and a
// call reports having run only when it did.
TEST(ThreadInvokerLocks, CallsFromAnotherThreadMayBeDroppedAsSoonAsTheyAreQueued)
{
  constexpr int kCalls = 2000;
  CHostWindow host;
  GUI::CWin32ThreadInvoker invoker(host.Handle());
  std::atomic<int> deletions{0};
  std::atomic<int> runs{0};
  std::atomic<bool> done{false};
  int reportedRuns = 0;
  std::thread caller([&] {
    for (int i = 0; i < kCalls; ++i)
    {
      if (invoker.InvokeSync(new CShared(deletions, runs), true))
        ++reportedRuns;
    }
    done = true;
  });
  while (!done)
  {
    GUI::DropPendingCalls(invoker);
    Pump();
  }
  caller.join();
  EXPECT_EQ(deletions, kCalls);
  EXPECT_EQ(reportedRuns, runs.load());
}

// One thread calls synchronously over and over while the window's thread queues a call of its
// own after every pump: a queued record may take the memory of a synchronous one just run.
// Every synchronous call answers that it ran, and no queued call is lost.
TEST(ThreadInvokerLocks, SyncCallsAndCallsQueuedByTheWindowThreadNeverTakeEachOthersPlace)
{
  constexpr int kSyncCalls = 10000;
  CHostWindow host;
  GUI::CWin32ThreadInvoker invoker(host.Handle());
  std::atomic<int> syncDeletions{0};
  std::atomic<int> syncRuns{0};
  std::atomic<int> asyncDeletions{0};
  std::atomic<int> asyncRuns{0};
  std::atomic<bool> done{false};
  int falseAnswers = 0;
  std::thread caller([&] {
    for (int i = 0; i < kSyncCalls; ++i)
    {
      if (!invoker.InvokeSync(new CShared(syncDeletions, syncRuns), true))
        ++falseAnswers;
    }
    done = true;
  });
  int queued = 0;
  while (!done)
  {
    Pump();
    if (invoker.InvokeAsync(new CShared(asyncDeletions, asyncRuns), true))
      ++queued;
  }
  caller.join();
  Pump();
  EXPECT_EQ(falseAnswers, 0);
  EXPECT_EQ(syncRuns, kSyncCalls);
  EXPECT_EQ(syncDeletions, kSyncCalls);
  EXPECT_EQ(asyncRuns, queued);
  EXPECT_EQ(asyncDeletions, queued);
}

} // namespace
