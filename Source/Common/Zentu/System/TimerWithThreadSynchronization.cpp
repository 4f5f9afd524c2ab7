/*
 * Carries ticks from the underlying provider's thread to the target thread. Each command has one
 * adapter registered with the underlying provider; its tick queues a CDelivery on the target,
 * which calls DeliverTick there to run the command. The adapter's lock guards the ready flag and
 * skip count, which both threads change. m_adapters has no lock and is used on the target thread
 * only.
 */
#include "Zentu/System/TimerWithThreadSynchronization.h"

namespace Zentu {
namespace System {

using Core::CAutoLock;
using Core::ICommand;

// The queued command that runs one tick of a timer on the target thread.
class CTimerWithThreadSynchronization::CDelivery : public virtual ICommand
{
public:
  CDelivery(std::shared_ptr<CLifeline> lifeline, ICommand* command)
    : m_lifeline(std::move(lifeline)), m_command(command)
  {
  }
  void Execute() override
  {
    if (CTimerWithThreadSynchronization* owner = m_lifeline->owner.load())
      owner->DeliverTick(m_command);
  }

private:
  std::shared_ptr<CLifeline> m_lifeline;
  // May be deleted by the time the delivery runs, so DeliverTick uses it only as a map key until
  // it is found registered.
  ICommand* m_command;
};

CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::CThreadSyncCommandAdapter(
    ICommand* command, CTimerWithThreadSynchronization* owner)
  : m_command(command), m_owner(owner)
{
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::Execute()
{
  {
    CAutoLock guard(m_lock);
    // A delivery discarded without running never calls SetReady; the limit lets the timer resume
    // after 16 dropped ticks.
    if (!m_ready && m_skipped < MaxSkippedTicks)
    {
      ++m_skipped;
      return;
    }
    m_ready = false;
    m_skipped = 0;
  }
  m_owner->m_target->InvokeAsync(new CDelivery(m_owner->m_lifeline, m_command), true);
}

void CTimerWithThreadSynchronization::CThreadSyncCommandAdapter::SetReady()
{
  CAutoLock guard(m_lock);
  m_ready = true;
}

CTimerWithThreadSynchronization::CTimerWithThreadSynchronization(ITimerProvider* underlying, IThreadInvoker* target)
  : m_underlying(underlying), m_target(target), m_lifeline(std::make_shared<CLifeline>(this))
{
}

CTimerWithThreadSynchronization::~CTimerWithThreadSynchronization()
{
  m_lifeline->owner = nullptr;
  for (auto& entry : m_adapters)
  {
    ICommand* adapter = entry.second;
    m_underlying->RemoveTimer(adapter, true);
  }
}

void CTimerWithThreadSynchronization::AddTimer(int periodMs, ICommand* command)
{
  if (command == nullptr)
    return;
  // A command added again keeps its adapter and is only registered with the new period.
  CThreadSyncCommandAdapter*& slot = m_adapters[command];
  if (slot == nullptr)
    slot = new CThreadSyncCommandAdapter(command, this);
  m_underlying->AddTimer(periodMs, slot);
}

void CTimerWithThreadSynchronization::RemoveTimer(ICommand*& command, bool destroy)
{
  auto const found = m_adapters.find(command);
  if (found != m_adapters.end())
  {
    // Copied out because found is invalid after the erase and RemoveTimer needs a pointer it can
    // null.
    ICommand* adapter = found->second;
    m_adapters.erase(found);
    m_underlying->RemoveTimer(adapter, true);
  }
  if (destroy)
  {
    delete command;
    command = nullptr;
  }
}

void CTimerWithThreadSynchronization::DeliverTick(ICommand* command)
{
  if (command == nullptr)
    return;
  auto const found = m_adapters.find(command);
  if (found == m_adapters.end())
    return; // removed while the delivery was pending
  // Comes before the command: ticks during a long run can queue the next delivery, and the command
  // may remove its own timer, which deletes the adapter.
  found->second->SetReady();
  command->Execute();
}

} // namespace System
} // namespace Zentu
