#pragma once

#include "Zentu/Core/Ownership.h"
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/Event.h"
#include "Zentu/System/PreciseCPUWatch.h"
#include "Zentu/System/Thread.h"
#include "Zentu/System/ThreadInvoker.h"
#include "Zentu/System/TimerProvider.h"
#include "Zentu/System/TimerSerializer.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

namespace Zentu {
namespace System {

// A worker thread that runs queued commands in order and fires timers.
//
// Threads: every operation may be called from any thread. Commands and timer commands run on
// the loop thread with no loop lock held, except a timer's own record lock while its command
// runs. Once RemoveTimer returns, the command is not run again and may be deleted.
// Lifetime: idle after construction; runs from StartThread to StopThread and may be started
// again (queued commands and timers survive a stop). Must not be destroyed on its own thread.
// A derived class stops the thread in its own destructor, before its part of the object goes.
class CMessageLoop : public virtual IThreadInvoker, public virtual ITimerProvider
{
public:
  CMessageLoop();
  // Stops the thread, then discards what is queued (owned commands deleted, waiting callers
  // released with false) and every timer (timer commands are not deleted).
  ~CMessageLoop() override;

  CMessageLoop(CMessageLoop const&) = delete;
  CMessageLoop& operator=(CMessageLoop const&) = delete;

  // Starts the loop thread and waits until it runs. False when it could not be started.
  bool StartThread();
  // Ends the loop thread and waits for it, except when called on the loop thread itself
  // (the loop then ends after its current pass).
  void StopThread();

  // On the loop thread: runs the command at once. Elsewhere: queues it and waits until it ran.
  // False (the command discarded) when the loop is not running or stops before running it.
  bool InvokeSync(Core::ICommand* command, bool owned) override;
  // Queues the command, also on the loop thread; it runs when the loop runs.
  bool InvokeAsync(Core::ICommand* command, bool owned) override;

  // Each period is measured from the moment the timer last fired; lateness is not made up.
  // A period of 0 or less fires on every pass of the loop without waiting.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand*& command, bool destroy) override;

  void Clear();

  // One loop timer shared by any number of clients; use it on the loop thread.
  CTimerSerializer& GetTimerSerializer() { return m_timerSerializer; }

  bool IsThreadAlive() const { return m_threadAlive; }
  // Commands queued and not yet taken by the loop thread.
  std::size_t GetQueuedCount();
  bool IsLoopThread() const { return m_loopThread.IsCurrentThread(); }

private:
  struct CSyncWaiter
  {
    CEvent done;
    bool ran = false;
  };

  struct CQueueRecord
  {
    Core::TOwnership<Core::ICommand> command;
    CSyncWaiter* waiter;
  };

  struct CTimerRecord
  {
    CPreciseCPUWatch watch;
    std::int64_t period = 0;
    Core::ICommand* command = nullptr;
    CCriticalSection lock; // held while the command runs
    bool removed = false;  // under lock; set once the record has left the table
  };
  using TimerRecordPtr = std::shared_ptr<CTimerRecord>;

  void Run();
  bool PopCommand();
  bool PopDueTimer();
  void ScanTimers();
  void ReleaseWaiters();
  void EraseDue(TimerRecordPtr const& record);
  static void MarkRemoved(TimerRecordPtr const& record);

  CCriticalSection m_queueLock;
  std::list<CQueueRecord> m_commandQueue;
  std::unordered_map<Core::ICommand*, TimerRecordPtr> m_timers;
  std::list<TimerRecordPtr> m_dueTimers;
  CCriticalSection m_timerLock;
  std::atomic<bool> m_running{false};
  std::atomic<bool> m_threadAlive{false};
  CWaitableEvent m_wakeEvent;
  CEvent m_startedEvent;
  CCommandThread m_loopThread;
  int m_nextWaitMs = -1;
  CTimerSerializer m_timerSerializer;
  std::int64_t const m_frequency;
};

} // namespace System
} // namespace Zentu
