#pragma once

// The faces through which an object writes itself to a data stream and reads itself back.
// Every call returns true on success and never throws.

namespace Zentu {
namespace Serialization {

class IWriteDataStream;
class IReadDataStream;

class ISerialize
{
public:
  virtual bool Serialize(IWriteDataStream& out) const = 0;
  virtual ~ISerialize() = default;
};

class IDeSerialize
{
public:
  virtual bool DeSerialize(const IReadDataStream& in) = 0;
  virtual ~IDeSerialize() = default;
};

class ISerializable : public virtual ISerialize, public virtual IDeSerialize
{
};

// An object stored polymorphically: GetTypeId is the class id under which its concrete class is
// registered in the object registry, written as the "type" of a polymorphic member.
class ITypeSerializable : public virtual ISerializable
{
public:
  virtual const char* GetTypeId() const = 0;
};

} // namespace Serialization
} // namespace Zentu
