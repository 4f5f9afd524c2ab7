#pragma once

#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace Objects {

// A text that names the values of an enumerated parameter: setting it to "Off;On" makes the
// parameter's info show "Off" for its minimum, "On" for the next step, and so on. The info
// borrows this object's converter; when this object goes, the info gets its own copy of it.
// The info must outlive this object, or be detached first with SetInfo(nullptr).
class CParamTextEnumValueBuilderString : public CCaptureString
{
public:
  explicit CParamTextEnumValueBuilderString(IParamInfo* info);
  ~CParamTextEnumValueBuilderString() override;

  // Leaves a previous info showing a copy of the names it had.
  void SetInfo(IParamInfo* info);
  IParamInfo* GetParamInfo() const { return m_info; }
  CEnumToText const& GetConverter() const { return m_converter; }

protected:
  void AssignValue(char const* text) override;

private:
  void Withdraw();

  CEnumToText m_converter;
  // The copy the info keeps when this goes, made with each list: a destructor allocates nothing.
  std::unique_ptr<IParamValueToText> m_copy;
  IParamInfo* m_info;
};

// The index offset of an enumeration whose first value is min: min + 0.5 truncated toward
// zero, kept within the int range (a NaN gives 0).
int EnumOffsetOf(float min);

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
