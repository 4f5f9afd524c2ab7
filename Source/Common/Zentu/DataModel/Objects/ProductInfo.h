#pragma once

#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/DataModel/Objects/OwnedText.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Name, version, copyright (the legal notice) and description of a product; the description
// is also its comment. Texts may be null and read back as null. Built once, then only read.
class CProductInfo : public virtual IConstProductInfo
{
public:
  CProductInfo(const char* name, const char* version, const char* copyright, const char* description);
  explicit CProductInfo(const IConstProductInfo& other);
  CProductInfo(const CProductInfo& other);
  // As CopyFrom.
  CProductInfo& operator=(const CProductInfo& other);
  ~CProductInfo() override = default;

  const char* GetName() const override { return m_name.get(); }
  const char* GetComment() const override { return m_description.get(); }
  Core::IEventProvider& GetEventProvider() const override { return m_events; }
  const char* GetVersion() const override { return m_version.get(); }
  const char* GetCopyright() const override { return m_copyright.get(); }

  // Stores description, copyright, name and version, notifying after each, then once more.
  void CopyFrom(const CProductInfo& other);

private:
  void Store(COwnedText& field, const char* text);

  COwnedText m_name;
  COwnedText m_version;
  COwnedText m_copyright;
  COwnedText m_description;
  mutable Core::CEventProvider m_events;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
