#pragma once

#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A number converter whose template may also name fields of the parameter it shows:
// "{unit}", "{min}", "{max}", "{default}", "{comment}", "{name}" and "{text_value}" (the text
// of that parameter's own converter). The owner fills the description with CopyFrom and then
// notifies this converter's event provider itself.
class CParamDataToText : public CParamValueToText
{
public:
  // Format "%.1f" (also the default for unsafe formats), template "{text_value} {unit}",
  // an empty continuous description.
  CParamDataToText();
  // Copies the converter settings; the copy's description is a new default one.
  CParamDataToText(const CParamDataToText& other);
  CParamDataToText& operator=(const CParamDataToText&) = delete;
  ~CParamDataToText() override = default;

  IParamValueToText* Clone() const override;

  CParamInfo& GetParamInfo() { return m_info; }
  const CParamInfo& GetParamInfo() const { return m_info; }

protected:
  bool AppendPlaceholder(const char* name, int length, float value, Core::CCharString& out) const override;

private:
  CParamInfo m_info;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
