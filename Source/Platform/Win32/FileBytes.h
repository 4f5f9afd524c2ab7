#pragma once
// Inside of the image file parsers: little-endian reads that never leave the file.

#include "Platform/Win32/Types.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Win32StandIn {

class CFileBytes
{
public:
  CFileBytes(BYTE const* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}

  std::size_t Size() const { return m_size; }
  // True when count bytes from offset lie inside the file (no overflow on huge values).
  bool Holds(uint64_t offset, uint64_t count) const { return offset <= m_size && count <= m_size - offset; }
  // 0 when outside; callers test Holds first for what they depend on.
  uint16_t Word(uint64_t offset) const
  {
    return Holds(offset, 2) ? uint16_t(m_data[offset] | m_data[offset + 1] << 8) : 0;
  }
  uint32_t Dword(uint64_t offset) const
  {
    return Holds(offset, 4) ? uint32_t(Word(offset)) | uint32_t(Word(offset + 2)) << 16 : 0;
  }
  int32_t Long(uint64_t offset) const { return int32_t(Dword(offset)); }
  BYTE const* At(uint64_t offset) const { return m_data + offset; }

private:
  BYTE const* m_data;
  std::size_t m_size;
};

// The whole file, or false when it cannot be read or is larger than the limit.
bool ReadWholeFile(char const* path, std::size_t limit, std::vector<BYTE>& bytes);

} // namespace Win32StandIn
