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
  return static_cast<float>(lo + (hi - lo) * (static_cast<double>(value) + kOffset) / kRange);
}
