#pragma once

// Indexed access to interface objects. Indices are not validated: 0 <= index < GetCount().
// Pointers handed out stay owned by the vector (or by whatever it views).

#include "Zentu/Containers/Count.h"

namespace Zentu {
namespace Containers {

template <class T>
class IConstVector : public virtual IConstCount
{
public:
  virtual const T* Get(int index) const = 0;
  ~IConstVector() override = default;
};

template <class T>
class IVector : public virtual IConstVector<T>
{
public:
  using IConstVector<T>::Get;
  virtual T* Get(int index) = 0;
  ~IVector() override = default;
};

} // namespace Containers
} // namespace Zentu
