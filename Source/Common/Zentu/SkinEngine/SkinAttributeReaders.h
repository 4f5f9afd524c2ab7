#pragma once

// Readers that turn attribute texts of skin and model elements into values. Comparisons are
// exact and case-sensitive; numbers are read with the C library's conversions, which use the
// "C" locale's '.' while a skin is parsed. A text argument may be null ("absent") unless the
// comment says "present".

#include "Zentu/Graphics/RGBColor.h"

namespace Zentu::Containers {
class IConstNamedAttributes;
}

namespace Zentu::SkinEngine {

// The attribute read as a base-10 integer ('12abc' is 12); defaultValue when the attribute is
// absent or does not begin with a number. Out-of-range values saturate.
int GetIntAttribute(const Containers::IConstNamedAttributes& attributes, const char* name, int defaultValue);
// True when the attribute is present and equals text byte for byte.
bool IsAttributeEqual(const Containers::IConstNamedAttributes& attributes, const char* name, const char* text);

// A present text read as a decimal number ('1e3', '.5'); defaultValue when nothing is a number.
float ParseFloatOr(const char* text, float defaultValue);
// The number of characters read; 0 when text is absent (value untouched) or holds no number
// (value 0).
int ParseDouble(const char* text, double& value);
int ParseInt(const char* text, int& value);

// '#' followed by hexadecimal RGB digits ('#FF8000'); read from the text's second character
// on. The colour changes only when the text holds a '#'. Returns whether it changed.
bool ParseHexColor(const char* text, unsigned char& red, unsigned char& green, unsigned char& blue);
inline bool ParseHexColor(const char* text, Graphics::CRGBColor& color)
{
  return ParseHexColor(text, color.red, color.green, color.blue);
}

// Index of the first c (the terminating NUL counts, so NUL gives the length); -1 when not
// found or text is absent.
int FindCharacter(const char* text, char c);
// Index of the last '%'; -1 when none.
int FindLastPercent(const char* text);
// -1 for an absent or empty text; else the index of the first of ".+- 0123456789", or the
// length when there is none.
int FindNumberStart(const char* text);

// True when text is present and holds '*' (a pattern rather than an identifier).
bool HasWildcard(const char* text);
// Whole-text match in which '*' stands for any run of characters (empty included).
bool MatchWildcard(const char* text, const char* pattern);
// Both absent, or both present and equal.
bool TextEquals(const char* a, const char* b);
int TextLength(const char* text);

// "boolean" 0, "integer" and "enumeration" 1, any other text 2.
int ParseParamType(const char* text);
// The response-curve code of a word ("exp" 7, "log" 5, ... "square_root" 4); 6 (linear)
// for any other text.
int ParseResponseCurve(const char* text);

} // namespace Zentu::SkinEngine
