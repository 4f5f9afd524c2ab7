#pragma once

// The byte string of the whole system: names, paths, attribute values, messages, XML text.
// A value type over a growable byte buffer whose size counts the terminating NUL. A buffer that
// was never filled (size 0 or 1) reads as "" everywhere; readers never allocate.
// Bytes carry no encoding: comparisons treat them as unsigned, the hash as signed.
// Not thread-safe; a string is used by one thread at a time.

#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Core/GrowthStrategy.h"

namespace Zentu {
namespace Core {

class CCharString
{
public:
  using Buffer = TDynamicVector<char, CExpGrowthStrategy, TMemoryCopier>;

  // Null gives the empty string that owns no memory.
  CCharString(const char* text = nullptr);
  // The copy gets the growth rule's capacity for its own size, not the source's capacity.
  CCharString(const CCharString& other);
  CCharString(CCharString&& other) noexcept;
  CCharString& operator=(const CCharString& other);
  CCharString& operator=(CCharString&& other) noexcept;
  CCharString& operator=(const char* text);
  ~CCharString() = default;

  // Ownership of raw buffers (allocated and released with array new/delete).
  void Attach(char* buffer);
  char* Detach();
  char* Duplicate() const;

  // Editing. The allowShrink flag is passed on to the buffer's resize. Texts that point into
  // this string's own buffer are accepted by every operation.
  void Assign(const char* text, bool allowShrink);
  void Assign(const char* text);
  void Assign(const CCharString& other);
  void CopyTo(CCharString& target) const;
  void Append(const char* text, bool allowShrink = true);
  void AppendString(const CCharString& other);
  void AppendChars(const char* chars, int count, bool allowShrink = true);
  void Insert(const char* text, int index);
  int Replace(const char* pattern, const char* replacement);
  void Truncate(int length, bool allowShrink = true);
  void AssignSubString(const CCharString& source, int from, int to);
  void AssignLeft(const CCharString& source, int count);
  void Empty(bool allowShrink = true);
  void Reserve(int length, bool allowShrink = true);
  // printf-style formatting from index 0. The buffer grows when the result does not fit the
  // reserved room; arguments may point into this string.
  void Format(const char* format, ...)
#if defined(__GNUC__)
      __attribute__((format(printf, 2, 3)))
#endif
      ;
  void ToLower();

  // Reading and searching.
  const char* GetString() const;
  int GetLength() const;
  const char* GetCharAt(int index) const;
  int FindChar(int start, char c) const;
  int ReverseFindChar(int start, char c) const;
  int FindString(int start, const char* pattern) const;
  int CountOccurrences(const char* pattern) const;
  bool ToDouble(double& out) const;

  bool Equals(const char* text) const;
  bool NotEquals(const char* text) const
  {
    return !Equals(text);
  }
  bool EqualsString(const CCharString& other) const;
  bool NotEqualsString(const CCharString& other) const
  {
    return !EqualsString(other);
  }
  // Unsigned byte order, a proper prefix first: the key order of ordered maps.
  static bool IsLess(const CCharString& a, const CCharString& b);

  // The buffer itself, for tests and for code that measures growth.
  const Buffer& GetBuffer() const
  {
    return m_buffer;
  }

private:
  using NCBuffer = TNCDynamicVector<char, CExpGrowthStrategy>;

  // Resize that drops the contents (they are about to be overwritten).
  void ResizeDiscarding(int size, bool allowShrink)
  {
    m_buffer.NCBuffer::Resize(size, allowShrink);
  }
  void ResizeKeeping(int size, bool allowShrink)
  {
    m_buffer.Resize(size, allowShrink);
  }
  bool PointsInside(const char* text) const;

  Buffer m_buffer;
};

inline bool operator<(const CCharString& a, const CCharString& b)
{
  return CCharString::IsLess(a, b);
}

} // namespace Core
} // namespace Zentu
