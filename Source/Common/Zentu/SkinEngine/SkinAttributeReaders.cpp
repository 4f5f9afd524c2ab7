/*
 * Converts attribute texts into numbers, colours, positions and codes, and compares or matches
 * them byte by byte. The two number readers return how many characters they consumed, and the
 * readers with a default take a zero as the sign of an absent or non-numeric text. No state is
 * kept between calls apart from errno.
 */
#include "Zentu/SkinEngine/SkinAttributeReaders.h"

#include "Zentu/Containers/NamedAttributes.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace Zentu::SkinEngine {

namespace {

int SaturateToInt(long value)
{
  // Matters where long has 64 bits: 3000000000 becomes INT_MAX here, while a 32-bit long is
  // already limited by strtol itself.
  return value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
}

} // namespace

int ParseInt(const char* text, int& value)
{
  if (text == nullptr)
    return 0;
  char* end = nullptr;
  errno = 0;
  const long number = std::strtol(text, &end, 10);
  value = SaturateToInt(number);
  // strtol leaves end at text when it finds no digits, which makes this 0. Skipped leading blanks
  // count, so ' 12px' gives 3.
  return static_cast<int>(end - text);
}

int ParseDouble(const char* text, double& value)
{
  if (text == nullptr)
    return 0;
  char* end = nullptr;
  value = std::strtod(text, &end);
  return static_cast<int>(end - text);
}

int GetIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue)
{
  int value = 0;
  if (name == nullptr || ParseInt(attributes.GetValue(name), value) == 0)
    return defaultValue;
  return value;
}

bool IsAttributeEqual(const Containers::IConstNamedAttributes& attributes, const char* name, const char* text)
{
  const char* value = name != nullptr ? attributes.GetValue(name) : nullptr;
  return value != nullptr && text != nullptr && std::strcmp(value, text) == 0;
}

float ParseFloatOr(const char* text, float defaultValue)
{
  double value = 0.0;
  if (ParseDouble(text, value) == 0)
    return defaultValue;
  return static_cast<float>(value);
}

bool ParseHexColor(const char* text, unsigned char& red, unsigned char& green, unsigned char& blue)
{
  if (text == nullptr || std::strchr(text, '#') == nullptr)
    return false;
  errno = 0;
  unsigned long value = *text != '\0' ? std::strtoul(text + 1, nullptr, 16) : 0;
  // Makes both widths of long agree: more than eight significant digits end as 0xFFFFFFFF and so
  // as white.
  if (value > 0xFFFFFFFFul)
    value = 0xFFFFFFFFul;
  // '#FF8000' is 0xFF8000 and splits into 255, 128 and 0. Short forms are not widened: '#F00' is
  // 0x000F00, giving 0, 15 and 0. With eight digits the top byte is ignored.
  red = static_cast<unsigned char>((value >> 16) & 0xFF);
  green = static_cast<unsigned char>((value >> 8) & 0xFF);
  blue = static_cast<unsigned char>(value & 0xFF);
  return true;
}

int FindCharacter(const char* text, char c)
{
  if (text == nullptr)
    return -1;
  const char* found = std::strchr(text, c);
  return found != nullptr ? static_cast<int>(found - text) : -1;
}

int FindLastPercent(const char* text)
{
  if (text == nullptr)
    return -1;
  const char* found = std::strrchr(text, '%');
  return found != nullptr ? static_cast<int>(found - text) : -1;
}

int FindNumberStart(const char* text)
{
  if (text == nullptr || *text == '\0')
    return -1;
  return static_cast<int>(std::strcspn(text, ".+- 0123456789"));
}

bool HasWildcard(const char* text)
{
  return text != nullptr && std::strchr(text, '*') != nullptr;
}

// Matching 'abcbd' against 'a*bd': after the star, resume is at index 1 and 'b' matches, but 'c'
// against 'd' fails, so the pattern returns to 'bd' and the text to index 2, then 3, where 'bd'
// matches to the end.
bool MatchWildcard(const char* text, const char* pattern)
{
  if (text == nullptr || pattern == nullptr)
    return false;
  // Greedy match with back-tracking to the last star only: linear in practice, no recursion.
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*text != '\0')
  {
    if (*pattern == '*')
    {
      star = ++pattern;
      if (*pattern == '\0')
        return true;
      resume = text;
    }
    else if (*pattern == *text)
    {
      ++pattern;
      ++text;
    }
    else if (star != nullptr)
    {
      pattern = star;
      text = ++resume;
    }
    else
    {
      return false;
    }
  }
  // Stars left over match the empty run.
  while (*pattern == '*')
    ++pattern;
  return *pattern == '\0';
}

bool TextEquals(const char* a, const char* b)
{
  if (a == nullptr || b == nullptr)
    return a == b;
  return std::strcmp(a, b) == 0;
}

int TextLength(const char* text)
{
  return text != nullptr ? static_cast<int>(std::strlen(text)) : 0;
}

int ParseParamType(const char* text)
{
  if (TextEquals(text, "boolean"))
    return 0;
  if (TextEquals(text, "integer") || TextEquals(text, "enumeration"))
    return 1;
  return 2;
}

int ParseResponseCurve(const char* text)
{
  static const struct
  {
    const char* word;
    int code;
  } kCurves[] = {{"exp", 7},  {"log", 5},   {"exp1", 10}, {"log1", 2},   {"exp2", 11},
                 {"log2", 1}, {"exp3", 12}, {"log3", 0},  {"square", 8}, {"square_root", 4}};
  for (const auto& curve : kCurves)
    if (TextEquals(text, curve.word))
      return curve.code;
  return 6;
}

} // namespace Zentu::SkinEngine
