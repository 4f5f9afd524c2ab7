/*
 * Keeps one level of named values in a map of separately owned buffers. Every write goes through
 * the Write template, which fills a fresh buffer before the map is touched, and reads look the
 * buffer up and ask it for the wanted kind. Serialize flattens the map into a count and numbered
 * name and item pairs; DeSerialize checks that all the pairs are present, then clears the level
 * and rebuilds it.
 */
#include "Zentu/Serialization/MemDataObject.h"

#include "Zentu/Serialization/SerializationKeys.h"
#include "Zentu/Serialization/VectorSerializer.h"

namespace Zentu {
namespace Serialization {

CMemDataObject::~CMemDataObject() = default;

const CDataBuffer* CMemDataObject::GetEntry(const char* name) const
{
  const auto found = m_entries.find(Core::CCharString(name));
  return found == m_entries.end() ? nullptr : found->second.get();
}

bool CMemDataObject::HasEntry(const char* name) const
{
  return GetEntry(name) != nullptr;
}

// Erasing an absent name does nothing, so the result is true either way.
bool CMemDataObject::RemoveEntry(const char* name)
{
  m_entries.erase(Core::CCharString(name));
  return true;
}

void CMemDataObject::Clear()
{
  m_entries.clear();
}

// The new buffer replaces the old one only after set succeeds. If the name holds int 5 and a
// WriteObject on it fails, a read still gives 5.
template <class Setter>
bool CMemDataObject::Write(const char* name, Setter&& set)
{
  auto buffer = std::make_unique<CDataBuffer>();
  if (!set(*buffer))
    return false;
  m_entries[Core::CCharString(name)] = std::move(buffer);
  return true;
}

bool CMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetObject(object); });
}

bool CMemDataObject::WriteData(const char* name, const void* data, int size)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetData(data, size); });
}

bool CMemDataObject::WriteString(const char* name, const char* text)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetString(text); });
}

bool CMemDataObject::WriteDouble(const char* name, const double& value)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetDouble(value); });
}

bool CMemDataObject::WriteFloat(const char* name, const float& value)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetFloat(value); });
}

bool CMemDataObject::WriteInt(const char* name, const int& value)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetInt(value); });
}

bool CMemDataObject::WriteBool(const char* name, const bool& value)
{
  return Write(name, [&](CDataBuffer& b) { return b.SetBool(value); });
}

// Returns the result of the stored buffer's GetObject; an absent name gives false without calling
// the object.
bool CMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetObject(object);
}

bool CMemDataObject::ReadData(const char* name, void*& data, int& size) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetData(data, size);
}

bool CMemDataObject::ReadString(const char* name, char*& text) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetString(text);
}

bool CMemDataObject::ReadDouble(const char* name, double& value) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetDouble(value);
}

bool CMemDataObject::ReadFloat(const char* name, float& value) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetFloat(value);
}

bool CMemDataObject::ReadInt(const char* name, int& value) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetInt(value);
}

bool CMemDataObject::ReadBool(const char* name, bool& value) const
{
  const CDataBuffer* entry = GetEntry(name);
  return entry != nullptr && entry->GetBool(value);
}

// Items are numbered in map order: with "Gain" and "Cutoff" stored, the count is 2, "Cutoff" gets
// index 0 and "Gain" index 1.
bool CMemDataObject::Serialize(IWriteDataStream& out) const
{
  bool result = out.WriteInt(Keys::kItemsCount, GetCount());
  int index = 0;
  for (const auto& entry : m_entries)
  {
    // The write stands before "&& result" so that it still runs after an earlier failure. The
    // temporary item name lives until the end of the statement, which keeps its pointer valid
    // during the call.
    result = out.WriteString(MakeItemName(Keys::kItemName, index).GetString(), entry.first.GetString()) && result;
    result = out.WriteObject(MakeItemName(Keys::kItem, index).GetString(), *entry.second) && result;
    ++index;
  }
  return result;
}

bool CMemDataObject::DeSerialize(const IReadDataStream& in)
{
  int count = 0;
  // A count of 0 is accepted: both loops are skipped, the level ends up empty and the result is
  // true.
  if (!in.ReadInt(Keys::kItemsCount, count) || count < 0)
    return false;
  // Every item the count names must be there before anything is touched.
  for (int i = 0; i < count; ++i)
  {
    // The loop stops at the first gap, so a count of 1000 over a stream holding items 0 to 2 fails
    // at i = 3 with this level intact.
    CPresenceProbe probe;
    char* name = nullptr;
    const bool present = in.ReadObject(MakeItemName(Keys::kItem, i).GetString(), probe) &&
                         in.ReadString(MakeItemName(Keys::kItemName, i).GetString(), name);
    // name is still null if the object read failed, since the string read is then skipped; array
    // delete accepts null.
    delete[] name;
    if (!present)
      return false;
  }

  Clear();
  bool result = true;
  for (int i = 0; i < count; ++i)
  {
    auto buffer = std::make_unique<CDataBuffer>();
    char* name = nullptr;
    const bool read = in.ReadObject(MakeItemName(Keys::kItem, i).GetString(), *buffer) &&
                      in.ReadString(MakeItemName(Keys::kItemName, i).GetString(), name);
    // Frees the name at the end of each turn, after emplace has used it, and also when the read
    // failed.
    std::unique_ptr<char[]> nameOwner(name);
    // emplace doesn't overwrite, so a later item with the same name is dropped without turning the
    // result false.
    if (read)
      m_entries.emplace(Core::CCharString(name), std::move(buffer)); // the first of a name stays
    result = read && result;
  }
  return result;
}

} // namespace Serialization
} // namespace Zentu
