// The wiring a skin window builds: a threaded timer delivering to the window's invoker, a timer
// serializer moved onto that timer, and an invocation batcher flushing on the serializer.
#include "Zentu/System/MessageLoop.h"
#include "Zentu/System/ThreadInvokerSerializer.h"
#include "Zentu/System/ThreadedTimer.h"
#include "Zentu/System/TimerSerializer.h"

#include "FakeTimerAndInvoker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

using namespace Zentu::System;
using Zentu::Core::ICommand;
using ZentuTest::CFunctionCommand;

namespace {

struct CWindowTimers
{
  explicit CWindowTimers(CMessageLoop& window)
    : threadedTimer(&window), timerSerializer(&window), invokerSerializer(&window, &timerSerializer)
  {
  }
  CThreadedTimer threadedTimer;
  CTimerSerializer timerSerializer;
  CThreadInvokerSerializer invokerSerializer;
};

} // namespace

TEST(SkinWindowTimerWiring, BatchedInvocationsFromOtherThreadsRunOnTheWindowThreadInOrder)
{
  CMessageLoop window;
  ASSERT_TRUE(window.StartThread());
  auto onWindow = [&](std::function<void()> action) {
    window.InvokeSync(new CFunctionCommand(std::move(action)), true);
  };

  std::unique_ptr<CWindowTimers> timers;
  std::mutex mutex;
  std::string log;
  std::atomic<int> offWindow{0};
  onWindow([&] {
    timers = std::make_unique<CWindowTimers>(window);
    timers->timerSerializer.SetTimerProvider(&timers->threadedTimer); // timer mode 1 or 2
    timers->threadedTimer.Enable(true);
    timers->invokerSerializer.SetRefreshTime(10);
    timers->invokerSerializer.StartFlushing();
  });

  std::thread producer([&] {
    for (char c = 'a'; c <= 'z'; ++c)
      timers->invokerSerializer.InvokeAsync(new CFunctionCommand([&, c] {
                                              if (!window.IsLoopThread())
                                                ++offWindow;
                                              std::lock_guard<std::mutex> guard(mutex);
                                              log += c;
                                            }),
                                            true);
  });
  producer.join();

  ZentuTest::Eventually([&] {
    std::lock_guard<std::mutex> guard(mutex);
    return log.size() == 26;
  });
  {
    std::lock_guard<std::mutex> guard(mutex);
    EXPECT_EQ(log, "abcdefghijklmnopqrstuvwxyz");
  }
  EXPECT_EQ(offWindow.load(), 0);

  // Another timer mode moves the serializer back to a window timer; unloading unregisters the
  // batcher, clears what is pending and tears everything down on the window thread.
  std::atomic<int> destroyed{0};
  onWindow([&] {
    timers->timerSerializer.SetTimerProvider(&window);
    timers->invokerSerializer.InvokeAsync(new CFunctionCommand({}, &destroyed), true);
    ICommand* batcher = &timers->invokerSerializer;
    timers->timerSerializer.RemoveTimer(batcher, false);
    timers->invokerSerializer.Clear();
    timers.reset();
  });
  EXPECT_EQ(destroyed.load(), 1);
}
