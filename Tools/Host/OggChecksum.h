#pragma once

// The checksum of an Ogg page, for the pages the host writes and those it checks on reading.

#include <array>
#include <cstddef>
#include <cstdint>

namespace WavelornHost {

// The CRC of an Ogg page (polynomial 0x04C11DB7, not reflected, from 0), its own field as zeros,
// or of more bytes after those whose CRC is crc.
inline std::uint32_t OggChecksum(const unsigned char* bytes, std::size_t size, std::uint32_t crc = 0)
{
  static const auto table = [] {
    std::array<std::uint32_t, 256> entries{};
    for (std::uint32_t n = 0; n < 256; ++n)
    {
      std::uint32_t value = n << 24;
      for (int bit = 0; bit < 8; ++bit)
        value = (value & 0x80000000u) != 0 ? (value << 1) ^ 0x04C11DB7u : value << 1;
      entries[n] = value;
    }
    return entries;
  }();
  for (std::size_t n = 0; n < size; ++n)
    crc = (crc << 8) ^ table[((crc >> 24) ^ bytes[n]) & 0xFF];
  return crc;
}

} // namespace WavelornHost
