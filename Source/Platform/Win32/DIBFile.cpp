/*
 * Turns the header of a stored bitmap into a CDIBLayout and then reads single pixels through it.
 * ReadDIBHeader must succeed first, since it admits only the depths and masks that ReadDIBPixel
 * can decode and checks that the colour table is inside the file. It doesn't check the pixel rows,
 * so the caller compares them with the file size before asking for a pixel.
 */
#include "Platform/Win32/DIBFile.h"

#include "Platform/Win32/ImageFiles.h"

namespace Win32StandIn {

namespace {

constexpr uint32_t kBitFields = 3;

// Bit fields pass only for 16 and 32 bits, and only with the channel orders the pixel reader
// knows. 5-5-5 masks leave rgb565 false, the same as a 16-bit image without masks.
bool ReadMasks(CFileBytes const& file, uint64_t offset, CDIBLayout& layout, uint32_t compression)
{
  if (compression == BI_RGB)
    return true;
  if (compression != kBitFields || (layout.depth != 16 && layout.depth != 32) || !file.Holds(offset, 12))
    return false;
  uint32_t const red = file.Dword(offset);
  uint32_t const green = file.Dword(offset + 4);
  uint32_t const blue = file.Dword(offset + 8);
  if (layout.depth == 32)
    return red == 0xFF0000 && green == 0xFF00 && blue == 0xFF;
  if (red == 0x7C00 && green == 0x3E0 && blue == 0x1F)
    return true;
  layout.rgb565 = red == 0xF800 && green == 0x7E0 && blue == 0x1F;
  return layout.rgb565;
}

} // namespace

bool ReadDIBHeader(CFileBytes const& file, uint64_t offset, int heightScale, CDIBLayout& layout)
{
  layout = CDIBLayout{};
  if (!file.Holds(offset, 40))
    return false;
  uint32_t const headerSize = file.Dword(offset);
  // 40 (BITMAPINFOHEADER), 52 and 56 (with masks), 108 (V4), 124 (V5).
  if ((headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124) ||
      !file.Holds(offset, headerSize))
    return false;
  int32_t const width = file.Long(offset + 4);
  int32_t const rawHeight = file.Long(offset + 8);
  uint16_t const planes = file.Word(offset + 12);
  uint16_t const depth = file.Word(offset + 14);
  uint32_t const compression = file.Dword(offset + 16);
  uint32_t const used = file.Dword(offset + 32);
  if (planes != 1 || (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
    return false;
  // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
  // bits.
  long long const height = rawHeight < 0 ? -static_cast<long long>(rawHeight) : rawHeight;
  // The height must divide evenly by heightScale and the limit applies to the quotient: with scale
  // 2, a stored 64 is tested as 32, though layout.height keeps 64.
  if (width <= 0 || height <= 0 || height % heightScale != 0 || width > kMaxImageSide ||
      height / heightScale > kMaxImageSide)
    return false;
  layout.width = width;
  layout.height = long(height);
  layout.topDown = rawHeight < 0;
  layout.depth = depth;
  layout.headerSize = headerSize;

  // Masks sit inside the later headers, or after a 40-byte one.
  uint64_t tableOffset = offset + headerSize;
  uint64_t const masksOffset = headerSize == 40 ? tableOffset : offset + 40;
  if (!ReadMasks(file, masksOffset, layout, compression))
    return false;
  // Three 4-byte masks behind a 40-byte header push the colour table back; in longer headers they
  // are already counted in headerSize.
  if (compression == kBitFields && headerSize == 40)
    tableOffset += 12;

  if (depth <= 8)
  {
    uint32_t const full = 1u << depth;
    if (used > full)
      return false;
    // A count of 0 means a full table, such as 16 entries at 4 bits.
    layout.paletteCount = used ? used : full;
    if (!file.Holds(tableOffset, uint64_t(layout.paletteCount) * 4))
      return false;
  }
  layout.paletteOffset = tableOffset;
  // Rows are padded to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) >> 5 = 8
  // units, 32 bytes.
  layout.stride = ((uint64_t(width) * depth + 31) >> 5) * 4;
  layout.dataOffset = tableOffset + uint64_t(layout.paletteCount) * 4;
  return true;
}

uint32_t ReadDIBPixel(CFileBytes const& file, CDIBLayout const& layout, long x, long y)
{
  // Bottom-up files store the last row first, so y 0 of a 32-row picture is stored row 31.
  long const stored = layout.topDown ? y : layout.height - 1 - y;
  BYTE const* row = file.At(layout.dataOffset + uint64_t(stored) * layout.stride);
  auto fromPalette = [&](uint32_t index) -> uint32_t {
    // A pixel can name an entry beyond a shortened table; it becomes opaque black instead of a
    // read past the table.
    if (index >= layout.paletteCount)
      return 0xFF000000;
    BYTE const* quad = file.At(layout.paletteOffset + uint64_t(index) * 4);
    return 0xFF000000 | uint32_t(quad[2]) << 16 | uint32_t(quad[1]) << 8 | quad[0];
  };
  switch (layout.depth)
  {
  case 1:
    // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted right by 5.
    return fromPalette(row[x >> 3] >> (7 - (x & 7)) & 1);
  case 4:
    return fromPalette(row[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF);
  case 8:
    return fromPalette(row[x]);
  case 16: {
    unsigned const v = unsigned(row[2 * x]) | unsigned(row[2 * x + 1]) << 8;
    unsigned r, g, b;
    if (layout.rgb565)
    {
      // Scaling by 255 / 31 maps the full 31 to 255 exactly, which a plain shift by 3 (248) would
      // not.
      r = (v >> 11 & 0x1F) * 255 / 31;
      g = (v >> 5 & 0x3F) * 255 / 63;
      b = (v & 0x1F) * 255 / 31;
    }
    else
    {
      r = (v >> 10 & 0x1F) * 255 / 31;
      g = (v >> 5 & 0x1F) * 255 / 31;
      b = (v & 0x1F) * 255 / 31;
    }
    return 0xFF000000 | r << 16 | g << 8 | b;
  }
  case 24: {
    BYTE const* p = row + 3 * x;
    return 0xFF000000 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  // Only 32 bits remain here, and the stored alpha is returned unchanged, even when it is 0.
  default: {
    BYTE const* p = row + 4 * x;
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  }
}

} // namespace Win32StandIn
