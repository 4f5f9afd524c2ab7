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

bool IsUtf16(std::string_view text)
{
  if (text.size() >= 2 && (text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF"))
    return true;
  // "<\0P\0" or "\0<\0P": ASCII characters, each beside a NUL.
  const std::size_t length = std::min<std::size_t>(text.size(), 64) & ~std::size_t(1);
  if (length < 4)
    return false;
  for (const std::size_t zero : {std::size_t(0), std::size_t(1)})
  {
    bool interleaved = true;
    for (std::size_t at = 0; at < length && interleaved; at += 2)
    {
      const auto character = static_cast<unsigned char>(text[at + 1 - zero]);
      interleaved = text[at + zero] == '\0' && character != 0 && character < 0x80;
    }
    if (interleaved)
      return true;
  }
  return false;
}

std::string_view WithoutUtf8Signature(std::string_view text)
{
  return text.substr(0, kUtf8Signature.size()) == kUtf8Signature ? text.substr(kUtf8Signature.size()) : text;
}

} // namespace WavelornHost
