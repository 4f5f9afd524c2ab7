/*
 * Turns a stored time span into a whole number of halvings within range and passes other values
 * through.
 */
#include "Zentu/Audio/Plugin/GUI/StoredViewReading.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Zentu::Audio::Plugin {

float CStoredViewReading::Read(const char* id, float stored) const
{
  if (id == nullptr || std::strcmp(id, kTimeSpanId) != 0)
    return stored;
  if (!std::isfinite(stored))
    return 0.0f;
  // 2.5 reads as 3, 12 as 10 and -1 as 0.
  return std::round(std::clamp(stored, 0.0f, kMostHalvings));
}

} // namespace Zentu::Audio::Plugin
