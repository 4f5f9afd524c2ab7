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

bool IsContinuationByte(char c)
{
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

void AppendShown(std::string& shown, std::string_view text)
{
  static const char kDigits[] = "0123456789abcdef";
  for (const char c : text)
  {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F)
      shown += std::string("\\x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
    else
      shown += c;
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

std::string Shown(std::string_view text)
{
  std::string shown;
  if (text.size() <= kMostQuotedBytes)
  {
    AppendShown(shown, text);
    return shown;
  }
  // The end of a path names its file: a little of it is kept.
  std::size_t head = kMostQuotedBytes * 3 / 4;
  std::size_t tail = text.size() - kMostQuotedBytes / 4;
  while (head > 0 && IsContinuationByte(text[head]))
    --head;
  while (tail < text.size() && IsContinuationByte(text[tail]))
    ++tail;
  AppendShown(shown, text.substr(0, head));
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

std::string_view WithoutUtf8Signature(std::string_view text)
{
  return text.substr(0, kUtf8Signature.size()) == kUtf8Signature ? text.substr(kUtf8Signature.size()) : text;
}

} // namespace WavelornHost
