#pragma once

#include <type_traits>
#include <utility>

namespace Zentu {
namespace Core {

// The common deletable type: anything that must be deleted through one type is held as this.
class IDestroy
{
public:
  virtual ~IDestroy() = default;
};

// A holder that gives out its object as an untyped pointer.
class IVoid : public virtual IDestroy
{
public:
  virtual void const* GetPointer() const = 0;
  virtual void* GetPointer() = 0;
};

// A pointer with its owned flag: deletes the object (through its virtual destructor) when it
// owns it, on destruction and when the object is replaced. Move-only; owns by default.
template <class T>
class TOwnership : public virtual IVoid
{
public:
  TOwnership() = default;
  explicit TOwnership(T* object, bool owned = true) : m_object(object), m_owned(owned ? 1 : 0) {}

  TOwnership(TOwnership&& other) noexcept : m_object(other.m_object), m_owned(other.m_owned)
  {
    other.m_object = nullptr;
    other.m_owned = 1;
  }
  TOwnership& operator=(TOwnership&& other) noexcept
  {
    if (this != &other)
    {
      Set(other.m_object, other.m_owned == 1);
      other.m_object = nullptr;
      other.m_owned = 1;
    }
    return *this;
  }
  TOwnership(TOwnership const&) = delete;
  TOwnership& operator=(TOwnership const&) = delete;

  ~TOwnership() override { Reset(); }

  void const* GetPointer() const override { return m_object; }
  void* GetPointer() override { return const_cast<std::remove_const_t<T>*>(m_object); }

  T* Get() const { return m_object; }
  T* operator->() const { return m_object; }
  T& operator*() const { return *m_object; }
  bool IsOwned() const { return m_owned == 1; }

  // Replaces the object, deleting the old one when it was owned (and is not the new one).
  void Set(T* object, bool owned = true)
  {
    if (m_owned == 1 && m_object != nullptr && m_object != object)
      delete m_object;
    m_object = object;
    m_owned = owned ? 1 : 0;
  }

  // Deletes the object when owned; the holder is empty (and owning) afterwards.
  void Reset() { Set(nullptr, true); }

  // Gives the object up without deleting it.
  T* Release()
  {
    T* object = m_object;
    m_object = nullptr;
    m_owned = 1;
    return object;
  }

protected:
  T* m_object = nullptr;
  int m_owned = 1;
};

// A TOwnership whose copy holds an owned clone (T::Clone) of the source's object, whether the
// source owned its object or not. Constructed from a pointer it does not own it by default.
template <class T>
class TOwnershipWithClone : public TOwnership<T>
{
public:
  TOwnershipWithClone() = default;
  explicit TOwnershipWithClone(T* object, bool owned = false) : TOwnership<T>(object, owned) {}

  TOwnershipWithClone(TOwnershipWithClone const& other) : TOwnership<T>(CloneOf(other.Get()), true) {}
  TOwnershipWithClone& operator=(TOwnershipWithClone const& other)
  {
    if (this != &other)
      this->Set(CloneOf(other.Get()), true);
    return *this;
  }
  TOwnershipWithClone(TOwnershipWithClone&&) noexcept = default;
  TOwnershipWithClone& operator=(TOwnershipWithClone&&) noexcept = default;
  ~TOwnershipWithClone() override = default;

private:
  static T* CloneOf(T* object) { return object ? object->Clone() : nullptr; }
};

} // namespace Core
} // namespace Zentu
