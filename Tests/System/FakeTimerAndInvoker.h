/*
 * Lets a test step through timer ticks and cross-thread deliveries by hand. A tick runs the
 * registered commands on the caller's thread, and what is handed over asynchronously waits in a
 * queue until the test runs it, so the state in between can be checked. The lists and call counts
 * have no lock; the command's run count is atomic, so it can also serve on a real loop's thread.
 */
#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/System/ThreadInvoker.h"
#include "Zentu/System/TimerProvider.h"

#include "Support/Eventually.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace ZentuTest {

// A timer provider whose ticks the test drives by hand.
class CManualTimerProvider : public Zentu::System::ITimerProvider
{
public:
  struct CTimer
  {
    int period;
    Zentu::Core::ICommand* command;
  };

  // The command's address is the key: adding one with 15 and then 40 leaves one entry of period
  // 40, though adds is 2.
  void AddTimer(int periodMs, Zentu::Core::ICommand* command) override
  {
    ++adds;
    for (CTimer& timer : timers)
      if (timer.command == command)
      {
        timer.period = periodMs;
        return;
      }
    timers.push_back(CTimer{periodMs, command});
  }
  void RemoveTimer(Zentu::Core::ICommand*& command, bool destroy) override
  {
    ++removes;
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](CTimer const& timer) { return timer.command == command; }),
        timers.end());
    // Done even when no entry matched; the erase above compares with command, so it comes before
    // the reset to null.
    if (destroy)
    {
      delete command;
      command = nullptr;
    }
  }
  // One tick of every registered timer.
  void Tick()
  {
    // A copy, since a command may add or remove timers as it runs; one added now first runs next
    // tick.
    std::vector<CTimer> const current = timers;
    for (CTimer const& timer : current)
      timer.command->Execute();
  }

  std::vector<CTimer> timers;
  int adds = 0;
  int removes = 0;
};

// An invoker that keeps what it is given until the test runs it.
class CManualInvoker : public Zentu::System::IThreadInvoker
{
public:
  ~CManualInvoker() override = default;
  bool InvokeSync(Zentu::Core::ICommand* command, bool owned) override
  {
    // Runs at once on the calling thread, ahead of anything still queued.
    Zentu::Core::TOwnership<Zentu::Core::ICommand> holder(command, owned);
    command->Execute();
    ++syncCalls;
    return true;
  }
  bool InvokeAsync(Zentu::Core::ICommand* command, bool owned) override
  {
    queue.emplace_back(command, owned);
    return true;
  }
  void RunAll()
  {
    while (!queue.empty())
    {
      // Taken off the queue before it runs, so a command may queue more, which this same call then
      // runs too.
      Zentu::Core::TOwnership<Zentu::Core::ICommand> next = std::move(queue.front());
      queue.pop_front();
      next->Execute();
    }
  }

  std::deque<Zentu::Core::TOwnership<Zentu::Core::ICommand>> queue;
  int syncCalls = 0;
};

// A command that runs a function; counts its runs and (optionally) its destruction.
class CFunctionCommand : public Zentu::Core::ICommand
{
public:
  // The counter destroyed points to must outlive the command.
  explicit CFunctionCommand(std::function<void()> action = {}, std::atomic<int>* destroyed = nullptr)
    : m_action(std::move(action)), m_destroyed(destroyed)
  {
  }
  ~CFunctionCommand() override
  {
    if (m_destroyed != nullptr)
      ++*m_destroyed;
  }
  void Execute() override
  {
    // Counted before the action, which thus sees its own run included.
    ++runs;
    if (m_action)
      m_action();
  }

  std::atomic<int> runs{0};

private:
  std::function<void()> m_action;
  std::atomic<int>* m_destroyed;
};

} // namespace ZentuTest
