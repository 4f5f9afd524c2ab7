#include "Zentu/Graphics/DIBSurface.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>

using Zentu::Core::C2DFloatPoint;
using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;

namespace {

// A 32-bit DIB cleared to transparent black with a surface drawing into it.
class DIB32Surface : public ::testing::Test
{
protected:
  static constexpr int kSize = 10;

  DIB32Surface() : m_bitmap(32, C2DPoint(kSize, kSize)), m_surface(m_bitmap.CreateDrawSurface(nullptr)) {}

  uint32_t Pixel(int x, int y) const
  {
    return static_cast<uint32_t const*>(m_bitmap.GetConstBits())[(kSize - 1 - y) * kSize + x];
  }

  std::set<std::pair<int, int>> Painted() const
  {
    std::set<std::pair<int, int>> painted;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (Pixel(x, y))
          painted.insert({x, y});
    return painted;
  }

  CDIBBitmap m_bitmap;
  std::unique_ptr<IDrawSurface> m_surface;
};

TEST_F(DIB32Surface, IsMadeForTheDIBAndExposesIt)
{
  ASSERT_NE(m_surface, nullptr);
  EXPECT_NE(dynamic_cast<TDIBSurface<CDIB32BGRIterator>*>(m_surface.get()), nullptr);
  EXPECT_EQ(m_surface->GetBitmap()->GetHandle(), m_bitmap.GetHandle());
  EXPECT_EQ(m_surface->GetConstBitmap()->GetBitsPerPixel(), 32);
}

TEST_F(DIB32Surface, LinesIncludeBothEndsUnlikeGDI)
{
  m_surface->SetColor(CRGBColor(0x12, 0x34, 0x56));
  m_surface->DrawLine(C2DPoint(0, 0), C2DPoint(9, 0));
  for (int x = 0; x < kSize; ++x)
    EXPECT_EQ(Pixel(x, 0), 0xFF123456u) << x;

  // The same line through GDI on a device bitmap leaves out its last pixel.
  HDC const dc = CreateCompatibleDC(nullptr);
  HBITMAP const device = CreateCompatibleBitmap(nullptr, kSize, kSize);
  HGDIOBJ const previous = SelectObject(dc, device);
  std::unique_ptr<IDrawSurface> gdi(GetOrCreateDrawSurface(dc));
  ASSERT_EQ(gdi->GetBitmap(), nullptr);
  gdi->SetColor(CRGBColor(0x12, 0x34, 0x56));
  gdi->DrawLine(C2DPoint(0, 0), C2DPoint(9, 0));
  int drawn = 0;
  for (int x = 0; x < kSize; ++x)
    drawn += GetPixel(dc, x, 0) == 0x00563412u;
  EXPECT_EQ(drawn, 9);
  SelectObject(dc, previous);
  gdi.reset(); // deletes the DC
  DeleteObject(device);
}

TEST_F(DIB32Surface, SteepLinesFollowBresenham)
{
  m_surface->SetColor(CRGBColor(255, 255, 255));
  m_surface->DrawLine(C2DPoint(2, 5), C2DPoint(0, 0));
  std::set<std::pair<int, int>> const expected{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
  EXPECT_EQ(Painted(), expected);
}

TEST_F(DIB32Surface, PointsStayInsideTheBitmap)
{
  m_surface->SetColor(CRGBColor(1, 2, 3));
  C2DPoint const points[] = {C2DPoint(10, 0), C2DPoint(-1, 3), C2DPoint(9, 9)};
  m_surface->DrawPoints(points, 3);
  EXPECT_EQ(Painted(), (std::set<std::pair<int, int>>{{9, 9}}));
  EXPECT_EQ(Pixel(9, 9), 0xFF010203u);
}

TEST_F(DIB32Surface, OriginAndClipOfTheDCApply)
{
  m_surface->SetColor(CRGBColor(255, 0, 0));
  m_surface->OffsetOrigin(C2DPoint(2, 3));
  m_surface->DrawPoint(C2DPoint(0, 0));
  EXPECT_EQ(Painted(), (std::set<std::pair<int, int>>{{2, 3}}));

  m_surface->OffsetOrigin(C2DPoint(-2, -3));
  m_surface->SaveState();
  m_surface->IntersectClip(C2DRectangle(0, 0, 5, 5));
  m_surface->DrawLine(C2DPoint(-100, 1), C2DPoint(100, 1));
  for (int x = 0; x < kSize; ++x)
    EXPECT_EQ(Pixel(x, 1) != 0, x <= 4) << x;
  m_surface->RestoreState();
  m_surface->DrawLine(C2DPoint(0, 8), C2DPoint(100, 8));
  EXPECT_NE(Pixel(9, 8), 0u);
}

TEST_F(DIB32Surface, ClippedDiagonalKeepsItsSlope)
{
  m_surface->SetColor(CRGBColor(255, 255, 255));
  m_surface->DrawLine(C2DPoint(-5, -5), C2DPoint(20, 20));
  std::set<std::pair<int, int>> expected;
  for (int i = 0; i < kSize; ++i)
    expected.insert({i, i});
  EXPECT_EQ(Painted(), expected);
  // Far-away ends do not overflow.
  m_surface->DrawLine(C2DPoint(INT32_MIN, 0), C2DPoint(INT32_MAX, 0));
  EXPECT_NE(Pixel(5, 0), 0u);
}

TEST_F(DIB32Surface, SmoothPointBlendsPremultiplied)
{
  m_surface->SetColor(CRGBColor(255, 255, 255));
  m_surface->DrawSmoothPoint(C2DFloatPoint(5.5f, 5.5f));
  for (int y = 5; y <= 6; ++y)
    for (int x = 5; x <= 6; ++x)
      EXPECT_EQ(Pixel(x, y), 0x3F3E3E3Eu) << x << "," << y;
  EXPECT_EQ(Painted().size(), 4u);
}

TEST_F(DIB32Surface, SmoothLinePixelsNeverExceedTheirAlpha)
{
  m_surface->SetColor(CRGBColor(255, 200, 100));
  m_surface->DrawSmoothLine(C2DFloatPoint(0.3f, 1.2f), C2DFloatPoint(8.6f, 7.9f));
  ASSERT_GT(Painted().size(), 8u);
  for (auto const& p : Painted())
  {
    uint32_t const v = Pixel(p.first, p.second);
    uint32_t const alpha = v >> 24;
    EXPECT_GT(alpha, 0u);
    EXPECT_LE(v >> 16 & 0xFF, alpha);
    EXPECT_LE(v >> 8 & 0xFF, alpha);
    EXPECT_LE(v & 0xFF, alpha);
  }
}

TEST_F(DIB32Surface, RestoreStateBringsBackTheDrawingColour)
{
  m_surface->SetColor(CRGBColor(255, 0, 0));
  m_surface->SaveState();
  m_surface->SetColor(CRGBColor(0, 255, 0));
  m_surface->RestoreState();
  m_surface->DrawPoint(C2DPoint(0, 0));
  EXPECT_EQ(Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(DIB32Surface, DetachedSurfaceDrawsNothing)
{
  auto* adapted = dynamic_cast<IAdaptedDrawSurface*>(m_surface.get());
  ASSERT_NE(adapted, nullptr);
  HDC const dc = adapted->DetachDC();
  EXPECT_EQ(m_surface->GetDC(), nullptr);
  m_surface->SetColor(CRGBColor(255, 255, 255));
  m_surface->DrawLine(C2DPoint(0, 0), C2DPoint(9, 9));
  m_surface->DrawSmoothLine(C2DFloatPoint(0, 0), C2DFloatPoint(9, 9));
  m_surface->DrawPoint(C2DPoint(1, 1));
  EXPECT_TRUE(Painted().empty());
  m_surface.reset();
  EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC); // handed back, not deleted
  DeleteDC(dc);
}

TEST(DIBSurfaces, OtherDepthsWriteTheirPixelFormatWithPaddedRows)
{
  struct Case
  {
    int depth;
    int offset; // of pixel (2, 0) in a 3 x 2 DIB: the top row comes second
    std::vector<uint8_t> bytes;
  };
  Case const cases[] = {
      {24, 12 + 6, {0x56, 0x34, 0x12}},
      {16, 8 + 4, {0xCA, 0x08}}, // 0x12>>3=2, 0x34>>3=6, 0x56>>3=10: 2<<10 | 6<<5 | 10
      {8, 4 + 2, {0x34}},        // (0x12 + 2 * 0x34 + 0x56) >> 2
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(c.depth);
    CDIBBitmap bitmap(c.depth, C2DPoint(3, 2));
    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    ASSERT_NE(surface, nullptr);
    surface->SetColor(CRGBColor(0x12, 0x34, 0x56));
    surface->DrawPoint(C2DPoint(2, 0));
    auto const* memory = static_cast<uint8_t const*>(bitmap.GetConstBits());
    for (std::size_t i = 0; i < c.bytes.size(); ++i)
      EXPECT_EQ(memory[c.offset + int(i)], c.bytes[i]) << i;
  }
}

TEST(DIBSurfaces, EightBitSurfaceStoresGreyAndBlendsIt)
{
  CDIBBitmap bitmap(8, C2DPoint(4, 4));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  surface->SetColor(CRGBColor(255, 0, 0));
  surface->DrawLine(C2DPoint(0, 0), C2DPoint(3, 0));
  auto const* memory = static_cast<uint8_t const*>(bitmap.GetConstBits());
  EXPECT_EQ(memory[12], 63);
  EXPECT_EQ(memory[15], 63);
  surface->SetColor(CRGBColor(255, 255, 255));
  surface->DrawSmoothPoint(C2DFloatPoint(1.5f, 1.5f));
  EXPECT_EQ(memory[8 + 1], 62); // weight 63 of grey 255 onto 0
}

TEST(DIBSurfaces, OneBitDIBsGetAGDISurface)
{
  CDIBBitmap bitmap(1, C2DPoint(8, 1));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  ASSERT_NE(surface, nullptr);
  EXPECT_NE(surface->GetBitmap(), nullptr);
  EXPECT_EQ(dynamic_cast<TDIBSurface<CDIB8MonoIterator>*>(surface.get()), nullptr);
  surface->SetColor(CRGBColor(255, 255, 255));
  surface->DrawPoint(C2DPoint(0, 0));
  EXPECT_EQ(static_cast<uint8_t const*>(bitmap.GetConstBits())[0], 0x80);
}

} // namespace
