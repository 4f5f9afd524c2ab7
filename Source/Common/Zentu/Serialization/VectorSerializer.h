#pragma once

// The vector format: item name + "Count" (int), then each element under item name + its
// decimal index (item0, item1, ..., item10). Object elements are written with WriteObject and
// read with ReadObject; float, double, int and bool elements with the matching scalar calls.
// V is a Core::TDynamicVector (GetSize, operator[], Resize).

#include "Zentu/Core/CharString.h"
#include "Zentu/Serialization/DataStream.h"
#include "Zentu/Serialization/SerializationKeys.h"

#include <type_traits>

namespace Zentu {
namespace Serialization {

// Reads nothing and succeeds: ReadObject with it tells whether a nested level is present.
class CPresenceProbe : public virtual IDeSerialize
{
public:
  bool DeSerialize(const IReadDataStream&) override { return true; }
};

// How one element kind travels: objects through their ISerialize / IDeSerialize faces.
template <class E, class Enable = void>
struct TElementIO
{
  static bool Write(IWriteDataStream& out, const char* name, const E& element)
  {
    return out.WriteObject(name, static_cast<const ISerialize&>(element));
  }
  static bool Read(const IReadDataStream& in, const char* name, E& element)
  {
    return in.ReadObject(name, static_cast<IDeSerialize&>(element));
  }
  static bool IsPresent(const IReadDataStream& in, const char* name)
  {
    CPresenceProbe probe;
    return in.ReadObject(name, probe);
  }
};

#define ZENTU_SCALAR_ELEMENT_IO(Type, Kind)                                                                            \
  template <>                                                                                                          \
  struct TElementIO<Type>                                                                                              \
  {                                                                                                                    \
    static bool Write(IWriteDataStream& out, const char* name, const Type& element)                                    \
    {                                                                                                                  \
      return out.Write##Kind(name, element);                                                                           \
    }                                                                                                                  \
    static bool Read(const IReadDataStream& in, const char* name, Type& element)                                       \
    {                                                                                                                  \
      return in.Read##Kind(name, element);                                                                             \
    }                                                                                                                  \
    static bool IsPresent(const IReadDataStream& in, const char* name)                                                 \
    {                                                                                                                  \
      Type probe{};                                                                                                    \
      return in.Read##Kind(name, probe);                                                                               \
    }                                                                                                                  \
  };
ZENTU_SCALAR_ELEMENT_IO(float, Float)
ZENTU_SCALAR_ELEMENT_IO(double, Double)
ZENTU_SCALAR_ELEMENT_IO(int, Int)
ZENTU_SCALAR_ELEMENT_IO(bool, Bool)
#undef ZENTU_SCALAR_ELEMENT_IO

// itemName followed by the index in plain decimal.
inline Core::CCharString MakeItemName(const char* itemName, int index)
{
  Core::CCharString name(itemName);
  char digits[16];
  int length = 0;
  unsigned value = static_cast<unsigned>(index < 0 ? 0 : index);
  do
  {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  char reversed[16];
  for (int i = 0; i < length; ++i)
    reversed[i] = digits[length - 1 - i];
  name.AppendChars(reversed, length);
  return name;
}

inline Core::CCharString MakeCountName(const char* itemName)
{
  Core::CCharString name(itemName);
  name.Append(Keys::kCountSuffix);
  return name;
}

template <class V>
class TVectorSerializer : public virtual ISerialize
{
public:
  using Element = typename V::ElementType;

  TVectorSerializer(const V* vector, const char* itemName) : m_vector(vector), m_itemName(itemName) {}

  // Every write is attempted; the result is the AND of all of them.
  bool Serialize(IWriteDataStream& out) const override
  {
    const int count = m_vector != nullptr ? m_vector->GetSize() : 0;
    bool result = out.WriteInt(MakeCountName(m_itemName).GetString(), count);
    for (int i = 0; i < count; ++i)
      result = TElementIO<Element>::Write(out, MakeItemName(m_itemName, i).GetString(), (*m_vector)[i]) && result;
    return result;
  }

private:
  const V* m_vector;
  const char* m_itemName;
};

// Reads elements 0 .. size-1 of the vector at its current size (no count is read); an element
// whose read fails keeps what it had. Returns the AND of all reads.
template <class V>
class TVectorDeSerializer : public virtual IDeSerialize
{
public:
  using Element = typename V::ElementType;

  TVectorDeSerializer(V* vector, const char* itemName) : m_vector(vector), m_itemName(itemName) {}

  bool DeSerialize(const IReadDataStream& in) override { return ReadElements(in); }

protected:
  bool ReadElements(const IReadDataStream& in)
  {
    if (m_vector == nullptr)
      return false;
    bool result = true;
    for (int i = 0; i < m_vector->GetSize(); ++i)
      result = TElementIO<Element>::Read(in, MakeItemName(m_itemName, i).GetString(), (*m_vector)[i]) && result;
    return result;
  }

  V* m_vector;
  const char* m_itemName;
};

// Reads the count first and resizes the vector to it (shrinking allowed). A missing or negative
// count, or one that names elements the stream does not hold, fails the read and leaves the
// vector untouched (nothing is allocated for such a count).
template <class V>
class TDynamicVectorDeSerializer : public TVectorDeSerializer<V>
{
public:
  using Element = typename V::ElementType;
  using TVectorDeSerializer<V>::TVectorDeSerializer;

  bool DeSerialize(const IReadDataStream& in) override
  {
    if (this->m_vector == nullptr)
      return false;
    int count = 0;
    if (!in.ReadInt(MakeCountName(this->m_itemName).GetString(), count) || count < 0)
      return false;
    for (int i = 0; i < count; ++i)
    {
      if (!TElementIO<Element>::IsPresent(in, MakeItemName(this->m_itemName, i).GetString()))
        return false;
    }
    this->m_vector->Resize(count, true);
    return this->ReadElements(in);
  }
};

template <class V>
bool SerializeVector(IWriteDataStream& out, const V& vector, const char* name, const char* itemName)
{
  return out.WriteObject(name, TVectorSerializer<V>(&vector, itemName));
}

template <class V>
bool DeSerializeVector(const IReadDataStream& in, V& vector, const char* name, const char* itemName)
{
  TDynamicVectorDeSerializer<V> reader(&vector, itemName);
  return in.ReadObject(name, reader);
}

} // namespace Serialization
} // namespace Zentu
