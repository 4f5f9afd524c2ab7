#pragma once

// Channel layouts of effect types, as stem-format codes.

#include <cstdint>

// Code used where a layout has no stem format.
constexpr std::int32_t kStemFormat_None = -1;

// Channels of a stem-format code: 0 -> 1, 1 -> 2, 2 -> 3, 3 and 4 -> 4, 5 -> 5, 6 and 7 -> 6,
// 8 and 9 -> 7, 10 -> 8; 0 for any other code.
int StemFormatChannelCount(std::int32_t stemFormat);
