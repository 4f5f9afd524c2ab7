/*
 * Stores a snapshot as a map from names to reference-counted entries. Each write looks up the same
 * name in the previous snapshot and either shares that entry or stores a new one and lowers the
 * unchanged flag. Objects do the same one level down: SetObject serializes into a nested snapshot
 * built against the previous nested one, and its flag feeds the outer flag. Reads find the entry
 * and ask its buffer for the wanted kind.
 */
#include "Zentu/Serialization/IncrementalMemDataObject.h"

namespace Zentu {
namespace Serialization {

// --- CIncrementalDataBuffer ----------------------------------------------------------------------

CIncrementalDataBuffer::CIncrementalDataBuffer() = default;
// Defined here because the header only forward-declares the nested snapshot type at that point,
// and unique_ptr needs the complete type to delete it.
CIncrementalDataBuffer::~CIncrementalDataBuffer() = default;

int CIncrementalDataBuffer::GetType() const
{
  // A nested snapshot takes precedence over m_value, which holds only empty data while an object
  // is stored.
  return m_object ? CDataBuffer::kObject : m_value.GetType();
}

bool CIncrementalDataBuffer::GetObject(IDeSerialize& object) const
{
  return m_object && object.DeSerialize(*m_object);
}

bool CIncrementalDataBuffer::SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous,
                                       bool& unchanged)
{
  // When previous is null or holds a plain value, the nested level has nothing to compare with,
  // starts as changed and stays so.
  const CIncrementalMemDataObject* previousLevel = previous != nullptr ? previous->m_object.get() : nullptr;
  auto nested = std::make_unique<CIncrementalMemDataObject>(previousLevel);
  const bool result = object.Serialize(*nested);
  unchanged = nested->IsUnchanged();
  m_value.SetData(nullptr, 0);
  m_object = std::move(nested);
  return result;
}

bool CIncrementalDataBuffer::SetData(const void* data, int size)
{
  // The nested snapshot has to go, as in the other plain setters: while m_object is set, GetType
  // reports an object and the plain getters return false.
  m_object.reset();
  return m_value.SetData(data, size);
}

bool CIncrementalDataBuffer::SetString(const char* text)
{
  m_object.reset();
  return m_value.SetString(text);
}

bool CIncrementalDataBuffer::SetDouble(const double& value)
{
  m_object.reset();
  return m_value.SetDouble(value);
}

bool CIncrementalDataBuffer::SetFloat(const float& value)
{
  m_object.reset();
  return m_value.SetFloat(value);
}

bool CIncrementalDataBuffer::SetInt(const int& value)
{
  m_object.reset();
  return m_value.SetInt(value);
}

bool CIncrementalDataBuffer::SetBool(const bool& value)
{
  m_object.reset();
  return m_value.SetBool(value);
}

// --- CIncrementalDataEntry -----------------------------------------------------------------------

void CIncrementalDataEntry::Release()
{
  // The destructor is private, so entries live on the heap and end here. An entry shared by three
  // snapshots has a count of 3 and survives the first two releases; a caller must not use its
  // pointer after giving up its reference.
  if (--m_references == 0)
    delete this;
}

// --- CIncrementalMemDataObject -------------------------------------------------------------------

CIncrementalMemDataObject::CIncrementalMemDataObject(const CIncrementalMemDataObject* previous)
  : m_previous(previous), m_unchanged(previous != nullptr)
{
}

// Each map slot owns one reference, so entries shared with other snapshots outlive this one.
CIncrementalMemDataObject::~CIncrementalMemDataObject()
{
  for (auto& entry : m_entries)
    entry.second->Release();
}

// Returns a non-const entry from a const snapshot, so that a later snapshot can add its reference
// through the const m_previous pointer.
CIncrementalDataEntry* CIncrementalMemDataObject::Find(const char* name) const
{
  const auto found = m_entries.find(Core::CCharString(name));
  return found == m_entries.end() ? nullptr : found->second;
}

const CIncrementalDataEntry* CIncrementalMemDataObject::GetEntry(const char* name) const
{
  return Find(name);
}

// Takes over one reference from the caller. An entry already under the name would be overwritten
// without a release, so both writers call RemoveEntry first.
void CIncrementalMemDataObject::Store(const char* name, CIncrementalDataEntry* entry)
{
  m_entries[Core::CCharString(name)] = entry;
}

bool CIncrementalMemDataObject::HasEntry(const char* name) const
{
  return Find(name) != nullptr;
}

bool CIncrementalMemDataObject::RemoveEntry(const char* name)
{
  const auto found = m_entries.find(Core::CCharString(name));
  if (found != m_entries.end())
  {
    found->second->Release();
    m_entries.erase(found);
  }
  return true;
}

void CIncrementalMemDataObject::Clear()
{
  for (auto& entry : m_entries)
    entry.second->Release();
  m_entries.clear();
  m_unchanged = false;
}

// If the previous snapshot holds int 5 under the name, writing 5 raises that entry's count from 1
// to 2 and stores the same pointer, while writing 6 creates a new entry and lowers m_unchanged for
// the whole snapshot. The old entry is removed before anything else, so a failed set leaves the
// name absent.
template <class IsEqual, class Setter>
bool CIncrementalMemDataObject::WriteValue(const char* name, IsEqual&& isEqual, Setter&& set)
{
  RemoveEntry(name);
  if (m_previous != nullptr)
  {
    if (CIncrementalDataEntry* shared = m_previous->Find(name))
    {
      if (isEqual(shared->GetBuffer()))
      {
        shared->AddReference();
        Store(name, shared);
        return true;
      }
    }
  }
  m_unchanged = false;
  auto* entry = new CIncrementalDataEntry();
  if (!set(entry->GetBuffer()))
  {
    // This is the entry's only reference, so the release destroys it.
    entry->Release();
    return false;
  }
  Store(name, entry);
  return true;
}

// An object can't be compared without serializing it, so a new nested snapshot is always built
// first and thrown away if it proves unchanged.
bool CIncrementalMemDataObject::WriteObject(const char* name, const ISerialize& object)
{
  RemoveEntry(name);
  // Still valid after the removal above, because the previous snapshot holds its own reference.
  CIncrementalDataEntry* previous = m_previous != nullptr ? m_previous->Find(name) : nullptr;
  auto* entry = new CIncrementalDataEntry();
  bool nestedUnchanged = false;
  const bool result =
      entry->GetBuffer().SetObject(object, previous != nullptr ? &previous->GetBuffer() : nullptr, nestedUnchanged);
  // One changed nested level marks this level as changed too, and so on up to the root, where the
  // history manager tests the flag.
  m_unchanged = m_unchanged && nestedUnchanged;
  if (!result)
  {
    entry->Release();
    return false;
  }
  // The fresh copy is swapped for the previous entry, whose added reference is the one Store takes
  // over.
  if (nestedUnchanged && previous != nullptr)
  {
    entry->Release();
    previous->AddReference();
    entry = previous;
  }
  Store(name, entry);
  return true;
}

// Like the other plain writers, pairs an equality test with the setter of the same kind. The test
// fails against an entry holding an object, so replacing an object with a plain value counts as a
// change. The lambdas capture by reference and run only within this call.
bool CIncrementalMemDataObject::WriteData(const char* name, const void* data, int size)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualData(data, size); },
      [&](CIncrementalDataBuffer& b) { return b.SetData(data, size); });
}

bool CIncrementalMemDataObject::WriteString(const char* name, const char* text)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualString(text); },
      [&](CIncrementalDataBuffer& b) { return b.SetString(text); });
}

bool CIncrementalMemDataObject::WriteDouble(const char* name, const double& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualDouble(value); },
      [&](CIncrementalDataBuffer& b) { return b.SetDouble(value); });
}

bool CIncrementalMemDataObject::WriteFloat(const char* name, const float& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualFloat(value); },
      [&](CIncrementalDataBuffer& b) { return b.SetFloat(value); });
}

bool CIncrementalMemDataObject::WriteInt(const char* name, const int& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualInt(value); },
      [&](CIncrementalDataBuffer& b) { return b.SetInt(value); });
}

bool CIncrementalMemDataObject::WriteBool(const char* name, const bool& value)
{
  return WriteValue(
      name, [&](const CIncrementalDataBuffer& b) { return b.IsEqualBool(value); },
      [&](CIncrementalDataBuffer& b) { return b.SetBool(value); });
}

// Hands the nested snapshot to the object as its input stream, so restoring recurses level by
// level. False can also mean that the object's own DeSerialize failed.
bool CIncrementalMemDataObject::ReadObject(const char* name, IDeSerialize& object) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetObject(object);
}

bool CIncrementalMemDataObject::ReadData(const char* name, void*& data, int& size) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetData(data, size);
}

bool CIncrementalMemDataObject::ReadString(const char* name, char*& text) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetString(text);
}

// The null test short-circuits, so an absent name never reaches the buffer and value keeps what it
// held.
bool CIncrementalMemDataObject::ReadDouble(const char* name, double& value) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetDouble(value);
}

bool CIncrementalMemDataObject::ReadFloat(const char* name, float& value) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetFloat(value);
}

bool CIncrementalMemDataObject::ReadInt(const char* name, int& value) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetInt(value);
}

bool CIncrementalMemDataObject::ReadBool(const char* name, bool& value) const
{
  const CIncrementalDataEntry* entry = Find(name);
  return entry != nullptr && entry->GetBuffer().GetBool(value);
}

} // namespace Serialization
} // namespace Zentu
