// Feeds bytes to the PNG reader and to the BMP and cursor parsers: nothing may crash, leak or
// read outside the input, and whatever loads must be a bitmap of a size within the limits.
// Random bytes rarely get past a file's first checks, so most inputs are read as edits of a
// valid file: the first byte picks one of a few built-in files, the next two give an offset,
// the rest overwrite the file from there, and the length of the input cuts it short or not.

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/ImageLoading.h"

#include "Platform/Win32/ImageFiles.h"

#include <png.h>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace Zentu::Graphics;

namespace {

using CBytes = std::vector<uint8_t>;

void Put(CBytes& bytes, uint32_t value, int size)
{
  for (int i = 0; i < size; ++i)
    bytes.push_back(uint8_t(value >> (8 * i)));
}

// A device-independent bitmap of the depth with pixels of a counting pattern; the height is
// doubled and an AND mask added for cursors.
CBytes DIB(int width, int height, int depth, bool cursor)
{
  CBytes bytes;
  int const colors = depth <= 8 ? 1 << depth : 0;
  Put(bytes, 40, 4);
  Put(bytes, uint32_t(width), 4);
  Put(bytes, uint32_t(cursor ? 2 * height : height), 4);
  Put(bytes, 1, 2);
  Put(bytes, uint32_t(depth), 2);
  for (int i = 0; i < 6; ++i)
    Put(bytes, i == 4 ? uint32_t(colors) : 0u, 4);
  for (int i = 0; i < colors; ++i)
    Put(bytes, uint32_t(i * 0x010203), 4);
  std::size_t const stride = (std::size_t(width) * depth + 31) / 32 * 4;
  for (std::size_t i = 0; i < stride * std::size_t(height); ++i)
    bytes.push_back(uint8_t(i * 37));
  if (cursor)
    bytes.insert(bytes.end(), (std::size_t(width) + 31) / 32 * 4 * std::size_t(height), 0x0F);
  return bytes;
}

CBytes BMP(int width, int height, int depth)
{
  CBytes const dib = DIB(width, height, depth, false);
  int const colors = depth <= 8 ? 1 << depth : 0;
  CBytes bytes{'B', 'M'};
  Put(bytes, uint32_t(14 + dib.size()), 4);
  Put(bytes, 0, 4);
  Put(bytes, uint32_t(14 + 40 + 4 * colors), 4);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  return bytes;
}

CBytes Cursor(int side, int depth)
{
  CBytes const dib = DIB(side, side, depth, true);
  CBytes bytes;
  Put(bytes, 0, 2);
  Put(bytes, 2, 2);
  Put(bytes, 1, 2);
  bytes.push_back(uint8_t(side));
  bytes.push_back(uint8_t(side));
  Put(bytes, 0, 2);
  Put(bytes, 3, 2);
  Put(bytes, 3, 2);
  Put(bytes, uint32_t(dib.size()), 4);
  Put(bytes, 22, 4);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  return bytes;
}

// Plain data only in this frame: libpng reports errors with a longjmp.
bool EncodePNG(std::FILE* file, int width, int height, int colorType, int depth, bool interlaced, png_bytep* rows)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info)
  {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png)))
  {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), depth, colorType,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
  png_byte alpha[2] = {0, 128};
  if (colorType == PNG_COLOR_TYPE_PALETTE)
  {
    png_set_PLTE(png, info, palette, 4);
    png_set_tRNS(png, info, alpha, 2, nullptr);
  }
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

CBytes PNG(int width, int height, int colorType, int depth, bool interlaced)
{
  int const channels = colorType == PNG_COLOR_TYPE_RGBA         ? 4
                       : colorType == PNG_COLOR_TYPE_RGB        ? 3
                       : colorType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2
                                                                : 1;
  std::size_t const rowBytes = (std::size_t(width) * channels * depth + 7) / 8;
  CBytes pixels(rowBytes * std::size_t(height));
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = uint8_t(colorType == PNG_COLOR_TYPE_PALETTE ? (i % 4) * (depth == 8 ? 1 : 0x55) : i * 53);
  std::vector<png_bytep> rows;
  for (int y = 0; y < height; ++y)
    rows.push_back(pixels.data() + std::size_t(y) * rowBytes);
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  bool const written = file && EncodePNG(file, width, height, colorType, depth, interlaced, rows.data());
  if (file)
    std::fclose(file);
  CBytes bytes;
  if (written)
    bytes.assign(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

std::vector<CBytes> const& Seeds()
{
  static std::vector<CBytes> const seeds = {
      PNG(5, 3, PNG_COLOR_TYPE_RGBA, 8, false),
      PNG(4, 4, PNG_COLOR_TYPE_RGB, 16, true),
      PNG(7, 2, PNG_COLOR_TYPE_PALETTE, 2, false),
      PNG(6, 3, PNG_COLOR_TYPE_GRAY, 1, false),
      PNG(3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 8, true),
      BMP(5, 3, 24),
      BMP(4, 2, 32),
      BMP(7, 3, 4),
      BMP(9, 2, 1),
      BMP(3, 3, 8),
      Cursor(32, 1),
      Cursor(16, 32),
      Cursor(8, 4),
  };
  return seeds;
}

void CheckAndDelete(HBITMAP bitmap)
{
  if (!bitmap)
    return;
  Zentu::Core::C2DPoint const size = GetBitmapSize(bitmap);
  if (size.x < 1 || size.y < 1 || size.x > kMaxImageSide || size.y > kMaxImageSide)
    std::abort();
  DeleteObject(bitmap);
}

void ReadAll(uint8_t const* data, std::size_t size)
{
  if (size > 0)
  {
    if (std::FILE* stream = fmemopen(const_cast<uint8_t*>(data), size, "rb"))
    {
      bool hasAlpha = false;
      CheckAndDelete(ReadPNGStream(stream, "fuzz", hasAlpha));
      std::fclose(stream);
    }
  }
  CheckAndDelete(Win32StandIn::ReadBitmapFile(data, size));
  if (HCURSOR const cursor = Win32StandIn::ReadCursorFile(data, size))
  {
    ICONINFO info{};
    if (GetIconInfo(cursor, &info))
    {
      CheckAndDelete(info.hbmColor);
      CheckAndDelete(info.hbmMask);
    }
    DestroyCursor(cursor);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
  ReadAll(data, size);
  if (size < 4)
    return 0;
  // An edited built-in file; an odd selector also cuts it where the edit ends.
  std::vector<CBytes> const& seeds = Seeds();
  CBytes file = seeds[(data[0] >> 1) % seeds.size()];
  std::size_t const offset = (std::size_t(data[1]) | std::size_t(data[2]) << 8) % (file.size() + 1);
  std::size_t const end = offset + (size - 3);
  if (end > file.size())
    file.resize(end);
  std::copy(data + 3, data + size, file.begin() + std::ptrdiff_t(offset));
  if (data[0] & 1)
    file.resize(end);
  ReadAll(file.data(), file.size());
  return 0;
}
