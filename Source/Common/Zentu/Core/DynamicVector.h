#pragma once

// Resizable arrays. TNCDynamicVector drops its contents when it reallocates; TDynamicVector
// keeps the elements in use through a copier. The growth strategy decides when a resize
// reallocates at all: a size change inside the capacity never allocates.
// Elements are reached by index below GetSize(); there is no range test.

#include "Zentu/Core/GrowthStrategy.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Zentu {
namespace Core {

// Copies elements as raw memory (bytes and numbers).
struct TMemoryCopier
{
  template <class T>
  static void Copy(T* target, const T* source, int count)
  {
    static_assert(std::is_trivially_copyable<T>::value, "TMemoryCopier needs plain elements");
    if (count > 0)
      std::memcpy(target, source, sizeof(T) * static_cast<std::size_t>(count));
  }
};

// Copies elements one by one with their assignment, index 0 first (class elements, pointers).
struct TEqualOperatorCopier
{
  template <class T>
  static void Copy(T* target, const T* source, int count)
  {
    for (int i = 0; i < count; ++i)
      target[i] = source[i];
  }
};

template <class T, class G = CStepGrowthStrategy>
class TNCDynamicVector
{
public:
  using ElementType = T;
  using StrategyType = G;

  TNCDynamicVector() = default;

  // count default-constructed elements, size = capacity = count.
  explicit TNCDynamicVector(int count, const G& strategy = G()) : m_strategy(strategy)
  {
    if (count > 0)
    {
      m_data = Allocate(count);
      m_size = m_capacity = count;
    }
  }

  // Not copyable: the copying vector is TDynamicVector.
  TNCDynamicVector(const TNCDynamicVector&) = delete;
  TNCDynamicVector& operator=(const TNCDynamicVector&) = delete;

  TNCDynamicVector(TNCDynamicVector&& other) noexcept { Swap(other); }
  TNCDynamicVector& operator=(TNCDynamicVector&& other) noexcept
  {
    if (this != &other)
    {
      Release();
      Swap(other);
    }
    return *this;
  }

  virtual ~TNCDynamicVector() { Release(); }

  // Sets the size; reallocates only when the strategy asks for a new capacity (and, for a
  // smaller one, when allowShrink is set). A reallocation here keeps no element value.
  // If the allocation fails (std::bad_alloc) the vector is left exactly as it was.
  virtual void Resize(int size, bool allowShrink) { DoResize(size, allowShrink, nullptr); }

  T* GetData() { return m_data; }
  const T* GetData() const { return m_data; }
  int GetSize() const { return m_size; }
  int GetCapacity() const { return m_capacity; }
  bool IsEmpty() const { return m_size == 0; }

  T& operator[](int index) { return m_data[index]; }
  const T& operator[](int index) const { return m_data[index]; }

  T* begin() { return m_data; }
  T* end() { return m_data + m_size; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + m_size; }

  G& GetStrategy() { return m_strategy; }
  const G& GetStrategy() const { return m_strategy; }

  // Takes ownership of an array made with array new holding count elements:
  // size = capacity = count. The old array is released first.
  void Attach(T* array, int count)
  {
    if (array != m_data)
      Release();
    if (array != nullptr)
    {
      m_data = array;
      m_size = m_capacity = count;
    }
  }

  // Hands the array (possibly null) to the caller, who releases it with array delete.
  T* Detach() noexcept
  {
    T* array = m_data;
    m_data = nullptr;
    m_size = m_capacity = 0;
    return array;
  }

  void Swap(TNCDynamicVector& other) noexcept
  {
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
    std::swap(m_strategy, other.m_strategy);
  }

protected:
  using CopyFunction = void (*)(T*, const T*, int);

  struct SUnset
  {
  };

  // As the counting constructor, but trivially copyable elements are left unset: for a copy
  // that overwrites every one of them.
  TNCDynamicVector(int count, const G& strategy, SUnset) : m_strategy(strategy)
  {
    if (count > 0)
    {
      m_data = Allocate(count, !std::is_trivially_copyable<T>::value);
      m_size = m_capacity = count;
    }
  }

  // The common resize: the new array is built (and the kept elements copied into it) before
  // anything of this vector changes, so a throwing allocation or element copy leaves it intact.
  void DoResize(int size, bool allowShrink, CopyFunction copy)
  {
    if (size < 0)
      size = 0;
    const int newCapacity = m_strategy.GetCapacity(size, m_capacity);
    if (newCapacity == m_capacity || (newCapacity < m_capacity && !allowShrink))
    {
      m_size = size;
      return;
    }
    std::unique_ptr<T[]> fresh(newCapacity > 0 ? Allocate(newCapacity) : nullptr);
    if (copy != nullptr && fresh)
      copy(fresh.get(), m_data, std::min(m_size, newCapacity));
    Release();
    m_data = fresh.release();
    m_capacity = newCapacity;
    m_size = size;
  }

private:
  static T* Allocate(int count, bool zeroed = true)
  {
    // A byte size beyond 32 bits fails like any other impossible request.
    if (static_cast<std::uint64_t>(count) * sizeof(T) > UINT32_MAX)
      throw std::bad_alloc();
    if (!zeroed)
      return new T[static_cast<std::size_t>(count)];
    return new T[static_cast<std::size_t>(count)]();
  }

  void Release() noexcept
  {
    delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
  }

  T* m_data = nullptr;
  int m_size = 0;
  int m_capacity = 0;
  G m_strategy;
};

template <class T, class G = CStepGrowthStrategy, class Copier = TEqualOperatorCopier>
class TDynamicVector : public TNCDynamicVector<T, G>
{
  using Base = TNCDynamicVector<T, G>;

public:
  using CopierType = Copier;

  TDynamicVector() = default;
  explicit TDynamicVector(int count, const G& strategy = G()) : Base(count, strategy) {}

  // Same size as the source, capacity exactly that size, elements copied with the copier
  // (plain elements not zeroed first).
  TDynamicVector(const TDynamicVector& other) : Base(other.GetSize(), other.GetStrategy(), typename Base::SUnset())
  {
    Resize(other.GetSize(), true);
    Copier::Copy(this->GetData(), other.GetData(), other.GetSize());
  }

  TDynamicVector& operator=(const TDynamicVector& other)
  {
    if (this != &other)
    {
      this->DoResize(other.GetSize(), true, nullptr);
      Copier::Copy(this->GetData(), other.GetData(), other.GetSize());
    }
    return *this;
  }

  TDynamicVector(TDynamicVector&& other) noexcept : Base(std::move(other)) {}
  TDynamicVector& operator=(TDynamicVector&& other) noexcept
  {
    Base::operator=(std::move(other));
    return *this;
  }

  ~TDynamicVector() override = default;

  // As the base, except that the first min(old size, new capacity) elements survive a
  // reallocation.
  void Resize(int size, bool allowShrink) override { this->DoResize(size, allowShrink, &Copier::template Copy<T>); }
};

} // namespace Core
} // namespace Zentu
