/*
 * Draws through the surface that a DIB creates for itself, then reads the DIB's memory directly,
 * so results are checked as exact pixel values. The fixture pairs a small cleared 32-bit bitmap
 * with its surface; its tests set colour, origin and clip, draw, and compare painted positions or
 * raw pixels. For smooth polylines, SampledCurve makes random input and TPixelMemory replays the
 * same line pixel by pixel into a copy of the bitmap taken before drawing. The remaining tests
 * cover blending, saved state, a detached DC and the memory layout of the lower depths.
 */
#include "Zentu/Graphics/DIBSurface.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

  // Rows are stored bottom-up, so y is flipped: (0, 0) is element 90 and (9, 9) is element 9. At
  // 32 bits a row needs no padding, which is why kSize works as the row length. x and y are not
  // checked.
  uint32_t Pixel(int x, int y) const
  {
    return static_cast<uint32_t const*>(m_bitmap.GetConstBits())[(kSize - 1 - y) * kSize + x];
  }

  // Collects every pixel that is not zero in all four bytes. Opaque black counts as painted
  // because its alpha byte is set.
  std::set<std::pair<int, int>> Painted() const
  {
    std::set<std::pair<int, int>> painted;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (Pixel(x, y))
          painted.insert({x, y});
    return painted;
  }

  // Must stay declared before m_surface: the surface is created from the bitmap and, members being
  // destroyed in reverse, goes first.
  CDIBBitmap m_bitmap;
  std::unique_ptr<IDrawSurface> m_surface;
};

TEST_F(DIB32Surface, IsMadeForTheDIBAndExposesIt)
{
  ASSERT_NE(m_surface, nullptr);
  // The concrete iterator type matters: a plain GDI surface would also be non-null, but would not
  // exercise the direct pixel path.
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
  // GetPixel returns a COLORREF, 0x00BBGGRR, so the colour 12 34 56 reads back with its bytes
  // reversed. Summing the matches gives 9 of the 10 columns.
  for (int x = 0; x < kSize; ++x)
    drawn += GetPixel(dc, x, 0) == 0x00563412u;
  EXPECT_EQ(drawn, 9);
  // A bitmap cannot be deleted while a DC has it selected, so the old one goes back first; then
  // the surface takes the DC with it, and only then is the bitmap deleted.
  SelectObject(dc, previous);
  gdi.reset(); // deletes the DC
  DeleteObject(device);
}

TEST_F(DIB32Surface, SteepLinesFollowBresenham)
{
  m_surface->SetColor(CRGBColor(255, 255, 255));
  m_surface->DrawLine(C2DPoint(2, 5), C2DPoint(0, 0));
  // The line spans 5 rows and 2 columns, so each row gets x = 2 * y / 5 rounded: 0, 0.4, 0.8, 1.2,
  // 1.6, 2 become 0, 0, 1, 1, 2, 2. Drawing from the lower end must give the same pixels.
  std::set<std::pair<int, int>> const expected{{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}};
  EXPECT_EQ(Painted(), expected);
}

TEST_F(DIB32Surface, PointsStayInsideTheBitmap)
{
  m_surface->SetColor(CRGBColor(1, 2, 3));
  // Unchecked, (10, 0) would be element 100, just past the buffer, and (-1, 3) would be element
  // 59, which is pixel (9, 4). The exact set below catches such a wrapped write.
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

  // Offsets add up, so the opposite offset brings the origin back to (0, 0) before the clip is
  // set.
  m_surface->OffsetOrigin(C2DPoint(-2, -3));
  m_surface->SaveState();
  m_surface->IntersectClip(C2DRectangle(0, 0, 5, 5));
  m_surface->DrawLine(C2DPoint(-100, 1), C2DPoint(100, 1));
  // The clip's right edge is exclusive: x = 0 with width 5 leaves columns 0 to 4.
  for (int x = 0; x < kSize; ++x)
    EXPECT_EQ(Pixel(x, 1) != 0, x <= 4) << x;
  m_surface->RestoreState();
  // With the clip restored, only the bitmap's edge cuts this line, so column 9 is reached. Row 8
  // has not been drawn on before.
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
  // The distance between those ends is 2^32 - 1, more than an int32_t holds. Pixel (5, 0) is off
  // the diagonal, so only the second line can have painted it.
  EXPECT_NE(Pixel(5, 0), 0u);
}

// Lines along a row or a column are one run of pixel memory: exactly the clipped line's pixels,
// both ends included, under any origin and clip.
TEST_F(DIB32Surface, RowAndColumnLinesPaintTheirClippedPixels)
{
  // The fixed seed repeats the same trials on each run, so the trial number in a failure message
  // can be replayed.
  std::mt19937 random(31);
  // Coordinates run from -4 to 13, so lines start and end on both sides of the 10-pixel bitmap.
  // Halved with truncation, they give origins from -2 to 6.
  std::uniform_int_distribution<int> coordinate(-4, kSize + 3);
  // Size 0 is included on purpose: an empty clip must leave nothing painted.
  std::uniform_int_distribution<int> size(0, kSize + 1);
  for (int trial = 0; trial < 3000; ++trial)
  {
    // The trials share one bitmap, so whatever the previous one painted has to go before Painted()
    // is compared.
    std::memset(m_bitmap.GetBits(), 0, kSize * kSize * 4);
    C2DPoint const origin(coordinate(random) / 2, coordinate(random) / 2);
    C2DRectangle const clip(coordinate(random), coordinate(random), size(random), size(random));
    bool const column = trial % 2 == 0;
    int const at = coordinate(random);
    C2DPoint from = column ? C2DPoint(at, coordinate(random)) : C2DPoint(coordinate(random), at);
    C2DPoint to = column ? C2DPoint(at, coordinate(random)) : C2DPoint(coordinate(random), at);
    // Every fifth trial shrinks the line to a single point, which must still paint one pixel where
    // it is visible.
    if (trial % 5 == 0)
      to = from;
    // Clip and origin accumulate on the surface; without this pair each trial would inherit those
    // of the trials before it.
    m_surface->SaveState();
    m_surface->IntersectClip(clip);
    m_surface->OffsetOrigin(origin);
    m_surface->SetColor(CRGBColor(0x12, 0x34, 0x56));
    m_surface->DrawLine(from, to);
    m_surface->RestoreState();
    std::set<std::pair<int, int>> expected;
    // The expected set is built by brute force, testing each point of the line against clip and
    // bitmap. The minimum and maximum are needed because the ends come in either order.
    for (int y = std::min(from.y, to.y); y <= std::max(from.y, to.y); ++y)
      for (int x = std::min(from.x, to.x); x <= std::max(from.x, to.x); ++x)
      {
        // The clip was set before the origin moved: it stays where it was on the bitmap.
        int const px = x + origin.x, py = y + origin.y;
        if (px < clip.x || px >= clip.x + clip.width || py < clip.y || py >= clip.y + clip.height)
          continue;
        if (0 <= px && px < kSize && 0 <= py && py < kSize)
          expected.insert({px, py});
      }
    ASSERT_EQ(Painted(), expected) << "trial " << trial;
    for (auto const& p : expected)
      ASSERT_EQ(Pixel(p.first, p.second), 0xFF123456u);
  }
}

// The 32-bit blend works on the channels side by side: each comes out as BlendChannel gives it.
TEST(DIBSurfaces, ThirtyTwoBitBlendIsBlendChannelOnEveryChannel)
{
  for (int d = 0; d < 256; ++d)
    for (int s = 0; s < 256; ++s)
    {
      // Each channel sees every pair, its neighbours other values.
      uint8_t const pixel[4] = {uint8_t(d), uint8_t(255 - d), uint8_t(d ^ 0x5A), 0x33};
      CRGBColor const color(uint8_t(255 - s), uint8_t(s), uint8_t(s ^ 0xA5)); // red, green, blue
      for (int w = 1; w < 256; ++w)
      {
        uint8_t blended[4];
        std::memcpy(blended, pixel, 4);
        CDIB32BGRIterator::Blend(blended, color, uint8_t(w));
        // Memory order is blue, green, red, alpha. The last byte is replaced by the weight,
        // whatever it held (0x33 here).
        uint8_t const expected[4] = {Plotting::BlendChannel(pixel[0], color.blue, uint8_t(w)),
                                     Plotting::BlendChannel(pixel[1], color.green, uint8_t(w)),
                                     Plotting::BlendChannel(pixel[2], color.red, uint8_t(w)), uint8_t(w)};
        ASSERT_EQ(0, std::memcmp(expected, blended, 4)) << d << " " << s << " " << w;
      }
    }
}

// Plots into pixel memory laid out as a DIB of the format keeps it, pixel by pixel: 32-bit
// pixels with BlendChannel on each channel, the other formats with their own blend.
template <class TFormat>
struct TPixelMemory
{
  // Borrowed memory: it must outlive this object and hold size rows of the format's stride.
  uint8_t* bits;
  int32_t size;
  CRGBColor color;
  // Does no range check, so callers test Inside first.
  uint8_t* At(int32_t x, int32_t y) { return TFormat::Address(bits, TFormat::Stride(size), size, x, y); }
  bool Inside(int32_t x, int32_t y) const { return 0 <= x && x < size && 0 <= y && y < size; }
  void Blend(int32_t x, int32_t y, uint8_t weight)
  {
    if (!Inside(x, y))
      return;
    uint8_t* const p = At(x, y);
    // For 32 bits the reference goes channel by channel instead of calling the format's Blend,
    // which keeps it independent of the combined arithmetic being tested. For the other depths it
    // checks which pixels are plotted, in what order and with what weight, not the blend itself.
    if (TFormat::kBitsPerPixel != 32)
    {
      TFormat::Blend(p, color, weight);
      return;
    }
    p[0] = Plotting::BlendChannel(p[0], color.blue, weight);
    p[1] = Plotting::BlendChannel(p[1], color.green, weight);
    p[2] = Plotting::BlendChannel(p[2], color.red, weight);
    p[3] = weight;
  }
  void Set(int32_t x, int32_t y)
  {
    if (Inside(x, y))
      TFormat::Write(At(x, y), color);
  }
};

// Lines as a sampled curve gives them, per whole column up to four rows, then the next column:
// all within the bounds when inside, else from beyond the left bound to beyond the right one, with
// rows beyond the top and the bottom and now and then a point off its column.
std::vector<C2DFloatPoint> SampledCurve(std::mt19937& random, Plotting::CBounds const& bounds, C2DPoint const& origin,
                                        bool inside)
{
  std::uniform_real_distribution<float> row(inside ? bounds.top : bounds.top - 3.0f,
                                            inside ? bounds.bottom : bounds.bottom + 3.0f);
  std::uniform_real_distribution<float> near(-1.5f, 1.5f);
  std::uniform_int_distribution<int> choice(0, 9);
  // A small step can leave the bounds even when it starts inside them, so inside curves are
  // clamped after each step.
  auto within = [&](float y) { return inside ? std::min(std::max(y, bounds.top), bounds.bottom) : y; };
  std::vector<C2DFloatPoint> line;
  float y = row(random);
  // An outside curve starts two columns before the left bound and ends two after the right one, so
  // it crosses both.
  int const from = int(bounds.left) - (inside ? 0 : 2);
  int const to = int(bounds.right) + (inside ? 0 : 2);
  for (int x = from; x <= to; ++x)
    for (int k = 1 + choice(random) % 4; k > 0; --k)
    {
      int const kind = choice(random);
      // Half of the samples move at most 1.5 rows from the last one, four in ten jump to a random
      // row, and one in ten lands exactly halfway between two rows, where the weights of both rows
      // tie.
      y = within(kind < 5 ? y + near(random) : kind < 9 ? row(random) : std::floor(row(random)) + 0.5f);
      // Only the last sample of a column (k == 1) may shift by half a column, so x still never
      // decreases along the line.
      float const off = !inside && kind == 9 && k == 1 ? 0.5f : 0.0f;
      // Bounds are in bitmap coordinates while the surface adds its origin to what it draws, so
      // the origin is subtracted here.
      line.emplace_back(static_cast<float>(x - origin.x) + off, y - static_cast<float>(origin.y));
    }
  return line;
}

// A sampled curve drawn on the surface (its columns addressed once, blended four channels at a
// time on 32 bits, its runs filled eight pixels at a time) leaves every byte as plotting it
// pixel by pixel does, within its graph and across its bounds, in every depth.
template <class TFormat>
void ExpectSmoothPolylinePixelByPixel(int depth)
{
  SCOPED_TRACE(depth);
  constexpr int kSide = 40;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> choice(0, 9);
  std::uniform_int_distribution<int> channel(0, 255);
  for (int trial = 0; trial < 300; ++trial)
  {
    CDIBBitmap bitmap(depth, C2DPoint(kSide, kSide));
    std::size_t const bytes = std::size_t(TFormat::Stride(kSide)) * kSide;
    auto* const bits = static_cast<uint8_t*>(bitmap.GetBits());
    // A random background makes blends depend on the old pixel values; on a cleared bitmap many
    // mistakes would cancel out.
    for (std::size_t i = 0; i < bytes; ++i)
      bits[i] = uint8_t(channel(random));
    // The copy must be taken before drawing, so that both versions start from the same bytes.
    std::vector<uint8_t> expected(bits, bits + bytes);
    // Position is 0 to 9 and size 22 to 40, so the clip may run past the bitmap but at least 22
    // columns and rows remain visible and the bounds are never inverted.
    C2DRectangle const clip(choice(random), choice(random), kSide - 2 * choice(random), kSide - 2 * choice(random));
    C2DPoint const origin(choice(random) - 5, choice(random) - 5);
    Plotting::CBounds bounds;
    bounds.left = float(std::max(0, clip.x));
    bounds.top = float(std::max(0, clip.y));
    // The bounds are inclusive, hence the - 1: a clip at 3 with width 40 ends at min(40, 43) - 1 =
    // 39.
    bounds.right = float(std::min(kSide, clip.x + clip.width) - 1);
    bounds.bottom = float(std::min(kSide, clip.y + clip.height) - 1);
    std::vector<C2DFloatPoint> const line = SampledCurve(random, bounds, origin, trial % 2 == 0);
    CRGBColor const color(uint8_t(channel(random)), uint8_t(channel(random)), uint8_t(channel(random)));

    std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    // The clip goes in before the origin moves, so it stays in bitmap coordinates and agrees with
    // the bounds computed above.
    surface->IntersectClip(clip);
    surface->OffsetOrigin(origin);
    surface->SetColor(color);
    surface->DrawSmoothPolyline(line.data(), static_cast<int>(line.size()));

    TPixelMemory<TFormat> reference{expected.data(), kSide, color};
    Plotting::Detail::PlotSmoothPolylineBySegments(reference, bounds, line.data(), static_cast<int>(line.size()),
                                                   C2DFloatPoint(float(origin.x), float(origin.y)));
    // The whole buffer is compared, so a stray write outside the clip fails as well.
    ASSERT_EQ(expected, std::vector<uint8_t>(bits, bits + bytes)) << "trial " << trial;
  }
}

TEST(DIBSurfaces, SmoothPolylineLeavesThePixelsOfPlottingItPixelByPixel)
{
  ExpectSmoothPolylinePixelByPixel<CDIB32BGRIterator>(32);
  ExpectSmoothPolylinePixelByPixel<CDIB24BGRIterator>(24);
  ExpectSmoothPolylinePixelByPixel<CDIB16BGRIterator>(16);
  ExpectSmoothPolylinePixelByPixel<CDIB8MonoIterator>(8);
}

TEST_F(DIB32Surface, SmoothPointBlendsPremultiplied)
{
  m_surface->SetColor(CRGBColor(255, 255, 255));
  // Integer coordinates are pixel centres, so (5.5, 5.5) lies evenly between four pixels. Each
  // gets a quarter of 255, rounded down to 63 (0x3F), as alpha, and 255 * 63 / 256 = 62 (0x3E) per
  // channel.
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
  // Without enough painted pixels the loop below would pass while checking little or nothing.
  ASSERT_GT(Painted().size(), 8u);
  for (auto const& p : Painted())
  {
    uint32_t const v = Pixel(p.first, p.second);
    uint32_t const alpha = v >> 24;
    EXPECT_GT(alpha, 0u);
    // In premultiplied pixels a channel is already scaled by alpha, so a larger value would not be
    // a valid colour.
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
  // Ownership of the DC passes to the caller: the surface keeps no DC, so later calls draw
  // nothing, and the test deletes the DC itself at the end.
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
    // Rows are padded to 4 bytes: 9 becomes 12, 6 becomes 8 and 3 becomes 4. The offset is one
    // such row plus two pixels.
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
  // Pure red turns into grey (255 + 2 * 0 + 0) >> 2 = 63. The top row of the 4 x 4 bitmap is
  // stored last, at bytes 12 to 15, so both ends of the line are checked.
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
  // The leftmost pixel is the highest bit of its byte, so white at (0, 0) sets 0x80.
  EXPECT_EQ(static_cast<uint8_t const*>(bitmap.GetConstBits())[0], 0x80);
}

} // namespace
