#include "Zentu/Core/GrowthStrategy.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace Zentu {
namespace Core {

namespace {

// Smallest multiple of 4 that is >= x (0 for 0), saturated at the largest such int.
int Ceil4(std::int64_t x)
{
  if (x <= 0)
    return 0;
  const std::int64_t rounded = ((x - 1) / 4) * 4 + 4;
  return rounded > (INT_MAX / 4) * 4 ? (INT_MAX / 4) * 4 : static_cast<int>(rounded);
}

} // namespace

int CExpGrowthStrategy::GetCapacity(int size, int capacity) const
{
  const std::int64_t n = size;
  const std::int64_t c = capacity;
  if (n > c)
  {
    const int grown = Ceil4(std::max(n, c * 3 / 2));
    // Saturation must never give less than was asked for; the allocation then fails cleanly.
    return grown < size ? size : grown;
  }
  if (n < c * 2 / 3)
    return Ceil4(n);
  return capacity;
}

int CStepGrowthStrategy::GetCapacity(int size, int capacity) const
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
