#pragma once

// A gate between the calls a library lets in and the process's exit: a host may call exit() while
// its other threads are inside the library, and the exit handlers then take down what those calls
// use. The library's own exit handler closes the gate: no call comes in from then on, and the
// exit waits (a moment at most) for the calls inside to leave, but not for the calling thread's
// own (an exit called from inside a call, by a callback, runs the handlers on that thread, which
// never comes back to leave). Header-only, so that each library that keeps a gate keeps its own.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace Zentu {
namespace System {

// Owner tells one library's gate from another's: each counts the calls its threads are inside.
template <class Owner>
class TExitGate
{
public:
  // False once the process is ending: the call is then to do nothing.
  bool ComeIn()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (m_ending.load())
      return false;
    ++m_inside;
    ++t_held;
    return true;
  }

  void GoOut()
  {
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      --m_inside;
      --t_held;
    }
    m_left.notify_all();
  }

  // From the exit handler, which may be set up more than once: once the patience has run out, a
  // later run does not wait again.
  void Close(std::chrono::milliseconds patience)
  {
    std::unique_lock<std::mutex> guard(m_lock);
    m_ending.store(true);
    if (m_waitedOut)
      return;
    const int own = t_held;
    m_waitedOut = !m_left.wait_for(guard, patience, [this, own] { return m_inside <= own; });
  }

  // For a long call to stop part-way once the process is ending.
  const std::atomic<bool>& Ending() const { return m_ending; }

private:
  static inline thread_local int t_held = 0;

  std::mutex m_lock;
  std::condition_variable m_left;
  int m_inside = 0;
  std::atomic<bool> m_ending{false};
  bool m_waitedOut = false;
};

// Sets the handler up to run at exit, once for each flag: a library sets its handler up again
// after each stage that brings in exit handlers of others, so that its own runs before theirs.
inline void RunAtExitOnce(std::once_flag& once, void (*handler)())
{
  std::call_once(once, [handler] { std::atexit(handler); });
}

} // namespace System
} // namespace Zentu
