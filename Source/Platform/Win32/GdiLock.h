#pragma once
// The lock of the gdi32 stand-in: recursive (a GDI call may make others), taken once or more
// by every call. Painting makes hundreds of calls a frame, nearly always from one thread, so
// the uncontended path is one atomic exchange each way; waiting threads sleep on a futex.

#include <pthread.h>

#include <atomic>

namespace Win32StandIn {

class CGdiLock
{
public:
  constexpr CGdiLock() = default;
  CGdiLock(CGdiLock const&) = delete;
  CGdiLock& operator=(CGdiLock const&) = delete;

  void lock()
  {
    pthread_t const self = pthread_self();
    if (m_owner.load(std::memory_order_relaxed) == self)
    {
      ++m_depth;
      return;
    }
    int expected = kFree;
    if (!m_state.compare_exchange_strong(expected, kTaken, std::memory_order_acquire, std::memory_order_relaxed))
      Wait(expected);
    m_owner.store(self, std::memory_order_relaxed);
    m_depth = 1;
  }

  void unlock()
  {
    if (--m_depth > 0)
      return;
    m_owner.store(kNobody, std::memory_order_relaxed);
    if (m_state.exchange(kFree, std::memory_order_release) == kWaitedFor)
      Wake();
  }

private:
  static constexpr int kFree = 0;
  static constexpr int kTaken = 1;
  static constexpr int kWaitedFor = 2; // taken, and a thread may sleep on it

  void Wait(int seen);
  void Wake();

  static constexpr pthread_t kNobody{}; // no thread's id on Linux

  std::atomic<int> m_state{kFree};
  // Other threads read it only to learn that they do not own the lock: a thread sees its own
  // last write (its id, or kNobody when it let go), and no other thread ever writes its id.
  std::atomic<pthread_t> m_owner{kNobody};
  int m_depth = 0; // the owner's only
};

// Constant-initialized: usable before any static constructor has run.
extern CGdiLock g_gdiLock;
inline CGdiLock& GdiLock()
{
  return g_gdiLock;
}

} // namespace Win32StandIn
