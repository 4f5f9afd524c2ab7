/*
 * Converts numbers to and from text, and makes passes over raw XML text that work without a parsed
 * tree. Numbers go through string streams fixed to the classic locale, with a second parser for
 * the special floating-point values that streams refuse. The raw-text passes recognise sections by
 * their literal markers and treat one without an end as running to the end of the text. The
 * functions keep no state between calls.
 */
#include "Zentu/Serialization/XmlText.h"

#include <charconv>
#include <cstring>
#include <locale>
#include <sstream>

namespace Zentu {
namespace Serialization {

namespace {

// A precision of 0 leaves the stream's default. The classic locale is set before writing, as the
// global one could bring a decimal comma or digit grouping. The destination is assigned only on
// success.
template <class T>
bool Format(T value, int precision, std::string& text)
{
  std::ostringstream out;
  out.imbue(std::locale::classic());
  if (precision > 0)
    out.precision(precision);
  out << value;
  if (out.fail())
    return false;
  text = out.str();
  return true;
}

const char* SkipBlanks(const char* text)
{
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f')
    ++text;
  return text;
}

template <class T>
bool Parse(const char* text, T& value)
{
  if (text == nullptr)
    return false;
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  // Extraction stores into its target even when it fails, 0 for malformed text, so it works on a
  // local and the caller's value survives. As an int, "12.5" gives 12, while a number beyond the
  // int range fails.
  T parsed{};
  in >> parsed;
  if (in.fail())
    return false;
  value = parsed;
  return true;
}

// The special values the printer writes ("nan", "-nan", "inf", "-inf"); stream input refuses them.
template <class T>
bool ParseSpecial(const char* text, T& value)
{
  if (text == nullptr)
    return false;
  // std::from_chars does not skip white space itself, unlike the stream.
  const char* start = SkipBlanks(text);
  const char* end = start + std::strlen(start);
  const char* digits = *start == '-' ? start + 1 : start;
  // Lets through only text that starts like nan or inf, after an optional minus. Anything else the
  // stream refused, such as an overflowing number, stays refused.
  if (*digits != 'n' && *digits != 'N' && *digits != 'i' && *digits != 'I')
    return false;
  T parsed{};
  const auto result = std::from_chars(start, end, parsed);
  // The end position is not checked, so trailing characters are ignored here as they are by the
  // stream.
  if (result.ec != std::errc())
    return false;
  value = parsed;
  return true;
}

} // namespace

bool FormatInt(int value, std::string& text)
{
  return Format(value, 0, text);
}

bool FormatFloat(float value, std::string& text)
{
  // Nine significant digits identify any IEEE single-precision value, so 11 read back exactly:
  // 0.1f is written as 0.10000000149.
  return Format(static_cast<double>(value), 11, text);
}

bool FormatDouble(double value, std::string& text)
{
  return Format(value, 20, text);
}

bool ParseInt(const char* text, int& value)
{
  return Parse(text, value);
}

bool ParseFloat(const char* text, float& value)
{
  return Parse(text, value) || ParseSpecial(text, value);
}

bool ParseDouble(const char* text, double& value)
{
  return Parse(text, value) || ParseSpecial(text, value);
}

bool ParseBool(const char* text, bool& value)
{
  // Without boolalpha the stream reads a number and fails for anything but 0 and 1, so "2" and
  // "true" both return false.
  return Parse(text, value);
}

void NormalizeLineEnds(std::string& text)
{
  static const char kCDataStart[] = "<![CDATA[";
  static const char kCDataEnd[] = "]]>";
  // The text is rewritten in place. The write position never passes the read position, because no
  // step writes more than it reads.
  std::string::size_type out = 0;
  std::string::size_type i = 0;
  while (i < text.size())
  {
    if (text.compare(i, sizeof kCDataStart - 1, kCDataStart) == 0)
    {
      // CDATA sections hold text made only of blanks, line ends included: kept as they are.
      const std::string::size_type end = text.find(kCDataEnd, i);
      const std::string::size_type stop = end == std::string::npos ? text.size() : end + sizeof kCDataEnd - 1;
      while (i < stop)
        text[out++] = text[i++];
    }
    else if (text[i] == '\r')
    {
      text[out++] = '\n';
      // A CR LF pair is consumed as one line end: "a", CR, LF, "b", CR, "c" becomes "a", LF, "b",
      // LF, "c".
      i += i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
    }
    else
      text[out++] = text[i++];
  }
  // Cuts off the stale tail left behind when pairs shrank to one character.
  text.resize(out);
}

bool HasUtf8Signature(const std::string& text)
{
  return text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}

namespace {

// Has no one-byte form, so code must be at least 128, which ParseWideReference ensures. 0xE9 gives
// C3 A9, and 0x20AC gives E2 82 AC.
void AppendUtf8(std::string& out, unsigned long code)
{
  if (code < 0x800)
  {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  else if (code < 0x10000)
  {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  else
  {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// A well-formed reference at text[i] ("&#...;") with a value from 128 to 0x10FFFF.
bool ParseWideReference(const std::string& text, std::size_t i, unsigned long& code, std::size_t& length)
{
  // The caller has already matched "&#" at i.
  std::size_t p = i + 2;
  const bool hex = p < text.size() && text[p] == 'x';
  if (hex)
    ++p;
  const std::size_t digits = p;
  unsigned long value = 0;
  for (; p < text.size() && text[p] != ';'; ++p)
  {
    const char c = text[p];
    int digit = -1;
    if (c >= '0' && c <= '9')
      digit = c - '0';
    else if (hex && c >= 'a' && c <= 'f')
      digit = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F')
      digit = c - 'A' + 10;
    // At most eight digits are taken, which fit an unsigned long of 32 bits even in hex, so the
    // value cannot wrap round into the valid range.
    if (digit < 0 || p - digits >= 8)
      return false;
    value = value * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
  }
  // Values below 128 stay as references: decoding "&#60;" or "&#38;" here would put a bare "<" or
  // "&" into the markup before it is parsed.
  if (p >= text.size() || p == digits || value < 128 || value > 0x10FFFF)
    return false;
  code = value;
  length = p + 1 - i;
  return true;
}

} // namespace

std::string DecodeWideCharacterReferences(const std::string& text)
{
  if (text.find("&#") == std::string::npos)
    return text;
  std::string out;
  // The result is never longer than the input: the shortest accepted reference, such as "&#128;",
  // has six characters, and UTF-8 needs four bytes at most.
  out.reserve(text.size());
  std::size_t i = 0;
  const auto copyThrough = [&](const char* terminator) {
    const std::size_t end = text.find(terminator, i);
    const std::size_t stop = end == std::string::npos ? text.size() : end + std::strlen(terminator);
    out.append(text, i, stop - i);
    i = stop;
  };
  while (i < text.size())
  {
    // Sections are tested before references because "&#233;" inside them is literal text and must
    // not change.
    if (text.compare(i, 4, "<!--") == 0)
      copyThrough("-->");
    else if (text.compare(i, 9, "<![CDATA[") == 0)
      copyThrough("]]>");
    else if (text.compare(i, 2, "<?") == 0)
      copyThrough(">");
    else
    {
      unsigned long code = 0;
      std::size_t length = 0;
      if (text.compare(i, 2, "&#") == 0 && ParseWideReference(text, i, code, length))
      {
        AppendUtf8(out, code);
        i += length;
      }
      else
        out += text[i++];
    }
  }
  return out;
}

bool IsWithinNestingLimit(const char* text, std::size_t length, int limit)
{
  const char* p = text;
  const char* const end = text + length;
  const auto startsWith = [&](const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    // The remaining length is checked before the comparison, so nothing beyond length is read; the
    // buffer needs no terminating NUL.
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, prefix, n) == 0;
  };
  const auto skipPast = [&](const char* terminator) {
    const std::size_t n = std::strlen(terminator);
    while (p < end && !(static_cast<std::size_t>(end - p) >= n && std::memcmp(p, terminator, n) == 0))
      ++p;
    p = p < end ? p + n : end;
  };

  int depth = 0;
  while (p < end)
  {
    if (*p != '<')
    {
      ++p;
      continue;
    }
    // Comments and CDATA come before the general "<!" test, which would match them too and stop at
    // the first ">" in their content.
    if (startsWith("<!--"))
      skipPast("-->");
    else if (startsWith("<![CDATA["))
      skipPast("]]>");
    else if (startsWith("<?") || startsWith("<!"))
      skipPast(">");
    else if (startsWith("</"))
    {
      // A stray end tag must not take the depth below zero, or later elements would be counted as
      // shallower than they are.
      if (depth > 0)
        --depth;
      skipPast(">");
    }
    else
    {
      // A start tag: find its '>' outside quoted attribute values.
      ++p;
      // Holds the quote character that opened the current value. Until the same one returns, ">"
      // and the other quote are plain content, as in <a b="x>y">.
      char quote = '\0';
      bool selfClosing = false;
      while (p < end)
      {
        const char c = *p++;
        if (quote != '\0')
        {
          if (c == quote)
            quote = '\0';
        }
        else if (c == '"' || c == '\'')
          quote = c;
        else if (c == '>')
        {
          // p already stands behind the ">", so p[-2] is the character in front of it.
          selfClosing = p - 2 >= text && p[-2] == '/';
          break;
        }
      }
      // A self-closing element adds no level. With limit 2, <a><b><c> fails at c with depth 3,
      // while <a><b/><c/></a> never gets past 1. A start tag cut off by the end of the text still
      // counts.
      if (!selfClosing && ++depth > limit)
        return false;
    }
  }
  // Only depth is judged: unclosed or mismatched tags also end up here.
  return true;
}

} // namespace Serialization
} // namespace Zentu
