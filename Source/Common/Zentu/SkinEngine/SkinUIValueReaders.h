#pragma once

// Plain attribute values as the element builders read them. Absent values and text that does
// not parse leave the caller's value (or give the fallback named).

#include "Zentu/Graphics/RGBColor.h"

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
}

namespace SkinEngine {

// A base-10 whole number (strtol); false when text is null or does not begin with a number.
bool ParseLong(const char* text, long& value);
// The value, or "" when absent.
const char* TextOf(const Containers::IConstNamedAttributes& attributes, const char* name);
// True when the value is exactly word.
bool IsWord(const Containers::IConstNamedAttributes& attributes, const char* name, const char* word);
// A base-10 size kept to what a window or widget can be (0 to the pixel bound); false when the
// text does not begin with a number.
bool ReadInt(const Containers::IConstNamedAttributes& attributes, const char* name, int& value);
// A base-10 offset kept within plus or minus the pixel bound; fallback when absent or not a number.
int ReadPixelsOr(const Containers::IConstNamedAttributes& attributes, const char* name, int fallback);
// A decimal number; false when the text does not begin with one.
bool ReadFloat(const Containers::IConstNamedAttributes& attributes, const char* name, float& value);
// "#RRGGBB": read only when the text holds a '#', the rest after the first character in hexadecimal.
bool ReadColor(const Containers::IConstNamedAttributes& attributes, const char* name, Graphics::CRGBColor& color);

} // namespace SkinEngine
} // namespace Zentu
