#pragma once

#include <condition_variable>
#include <mutex>

namespace Zentu {
namespace System {

// Manual-reset event: once set it stays signalled and releases every waiter until Reset.
// Starts non-signalled. Usable from any thread.
class CEvent
{
public:
  CEvent() = default;
  virtual ~CEvent() = default;

  CEvent(CEvent const&) = delete;
  CEvent& operator=(CEvent const&) = delete;

  bool Set();
  bool Reset();
  // Waits without time-out; true unless the wait itself failed.
  bool Wait();
  // Waits at most timeoutMs (negative: no time-out); true when signalled, false on time-out.
  bool WaitFor(int timeoutMs);

private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_signalled = false;
};

// Auto-reset event: Set releases one waiter (or the next wait) and the event is
// non-signalled again; several Set calls before a wait release that one wait only.
class CWaitableEvent
{
public:
  CWaitableEvent() = default;
  virtual ~CWaitableEvent() = default;

  CWaitableEvent(CWaitableEvent const&) = delete;
  CWaitableEvent& operator=(CWaitableEvent const&) = delete;

  bool Set();
  // Negative timeoutMs waits without time-out. False only when the wait itself failed:
  // a time-out is not told apart from a signal (use WaitSignalled for that).
  bool Wait(int timeoutMs);
  // As Wait, but tells the two apart: true when the signal was consumed.
  bool WaitSignalled(int timeoutMs);

private:
  std::mutex m_mutex;
  std::condition_variable m_condition;
  bool m_signalled = false;
};

} // namespace System
} // namespace Zentu
