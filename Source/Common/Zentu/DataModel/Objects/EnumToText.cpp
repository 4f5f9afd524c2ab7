/*
 * Turns a number into one of a list of texts. SetList splits the list at semicolons into items,
 * and ToText rounds the value, subtracts the offset and returns a new copy of the item found, or
 * of the out-of-bounds text.
 */
#include "Zentu/DataModel/Objects/EnumToText.h"

#include <cstring>

namespace Zentu {
namespace DataModel {
namespace Objects {

const char* const CEnumToText::OutOfBounds = "Out Of Bounds";

CEnumToText::CEnumToText(const char* list, int offset)
{
  SetList(list, offset);
}

CEnumToText::CEnumToText(const CEnumToText& other)
  : IParamValueToText(), m_items(other.m_items), m_offset(other.m_offset)
{
}

IParamValueToText* CEnumToText::Clone() const
{
  return new CEnumToText(*this);
}

void CEnumToText::SetList(const char* list, int offset)
{
  m_offset = offset;
  if (list == nullptr || *list == '\0')
  {
    m_items.Resize(0, true);
    return;
  }
  // There is one more item than separators: "A;;B" gives three, the middle one empty.
  int count = 1;
  for (const char* p = list; *p != '\0'; ++p)
    count += *p == ';' ? 1 : 0;
  m_items.Resize(count, true);
  const char* start = list;
  for (int i = 0; i < count; ++i)
  {
    const char* end = std::strchr(start, ';');
    const int length = end ? static_cast<int>(end - start) : static_cast<int>(std::strlen(start));
    m_items[i].Assign("");
    m_items[i].AppendChars(start, length);
    // Skips the separator. After the last item start lies one past the terminator and is not read
    // again.
    start += length + 1;
  }
}

void CEnumToText::ToText(float value, char*& text) const
{
  // With offset 1, a value of 1.6 becomes 2.1, truncates to 2 and picks index 1. Truncation goes
  // toward zero, so -1.2 becomes -0.7 and then 0.
  const float shifted = value + 0.5f;
  const char* item = OutOfBounds;
  // Only values that truncate to an int are converted; NaN fails both comparisons.
  if (shifted > -2147483648.0f && shifted < 2147483648.0f)
  {
    // Subtracted as long long, because a large offset of opposite sign could overflow an int.
    const long long index = static_cast<long long>(static_cast<int>(shifted)) - m_offset;
    if (index >= 0 && index < GetCount())
      item = m_items[static_cast<int>(index)].GetString();
  }
  const std::size_t length = std::strlen(item);
  // The caller owns this array and must free it with delete[], also for the out-of-bounds text.
  text = new char[length + 1];
  std::memcpy(text, item, length + 1);
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
