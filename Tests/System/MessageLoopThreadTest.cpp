#include "Zentu/System/MessageLoopThread.h"
#include "Zentu/Core/SingletonInstance.h"
#include "Zentu/System/CriticalSection.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace Zentu::System;
using Zentu::Core::TSingletonInstance;
using ZentuTest::CFunctionCommand;

namespace {
using CLoopHolder = TSingletonInstance<CMessageLoopThread, CCriticalSection>;
}

TEST(MessageLoopThread, RunsFromConstructionToDestruction)
{
  CMessageLoopThread loop;
  EXPECT_TRUE(loop.IsThreadAlive());
  std::atomic<bool> onLoop{false};
  EXPECT_TRUE(loop.InvokeSync(new CFunctionCommand([&] { onLoop = loop.IsLoopThread(); }), true));
  EXPECT_TRUE(onLoop.load());
}

// The loop thread may still be calling the loop through its interfaces when destruction
// begins: the thread must be stopped before any part of the object is torn down.
TEST(MessageLoopThread, DestructionWhileTheLoopCallsItselfThroughItsInterfaces)
{
  for (int round = 0; round < 10; ++round)
  {
    auto loop = std::make_unique<CMessageLoopThread>();
    IThreadInvoker* const invoker = loop.get();
    ITimerProvider* const timers = loop.get();
    CFunctionCommand tick([invoker] { invoker->InvokeAsync(new CFunctionCommand, true); });
    timers->AddTimer(0, &tick);
    ASSERT_TRUE(ZentuTest::Eventually([&] { return tick.runs.load() > 10; }));
    loop.reset();
  }
}

TEST(SingletonInstance, TheSharedLoopStartsWithItsFirstHolderAndStopsWithItsLast)
{
  ASSERT_EQ(CLoopHolder::GetInstance(), nullptr);
  auto first = std::make_unique<CLoopHolder>();
  EXPECT_EQ(CLoopHolder::GetInstance(), nullptr); // lazy: nothing before the first Acquire
  CMessageLoopThread* loop = first->Acquire();
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->IsThreadAlive());
  EXPECT_EQ(first->Acquire(), loop); // an acquired holder counts once

  {
    CLoopHolder second;
    EXPECT_EQ(second.Acquire(), loop);
    CLoopHolder unused; // never acquired: releases nothing
  }
  EXPECT_EQ(CLoopHolder::GetInstance(), loop); // the first still holds it

  std::atomic<int> ran{0};
  EXPECT_TRUE(loop->InvokeSync(new CFunctionCommand([&] { ++ran; }), true));
  EXPECT_EQ(ran.load(), 1);

  first.reset();
  EXPECT_EQ(CLoopHolder::GetInstance(), nullptr);

  CLoopHolder again; // a later holder makes a new loop
  ASSERT_NE(again.Acquire(), nullptr);
  again.Release();
  EXPECT_EQ(CLoopHolder::GetInstance(), nullptr);
}

TEST(SingletonInstance, HoldersOnManyThreadsShareOneInstance)
{
  std::atomic<int> mismatches{0};
  CLoopHolder anchor;
  CMessageLoopThread* const shared = anchor.Acquire();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i)
      {
        CLoopHolder holder;
        if (holder.Acquire() != shared)
          ++mismatches;
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  anchor.Release();

  // Without an anchor every round may create and delete the loop; it must stay consistent.
  threads.clear();
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10; ++i)
      {
        CLoopHolder holder;
        CMessageLoopThread* loop = holder.Acquire();
        if (loop == nullptr || !loop->InvokeSync(new CFunctionCommand, true))
          ++mismatches;
      }
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_EQ(CLoopHolder::GetInstance(), nullptr);
}
