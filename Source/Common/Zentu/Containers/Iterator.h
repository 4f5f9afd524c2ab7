#pragma once

// Iterators created on request and deleted by the caller. A new iterator has no current
// element: call First() before reading. An iterator must not outlive, or be used after a
// change of, the container it walks.

namespace Zentu {
namespace Containers {

// Over interface objects: Get() gives a pointer to the current element.
template <class T>
class IConstIterator
{
public:
  // True when there is no current element.
  virtual bool IsDone() const = 0;
  // Drops the current element; IsDone() becomes true.
  virtual void Stop() = 0;
  // The first element becomes current (none for an empty container).
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual const T* Get() const = 0;
  virtual ~IConstIterator() = default;
};

template <class T>
class IIterator : public virtual IConstIterator<T>
{
public:
  using IConstIterator<T>::Get;
  virtual T* Get() = 0;
  ~IIterator() override = default;
};

// Over values (for example const char*): Get() gives the current value.
template <class T>
class IConstValueIterator
{
public:
  virtual bool IsDone() const = 0;
  virtual void Stop() = 0;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual T Get() const = 0;
  virtual ~IConstValueIterator() = default;
};

} // namespace Containers
} // namespace Zentu
