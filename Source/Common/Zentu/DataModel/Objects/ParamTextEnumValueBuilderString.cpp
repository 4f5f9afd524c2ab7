#include "Zentu/DataModel/Objects/ParamTextEnumValueBuilderString.h"

#include <climits>

namespace Zentu {
namespace DataModel {
namespace Objects {

int EnumOffsetOf(float min)
{
  double const shifted = static_cast<double>(min) + 0.5;
  if (!(shifted == shifted))
    return 0;
  if (shifted >= static_cast<double>(INT_MAX))
    return INT_MAX;
  if (shifted <= static_cast<double>(INT_MIN))
    return INT_MIN;
  return static_cast<int>(shifted);
}

CParamTextEnumValueBuilderString::CParamTextEnumValueBuilderString(IParamInfo* info)
  : m_converter(nullptr, 0), m_info(info)
{
}

CParamTextEnumValueBuilderString::~CParamTextEnumValueBuilderString()
{
  Withdraw();
}

void CParamTextEnumValueBuilderString::SetInfo(IParamInfo* info)
{
  if (info == m_info)
    return;
  Withdraw();
  m_info = info;
}

void CParamTextEnumValueBuilderString::AssignValue(char const* text)
{
  CCaptureString::AssignValue(text);
  if (m_info == nullptr)
  {
    m_converter.SetList(text, 0);
    return;
  }
  m_converter.SetList(text, EnumOffsetOf(m_info->GetMin()));
  // Short of memory this throws before the info shows the list through this object.
  m_copy.reset(m_converter.Clone());
  m_info->SetValueToText(&m_converter, false);
}

// The info keeps showing the same names through its own copy of the converter.
void CParamTextEnumValueBuilderString::Withdraw()
{
  if (m_info != nullptr && &m_info->GetValueToText() == &m_converter)
    m_info->SetValueToText(m_copy != nullptr ? m_copy.release() : m_converter.Clone(), true);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
