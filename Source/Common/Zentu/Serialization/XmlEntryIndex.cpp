#include "Zentu/Serialization/XmlEntryIndex.h"

#include <tinyxml.h>

#include <functional>

namespace Zentu {
namespace Serialization {

namespace {

constexpr std::size_t kMinSlots = 32;

std::uintptr_t GenerationOf(const TiXmlElement& parent)
{
  return reinterpret_cast<std::uintptr_t>(parent.GetUserData());
}

} // namespace

CXmlEntryIndex::CXmlEntryIndex(const TiXmlElement& parent)
{
  // The children are the parent's to change; the index only hands them back.
  auto& children = const_cast<TiXmlElement&>(parent);
  std::size_t count = 0;
  for (const TiXmlElement* child = children.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    ++count;
  std::size_t size = kMinSlots;
  while (size < 2 * count)
    size *= 2;
  m_slots.assign(size, SSlot{nullptr, 0, 0});
  for (TiXmlElement* child = children.FirstChildElement(); child != nullptr; child = child->NextSiblingElement())
    Add(child);
  Sync(parent);
}

void CXmlEntryIndex::NoteChange(TiXmlElement& parent)
{
  parent.SetUserData(reinterpret_cast<void*>(GenerationOf(parent) + 1));
}

bool CXmlEntryIndex::IsCurrent(const TiXmlElement& parent) const
{
  return GenerationOf(parent) == m_generation && parent.FirstChild() == m_firstChild &&
         parent.LastChild() == m_lastChild;
}

TiXmlElement* CXmlEntryIndex::Find(std::string_view tag) const
{
  // Lists are mostly read in the order they were written, so the entry found last and the one
  // after it are tried before the table; either is the first of its tag when no tag is shared.
  if (m_last != nullptr && m_used == m_children)
  {
    if (m_last->ValueStr() == tag)
      return m_last;
    TiXmlElement* next = m_last->NextSiblingElement();
    if (next != nullptr && next->ValueStr() == tag)
      return m_last = next;
  }
  TiXmlElement* found = m_slots[Locate(tag, Hash(tag))].first;
  if (found != nullptr)
    m_last = found;
  return found;
}

void CXmlEntryIndex::Append(TiXmlElement& parent, TiXmlElement* child)
{
  parent.LinkEndChild(child);
  Add(child);
  NoteChange(parent);
  Sync(parent);
}

void CXmlEntryIndex::Remove(TiXmlElement& parent, TiXmlElement* child)
{
  const std::string& tag = child->ValueStr();
  const std::size_t slot = Locate(tag, Hash(tag));
  SSlot& entry = m_slots[slot];
  if (m_last == child)
    m_last = nullptr;
  if (entry.first != nullptr)
  {
    --m_children;
    if (--entry.count == 0)
      Erase(slot);
    else if (entry.first == child)
    {
      // The next of that tag in document order takes its place.
      entry.first = child->NextSiblingElement(tag);
      if (entry.first == nullptr)
        Erase(slot);
    }
  }
  parent.RemoveChild(child);
  NoteChange(parent);
  Sync(parent);
}

std::uint32_t CXmlEntryIndex::Hash(std::string_view tag)
{
  const std::uint64_t hash = std::hash<std::string_view>{}(tag);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::size_t CXmlEntryIndex::Locate(std::string_view tag, std::uint32_t hash) const
{
  // The table is never more than half full, so a free slot ends every probe.
  const std::size_t mask = m_slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask)
  {
    const SSlot& slot = m_slots[i];
    if (slot.first == nullptr || (slot.hash == hash && slot.first->ValueStr() == tag))
      return i;
  }
}

void CXmlEntryIndex::Add(TiXmlElement* child)
{
  if (2 * (m_used + 1) > m_slots.size())
    Grow();
  const std::string& tag = child->ValueStr();
  const std::uint32_t hash = Hash(tag);
  SSlot& slot = m_slots[Locate(tag, hash)];
  ++m_children;
  if (slot.first != nullptr)
  {
    ++slot.count;
    return;
  }
  slot = SSlot{child, hash, 1};
  ++m_used;
}

void CXmlEntryIndex::Erase(std::size_t slot)
{
  // Later slots of the probe run move back into the hole when their home allows it, so that no
  // probe ever stops short of its tag.
  const std::size_t mask = m_slots.size() - 1;
  std::size_t hole = slot;
  for (std::size_t i = (slot + 1) & mask; m_slots[i].first != nullptr; i = (i + 1) & mask)
  {
    const std::size_t home = m_slots[i].hash & mask;
    if (((i - home) & mask) >= ((i - hole) & mask))
    {
      m_slots[hole] = m_slots[i];
      hole = i;
    }
  }
  m_slots[hole] = SSlot{nullptr, 0, 0};
  --m_used;
}

void CXmlEntryIndex::Grow()
{
  std::vector<SSlot> old(2 * m_slots.size(), SSlot{nullptr, 0, 0});
  old.swap(m_slots);
  const std::size_t mask = m_slots.size() - 1;
  for (const SSlot& slot : old)
  {
    if (slot.first == nullptr)
      continue;
    std::size_t i = slot.hash & mask;
    while (m_slots[i].first != nullptr)
      i = (i + 1) & mask;
    m_slots[i] = slot;
  }
}

void CXmlEntryIndex::Sync(const TiXmlElement& parent)
{
  m_generation = GenerationOf(parent);
  m_firstChild = parent.FirstChild();
  m_lastChild = parent.LastChild();
}

} // namespace Serialization
} // namespace Zentu
