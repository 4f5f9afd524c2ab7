#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/DataModel/Objects/OwnedText.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Describes one float parameter: type, name, unit, comment, range, default and the converter
// of its values to text. Texts may be null (no text) and read back as stored. Range and
// default are stored as given: nothing clamps or orders them. Not serialised; no lock.
// Listeners must remove themselves before the info dies.
class CParamInfo : public virtual IParamInfo
{
public:
  // Empty texts, type 2, range and default 0, the default "%.2f" converter.
  CParamInfo();
  // Without a converter the info makes and owns one: "%.0f" for types up to 1 and type 3,
  // "%.2f" otherwise, template "{value}"; a later SetType keeps it. A given converter is owned.
  CParamInfo(const char* name, int type, float min, float max, float defaultValue, const char* unit = nullptr,
             const char* comment = nullptr, IParamValueToText* valueToText = nullptr);
  // Copies through the getters; the converter is a clone, owned. No listeners are copied.
  explicit CParamInfo(const IConstParamInfo& other);
  CParamInfo(const CParamInfo& other);
  // As CopyFrom (collections assign their elements from the interface).
  CParamInfo& operator=(const CParamInfo& other);
  CParamInfo& operator=(const IConstParamInfo& other);
  ~CParamInfo() override;

  const char* GetName() const override { return m_name.get(); }
  const char* GetComment() const override { return m_comment.get(); }
  Core::IEventProvider& GetEventProvider() const override { return m_events; }

  int GetType() const override { return m_type; }
  const char* GetUnit() const override { return m_unit.get(); }
  const IParamValueToText& GetValueToText() const override { return *m_valueToText; }
  float GetMin() const override { return m_min; }
  float GetDefault() const override { return m_default; }
  float GetMax() const override { return m_max; }

  void SetName(const char* name) override;
  void SetComment(const char* comment) override;
  void SetType(int type) override;
  void SetUnit(const char* unit) override;
  void SetMin(float min) override;
  void SetDefault(float defaultValue) override;
  void SetMax(float max) override;
  void SetValueToText(IParamValueToText* valueToText, bool owned) override;
  void CopyFrom(const IConstParamInfo& other) override;

  // Plain setters for infos still being filled: copy the text (null stays null), no notice.
  void StoreName(const char* name);
  void StoreUnit(const char* unit);
  void StoreComment(const char* comment);

private:
  static bool Differ(float stored, float value) { return stored != value; }
  void Notify() { m_events.Notify(); }

  int m_type;
  COwnedText m_name;
  COwnedText m_unit;
  COwnedText m_comment;
  float m_min;
  float m_max;
  float m_default;
  Core::TOwnership<IParamValueToText> m_valueToText;
  mutable Core::CEventProvider m_events;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
