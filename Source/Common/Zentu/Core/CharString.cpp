/*
 * Implements a byte string on a growable buffer whose size is the text length plus one for the
 * NUL. Readers go through GetString and GetLength, which hide the unfilled buffer, and editing
 * methods set the size through the two resize helpers or attach a ready array. Since a resize can
 * free the old block, a method that is given text from its own buffer copies that text first.
 * Assign is the base of construction, copying and plain assignment, while Append builds on
 * AppendChars and AssignLeft on AssignSubString.
 */
#include "Zentu/Core/CharString.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <locale.h>
#include <memory>

namespace Zentu {
namespace Core {

namespace {

// Stands in for every unfilled buffer, so readers never see null.
const char kEmpty[1] = {'\0'};

int Length(const char* text)
{
  return static_cast<int>(std::strlen(text));
}

// Numbers in text are always read in the classic locale; the host owns the process locale.
locale_t ClassicLocale()
{
  // Created on the first call and kept for the life of the process, so later conversions reuse it.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

} // namespace

CCharString::CCharString(const char* text)
{
  Assign(text, true);
}

CCharString::CCharString(const CCharString& other)
{
  Assign(other.GetString(), true);
}

// The source is left with an empty buffer and reads as "".
CCharString::CCharString(CCharString&& other) noexcept : m_buffer(std::move(other.m_buffer)) {}

CCharString& CCharString::operator=(const CCharString& other)
{
  if (this != &other)
    Assign(other.GetString(), true);
  return *this;
}

CCharString& CCharString::operator=(CCharString&& other) noexcept
{
  m_buffer = std::move(other.m_buffer);
  return *this;
}

CCharString& CCharString::operator=(const char* text)
{
  Assign(text, true);
  return *this;
}

// The array must be NUL-terminated because its size is measured here: "abc" gives size and
// capacity 4. Null just releases the present buffer.
void CCharString::Attach(char* buffer)
{
  m_buffer.Attach(buffer, buffer == nullptr ? 0 : Length(buffer) + 1);
}

// Returns null when the string owns no buffer, unlike Duplicate, which returns a terminated array
// even then.
char* CCharString::Detach()
{
  return m_buffer.Detach();
}

char* CCharString::Duplicate() const
{
  const int length = GetLength();
  char* copy = new char[static_cast<std::size_t>(length) + 1];
  std::memcpy(copy, GetString(), static_cast<std::size_t>(length) + 1);
  return copy;
}

bool CCharString::PointsInside(const char* text) const
{
  const char* begin = m_buffer.GetData();
  if (text == nullptr || begin == nullptr)
    return false;
  // std::less gives a total order even for pointers into unrelated arrays, where the built-in
  // comparison does not. The range covers the capacity, not just the size, because a reallocation
  // frees the whole block.
  const std::less<const char*> less;
  return !less(text, begin) && less(text, begin + m_buffer.GetCapacity());
}

void CCharString::Assign(const char* text, bool allowShrink)
{
  if (text == nullptr)
  {
    ResizeDiscarding(0, true);
    return;
  }
  if (PointsInside(text))
  {
    // The resize below may free the text; copy it out first.
    const CCharString copy(text);
    // The copy has its own buffer, so this second call takes the direct path below.
    Assign(copy.GetString(), allowShrink);
    return;
  }
  const int size = Length(text) + 1;
  ResizeDiscarding(size, allowShrink);
  std::memcpy(m_buffer.GetData(), text, static_cast<std::size_t>(size));
}

void CCharString::Assign(const char* text)
{
  Assign(text, true);
}

void CCharString::Assign(const CCharString& other)
{
  Assign(other.GetString(), true);
}

void CCharString::CopyTo(CCharString& target) const
{
  target.Assign(GetString(), true);
}

void CCharString::Append(const char* text, bool allowShrink)
{
  // Nothing to add, so the buffer is neither allocated nor resized.
  if (text == nullptr || *text == '\0')
    return;
  AppendChars(text, Length(text), allowShrink);
}

void CCharString::AppendString(const CCharString& other)
{
  const int length = GetLength();
  const int otherLength = other.GetLength();
  if (&other == this || PointsInside(other.GetString()))
  {
    // Appending a string to itself would make the memcpy ranges overlap: for "ab", bytes 0 to 2
    // would go to 2 to 4. The copy also survives a reallocation.
    const CCharString copy(other);
    AppendString(copy);
    return;
  }
  ResizeKeeping(length + otherLength + 1, true);
  std::memcpy(m_buffer.GetData() + length, other.GetString(), static_cast<std::size_t>(otherLength) + 1);
}

// Takes exactly count bytes, which need no terminator. A count of 0 still writes the NUL, so an
// unfilled buffer becomes a filled "".
void CCharString::AppendChars(const char* chars, int count, bool allowShrink)
{
  if (count < 0 || chars == nullptr)
    count = 0;
  if (PointsInside(chars))
  {
    CCharString copy;
    copy.AppendChars(chars, count, true);
    AppendChars(copy.GetBuffer().GetData(), count, allowShrink);
    return;
  }
  const int length = GetLength();
  ResizeKeeping(length + count + 1, allowShrink);
  char* data = m_buffer.GetData();
  if (count > 0)
    std::memcpy(data + length, chars, static_cast<std::size_t>(count));
  data[length + count] = '\0';
}

void CCharString::Insert(const char* text, int index)
{
  const int length = GetLength();
  if (text == nullptr || index < 0 || index > length)
    return;
  if (PointsInside(text))
  {
    const CCharString copy(text);
    Insert(copy.GetString(), index);
    return;
  }
  // Saved before the new text overwrites it. Inserting "XY" at 2 in "abcd" saves "cd", writes "XY"
  // at 2 and puts "cd" with its NUL at 4. An index equal to the length appends.
  const CCharString tail(GetString() + index);
  const int textLength = Length(text);
  ResizeKeeping(length + textLength + 1, false);
  char* data = m_buffer.GetData();
  std::memcpy(data + index, text, static_cast<std::size_t>(textLength));
  std::memcpy(data + index + textLength, tail.GetString(), static_cast<std::size_t>(tail.GetLength()) + 1);
}

int CCharString::Replace(const char* pattern, const char* replacement)
{
  // A null or empty pattern counts as 0, so the lengths below are taken only after a real match.
  const int count = CountOccurrences(pattern);
  if (count == 0)
    return 0;
  const int patternLength = Length(pattern);
  const int replacementLength = Length(replacement);
  // Replacing "." by "--" in "a.b.c" gives 5 + (2 - 1) * 2 = 7.
  const int newLength = GetLength() + (replacementLength - patternLength) * count;
  if (newLength == 0)
  {
    ResizeDiscarding(0, true);
    return count;
  }
  // One allocation, sized from the count; the old text stays readable until the end, so the
  // pattern and the replacement may point into it.
  std::unique_ptr<char[]> result(new char[static_cast<std::size_t>(newLength) + 1]);
  char* out = result.get();
  const char* text = GetString();
  int from = 0;
  // Must step through the matches just as CountOccurrences does, or the result would not fit the
  // size computed from the count.
  for (int match = FindString(0, pattern); match >= 0; match = FindString(match + patternLength, pattern))
  {
    std::memcpy(out, text + from, static_cast<std::size_t>(match - from));
    out += match - from;
    std::memcpy(out, replacement, static_cast<std::size_t>(replacementLength));
    out += replacementLength;
    from = match + patternLength;
  }
  std::memcpy(out, text + from, static_cast<std::size_t>(GetLength() - from) + 1);
  // The old text is released only here, and the capacity becomes exactly the new size.
  m_buffer.Attach(result.release(), newLength + 1);
  return count;
}

void CCharString::Truncate(int length, bool allowShrink)
{
  if (length < 0)
    length = 0;
  if (length >= GetLength())
    return;
  // Past the check above the string has at least one character, so the buffer exists. Cutting
  // "hello" to 2 puts the NUL at index 2 and leaves size 3.
  m_buffer.GetData()[length] = '\0';
  ResizeKeeping(length + 1, allowShrink);
}

// Both bounds are inclusive and clipped to the source: 1 to 3 of "hello" gives "ell". A range that
// is empty after clipping gives the empty string.
void CCharString::AssignSubString(const CCharString& source, int from, int to)
{
  const int sourceLength = source.GetLength();
  if (from < 0)
    from = 0;
  if (from >= sourceLength)
  {
    ResizeDiscarding(0, true);
    return;
  }
  to = std::min(to, sourceLength - 1);
  const int count = to - from + 1;
  if (count <= 0)
  {
    ResizeDiscarding(0, true);
    return;
  }
  if (&source == this)
  {
    // The discarding resize below could destroy the source text.
    const CCharString copy(source);
    AssignSubString(copy, from, to);
    return;
  }
  ResizeDiscarding(count + 1, true);
  char* data = m_buffer.GetData();
  std::memcpy(data, source.GetString() + from, static_cast<std::size_t>(count));
  data[count] = '\0';
}

void CCharString::AssignLeft(const CCharString& source, int count)
{
  count = std::min(count, source.GetLength());
  if (count <= 0)
  {
    ResizeDiscarding(0, true);
    return;
  }
  AssignSubString(source, 0, count - 1);
}

void CCharString::Empty(bool allowShrink)
{
  ResizeDiscarding(0, allowShrink);
}

void CCharString::Reserve(int length, bool allowShrink)
{
  const int current = GetLength();
  // Grow for the wanted length, then set the size back without shrinking, so the room stays.
  // Reserving 100 for "abc" sets size 101, then 4.
  ResizeKeeping(std::max(length, current) + 1, allowShrink);
  ResizeKeeping(current + 1, false);
  m_buffer.GetData()[current] = '\0';
}

void CCharString::Format(const char* format, ...)
{
  // Formatted into separate storage first: measured, never written past its end, and safe
  // when an argument is this string's own text.
  if (format == nullptr)
  {
    Assign("", false);
    return;
  }
  char local[256];
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The first vsnprintf uses up args, so a second pass needs its own copy.
  va_copy(again, args);
  const int needed = std::vsnprintf(local, sizeof local, format, args);
  va_end(args);

  std::unique_ptr<char[]> large;
  const char* result = local;
  if (needed < 0)
  {
    local[0] = '\0';
  }
  else if (needed >= static_cast<int>(sizeof local))
  {
    large.reset(new char[static_cast<std::size_t>(needed) + 1]);
    std::vsnprintf(large.get(), static_cast<std::size_t>(needed) + 1, format, again);
    result = large.get();
  }
  va_end(again);

  // The text ends at its first NUL (a "%c" of 0 ends it early).
  const int length = static_cast<int>(std::strlen(result));
  if (length + 1 > m_buffer.GetCapacity())
    ResizeDiscarding(length + 1, false);
  else
    ResizeKeeping(length + 1, false);
  std::memcpy(m_buffer.GetData(), result, static_cast<std::size_t>(length) + 1);
}

void CCharString::ToLower()
{
  char* data = m_buffer.GetData();
  const int length = GetLength();
  // The cast matters because tolower is undefined for negative values other than EOF, which bytes
  // above 127 become where char is signed.
  for (int i = 0; i < length; ++i)
    data[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(data[i])));
}

const char* CCharString::GetString() const
{
  // A size of 1 holds only the NUL, so it is served from the constant as well.
  return m_buffer.GetSize() < 2 ? kEmpty : m_buffer.GetData();
}

int CCharString::GetLength() const
{
  return m_buffer.GetSize() < 1 ? 0 : m_buffer.GetSize() - 1;
}

const char* CCharString::GetCharAt(int index) const
{
  // An index equal to the length is valid and points at the NUL; for "abc", 3 works and 4 gives
  // null.
  if (index < 0 || index > GetLength())
    return nullptr;
  return GetString() + index;
}

int CCharString::FindChar(int start, char c) const
{
  const char* text = GetString();
  const int length = GetLength();
  // The terminator is searched too, so looking for NUL finds the length.
  for (int i = std::max(start, 0); i <= length; ++i)
  {
    if (text[i] == c)
      return i;
  }
  return -1;
}

int CCharString::ReverseFindChar(int start, char c) const
{
  const char* text = GetString();
  const int length = GetLength();
  // A start outside the text means searching from the end, terminator included.
  if (start < 0 || start > length)
    start = length;
  for (int i = start; i >= 0; --i)
  {
    if (text[i] == c)
      return i;
  }
  return -1;
}

int CCharString::FindString(int start, const char* pattern) const
{
  // A start at or past the end finds nothing, even for an empty pattern.
  if (start >= GetLength() || pattern == nullptr)
    return -1;
  if (start < 0)
    start = 0;
  const char* text = GetString();
  const char* found = std::strstr(text + start, pattern);
  return found == nullptr ? -1 : static_cast<int>(found - text);
}

int CCharString::CountOccurrences(const char* pattern) const
{
  // An empty pattern would match without advancing and the loop would never end.
  if (pattern == nullptr || *pattern == '\0')
    return 0;
  const int patternLength = Length(pattern);
  int count = 0;
  for (int match = FindString(0, pattern); match >= 0; match = FindString(match + patternLength, pattern))
    ++count;
  return count;
}

// Leading text is enough: "12px" gives 12 and true. When nothing converts, out is still set, to 0,
// and the result is false.
bool CCharString::ToDouble(double& out) const
{
  const char* text = GetString();
  char* end = nullptr;
  out = strtod_l(text, &end, ClassicLocale());
  return end != text;
}

// Null compares as the empty string.
bool CCharString::Equals(const char* text) const
{
  return std::strcmp(GetString(), text == nullptr ? kEmpty : text) == 0;
}

bool CCharString::EqualsString(const CCharString& other) const
{
  return std::strcmp(GetString(), other.GetString()) == 0;
}

bool CCharString::IsLess(const CCharString& a, const CCharString& b)
{
  // strcmp compares as unsigned char, which is the order wanted here.
  return std::strcmp(a.GetString(), b.GetString()) < 0;
}

} // namespace Core
} // namespace Zentu
