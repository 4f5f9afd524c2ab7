#pragma once

namespace Zentu {
namespace Core {

// The one lock abstraction of the framework. Implementations are recursive:
// the owning thread may take the lock again and releases it as often as it took it.
class ILock
{
public:
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual ~ILock() = default;
};

// Scope holder: takes the lock on construction, releases it on every way out of the scope.
class CAutoLock
{
public:
  explicit CAutoLock(ILock& lock) : m_lock(&lock) { m_lock->Lock(); }
  virtual ~CAutoLock() { m_lock->Unlock(); }

  CAutoLock(CAutoLock const&) = delete;
  CAutoLock& operator=(CAutoLock const&) = delete;

private:
  ILock* m_lock;
};

} // namespace Core
} // namespace Zentu
