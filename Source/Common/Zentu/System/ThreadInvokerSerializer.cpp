/*
 * Queues commands from any thread in m_pending and runs them in the order they came when Execute
 * is called. The flush lock is held for a whole batch, the list lock only while the list is
 * touched, so others can queue while a command runs.
 */
#include "Zentu/System/ThreadInvokerSerializer.h"

namespace Zentu {
namespace System {

using Core::CAutoLock;
using Core::ICommand;
using Core::TOwnership;

CThreadInvokerSerializer::CThreadInvokerSerializer(IThreadInvoker* target, ITimerProvider* timerProvider)
  : m_timerProvider(timerProvider), m_target(target)
{
}

CThreadInvokerSerializer::~CThreadInvokerSerializer()
{
  if (m_flushing)
    StopFlushing();
  Clear();
}

bool CThreadInvokerSerializer::InvokeSync(ICommand* command, bool owned)
{
  return m_target->InvokeSync(command, owned);
}

bool CThreadInvokerSerializer::InvokeAsync(ICommand* command, bool owned)
{
  CAutoLock guard(m_listLock);
  m_pending.emplace_back(command, owned);
  return true;
}

void CThreadInvokerSerializer::Execute()
{
  CAutoLock flushGuard(m_flushLock);
  {
    CAutoLock guard(m_listLock);
    if (m_pending.empty())
      return;
  }
  // Checked before each command, so StopFlushing also cuts short a batch under way; what is left
  // stays queued.
  while (m_flushing)
  {
    TOwnership<ICommand> next;
    {
      CAutoLock guard(m_listLock);
      if (m_pending.empty())
        break;
      next = std::move(m_pending.front());
      m_pending.pop_front();
    }
    if (next.Get() != nullptr)
      next->Execute();
    // An owned command goes before the list is checked again, so anything its destructor queues
    // still runs in this batch.
    next.Reset();
    CAutoLock guard(m_listLock);
    if (m_pending.empty())
      break;
  }
}

void CThreadInvokerSerializer::SetRefreshTime(int ms)
{
  if (ms == m_refreshMs)
    return;
  m_refreshMs = ms;
  if (m_flushing && m_timerProvider != nullptr)
  {
    ICommand* self = this;
    // Removed first because a provider such as CTimerSerializer would keep a second entry for the
    // same command.
    m_timerProvider->RemoveTimer(self, false);
    m_timerProvider->AddTimer(ms, self);
  }
}

void CThreadInvokerSerializer::StartFlushing()
{
  m_flushing = true;
  if (m_timerProvider != nullptr)
    m_timerProvider->AddTimer(m_refreshMs, this);
}

void CThreadInvokerSerializer::StopFlushing()
{
  m_flushing = false;
  if (m_timerProvider != nullptr)
  {
    ICommand* self = this;
    m_timerProvider->RemoveTimer(self, false);
  }
}

void CThreadInvokerSerializer::Clear()
{
  std::list<TOwnership<ICommand>> discarded;
  {
    // Waits for a batch running on another thread to end.
    CAutoLock flushGuard(m_flushLock);
    CAutoLock guard(m_listLock);
    discarded.swap(m_pending);
  }
  // Deleted outside the locks: a destructor may queue again.
}

} // namespace System
} // namespace Zentu
