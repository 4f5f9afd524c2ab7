#pragma once

// A value vector of const references to T, held as pointers. It owns nothing it points to:
// the owner stores pointers to objects it owns (through GetPointers() or SetValue) before the
// vector is read, and keeps them alive while the vector is used. New slots are null.
// SetValue stores a clone (T::Clone) that the vector does not release; the caller that uses
// SetValue takes over releasing what the slot pointed to.

#include "Zentu/Containers/ValueVector.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace Containers {

template <class T>
class TPointersValueVector : public virtual IValueVector<const T&>
{
public:
  using Pointers = Core::TDynamicVector<T*, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>;

  explicit TPointersValueVector(int count = 0) : m_pointers(count) {}

  int GetCount() const override { return m_pointers.GetSize(); }
  // The slot must be set.
  const T& GetValue(int index) const override { return *m_pointers[index]; }
  void SetValue(int index, const T& value) override { m_pointers[index] = value.Clone(); }

  Pointers& GetPointers() { return m_pointers; }
  const Pointers& GetPointers() const { return m_pointers; }

private:
  Pointers m_pointers;
};

} // namespace Containers
} // namespace Zentu
