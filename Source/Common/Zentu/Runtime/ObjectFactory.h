#pragma once

// Creation of objects from class ids. Create returns the new object seen as the interface that
// interfaceId names, as an untyped pointer: convert it with static_cast to exactly that
// interface (CreateObject<I> below does it). The caller owns the object.

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/Runtime/ClassId.h"

#include <cstring>
#include <new>

namespace Zentu {
namespace Runtime {

class IObjectFactory
{
public:
  // The class created as itself: Create(classId, classId).
  virtual void* Create(const char* classId) const = 0;
  virtual void* Create(const char* classId, const char* interfaceId) const = 0;
  virtual ~IObjectFactory() = default;
};

inline bool SameId(const char* a, const char* b)
{
  return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

// Creates a default-constructed T seen through I (an interface of T, or T itself) when both ids
// match exactly; otherwise returns null without creating anything. One process-wide instance
// per pair, made on first use and never destroyed. Thread-safe: it has no state.
template <class T, class I = T>
class TObjectFactory : public virtual IObjectFactory
{
public:
  static IObjectFactory& Instance()
  {
    static Core::TNeverDestroyed<TObjectFactory> instance;
    return instance.Get();
  }

  void* Create(const char* classId) const override { return Create(classId, classId); }

  void* Create(const char* classId, const char* interfaceId) const override
  {
    if (!SameId(classId, TClassId<T>::Get()) || !SameId(interfaceId, TClassId<I>::Get()))
      return nullptr;
    T* object = new (std::nothrow) T();
    if (object == nullptr)
      return nullptr;
    return static_cast<void*>(static_cast<I*>(object));
  }
};

} // namespace Runtime
} // namespace Zentu
