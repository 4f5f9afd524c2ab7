#pragma once

// Small BMP and cursor files built in memory, so that tests can make exactly the file (or the
// exactly broken file) they need.

#include <cstdint>
#include <string>
#include <vector>

namespace ZentuTest {

inline void PutLE(std::string& bytes, uint32_t value, int size)
{
  for (int i = 0; i < size; ++i)
    bytes.push_back(char(value >> (8 * i) & 0xFF));
}

inline void SetLE(std::string& bytes, std::size_t offset, uint32_t value, int size)
{
  for (int i = 0; i < size; ++i)
    bytes[offset + std::size_t(i)] = char(value >> (8 * i) & 0xFF);
}

// A device-independent bitmap: info header, palette, rows. pixels holds one value per pixel,
// top row first: 0xAARRGGBB for 24 and 32 bits, the raw 16-bit value, or a palette index.
// Rows are stored bottom-up unless topDown; extraRows adds rows of zeros (a cursor's AND mask).
struct CDIBPicture
{
  int width = 1;
  int height = 1;
  int depth = 24;
  bool topDown = false;
  std::vector<uint32_t> pixels;
  std::vector<uint32_t> palette; // 0x00RRGGBB
  uint32_t compression = 0;
  std::vector<uint32_t> masks; // written after the header when given
};

inline std::string BuildDIB(const CDIBPicture& picture, int heightScale = 1)
{
  std::string bytes;
  PutLE(bytes, 40, 4);
  PutLE(bytes, uint32_t(picture.width), 4);
  PutLE(bytes, uint32_t(int32_t(picture.topDown ? -picture.height * heightScale : picture.height * heightScale)), 4);
  PutLE(bytes, 1, 2);
  PutLE(bytes, uint32_t(picture.depth), 2);
  PutLE(bytes, picture.compression, 4);
  PutLE(bytes, 0, 4);
  PutLE(bytes, 2835, 4);
  PutLE(bytes, 2835, 4);
  PutLE(bytes, uint32_t(picture.palette.size()), 4);
  PutLE(bytes, 0, 4);
  for (uint32_t mask : picture.masks)
    PutLE(bytes, mask, 4);
  for (uint32_t color : picture.palette)
    PutLE(bytes, color, 4);
  const std::size_t stride = (std::size_t(picture.width) * std::size_t(picture.depth) + 31) / 32 * 4;
  for (int r = 0; r < picture.height; ++r)
  {
    const int y = picture.topDown ? r : picture.height - 1 - r;
    std::string row(stride, '\0');
    for (int x = 0; x < picture.width; ++x)
    {
      const uint32_t v = picture.pixels[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)];
      switch (picture.depth)
      {
      case 1:
        row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | (v & 1) << (7 - x % 8));
        break;
      case 4:
        row[std::size_t(x / 2)] = char(row[std::size_t(x / 2)] | (v & 0xF) << (x % 2 ? 0 : 4));
        break;
      case 8:
        row[std::size_t(x)] = char(v);
        break;
      case 16:
        SetLE(row, std::size_t(x) * 2, v, 2);
        break;
      case 24:
        SetLE(row, std::size_t(x) * 3, v, 3);
        break;
      default:
        SetLE(row, std::size_t(x) * 4, v, 4);
        break;
      }
    }
    bytes += row;
  }
  return bytes;
}

inline std::string BuildBMP(const CDIBPicture& picture)
{
  const std::string dib = BuildDIB(picture);
  const uint32_t offset = 14 + 40 + uint32_t(picture.masks.size() + picture.palette.size()) * 4;
  std::string bytes = "BM";
  PutLE(bytes, uint32_t(14 + dib.size()), 4);
  PutLE(bytes, 0, 4);
  PutLE(bytes, offset, 4);
  return bytes + dib;
}

// A cursor file of one image: the colour rows of the picture, then an AND mask whose bit is set
// where maskSet says so (top row first).
inline std::string BuildCursor(const CDIBPicture& picture, int hotspotX, int hotspotY, const std::vector<bool>& maskSet)
{
  std::string image = BuildDIB(picture, 2);
  const std::size_t maskStride = (std::size_t(picture.width) + 31) / 32 * 4;
  for (int r = 0; r < picture.height; ++r)
  {
    const int y = picture.height - 1 - r;
    std::string row(maskStride, '\0');
    for (int x = 0; x < picture.width; ++x)
      if (maskSet[std::size_t(y) * std::size_t(picture.width) + std::size_t(x)])
        row[std::size_t(x / 8)] = char(row[std::size_t(x / 8)] | 1 << (7 - x % 8));
    image += row;
  }
  std::string bytes;
  PutLE(bytes, 0, 2);
  PutLE(bytes, 2, 2);
  PutLE(bytes, 1, 2);
  bytes.push_back(char(picture.width));
  bytes.push_back(char(picture.height));
  bytes.push_back(0);
  bytes.push_back(0);
  PutLE(bytes, uint32_t(hotspotX), 2);
  PutLE(bytes, uint32_t(hotspotY), 2);
  PutLE(bytes, uint32_t(image.size()), 4);
  PutLE(bytes, 22, 4);
  return bytes + image;
}

} // namespace ZentuTest
