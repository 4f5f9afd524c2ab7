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
#include <utility>

namespace Zentu {
namespace Containers {

struct CIdentityAdapt
{
  template <class E>
  static E& Get(E& element)
  {
    return element;
  }
};

struct CFirstAdapt
{
  template <class E>
  static auto& Get(E& element)
  {
    return element.first;
  }
};

struct CSecondAdapt
{
  template <class E>
  static auto& Get(E& element)
  {
    return element.second;
  }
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

// The walk over the container that every iterator below shares; Interface declares it.
template <class Interface, class Container>
class TStdWalk : public virtual Interface
{
public:
  bool IsDone() const override { return m_current == m_container->end(); }
  void Stop() override { m_current = m_container->end(); }
  void First() override { m_current = m_container->begin(); }
  void Next() override
  {
    if (!IsDone())
      ++m_current;
  }

protected:
  explicit TStdWalk(Container& container) : m_container(&container), m_current(container.end()) {}

  // The container's const_iterator when Container is const, its iterator otherwise.
  using Position = decltype(std::declval<Container&>().begin());
  const Position& Current() const { return m_current; }

private:
  Container* m_container;
  Position m_current;
};

} // namespace Detail

template <class T, class Container, class Adapter = CIdentityAdapt>
class TStdConstIterator : public Detail::TStdWalk<IConstIterator<T>, const Container>
{
  using Walk = Detail::TStdWalk<IConstIterator<T>, const Container>;

public:
  explicit TStdConstIterator(const Container& container) : Walk(container) {}

  // Null when done.
  const T* Get() const override
  {
    return this->IsDone() ? nullptr : Detail::ToConstPointer<T>(Adapter::Get(*this->Current()));
  }
};

template <class T, class Container, class Adapter = CIdentityAdapt>
class TStdIterator : public Detail::TStdWalk<IIterator<T>, Container>
{
  using Walk = Detail::TStdWalk<IIterator<T>, Container>;

public:
  explicit TStdIterator(Container& container) : Walk(container) {}

  // Null when done.
  const T* Get() const override
  {
    return this->IsDone() ? nullptr : Detail::ToConstPointer<T>(Adapter::Get(*this->Current()));
  }
  T* Get() override { return this->IsDone() ? nullptr : Detail::ToPointer<T>(Adapter::Get(*this->Current())); }
};

template <class T, class Container, class Adapter = CIdentityAdapt>
class TStdConstValueIterator : public Detail::TStdWalk<IConstValueIterator<T>, const Container>
{
  using Walk = Detail::TStdWalk<IConstValueIterator<T>, const Container>;

public:
  explicit TStdConstValueIterator(const Container& container) : Walk(container) {}

  // Must not be called when done, except for default-constructible values (then T()).
  T Get() const override
  {
    if constexpr (std::is_default_constructible<T>::value)
    {
      if (this->IsDone())
        return T();
    }
    return Detail::Present(Adapter::Get(*this->Current()));
  }
};

} // namespace Containers
} // namespace Zentu
