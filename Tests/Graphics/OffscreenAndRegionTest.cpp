/*
 * Checks off-screen bitmaps and 2D regions against real GDI objects and the pixels that result.
 * The off-screen test paints into a buffer, blits it to a 32-bit DIB and reads that memory through
 * Pixel, since the buffer's surface offers no direct pixels. The region tests compare bounding and
 * intersection boxes, follow who deletes a wrapped HRGN, and at last select a region as a
 * surface's clip to see which pixels drawing still reaches.
 */
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/Offscreen.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <gtest/gtest.h>

#include <memory>

using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;

namespace {

// Rows lie bottom-up in memory, so y is flipped: in a 6 by 4 bitmap, (1, 1) is element (4 - 1 - 1)
// * 6 + 1 = 13. The bitmap must have 32 bits per pixel and contain the point, as neither is
// checked.
uint32_t Pixel(IBitmap const& bitmap, int x, int y)
{
  C2DPoint const size = bitmap.GetSize();
  return static_cast<uint32_t const*>(bitmap.GetConstBits())[(size.y - 1 - y) * size.x + x];
}

TEST(Offscreen, PaintBufferIsDrawnAndCopiedOut)
{
  CDIBBitmap window(32, C2DPoint(6, 4));
  std::unique_ptr<IDrawSurface> target(window.CreateDrawSurface(nullptr));
  CDDBOffscreen buffer(C2DPoint(6, 4), target.get());
  ASSERT_NE(buffer.GetHandle(), nullptr);
  EXPECT_EQ(buffer.GetConstHandle(), buffer.GetHandle());
  EXPECT_EQ(buffer.GetSize(), C2DPoint(6, 4));
  BITMAP record{};
  // GDI reports a bits pointer for a DIB section, so a null one tells the two kinds of bitmap
  // apart.
  GetObjectA(buffer.GetHandle(), sizeof(record), &record);
  EXPECT_EQ(record.bmBits, nullptr); // device-dependent
  EXPECT_EQ(record.bmBitsPixel, 32);
  {
    std::unique_ptr<IDrawSurface> paint(buffer.CreateDrawSurface(target.get()));
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->GetBitmap(), nullptr); // plain GDI surface: no direct pixels
    EXPECT_EQ(GetCurrentObject(paint->GetDC(), OBJ_BITMAP), buffer.GetHandle());
    paint->SetBackgroundColor(CRGBColor(1, 2, 3));
    paint->FillRectangle(C2DRectangle(1, 1, 2, 2));
    // Must run while paint lives, as the blit reads from it. The fill covers 1 to 2 in x and y, so
    // (3, 3) stays outside it.
    target->BlitFromSurface(*paint, C2DPoint(0, 0), C2DPoint(0, 0), C2DPoint(6, 4));
  }
  EXPECT_EQ(Pixel(window, 1, 1), 0xFF010203u);
  EXPECT_EQ(Pixel(window, 2, 2), 0xFF010203u);
  EXPECT_EQ(Pixel(window, 3, 3), 0u);
  // The surface put the DC's own bitmap back before deleting it: the buffer can be deleted.
  HBITMAP const handle = buffer.GetHandle();
  // The handle is saved first because the buffer lets go of it here. GDI refuses to delete a
  // bitmap still selected into a DC, so the type of 0 below also proves it was deselected.
  buffer.Attach(nullptr);
  EXPECT_EQ(GetObjectType(handle), 0u);
  EXPECT_EQ(buffer.CreateDrawSurface(nullptr), nullptr);
}

TEST(Offscreen, EmptySizesMakeNoBitmap)
{
  for (C2DPoint const& size : {C2DPoint(0, 10), C2DPoint(10, 0), C2DPoint(-3, 4)})
  {
    CDDBOffscreen buffer(size, nullptr);
    EXPECT_EQ(buffer.GetHandle(), nullptr);
    EXPECT_EQ(buffer.GetSize(), C2DPoint(0, 0));
    EXPECT_EQ(buffer.CreateDrawSurface(nullptr), nullptr);
    EXPECT_EQ(buffer.CreateConstDrawSurface(nullptr), nullptr);
  }
  CDDBOffscreen screen(C2DPoint(3, 2), nullptr);
  EXPECT_EQ(screen.GetSize(), C2DPoint(3, 2));
  std::unique_ptr<IDrawSurface> surface(screen.CreateConstDrawSurface(nullptr));
  EXPECT_NE(surface, nullptr);
}

TEST(Region, BoxesIntersectionsAndOffsets)
{
  CSimple2DRegion region(C2DRectangle(10, 20, 30, 40));
  EXPECT_EQ(region.GetBoundingBox(), C2DRectangle(10, 20, 30, 40));
  EXPECT_FALSE(region.IsEmpty());

  // Rectangles are origin and size: x 10 to 40 meets 0 to 15 in 10 to 15, and y 20 to 60 meets 0
  // to 25 in 20 to 25, hence 5 by 5.
  EXPECT_EQ(region.GetIntersectionBox(C2DRectangle(0, 0, 15, 25)), C2DRectangle(10, 20, 5, 5));
  EXPECT_EQ(region.GetBoundingBox(), C2DRectangle(10, 20, 30, 40)); // unchanged
  EXPECT_EQ(region.GetIntersectionBox(C2DRectangle(100, 0, 5, 5)), C2DRectangle(0, 0, 0, 0));

  region.Offset(C2DPoint(-10, 5));
  EXPECT_EQ(region.GetBoundingBox(), C2DRectangle(0, 25, 30, 40));
  region.IntersectRectangle(C2DRectangle(20, 60, 100, 100));
  EXPECT_EQ(region.GetBoundingBox(), C2DRectangle(20, 60, 10, 5));
  region.IntersectRectangle(C2DRectangle(0, 0, 5, 5)); // disjoint
  EXPECT_TRUE(region.IsEmpty());
  EXPECT_EQ(region.GetBoundingBox(), C2DRectangle(0, 0, 0, 0));
  EXPECT_TRUE(IsRegionEmpty(region.GetHandle()));
}

TEST(Region, EmptyRectanglesNegativeSizesAndBadHandles)
{
  // A negative width counts as empty, not as a rectangle reaching left from 10 to 5.
  for (C2DRectangle const& r : {C2DRectangle(10, 10, 0, 5), C2DRectangle(10, 10, 5, 0), C2DRectangle(10, 10, -5, 5)})
  {
    CSimple2DRegion region(r);
    EXPECT_TRUE(region.IsEmpty());
    EXPECT_EQ(region.GetBoundingBox(), C2DRectangle(0, 0, 0, 0));
  }
  CSimple2DRegion none(static_cast<HRGN>(nullptr), false);
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.GetBoundingBox(), C2DRectangle(0, 0, 0, 0));
  EXPECT_TRUE(IsRegionEmpty(nullptr));
}

TEST(Region, IntersectionBoxesOfRegionsOfManyRectangles)
{
  // Twenty separate squares on a diagonal, more than a region's data usually holds.
  HRGN const handle = CreateRectRgn(0, 0, 0, 0);
  for (int i = 0; i < 20; ++i)
  {
    // The squares are one pixel wide with a gap of one between them, so they cannot merge into
    // fewer rectangles. CombineRgn copies the shape, which lets the square be deleted at once.
    HRGN const square = CreateRectRgn(2 * i, 2 * i, 2 * i + 1, 2 * i + 1);
    CombineRgn(handle, handle, square, RGN_OR);
    DeleteObject(square);
  }
  // Passing true hands the handle over, so the test does not delete it.
  CSimple2DRegion const region(handle, true);
  // The query spans 5 to 35; the squares inside it start at 6, 8 and so on to 34, giving 6 to 35,
  // a size of 29.
  EXPECT_EQ(region.GetIntersectionBox(C2DRectangle(5, 5, 30, 30)), C2DRectangle(6, 6, 29, 29));
  EXPECT_EQ(region.GetIntersectionBox(C2DRectangle(-10, -10, 100, 100)), C2DRectangle(0, 0, 39, 39));
  // Column 3 lies within the bounding box but between squares, so a box-only answer would fail
  // here.
  EXPECT_EQ(region.GetIntersectionBox(C2DRectangle(3, 0, 1, 40)), C2DRectangle(0, 0, 0, 0));
  EXPECT_EQ(region.GetIntersectionBox(C2DRectangle(10, 10, 0, 5)), C2DRectangle(0, 0, 0, 0));
}

TEST(Region, ClonesOwnTheirCopyAndWrappedRegionsStayWithTheirOwner)
{
  auto original = std::make_unique<CSimple2DRegion>(C2DRectangle(1, 2, 3, 4));
  std::unique_ptr<ISimple2DRegion> clone(original->Clone());
  original.reset();
  EXPECT_EQ(clone->GetBoundingBox(), C2DRectangle(1, 2, 3, 4));
  clone->Offset(C2DPoint(1, 1));
  EXPECT_EQ(clone->GetBoundingBox(), C2DRectangle(2, 3, 3, 4));

  // A wrapped union of two rectangles: the clone keeps its shape, not just its box.
  HRGN const handle = CreateRectRgn(0, 0, 2, 2);
  HRGN const second = CreateRectRgn(4, 4, 6, 6);
  CombineRgn(handle, handle, second, RGN_OR);
  DeleteObject(second);
  {
    CSimple2DRegion wrapped(handle, false);
    std::unique_ptr<ISimple2DRegion> copy(wrapped.Clone());
    EXPECT_EQ(copy->GetBoundingBox(), C2DRectangle(0, 0, 6, 6));
    EXPECT_EQ(copy->GetIntersectionBox(C2DRectangle(1, 1, 4, 4)), C2DRectangle(1, 1, 4, 4));
    // Columns 2 and 3 are the gap between the two rectangles; a clone made from the box alone
    // would report an overlap.
    EXPECT_EQ(copy->GetIntersectionBox(C2DRectangle(2, 0, 2, 6)), C2DRectangle(0, 0, 0, 0));
  }
  EXPECT_EQ(GetObjectType(handle), OBJ_REGION); // not owned: still there
  DeleteObject(handle);
}

TEST(Region, ClipRegionOfASurfaceLimitsFillsAndImages)
{
  CDIBBitmap bitmap(32, C2DPoint(6, 2));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  CSimple2DRegion left(C2DRectangle(0, 0, 2, 2));
  HRGN const both = CreateRectRgn(0, 0, 0, 0);
  HRGN const right = CreateRectRgn(4, 0, 6, 2);
  CombineRgn(both, left.GetHandle(), right, RGN_OR);
  // SelectClipRgn takes a copy of the region, so both handles can be deleted before drawing.
  SelectClipRgn(surface->GetDC(), both);
  DeleteObject(both);
  DeleteObject(right);
  surface->SetBackgroundColor(CRGBColor(9, 9, 9));
  surface->FillRectangle(C2DRectangle(0, 0, 6, 2));
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(Pixel(bitmap, x, 1), x < 2 || x >= 4 ? 0xFF090909u : 0u) << x;

  CDIBBitmap source(32, C2DPoint(6, 2));
  for (int i = 0; i < 12; ++i)
    static_cast<uint32_t*>(source.GetBits())[i] = 0xFF405060;
  std::unique_ptr<IImage> image(source.CreateImage());
  // Clears the pixels of the fill, while the clip stays selected in the surface's DC for the
  // image.
  bitmap.Clear();
  surface->DrawImage(*image, C2DPoint(0, 0));
  for (int x = 0; x < 6; ++x)
    EXPECT_EQ(Pixel(bitmap, x, 0), x < 2 || x >= 4 ? 0xFF405060u : 0u) << x;
}

} // namespace
