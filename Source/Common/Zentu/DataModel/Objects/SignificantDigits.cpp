#include "Zentu/DataModel/Objects/SignificantDigits.h"

#include <cmath>

namespace Zentu {
namespace DataModel {
namespace Objects {

namespace {

// A float has fewer than 10 significant digits and an exponent within +-45: beyond this count
// rounding changes nothing, and clamping keeps digits - e inside int and the power finite.
constexpr int kMaxSignificantDigits = 60;

} // namespace

double PowerOfTen(int n)
{
  unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
  double result = 1.0;
  double square = 10.0;
  while (magnitude != 0)
  {
    if (magnitude & 1u)
      result *= square;
    square *= square;
    magnitude >>= 1;
  }
  return n < 0 ? 1.0 / result : result;
}

float RoundToSignificantDigits(float x, int digits)
{
  if (!std::isfinite(x))
    return x;
  if (x != 0.0f && digits > 0)
  {
    if (x < 0.0f)
      return -RoundToSignificantDigits(-x, digits);
    if (digits > kMaxSignificantDigits)
      digits = kMaxSignificantDigits;
    const float exponent = std::log10(x) + 1.0f;
    const int e = static_cast<int>(exponent);
    const double p = PowerOfTen(digits - e);
    return static_cast<float>(std::floor(static_cast<double>(x) * p + 0.5) / p);
  }
  // In double, so that 0.49999997 does not round up through a float sum.
  const double value = x;
  if (value > 0.0)
    return static_cast<float>(std::floor(value + 0.5));
  if (value < 0.0)
    return static_cast<float>(-std::floor(0.5 - value));
  return 0.0f;
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
