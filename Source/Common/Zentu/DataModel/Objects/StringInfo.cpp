/*
 * Adds a default text to the name and comment that CObjectInfo keeps. Assignment and CopyFrom
 * carry all three over, the copying constructors only what the base holds.
 */
#include "Zentu/DataModel/Objects/StringInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CStringInfo::CStringInfo(const IConstStringInfo& other)
{
  CObjectInfo::CopyFrom(other);
}

CStringInfo::CStringInfo(const CStringInfo& other)
  : IConstObjectInfo(), IObjectInfo(), IConstStringInfo(), CObjectInfo(other)
{
}

CStringInfo& CStringInfo::operator=(const CStringInfo& other)
{
  // CopyFrom is also inherited from CObjectInfo; the cast selects the overload that takes the
  // default text along.
  CopyFrom(static_cast<const IConstStringInfo&>(other));
  return *this;
}

CStringInfo& CStringInfo::operator=(const IConstStringInfo& other)
{
  CopyFrom(other);
  return *this;
}

void CStringInfo::SetDefaultText(const char* text)
{
  m_defaultText.Assign(text);
  Notify();
}

void CStringInfo::CopyFrom(const IConstStringInfo& other)
{
  m_defaultText.Assign(other.GetDefaultText());
  // The base copy notifies once, after everything is stored.
  CObjectInfo::CopyFrom(other);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
