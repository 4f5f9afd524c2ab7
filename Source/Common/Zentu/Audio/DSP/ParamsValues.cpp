/*
 * Storage for parameter values, as a fixed-size array or a resizable vector, plus a view that
 * joins two value sources end to end. Copies are deep, so each object owns its floats.
 */
#include "Zentu/Audio/DSP/ParamsValues.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

// The trailing parentheses zero the array; a count of 0 or less gives a null pointer and count 0.
CParamsValues::CParamsValues(int count)
  : m_values(count > 0 ? new float[static_cast<std::size_t>(count)]() : nullptr), m_count(count > 0 ? count : 0)
{
}

CParamsValues::CParamsValues(const CParamsValues& other) : CParamsValues(other.m_count)
{
  std::copy(other.m_values, other.m_values + m_count, m_values);
}

CParamsValues::CParamsValues(const IConstParamsValues& source) : CParamsValues(source.GetCount())
{
  for (int i = 0; i < m_count; ++i)
    m_values[i] = source.GetValue(i);
}

CParamsValues::~CParamsValues()
{
  delete[] m_values;
}

CDynamicParamsValues::CDynamicParamsValues(int count) : m_values(count) {}

CDynamicParamsValues::CDynamicParamsValues(const CDynamicParamsValues& other) : m_values(other.GetCount())
{
  std::copy(other.m_values.begin(), other.m_values.end(), m_values.begin());
}

CDynamicParamsValues& CDynamicParamsValues::operator=(const CDynamicParamsValues& other)
{
  // On self-assignment std::copy would get a destination inside its own source range, which it
  // does not allow.
  if (this != &other)
  {
    m_values.Resize(other.GetCount(), false);
    std::copy(other.m_values.begin(), other.m_values.end(), m_values.begin());
  }
  return *this;
}

float CConstParamsValuesMux::GetValue(int index) const
{
  const int firstCount = m_first->GetCount();
  // With 3 values in the first source, index 4 reads value 1 of the second.
  return index < firstCount ? m_first->GetValue(index) : m_second->GetValue(index - firstCount);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
