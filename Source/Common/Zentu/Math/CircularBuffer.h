#pragma once

// TCircularBuffer: a power-of-two ring of values; every index is wrapped by masking with
// size - 1. The owner (delay line, histogram window) writes through Push and reads back
// through Get, or scans the ring directly. Push and Get allocate nothing and take no lock;
// only SetSize allocates. Single-threaded.

#include "Zentu/Containers/Count.h"

#include <algorithm>
#include <memory>

namespace Zentu {
namespace Core {

template <class T>
class TCircularBuffer : public virtual Containers::ICount
{
public:
  TCircularBuffer() { SetSize(0); }

  TCircularBuffer(const TCircularBuffer& other)
    : Containers::IConstCount(),
      Containers::ICount(),
      m_data(new T[static_cast<std::size_t>(other.m_size)]),
      m_mask(other.m_mask),
      m_index(other.m_index),
      m_size(other.m_size)
  {
    std::copy(other.m_data.get(), other.m_data.get() + m_size, m_data.get());
  }

  TCircularBuffer& operator=(const TCircularBuffer& other)
  {
    if (this != &other)
    {
      if (m_size != other.m_size)
      {
        m_data.reset(new T[static_cast<std::size_t>(other.m_size)]);
        m_size = other.m_size;
        m_mask = other.m_mask;
      }
      std::copy(other.m_data.get(), other.m_data.get() + m_size, m_data.get());
      m_index = other.m_index;
    }
    return *this;
  }

  ~TCircularBuffer() override = default;

  // The smallest power of two that holds n, at least 1: 0 -> 1, 1 -> 2, 3 -> 4, 5 -> 8,
  // 44100 -> 65536; powers of two from 2 up stay.
  static int RoundSize(int n)
  {
    if (n >= 2 && (n & (n - 1)) == 0)
      return n;
    constexpr int largest = 1 << 30;
    if (n >= largest)
      return largest;
    int size = 1;
    while (n > 0)
    {
      size <<= 1;
      n >>= 1;
    }
    return size;
  }

  // Resizes to RoundSize(n). The same rounded size keeps the contents; a new size gives a
  // ring of zeros (owners fill it). The index is kept; every access masks it.
  void SetSize(int n)
  {
    const int size = RoundSize(n);
    if (size == m_size)
      return;
    m_data.reset(new T[static_cast<std::size_t>(size)]());
    m_size = size;
    m_mask = size - 1;
  }

  int GetCount() const override { return m_size; }
  void SetCount(int count) override { SetSize(count); }
  int GetSize() const { return m_size; }

  void Push(T value)
  {
    m_index = (m_index + 1) & m_mask;
    m_data[m_index] = value;
  }

  // The element k places before the newest (k = 0 is the newest).
  T Get(int k) const { return m_data[(m_index - k) & m_mask]; }

  // n times Push(0).
  void PushZeros(int n)
  {
    for (int i = 0; i < n; ++i)
      Push(T());
  }

  // Every element = value; the index stays.
  void Fill(T value) { std::fill(m_data.get(), m_data.get() + m_size, value); }

  // Direct access for owners that scan the ring.
  T* GetData() { return m_data.get(); }
  const T* GetData() const { return m_data.get(); }
  int GetMask() const { return m_mask; }
  int GetIndex() const { return m_index; }
  void SetIndex(int index) { m_index = index & m_mask; }

private:
  std::unique_ptr<T[]> m_data;
  int m_mask = 0;
  int m_index = 0;
  int m_size = 0;
};

} // namespace Core
} // namespace Zentu
