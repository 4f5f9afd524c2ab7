#pragma once

// The pixels of an editor's snapshot (a PNG the host wrote), as 8-bit RGB.

#include <png.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ZentuTest {

struct SRgbImage
{
  unsigned width = 0;
  unsigned height = 0;
  std::vector<unsigned char> pixels; // empty when the file could not be read

  const unsigned char* At(unsigned x, unsigned y) const { return &pixels[3 * (std::size_t(y) * width + x)]; }
};

inline SRgbImage ReadRgb(const std::string& path)
{
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return {};
  image.format = PNG_FORMAT_RGB;
  SRgbImage read{image.width, image.height, std::vector<unsigned char>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, read.pixels.data(), 0, nullptr))
    return {};
  return read;
}

} // namespace ZentuTest
