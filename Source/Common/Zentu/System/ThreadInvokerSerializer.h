#pragma once

#include "Zentu/Core/Ownership.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/ThreadInvoker.h"
#include "Zentu/System/TimerProvider.h"

#include <atomic>
#include <list>

namespace Zentu {
namespace System {

// Collects asynchronous invocations from any thread and runs them in batches on the ticks of a
// timer provider (every 50 ms by default), once StartFlushing was called. Synchronous
// invocations go straight to the target. Lock order: flush lock, then list lock.
class CThreadInvokerSerializer : public virtual IThreadInvoker,
                                 public virtual Core::ICommand,
                                 public virtual Core::IRefreshTime
{
public:
  CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider);
  // Unregisters from the timer provider when still flushing, then discards what is pending.
  ~CThreadInvokerSerializer() override;

  CThreadInvokerSerializer(CThreadInvokerSerializer const&) = delete;
  CThreadInvokerSerializer& operator=(CThreadInvokerSerializer const&) = delete;

  bool InvokeSync(Core::ICommand* command, bool owned) override;
  // Queues the command for the next flush; nothing is woken.
  bool InvokeAsync(Core::ICommand* command, bool owned) override;

  // The flush: one tick of the timer provider. Runs what is pending, including commands
  // queued while it runs.
  void Execute() override;

  void SetRefreshTime(int ms) override;
  int GetRefreshTime() const override { return m_refreshMs; }

  void StartFlushing();
  void StopFlushing();
  // Discards every pending command without running it (owned ones are deleted).
  void Clear();

private:
  std::list<Core::TOwnership<Core::ICommand>> m_pending;
  ITimerProvider* m_timerProvider;
  IThreadInvoker* m_target;
  CCriticalSection m_listLock;
  CCriticalSection m_flushLock;
  std::atomic<int> m_refreshMs{50};
  std::atomic<bool> m_flushing{false};
};

} // namespace System
} // namespace Zentu
