/*
 * Resizes the word array, reallocating only when the count exceeds the capacity.
 */
#include "Zentu/Core/ZeroFillArray.h"

#include <algorithm>
#include <cstring>

namespace Zentu {
namespace Core {

CZeroFillArray::~CZeroFillArray()
{
  delete[] m_data;
  m_data = nullptr;
}

void CZeroFillArray::SetCount(int count)
{
  if (count < 0)
    count = 0;
  if (count == m_count)
    return;
  const int kept = std::min(m_count, count);
  if (count > m_capacity)
  {
    // Allocated before anything changes, so a throwing new leaves the array intact.
    std::uint32_t* grown = new std::uint32_t[static_cast<std::size_t>(count)];
    if (kept > 0)
      std::memcpy(grown, m_data, sizeof(std::uint32_t) * static_cast<std::size_t>(kept));
    delete[] m_data;
    m_data = grown;
    m_capacity = count;
  }
  // Also clears words left by an earlier shrink: from 5 to 2 to 4, words 2 and 3 are zeroed again.
  if (count > kept)
    std::memset(m_data + kept, 0, sizeof(std::uint32_t) * static_cast<std::size_t>(count - kept));
  m_count = count;
}

} // namespace Core
} // namespace Zentu
