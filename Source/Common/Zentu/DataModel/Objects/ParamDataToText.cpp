/*
 * Expands the placeholders that refer to a described parameter, using the description held in
 * m_info. The number fields use this converter's own formatting, while the value text comes from
 * the described parameter's converter.
 */
#include "Zentu/DataModel/Objects/ParamDataToText.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace Objects {

CParamDataToText::CParamDataToText() : CParamValueToText("%.1f", "{text_value} {unit}", "%.1f") {}

CParamDataToText::CParamDataToText(const CParamDataToText& other) : IParamValueToText(), CParamValueToText(other) {}

IParamValueToText* CParamDataToText::Clone() const
{
  return new CParamDataToText(*this);
}

// Returns false, with nothing appended, for a name it does not know.
bool CParamDataToText::AppendPlaceholder(const char* name, int length, float value, Core::CCharString& out) const
{
  if (IsPlaceholder(name, length, "{value}"))
    AppendFormattedValue(value, out);
  else if (IsPlaceholder(name, length, "{unit}"))
    out.Append(m_info.GetUnit());
  else if (IsPlaceholder(name, length, "{min}"))
    AppendFormattedValue(m_info.GetMin(), out);
  else if (IsPlaceholder(name, length, "{max}"))
    AppendFormattedValue(m_info.GetMax(), out);
  else if (IsPlaceholder(name, length, "{default}"))
    AppendFormattedValue(m_info.GetDefault(), out);
  else if (IsPlaceholder(name, length, "{comment}"))
    out.Append(m_info.GetComment());
  else if (IsPlaceholder(name, length, "{name}"))
    out.Append(m_info.GetName());
  else if (IsPlaceholder(name, length, "{text_value}"))
  {
    // ToText hands over a new[] array, so the unique_ptr frees it even if Append throws. The value
    // passed in is the one being shown; m_info supplies only the converter.
    char* text = nullptr;
    m_info.GetValueToText().ToText(value, text);
    std::unique_ptr<char[]> owned(text);
    out.Append(text);
  }
  else
    return false;
  return true;
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
