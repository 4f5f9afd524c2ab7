#pragma once

// The child elements of one element by tag, so that a stream over an element with many entries
// finds each in constant time. Holds, for every tag, the first child element of that tag in
// document order (the one reads take) and how many children share the tag. The index points into
// the element's children and does not own them; the stream that owns the index makes every
// change to the children through it, and rebuilds it when the children changed otherwise (an end
// of the child list moved).

#include <cstddef>
#include <string>
#include <unordered_map>

class TiXmlElement;
class TiXmlNode;

namespace Zentu {
namespace Serialization {

class CXmlEntryIndex
{
public:
  explicit CXmlEntryIndex(const TiXmlElement& parent);

  // False once the parent's children changed by some other way than this index.
  bool IsCurrent(const TiXmlElement& parent) const;

  // The first child element whose tag is tag, or null.
  TiXmlElement* Find(const std::string& tag) const;

  // Links child (owned by the parent from then on) as the parent's last child.
  void Append(TiXmlElement& parent, TiXmlElement* child);
  // Unlinks and destroys child, a child element of parent.
  void Remove(TiXmlElement& parent, TiXmlElement* child);

private:
  struct SEntry
  {
    TiXmlElement* first;
    std::size_t count;
  };

  void Add(TiXmlElement* child);
  void NoteEnds(const TiXmlElement& parent);

  // Keys are copies of the tags: short ones sit in the map's own nodes, which keeps a search to
  // the node it finds.
  std::unordered_map<std::string, SEntry> m_entries;
  const TiXmlNode* m_firstChild = nullptr;
  const TiXmlNode* m_lastChild = nullptr;
};

} // namespace Serialization
} // namespace Zentu
