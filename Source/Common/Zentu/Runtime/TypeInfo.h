#pragma once

// Run-time name and id of a class. TTypeInfo<T> reads them from T::StaticTypeName() and the
// class id (TClassId<T>); one process-wide instance per T, made on first use, never destroyed.

#include "Zentu/Core/NeverDestroyed.h"
#include "Zentu/Runtime/ClassId.h"

namespace Zentu {
namespace Runtime {

class IRTTypeInfo
{
public:
  virtual const char* GetName() const = 0;
  virtual const char* GetId() const = 0;
  virtual ~IRTTypeInfo() = default;
};

template <class T>
class TTypeInfo : public virtual IRTTypeInfo
{
public:
  static const IRTTypeInfo& Instance()
  {
    static const Core::TNeverDestroyed<TTypeInfo> instance;
    return instance.Get();
  }

  const char* GetName() const override { return T::StaticTypeName(); }
  const char* GetId() const override { return TClassId<T>::Get(); }
};

} // namespace Runtime
} // namespace Zentu
