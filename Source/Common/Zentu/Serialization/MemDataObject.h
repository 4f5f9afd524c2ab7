#pragma once

// The in-memory stream back end: named values in CDataBuffer holders, itself serializable, so a
// whole level copies into any other stream ("ItemsCount", then "ItemName<i>" and "Item<i>" per
// entry) and is rebuilt from one. Entries are kept in byte order of their names, so equal
// contents always serialize to the same text. Not thread-safe.

#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/DataBuffer.h"
#include "Zentu/Serialization/DataStream.h"

#include <map>
#include <memory>

namespace Zentu {
namespace Serialization {

class CMemDataObject : public virtual IReadWriteDataStream, public virtual ISerializable
{
public:
  CMemDataObject() = default;
  ~CMemDataObject() override;
  CMemDataObject(const CMemDataObject&) = delete;
  CMemDataObject& operator=(const CMemDataObject&) = delete;

  int GetCount() const { return static_cast<int>(m_entries.size()); }
  // The holder stored under name, or null.
  const CDataBuffer* GetEntry(const char* name) const;

  bool HasEntry(const char* name) const override;
  bool RemoveEntry(const char* name) override;
  void Clear() override;

  // A write whose holder cannot be set (WriteObject: the object's Serialize failed) returns
  // false and leaves the earlier entry of that name as it was.
  bool WriteObject(const char* name, const ISerialize& object) override;
  bool WriteData(const char* name, const void* data, int size) override;
  bool WriteString(const char* name, const char* text) override;
  bool WriteDouble(const char* name, const double& value) override;
  bool WriteFloat(const char* name, const float& value) override;
  bool WriteInt(const char* name, const int& value) override;
  bool WriteBool(const char* name, const bool& value) override;

  // False when the name is absent or holds another kind.
  bool ReadObject(const char* name, IDeSerialize& object) const override;
  bool ReadData(const char* name, void*& data, int& size) const override;
  bool ReadString(const char* name, char*& text) const override;
  bool ReadDouble(const char* name, double& value) const override;
  bool ReadFloat(const char* name, float& value) const override;
  bool ReadInt(const char* name, int& value) const override;
  bool ReadBool(const char* name, bool& value) const override;

  bool Serialize(IWriteDataStream& out) const override;
  // A missing or negative "ItemsCount", or one naming items the stream does not hold, fails and
  // leaves this level untouched. Otherwise the level is rebuilt; an item that fails to read is
  // dropped (the others are kept) and the result is false.
  bool DeSerialize(const IReadDataStream& in) override;

private:
  template <class Setter>
  bool Write(const char* name, Setter&& set);

  std::map<Core::CCharString, std::unique_ptr<CDataBuffer>> m_entries;
};

} // namespace Serialization
} // namespace Zentu
