#pragma once

#include "Zentu/Core/Lock.h"

#include <new>

namespace Zentu {
namespace Core {

// One holder's share of a process-wide instance of T. The first holder to Acquire creates the
// instance, the last one to release it deletes it. Holders on any thread; the count and the
// instance are guarded by one process-wide Lock shared by every holder of the same <T, Lock>.
// Release on the instance's own thread is not allowed when T's destructor waits for it.
template <class T, class Lock>
class TSingletonInstance
{
public:
  TSingletonInstance() = default;
  virtual ~TSingletonInstance() { Release(); }

  TSingletonInstance(TSingletonInstance const&) = delete;
  TSingletonInstance& operator=(TSingletonInstance const&) = delete;

  // Creates the instance when this is the first acquired holder; the same instance for every
  // holder until the last one is released.
  T* Acquire()
  {
    CAutoLock guard(SharedLock());
    if (!m_acquired)
    {
      m_acquired = true;
      if (s_count++ == 0)
        s_instance = CreateInstance();
    }
    return s_instance;
  }

  // Gives up this holder's share; deletes the instance with the last share.
  void Release()
  {
    T* last = nullptr;
    {
      CAutoLock guard(SharedLock());
      if (!m_acquired)
        return;
      m_acquired = false;
      if (--s_count == 0)
      {
        last = s_instance;
        s_instance = nullptr;
      }
    }
    // Outside the lock: the instance's destructor may wait for work that acquires a holder.
    delete last;
  }

  bool IsAcquired() const { return m_acquired; }

  // The instance while any holder is acquired, else null.
  static T* GetInstance()
  {
    CAutoLock guard(SharedLock());
    return s_instance;
  }

protected:
  virtual T* CreateInstance() { return new T(); }

private:
  // Never destroyed, so holders that are static objects may still release at exit; in static
  // storage, so that a holder's release allocates nothing (it runs in destructors).
  static Lock& SharedLock()
  {
    alignas(Lock) static unsigned char storage[sizeof(Lock)];
    static Lock* const lock = new (storage) Lock();
    return *lock;
  }

  bool m_acquired = false;

  static inline T* s_instance = nullptr;
  static inline int s_count = 0;
};

} // namespace Core
} // namespace Zentu
