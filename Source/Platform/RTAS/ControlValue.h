#pragma once

// The host's 32-bit control values and the floats they stand for.

#include <cstdint>

// v clamped to [min, max] and spread over the whole signed 32-bit range. A NaN or an empty
// range gives the lowest value.
std::int32_t FloatToControlValue(float value, float min, float max);

// The float in [min, max] that a control value stands for: of those, the one with the fewest
// decimals, so that a float turned into a control value comes back as it was wherever the control
// value can tell it from its neighbours.
float ControlValueToFloat(std::int32_t value, float min, float max);
