#pragma once

// Growth rules of the dynamic vectors: given the current capacity and a requested size, the
// capacity the vector should have. Both rules only grow when the size exceeds the capacity and
// only shrink when the size falls well below it, so size changes near the capacity are free.

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Zentu {
namespace Core {

// Geometric growth (x1.5, rounded up to a multiple of 4): amortised constant-time appends.
// Used by the string buffer.
class CExpGrowthStrategy
{
public:
  int GetCapacity(int size, int capacity) const;
};

// Linear growth by a fixed step (1 everywhere in the system): exact-fit arrays for vectors
// that are sized once and grow rarely.
class CStepGrowthStrategy
{
public:
  explicit CStepGrowthStrategy(int step = 1) : m_step(step) {}

  int GetCapacity(int size, int capacity) const;

  int GetStep() const { return m_step; }
  void SetStep(int step) { m_step = step; }

private:
  int m_step;
};

namespace Detail {

// Smallest multiple of 4 that is >= x (0 for 0), saturated at the largest such int.
inline int Ceil4(std::int64_t x)
{
  if (x <= 0)
    return 0;
  const std::int64_t rounded = ((x - 1) / 4) * 4 + 4;
  return rounded > (INT_MAX / 4) * 4 ? (INT_MAX / 4) * 4 : static_cast<int>(rounded);
}

} // namespace Detail

inline int CExpGrowthStrategy::GetCapacity(int size, int capacity) const
{
  const std::int64_t n = size;
  const std::int64_t c = capacity;
  if (n > c)
  {
    const int grown = Detail::Ceil4(std::max(n, c * 3 / 2));
    // Saturation must never give less than was asked for; the allocation then fails cleanly.
    return grown < size ? size : grown;
  }
  if (n < c * 2 / 3)
    return Detail::Ceil4(n);
  return capacity;
}

inline int CStepGrowthStrategy::GetCapacity(int size, int capacity) const
{
  const std::int64_t n = size;
  const std::int64_t c = capacity;
  if (n > c)
    return static_cast<int>(std::min<std::int64_t>(std::max(n, c + m_step), INT_MAX));
  if (n < c - m_step)
    return size;
  return capacity;
}

} // namespace Core
} // namespace Zentu
