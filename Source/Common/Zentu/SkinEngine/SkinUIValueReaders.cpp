/*
 * Converts attribute text from a skin into integers, floats, colours and word matches. The integer
 * readers share one strtol-based parser, then bound the result. The bool-returning readers write
 * their output only when they succeed, so a default the caller stored beforehand survives a
 * failure.
 */
#include "Zentu/SkinEngine/SkinUIValueReaders.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/SkinUILimits.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace Zentu {
namespace SkinEngine {

bool ParseLong(const char* text, long& value)
{
  if (text == nullptr)
    return false;
  char* end = nullptr;
  const long read = std::strtol(text, &end, 10);
  // strtol leaves end at the start when it consumed nothing. Trailing text is accepted, so "12px"
  // gives 12.
  if (end == text)
    return false;
  value = read;
  return true;
}

const char* TextOf(const Containers::IConstNamedAttributes& attributes, const char* name)
{
  const char* value = attributes.GetValue(name);
  return value != nullptr ? value : "";
}

bool IsWord(const Containers::IConstNamedAttributes& attributes, const char* name, const char* word)
{
  const char* text = attributes.GetValue(name);
  return text != nullptr && std::strcmp(text, word) == 0;
}

bool ReadInt(const Containers::IConstNamedAttributes& attributes, const char* name, int& value)
{
  long read = 0;
  // A negative size still counts as read: "-5" stores 0 and returns true, unlike an absent
  // attribute.
  if (!ParseLong(attributes.GetValue(name), read))
    return false;
  // Kept to what a window or widget can be, whatever the skin says.
  value = static_cast<int>(std::clamp<long>(read, 0, Limits::kMaxPixelExtent));
  return true;
}

int ReadPixelsOr(const Containers::IConstNamedAttributes& attributes, const char* name, int fallback)
{
  long read = 0;
  if (!ParseLong(attributes.GetValue(name), read))
    return fallback;
  // The bound is applied to the long before narrowing, so a huge number ends at the limit instead
  // of wrapping in the cast.
  return static_cast<int>(std::clamp<long>(read, -Limits::kMaxPixelExtent, Limits::kMaxPixelExtent));
}

bool ReadFloat(const Containers::IConstNamedAttributes& attributes, const char* name, float& value)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr)
    return false;
  char* end = nullptr;
  const float read = std::strtof(text, &end);
  if (end == text)
    return false;
  value = read;
  return true;
}

bool ReadColor(const Containers::IConstNamedAttributes& attributes, const char* name, Graphics::CRGBColor& color)
{
  const char* text = attributes.GetValue(name);
  if (text == nullptr || std::strchr(text, '#') == nullptr || text[0] == '\0')
    return false;
  const unsigned long rgb = std::strtoul(text + 1, nullptr, 16);
  // Each cast keeps the low eight bits: "#FF8040" reads as 0xFF8040 and yields 0xFF, 0x80 and
  // 0x40.
  color =
      Graphics::CRGBColor(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
  return true;
}

} // namespace SkinEngine
} // namespace Zentu
