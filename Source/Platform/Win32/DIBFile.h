#pragma once
// Inside of the image file parsers: the device-independent bitmap stored in BMP and cursor
// files (an info header, a colour table, rows of pixels), read with every size checked.

#include "Platform/Win32/FileBytes.h"

#include <cstdint>

namespace Win32StandIn {

struct CDIBLayout
{
  long width = 0;
  long height = 0; // absolute
  bool topDown = false;
  int depth = 0;       // 1, 4, 8, 16, 24 or 32
  bool rgb565 = false; // 16-bit pixels with 5-6-5 bit fields (else 5-5-5)
  uint64_t headerSize = 0;
  uint64_t paletteOffset = 0; // file offset of the colour table
  uint32_t paletteCount = 0;
  uint64_t stride = 0;     // bytes per stored row
  uint64_t dataOffset = 0; // file offset of the first stored row

  uint64_t DataSize() const { return stride * uint64_t(height); }
};

// Reads the info header at offset (BITMAPINFOHEADER or a later version); the colour table and
// bit-field masks follow it. heightScale is 2 for cursor images, whose height counts the AND
// mask too. False for anything malformed, unsupported or larger than kMaxImageSide.
bool ReadDIBHeader(CFileBytes const& file, uint64_t offset, int heightScale, CDIBLayout& layout);

// Colour of a pixel as 0xAARRGGBB (alpha from 32-bit pixels, else 255); y counts from the top of
// the picture. The caller has checked that the pixel rows lie inside the file.
uint32_t ReadDIBPixel(CFileBytes const& file, CDIBLayout const& layout, long x, long y);

} // namespace Win32StandIn
