// BMP files: a file header, then a device-independent bitmap.

#include "Platform/Win32/DIBFile.h"
#include "Platform/Win32/ImageFiles.h"

#include <cstring>
#include <vector>

namespace Win32StandIn {

namespace {

constexpr uint64_t kFileHeaderSize = 14;

// The depth the file is loaded at: DIB sections have no 4-bit or 5-6-5 form.
int LoadedDepth(CDIBLayout const& layout)
{
  // Each 4-bit index widens to a byte of its own, so the palette still applies unchanged.
  if (layout.depth == 4)
    return 8;
  if (layout.depth == 16 && layout.rgb565)
    return 24;
  return layout.depth;
}

HBITMAP CreateSection(CFileBytes const& file, CDIBLayout const& layout, int depth, BYTE*& bits)
{
  // Room for the header and a full 256-entry palette; zero filling leaves entries past
  // paletteCount black.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = LONG(layout.width);
  // A positive height makes the section bottom-up, which the row loop in ReadBitmapFile counts on.
  header.biHeight = LONG(layout.height);
  header.biPlanes = 1;
  header.biBitCount = WORD(depth);
  header.biCompression = BI_RGB;
  if (depth <= 8)
  {
    header.biClrUsed = layout.paletteCount;
    std::memcpy(info.data() + sizeof header, file.At(layout.paletteOffset), std::size_t(layout.paletteCount) * 4);
    // The fourth byte of an RGBQUAD is reserved and has to be zero, whatever the file holds there.
    for (uint32_t i = 0; i < layout.paletteCount; ++i)
      info[sizeof header + 4 * i + 3] = 0;
  }
  std::memcpy(info.data(), &header, sizeof header);
  void* memory = nullptr;
  HBITMAP const bitmap =
      CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO const*>(info.data()), DIB_RGB_COLORS, &memory, nullptr, 0);
  bits = static_cast<BYTE*>(memory);
  return bits ? bitmap : nullptr;
}

} // namespace

HBITMAP ReadBitmapFile(BYTE const* data, std::size_t size)
{
  CFileBytes const file(data, size);
  if (!file.Holds(0, kFileHeaderSize) || file.Word(0) != 0x4D42) // "BM"
    return nullptr;
  CDIBLayout layout;
  if (!ReadDIBHeader(file, kFileHeaderSize, 1, layout))
    return nullptr;
  layout.dataOffset = file.Dword(10);
  // Refuses pixel data that overlaps the headers or runs past the end of the file; the row reads
  // below rely on this check.
  if (layout.dataOffset < kFileHeaderSize + layout.headerSize || !file.Holds(layout.dataOffset, layout.DataSize()))
    return nullptr;

  int const depth = LoadedDepth(layout);
  BYTE* bits = nullptr;
  HBITMAP const bitmap = CreateSection(file, layout, depth, bits);
  if (!bitmap)
    return nullptr;
  // Rows are padded to 4 bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) >> 5 = 4 units, so 16
  // bytes.
  std::size_t const stride = ((std::size_t(layout.width) * depth + 31) >> 5) * 4;
  for (long y = 0; y < layout.height; ++y)
  {
    // DIB sections are bottom-up: picture row y is memory row height - 1 - y.
    BYTE* target = bits + std::size_t(layout.height - 1 - y) * stride;
    // With height 3, picture row 0 is stored row 0 in a top-down file and row 2 otherwise; its
    // target is memory row 2 in both cases.
    long const stored = layout.topDown ? y : layout.height - 1 - y;
    BYTE const* source = file.At(layout.dataOffset + uint64_t(stored) * layout.stride);
    if (depth == layout.depth)
    {
      // At equal depth the file row and the section row have the same layout, so the padding is
      // copied along.
      std::memcpy(target, source, stride);
    }
    else if (depth == 8)
    {
      // Two pixels per byte, high half first: 0x2F gives index 2, then 15.
      for (long x = 0; x < layout.width; ++x)
        target[x] = BYTE(source[x >> 1] >> ((x & 1) ? 0 : 4) & 0xF);
    }
    else
    {
      for (long x = 0; x < layout.width; ++x)
      {
        // A 24-bit section stores blue, green, red, so the low byte of color becomes blue.
        uint32_t const color = ReadDIBPixel(file, layout, x, y);
        target[3 * x] = BYTE(color);
        target[3 * x + 1] = BYTE(color >> 8);
        target[3 * x + 2] = BYTE(color >> 16);
      }
    }
  }
  return bitmap;
}

} // namespace Win32StandIn
