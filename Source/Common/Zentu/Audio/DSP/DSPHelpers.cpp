#include "Zentu/Audio/DSP/DSPHelpers.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"

#include <cstdint>
#include <cstdlib>

namespace Zentu {
namespace Audio {
namespace DSP {

void SeedRandom()
{
  SeedRandomGenerator();
}

float RandomInRange(float min, float max)
{
  // Scaled by the library's own RAND_MAX, so the draw stays within [min, max] whatever it is.
  float unit = static_cast<float>(std::rand()) * (1.0f / static_cast<float>(RAND_MAX));
  if (unit > 1.0f)
    unit = 1.0f;
  return unit * (max - min) + min;
}

int NearestPowerOfTwo(int a)
{
  constexpr std::int64_t largest = std::int64_t(1) << 30;
  if (a <= 0)
    return 0;
  if (a >= largest)
    return static_cast<int>(largest);
  const std::int64_t value = a;
  std::int64_t b = value;
  if (value < 2 || (value & (value - 1)) != 0)
  {
    b = 1;
    while (b <= value)
      b <<= 1;
  }
  return static_cast<int>(value > (b + b / 2) / 2 ? b : b / 2);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
