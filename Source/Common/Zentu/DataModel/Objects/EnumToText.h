#pragma once

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/DynamicVector.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// A list of item texts ("Flow;Loop;Trigger") indexed by the rounded value: the item at
// trunc(value + 0.5) - offset, or "Out Of Bounds" outside the list (NaN and values beyond the
// int range included).
class CEnumToText : public virtual IParamValueToText
{
public:
  // Items are separated by ';' and may be empty; an empty or null list gives no items.
  explicit CEnumToText(const char* list, int offset = 0);
  CEnumToText(const CEnumToText& other);
  CEnumToText& operator=(const CEnumToText&) = delete;
  ~CEnumToText() override = default;

  void ToText(float value, char*& text) const override;
  IParamValueToText* Clone() const override;

  // Replaces all items and the offset; notifies nobody.
  void SetList(const char* list, int offset);

  int GetCount() const { return m_items.GetSize(); }
  // index within 0 .. GetCount() - 1.
  const char* GetItem(int index) const { return m_items[index].GetString(); }
  int GetOffset() const { return m_offset; }

  static const char* const OutOfBounds;

private:
  Core::TDynamicVector<Core::CCharString> m_items;
  int m_offset = 0;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
