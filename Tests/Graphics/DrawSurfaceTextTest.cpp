/*
 * Checks text measuring and drawing on surfaces, with attention to the alpha that text leaves in
 * 32-bit pixels. A canvas fills a DIB with one value, a test selects a font and draws through the
 * canvas's surface, and the bounding box of changed pixels is compared with the measured extent.
 * Expectations mostly compare one measurement with another, because glyph sizes depend on the
 * installed font. A font has to be selected before measuring or drawing for the two to agree.
 */
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Font.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;

namespace {

// The escapement is an angle in degrees: the rotation test passes 90 to get upright text.
CFont DejaVu(int32_t height, float escapement = 0.0f)
{
  CFont font;
  font.SetFaceName("DejaVu Sans");
  font.SetHeight(height);
  font.SetEscapement(escapement);
  return font;
}

// A 32-bit DIB of one pixel value with a surface drawing into it.
class CTextCanvas
{
public:
  // Fills the pixels directly in memory rather than by drawing, so the starting alpha is exactly
  // what the test asks for.
  CTextCanvas(int width, int height, uint32_t fill)
    : m_bitmap(32, C2DPoint(width, height)),
      surface(m_bitmap.CreateDrawSurface(nullptr)),
      m_width(width),
      m_height(height)
  {
    auto* bits = static_cast<uint32_t*>(m_bitmap.GetBits());
    std::fill(bits, bits + width * height, fill);
  }
  // Rows are bottom-up and unpadded at 32 bits; x and y must lie inside the canvas.
  uint32_t Pixel(int x, int y) const
  {
    return static_cast<uint32_t const*>(m_bitmap.GetConstBits())[(m_height - 1 - y) * m_width + x];
  }
  // Bounding box of the pixels that differ from the fill.
  C2DRectangle Ink(uint32_t fill) const
  {
    // The box starts inverted, with left at the full width and right at 0. If no pixel differs it
    // stays that way, and the test at the end returns an empty rectangle.
    int left = m_width, top = m_height, right = 0, bottom = 0;
    for (int y = 0; y < m_height; ++y)
      for (int x = 0; x < m_width; ++x)
        if (Pixel(x, y) != fill)
        {
          left = std::min(left, x);
          top = std::min(top, y);
          // Right and bottom are exclusive, so a single pixel at (5, 4) gives the box (5, 4, 1,
          // 1).
          right = std::max(right, x + 1);
          bottom = std::max(bottom, y + 1);
        }
    return right > left ? C2DRectangle(left, top, right - left, bottom - top) : C2DRectangle();
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }

private:
  CDIBBitmap m_bitmap;

public:
  // Declared after m_bitmap although that splits the private part: the surface is built from the
  // bitmap and must be destroyed before it.
  std::unique_ptr<IDrawSurface> surface;

private:
  int m_width, m_height;
};

TEST(DrawSurfaceText, ExtentsFollowTheSelectedFont)
{
  CTextCanvas canvas(4, 4, 0);
  IDrawSurface& surface = *canvas.surface;
  CFont font = DejaVu(-16);
  surface.SelectFont(font);
  SIZE size{};
  // Asks GDI directly, on the same DC and so with the same font, to have an independent value to
  // compare with. The 8 is the length of the string.
  GetTextExtentPoint32A(surface.GetDC(), "Wavelorn", 8, &size);
  EXPECT_EQ(surface.GetTextExtent("Wavelorn"), C2DPoint(size.cx, size.cy));
  EXPECT_EQ(surface.GetTextExtent(nullptr), C2DPoint(0, 0));

  CTextFormat single;
  // The default format is a single line, for which the limit of 10 does not apply: the full extent
  // comes back.
  EXPECT_EQ(surface.GetTextExtentInRect("a few words here", single, 10), surface.GetTextExtent("a few words here"));
  CTextFormat wrapped{CTextFormat::kWordBreak, Zentu::Core::Align::kTop, Zentu::Core::Align::kLeft};
  C2DPoint const block = surface.GetTextExtentInRect("a few words here to wrap", wrapped, 50);
  EXPECT_LE(block.x, 50);
  // size.cy is the height of one line, so a greater height proves that the text was wrapped.
  EXPECT_GT(block.y, size.cy);
  C2DPoint const wide = surface.GetTextExtentInRect("Extraordinarily", wrapped, 50);
  EXPECT_EQ(wide, surface.GetTextExtent("Extraordinarily")); // one word wider than the limit
  EXPECT_EQ(surface.GetTextExtentInRect(nullptr, wrapped, 50), C2DPoint(0, 0));
}

TEST(DrawSurfaceText, RestoreStateBringsBackFontAndColour)
{
  CTextCanvas canvas(4, 4, 0);
  IDrawSurface& surface = *canvas.surface;
  HDC const dc = surface.GetDC();
  HGDIOBJ const before = GetCurrentObject(dc, OBJ_FONT);
  surface.SetColor(CRGBColor(1, 2, 3));
  CFont font = DejaVu(-20);
  surface.SaveState();
  // SelectFont hands back the handle of the font that was selected before, as SelectObject does.
  EXPECT_EQ(surface.SelectFont(font), before);
  surface.SetColor(CRGBColor(200, 100, 50));
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font.GetHandle());
  surface.RestoreState();
  EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), before);
  EXPECT_EQ(GetTextColor(dc), CRGBColor(1, 2, 3).ToGDIColor());
}

TEST(DrawSurfaceText, RotatedFontSwapsTheExtentAndStartsBelowTheTop)
{
  CTextCanvas canvas(80, 140, 0);
  IDrawSurface& surface = *canvas.surface;
  CFont flat = DejaVu(-16);
  surface.SelectFont(flat);
  C2DPoint const plain = surface.GetTextExtent("Rotate me");
  CFont turned = DejaVu(-16, 90.0f);
  surface.SelectFont(turned);
  // At 90 degrees the line runs vertically, so its length becomes the height and its line height
  // the width.
  EXPECT_EQ(surface.GetTextExtent("Rotate me"), C2DPoint(plain.y, plain.x));
  EXPECT_EQ(surface.GetTextExtentInRect("Rotate me", CTextFormat{0, {}, {}}, 5), C2DPoint(plain.y, plain.x));

  // A plain GDI surface over the same DIB keeps the test on the GDI path.
  CDrawSurface gdi(surface.GetDC());
  gdi.SetTransparentBackground(true);
  gdi.SetColor(CRGBColor(255, 255, 255));
  gdi.DrawTextInRect("Rotate me", C2DRectangle(10, 10, 60, 120), CTextFormat());
  gdi.DetachDC();
  C2DRectangle const ink = canvas.Ink(0);
  EXPECT_GE(ink.x, 10);
  // The turned text occupies a cell plain.y wide and plain.x high from (10, 10), and its ink must
  // stay inside.
  EXPECT_LE(ink.x + ink.width, 10 + plain.y);
  EXPECT_GE(ink.y, 10);
  EXPECT_LE(ink.y + ink.height, 10 + plain.x);
  // Ink taller than half the text's length shows that the line really runs vertically, which the
  // limits above alone would not.
  EXPECT_GT(ink.height, plain.x / 2);
}

TEST(DrawSurfaceText, TextOnTransparent32BitPixelsGetsCoverageAlpha)
{
  CTextCanvas canvas(100, 30, 0x00000000);
  IDrawSurface& surface = *canvas.surface;
  CFont font = DejaVu(-16);
  surface.SelectFont(font);
  surface.SetTransparentBackground(true);
  surface.SetColor(CRGBColor(255, 255, 255));
  C2DPoint const extent = surface.GetTextExtent("Alpha");
  surface.DrawText("Alpha", C2DPoint(5, 4));
  C2DRectangle const ink = canvas.Ink(0);
  // Stops here if nothing was drawn, as the limits below would hold for an empty box too.
  ASSERT_GT(ink.width, 0);
  EXPECT_GE(ink.x, 5);
  EXPECT_GE(ink.y, 4);
  EXPECT_LE(ink.x + ink.width, 5 + extent.x);
  EXPECT_LE(ink.y + ink.height, 4 + extent.y);
  int opaque = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
    {
      uint32_t const p = canvas.Pixel(x, y);
      // With white text, each premultiplied channel equals the coverage: a half-covered pixel is
      // 0x80808080, while an uncovered one stays 0.
      unsigned const a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // White text over transparent black: premultiplied, alpha = coverage = grey.
      EXPECT_EQ(a, r) << x << "," << y;
      EXPECT_EQ(r, g);
      EXPECT_EQ(g, b);
      opaque += a == 255;
    }
  // Solid strokes must reach full alpha. Blank or uniformly faint output would pass the equality
  // checks but fail here.
  EXPECT_GT(opaque, 10);
}

TEST(DrawSurfaceText, AlphaStaysOpaqueOverOpaquePixelsAndTheClipHolds)
{
  CTextCanvas canvas(100, 30, 0xFFFFFFFF);
  IDrawSurface& surface = *canvas.surface;
  CFont font = DejaVu(-16);
  surface.SelectFont(font);
  surface.SetTransparentBackground(true);
  surface.SetColor(CRGBColor(0, 0, 0));
  surface.OffsetOrigin(C2DPoint(3, 2));
  surface.IntersectClip(C2DRectangle(0, 0, 20, 30));
  CTextFormat format;
  surface.DrawTextInRect("Opaque text", C2DRectangle(2, 2, 90, 20), format);
  C2DRectangle const ink = canvas.Ink(0xFFFFFFFF);
  ASSERT_GT(ink.width, 0);
  // The rectangle starts at logical 2 and the origin adds 3.
  EXPECT_GE(ink.x, 5);
  EXPECT_LE(ink.x + ink.width, 23); // clip right edge 20 + origin 3
  // Over an opaque pixel, coverage plus the remaining share of 255 is again 255, so alpha must be
  // 0xFF under the glyphs, at their edges and everywhere else.
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x)
      EXPECT_EQ(canvas.Pixel(x, y) >> 24, 0xFFu) << x << "," << y;
}

TEST(DrawSurfaceText, OpaqueTextOn32BitPixelsFillsItsCellWithTheBackgroundColour)
{
  CTextCanvas canvas(100, 30, 0x00000000);
  IDrawSurface& surface = *canvas.surface;
  CFont font = DejaVu(-16);
  surface.SelectFont(font);
  surface.SetTransparentBackground(false);
  surface.SetBackgroundColor(CRGBColor(0, 0, 200));
  surface.SetColor(CRGBColor(255, 255, 255));
  C2DPoint const extent = surface.GetTextExtent("Cell");
  surface.DrawText("Cell", C2DPoint(2, 3));
  // In opaque mode the background is painted over the whole cell, so the changed area equals the
  // measured extent exactly, not just the outline of the letters.
  EXPECT_EQ(canvas.Ink(0), C2DRectangle(2, 3, extent.x, extent.y));
  // The bottom left corner of the cell is clear of ink, as none of these letters descends below
  // the baseline. 200 is 0xC8.
  EXPECT_EQ(canvas.Pixel(2, 3 + extent.y - 1), 0xFF0000C8u); // background, opaque
}

TEST(DrawSurfaceText, MeasureTextUsesTheGivenOrTheStockFont)
{
  CFont font = DejaVu(-22);
  CTextFormat format;
  CTextCanvas canvas(4, 4, 0);
  canvas.surface->SelectFont(font);
  // MeasureText needs no surface from the caller; given a font, it must agree with a surface that
  // has that font selected.
  EXPECT_EQ(MeasureText("Measure", format, 0, &font), canvas.surface->GetTextExtent("Measure"));
  // A new memory DC has the stock font selected, which is what a null font must fall back to. The
  // surface takes over the DC and deletes it.
  CDrawSurface stock(CreateCompatibleDC(nullptr));
  EXPECT_EQ(MeasureText("Measure", format, 0, nullptr), stock.GetTextExtent("Measure"));
  EXPECT_EQ(MeasureText(nullptr, format, 0, &font), C2DPoint(0, 0));
}

TEST(DrawSurfaceText, NullDCAndNullTextDrawNothing)
{
  CDrawSurface surface(nullptr);
  CFont font = DejaVu(-12);
  surface.SelectFont(font);
  surface.DrawText("x", C2DPoint(0, 0));
  surface.DrawTextInRect("x", C2DRectangle(0, 0, 10, 10), CTextFormat());
  EXPECT_EQ(surface.GetTextExtent("x"), C2DPoint(0, 0));
  // Without a DC nothing can be measured, so the extent is zero even for real text.
  EXPECT_EQ(surface.GetTextExtentInRect("x", CTextFormat{0, {}, {}}, 10), C2DPoint(0, 0));

  CTextCanvas canvas(10, 10, 0);
  canvas.surface->DrawText(nullptr, C2DPoint(0, 0));
  canvas.surface->DrawTextInRect(nullptr, C2DRectangle(0, 0, 10, 10), CTextFormat());
  canvas.surface->DrawText("far", C2DPoint(50, 50)); // outside the bitmap
  EXPECT_EQ(canvas.Ink(0), C2DRectangle());
}

} // namespace

TEST(DrawSurfaceText, TextStartingLeftOfOrAboveTheBitmapDrawsOnlyItsVisiblePart)
{
  // The same text on a small bitmap, starting outside it, and on a larger one that shows it
  // whole: the small one must hold exactly the overlapping part.
  CTextCanvas small(40, 12, 0x00000000);
  CTextCanvas large(60, 32, 0x00000000);
  CFont font = DejaVu(-16);
  for (IDrawSurface* surface : {small.surface.get(), large.surface.get()})
  {
    surface->SelectFont(font);
    surface->SetTransparentBackground(true);
    surface->SetColor(CRGBColor(255, 255, 255));
  }
  // Both positions differ from those on the large canvas by 10 in x and y (3 - 10 = -7, 5 - 10 =
  // -5), so small pixel (x, y) must match large pixel (x + 10, y + 10).
  small.surface->DrawText("Wavy", C2DPoint(-7, -5));
  large.surface->DrawText("Wavy", C2DPoint(3, 5));
  // Drawn over the first text on both canvases, so the repeated blending must also come out the
  // same on each.
  large.surface->DrawTextInRect("Wavy", C2DRectangle(3, 5, 40, 20), CTextFormat());
  small.surface->DrawTextInRect("Wavy", C2DRectangle(-7, -5, 40, 20), CTextFormat());
  int inked = 0;
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x)
    {
      EXPECT_EQ(small.Pixel(x, y), large.Pixel(x + 10, y + 10)) << x << "," << y;
      inked += small.Pixel(x, y) != 0;
    }
  // Two blank canvases would match as well, so some ink is required.
  EXPECT_GT(inked, 10);

  // Far outside on any side: nothing is drawn (and no scratch of that size is made).
  for (C2DPoint const at :
       {C2DPoint(-2000000000, 0), C2DPoint(0, -2000000000), C2DPoint(2000000000, 0), C2DPoint(0, 2000000000)})
    small.surface->DrawText("Wavy", at);
  // The origin puts the huge rectangle's right and bottom edges at exactly 0, just outside the
  // bitmap, while its text starts two billion pixels away.
  small.surface->OffsetOrigin(C2DPoint(-2000000000, -2000000000));
  small.surface->DrawTextInRect("Wavy", C2DRectangle(0, 0, 2000000000, 2000000000), CTextFormat());
  // The large canvas has not been touched since the first comparison, so equality means that none
  // of the far-away calls changed a pixel.
  for (int y = 0; y < small.Height(); ++y)
    for (int x = 0; x < small.Width(); ++x)
      ASSERT_EQ(small.Pixel(x, y), large.Pixel(x + 10, y + 10));
}
