/*
 * Forwards timers to m_sync, which takes its ticks from the private loop m_loop, and starts or
 * stops that loop's thread when enabled or disabled; the enable events are notified only when the
 * state really changes.
 */
#include "Zentu/System/ThreadedTimer.h"

namespace Zentu {
namespace System {

CThreadedTimer::CThreadedTimer(IThreadInvoker* target) : m_sync(&m_loop, target) {}

CThreadedTimer::~CThreadedTimer()
{
  m_loop.StopThread();
}

void CThreadedTimer::AddTimer(int periodMs, Core::ICommand* command)
{
  m_sync.AddTimer(periodMs, command);
}

void CThreadedTimer::RemoveTimer(Core::ICommand*& command, bool destroy)
{
  m_sync.RemoveTimer(command, destroy);
}

void CThreadedTimer::Enable(bool value)
{
  if (value == m_enabled)
    return;
  m_enabled = value;
  if (value)
  {
    if (!m_loop.IsThreadAlive())
      m_loop.StartThread();
  }
  else
    m_loop.StopThread();
  m_enableEvents.Notify();
}

} // namespace System
} // namespace Zentu
