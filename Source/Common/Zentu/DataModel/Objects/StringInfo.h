#pragma once

#include "Zentu/Core/CharString.h"
#include "Zentu/DataModel/ObjectInfo.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Name, comment and default text of a string object.
class CStringInfo : public CObjectInfo, public virtual IConstStringInfo
{
public:
  CStringInfo() = default;
  // Copies name and comment; the default text starts empty (CopyFrom copies it).
  explicit CStringInfo(const IConstStringInfo& other);
  CStringInfo(const CStringInfo& other);
  // As CopyFrom (collections assign their elements from the interface).
  CStringInfo& operator=(const CStringInfo& other);
  CStringInfo& operator=(const IConstStringInfo& other);
  ~CStringInfo() override = default;

  const char* GetDefaultText() const override { return m_defaultText.GetString(); }
  // Stores the text (null gives "") and notifies.
  void SetDefaultText(const char* text);

  using CObjectInfo::CopyFrom;
  // Copies name, comment and default text; notifies once.
  void CopyFrom(const IConstStringInfo& other);

private:
  Core::CCharString m_defaultText;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
