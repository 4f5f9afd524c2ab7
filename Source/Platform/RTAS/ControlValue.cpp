#include "Platform/RTAS/ControlValue.h"

#include <cmath>

namespace {

constexpr double kRange = 4294967295.0;
constexpr double kOffset = 2147483648.0;

} // namespace

std::int32_t FloatToControlValue(float value, float min, float max)
{
  const double lo = min;
  const double hi = max;
  double v = value;
  if (!(hi > lo) || std::isnan(v))
    return INT32_MIN;
  v = v < lo ? lo : (v > hi ? hi : v);
  const double c = std::floor((v - lo) / (hi - lo) * kRange - kOffset + 0.5);
  return static_cast<std::int32_t>(c > 2147483647.0 ? 2147483647.0 : c);
}

float ControlValueToFloat(std::int32_t value, float min, float max)
{
  const double lo = min;
  const double hi = max;
  const double exact = lo + (hi - lo) * (static_cast<double>(value) + kOffset) / kRange;
  // The number with the fewest decimals that stands for the same value: a value a host sets comes
  // back as it was set (0 of a range around 0 as 0, not as the float half a 32-bit step away).
  constexpr double kScales[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  for (const double scale : kScales)
  {
    const auto rounded = static_cast<float>(std::round(exact * scale) / scale);
    if (rounded >= min && rounded <= max && FloatToControlValue(rounded, min, max) == value)
      return rounded;
  }
  return static_cast<float>(exact);
}
