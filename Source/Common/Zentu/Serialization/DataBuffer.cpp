/*
 * Holds one tagged value, either as raw bytes or as a nested memory level for an object, and moves
 * it to and from a stream. Setters replace the value and its tag together; getters and comparisons
 * first check that the tag is the one they serve, so nothing is converted between kinds. Reading
 * from a stream builds and checks the new value apart from the stored one and swaps it in only
 * when it is accepted.
 */
#include "Zentu/Serialization/DataBuffer.h"

#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/Serialization/SerializationKeys.h"

#include <cstring>

namespace Zentu {
namespace Serialization {

namespace {

// The byte count a stored value of the type must have; -1 for any.
int ExpectedSize(int type)
{
  // The scalar sizes match what the setters store, so a block of another length is refused before
  // a getter can meet it.
  switch (type)
  {
  case CDataBuffer::kEmpty:
    return 0;
  case CDataBuffer::kBool:
    return 1;
  case CDataBuffer::kInt:
    return 4;
  case CDataBuffer::kFloat:
    return 4;
  case CDataBuffer::kDouble:
    return 8;
  default:
    return -1;
  }
}

bool FitsType(int type, const unsigned char* bytes, int size)
{
  // kObject is refused here because its value is a nested level, which DeSerialize reads on a
  // separate path.
  if (type < CDataBuffer::kEmpty || type > CDataBuffer::kData || type == CDataBuffer::kObject)
    return false;
  // The first NUL must be the last byte: "ab" with its NUL fits at size 3, while a text with a NUL
  // in the middle does not.
  if (type == CDataBuffer::kString)
  {
    // The text with exactly one terminating NUL, or nothing for a null text.
    return size == 0 ||
           (bytes != nullptr && std::memchr(bytes, '\0', static_cast<std::size_t>(size)) == bytes + size - 1);
  }
  const int expected = ExpectedSize(type);
  return expected < 0 || size == expected;
}

} // namespace

CDataBuffer::CDataBuffer() = default;
CDataBuffer::~CDataBuffer() = default;

// Leaves m_type as it was, so each caller must set the tag afterwards.
void CDataBuffer::Release()
{
  m_bytes.reset();
  m_object.reset();
  m_size = 0;
}

// The old value is freed before the copy, so bytes must not point into this buffer's own block.
// Null or empty input stores the tag alone, with no block and size 0.
void CDataBuffer::StoreBytes(int type, const void* bytes, int size)
{
  Release();
  if (bytes != nullptr && size > 0)
  {
    m_bytes.reset(new unsigned char[static_cast<std::size_t>(size)]);
    std::memcpy(m_bytes.get(), bytes, static_cast<std::size_t>(size));
    m_size = size;
  }
  m_type = type;
}

template <class T>
bool CDataBuffer::GetScalar(int type, T& value) const
{
  // The size test keeps the copy below within the stored block. On any mismatch value is left
  // untouched.
  if (m_type != type || m_size != static_cast<int>(sizeof(T)) || !m_bytes)
    return false;
  std::memcpy(&value, m_bytes.get(), sizeof(T));
  return true;
}

template <class T>
bool CDataBuffer::IsEqualScalar(int type, const T& value) const
{
  // Comparing with == means a stored NaN equals nothing, itself included, while 0.0 equals -0.0.
  T stored{};
  return GetScalar(type, stored) && stored == value;
}

bool CDataBuffer::IsEqualData(const void* data, int size) const
{
  if (m_type != kData)
    return false;
  // Null data or a size of zero or less counts as an empty block, the same form in which
  // StoreBytes keeps it.
  const int count = size > 0 && data != nullptr ? size : 0;
  if (count != m_size)
    return false;
  return count == 0 || std::memcmp(m_bytes.get(), data, static_cast<std::size_t>(count)) == 0;
}

bool CDataBuffer::IsEqualString(const char* text) const
{
  if (m_type != kString)
    return false;
  // No block stands for a null text. An empty text is different: SetString stores its NUL as one
  // byte.
  if (!m_bytes || text == nullptr)
    return !m_bytes && text == nullptr;
  return std::strcmp(reinterpret_cast<const char*>(m_bytes.get()), text) == 0;
}

bool CDataBuffer::IsEqualDouble(const double& value) const
{
  return IsEqualScalar(kDouble, value);
}
bool CDataBuffer::IsEqualFloat(const float& value) const
{
  return IsEqualScalar(kFloat, value);
}
bool CDataBuffer::IsEqualInt(const int& value) const
{
  return IsEqualScalar(kInt, value);
}

bool CDataBuffer::IsEqualBool(const bool& value) const
{
  // Read by hand and not through GetScalar, since a byte from a stream may be other than 0 or 1;
  // any non-zero byte counts as true.
  if (m_type != kBool || m_size != 1 || !m_bytes)
    return false;
  return (m_bytes[0] != 0) == value;
}

bool CDataBuffer::GetObject(IDeSerialize& object) const
{
  if (m_type != kObject || !m_object)
    return false;
  return object.DeSerialize(*m_object);
}

bool CDataBuffer::GetData(void*& data, int& size) const
{
  if (m_type != kData)
    return false;
  // An empty block is still a success: the caller gets null and size 0.
  if (!m_bytes)
  {
    data = nullptr;
    size = 0;
    return true;
  }
  auto* copy = new unsigned char[static_cast<std::size_t>(m_size)];
  std::memcpy(copy, m_bytes.get(), static_cast<std::size_t>(m_size));
  data = copy;
  size = m_size;
  return true;
}

bool CDataBuffer::GetString(char*& text) const
{
  if (m_type != kString)
    return false;
  if (!m_bytes)
  {
    text = nullptr;
    return true;
  }
  char* copy = new char[static_cast<std::size_t>(m_size)];
  std::memcpy(copy, m_bytes.get(), static_cast<std::size_t>(m_size));
  text = copy;
  return true;
}

bool CDataBuffer::GetDouble(double& value) const
{
  return GetScalar(kDouble, value);
}
bool CDataBuffer::GetFloat(float& value) const
{
  return GetScalar(kFloat, value);
}
bool CDataBuffer::GetInt(int& value) const
{
  return GetScalar(kInt, value);
}

bool CDataBuffer::GetBool(bool& value) const
{
  if (m_type != kBool || m_size != 1 || !m_bytes)
    return false;
  value = m_bytes[0] != 0;
  return true;
}

bool CDataBuffer::SetObject(const ISerialize& object)
{
  // The object is written to a fresh level before the old value is released, so an object that
  // reads this buffer while serializing still finds it intact. The new level is stored even when
  // Serialize returns false.
  auto nested = std::make_unique<CMemDataObject>();
  const bool result = object.Serialize(*nested);
  Release();
  m_object = std::move(nested);
  // Only marks that a value is present; it is not a byte count for objects.
  m_size = 1;
  m_type = kObject;
  return result;
}

bool CDataBuffer::SetData(const void* data, int size)
{
  if (size < 0 || (size > 0 && data == nullptr))
    return false;
  StoreBytes(kData, data, size);
  return true;
}

bool CDataBuffer::SetString(const char* text)
{
  // The size counts the NUL, so "ab" takes 3 bytes and "" takes 1, while null takes 0.
  StoreBytes(kString, text, text != nullptr ? static_cast<int>(std::strlen(text)) + 1 : 0);
  return true;
}

bool CDataBuffer::SetDouble(const double& value)
{
  StoreBytes(kDouble, &value, sizeof value);
  return true;
}

bool CDataBuffer::SetFloat(const float& value)
{
  StoreBytes(kFloat, &value, sizeof value);
  return true;
}

bool CDataBuffer::SetInt(const int& value)
{
  StoreBytes(kInt, &value, sizeof value);
  return true;
}

bool CDataBuffer::SetBool(const bool& value)
{
  const unsigned char byte = value ? 1 : 0;
  StoreBytes(kBool, &byte, 1);
  return true;
}

bool CDataBuffer::Serialize(IWriteDataStream& out) const
{
  bool result = out.WriteInt(Keys::kType, m_type);
  if (m_type == kObject)
  {
    // An object tag always comes with its level; an empty one stands in should it be missing.
    const CMemDataObject empty;
    // The write stands before && result, so the value is still written after the tag failed, and
    // either failure makes the whole call false.
    result = out.WriteObject(Keys::kValue, m_object ? *m_object : empty) && result;
  }
  else
    result = out.WriteData(Keys::kValue, m_bytes.get(), m_size) && result;
  return result;
}

bool CDataBuffer::DeSerialize(const IReadDataStream& in)
{
  int type = kEmpty;
  if (!in.ReadInt(Keys::kType, type))
    return false;
  if (type == kObject)
  {
    // Read into a separate level, so a failure half way leaves the stored value alone.
    auto nested = std::make_unique<CMemDataObject>();
    if (!in.ReadObject(Keys::kValue, *nested))
      return false;
    Release();
    m_object = std::move(nested);
    m_size = 1;
    m_type = kObject;
    return true;
  }

  void* data = nullptr;
  int size = 0;
  if (!in.ReadData(Keys::kValue, data, size))
    return false;
  // Owned at once, so a value refused by the next check is freed.
  std::unique_ptr<unsigned char[]> bytes(static_cast<unsigned char*>(data));
  if (size < 0 || !FitsType(type, bytes.get(), size))
    return false;
  Release();
  m_bytes = std::move(bytes);
  // A scalar tag can arrive with a matching size but no block; size 0 then keeps GetSize in step
  // with the missing bytes, and the scalar getters return false.
  m_size = m_bytes ? size : 0;
  m_type = type;
  return true;
}

} // namespace Serialization
} // namespace Zentu
