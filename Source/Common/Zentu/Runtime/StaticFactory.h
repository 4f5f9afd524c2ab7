#pragma once

// Load-time registration of one (T, I) pair. Explicitly instantiating TStaticFactory<T, I> (or
// odr-using `registered`) registers TObjectFactory<T, I> with the registry while the module loads;
// Register() does the same on demand, for tables that need a fixed order.

#include "Zentu/Runtime/ObjectsFactory.h"

namespace Zentu {
namespace Runtime {

template <class T, class I = T>
struct TStaticFactory
{
  static const bool registered;

  // Registers the pair once: the load-time table and a layer's own registrations may both ask,
  // and every later call returns the first call's result.
  static bool Register()
  {
    static const bool result = RegisterOnce();
    return result;
  }

private:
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
