// The stand-in's rule for alpha on 32-bit bitmaps (see Gdi.h): opaque writes are opaque,
// antialiased writes compose over the pixel.

#include "Platform/Win32/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A 32-bit DIB filled with one value, selected into a memory DC.
class CLayer
{
public:
  // A positive height makes the DIB bottom-up. Each pixel is a 0xAARRGGBB word, and the bitmap
  // owns the memory behind m_bits.
  CLayer(LONG width, LONG height, uint32_t fill) : m_width(width), m_height(height)
  {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    m_bits = static_cast<uint32_t*>(bits);
    for (LONG i = 0; i < width * height; ++i)
      m_bits[i] = fill;
    dc = CreateCompatibleDC(nullptr);
    m_previous = SelectObject(dc, bitmap);
  }
  ~CLayer()
  {
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first. The pixel memory goes with the bitmap.
    SelectObject(dc, m_previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  // Row 0 is the top one and is stored last: in a 6 by 2 layer At(0, 1) reads m_bits[0] and At(0,
  // 0) reads m_bits[6]. Coordinates are not checked.
  uint32_t At(int x, int y) const { return m_bits[(m_height - 1 - y) * m_width + x]; }

  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;

private:
  LONG m_width;
  LONG m_height;
  uint32_t* m_bits = nullptr;
  HGDIOBJ m_previous = nullptr;
};

int Channel(uint32_t pixel, int shift)
{
  return int(pixel >> shift & 0xFF);
}

} // namespace

TEST(GdiAlpha, OpaqueDrawingShownThroughAnAlphaBlendMixesInsteadOfAdding)
{
  CLayer layer(4, 1, 0x00000000);
  HBRUSH const red = CreateSolidBrush(0x000000FF);
  RECT const rect{0, 0, 4, 1};
  FillRect(layer.dc, &rect, red);
  DeleteObject(red);
  EXPECT_EQ(layer.At(0, 0), 0xFFFF0000u);

  CLayer target(4, 1, 0xFF0000FF); // opaque blue
  // The source alpha 255 times the constant 128 gives a weight of 128: red becomes 128 and blue
  // 255 * 127 / 255 = 127. Had FillRect left alpha at 0, the blend would keep all the blue and add
  // red to it.
  BLENDFUNCTION const half{AC_SRC_OVER, 0, 128, AC_SRC_ALPHA};
  ASSERT_TRUE(AlphaBlend(target.dc, 0, 0, 4, 1, layer.dc, 0, 0, 4, 1, half));
  uint32_t const mixed = target.At(0, 0);
  EXPECT_NEAR(Channel(mixed, 16), 128, 1);
  EXPECT_NEAR(Channel(mixed, 0), 127, 1) << "blue is halved, not kept under the red";
  EXPECT_EQ(Channel(mixed, 24), 255);
}

TEST(GdiAlpha, EveryOpaqueWriteStoresFullAlpha)
{
  CLayer layer(6, 2, 0x00000000);
  SetPixel(layer.dc, 0, 0, 0x00010203);
  LOGPEN const grey{PS_SOLID, POINT{1, 0}, 0x00404040};
  HPEN const pen = CreatePenIndirect(&grey);
  HGDIOBJ const previousPen = SelectObject(layer.dc, pen);
  // LineTo leaves out its end point, so this paints columns 1 and 2; column 3 is written by the
  // BitBlt below.
  MoveToEx(layer.dc, 1, 0, nullptr);
  LineTo(layer.dc, 3, 0);
  SelectObject(layer.dc, previousPen);
  DeleteObject(pen);

  // A copy from a bitmap without alpha.
  BITMAPINFO info{};
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP const rgb = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Two 24-bit pixels take 6 bytes; the other 2 of the 8-byte row are padding.
  std::memset(bits, 0x80, 6);
  HDC const source = CreateCompatibleDC(nullptr);
  HGDIOBJ const previous = SelectObject(source, rgb);
  // Covers columns 3 and 4, so column 5 stays the untouched pixel checked at the end.
  BitBlt(layer.dc, 3, 0, 2, 1, source, 0, 0, SRCCOPY);
  StretchBlt(layer.dc, 0, 1, 4, 1, source, 0, 0, 2, 1, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
  DeleteObject(rgb);

  EXPECT_EQ(layer.At(0, 0), 0xFF030201u); // COLORREF is red in the low byte
  EXPECT_EQ(layer.At(1, 0), 0xFF404040u);
  EXPECT_EQ(layer.At(3, 0), 0xFF808080u);
  EXPECT_EQ(layer.At(0, 1), 0xFF808080u);
  EXPECT_EQ(layer.At(5, 0), 0u) << "untouched";
}

TEST(GdiAlpha, GlyphEdgesComposeOverThePixel)
{
  CLayer clear(80, 24, 0x00000000);
  CLayer opaque(80, 24, 0xFF000000);
  for (CLayer* layer : {&clear, &opaque})
  {
    // In the default OPAQUE mode the text background would be filled too, and the clear layer
    // would no longer hold bare coverage.
    SetBkMode(layer->dc, TRANSPARENT);
    SetTextColor(layer->dc, 0x00FFFFFF);
    TextOutA(layer->dc, 2, 2, "Edges", 5);
  }
  // Counts partly covered pixels. Without it the comparisons below would also hold if no text were
  // drawn at all.
  int partial = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 80; ++x)
    {
      uint32_t const p = clear.At(x, y);
      // White over transparent black: premultiplied, alpha = coverage.
      EXPECT_EQ(Channel(p, 24), Channel(p, 16)) << x << "," << y;
      EXPECT_EQ(Channel(p, 16), Channel(p, 0));
      partial += Channel(p, 24) > 0 && Channel(p, 24) < 255;
      // The same text over opaque black stays opaque, with the same colour.
      EXPECT_EQ(opaque.At(x, y), 0xFF000000u | (p & 0xFFFFFF)) << x << "," << y;
    }
  EXPECT_GT(partial, 10) << "the font is antialiased";
}
