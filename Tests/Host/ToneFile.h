#pragma once

// A tone as the audio library writes it in any format it writes: two sines, one of them
// wandering, so that a coding's packets vary in size.

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace ZentuTest {

inline bool WriteTone(const std::string& path, int format, int channels, int rate, int frames)
{
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  std::vector<float> samples(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels));
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(0.3 * std::sin(0.031 * static_cast<double>(n)) +
                                    0.2 * std::sin(0.0007 * static_cast<double>(n * n % 100003)));
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && written;
}

} // namespace ZentuTest
