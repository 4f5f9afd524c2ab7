#pragma once

// Escaping of XML text: & < > " ' as the five named entities, bytes 1..31 as &#xNN; (two
// upper-case hex digits); every other byte, UTF-8 included, unchanged. Every "&" is escaped, so
// a text that looks like a character reference ("&#x41;") comes back as written.
// Results are made with array new; the caller frees them with array delete.

#include <string>

namespace Zentu {
namespace Serialization {

// Appends the escaped text (same rules as EncodeXmlEntities) to out.
void AppendXmlEscaped(std::string& out, const char* text);

// Null for a null or empty text.
char* EncodeXmlEntities(const char* text);

// Decodes the five named entities and decimal (&#65;) and hexadecimal (&#x41;) character
// references to one byte (the number modulo 256). A malformed reference (bad digit, no
// semicolon, no digits, or one that would give the byte 0) and an "&" that starts no entity are
// kept as text. Null for a null or empty text.
char* DecodeXmlEntities(const char* text);

} // namespace Serialization
} // namespace Zentu
