#pragma once

#include "Zentu/Core/Enable.h"
#include "Zentu/System/MTEventProvider.h"
#include "Zentu/System/MessageLoop.h"
#include "Zentu/System/TimerWithThreadSynchronization.h"

#include <atomic>

namespace Zentu {
namespace System {

// A timer provider with a private loop thread for the ticks, delivering the timer commands on
// the target invoker's thread. Starts disabled (no thread); timers added while disabled fire
// once it is enabled. Threads: as CTimerWithThreadSynchronization (the target thread).
class CThreadedTimer : public virtual ITimerProvider, public virtual Core::IEnable
{
public:
  explicit CThreadedTimer(IThreadInvoker* target);
  // Stops the loop thread before any adapter is released.
  ~CThreadedTimer() override;

  CThreadedTimer(CThreadedTimer const&) = delete;
  CThreadedTimer& operator=(CThreadedTimer const&) = delete;

  void AddTimer(int periodMs, Core::ICommand* command) override;
  void RemoveTimer(Core::ICommand*& command, bool destroy) override;

  void Enable(bool value) override;
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }

private:
  CMessageLoop m_loop;
  CTimerWithThreadSynchronization m_sync;
  std::atomic<bool> m_enabled{false};
  CMTEventProvider m_enableEvents;
};

} // namespace System
} // namespace Zentu
