#pragma once

// The polymorphic member format: "isNull" (bool), then for a non-null object "type" (its class
// id) and "content" (the object's own Serialize). Reading creates the object through the object
// registry from "type" and the member's interface id.

#include "Zentu/Runtime/ObjectsFactory.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/SerializationKeys.h"

#include <memory>

namespace Zentu {
namespace Serialization {

// Writes the member; does not own the object (null is allowed).
class CTypeSerializer : public virtual ISerialize
{
public:
  CTypeSerializer() = default;
  explicit CTypeSerializer(const ITypeSerializable* object) : m_object(object) {}

  const ITypeSerializable* GetObject() const { return m_object; }
  void SetObject(const ITypeSerializable* object) { m_object = object; }

  bool Serialize(IWriteDataStream& out) const override;

private:
  const ITypeSerializable* m_object = nullptr;
};

// Reads a member declared as interface T. After a successful read it holds the created object
// (null for a null member), which the caller takes over: the deserializer never deletes an
// object it handed out. T needs an interface id (Runtime::TClassId<T>).
template <class T>
class TRuntimeDeSerializer : public virtual IDeSerialize
{
public:
  TRuntimeDeSerializer() = default;

  T* GetObject() const { return m_object; }
  void SetObject(T* object) { m_object = object; }

  bool DeSerialize(const IReadDataStream& in) override
  {
    m_object = nullptr;
    bool isNull = false;
    if (!in.ReadBool(Keys::kIsNull, isNull))
      return false;
    if (isNull)
      return true;
    char* typeText = nullptr;
    if (!in.ReadString(Keys::kType, typeText))
      return false;
    // Held until handed out, so that a failed read or allocation leaves nothing behind.
    const std::unique_ptr<char[]> type(typeText);
    std::unique_ptr<T> created(Runtime::CreateObject<T>(type.get()));
    if (created == nullptr || !in.ReadObject(Keys::kContent, *created))
      return false;
    m_object = created.release();
    return true;
  }

private:
  T* m_object = nullptr;
};

inline bool SerializeTypedPointer(IWriteDataStream& out, const char* name, const ITypeSerializable* object)
{
  return out.WriteObject(name, CTypeSerializer(object));
}

// object receives the created object (null unless the read succeeded); the caller owns it.
template <class T>
bool DeSerializeTypedPointer(const IReadDataStream& in, const char* name, T*& object)
{
  TRuntimeDeSerializer<T> reader;
  const bool result = in.ReadObject(name, reader);
  object = result ? reader.GetObject() : nullptr;
  if (!result)
    delete reader.GetObject();
  return result;
}

} // namespace Serialization
} // namespace Zentu
