#pragma once

// Inputs whose tags take megabytes, as a cover picture's size: what the decoders and encoders
// copy more than once.

#include "Support/TempFolder.h"

#include <sndfile.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace ZentuTest {

// A comment of bytes letters, which no type's writer shortens.
inline std::string LongComment(std::size_t bytes)
{
  std::string comment(bytes, 'a');
  for (std::size_t n = 0; n < bytes; ++n)
    comment[n] = static_cast<char>('a' + n % 26);
  return comment;
}

// frames of a stereo tone as format at rate, titled "Tagged", with comment as its comment tag.
inline bool WriteTagged(const std::string& path, int format, int rate, const std::string& comment, int frames)
{
  SF_INFO info{};
  info.channels = 2;
  info.samplerate = rate;
  info.format = format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file == nullptr)
    return false;
  const bool tagged =
      sf_set_string(file, SF_STR_TITLE, "Tagged") == 0 && sf_set_string(file, SF_STR_COMMENT, comment.c_str()) == 0;
  std::vector<float> samples(static_cast<std::size_t>(frames) * 2);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = static_cast<float>(0.4 * std::sin(0.03 * static_cast<double>(n / 2)));
  const bool written = sf_writef_float(file, samples.data(), frames) == frames;
  return sf_close(file) == 0 && tagged && written;
}

// The file at path put behind an ID3v2 tag of bytes in all (a title and padding), as taggers
// put one before a file of any type.
inline void PrefixId3(const std::string& path, std::size_t bytes)
{
  // Sizes of seven bits a byte.
  const auto size = [](std::size_t value) {
    std::string text(4, '\0');
    for (int n = 3; n >= 0; --n, value >>= 7)
      text[static_cast<std::size_t>(n)] = static_cast<char>(value & 0x7F);
    return text;
  };
  const std::string title = "\x03Tagged";
  std::string tag = std::string("ID3\x04\0\0", 6) + size(bytes - 10) + "TIT2" + size(title.size()) +
                    std::string(2, '\0') + title;
  tag.resize(bytes, '\0');
  WriteFile(path, tag + ReadFile(path));
}

} // namespace ZentuTest
