#include "Platform/Win32/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A DIB section of any depth with a grey (8-bit) or black-and-white (1-bit) colour table,
// selected into its own memory DC.
class CDib
{
public:
  // A negative height asks for top-down rows. Depth 8 gets 256 greys; the other depths get two
  // entries, which only a 1-bit bitmap looks its pixels up in.
  CDib(LONG width, LONG height, WORD depth)
  {
    // BITMAPINFO itself declares room for a single colour entry, so the header and a full table of
    // 256 are laid out in one zeroed block.
    std::vector<BYTE> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
    auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    header->biHeight = height;
    header->biPlanes = 1;
    header->biBitCount = depth;
    header->biCompression = BI_RGB;
    auto* table = reinterpret_cast<RGBQUAD*>(block.data() + sizeof(BITMAPINFOHEADER));
    int const entries = depth == 8 ? 256 : 2;
    for (int i = 0; i < entries; ++i)
    {
      // At 8 bits the index equals the brightness; at 1 bit, 0 is black and 1 is white (1 * 255).
      BYTE const v = BYTE(depth == 8 ? i : i * 255);
      table[i] = RGBQUAD{v, v, v, 0};
    }
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
    memory = static_cast<BYTE*>(bits);
    dc = CreateCompatibleDC(nullptr);
    previous = SelectObject(dc, bitmap);
  }
  ~CDib()
  {
    // The bitmap has to leave the DC before it can be deleted, and deleting it also ends the life
    // of memory.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // For 32-bit, bottom-up bitmaps: row 0 is the last in memory. The reference lets a test set any
  // alpha directly, where SetPixel would store 255. Coordinates are not checked.
  uint32_t& Pixel32(int x, int y)
  {
    BITMAP record{};
    GetObjectA(bitmap, sizeof(record), &record);
    return reinterpret_cast<uint32_t*>(memory)[(record.bmHeight - 1 - y) * record.bmWidth + x];
  }

  HBITMAP bitmap = nullptr;
  BYTE* memory = nullptr;
  HDC dc = nullptr;
  HGDIOBJ previous = nullptr;
};

TEST(GdiDepths, PixelsRoundTripThroughEachDepth)
{
  struct Case
  {
    WORD depth;
    // Rows are padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes, so the stride is
    // 12; three 16-bit pixels take 6, so it is 8.
    LONG stride; // width 3
    COLORREF written;
    COLORREF read;
  };
  // Pure red is nearest to grey 85 (0x55), where (255 - v)² + 2v² is smallest. At 16 bits each
  // channel keeps its top five bits: red 0x07 reads back as 0, green 0x80 as 0x80 and blue 0xFF as
  // 0xF8.
  Case const cases[] = {
      {1, 4, 0x00C0C0C0, 0x00FFFFFF},
      {8, 4, 0x000000FF, 0x00555555}, // nearest grey of pure red
      {16, 8, 0x0007 | 0x80 << 8 | 0xFF << 16, 0x00F88000 | 0x80 << 8},
      {24, 12, 0x00123456, 0x00123456},
      {32, 12, 0x00123456, 0x00123456},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.depth);
    CDib dib(3, 2, c.depth);
    ASSERT_NE(dib.bitmap, nullptr);
    BITMAP record{};
    ASSERT_EQ(GetObjectA(dib.bitmap, sizeof(record), &record), int(sizeof(record)));
    EXPECT_EQ(record.bmBitsPixel, c.depth);
    EXPECT_EQ(record.bmWidthBytes, c.stride);
    EXPECT_EQ(record.bmBits, dib.memory);
    SetPixel(dib.dc, 2, 0, c.written);
    EXPECT_EQ(GetPixel(dib.dc, 2, 0), c.read);
    // A pixel in the other row must still be black, which catches a write that lands in the wrong
    // row.
    EXPECT_EQ(GetPixel(dib.dc, 0, 1), 0u);
  }
}

TEST(GdiDepths, SixteenBitPixelsAreFiveFiveFiveBottomUp)
{
  CDib dib(3, 2, 16);
  SetPixel(dib.dc, 1, 1, 0x00FFFFFF); // bottom row comes first in memory
  uint16_t value;
  // Row 1 is the first in memory, so x = 1 lies 2 bytes in. White sets three times five bits and
  // leaves the top bit clear, hence 0x7FFF.
  std::memcpy(&value, dib.memory + 2, 2);
  EXPECT_EQ(value, 0x7FFF);
}

TEST(GdiDepths, CompatibleBitmapsHaveNoPixelPointer)
{
  HBITMAP screen = CreateCompatibleBitmap(nullptr, 4, 3);
  BITMAP record{};
  ASSERT_EQ(GetObjectA(screen, sizeof(record), &record), int(sizeof(record)));
  EXPECT_EQ(record.bmBitsPixel, 32);
  EXPECT_EQ(record.bmWidth, 4);
  EXPECT_EQ(record.bmBits, nullptr);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, screen);
  EXPECT_EQ(SetPixel(dc, 3, 2, 0x00010203), 0x00010203u);
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(screen);

  // A zero width or height does not fail: it gives a one-pixel-wide monochrome bitmap.
  HBITMAP empty = CreateCompatibleBitmap(nullptr, 0, 5);
  ASSERT_EQ(GetObjectA(empty, sizeof(record), &record), int(sizeof(record)));
  EXPECT_EQ(record.bmWidth, 1);
  EXPECT_EQ(record.bmBitsPixel, 1);
  DeleteObject(empty);
}

TEST(GdiBlit, FillRectCoversTheExclusiveRectangleWithinTheClip)
{
  CDib dib(6, 4, 32);
  HBRUSH brush = CreateSolidBrush(0x00332211);
  // The origin is moved before the clip is set because IntersectClipRect takes logical
  // coordinates: 0 to 3 becomes device 1 to 4, right edge excluded. The rectangle likewise becomes
  // device columns 0 to 10.
  OffsetViewportOrgEx(dib.dc, 1, 0, nullptr);
  IntersectClipRect(dib.dc, 0, 0, 3, 4); // device columns 1 .. 3
  RECT const rect{-1, 1, 10, 3};
  EXPECT_EQ(FillRect(dib.dc, &rect, brush), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x)
      EXPECT_EQ(dib.Pixel32(x, y), (x >= 1 && x <= 3 && y >= 1 && y <= 2) ? 0xFF112233u : 0u) << x << "," << y;
  EXPECT_EQ(FillRect(dib.dc, &rect, nullptr), 0);
  DeleteObject(brush);
}

// A fill through a clip of several bands (with two runs in some rows) writes at every depth
// the very bytes that one SetPixel per pixel of the rectangle writes.
TEST(GdiBlit, FillRectThroughABandedClipWritesWhatPixelWritesWouldAtEachDepth)
{
  // Rows 3 to 6 have two runs, and rows 9 and 11 have none. The rectangle starts left of the
  // bitmap and ends at column 9, so it also cuts some runs short.
  RECT const pieces[] = {{1, 0, 9, 3}, {0, 3, 4, 7}, {6, 3, 11, 7}, {2, 7, 11, 9}, {3, 10, 5, 11}};
  RECT const rect{-2, 1, 10, 12};
  COLORREF const color = 0x00C0D0E0; // light: white at 1 bit
  for (WORD depth : {WORD(1), WORD(8), WORD(16), WORD(24), WORD(32)})
  {
    SCOPED_TRACE(depth);
    CDib filled(11, 12, depth);
    CDib plotted(11, 12, depth);
    // Starts empty and grows by OR; CombineRgn may write to one of its own sources.
    HRGN clip = CreateRectRgn(0, 0, 0, 0);
    for (RECT const& piece : pieces)
    {
      HRGN part = CreateRectRgnIndirect(&piece);
      CombineRgn(clip, clip, part, RGN_OR);
      DeleteObject(part);
    }
    ASSERT_EQ(SelectClipRgn(filled.dc, clip), COMPLEXREGION);
    ASSERT_EQ(SelectClipRgn(plotted.dc, clip), COMPLEXREGION);
    // SelectClipRgn copies the region, so it can go before anything is drawn.
    DeleteObject(clip);
    HBRUSH brush = CreateSolidBrush(color);
    EXPECT_EQ(FillRect(filled.dc, &rect, brush), 1);
    DeleteObject(brush);
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x)
        SetPixel(plotted.dc, x, y, color);
    BITMAP record{};
    GetObjectA(filled.bitmap, sizeof(record), &record);
    // The size covers whole rows, so stray writes into the padding bytes are caught too.
    std::size_t const bytes = std::size_t(record.bmWidthBytes) * std::size_t(record.bmHeight);
    EXPECT_EQ(std::vector<BYTE>(filled.memory, filled.memory + bytes),
              std::vector<BYTE>(plotted.memory, plotted.memory + bytes));
    // Guards against both bitmaps agreeing merely because nothing was drawn.
    EXPECT_NE(std::vector<BYTE>(filled.memory, filled.memory + bytes), std::vector<BYTE>(bytes, 0));
  }
}

TEST(GdiBlit, BitBltKeepsAlphaBetween32BitBitmapsAndHonoursClipAndOrigins)
{
  CDib source(4, 4, 32);
  CDib target(4, 4, 32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      source.Pixel32(x, y) = 0x80000000u | uint32_t(y * 4 + x);
  OffsetViewportOrgEx(source.dc, 1, 1, nullptr); // logical (0, 0) is pixel (1, 1)
  IntersectClipRect(target.dc, 0, 0, 4, 2);
  ASSERT_TRUE(BitBlt(target.dc, 1, 0, 3, 3, source.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(target.Pixel32(0, 0), 0u);
  // Target (1, 0) takes logical (0, 0), which is source pixel (1, 1) with value 1 * 4 + 1 = 5. The
  // alpha 0x80 arrives unchanged.
  EXPECT_EQ(target.Pixel32(1, 0), 0x80000005u);
  EXPECT_EQ(target.Pixel32(3, 1), 0x8000000Bu);
  EXPECT_EQ(target.Pixel32(1, 2), 0u); // clipped
  // This raster operation is refused, not treated as a plain copy.
  EXPECT_FALSE(BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 0x00EE0086));
}

// Between bitmaps of either row order, through a clip of several bands with two runs in some
// rows, from a source partly off its bitmap: each pixel is its source's or stays as it was.
TEST(GdiBlit, BitBltThroughABandedClipCopiesExactlyThePixelsInside)
{
  constexpr int kWidth = 11;
  constexpr int kHeight = 9;
  RECT const pieces[] = {{1, 0, 9, 3}, {0, 3, 4, 6}, {6, 3, 11, 6}, {2, 6, 11, 8}};
  for (bool const topDownSource : {false, true})
    for (bool const topDownTarget : {false, true})
    {
      SCOPED_TRACE(std::string(topDownSource ? "top-down" : "bottom-up") + " into " +
                   (topDownTarget ? "top-down" : "bottom-up"));
      CDib source(kWidth, topDownSource ? -kHeight : kHeight, 32);
      CDib target(kWidth, topDownTarget ? -kHeight : kHeight, 32);
      // Pixel32 counts rows from the bottom, so the row order is passed in here to address either
      // kind of bitmap.
      auto pixel = [](CDib& dib, bool topDown, int x, int y) -> uint32_t& {
        return reinterpret_cast<uint32_t*>(dib.memory)[(topDown ? y : kHeight - 1 - y) * kWidth + x];
      };
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
          // Each source pixel names its own place: (3, 2) holds 0x80000203, so a misplaced copy
          // shows where it came from.
          pixel(source, topDownSource, x, y) = 0x80000000u | uint32_t(y << 8 | x);
          pixel(target, topDownTarget, x, y) = 0x11111111u;
        }
      HRGN clip = CreateRectRgn(0, 0, 0, 0);
      for (RECT const& piece : pieces)
      {
        HRGN part = CreateRectRgnIndirect(&piece);
        CombineRgn(clip, clip, part, RGN_OR);
        DeleteObject(part);
      }
      ASSERT_EQ(SelectClipRgn(target.dc, clip), COMPLEXREGION);
      // Destination (x, y) takes source (x - 2, y + 1); the source's left columns are off it.
      ASSERT_TRUE(BitBlt(target.dc, 0, 0, kWidth, kHeight, source.dc, -2, 1, SRCCOPY));
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
          int const sx = x - 2;
          int const sy = y + 1;
          // Columns 0 and 1 would need source columns -2 and -1, and row 8 would need source row
          // 9; these keep the fill. The other two bounds cannot be crossed with this offset. The
          // region stays alive until here for PtInRegion.
          bool const copied = PtInRegion(clip, x, y) && sx >= 0 && sy < kHeight;
          EXPECT_EQ(pixel(target, topDownTarget, x, y), copied ? 0x80000000u | uint32_t(sy << 8 | sx) : 0x11111111u)
              << x << "," << y;
        }
      DeleteObject(clip);
    }
}

TEST(GdiBlit, BitBltWithinOneBitmapCopiesTheOriginalPixels)
{
  CDib dib(4, 1, 32);
  for (int x = 0; x < 4; ++x)
    dib.Pixel32(x, 0) = uint32_t(x + 1);
  // Source and target overlap. Copying left to right in place would spread the first pixel and
  // give 1, 1, 1, 1 instead of 1, 1, 2, 3.
  ASSERT_TRUE(BitBlt(dib.dc, 1, 0, 3, 1, dib.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(dib.Pixel32(1, 0), 1u);
  EXPECT_EQ(dib.Pixel32(2, 0), 2u);
  EXPECT_EQ(dib.Pixel32(3, 0), 3u);

  // Scrolls in every direction through a clip region with a hole in each row (column 3).
  for (POINT const shift : {POINT{1, 0}, POINT{2, 0}, POINT{-2, 0}, POINT{2, 1}, POINT{-1, -2}})
  {
    CDib area(6, 5, 32);
    auto original = [](int x, int y) { return uint32_t(0xFF000000u | unsigned(y * 16 + x)); };
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
        area.Pixel32(x, y) = original(x, y);
    HRGN const left = CreateRectRgn(0, 0, 3, 5);
    HRGN const right = CreateRectRgn(4, 0, 6, 5);
    CombineRgn(left, left, right, RGN_OR);
    SelectClipRgn(area.dc, left);
    ASSERT_TRUE(BitBlt(area.dc, shift.x, shift.y, 6, 5, area.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 6; ++x)
      {
        int const sx = x - shift.x;
        int const sy = y - shift.y;
        // The clip limits writing, not reading: with shift (1, 0), column 4 takes the original
        // column 3 although the hole itself is never written. Pixels whose source falls outside
        // the bitmap keep their value.
        bool const copied = x != 3 && sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
        EXPECT_EQ(area.Pixel32(x, y), copied ? original(sx, sy) : original(x, y))
            << "shift " << shift.x << "," << shift.y << " at " << x << "," << y;
      }
    DeleteObject(left);
    DeleteObject(right);
  }
}

TEST(GdiBlit, AlphaBlendCompositesPremultipliedSources)
{
  CDib source(2, 1, 32);
  CDib target(2, 1, 32);
  source.Pixel32(0, 0) = 0x80400000u; // half-transparent red, premultiplied
  source.Pixel32(1, 0) = 0x00000000u; // fully transparent
  target.Pixel32(0, 0) = 0xFF0000FFu;
  target.Pixel32(1, 0) = 0x40102030u;
  // A constant alpha of 255 leaves the source unscaled, so only its own alpha counts.
  BLENDFUNCTION const blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 2, 1, source.dc, 0, 0, 2, 1, blend));
  // d = s + (d * (255 - 128) + 127) / 255
  EXPECT_EQ(target.Pixel32(0, 0), 0xFF40007Fu);
  EXPECT_EQ(target.Pixel32(1, 0), 0x40102030u);

  // Constant alpha 51 scales the source first: 0x40 -> 13, alpha 128 -> 26.
  target.Pixel32(0, 0) = 0xFF0000FFu;
  BLENDFUNCTION const faded{AC_SRC_OVER, 0, 51, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, faded));
  // The rest of the target is weighted by 255 - 26 = 229, so blue becomes 0xE5, and alpha is 26 +
  // 229 = 255.
  EXPECT_EQ(target.Pixel32(0, 0), 0xFF0D00E5u);

  // Without per-pixel alpha the constant alone mixes: (0x40 * 51 + 0 * 204 + 127) / 255 = 13.
  target.Pixel32(0, 0) = 0xFF0000FFu;
  BLENDFUNCTION const constant{AC_SRC_OVER, 0, 51, 0};
  ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 1, 1, source.dc, 0, 0, 1, 1, constant));
  EXPECT_EQ(target.Pixel32(0, 0), 0xE60D00CCu); // alpha (128 * 51 + 255 * 204 + 127) / 255

  // Source columns 1 and 2 reach past the 2-pixel bitmap, and a zero width is refused as well;
  // both calls return FALSE.
  EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 2, 1, source.dc, 1, 0, 2, 1, blend));
  EXPECT_FALSE(AlphaBlend(target.dc, 0, 0, 0, 1, source.dc, 0, 0, 0, 1, blend));
}

TEST(GdiBlit, StretchBltSamplesNearestOrAveragesInHalftone)
{
  CDib source(4, 1, 32);
  CDib target(2, 1, 32);
  uint32_t const values[] = {0x00000010u, 0x00000020u, 0x00000030u, 0x00000050u};
  for (int x = 0; x < 4; ++x)
    source.Pixel32(x, 0) = values[x];
  ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 2, 1, source.dc, 0, 0, 4, 1, SRCCOPY));
  // Each target pixel spans two source pixels and takes the one at its centre: (0 + 0.5) * 2 = 1
  // and (1 + 0.5) * 2 = 3.
  EXPECT_EQ(target.Pixel32(0, 0), 0x20u);
  EXPECT_EQ(target.Pixel32(1, 0), 0x50u);
  // Returns the previous mode, here the default. HALFTONE then averages each pair: (0x10 + 0x20) /
  // 2 = 0x18 and (0x30 + 0x50) / 2 = 0x40.
  EXPECT_EQ(SetStretchBltMode(target.dc, HALFTONE), BLACKONWHITE);
  ASSERT_TRUE(StretchBlt(target.dc, 0, 0, 2, 1, source.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(target.Pixel32(0, 0), 0x18u);
  EXPECT_EQ(target.Pixel32(1, 0), 0x40u);
}

} // namespace
