#pragma once

// What rows read of a host run: a count in its words, how often words come, and where its
// samples part from another render's.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace ZentuTest {

// The number after words in text, -1 without them.
inline std::int64_t After(const std::string& text, const std::string& words)
{
  const std::size_t at = text.find(words);
  return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at + words.size(), nullptr, 10);
}

inline std::size_t Occurrences(const std::string& text, const std::string& words)
{
  std::size_t count = 0;
  for (std::size_t at = text.find(words); at != std::string::npos; at = text.find(words, at + 1))
    ++count;
  return count;
}

// The first frame of channels samples at which two interleaved renders differ, or the shorter
// one's length.
inline std::int64_t FirstDifference(const std::vector<float>& one, const std::vector<float>& other, int channels)
{
  const std::size_t common = std::min(one.size(), other.size());
  const auto parted = std::mismatch(one.begin(), one.begin() + static_cast<long>(common), other.begin());
  return static_cast<std::int64_t>(parted.first - one.begin()) / channels;
}

} // namespace ZentuTest
