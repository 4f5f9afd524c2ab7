#pragma once

// Numbers as the headers of audio files store them.

#include <cstdint>

namespace WavelornHost {

// count bytes, most significant first.
inline std::uint64_t BigEndian(const unsigned char* bytes, int count)
{
  std::uint64_t value = 0;
  for (int n = 0; n < count; ++n)
    value = value << 8 | bytes[n];
  return value;
}

// count bytes, least significant first.
inline std::uint64_t LittleEndian(const unsigned char* bytes, int count)
{
  std::uint64_t value = 0;
  for (int n = count; n > 0; --n)
    value = value << 8 | bytes[n - 1];
  return value;
}

// An ID3v2 size: four bytes of seven bits each, so that a size holds no sync pattern.
inline std::uint64_t Syncsafe(const unsigned char* bytes)
{
  std::uint64_t value = 0;
  for (int n = 0; n < 4; ++n)
    value = value << 7 | (bytes[n] & 0x7F);
  return value;
}

} // namespace WavelornHost
