/*
 * Exercises the general drawing surface interface: fills, origin and clip, saved state, bitmap
 * copies, blends and stretches, plus who owns the DC. Most tests draw through the surface of a
 * cleared 12 x 8 32-bit DIB and read the result from its memory, placing source pixels there by
 * hand so that alpha is under control. Tests without the fixture build surfaces on a null DC, a
 * device bitmap or bare memory DCs, where no pixel memory is exposed or only handles matter.
 */
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/PixelAccess.h"

#include <gtest/gtest.h>

#include <memory>

using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;

namespace {

// Works only for 32-bit bitmaps, whose rows have no padding. Rows are bottom-up: in the 12 x 8
// bitmap, (5, 4) is element (8 - 1 - 4) * 12 + 5 = 41.
uint32_t Pixel(IBitmap const& bitmap, int x, int y)
{
  C2DPoint const size = bitmap.GetSize();
  return static_cast<uint32_t const*>(bitmap.GetConstBits())[(size.y - 1 - y) * size.x + x];
}

// Writes the raw value, alpha included, with the same flipped rows as Pixel. The position is not
// checked against the size.
void SetPixel32(IBitmap& bitmap, int x, int y, uint32_t value)
{
  C2DPoint const size = bitmap.GetSize();
  static_cast<uint32_t*>(bitmap.GetBits())[(size.y - 1 - y) * size.x + x] = value;
}

class Surface : public ::testing::Test
{
protected:
  // Width and height differ, so mixing them up in an address or a clip shows in the results.
  Surface() : m_bitmap(32, C2DPoint(12, 8)), m_surface(m_bitmap.CreateDrawSurface(nullptr)) {}

  CDIBBitmap m_bitmap;
  std::unique_ptr<IDrawSurface> m_surface;
};

TEST_F(Surface, FillRectangleCoversTheExclusiveRectangleOnceABrushIsSet)
{
  m_surface->FillRectangle(C2DRectangle(0, 0, 10, 5)); // no brush yet
  EXPECT_EQ(Pixel(m_bitmap, 0, 0), 0u);
  m_surface->SetBackgroundColor(CRGBColor(0x10, 0x20, 0x30));
  m_surface->FillRectangle(C2DRectangle(0, 0, 10, 5));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 12; ++x)
      EXPECT_EQ(Pixel(m_bitmap, x, y), x < 10 && y < 5 ? 0xFF102030u : 0u) << x << "," << y;
  // White differs from both the fill and the cleared pixels, so a wrongly drawn empty rectangle
  // would be visible.
  m_surface->SetBackgroundColor(CRGBColor(0xFF, 0xFF, 0xFF));
  m_surface->FillRectangle(C2DRectangle(11, 7, 0, 1));
  // If the negative size were turned round instead of treated as empty, it would cover columns 8
  // to 10 and rows 4 to 6; the check of (9, 5) below rules that out.
  m_surface->FillRectangle(C2DRectangle(11, 7, -3, -3));
  EXPECT_EQ(Pixel(m_bitmap, 11, 7), 0u);
  EXPECT_EQ(Pixel(m_bitmap, 9, 5), 0u);
}

TEST_F(Surface, OriginIsCumulativeAndClipIntersects)
{
  EXPECT_EQ(m_surface->GetClipRectangle(), C2DRectangle(0, 0, 12, 8));
  m_surface->OffsetOrigin(C2DPoint(5, 5));
  m_surface->OffsetOrigin(C2DPoint(5, 5));
  EXPECT_EQ(m_surface->GetOrigin(), C2DPoint(10, 10));
  // The clip is reported in logical coordinates, so moving the origin by 10 moves the unchanged
  // bitmap area to -10.
  EXPECT_EQ(m_surface->GetClipRectangle(), C2DRectangle(-10, -10, 12, 8));
  m_surface->OffsetOrigin(C2DPoint(-9, -9));
  m_surface->IntersectClip(C2DRectangle(2, 1, 20, 3));
  // The origin is now (1, 1), so the bitmap's right edge is at logical 11. The requested span 2 to
  // 22 is cut there, leaving a width of 9.
  EXPECT_EQ(m_surface->GetClipRectangle(), C2DRectangle(2, 1, 9, 3));
  m_surface->IntersectClip(C2DRectangle(0, 0, 4, 4));
  // Columns 2 to 11 meet 0 to 4 and rows 1 to 4 meet 0 to 4, which leaves 2 x 3 pixels at (2, 1).
  EXPECT_EQ(m_surface->GetClipRectangle(), C2DRectangle(2, 1, 2, 3));
}

TEST_F(Surface, RestoreStateBringsBackOriginClipColoursAndPen)
{
  HDC const dc = m_surface->GetDC();
  m_surface->SetColor(CRGBColor(255, 0, 0));
  // The handle is kept to show that RestoreState selects this very pen again, not merely one of
  // the same colour.
  HGDIOBJ const redPen = GetCurrentObject(dc, OBJ_PEN);
  m_surface->SaveState();
  m_surface->SetColor(CRGBColor(0, 0, 255));
  m_surface->SetTransparentBackground(true);
  m_surface->OffsetOrigin(C2DPoint(3, 3));
  m_surface->IntersectClip(C2DRectangle(0, 0, 1, 1));
  // A COLORREF keeps red in the low byte, so blue reads 0x00FF0000 and red reads 0x000000FF.
  EXPECT_EQ(GetTextColor(dc), 0x00FF0000u);
  m_surface->RestoreState();
  EXPECT_EQ(GetTextColor(dc), 0x000000FFu);
  EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), redPen);
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(m_surface->GetOrigin(), C2DPoint(0, 0));
  EXPECT_EQ(m_surface->GetClipRectangle(), C2DRectangle(0, 0, 12, 8));
  m_surface->RestoreState(); // unbalanced: nothing happens
  EXPECT_EQ(GetTextColor(dc), 0x000000FFu);
}

TEST_F(Surface, DrawBitmapPartCopiesPixelsWithTheirAlpha)
{
  CDIBBitmap source(32, C2DPoint(4, 4));
  SetPixel32(source, 1, 2, 0x80402010u);
  SetPixel32(source, 2, 2, 0x00000000u);
  SetPixel32(m_bitmap, 6, 4, 0xFFFFFFFFu);
  m_surface->OffsetOrigin(C2DPoint(1, 0));
  // Takes source pixels (1, 2) and (2, 2) to logical (4, 4), which the origin turns into (5, 4)
  // and (6, 4).
  m_surface->DrawBitmapPart(source, C2DPoint(1, 2), C2DPoint(4, 4), C2DPoint(2, 1));
  EXPECT_EQ(Pixel(m_bitmap, 5, 4), 0x80402010u);
  // The white pixel placed here is overwritten by a fully transparent one: the part is copied, not
  // blended.
  EXPECT_EQ(Pixel(m_bitmap, 6, 4), 0u);
  EXPECT_EQ(Pixel(m_bitmap, 7, 4), 0u);
}

TEST_F(Surface, AlphaBlendBitmapPartUsesPremultipliedAlphaOf32BitSources)
{
  CDIBBitmap source(32, C2DPoint(2, 1));
  SetPixel32(source, 0, 0, 0x80400000u); // red at half coverage, premultiplied
  SetPixel32(source, 1, 0, 0xFF00FF00u);
  SetPixel32(m_bitmap, 0, 0, 0xFF0000FFu);
  SetPixel32(m_bitmap, 1, 0, 0xFF0000FFu);
  m_surface->AlphaBlendBitmapPart(source, C2DPoint(0, 0), C2DPoint(0, 0), C2DPoint(2, 1), 255);
  // Alpha comes out as 0x80 + 0xFF * 127 / 255 = 0xFF, so an opaque target stays opaque.
  EXPECT_EQ(Pixel(m_bitmap, 0, 0), 0xFF40007Fu); // 0x40 + 0 ; 0xFF * 127 / 255
  EXPECT_EQ(Pixel(m_bitmap, 1, 0), 0xFF00FF00u);

  // A 24-bit source blends by the opacity alone.
  CDIBBitmap opaque(24, C2DPoint(1, 1));
  std::unique_ptr<IRGBPixelAccess> access(opaque.CreatePixelAccess());
  access->SetPixel(C2DPoint(0, 0), CRGBColor(255, 255, 255));
  SetPixel32(m_bitmap, 2, 0, 0xFF000000u);
  m_surface->AlphaBlendBitmapPart(opaque, C2DPoint(0, 0), C2DPoint(2, 0), C2DPoint(1, 1), 51);
  // Opacity 51 is a fifth of 255, so white over black gives 51, or 0x33, in each channel.
  EXPECT_EQ(Pixel(m_bitmap, 2, 0), 0xFF333333u);
}

TEST_F(Surface, StretchBitmapPartScalesAndKeepsTheStretchMode)
{
  CDIBBitmap source(32, C2DPoint(2, 1));
  SetPixel32(source, 0, 0, 0xFF0000FFu);
  SetPixel32(source, 1, 0, 0xFFFF0000u);
  // Sets a known mode first, so the check after the call proves that stretching leaves the DC's
  // own mode as it found it.
  SetStretchBltMode(m_surface->GetDC(), COLORONCOLOR);
  m_surface->StretchBitmapPart(source, C2DRectangle(0, 0, 2, 1), C2DRectangle(0, 0, 4, 2));
  EXPECT_EQ(GetStretchBltMode(m_surface->GetDC()), COLORONCOLOR);
  // Doubled in both directions, each source pixel becomes a 2 x 2 block: columns 0 and 1 blue, 2
  // and 3 red, with column 4 untouched.
  EXPECT_EQ(Pixel(m_bitmap, 0, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel(m_bitmap, 1, 1), 0xFF0000FFu);
  EXPECT_EQ(Pixel(m_bitmap, 2, 0), 0xFFFF0000u);
  EXPECT_EQ(Pixel(m_bitmap, 3, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(m_bitmap, 4, 0), 0u);
}

TEST_F(Surface, BlitFromSurfaceCopiesBetweenLogicalPositions)
{
  CDIBBitmap other(32, C2DPoint(3, 3));
  std::unique_ptr<IDrawSurface> source(other.CreateDrawSurface(m_surface.get()));
  source->SetColor(CRGBColor(9, 8, 7));
  source->DrawPoint(C2DPoint(2, 2));
  // The point was drawn at (2, 2) before this shift. Afterwards logical (1, 1) names the same
  // pixel, so the blit finds it only if it honours the source's origin.
  source->OffsetOrigin(C2DPoint(1, 1));
  m_surface->BlitFromSurface(*source, C2DPoint(1, 1), C2DPoint(5, 6), C2DPoint(1, 1));
  EXPECT_EQ(Pixel(m_bitmap, 5, 6), 0xFF090807u);
}

TEST_F(Surface, EmptyBitmapsDrawNothing)
{
  // With a size of 0 x 0 there is no pixel to read, yet the calls below ask for areas larger than
  // that.
  CDIBBitmap empty(32, C2DPoint(0, 0));
  m_surface->DrawBitmapPart(empty, C2DPoint(0, 0), C2DPoint(0, 0), C2DPoint(4, 4));
  m_surface->AlphaBlendBitmapPart(empty, C2DPoint(0, 0), C2DPoint(0, 0), C2DPoint(4, 4), 255);
  m_surface->StretchBitmapPart(empty, C2DRectangle(0, 0, 1, 1), C2DRectangle(0, 0, 4, 4));
  EXPECT_EQ(Pixel(m_bitmap, 0, 0), 0u);
}

TEST(DrawSurface, NullDCDrawsNothingAndReportsNothing)
{
  CDrawSurface surface(nullptr);
  CDIBBitmap bitmap(32, C2DPoint(2, 2));
  surface.SetColor(CRGBColor(1, 2, 3));
  surface.DrawLine(C2DPoint(0, 0), C2DPoint(5, 5));
  surface.SetBackgroundColor(CRGBColor(1, 1, 1));
  surface.FillRectangle(C2DRectangle(0, 0, 5, 5));
  surface.DrawBitmapPart(bitmap, C2DPoint(0, 0), C2DPoint(0, 0), C2DPoint(2, 2));
  surface.SaveState();
  surface.RestoreState();
  EXPECT_EQ(surface.GetOrigin(), C2DPoint(0, 0));
  EXPECT_EQ(surface.GetClipRectangle(), C2DRectangle());
  EXPECT_EQ(surface.GetBitmap(), nullptr);
  EXPECT_EQ(GetOrCreateDrawSurface(nullptr), nullptr);
}

TEST(DrawSurface, DeviceBitmapsGetAPlainGDISurface)
{
  HDC const dc = CreateCompatibleDC(nullptr);
  HBITMAP const device = CreateCompatibleBitmap(nullptr, 4, 4);
  HGDIOBJ const previous = SelectObject(dc, device);
  // CreateDrawSurface yields nothing for a device bitmap, which has no directly reachable pixels;
  // GetOrCreateDrawSurface falls back to a surface that draws through GDI.
  EXPECT_EQ(CreateDrawSurface(dc), nullptr);
  std::unique_ptr<IDrawSurface> surface(GetOrCreateDrawSurface(dc));
  ASSERT_NE(surface, nullptr);
  EXPECT_EQ(surface->GetBitmap(), nullptr);
  surface->SetBackgroundColor(CRGBColor(0, 0, 0xFF));
  surface->FillRectangle(C2DRectangle(1, 1, 1, 1));
  EXPECT_EQ(GetPixel(dc, 1, 1), 0x00FF0000u);
  // Deselected while the DC is still at hand, because DeleteObject fails on a bitmap that is
  // selected.
  SelectObject(dc, previous);
  // After detaching, the surface no longer owns the DC: destroying it leaves the handle valid, and
  // the test has to delete it.
  HDC const detached = dynamic_cast<IAdaptedDrawSurface&>(*surface).DetachDC();
  surface.reset();
  EXPECT_EQ(GetObjectType(detached), OBJ_MEMDC);
  DeleteDC(detached);
  DeleteObject(device);
}

TEST(DrawSurface, AttachDCDeletesTheMemoryDCItHeld)
{
  HDC const first = CreateCompatibleDC(nullptr);
  HDC const second = CreateCompatibleDC(nullptr);
  CDrawSurface surface(first);
  surface.SetColor(CRGBColor(4, 5, 6)); // makes a pen that must go with the DC
  surface.AttachDC(second);
  // GetObjectType returns 0 for a handle that no longer exists. The second DC is left to the
  // surface, which still holds it.
  EXPECT_EQ(GetObjectType(first), 0u);
  EXPECT_EQ(surface.GetDC(), second);
}

TEST(DrawSurface, TextFormatFlags)
{
  struct Case
  {
    CTextFormat format;
    UINT flags;
  };
  using namespace Zentu::Core::Align;
  // DT_TOP and DT_LEFT are 0, so the first case yields the single-line flag alone. In the last
  // one, 0x3 sets both the single-line and the word-break bit, and 0x80 adds no flag.
  Case const cases[] = {
      {{CTextFormat::kSingleLine, kTop, kLeft}, DT_SINGLELINE},
      {{CTextFormat::kWordBreak, kVCenter, kCenter}, DT_WORDBREAK | DT_VCENTER | DT_CENTER},
      {{0x3 | 0x80, kBottom, kRight}, DT_SINGLELINE | DT_WORDBREAK | DT_BOTTOM | DT_RIGHT},
  };
  for (Case const& c : cases)
    EXPECT_EQ(TextFormatToDrawTextFlags(c.format), c.flags);
}

} // namespace
