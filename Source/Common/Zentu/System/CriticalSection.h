#pragma once

#include "Zentu/Core/Lock.h"

#include <mutex>

namespace Zentu {
namespace System {

// Recursive lock, embedded by value in the object it guards; never copied.
// Must not be held by any thread when it is destroyed.
class CCriticalSection : public virtual Core::ILock
{
public:
  CCriticalSection() = default;
  ~CCriticalSection() override = default;

  CCriticalSection(CCriticalSection const&) = delete;
  CCriticalSection& operator=(CCriticalSection const&) = delete;

  void Lock() override { m_mutex.lock(); }
  void Unlock() override { m_mutex.unlock(); }

private:
  std::recursive_mutex m_mutex;
};

} // namespace System
} // namespace Zentu
