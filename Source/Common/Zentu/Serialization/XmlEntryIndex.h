#pragma once

// The child elements of one element by tag, so that a stream over an element with many entries
// finds each in constant time. Holds, for every tag, the first child element of that tag in
// document order (the one reads take) and how many children share the tag. The index points into
// the element's children and does not own them.
// Several streams may stand for one element, each with its own index. Every change a stream makes
// to an element's children counts up a generation kept in the element itself (TinyXML's user
// data, which nothing else here uses), so an index sees a change made through any other stream
// and is rebuilt. A change made to the children directly, not through a stream, is caught when it
// moves an end of the child list.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TiXmlElement;
class TiXmlNode;

namespace Zentu {
namespace Serialization {

class CXmlEntryIndex
{
public:
  explicit CXmlEntryIndex(const TiXmlElement& parent);

  // Marks a change to parent's children made without an index: every index over it goes stale.
  static void NoteChange(TiXmlElement& parent);

  // False once the parent's children changed by some other way than this index.
  bool IsCurrent(const TiXmlElement& parent) const;

  // The first child element whose tag is tag, or null.
  TiXmlElement* Find(std::string_view tag) const;

  // Links child (owned by the parent from then on) as the parent's last child.
  void Append(TiXmlElement& parent, TiXmlElement* child);
  // Unlinks and destroys child, a child element of parent.
  void Remove(TiXmlElement& parent, TiXmlElement* child);

private:
  // Open addressing with linear probing: one probe usually lands on the slot, and the table is a
  // single block, so a long list read in order touches little memory besides the elements.
  struct SSlot
  {
    TiXmlElement* first; // null for a free slot
    std::uint32_t hash;  // the tag's hash: its low bits are the home slot; checked before the tag
    std::uint32_t count;
  };

  static std::uint32_t Hash(std::string_view tag);
  std::size_t Locate(std::string_view tag, std::uint32_t hash) const;
  void Add(TiXmlElement* child);
  void Erase(std::size_t slot);
  void Grow();
  // Takes the parent's generation and ends as the ones this index reflects.
  void Sync(const TiXmlElement& parent);

  std::vector<SSlot> m_slots;
  std::size_t m_used = 0;     // tags, one slot each
  std::size_t m_children = 0; // child elements; more than m_used when a tag is shared
  mutable TiXmlElement* m_last = nullptr;
  std::uintptr_t m_generation = 0;
  const TiXmlNode* m_firstChild = nullptr;
  const TiXmlNode* m_lastChild = nullptr;
};

} // namespace Serialization
} // namespace Zentu
