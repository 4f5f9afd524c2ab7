#pragma once

// Short-lived adapters that write a lookup table to a data stream and read it back:
// "min", "max", "valuesCount" and "values" (the N entries as 4-byte little-endian IEEE floats,
// guards excluded). Built on the stack around one WriteObject or ReadObject call; they refer to
// a table they do not own.

#include "Zentu/Math/LookupTableNames.h"
#include "Zentu/Serialization/DataStream.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Zentu {
namespace Serialization {

namespace LookupTableBytes {

inline void Pack(const float* values, int count, unsigned char* bytes)
{
  for (int k = 0; k < count; ++k)
  {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &values[k], sizeof bits);
    for (int b = 0; b < 4; ++b)
      bytes[4 * k + b] = static_cast<unsigned char>(bits >> (8 * b));
  }
}

inline void Unpack(const unsigned char* bytes, int count, float* values)
{
  for (int k = 0; k < count; ++k)
  {
    std::uint32_t bits = 0;
    for (int b = 0; b < 4; ++b)
      bits |= static_cast<std::uint32_t>(bytes[4 * k + b]) << (8 * b);
    std::memcpy(&values[k], &bits, sizeof bits);
  }
}

} // namespace LookupTableBytes

template <class T>
class TLookupTableSerializer : public virtual ISerialize
{
public:
  explicit TLookupTableSerializer(const T* table) : m_table(table) {}

  // Every entry is attempted; the result is the AND of the four writes.
  bool Serialize(IWriteDataStream& out) const override
  {
    const int n = m_table->GetCount();
    std::vector<unsigned char> bytes(static_cast<std::size_t>(n) * 4);
    LookupTableBytes::Pack(m_table->GetData() + T::LeadingGuards, n, bytes.data());
    bool ok = out.WriteFloat(Math::TableKeys::kMin, m_table->GetMin());
    ok = out.WriteFloat(Math::TableKeys::kMax, m_table->GetMax()) && ok;
    ok = out.WriteInt(Math::TableKeys::kValuesCount, n) && ok;
    ok = out.WriteData(Math::TableKeys::kValues, bytes.data(), n * 4) && ok;
    return ok;
  }

private:
  const T* m_table;
};

template <class T>
class TLookupTableDeSerializer : public virtual IDeSerialize
{
public:
  explicit TLookupTableDeSerializer(T* table) : m_table(table) {}

  // True only when all four entries were read. A saved table without values (no count, no
  // block, or a count below 1: the guards need an entry) fails and leaves the table as it was.
  // A block whose length does not match the count is ignored: the bounds are still taken.
  bool DeSerialize(const IReadDataStream& in) override
  {
    float min = 0.0f;
    float max = 0.0f;
    const bool hasMin = in.ReadFloat(Math::TableKeys::kMin, min);
    const bool hasMax = in.ReadFloat(Math::TableKeys::kMax, max);
    int n = 0;
    const bool hasCount = in.ReadInt(Math::TableKeys::kValuesCount, n);
    if (!hasCount || n < 1)
      return false;
    void* raw = nullptr;
    int size = 0;
    const bool hasValues = in.ReadData(Math::TableKeys::kValues, raw, size);
    const std::unique_ptr<unsigned char[]> block(static_cast<unsigned char*>(raw));
    if (!hasValues)
      return false;

    if (hasMin)
      m_table->SetMin(min);
    if (hasMax)
      m_table->SetMax(max);
    if (static_cast<std::int64_t>(size) == static_cast<std::int64_t>(n) * 4 && block)
    {
      std::vector<float> values(static_cast<std::size_t>(n));
      LookupTableBytes::Unpack(block.get(), n, values.data());
      m_table->SetValues(values.data(), n);
    }
    return hasMin && hasMax;
  }

private:
  T* m_table;
};

} // namespace Serialization
} // namespace Zentu
