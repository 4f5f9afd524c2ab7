#include "Zentu/System/Event.h"

#include <chrono>

namespace Zentu {
namespace System {

// Notifying under the mutex lets a waiter destroy the event as soon as its wait returns
// (events of synchronous invocations live on the waiter's stack).
bool CEvent::Set()
{
  std::lock_guard<std::mutex> guard(m_mutex);
  m_signalled = true;
  m_condition.notify_all();
  return true;
}

bool CEvent::Reset()
{
  std::lock_guard<std::mutex> guard(m_mutex);
  m_signalled = false;
  return true;
}

bool CEvent::Wait()
{
  std::unique_lock<std::mutex> guard(m_mutex);
  m_condition.wait(guard, [this] { return m_signalled; });
  return true;
}

bool CEvent::WaitFor(int timeoutMs)
{
  std::unique_lock<std::mutex> guard(m_mutex);
  if (timeoutMs < 0)
  {
    m_condition.wait(guard, [this] { return m_signalled; });
    return true;
  }
  return m_condition.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; });
}

bool CWaitableEvent::Set()
{
  std::lock_guard<std::mutex> guard(m_mutex);
  m_signalled = true;
  m_condition.notify_one();
  return true;
}

bool CWaitableEvent::Wait(int timeoutMs)
{
  WaitSignalled(timeoutMs);
  return true;
}

bool CWaitableEvent::WaitSignalled(int timeoutMs)
{
  std::unique_lock<std::mutex> guard(m_mutex);
  if (timeoutMs < 0)
    m_condition.wait(guard, [this] { return m_signalled; });
  else if (!m_condition.wait_for(guard, std::chrono::milliseconds(timeoutMs), [this] { return m_signalled; }))
    return false;
  m_signalled = false;
  return true;
}

} // namespace System
} // namespace Zentu
