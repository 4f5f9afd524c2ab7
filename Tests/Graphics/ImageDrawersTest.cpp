/*
 * Checks the drawers that paint whole images, frames of a film strip, or tiled and stretched
 * images, together with the catalog that stores their pictures by index. The source images carry
 * their own coordinates in their colours, so one pixel read back from the canvas tells which
 * source pixel was copied there. Expected values come from a helper with the same colour formula,
 * and an optional tag in the blue channel tells two images apart. Masks play no part in the colour
 * checks; the tests use them to decide which points count as hits.
 */
#include "Zentu/Graphics/ImageDrawers.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageCatalog.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;

namespace {

// Returns a reference, so the same helper writes source pixels and reads painted ones. Rows are
// stored bottom-up: in a 4 by 2 bitmap the pixel (2, 1) is at index (2 - 1 - 1) * 4 + 2 = 2. Works
// for 32-bit bitmaps only.
uint32_t& At(IBitmap& bitmap, int x, int y)
{
  C2DPoint const size = bitmap.GetSize();
  return static_cast<uint32_t*>(bitmap.GetBits())[(size.y - 1 - y) * size.x + x];
}

// An opaque image whose pixel (x, y) has red x, green y and blue tag.
std::unique_ptr<ISharedImage> Numbered(C2DPoint const& size, uint8_t tag = 0)
{
  CDIBBitmap bitmap(32, size);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x)
      At(bitmap, x, y) = 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | tag;
  // The bitmap is local and goes away on return, while the image lives on with the caller.
  return std::unique_ptr<ISharedImage>(dynamic_cast<ISharedImage*>(bitmap.CreateImage()));
}

// A grey 32-bit mask of one row.
std::unique_ptr<CDIBBitmap> GreyRow(std::vector<uint8_t> const& greys)
{
  auto mask = std::make_unique<CDIBBitmap>(32, C2DPoint(int(greys.size()), 1));
  // The factor 0x010101 copies the grey value into red, green and blue: 51, or 0x33, becomes
  // 0x333333.
  for (std::size_t x = 0; x < greys.size(); ++x)
    At(*mask, int(x), 0) = 0xFF000000u | greys[x] * 0x010101u;
  return mask;
}

// A canvas cleared to 0x00ABCDEF, so that every painted pixel shows.
struct CCanvas
{
  // The bitmap has to be declared before the surface that is created from it. The fill writes the
  // pixels directly and does not depend on the drawing code under test.
  explicit CCanvas(C2DPoint const& size) : bitmap(32, size), surface(bitmap.CreateDrawSurface(nullptr))
  {
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        At(bitmap, x, y) = kUnpainted;
  }
  uint32_t Pixel(int x, int y) { return At(bitmap, x, y); }

  // The alpha byte is 0, while each pixel of a numbered image has alpha 0xFF, so the two cannot be
  // mistaken for each other.
  static constexpr uint32_t kUnpainted = 0x00ABCDEF;
  CDIBBitmap bitmap;
  std::unique_ptr<IDrawSurface> surface;
};

// Must stay the same formula as in Numbered. For example, Source(5, 38) is 0xFF052600. Coordinates
// have to stay below 256, or y would spill into the red byte.
uint32_t Source(int x, int y, uint8_t tag = 0)
{
  return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8 | tag;
}

struct CCountInvalidations : Zentu::Core::TIArgCommand<C2DRectangle const&>
{
  void Execute(C2DRectangle const&) override { ++count; }
  int count = 0;
};

} // namespace

TEST(ImageCatalog, SlotsHoldTheirElementsAndIgnoreIndicesOutOfRange)
{
  auto const image = Numbered(C2DPoint(3, 2));
  CImageCatalog catalog(2);
  EXPECT_EQ(catalog.GetCount(), 2);
  catalog.SetNormalImage(0, *image, nullptr);
  catalog.SetAlphaImage(1, *image, nullptr);
  catalog.SetNormalImage(2, *image, nullptr);
  catalog.SetNormalImage(-1, *image, nullptr);
  // The test's own reference and one for each of the slots 0 and 1. The calls with the indices 2
  // and -1 stored nothing.
  EXPECT_EQ(image->GetReferenceCount(), 3) << "each element holds one clone";

  EXPECT_EQ(catalog.GetImageSize(0), C2DPoint(3, 2));
  // Indices outside the catalog answer with harmless defaults: size zero, transparent, and not the
  // same image as any slot asked about here.
  EXPECT_EQ(catalog.GetImageSize(2), C2DPoint(0, 0));
  EXPECT_FALSE(catalog.IsTransparent(0));
  EXPECT_TRUE(catalog.IsTransparent(1)) << "alpha elements blend";
  EXPECT_TRUE(catalog.IsTransparent(5));
  EXPECT_TRUE(catalog.IsSameImage(0, 1));
  EXPECT_FALSE(catalog.IsSameImage(0, 5));

  // Shrinking destroys the element in slot 1 and with it one reference. Growing again does not
  // bring it back.
  catalog.SetCount(1);
  EXPECT_EQ(image->GetReferenceCount(), 2);
  catalog.SetCount(3);
  EXPECT_EQ(catalog.GetElement(1), nullptr) << "new slots are empty";
  EXPECT_NE(catalog.GetElement(0), nullptr);

  CCanvas canvas(C2DPoint(2, 2));
  // Drawing an index that does not exist leaves the canvas as it was.
  catalog.DrawPart(7, *canvas.surface, C2DRectangle(0, 0, 2, 2), C2DPoint(0, 0));
  EXPECT_EQ(canvas.Pixel(0, 0), CCanvas::kUnpainted);
}

TEST(ImageCatalog, HitTestUsesTheMaskGreyOrTheImageRectangle)
{
  auto const image = Numbered(C2DPoint(4, 3));
  // The values lie on both sides of the limit: a grey of 50 is a miss and 51 is a hit. The mask
  // has one row although the image has three.
  auto const mask = GreyRow({50, 51, 255, 0});
  CDynamicImageCatalog catalog;
  catalog.SetCount(2);
  catalog.SetNormalImage(0, *image, mask.get());
  catalog.SetNormalImage(1, *image, nullptr);

  struct Case
  {
    int index;
    C2DPoint point;
    C2DPoint origin;
    bool hit;
  };
  // The origin is subtracted from the point first, so (11, 20) with origin (10, 20) looks at mask
  // pixel (1, 0), which is grey 51. Slot 1 has no mask and uses the image's 4 by 3 rectangle,
  // where (3, 2) is the last hit. Index 2 does not exist and misses.
  Case const cases[] = {
      {0, {0, 0}, {0, 0}, false},                                                            // grey 50
      {0, {1, 0}, {0, 0}, true},                                                             // grey 51
      {0, {2, 0}, {0, 0}, true},     {0, {3, 0}, {0, 0}, false}, {0, {1, 1}, {0, 0}, false}, // outside the one-row mask
      {0, {11, 20}, {10, 20}, true}, {1, {3, 2}, {0, 0}, true},  {1, {4, 0}, {0, 0}, false}, {1, {0, 3}, {0, 0}, false},
      {1, {-1, 0}, {0, 0}, false},   {2, {0, 0}, {0, 0}, false},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.index << ": " << c.point.x << ", " << c.point.y);
    EXPECT_EQ(catalog.HitTest(c.index, c.point, c.origin), c.hit);
  }
}

TEST(MultiImageDrawer, DrawsTheImageOfItsIndex)
{
  auto const off = Numbered(C2DPoint(3, 2), 1);
  auto const on = Numbered(C2DPoint(4, 1), 2);
  CMultiImageDrawer drawer;
  drawer.GetCatalog().SetCount(2);
  drawer.GetCatalog().SetNormalImage(0, *off, nullptr);
  drawer.GetCatalog().SetNormalImage(1, *on, nullptr);
  drawer.UpdateSize();
  // The size has to fit each image, so it takes the largest width and the largest height
  // separately: 4 from the second image and 2 from the first.
  EXPECT_EQ(drawer.GetSize(), C2DPoint(4, 2));

  CCanvas canvas(C2DPoint(4, 2));
  drawer.Draw(*canvas.surface, nullptr);
  EXPECT_EQ(canvas.Pixel(2, 1), Source(2, 1, 1));
  drawer.SetIndex(1);
  drawer.Draw(*canvas.surface, nullptr);
  // The first image is only 3 pixels wide, so this pixel can only come from the second one.
  EXPECT_EQ(canvas.Pixel(3, 0), Source(3, 0, 2));
  EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 1))) << "the second image has one row";
  // An index outside the catalog is accepted, but the drawer then has nothing to paint or hit.
  drawer.SetIndex(9);
  EXPECT_TRUE(drawer.IsTransparent());
  EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
}

TEST(FilmStripDrawer, DrawsTheFrameOfTheValue)
{
  auto const strip = Numbered(C2DPoint(32, 128));
  CMultiFilmStripDrawer drawer;
  drawer.GetCatalog().SetCount(1);
  drawer.GetCatalog().SetNormalImage(0, *strip, nullptr);
  drawer.SetFrameCount(4);
  drawer.UpdateSize();
  // The frames are stacked vertically by default, so the strip's height is divided: 128 / 4 = 32.
  ASSERT_EQ(drawer.GetSize(), C2DPoint(32, 32));

  // The first and last frames and one between; frame 2 is rows 64 to 95.
  for (int frame : {0, 2, 3})
  {
    SCOPED_TRACE(frame);
    CCanvas canvas(C2DPoint(32, 32));
    drawer.SetFrame(frame);
    drawer.Draw(*canvas.surface, nullptr);
    // The frame number moves only the source row, by 32 for each frame. For frame 3 the rows run
    // from 96 to 127, the last row of the strip.
    EXPECT_EQ(canvas.Pixel(0, 0), Source(0, 32 * frame));
    EXPECT_EQ(canvas.Pixel(31, 31), Source(31, 32 * frame + 31));
  }

  // Only the region is painted, from the same place in the frame.
  CCanvas canvas(C2DPoint(32, 32));
  CSimple2DRegion region(C2DRectangle(5, 6, 2, 2));
  drawer.SetFrame(1);
  drawer.Draw(*canvas.surface, &region);
  // Frame 1 starts at row 32, so canvas row 6 shows strip row 32 + 6 = 38.
  EXPECT_EQ(canvas.Pixel(5, 6), Source(5, 38));
  EXPECT_EQ(canvas.Pixel(4, 6), CCanvas::kUnpainted);

  // The same strip is now cut along its width: 32 / 4 = 8 wide, with the full height of 128.
  drawer.SetOrientation(CMultiFilmStripDrawer::kHorizontal);
  drawer.UpdateSize();
  EXPECT_EQ(drawer.GetSize(), C2DPoint(8, 128));
}

TEST(FilmStripDrawer, HitTestsTheFrameAndRepaintsOnlyForAnotherImage)
{
  auto const strip = Numbered(C2DPoint(2, 4));
  auto const mask = std::make_unique<CDIBBitmap>(32, C2DPoint(2, 4));
  // Four rows in two frames make two rows each, so row 2 of the mask is the top row of frame 1.
  // The test relies on the rest of the new bitmap being black.
  At(*mask, 0, 2) = 0xFFFFFFFF; // only frame 1's top-left pixel hits
  auto const other = Numbered(C2DPoint(2, 4), 9);
  CMultiFilmStripDrawer drawer;
  drawer.GetCatalog().SetCount(3);
  drawer.GetCatalog().SetNormalImage(0, *strip, mask.get());
  drawer.GetCatalog().SetNormalImage(1, *strip, nullptr);
  drawer.GetCatalog().SetNormalImage(2, *other, nullptr);
  drawer.SetFrameCount(2);
  EXPECT_FALSE(drawer.HitTest(C2DPoint(0, 0)));
  drawer.SetFrame(1);
  EXPECT_TRUE(drawer.HitTest(C2DPoint(0, 0)));

  CCountInvalidations repaints;
  drawer.GetInvalidateEvent().AddListener(repaints);
  // Slots 0 and 1 hold the same image and differ only in the mask, which does not change what is
  // painted. The index still has to change, because hit tests use it.
  drawer.SetImageIndex(1);
  EXPECT_EQ(repaints.count, 0) << "the same image under another index";
  EXPECT_EQ(drawer.GetImageIndex(), 1);
  drawer.SetImageIndex(2);
  EXPECT_EQ(repaints.count, 1);
  // The listener is destroyed before the drawer, so it must be removed from the event first.
  drawer.GetInvalidateEvent().RemoveListener(&repaints);
}

TEST(ImageGraphics, NormalModeDrawsTheImageAtItsPlace)
{
  auto const image = Numbered(C2DPoint(3, 3));
  CImageGraphics graphics;
  graphics.SetNormalImage(*image, nullptr);
  graphics.SizeToImage();
  EXPECT_EQ(graphics.GetSize(), C2DPoint(3, 3));
  CCanvas canvas(C2DPoint(4, 4));
  graphics.Draw(*canvas.surface, nullptr);
  EXPECT_EQ(canvas.Pixel(2, 2), Source(2, 2));
  // The canvas is one pixel larger than the image each way, so painting beyond the image would
  // show here.
  EXPECT_EQ(canvas.Pixel(3, 3), CCanvas::kUnpainted);
  EXPECT_TRUE(graphics.HitTest(C2DPoint(2, 2)));
  EXPECT_FALSE(graphics.HitTest(C2DPoint(3, 0)));
  EXPECT_FALSE(graphics.IsTransparent());
}

TEST(ImageGraphics, RepeatModeTilesFromTheOrigin)
{
  auto const image = Numbered(C2DPoint(20, 20));
  CImageGraphics graphics;
  graphics.SetNormalImage(*image, nullptr);
  graphics.SetMode(CImageGraphics::kRepeat);
  graphics.SetSize(C2DPoint(50, 30));
  CCanvas canvas(C2DPoint(52, 32));
  graphics.Draw(*canvas.surface, nullptr);
  // Three columns (20, 20, 10) in two rows (20, 10).
  struct Case
  {
    C2DPoint at;
    uint32_t expected;
  };
  // Each expected source position is the canvas position modulo 20: (45, 25) shows (5, 5). The
  // size of 50 by 30 cuts off the last column and row of tiles, so x 50 and y 30 stay unpainted.
  Case const cases[] = {
      {{0, 0}, Source(0, 0)},         {{19, 19}, Source(19, 19)}, {{20, 0}, Source(0, 0)},
      {{45, 25}, Source(5, 5)},       {{49, 29}, Source(9, 9)},   {{50, 0}, CCanvas::kUnpainted},
      {{0, 30}, CCanvas::kUnpainted},
  };
  for (Case const& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    EXPECT_EQ(canvas.Pixel(c.at.x, c.at.y), c.expected);
  }

  // A region starting inside a tile repeats from the graphics' origin, not the region's.
  CCanvas part(C2DPoint(52, 32));
  // The region covers x 25 to 44 and y 5 to 24, so it crosses tile borders in both directions. Its
  // last pixel (44, 24) shows the source pixel (4, 4).
  CSimple2DRegion region(C2DRectangle(25, 5, 20, 20));
  graphics.Draw(*part.surface, &region);
  EXPECT_EQ(part.Pixel(25, 5), Source(5, 5));
  EXPECT_EQ(part.Pixel(44, 24), Source(4, 4));
  EXPECT_EQ(part.Pixel(24, 5), CCanvas::kUnpainted);

  // This point lies outside the 20 by 20 image but inside a repeated tile, so the hit test has to
  // follow the tiling too.
  EXPECT_TRUE(graphics.HitTest(C2DPoint(45, 25)));
}

TEST(ImageGraphics, StretchModeScalesOnceIntoItsCache)
{
  auto const image = Numbered(C2DPoint(2, 1));
  CImageGraphics graphics;
  graphics.SetNormalImage(*image, nullptr);
  graphics.SetMode(CImageGraphics::kStretch);
  graphics.SetSize(C2DPoint(4, 2));
  CCanvas canvas(C2DPoint(5, 3));
  graphics.Draw(*canvas.surface, nullptr);
  // Doubling both sides turns each source pixel into a block of 2 by 2. Canvas x 0 and 1 show
  // source x 0, and x 3 shows source x 1, with no blending between them.
  EXPECT_EQ(canvas.Pixel(0, 0), Source(0, 0));
  EXPECT_EQ(canvas.Pixel(1, 1), Source(0, 0));
  EXPECT_EQ(canvas.Pixel(3, 1), Source(1, 0));
  EXPECT_EQ(canvas.Pixel(4, 0), CCanvas::kUnpainted);

  // A new size and a new image each rebuild the cache.
  graphics.SetSize(C2DPoint(2, 2));
  CCanvas smaller(C2DPoint(5, 3));
  graphics.Draw(*smaller.surface, nullptr);
  // At the new width of 2 each column is one source pixel, so x 1 now shows source x 1. With the
  // old scaled picture it would still show source x 0.
  EXPECT_EQ(smaller.Pixel(1, 1), Source(1, 0));
  EXPECT_EQ(smaller.Pixel(2, 0), CCanvas::kUnpainted);
  auto const tagged = Numbered(C2DPoint(1, 1), 7);
  graphics.SetNormalImage(*tagged, nullptr);
  // Only the image has changed and the size is the same, so the tag 7 shows that the scaled
  // picture was made again.
  graphics.Draw(*smaller.surface, nullptr);
  EXPECT_EQ(smaller.Pixel(1, 1), Source(0, 0, 7));
  // In stretch mode a point far outside the size still counts as a hit.
  EXPECT_TRUE(graphics.HitTest(C2DPoint(100, 100)));
}

TEST(ImageGraphics, WithoutAnImageItIsTransparentAndDrawsNothing)
{
  CImageGraphics graphics;
  graphics.SetSize(C2DPoint(3, 3));
  EXPECT_TRUE(graphics.IsTransparent());
  for (int mode : {0, 1, 2})
  {
    SCOPED_TRACE(mode);
    graphics.SetMode(mode);
    CCanvas canvas(C2DPoint(3, 3));
    graphics.Draw(*canvas.surface, nullptr);
    EXPECT_EQ(canvas.Pixel(1, 1), CCanvas::kUnpainted);
    // Mode 2 reports a hit even with no image to paint; the other two modes need an image.
    EXPECT_EQ(graphics.HitTest(C2DPoint(1, 1)), mode == 2);
  }
}
