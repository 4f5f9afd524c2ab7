#pragma once

// A plain array of 32-bit words whose new words always read 0 (per-section filter state).
// Shrinking never frees memory; growth beyond the capacity reallocates to exactly the count.

#include <cstdint>

namespace Zentu {
namespace Core {

class CZeroFillArray
{
public:
  CZeroFillArray() = default;
  CZeroFillArray(const CZeroFillArray&) = delete;
  CZeroFillArray& operator=(const CZeroFillArray&) = delete;
  ~CZeroFillArray();

  // The first min(count, n) words survive; words from there up to n read 0.
  void SetCount(int count);

  int GetCount() const { return m_count; }
  int GetCapacity() const { return m_capacity; }
  std::uint32_t* GetData() { return m_data; }
  const std::uint32_t* GetData() const { return m_data; }

private:
  int m_capacity = 0;
  int m_count = 0;
  std::uint32_t* m_data = nullptr;
};

} // namespace Core
} // namespace Zentu
