/*
 * Transcodes the NUL-terminated UTF-16 names and values of XML attributes to UTF-8 before they are
 * stored.
 */
#include "Zentu/SkinEngine/XMLNamedAttributes.h"

#include <string>

namespace Zentu::SkinEngine {

namespace {

// The lead byte carries the length and top bits, each following byte six more: U+20AC becomes E2
// 82 AC.
void AppendCodePoint(char32_t c, std::string& out)
{
  if (c < 0x80)
  {
    out += static_cast<char>(c);
  }
  else if (c < 0x800)
  {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else if (c < 0x10000)
  {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

} // namespace

void AppendUtf8(const char16_t* text, Core::CCharString& out)
{
  if (text == nullptr)
    return;
  std::string utf8;
  for (const char16_t* p = text; *p != 0; ++p)
  {
    const char32_t c = *p;
    // Reading p[1] stays within the text: *p is not the terminator, and a terminator in p[1] fails
    // the range test.
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF)
    {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600; the extra step skips the low half,
      // which would otherwise be replaced as unpaired.
      AppendCodePoint(0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00), utf8);
      ++p;
    }
    else if (c >= 0xD800 && c <= 0xDFFF)
    {
      AppendCodePoint(0xFFFD, utf8);
    }
    else
    {
      AppendCodePoint(c, utf8);
    }
  }
  out.Append(utf8.c_str());
}

void CXMLNamedAttributes::AddXMLAttribute(const char16_t* name, const char16_t* value)
{
  Core::CCharString name8;
  Core::CCharString value8;
  AppendUtf8(name, name8);
  AppendUtf8(value, value8);
  SetValue(name8.GetString(), value8.GetString());
}

} // namespace Zentu::SkinEngine
