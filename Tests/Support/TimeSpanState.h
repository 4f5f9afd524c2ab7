#pragma once

// A saved instance state (the chunk: its 56-byte header, then the XML text) as an editor zoomed
// into the second saves it: the factory skin's "time_span" (the second halved that many times)
// among the window state's persistent values, in place of whatever values it held.

#include "Platform/RTAS/PlugInChunk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace ZentuTest {

// Empty when the chunk holds no window state.
inline std::string WithTimeSpan(std::string chunk, float span)
{
  const std::string open = "<paramStates>";
  const std::string close = "</paramStates>";
  const std::size_t from = chunk.find(open);
  const std::size_t to = from == std::string::npos ? std::string::npos : chunk.find(close, from);
  if (to == std::string::npos || chunk.size() < static_cast<std::size_t>(kPlugInChunkHeaderSize))
    return std::string();
  char value[32];
  std::snprintf(value, sizeof value, "%g", static_cast<double>(span));
  chunk.replace(from + open.size(), to - from - open.size(),
                std::string("<paramCount>1</paramCount><param0><name>time_span</name><value>") + value +
                    "</value></param0>");
  const std::int32_t size = static_cast<std::int32_t>(chunk.size());
  std::memcpy(&chunk[0], &size, sizeof size);
  return chunk;
}

} // namespace ZentuTest
