#include "Zentu/Math/FunctionValuesMux.h"

namespace Zentu {
namespace Math {

CConstFunctionValuesMux::CConstFunctionValuesMux(const Source* first, const Source* second)
    : m_first(first), m_second(second)
{
}

CConstFunctionValuesMux::~CConstFunctionValuesMux() = default;

int CConstFunctionValuesMux::GetCount() const
{
  return m_first->GetCount() + m_second->GetCount();
}

const IFunction& CConstFunctionValuesMux::GetValue(int index) const
{
  const int firstCount = m_first->GetCount();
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
