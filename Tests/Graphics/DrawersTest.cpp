/*
 * Checks the simple drawing objects by painting them into a small in-memory bitmap and reading
 * single pixels back. Each test that paints makes a white canvas, sets up a drawer, calls Draw
 * with a region or with null, and then compares pixels inside and outside the expected area.
 * Change notification is tested apart from painting: a listener collects the rectangles passed to
 * the invalidate event, and a counter watches the size event. The text tests change a text value
 * that the drawer was built on and look at the size that results, so they compare sizes with each
 * other and not with fixed numbers that would depend on the font.
 */
#include "Zentu/Core/Value.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/Graphics/TextDrawer.h"

#include "Support/EventCounter.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;
using ZentuTest::CEventCounter;

namespace {

// Records the rectangles a graphics object asks to repaint.
class CInvalidations : public Zentu::Core::TIArgCommand<C2DRectangle const&>
{
public:
  // Keeps a reference to the graphics and registers itself by pointer, so it has to be declared
  // after the graphics and destroyed before it.
  explicit CInvalidations(I2DGraphics& graphics) : m_graphics(graphics)
  {
    m_graphics.GetInvalidateEvent().AddListener(this);
  }
  ~CInvalidations() override { m_graphics.GetInvalidateEvent().RemoveListener(this); }
  void Execute(C2DRectangle const& rectangle) override { rectangles.push_back(rectangle); }

  std::vector<C2DRectangle> rectangles;

private:
  I2DGraphics& m_graphics;
};

// A white 32-bit canvas and a surface drawing into it.
struct CCanvas
{
  // The surface is created from the bitmap, so the bitmap member must stay declared first.
  // Destruction then runs the other way round and the surface goes before the pixels it draws
  // into.
  explicit CCanvas(C2DPoint const& size) : bitmap(32, size), surface(bitmap.CreateDrawSurface(nullptr))
  {
    surface->SetBackgroundColor(CRGBColor(255, 255, 255));
    surface->FillRectangle(C2DRectangle(0, 0, size.x, size.y));
  }
  // Rows lie bottom-up in memory, so y is flipped before indexing. In a 10 by 10 canvas the pixel
  // (2, 3) is at index (10 - 1 - 3) * 10 + 2 = 62. The index counts whole 32-bit pixels, which
  // have no row padding.
  CRGBColor At(int x, int y) const
  {
    C2DPoint const size = bitmap.GetSize();
    uint32_t const v = static_cast<uint32_t const*>(bitmap.GetConstBits())[(size.y - 1 - y) * size.x + x];
    return CRGBColor(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v));
  }

  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

CRGBColor const kWhite(255, 255, 255);

// A text object with a change event.
struct CText : Zentu::Core::TValue<char const*>
{
  explicit CText(char const* text) { SetValue(text); }
};

} // namespace

TEST(GraphicsBase, SizeIsNeverNegativeAndChangesNotifyOnce)
{
  C2DEmptyGraphics graphics;
  CEventCounter sizes(graphics.GetSizeEvent());
  graphics.SetSize(C2DPoint(-5, 10));
  EXPECT_EQ(graphics.GetSize(), C2DPoint(0, 10));
  EXPECT_EQ(sizes.Take(), 1);
  // The width -5 is stored as 0, so both calls ask for the size (0, 10) that is already set. The
  // event has to compare the clamped size, not the argument.
  graphics.SetSize(C2DPoint(-5, 10));
  graphics.SetSize(C2DPoint(0, 10));
  EXPECT_EQ(sizes.Take(), 0);

  CInvalidations invalidations(graphics);
  // An empty graphics still reports its rectangle, here with width 0.
  graphics.Invalidate();
  ASSERT_EQ(invalidations.rectangles.size(), 1u);
  EXPECT_EQ(invalidations.rectangles[0], C2DRectangle(0, 0, 0, 10));
}

TEST(GraphicsBase, SettersRepaintOnlyOnAChange)
{
  CColorDrawer drawer(CRGBColor(1, 2, 3));
  CInvalidations invalidations(drawer);
  drawer.SetColor(CRGBColor(1, 2, 3));
  EXPECT_TRUE(invalidations.rectangles.empty());
  drawer.SetColor(CRGBColor(4, 5, 6));
  EXPECT_EQ(invalidations.rectangles.size(), 1u);
}

TEST(ColorDrawer, FillsTheRegionsBoundingBoxOrEverything)
{
  CCanvas canvas(C2DPoint(10, 10));
  CColorDrawer drawer(CRGBColor(200, 0, 0));
  drawer.SetSize(C2DPoint(6, 6));
  // The region covers x 2 to 3 and y 3 to 4, so (3, 4) is its last pixel and (4, 4) is just
  // outside, although still within the drawer's 6 by 6 size.
  CSimple2DRegion region(C2DRectangle(2, 3, 2, 2));
  drawer.Draw(*canvas.surface, &region);
  EXPECT_EQ(canvas.At(2, 3), CRGBColor(200, 0, 0));
  EXPECT_EQ(canvas.At(3, 4), CRGBColor(200, 0, 0));
  EXPECT_EQ(canvas.At(1, 3), kWhite);
  EXPECT_EQ(canvas.At(4, 4), kWhite);
  EXPECT_EQ(canvas.At(5, 5), kWhite);

  // With no region the drawer's own size is the limit: (5, 5) is the last pixel filled and (6, 6)
  // stays white.
  drawer.Draw(*canvas.surface, nullptr);
  EXPECT_EQ(canvas.At(5, 5), CRGBColor(200, 0, 0));
  EXPECT_EQ(canvas.At(6, 6), kWhite);
  EXPECT_FALSE(drawer.IsTransparent());
  // The hit test ignores the size: a point far outside 6 by 6 still hits.
  EXPECT_TRUE(drawer.HitTest(C2DPoint(100, 100)));
}

TEST(RectangleGraphics, OutlinesItsRectangleUnlessEmpty)
{
  CCanvas canvas(C2DPoint(8, 8));
  C2DRectangleGraphics outline;
  outline.SetColor(CRGBColor(0, 0, 255));
  // No size has been set yet, so nothing may be painted, not even the corner pixel.
  outline.Draw(*canvas.surface, nullptr);
  EXPECT_EQ(canvas.At(0, 0), kWhite);

  outline.SetSize(C2DPoint(5, 4));
  outline.Draw(*canvas.surface, nullptr);
  EXPECT_EQ(canvas.At(0, 0), CRGBColor(0, 0, 255));
  // The outline lies inside the size: for 5 by 4 its bottom-right pixel is (4, 3), while (2, 2) is
  // interior and stays white.
  EXPECT_EQ(canvas.At(4, 3), CRGBColor(0, 0, 255));
  EXPECT_EQ(canvas.At(2, 2), kWhite);
  EXPECT_EQ(canvas.At(5, 4), kWhite);
  EXPECT_FALSE(outline.HitTest(C2DPoint(0, 0)));
  EXPECT_TRUE(outline.IsTransparent());
}

TEST(EmptyGraphics, HitsItsRectangleWhenAsked)
{
  C2DEmptyGraphics graphics;
  graphics.SetSize(C2DPoint(4, 3));
  EXPECT_TRUE(graphics.HitTest(C2DPoint(0, 0)));
  // For a size of 4 by 3 the last hit is (3, 2); the right edge at x 4 and the bottom edge at y 3
  // are already outside.
  EXPECT_TRUE(graphics.HitTest(C2DPoint(3, 2)));
  EXPECT_FALSE(graphics.HitTest(C2DPoint(4, 0)));
  EXPECT_FALSE(graphics.HitTest(C2DPoint(0, 3)));
  EXPECT_FALSE(graphics.HitTest(C2DPoint(-1, 0)));
  graphics.SetHit(false);
  EXPECT_FALSE(graphics.HitTest(C2DPoint(0, 0)));
  EXPECT_TRUE(graphics.IsTransparent());
}

TEST(TextDrawer, SizesItselfToItsTextAndFollowsChanges)
{
  CText text("Level");
  CTextDrawer drawer(text);
  C2DPoint const initial = drawer.GetSize();
  EXPECT_GT(initial.x, 0);
  EXPECT_GT(initial.y, 0);

  CInvalidations invalidations(drawer);
  // The drawer follows the text through its change event, with no call to UpdateSize. The longer
  // text stays on one line, so only the width grows.
  text.SetValue("Level and more");
  EXPECT_GT(drawer.GetSize().x, initial.x);
  EXPECT_EQ(drawer.GetSize().y, initial.y);
  EXPECT_FALSE(invalidations.rectangles.empty());

  drawer.SetAutoSize(false, false);
  drawer.SetSize(C2DPoint(7, 7));
  text.SetValue("Level");
  EXPECT_EQ(drawer.GetSize(), C2DPoint(7, 7)) << "no auto size: the size stays";
}

TEST(TextDrawer, WordWrappedTextGrowsInHeightOnlyWhenTheWidthIsFixed)
{
  CText text("one two three four five");
  CTextDrawer drawer(text);
  CTextFormat format;
  format.flags = CTextFormat::kWordBreak;
  drawer.SetFormat(format);
  // A limit of 10000 is wide enough to keep all five words on one line, which gives the height to
  // compare with.
  int const oneLine = drawer.Measure(10000).y;

  drawer.SetAutoSize(false, true);
  drawer.SetSize(C2DPoint(60, 0));
  drawer.UpdateSize();
  EXPECT_EQ(drawer.GetSize().x, 60);
  EXPECT_GT(drawer.GetSize().y, oneLine);
  // The width of 60 is kept and the height is the one measured for that width.
  EXPECT_EQ(drawer.GetSize(), C2DPoint(60, drawer.Measure(60).y));
}

TEST(TextDrawer, OpaqueBackgroundFillsTheRectangleTransparentPaintsOnlyGlyphs)
{
  CText text("I");
  CTextDrawer drawer(text);
  drawer.SetAutoSize(false, false);
  drawer.SetSize(C2DPoint(30, 20));
  drawer.SetTextColor(CRGBColor(0, 0, 0));
  drawer.SetBackgroundColor(CRGBColor(0, 128, 0));

  CCanvas opaque(C2DPoint(30, 20));
  drawer.Draw(*opaque.surface, nullptr);
  EXPECT_EQ(opaque.At(0, 0), CRGBColor(0, 128, 0));
  EXPECT_EQ(opaque.At(29, 19), CRGBColor(0, 128, 0));

  drawer.SetTransparent(true);
  EXPECT_TRUE(drawer.IsTransparent());
  CCanvas clear(C2DPoint(30, 20));
  drawer.Draw(*clear.surface, nullptr);
  EXPECT_EQ(clear.At(0, 0), kWhite);
  // Glyph shapes depend on the font, so the test counts changed pixels instead of expecting one at
  // a fixed place.
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      inked += clear.At(x, y) != kWhite;
  EXPECT_GT(inked, 0) << "the glyph is painted";
  EXPECT_TRUE(drawer.HitTest(C2DPoint(-3, 100)));
}
