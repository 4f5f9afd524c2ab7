#pragma once

// The state chunk that rows hand to the module, as a host stores it.

#include <cstdint>
#include <cstring>
#include <string>

namespace ZentuTest {

// A state chunk of the module as a host stores it: the header round the text of its document.
inline std::string StateChunk(const std::string& text)
{
  std::string chunk(56, '\0');
  const std::int32_t size = static_cast<std::int32_t>(text.size() + 57);
  const std::uint32_t type = 0x7679726E; // 'vyrn'
  std::memcpy(&chunk[0], &size, 4);
  std::memcpy(&chunk[20], &type, 4);
  return chunk + text + '\0';
}

} // namespace ZentuTest
