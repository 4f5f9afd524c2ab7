#pragma once

// A saved instance state (the chunk: its 56-byte header, then the XML text) as an editor zoomed
// into the second saves it: the factory skin's "time_span" (the second halved that many times)
// among the window state's persistent values, in place of whatever values it held.

#include "Platform/RTAS/PlugInChunk.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ZentuTest {

// Empty when the chunk holds no window state. Each value of spans is an entry of its own, in
// that order (a hand-made state may name the span more than once).
inline std::string WithTimeSpans(std::string chunk, const std::vector<float>& spans)
{
  const std::string open = "<paramStates>";
  const std::string close = "</paramStates>";
  const std::size_t from = chunk.find(open);
  const std::size_t to = from == std::string::npos ? std::string::npos : chunk.find(close, from);
  if (to == std::string::npos || chunk.size() < static_cast<std::size_t>(kPlugInChunkHeaderSize))
    return std::string();
  std::string entries = "<paramCount>" + std::to_string(spans.size()) + "</paramCount>";
  for (std::size_t i = 0; i < spans.size(); ++i)
  {
    char value[32];
    std::snprintf(value, sizeof value, "%g", static_cast<double>(spans[i]));
    const std::string key = "param" + std::to_string(i);
    entries += "<" + key + "><name>time_span</name><value>" + value + "</value></" + key + ">";
  }
  chunk.replace(from + open.size(), to - from - open.size(), entries);
  const std::int32_t size = static_cast<std::int32_t>(chunk.size());
  std::memcpy(&chunk[0], &size, sizeof size);
  return chunk;
}

inline std::string WithTimeSpan(std::string chunk, float span)
{
  return WithTimeSpans(std::move(chunk), {span});
}

} // namespace ZentuTest
