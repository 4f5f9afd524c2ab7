#include "InputText.h"

#include <locale.h>
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <initializer_list>
#include <system_error>

namespace WavelornHost {

namespace {

constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";

// A sign of its own is read as a stream reads it: "+5" is 5, "+-5" is nothing.
const char* AfterPlus(const char* from, const char* end)
{
  if (from == end || *from != '+')
    return from;
  const char* next = from + 1;
  return next != end && *next != '-' ? next : nullptr;
}

// A decimal number whose value lies beyond a double: an infinity or 0 of its sign, as the C
// library rounds it.
double OutOfRange(const char* from, const char* end)
{
  static const locale_t cLocale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  const std::string text(from, end);
  return ::strtod_l(text.c_str(), nullptr, cLocale);
}

bool IsContinuationByte(unsigned byte)
{
  return (byte & 0xC0) == 0x80;
}

// The bytes of the character that starts text when they are well-formed UTF-8 (no overlong form,
// no surrogate, nothing past U+10FFFF); 0 when its first byte starts none.
std::size_t CharacterLength(std::string_view text)
{
  const auto byte = [text](std::size_t at) { return at < text.size() ? static_cast<unsigned char>(text[at]) : 0u; };
  if (text.empty())
    return 0;
  const unsigned lead = byte(0);
  if (lead < 0x80)
    return 1;
  std::size_t length = 0;
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
  {
    length = 3;
    low = lead == 0xE0 ? 0xA0 : low;
    high = lead == 0xED ? 0x9F : high;
  }
  else if (lead >= 0xF0 && lead <= 0xF4)
  {
    length = 4;
    low = lead == 0xF0 ? 0x90 : low;
    high = lead == 0xF4 ? 0x8F : high;
  }
  else
    return 0;
  if (byte(1) < low || byte(1) > high)
    return 0;
  for (std::size_t at = 2; at < length; ++at)
    if (!IsContinuationByte(byte(at)))
      return 0;
  return length;
}

// What a terminal would act on rather than show: C0 and DEL, and C1 (U+0080 to U+009F, whose
// CSI starts an escape sequence as ESC [ does).
bool IsControl(std::string_view character)
{
  const auto lead = static_cast<unsigned char>(character[0]);
  if (character.size() == 1)
    return lead < 0x20 || lead == 0x7F;
  return character.size() == 2 && lead == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

void AppendShown(std::string& shown, std::string_view text)
{
  static const char kDigits[] = "0123456789abcdef";
  const auto escape = [&shown](std::string_view bytes) {
    for (const char c : bytes)
    {
      const auto byte = static_cast<unsigned char>(c);
      shown += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
    }
  };
  for (std::size_t at = 0; at < text.size();)
  {
    const std::size_t length = CharacterLength(text.substr(at));
    // A byte that starts no character is shown alone: the next may start one.
    const std::string_view character = text.substr(at, std::max<std::size_t>(length, 1));
    if (length == 0 || IsControl(character))
      escape(character);
    else
      shown += character;
    at += character.size();
  }
}

// Whether the first units of width bytes each hold one ASCII character and NULs: in the first
// byte (little-endian) or in the last (big-endian).
bool IsAsciiInUnits(std::string_view text, std::size_t width)
{
  const std::size_t length = std::min<std::size_t>(text.size(), 32 * width) / width * width;
  if (length < 2 * width)
    return false;
  for (const std::size_t place : {std::size_t(0), width - 1})
  {
    bool ascii = true;
    for (std::size_t unit = 0; unit < length && ascii; unit += width)
      for (std::size_t at = 0; at < width && ascii; ++at)
      {
        const auto byte = static_cast<unsigned char>(text[unit + at]);
        ascii = at == place ? byte != 0 && byte < 0x80 : byte == 0;
      }
    if (ascii)
      return true;
  }
  return false;
}

} // namespace

const char* ReadNumberAt(const char* from, const char* end, double& number)
{
  const char* start = AfterPlus(from, end);
  if (start == nullptr)
    return nullptr;
  const std::from_chars_result result = std::from_chars(start, end, number);
  if (result.ec == std::errc::result_out_of_range)
    number = OutOfRange(start, result.ptr);
  else if (result.ec != std::errc())
    return nullptr;
  return result.ptr;
}

const char* ReadNumberAt(const char* from, const char* end, int& number)
{
  const char* start = AfterPlus(from, end);
  if (start == nullptr)
    return nullptr;
  const std::from_chars_result result = std::from_chars(start, end, number);
  return result.ec == std::errc() ? result.ptr : nullptr;
}

bool ReadWholeNumber(std::string_view text, double& number)
{
  const char* end = text.data() + text.size();
  return !text.empty() && ReadNumberAt(text.data(), end, number) == end;
}

bool ReadWholeNumber(std::string_view text, int& number)
{
  const char* end = text.data() + text.size();
  return !text.empty() && ReadNumberAt(text.data(), end, number) == end;
}

std::string Quote(std::string_view text)
{
  return "'" + Shown(text) + "'";
}

std::string CannotWrite(const std::string& path, const std::string& reason)
{
  return "cannot write " + Quote(path) + (reason.empty() ? std::string() : ": " + reason);
}

std::string Escaped(std::string_view text)
{
  std::string shown;
  AppendShown(shown, text);
  return shown;
}

std::string Shown(std::string_view text)
{
  if (text.size() <= kMostQuotedBytes)
    return Escaped(text);
  // The end of a path names its file: a little of it is kept. The cuts fall between characters,
  // or beside a byte that is none.
  const std::size_t headBytes = kMostQuotedBytes * 3 / 4;
  const std::size_t tailStart = text.size() - kMostQuotedBytes / 4;
  std::size_t head = 0;
  std::size_t tail = text.size();
  for (std::size_t at = 0; at < text.size(); at += std::max<std::size_t>(CharacterLength(text.substr(at)), 1))
  {
    if (at <= headBytes)
      head = at;
    if (at >= tailStart)
    {
      tail = at;
      break;
    }
  }
  std::string shown = Escaped(text.substr(0, head));
  shown += "...";
  AppendShown(shown, text.substr(tail));
  return shown;
}

std::string_view WideEncoding(std::string_view text)
{
  using namespace std::string_view_literals;
  // UTF-32's little-endian mark starts with UTF-16's.
  const std::string_view start = text.substr(0, 4);
  if (start == "\xFF\xFE\0\0"sv || start == "\0\0\xFE\xFF"sv || IsAsciiInUnits(text, 4))
    return "UTF-32";
  if (start.substr(0, 2) == "\xFF\xFE" || start.substr(0, 2) == "\xFE\xFF" || IsAsciiInUnits(text, 2))
    return "UTF-16";
  return {};
}

std::string Counted(std::uint64_t count, const char* thing)
{
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

bool IsUtf8(std::string_view text)
{
  for (std::size_t length; !text.empty(); text.remove_prefix(length))
    if ((length = CharacterLength(text)) == 0)
      return false;
  return true;
}

std::string_view WithoutUtf8Signature(std::string_view text)
{
  return text.substr(0, kUtf8Signature.size()) == kUtf8Signature ? text.substr(kUtf8Signature.size()) : text;
}

} // namespace WavelornHost
