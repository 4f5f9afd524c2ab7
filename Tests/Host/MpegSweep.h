#pragma once

// MP3 streams for the rows of the host's MPEG input: a sweep as the audio library writes it, and
// its frames one by one.

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ZentuTest {

// A mono sweep of seconds at rate, as the audio library writes MP3: a Xing and a LAME tag in its
// first frame. False where the library here does not write MP3. busy: noise over the sweep at a
// constant bit rate, which leaves most frames' audio data ending inside them.
inline bool WriteSweep(const std::string& path, int rate, double seconds, bool busy = false)
{
  SF_INFO info{};
  info.channels = 1;
  info.samplerate = rate;
  info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  // The library answers this command with 0 whether or not it took it: a stream it left of
  // variable rate shows in the frames.
  int constant = SF_BITRATE_MODE_CONSTANT;
  double level = 0.5;
  if (busy)
  {
    sf_command(file, SFC_SET_BITRATE_MODE, &constant, sizeof constant);
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate));
  std::uint32_t seed = 5;
  for (std::size_t n = 0; n < samples.size(); ++n)
  {
    const double t = static_cast<double>(n) / rate;
    seed = seed * 1664525u + 1013904223u;
    const double noise = busy ? (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.2 * (1 + std::sin(7 * t)) : 0.0;
    samples[n] = static_cast<float>((busy ? 0.3 : 0.4) * std::sin(2 * M_PI * (200 + 300 * t) * t) + noise);
  }
  const bool written = sf_writef_float(file, samples.data(), static_cast<sf_count_t>(samples.size())) ==
                       static_cast<sf_count_t>(samples.size());
  return sf_close(file) == 0 && written;
}

// The bytes of each layer III frame, by the header: 144 bytes per kilobit over the rate in
// MPEG-1, 72 in MPEG-2 and MPEG-2.5 (half MPEG-2's rates).
inline std::vector<std::string> Frames(const std::string& bytes)
{
  constexpr int kMpeg1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  constexpr int kMpeg2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
  constexpr int kRates[2][3] = {{22050, 24000, 16000}, {44100, 48000, 32000}};
  std::vector<std::string> frames;
  for (std::size_t at = 0; at + 4 <= bytes.size();)
  {
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const bool mpeg1 = (header[1] & 0x08) != 0;
    const int kilobits = (mpeg1 ? kMpeg1 : kMpeg2)[header[2] >> 4];
    const int rate = kRates[mpeg1 ? 1 : 0][(header[2] >> 2) & 3] / ((header[1] & 0x10) == 0 ? 2 : 1);
    const std::size_t size =
        static_cast<std::size_t>((mpeg1 ? 144 : 72) * 1000 * kilobits / rate + ((header[2] >> 1) & 1));
    if (header[0] != 0xFF || (header[1] & 0xE6) != 0xE2 || size == 0)
      return {};
    frames.push_back(bytes.substr(at, size));
    at += size;
  }
  return frames;
}

// A WAV of MPEG audio, stream, as a writer wraps it: its format (MPEGLAYER3WAVEFORMAT) and data
// chunks.
inline std::string MpegWave(const std::string& stream, std::uint32_t channels, std::uint32_t rate)
{
  const auto little = [](std::uint32_t value, int count) {
    std::string bytes;
    for (int n = 0; n < count; ++n)
      bytes += static_cast<char>(value >> (8 * n));
    return bytes;
  };
  const std::string format = little(0x55, 2) + little(channels, 2) + little(rate, 4) + little(16000, 4) + little(1, 2) +
                             little(0, 2) + little(12, 2) + little(1, 2) + little(2, 4) + little(417, 2) +
                             little(1, 2) + little(1393, 2);
  const std::string body = "WAVEfmt " + little(static_cast<std::uint32_t>(format.size()), 4) + format + "data" +
                           little(static_cast<std::uint32_t>(stream.size()), 4) + stream +
                           std::string(stream.size() % 2, '\0');
  return "RIFF" + little(static_cast<std::uint32_t>(body.size()), 4) + body;
}

} // namespace ZentuTest
