#pragma once

// An owning collection of heap-allocated C objects with stable addresses, seen as a vector of
// their interface I. The count is fixed at construction; the collection deletes its elements.

#include "Zentu/Containers/Vector.h"

#include <memory>

namespace Zentu {
namespace CoreUtilities {

template <class C, class I, class IV = Containers::IVector<I>>
class TCollection : public virtual IV
{
public:
  // count elements: copies of source[0..count) when a source array is given, else defaults.
  explicit TCollection(int count, const C* source = nullptr)
  {
    if (count <= 0)
      return;
    // Built completely before the collection takes over, so a throwing copy leaks nothing.
    std::unique_ptr<std::unique_ptr<C>[]> built(new std::unique_ptr<C>[static_cast<std::size_t>(count)]);
    for (int i = 0; i < count; ++i)
      built[i].reset(source != nullptr ? new C(source[i]) : new C());
    m_elements = new C*[static_cast<std::size_t>(count)];
    for (int i = 0; i < count; ++i)
      m_elements[i] = built[i].release();
    m_count = count;
  }

  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  ~TCollection() override
  {
    for (int i = 0; i < m_count; ++i)
    {
      delete m_elements[i];
      m_elements[i] = nullptr;
    }
    delete[] m_elements;
    m_elements = nullptr;
    m_count = 0;
  }

  int GetCount() const override { return m_count; }
  const I* Get(int index) const override { return m_elements[index]; }
  I* Get(int index) override { return m_elements[index]; }

  // Replaces the element at index, deleting the old one; the collection owns element.
  void Set(int index, C* element)
  {
    if (m_elements[index] == element)
      return;
    delete m_elements[index];
    m_elements[index] = element;
  }

private:
  C** m_elements = nullptr;
  int m_count = 0;
};

} // namespace CoreUtilities
} // namespace Zentu
