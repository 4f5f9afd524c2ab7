// Cursor files (.cur): a directory of images, each a device-independent bitmap whose height
// counts the colour rows and the 1-bit AND mask below them.

#include "Platform/Win32/CursorObject.h"
#include "Platform/Win32/DIBFile.h"
#include "Platform/Win32/ImageFiles.h"

#include <memory>

namespace Win32StandIn {

namespace {

constexpr uint64_t kDirectorySize = 6;
constexpr uint64_t kEntrySize = 16;
constexpr int kDefaultCursorSide = 32;

// The entry closest to the default size (the first among equals).
uint16_t ChooseEntry(CFileBytes const& file, uint16_t count)
{
  uint16_t best = 0;
  int bestDistance = -1;
  for (uint16_t i = 0; i < count; ++i)
  {
    int side = file.At(kDirectorySize + i * kEntrySize)[0];
    if (side == 0)
      side = 256;
    int const distance = side > kDefaultCursorSide ? side - kDefaultCursorSide : kDefaultCursorSide - side;
    if (bestDistance < 0 || distance < bestDistance)
    {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

} // namespace

HCURSOR ReadCursorFile(BYTE const* data, std::size_t size)
{
  CFileBytes const file(data, size);
  if (!file.Holds(0, kDirectorySize) || file.Word(0) != 0 || file.Word(2) != 2)
    return nullptr;
  uint16_t const count = file.Word(4);
  if (count == 0 || !file.Holds(kDirectorySize, count * kEntrySize))
    return nullptr;
  uint64_t const entry = kDirectorySize + ChooseEntry(file, count) * kEntrySize;
  uint64_t const imageSize = file.Dword(entry + 8);
  uint64_t const imageOffset = file.Dword(entry + 12);
  if (!file.Holds(imageOffset, imageSize))
    return nullptr;

  // The image is read within its own bytes only.
  CFileBytes const image(file.At(imageOffset), std::size_t(imageSize));
  CDIBLayout layout;
  if (!ReadDIBHeader(image, 0, 2, layout) || layout.topDown)
    return nullptr;
  long const height = layout.height / 2;
  uint64_t const maskStride = ((uint64_t(layout.width) + 31) >> 5) * 4;
  uint64_t const colorSize = layout.stride * uint64_t(height);
  uint64_t const maskOffset = layout.dataOffset + colorSize;
  if (!image.Holds(layout.dataOffset, colorSize) || !image.Holds(maskOffset, maskStride * uint64_t(height)))
    return nullptr;

  auto cursor = std::make_unique<CCursorObject>();
  cursor->width = layout.width;
  cursor->height = height;
  cursor->hotspot = POINT{LONG(file.Word(entry + 4)), LONG(file.Word(entry + 6))};
  cursor->color.resize(std::size_t(layout.width) * std::size_t(height));
  cursor->mask.resize(cursor->color.size());
  // The colour rows are the upper half of the stored bottom-up picture.
  CDIBLayout colorLayout = layout;
  colorLayout.height = height;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < layout.width; ++x)
    {
      std::size_t const i = std::size_t(y) * std::size_t(layout.width) + std::size_t(x);
      cursor->color[i] = ReadDIBPixel(image, colorLayout, x, y);
      BYTE const* maskRow = image.At(maskOffset + uint64_t(height - 1 - y) * maskStride);
      cursor->mask[i] = BYTE(maskRow[x >> 3] >> (7 - (x & 7)) & 1);
    }
  return static_cast<HCURSOR>(RegisterCursor(std::move(cursor)));
}

} // namespace Win32StandIn
