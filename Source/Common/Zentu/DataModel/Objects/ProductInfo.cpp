/*
 * Keeps its own copies of four product texts and notifies listeners when they are replaced. Copy
 * construction and assignment both run through CopyFrom, which replaces the texts one at a time
 * with Store.
 */
#include "Zentu/DataModel/Objects/ProductInfo.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CProductInfo::CProductInfo(const char* name, const char* version, const char* copyright, const char* description)
  : m_name(CopyOwnedText(name)),
    m_version(CopyOwnedText(version)),
    m_copyright(CopyOwnedText(copyright)),
    m_description(CopyOwnedText(description))
{
}

CProductInfo::CProductInfo(const IConstProductInfo& other)
  : CProductInfo(other.GetName(), other.GetVersion(), other.GetCopyright(), other.GetComment())
{
}

CProductInfo::CProductInfo(const CProductInfo& other) : CProductInfo(nullptr, nullptr, nullptr, nullptr)
{
  CopyFrom(other);
}

CProductInfo& CProductInfo::operator=(const CProductInfo& other)
{
  CopyFrom(other);
  return *this;
}

void CProductInfo::Store(COwnedText& field, const char* text)
{
  // The copy is made before the old text is released, so text may point into the field itself, as
  // in self-assignment.
  field = CopyOwnedText(text);
  m_events.Notify();
}

void CProductInfo::CopyFrom(const CProductInfo& other)
{
  // A listener called between these steps sees new texts beside old ones; the last notification
  // comes when all four match.
  Store(m_description, other.GetComment());
  Store(m_copyright, other.GetCopyright());
  Store(m_name, other.GetName());
  Store(m_version, other.GetVersion());
  m_events.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
