/*
 * Turns bytes into Base64 text and back, three bytes to four characters. Encoding pads the last
 * group with "=" when bytes run out. Decoding goes over the text twice, first to check the
 * characters and count the bytes, then to fill an array sized by that count, so a bad text fails
 * before anything is allocated.
 */
#include "Zentu/Serialization/Base64.h"

#include <cstddef>
#include <cstring>
#include <limits>

namespace Zentu {
namespace Serialization {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// One past the largest six-bit value, 63, so padding cannot be mistaken for data.
constexpr unsigned char kPad = 64;
constexpr unsigned char kInvalid = 255;

unsigned char DecodeChar(char c)
{
  if (c >= 'A' && c <= 'Z')
    return static_cast<unsigned char>(c - 'A');
  if (c >= 'a' && c <= 'z')
    return static_cast<unsigned char>(c - 'a' + 26);
  if (c >= '0' && c <= '9')
    return static_cast<unsigned char>(c - '0' + 52);
  if (c == '+')
    return 62;
  if (c == '/')
    return 63;
  if (c == '=')
    return kPad;
  return kInvalid;
}

} // namespace

char* EncodeBase64(const void* data, int size)
{
  if (data == nullptr || size <= 0)
  {
    char* empty = new char[1];
    empty[0] = '\0';
    return empty;
  }
  const auto* bytes = static_cast<const unsigned char*>(data);
  const std::size_t count = static_cast<std::size_t>(size);
  // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 = 2 groups, so 8 characters and the NUL.
  const std::size_t groups = (count + 2) / 3;
  char* text = new char[groups * 4 + 1];
  char* out = text;
  for (std::size_t i = 0; i < count; i += 3)
  {
    const std::size_t left = count - i;
    const unsigned b0 = bytes[i];
    // Missing bytes count as zero, which fills the spare bits of the last real character: the
    // single byte 77 gives indexes 19 and 16, so "TQ==".
    const unsigned b1 = left > 1 ? bytes[i + 1] : 0u;
    const unsigned b2 = left > 2 ? bytes[i + 2] : 0u;
    *out++ = kAlphabet[b0 >> 2];
    *out++ = kAlphabet[((b0 & 3u) << 4) | (b1 >> 4)];
    *out++ = left > 1 ? kAlphabet[((b1 & 15u) << 2) | (b2 >> 6)] : '=';
    *out++ = left > 2 ? kAlphabet[b2 & 63u] : '=';
  }
  *out = '\0';
  return text;
}

unsigned char* DecodeBase64(const char* text, int& size)
{
  if (text == nullptr)
    return nullptr;
  const std::size_t length = std::strlen(text);
  if (length % 4 != 0)
    return nullptr;
  const std::size_t groups = length / 4;
  // Keeps groups * 3, the most bytes the text can hold, within the int that size reports.
  if (groups > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3))
    return nullptr;

  // Validate everything before allocating: "=" only as "xx==" or "xxx=" in the last group.
  std::size_t byteCount = 0;
  for (std::size_t g = 0; g < groups; ++g)
  {
    const char* group = text + g * 4;
    unsigned char t[4];
    for (int k = 0; k < 4; ++k)
    {
      t[k] = DecodeChar(group[k]);
      if (t[k] == kInvalid)
        return nullptr;
    }
    const bool last = g + 1 == groups;
    if (t[0] == kPad || t[1] == kPad)
      return nullptr;
    if (t[2] == kPad && t[3] != kPad)
      return nullptr;
    if (t[3] == kPad && !last)
      return nullptr;
    // "TQ==" adds 1 byte, "TWE=" adds 2 and an unpadded group adds 3.
    byteCount += t[3] != kPad ? 3 : (t[2] != kPad ? 2 : 1);
  }

  auto* bytes = new unsigned char[byteCount > 0 ? byteCount : 1];
  unsigned char* out = bytes;
  // "TWE=" decodes to 19, 22, 4 and the pad: 76 | 1 gives 77, then (22 << 4) | 1 = 353, which the
  // cast cuts to 97, and the pad stops the third byte.
  for (std::size_t g = 0; g < groups; ++g)
  {
    const char* group = text + g * 4;
    const unsigned t0 = DecodeChar(group[0]);
    const unsigned t1 = DecodeChar(group[1]);
    const unsigned t2 = DecodeChar(group[2]);
    const unsigned t3 = DecodeChar(group[3]);
    *out++ = static_cast<unsigned char>((t0 << 2) | ((t1 >> 4) & 3u));
    if (t2 != kPad)
      *out++ = static_cast<unsigned char>((t1 << 4) | ((t2 >> 2) & 15u));
    if (t3 != kPad)
      *out++ = static_cast<unsigned char>((t2 << 6) | (t3 & 63u));
  }
  size = static_cast<int>(byteCount);
  return bytes;
}

} // namespace Serialization
} // namespace Zentu
