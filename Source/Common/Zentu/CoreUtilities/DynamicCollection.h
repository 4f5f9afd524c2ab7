#pragma once

// An owning collection of C objects held by value in a dynamic vector, seen as a vector of
// their interface I. The owner resizes the element vector directly (GetElements() or
// SetCount) and fills the elements in place; element addresses change when it reallocates.

#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/DynamicVector.h"

namespace Zentu {
namespace CoreUtilities {

template <class C, class I, class IV = Containers::IVector<I>,
          class V = Core::TDynamicVector<C, Core::CStepGrowthStrategy, Core::TEqualOperatorCopier>>
class TDynamicCollection : public virtual IV
{
public:
  using Elements = V;

  TDynamicCollection() = default;
  // count default-constructed elements.
  explicit TDynamicCollection(int count) : m_elements(count) {}
  // Elements copied one by one (only when V is copyable).
  TDynamicCollection(const TDynamicCollection&) = default;
  TDynamicCollection& operator=(const TDynamicCollection&) = default;

  // Element-wise assignment from any vector of I (C must be assignable from I).
  TDynamicCollection& operator=(const Containers::IConstVector<I>& source)
  {
    if (static_cast<const Containers::IConstVector<I>*>(this) == &source)
      return *this;
    const int count = source.GetCount();
    m_elements.Resize(count, true);
    for (int i = 0; i < count; ++i)
      m_elements[i] = *source.Get(i);
    return *this;
  }

  int GetCount() const override { return m_elements.GetSize(); }
  const I* Get(int index) const override { return &m_elements[index]; }
  I* Get(int index) override { return &m_elements[index]; }

  // New elements are default-constructed.
  void SetCount(int count, bool allowShrink) { m_elements.Resize(count, allowShrink); }

  Elements& GetElements() { return m_elements; }
  const Elements& GetElements() const { return m_elements; }

private:
  Elements m_elements;
};

} // namespace CoreUtilities
} // namespace Zentu
