#include "Zentu/Serialization/XmlEntryIndex.h"

#include <tinyxml.h>

namespace Zentu {
namespace Serialization {

CXmlEntryIndex::CXmlEntryIndex(const TiXmlElement& parent)
{
  // The children are the parent's to change; the index only hands them back.
  auto& children = const_cast<TiXmlElement&>(parent);
  std::size_t count = 0;
  for (const TiXmlElement* child = children.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    ++count;
  m_entries.reserve(count);
  for (TiXmlElement* child = children.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    Add(child);
  NoteEnds(parent);
}

bool CXmlEntryIndex::IsCurrent(const TiXmlElement& parent) const
{
  return parent.FirstChild() == m_firstChild && parent.LastChild() == m_lastChild;
}

TiXmlElement* CXmlEntryIndex::Find(const std::string& tag) const
{
  const auto found = m_entries.find(tag);
  return found != m_entries.end() ? found->second.first : nullptr;
}

void CXmlEntryIndex::Append(TiXmlElement& parent, TiXmlElement* child)
{
  parent.LinkEndChild(child);
  Add(child);
  NoteEnds(parent);
}

void CXmlEntryIndex::Remove(TiXmlElement& parent, TiXmlElement* child)
{
  const auto found = m_entries.find(child->ValueStr());
  if (found != m_entries.end())
  {
    SEntry& entry = found->second;
    if (--entry.count == 0)
      m_entries.erase(found);
    else if (entry.first == child)
    {
      // The next of that tag in document order takes its place.
      entry.first = child->NextSiblingElement(child->ValueStr());
      if (entry.first == nullptr)
        m_entries.erase(found);
    }
  }
  parent.RemoveChild(child);
  NoteEnds(parent);
}

void CXmlEntryIndex::Add(TiXmlElement* child)
{
  const auto inserted = m_entries.emplace(child->ValueStr(), SEntry{child, 1});
  if (!inserted.second)
    ++inserted.first->second.count;
}

void CXmlEntryIndex::NoteEnds(const TiXmlElement& parent)
{
  m_firstChild = parent.FirstChild();
  m_lastChild = parent.LastChild();
}

} // namespace Serialization
} // namespace Zentu
