/*
 * Stores an info's two texts and tells its listeners after each write, without comparing the new
 * text with the old.
 */
#include "Zentu/DataModel/ObjectInfo.h"

namespace Zentu {
namespace DataModel {

CObjectInfo::CObjectInfo(const char* name) : m_name(name) {}

CObjectInfo::CObjectInfo(const CObjectInfo& other)
  : IConstObjectInfo(), IObjectInfo(), m_name(other.m_name), m_comment(other.m_comment)
{
}

CObjectInfo& CObjectInfo::operator=(const CObjectInfo& other)
{
  CopyFrom(other);
  return *this;
}

void CObjectInfo::SetName(const char* name)
{
  m_name.Assign(name);
  Notify();
}

void CObjectInfo::SetComment(const char* comment)
{
  m_comment.Assign(comment);
  Notify();
}

void CObjectInfo::CopyFrom(const IConstObjectInfo& other)
{
  // Both texts are in place before the single notification, so a listener that reads them back
  // finds the pair complete.
  m_name.Assign(other.GetName());
  m_comment.Assign(other.GetComment());
  Notify();
}

} // namespace DataModel
} // namespace Zentu
