#pragma once

// The attribute-set format: "count" (int), then one object per attribute under its decimal
// index ("0", "1", ...), each holding the strings "name" and "value". Attributes are written in
// byte order of their names, so equal sets always give the same text.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/DataStream.h"

namespace Zentu {
namespace Serialization {

template <class T>
class TSerializableNamedValue;

// A (name, value) pair of texts.
template <>
class TSerializableNamedValue<char*> : public virtual ISerializable
{
public:
  TSerializableNamedValue() = default;
  TSerializableNamedValue(const char* name, const char* value) : m_name(name), m_value(value) {}

  const char* GetName() const { return m_name.GetString(); }
  const char* GetValue() const { return m_value.GetString(); }

  // Both strings are written; the result is the AND of both writes.
  bool Serialize(IWriteDataStream& out) const override;
  // Both strings must be present; on failure the pair keeps what it held.
  bool DeSerialize(const IReadDataStream& in) override;

private:
  Core::CCharString m_name;
  Core::CCharString m_value;
};

class CNamedAttributesSerializer : public virtual ISerialize
{
public:
  explicit CNamedAttributesSerializer(const Containers::IConstNamedAttributes* attributes) : m_attributes(attributes) {}

  // Writes nothing and succeeds when the set hands out no iterators; otherwise the AND of all
  // writes (every write is attempted).
  bool Serialize(IWriteDataStream& out) const override;

private:
  const Containers::IConstNamedAttributes* m_attributes;
};

class CNamedAttributesDeSerializer : public virtual IDeSerialize
{
public:
  explicit CNamedAttributesDeSerializer(Containers::INamedAttributes* attributes) : m_attributes(attributes) {}

  // No "count": the set is emptied and the read succeeds. A negative count, or an item that is
  // missing or fails to read, fails the read and leaves the set as it was.
  bool DeSerialize(const IReadDataStream& in) override;

private:
  Containers::INamedAttributes* m_attributes;
};

} // namespace Serialization
} // namespace Zentu
