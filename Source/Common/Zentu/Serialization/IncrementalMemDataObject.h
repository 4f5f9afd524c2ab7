#pragma once

// Undo snapshots. A CIncrementalMemDataObject is an in-memory stream built against the previous
// snapshot: every value written unchanged (same kind, same bytes; a nested level whose values
// are all unchanged) is not copied but shares the previous snapshot's entry through a reference
// count. Single-threaded.

#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/DataBuffer.h"
#include "Zentu/Serialization/DataStream.h"

#include <map>
#include <memory>

namespace Zentu {
namespace Serialization {

class CIncrementalMemDataObject;

// One stored value: the kinds and bytes of CDataBuffer, with a nested snapshot for objects.
class CIncrementalDataBuffer
{
public:
  CIncrementalDataBuffer();
  ~CIncrementalDataBuffer();
  CIncrementalDataBuffer(const CIncrementalDataBuffer&) = delete;
  CIncrementalDataBuffer& operator=(const CIncrementalDataBuffer&) = delete;

  int GetType() const;
  const CIncrementalMemDataObject* GetNestedObject() const { return m_object.get(); }

  bool GetObject(IDeSerialize& object) const;
  bool GetData(void*& data, int& size) const { return !m_object && m_value.GetData(data, size); }
  bool GetString(char*& text) const { return !m_object && m_value.GetString(text); }
  bool GetDouble(double& value) const { return !m_object && m_value.GetDouble(value); }
  bool GetFloat(float& value) const { return !m_object && m_value.GetFloat(value); }
  bool GetInt(int& value) const { return !m_object && m_value.GetInt(value); }
  bool GetBool(bool& value) const { return !m_object && m_value.GetBool(value); }

  // Serializes the object into a new nested snapshot built against previous's nested snapshot
  // (when previous holds one); unchanged receives that snapshot's unchanged flag.
  bool SetObject(const ISerialize& object, const CIncrementalDataBuffer* previous, bool& unchanged);
  bool SetData(const void* data, int size);
  bool SetString(const char* text);
  bool SetDouble(const double& value);
  bool SetFloat(const float& value);
  bool SetInt(const int& value);
  bool SetBool(const bool& value);

  bool IsEqualData(const void* data, int size) const { return !m_object && m_value.IsEqualData(data, size); }
  bool IsEqualString(const char* text) const { return !m_object && m_value.IsEqualString(text); }
  bool IsEqualDouble(const double& value) const { return !m_object && m_value.IsEqualDouble(value); }
  bool IsEqualFloat(const float& value) const { return !m_object && m_value.IsEqualFloat(value); }
  bool IsEqualInt(const int& value) const { return !m_object && m_value.IsEqualInt(value); }
  bool IsEqualBool(const bool& value) const { return !m_object && m_value.IsEqualBool(value); }

private:
  CDataBuffer m_value;
  std::unique_ptr<CIncrementalMemDataObject> m_object;
};

// A buffer shared by successive snapshots. Starts with one reference; the last Release
// destroys the buffer (and a nested snapshot with it) and the entry.
class CIncrementalDataEntry
{
public:
  CIncrementalDataEntry() : m_buffer(std::make_unique<CIncrementalDataBuffer>()) {}
  CIncrementalDataEntry(const CIncrementalDataEntry&) = delete;
  CIncrementalDataEntry& operator=(const CIncrementalDataEntry&) = delete;

  CIncrementalDataBuffer& GetBuffer() { return *m_buffer; }
  const CIncrementalDataBuffer& GetBuffer() const { return *m_buffer; }
  int GetReferences() const { return m_references; }

  void AddReference() { ++m_references; }
  void Release();

private:
  ~CIncrementalDataEntry() = default;

  std::unique_ptr<CIncrementalDataBuffer> m_buffer;
  int m_references = 1;
};

class CIncrementalMemDataObject : public virtual IReadWriteDataStream
{
public:
  // previous (not owned) must stay alive while values are written into this snapshot.
  explicit CIncrementalMemDataObject(const CIncrementalMemDataObject* previous = nullptr);
  ~CIncrementalMemDataObject() override;
  CIncrementalMemDataObject(const CIncrementalMemDataObject&) = delete;
  CIncrementalMemDataObject& operator=(const CIncrementalMemDataObject&) = delete;

  const CIncrementalMemDataObject* GetPrevious() const { return m_previous; }
  void SetPrevious(const CIncrementalMemDataObject* previous) { m_previous = previous; }
  // True while every value written so far equals the same-named value of the previous snapshot.
  bool IsUnchanged() const { return m_unchanged; }
  void SetUnchanged(bool unchanged) { m_unchanged = unchanged; }

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The shared entry under name, or null.
  const CIncrementalDataEntry* GetEntry(const char* name) const;

  bool HasEntry(const char* name) const override;
  bool RemoveEntry(const char* name) override;
  // Releases every entry; the snapshot no longer counts as unchanged.
  void Clear() override;

  bool WriteObject(const char* name, const ISerialize& object) override;
  bool WriteData(const char* name, const void* data, int size) override;
  bool WriteString(const char* name, const char* text) override;
  bool WriteDouble(const char* name, const double& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteBool(const char* name, const bool& value) override;

  bool ReadObject(const char* name, IDeSerialize& object) const override;
  bool ReadData(const char* name, void*& data, int& size) const override;
  bool ReadString(const char* name, char*& text) const override;
  bool ReadDouble(const char* name, double& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadInt(const char* name, int& value) const override;
  bool ReadBool(const char* name, bool& value) const override;

private:
  CIncrementalDataEntry* Find(const char* name) const;
  void Store(const char* name, CIncrementalDataEntry* entry);
  template <class IsEqual, class Setter>
  bool WriteValue(const char* name, IsEqual&& isEqual, Setter&& set);

  const CIncrementalMemDataObject* m_previous;
  std::map<Core::CCharString, CIncrementalDataEntry*> m_entries;
  bool m_unchanged;
};

} // namespace Serialization
} // namespace Zentu
