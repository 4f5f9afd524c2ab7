/*
 * Stores a set of named texts in a data stream and restores it. The writer walks the set's name
 * and value iterators side by side, sorts the pairs and hands each one to the stream as a small
 * object under its index. The reader fetches those objects by index into a list and replaces the
 * set's contents only after the last one has been read.
 */
#include "Zentu/Serialization/NamedAttributesSerializer.h"

#include "Zentu/Serialization/SerializationKeys.h"
#include "Zentu/Serialization/VectorSerializer.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace Zentu {
namespace Serialization {

namespace {

using NamedValue = TSerializableNamedValue<char*>;

Core::CCharString IndexName(int index)
{
  return MakeItemName("", index);
}

} // namespace

bool NamedValue::Serialize(IWriteDataStream& out) const
{
  const bool name = out.WriteString(Keys::kName, m_name.GetString());
  const bool value = out.WriteString(Keys::kValue, m_value.GetString());
  return name && value;
}

bool NamedValue::DeSerialize(const IReadDataStream& in)
{
  char* name = nullptr;
  char* value = nullptr;
  const bool read = in.ReadString(Keys::kName, name) && in.ReadString(Keys::kValue, value);
  // The arrays belong to the caller, so both are owned before the early return: a name read
  // without its value is still freed.
  std::unique_ptr<char[]> nameOwner(name);
  std::unique_ptr<char[]> valueOwner(value);
  if (!read)
    return false;
  m_name.Assign(name);
  m_value.Assign(value);
  return true;
}

bool CNamedAttributesSerializer::Serialize(IWriteDataStream& out) const
{
  if (m_attributes == nullptr)
    return true;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> names(m_attributes->CreateNameIterator());
  std::unique_ptr<Containers::IConstValueIterator<const char*>> values(m_attributes->CreateValueIterator());
  if (!names || !values)
    return true;

  std::vector<std::pair<Core::CCharString, Core::CCharString>> pairs;
  // Names and values pair up by position; the shorter sequence ends the walk.
  for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    pairs.emplace_back(names->Get(), values->Get());
  std::sort(pairs.begin(), pairs.end(),
            [](const auto& a, const auto& b) { return Core::CCharString::IsLess(a.first, b.first); });

  bool result = out.WriteInt(Keys::kAttributesCount, static_cast<int>(pairs.size()));
  for (std::size_t i = 0; i < pairs.size(); ++i)
  {
    const NamedValue item(pairs[i].first.GetString(), pairs[i].second.GetString());
    // The write stands left of &&, so a failed item 0 does not stop item 1 from being written.
    result = out.WriteObject(IndexName(static_cast<int>(i)).GetString(), item) && result;
  }
  return result;
}

bool CNamedAttributesDeSerializer::DeSerialize(const IReadDataStream& in)
{
  if (m_attributes == nullptr)
    return false;
  int count = 0;
  if (!in.ReadInt(Keys::kAttributesCount, count))
  {
    // A writer that got no iterators leaves no count, so its output reads back as an empty set.
    m_attributes->Clear();
    return true;
  }
  if (count < 0)
    return false;

  // Everything is read before the set is touched; the list grows only with items that exist.
  std::vector<NamedValue> items;
  for (int i = 0; i < count; ++i)
  {
    NamedValue item;
    if (!in.ReadObject(IndexName(i).GetString(), item))
      return false;
    items.push_back(std::move(item));
  }
  m_attributes->Clear();
  for (const NamedValue& item : items)
    m_attributes->SetValue(item.GetName(), item.GetValue());
  return true;
}

} // namespace Serialization
} // namespace Zentu
