#pragma once

// The iterator interfaces over a standard container (map, hash map, list) that the iterator
// does not own. The container must outlive the iterator and must not change while it is used.
// Next follows the container's own order (for a hash map its internal order, not insertion).
//
// An adapter picks which part of an element is presented: CFirstAdapt the key of a map
// element, CSecondAdapt the mapped value, CIdentityAdapt the element itself (lists).
// Value iterators present a CCharString as its text ("" for an unfilled string).

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Core/CharString.h"

#include <type_traits>

namespace Zentu {
namespace Containers {

struct CIdentityAdapt
{
  template <class E>
  static E& Get(E& element) { return element; }
};

struct CFirstAdapt
{
  template <class E>
  static auto& Get(E& element) { return element.first; }
};

struct CSecondAdapt
{
  template <class E>
  static auto& Get(E& element) { return element.second; }
};

namespace Detail {

inline const char* Present(const Core::CCharString& text)
{
  return text.GetString();
}

template <class X>
const X& Present(const X& value)
{
  return value;
}

// An element part seen as a pointer to the interface: pointers as they are, objects by address.
template <class T>
const T* ToConstPointer(const T* pointer)
{
  return pointer;
}

template <class T>
const T* ToConstPointer(const T& object)
{
  return &object;
}

template <class T>
T* ToPointer(T* pointer)
{
  return pointer;
}

template <class T>
T* ToPointer(T& object)
{
  return &object;
}

} // namespace Detail

template <class T, class Container, class Adapter = CIdentityAdapt>
class TStdConstIterator : public virtual IConstIterator<T>
{
public:
  explicit TStdConstIterator(const Container& container)
    : m_container(&container), m_current(container.end())
  {
  }

  bool IsDone() const override { return m_current == m_container->end(); }
  void Stop() override { m_current = m_container->end(); }
  void First() override { m_current = m_container->begin(); }
  void Next() override
  {
    if (!IsDone())
      ++m_current;
  }
  // Null when done.
  const T* Get() const override
  {
    return IsDone() ? nullptr : Detail::ToConstPointer<T>(Adapter::Get(*m_current));
  }

private:
  const Container* m_container;
  typename Container::const_iterator m_current;
};

template <class T, class Container, class Adapter = CIdentityAdapt>
class TStdIterator : public virtual IIterator<T>
{
public:
  explicit TStdIterator(Container& container) : m_container(&container), m_current(container.end())
  {
  }

  bool IsDone() const override { return m_current == m_container->end(); }
  void Stop() override { m_current = m_container->end(); }
  void First() override { m_current = m_container->begin(); }
  void Next() override
  {
    if (!IsDone())
      ++m_current;
  }
  // Null when done.
  const T* Get() const override
  {
    return IsDone() ? nullptr : Detail::ToConstPointer<T>(Adapter::Get(*m_current));
  }
  T* Get() override { return IsDone() ? nullptr : Detail::ToPointer<T>(Adapter::Get(*m_current)); }

private:
  Container* m_container;
  typename Container::iterator m_current;
};

template <class T, class Container, class Adapter = CIdentityAdapt>
class TStdConstValueIterator : public virtual IConstValueIterator<T>
{
public:
  explicit TStdConstValueIterator(const Container& container)
    : m_container(&container), m_current(container.end())
  {
  }

  bool IsDone() const override { return m_current == m_container->end(); }
  void Stop() override { m_current = m_container->end(); }
  void First() override { m_current = m_container->begin(); }
  void Next() override
  {
    if (!IsDone())
      ++m_current;
  }
  // Must not be called when done, except for default-constructible values (then T()).
  T Get() const override
  {
    if constexpr (std::is_default_constructible<T>::value)
    {
      if (IsDone())
        return T();
    }
    return Detail::Present(Adapter::Get(*m_current));
  }

private:
  const Container* m_container;
  typename Container::const_iterator m_current;
};

} // namespace Containers
} // namespace Zentu
