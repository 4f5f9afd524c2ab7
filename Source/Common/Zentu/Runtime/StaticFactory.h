#pragma once

// Load-time registration of one (T, I) pair. Explicitly instantiating TStaticFactory<T, I> (or
// odr-using `registered`) registers TObjectFactory<T, I> with the registry while the module loads;
// Register() does the same on demand, for tables that need a fixed order.

#include "Zentu/Runtime/ObjectsFactory.h"

#include <atomic>
#include <new>

namespace Zentu {
namespace Runtime {

// Whether a load-time registration or object of this module ran short of memory: the module is
// then incomplete.
inline std::atomic<bool>& LoadTimeShortOfMemoryFlag()
{
  static std::atomic<bool> flag{false};
  return flag;
}
inline void NoteLoadTimeShortOfMemory()
{
  LoadTimeShortOfMemoryFlag().store(true);
}
inline bool LoadTimeShortOfMemory()
{
  return LoadTimeShortOfMemoryFlag().load();
}

template <class T, class I = T>
struct TStaticFactory
{
  static const bool registered;

  // Registers the pair once: the load-time table and a layer's own registrations may both ask,
  // and every later call returns the first call's result.
  static bool Register()
  {
    static const bool result = RegisterSafely();
    return result;
  }

private:
  // At load time nothing can take an exception: a registration that ran short of memory is
  // noted for the module's entry points, which then refuse to work (see LoadTimeShortOfMemory).
  static bool RegisterSafely()
  {
    try
    {
      return RegisterOnce();
    }
    catch (const std::bad_alloc&)
    {
      NoteLoadTimeShortOfMemory();
      return false;
    }
  }

  static bool RegisterOnce()
  {
    // The factory first, then the registry: the first factory is built before the registry.
    IObjectFactory& factory = TObjectFactory<T, I>::Instance();
    return CObjectsFactory::GetInstance().Register(TClassId<T>::Get(), TClassId<I>::Get(), &factory);
  }
};

template <class T, class I>
const bool TStaticFactory<T, I>::registered = TStaticFactory<T, I>::Register();

} // namespace Runtime
} // namespace Zentu
