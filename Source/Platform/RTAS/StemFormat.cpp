/*
 * Looks up a stem format's channel count in a table indexed by the code.
 */
#include "Platform/RTAS/StemFormat.h"

int StemFormatChannelCount(std::int32_t stemFormat)
{
  static const int channels[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
  constexpr std::int32_t count = sizeof(channels) / sizeof(channels[0]);
  return stemFormat >= 0 && stemFormat < count ? channels[stemFormat] : 0;
}
