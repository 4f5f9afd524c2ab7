/*
 * Presents two vectors of functions as one by asking each for its count and shifting the index for
 * the second.
 */
#include "Zentu/Math/FunctionValuesMux.h"

namespace Zentu {
namespace Math {

CConstFunctionValuesMux::CConstFunctionValuesMux(const Source* first, const Source* second)
  : m_first(first), m_second(second)
{
}

CConstFunctionValuesMux::~CConstFunctionValuesMux() = default;

namespace {

int CountOf(const CConstFunctionValuesMux::Source* source)
{
  return source != nullptr ? source->GetCount() : 0;
}

} // namespace

int CConstFunctionValuesMux::GetCount() const
{
  return CountOf(m_first) + CountOf(m_second);
}

const IFunction& CConstFunctionValuesMux::GetValue(int index) const
{
  const int firstCount = CountOf(m_first);
  // With 2 functions in the first source and 3 in the second, index 3 gives the second's item 1. A
  // null first source counts 0, so valid indexes skip it.
  if (index < firstCount)
    return m_first->GetValue(index);
  return m_second->GetValue(index - firstCount);
}

void CConstFunctionValuesMux::SetSources(const Source* first, const Source* second)
{
  m_first = first;
  m_second = second;
}

} // namespace Math
} // namespace Zentu
