#pragma once

// Views that show two vectors as one: the first source's elements, then the second's.
// They own neither source; the sources must outlive the view (or be replaced first).
// Counts are asked of the sources at every call, so the view follows their changes.
// No range test: an index below the first's count goes to first, any other to second.

#include "Zentu/Containers/ValueVector.h"
#include "Zentu/Containers/Vector.h"

#include <utility>

namespace Zentu {
namespace Containers {

template <class T, class V = IConstVector<T>>
class TConstVectorMux : public virtual IConstVector<T>
{
public:
  TConstVectorMux(const V* first = nullptr, const V* second = nullptr) : m_constFirst(first), m_constSecond(second) {}

  int GetCount() const override { return m_constFirst->GetCount() + m_constSecond->GetCount(); }

  const T* Get(int index) const override
  {
    const int firstCount = m_constFirst->GetCount();
    return index < firstCount ? m_constFirst->Get(index) : m_constSecond->Get(index - firstCount);
  }

  // The same view then lists second's elements first.
  virtual void Swap() { std::swap(m_constFirst, m_constSecond); }

  void SetSources(const V* first, const V* second)
  {
    m_constFirst = first;
    m_constSecond = second;
  }

protected:
  const V* m_constFirst;
  const V* m_constSecond;
};

template <class T, class V = IVector<T>>
class TVectorMux : public TConstVectorMux<T, V>, public virtual IVector<T>
{
  using Base = TConstVectorMux<T, V>;

public:
  TVectorMux(V* first = nullptr, V* second = nullptr) : Base(first, second), m_first(first), m_second(second) {}

  const T* Get(int index) const override { return Base::Get(index); }

  T* Get(int index) override
  {
    const int firstCount = m_first->GetCount();
    return index < firstCount ? m_first->Get(index) : m_second->Get(index - firstCount);
  }

  void Swap() override
  {
    Base::Swap();
    std::swap(m_first, m_second);
  }

  void SetSources(V* first, V* second)
  {
    Base::SetSources(first, second);
    m_first = first;
    m_second = second;
  }

private:
  V* m_first;
  V* m_second;
};

template <class T, class V = IConstValueVector<T>>
class TConstValueVectorMux : public virtual IConstValueVector<T>
{
public:
  TConstValueVectorMux(const V* first = nullptr, const V* second = nullptr) : m_first(first), m_second(second) {}

  int GetCount() const override { return m_first->GetCount() + m_second->GetCount(); }

  T GetValue(int index) const override
  {
    const int firstCount = m_first->GetCount();
    return index < firstCount ? m_first->GetValue(index) : m_second->GetValue(index - firstCount);
  }

  void SetSources(const V* first, const V* second)
  {
    m_first = first;
    m_second = second;
  }

private:
  const V* m_first;
  const V* m_second;
};

} // namespace Containers
} // namespace Zentu
