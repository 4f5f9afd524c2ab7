#pragma once

// Indexed access to values (float, const char*, function references). Indices are not
// validated: 0 <= index < GetCount().

#include "Zentu/Containers/Count.h"

namespace Zentu {
namespace Containers {

template <class T>
class IConstValueVector : public virtual IConstCount
{
public:
  virtual T GetValue(int index) const = 0;
  ~IConstValueVector() override = default;
};

template <class T>
class IValueVector : public virtual IConstValueVector<T>
{
public:
  virtual void SetValue(int index, T value) = 0;
  ~IValueVector() override = default;
};

} // namespace Containers
} // namespace Zentu
