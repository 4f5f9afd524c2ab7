#include "Zentu/System/MessageLoop.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace Zentu::System;
using Zentu::Core::ICommand;
using ZentuTest::CFunctionCommand;
using ZentuTest::Eventually;

namespace {

class CLoopTest : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(loop.StartThread()); }

  // Records the order and whether it ran on the loop thread.
  ICommand* Record(char name)
  {
    return new CFunctionCommand([this, name] {
      std::lock_guard<std::mutex> guard(mutex);
      log += loop.IsLoopThread() ? name : '?';
    });
  }
  std::string Log()
  {
    std::lock_guard<std::mutex> guard(mutex);
    return log;
  }

  CMessageLoop loop;
  std::mutex mutex;
  std::string log;
};

} // namespace

TEST_F(CLoopTest, QueuedAndBlockingInvocationsRunOnTheLoopThreadInOrder)
{
  EXPECT_TRUE(loop.InvokeAsync(Record('a'), true));
  EXPECT_TRUE(loop.InvokeAsync(Record('b'), true));
  EXPECT_TRUE(loop.InvokeSync(Record('c'), true)); // returns after a and b ran, and c
  EXPECT_EQ(Log(), "abc");

  CFunctionCommand notOwned;
  EXPECT_TRUE(loop.InvokeSync(&notOwned, false));
  EXPECT_EQ(notOwned.runs.load(), 1);
}

TEST_F(CLoopTest, BlockingCallFromTheLoopThreadRunsAtOnce)
{
  std::string order;
  CFunctionCommand outer([&] {
    order += "<";
    loop.InvokeAsync(new CFunctionCommand([&] { order += "q"; }), true); // never at once
    EXPECT_TRUE(loop.InvokeSync(new CFunctionCommand([&] { order += "s"; }), true));
    order += ">";
  });
  EXPECT_TRUE(loop.InvokeSync(&outer, false));
  EXPECT_TRUE(loop.InvokeSync(new CFunctionCommand, true)); // lets the queued one run first
  EXPECT_EQ(order, "<s>q");
}

TEST(MessageLoop, BlockingCallIsRefusedWhenTheLoopDoesNotRun)
{
  std::atomic<int> destroyed{0};
  CMessageLoop loop;
  auto* command = new CFunctionCommand({}, &destroyed);
  EXPECT_FALSE(loop.InvokeSync(command, true));
  EXPECT_EQ(destroyed.load(), 1); // discarded: deleted without running
}

TEST(MessageLoop, QueuedCommandsWaitForTheStartAndSurviveAStop)
{
  CMessageLoop loop;
  CFunctionCommand first, second;
  loop.InvokeAsync(&first, false);
  ASSERT_TRUE(loop.StartThread());
  EXPECT_TRUE(loop.InvokeSync(new CFunctionCommand, true));
  EXPECT_EQ(first.runs.load(), 1);
  loop.StopThread();
  EXPECT_FALSE(loop.IsThreadAlive());
  loop.InvokeAsync(&second, false);
  ASSERT_TRUE(loop.StartThread());
  EXPECT_TRUE(loop.InvokeSync(new CFunctionCommand, true));
  EXPECT_EQ(second.runs.load(), 1);
}

// A command queued just before a stop may stay queued while the loop consumed its wake-up; the
// restarted loop must still run it without another producer waking it.
TEST(MessageLoop, CommandsLeftByAStopRunAfterARestartWithoutAnotherWakeUp)
{
  CMessageLoop loop;
  CFunctionCommand command;
  for (int round = 1; round <= 200; ++round)
  {
    ASSERT_TRUE(loop.StartThread());
    loop.InvokeAsync(&command, false);
    loop.StopThread();
    ASSERT_TRUE(loop.StartThread());
    ASSERT_TRUE(Eventually([&] { return command.runs.load() == round; })) << round;
    loop.StopThread();
  }
}

TEST(MessageLoop, DestructionDiscardsQueuedCommandsWithoutRunningThem)
{
  std::atomic<int> destroyed{0};
  CFunctionCommand borrowed;
  {
    CMessageLoop loop;
    loop.InvokeAsync(new CFunctionCommand({}, &destroyed), true);
    loop.InvokeAsync(&borrowed, false);
  }
  EXPECT_EQ(destroyed.load(), 1);
  EXPECT_EQ(borrowed.runs.load(), 0);
}

// A caller blocked in InvokeSync is released with false when the loop stops or is destroyed
// before running its command.
TEST(MessageLoop, WaitingBlockingCallerIsReleasedWhenTheLoopGoes)
{
  for (bool destroy : {false, true})
  {
    auto loop = std::make_unique<CMessageLoop>();
    ASSERT_TRUE(loop->StartThread());
    CEvent blockerRunning, releaseBlocker;
    CMessageLoop* const raw = loop.get();
    // The stop is requested before the blocker returns, so the waiting command never runs.
    loop->InvokeAsync(new CFunctionCommand([&] {
                        blockerRunning.Set();
                        releaseBlocker.Wait();
                        raw->StopThread();
                      }),
                      true);
    blockerRunning.Wait();

    std::atomic<int> destroyed{0};
    CFunctionCommand* never = new CFunctionCommand({}, &destroyed);
    std::atomic<int> result{-1};
    std::thread caller([&] { result = raw->InvokeSync(never, true) ? 1 : 0; });
    while (raw->GetQueuedCount() == 0) // the caller waits behind the blocker
      std::this_thread::yield();

    std::thread stopper([&] {
      if (destroy)
        loop.reset();
      else
        loop->StopThread();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(5)); // lets the stopper start, likely
    releaseBlocker.Set();
    stopper.join();
    caller.join();
    EXPECT_EQ(result.load(), 0) << destroy;
    EXPECT_EQ(destroyed.load(), 1) << destroy; // discarded, never run
  }
}

TEST_F(CLoopTest, TimerFiresRepeatedlyOnTheLoopThreadUntilRemoved)
{
  std::atomic<int> wrongThread{0};
  CFunctionCommand tick([&] {
    if (!loop.IsLoopThread())
      ++wrongThread;
  });
  loop.AddTimer(5, &tick);
  EXPECT_TRUE(Eventually([&] { return tick.runs.load() >= 3; }));
  ICommand* pointer = &tick;
  loop.RemoveTimer(pointer, false);
  EXPECT_EQ(pointer, &tick);
  int const after = tick.runs.load();
  // A witness with the same period firing three times shows the loop went on timing.
  CFunctionCommand witness;
  loop.AddTimer(5, &witness);
  EXPECT_TRUE(Eventually([&] { return witness.runs.load() >= 3; }));
  ICommand* witnessPointer = &witness;
  loop.RemoveTimer(witnessPointer, false);
  EXPECT_EQ(tick.runs.load(), after); // never fires after RemoveTimer returned
  EXPECT_EQ(wrongThread.load(), 0);
}

TEST_F(CLoopTest, ReAddingATimerReplacesItsPeriod)
{
  CFunctionCommand tick;
  loop.AddTimer(1, &tick);
  EXPECT_TRUE(Eventually([&] { return tick.runs.load() >= 2; }));
  loop.AddTimer(60000, &tick); // one timer, restarted with the long period
  int const after = tick.runs.load();
  CFunctionCommand witness; // fires where the old period would have
  loop.AddTimer(1, &witness);
  EXPECT_TRUE(Eventually([&] { return witness.runs.load() >= 5; }));
  ICommand* witnessPointer = &witness;
  loop.RemoveTimer(witnessPointer, false);
  EXPECT_EQ(tick.runs.load(), after);
  ICommand* pointer = &tick;
  loop.RemoveTimer(pointer, false);
}

TEST_F(CLoopTest, ZeroPeriodTimerFiresOnEveryPass)
{
  CFunctionCommand tick;
  loop.AddTimer(0, &tick);
  EXPECT_TRUE(Eventually([&] { return tick.runs.load() >= 200; }));
  ICommand* pointer = &tick;
  loop.RemoveTimer(pointer, false);
}

TEST_F(CLoopTest, TimerCommandsMayRemoveOrReAddThemselves)
{
  std::atomic<int> destroyed{0};
  ICommand* oneShot = nullptr;
  oneShot = new CFunctionCommand([&] { loop.RemoveTimer(oneShot, false); }, &destroyed);
  ICommand* rearming = nullptr;
  rearming = new CFunctionCommand([&] { loop.AddTimer(1, rearming); }, &destroyed);
  loop.AddTimer(1, oneShot);
  loop.AddTimer(1, rearming);
  auto* rearmingCommand = static_cast<CFunctionCommand*>(rearming);
  EXPECT_TRUE(Eventually([&] { return rearmingCommand->runs.load() >= 3; }));
  loop.RemoveTimer(rearming, true);
  EXPECT_EQ(static_cast<CFunctionCommand*>(oneShot)->runs.load(), 1);
  loop.RemoveTimer(oneShot, true);
  EXPECT_EQ(destroyed.load(), 2);
}

// The caller may destroy what an owned command's destructor touches as soon as it is released.
TEST_F(CLoopTest, BlockingCallReturnsAfterItsOwnedCommandIsDeleted)
{
  class CSlowToDelete : public ICommand
  {
  public:
    explicit CSlowToDelete(std::atomic<int>& deleted) : m_deleted(deleted) {}
    ~CSlowToDelete() override
    {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ++m_deleted;
    }
    void Execute() override {}

  private:
    std::atomic<int>& m_deleted;
  };
  std::atomic<int> deleted{0};
  for (int i = 1; i <= 5; ++i)
  {
    EXPECT_TRUE(loop.InvokeSync(new CSlowToDelete(deleted), true));
    EXPECT_EQ(deleted.load(), i);
  }
}

TEST(MessageLoop, RemoveTimerWithDestroyDeletesAlsoAnUnregisteredCommand)
{
  std::atomic<int> destroyed{0};
  CMessageLoop loop;
  ICommand* command = new CFunctionCommand({}, &destroyed);
  loop.RemoveTimer(command, true);
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(destroyed.load(), 1);
  ICommand* none = nullptr;
  loop.RemoveTimer(none, true);
}

// Removing (and deleting) timer commands while the loop fires them as fast as it can: a removed
// command is never run afterwards (the sanitizers catch a use after free).
TEST_F(CLoopTest, RemovedTimerIsNeverRunAfterRemoval)
{
  CFunctionCommand busy;
  loop.AddTimer(0, &busy);
  std::atomic<int> destroyed{0};
  for (int i = 0; i < 500; ++i)
  {
    ICommand* command = new CFunctionCommand({}, &destroyed);
    loop.AddTimer(0, command);
    if (i % 3 == 0)
      std::this_thread::yield();
    loop.RemoveTimer(command, true);
  }
  EXPECT_EQ(destroyed.load(), 500);
  ICommand* pointer = &busy;
  loop.RemoveTimer(pointer, false);
}

TEST_F(CLoopTest, TimerSerializerServesItsClientsFromOneLoopTimer)
{
  std::atomic<int> wrongThread{0};
  CFunctionCommand a([&] { wrongThread += loop.IsLoopThread() ? 0 : 1; });
  CFunctionCommand b([&] { wrongThread += loop.IsLoopThread() ? 0 : 1; });
  // The serializer is used on the loop thread.
  loop.InvokeSync(new CFunctionCommand([&] {
                    loop.GetTimerSerializer().AddTimer(10, &a);
                    loop.GetTimerSerializer().AddTimer(20, &b);
                  }),
                  true);
  EXPECT_TRUE(Eventually([&] { return b.runs.load() >= 2 && a.runs.load() >= 4; }));
  loop.InvokeSync(new CFunctionCommand([&] {
                    ICommand* pa = &a;
                    ICommand* pb = &b;
                    loop.GetTimerSerializer().RemoveTimer(pa, false);
                    loop.GetTimerSerializer().RemoveTimer(pb, false);
                    EXPECT_EQ(loop.GetTimerSerializer().GetBasePeriod(), -1);
                  }),
                  true);
  EXPECT_EQ(wrongThread.load(), 0);
}
