#pragma once
// Function objects held as members of other function objects travel in the polymorphic member
// format ("isNull", "type", "content"). The composite objects need every member to be present,
// so a member saved as null reads like one that is missing.

#include "Zentu/Core/Ownership.h"
#include "Zentu/Serialization/TypeSerializer.h"

namespace Zentu::Math::FunctionMember {

inline bool Write(Serialization::IWriteDataStream& out, const char* name,
                  const Serialization::ITypeSerializable* member)
{
  return Serialization::SerializeTypedPointer(out, name, member);
}

// The member read as interface I, owned by the caller; null when it is absent, unreadable,
// of another interface or saved as null.
template <class I>
I* Read(const Serialization::IReadDataStream& in, const char* name)
{
  I* member = nullptr;
  if (!Serialization::DeSerializeTypedPointer(in, name, member))
    return nullptr;
  return member;
}

// Puts the member read into holder (owned), or makeFallback() (owned as fallbackOwned says) when
// it cannot be read; the holder's previous object is deleted first when it was owned. Returns
// whether the member was read.
template <class I, class MakeFallback>
bool ReadInto(const Serialization::IReadDataStream& in, const char* name, Core::TOwnership<const I>& holder,
              MakeFallback makeFallback, bool fallbackOwned)
{
  if (const I* member = Read<I>(in, name))
  {
    holder.Set(member, true);
    return true;
  }
  holder.Set(makeFallback(), fallbackOwned);
  return false;
}

} // namespace Zentu::Math::FunctionMember
