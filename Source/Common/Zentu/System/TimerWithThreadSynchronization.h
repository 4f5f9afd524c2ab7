#pragma once

#include "Zentu/System/CriticalSection.h"
#include "Zentu/System/ThreadInvoker.h"
#include "Zentu/System/TimerProvider.h"

#include <atomic>
#include <memory>
#include <unordered_map>

namespace Zentu {
namespace System {

// Timers that tick on the underlying provider's thread and run their commands on the target
// invoker's thread, never piling up deliveries: while one delivery of a timer is pending, up to
// 16 ticks are dropped; the 17th is delivered anyway.
// Threads: AddTimer, RemoveTimer, deliveries and destruction on the target thread.
class CTimerWithThreadSynchronization : public virtual ITimerProvider
{
public:
  CTimerWithThreadSynchronization(ITimerProvider* underlying, IThreadInvoker* target);
  // Unregisters and deletes every adapter; deliveries still queued on the target do nothing.
  ~CTimerWithThreadSynchronization() override;

  CTimerWithThreadSynchronization(CTimerWithThreadSynchronization const&) = delete;
  CTimerWithThreadSynchronization& operator=(CTimerWithThreadSynchronization const&) = delete;

  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand*& command, bool destroy) override;

  // Runs one delivered tick of the command (on the target thread).
  void DeliverTick(Core::ICommand* command);

  // The timer command of the underlying provider for one of our commands.
  class CThreadSyncCommandAdapter : public virtual Core::ICommand
  {
  public:
    static constexpr int MaxSkippedTicks = 16;

    CThreadSyncCommandAdapter(Core::ICommand* command, CTimerWithThreadSynchronization* owner);
    // One tick, on the underlying provider's thread.
    void Execute() override;
    void SetReady();

  private:
    Core::ICommand* m_command;
    CTimerWithThreadSynchronization* m_owner;
    bool m_ready = true;
    CCriticalSection m_lock;
    int m_skipped = 0;
  };

private:
  class CDelivery;
  // Shared with queued deliveries, so a delivery that outlives its owner does nothing.
  struct CLifeline
  {
    explicit CLifeline(CTimerWithThreadSynchronization* owner) : owner(owner) {}
    std::atomic<CTimerWithThreadSynchronization*> owner;
  };

  ITimerProvider* m_underlying;
  IThreadInvoker* m_target;
  std::unordered_map<Core::ICommand*, CThreadSyncCommandAdapter*> m_adapters;
  std::shared_ptr<CLifeline> m_lifeline;
};

} // namespace System
} // namespace Zentu
