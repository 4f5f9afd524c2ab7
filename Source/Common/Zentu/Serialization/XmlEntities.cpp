/*
 * Converts text to its XML-escaped form and back, one byte at a time. The escaping rules live in a
 * single appender that writes into the caller's string; the encoder wraps it and hands out a heap
 * copy. The decoder tries a character reference or the entity table at each "&" and copies that
 * "&" unchanged when neither fits, so malformed input is carried through instead of failing.
 */
#include "Zentu/Serialization/XmlEntities.h"

#include <cstring>
#include <string>

namespace Zentu {
namespace Serialization {

namespace {

struct CEntity
{
  const char* text;
  int length;
  char character;
};

// Each length must equal the text's character count, because the decoder compares and skips
// exactly that many. The order is free: every text ends in ";", so none is a prefix of another.
const CEntity kEntities[] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

char* Copy(const std::string& text)
{
  char* result = new char[text.size() + 1];
  std::memcpy(result, text.c_str(), text.size() + 1);
  return result;
}

int HexDigit(char c)
{
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// A character reference starting at text ("&#..."): its byte and length, or false when malformed.
bool ParseReference(const char* text, unsigned char& byte, std::size_t& length)
{
  // Only a lower-case x selects hex; "&#X41;" is taken as decimal, fails at the X and stays text.
  const bool hex = text[2] == 'x';
  const char* p = text + (hex ? 3 : 2);
  const char* digits = p;
  unsigned value = 0;
  for (; *p != '\0' && *p != ';'; ++p)
  {
    const int digit = hex ? HexDigit(*p) : (*p >= '0' && *p <= '9' ? *p - '0' : -1);
    if (digit < 0)
      return false;
    // Masking at every step gives the same result as taking the whole number modulo 256 and cannot
    // overflow: "&#321;" goes 3, 32, 321 & 255 = 65, which is "A".
    value = (value * (hex ? 16u : 10u) + static_cast<unsigned>(digit)) & 0xFFu;
  }
  // A zero byte would end the C string early, so "&#256;", which wraps to 0, is refused too.
  if (*p != ';' || p == digits || value == 0)
    return false;
  byte = static_cast<unsigned char>(value);
  length = static_cast<std::size_t>(p + 1 - text);
  return true;
}

} // namespace

void AppendXmlEscaped(std::string& out, const char* text)
{
  static const char kHex[] = "0123456789ABCDEF";
  for (const char* p = text; *p != '\0'; ++p)
  {
    // Unsigned, so that UTF-8 bytes from 128 up do not turn negative and pass the
    // control-character test below.
    const auto c = static_cast<unsigned char>(*p);
    switch (c)
    {
    case '&':
      out += "&amp;";
      break;
    case '<':
      out += "&lt;";
      break;
    case '>':
      out += "&gt;";
      break;
    case '"':
      out += "&quot;";
      break;
    case '\'':
      out += "&apos;";
      break;
    default:
      if (c < 32)
      {
        out += "&#x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
        out += ';';
      }
      else
        out += static_cast<char>(c);
    }
  }
}

char* EncodeXmlEntities(const char* text)
{
  if (text == nullptr || *text == '\0')
    return nullptr;
  std::string out;
  AppendXmlEscaped(out, text);
  return Copy(out);
}

char* DecodeXmlEntities(const char* text)
{
  if (text == nullptr || *text == '\0')
    return nullptr;
  std::string out;
  const char* p = text;
  while (*p != '\0')
  {
    if (*p != '&')
    {
      out += *p++;
      continue;
    }
    if (p[1] == '#')
    {
      unsigned char byte = 0;
      std::size_t length = 0;
      // On failure p has not moved, so only the "&" is copied at the loop's end and the rest
      // follows as plain characters.
      if (ParseReference(p, byte, length))
      {
        out += static_cast<char>(byte);
        p += length;
        continue;
      }
    }
    else
    {
      bool matched = false;
      for (const CEntity& entity : kEntities)
      {
        if (std::strncmp(p, entity.text, static_cast<std::size_t>(entity.length)) == 0)
        {
          // The decoded character goes straight to the output and is not scanned again: "&amp;lt;"
          // becomes "&lt;", not "<".
          out += entity.character;
          p += entity.length;
          matched = true;
          break;
        }
      }
      if (matched)
        continue;
    }
    out += *p++; // not an entity: the "&" is kept
  }
  return Copy(out);
}

} // namespace Serialization
} // namespace Zentu
