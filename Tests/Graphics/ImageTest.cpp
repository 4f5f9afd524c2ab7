/*
 * Checks images that share a bitmap's GDI handle, the surface calls that draw, blend and stretch
 * them, and the helpers that build alpha images and masks. The usual path is to fill a CDIBBitmap
 * with known pixels, create an image from it, draw that through a surface onto a second bitmap and
 * read exact pixels back. Targets start out zeroed, so an untouched pixel reads as 0. Create
 * functions return raw pointers that the caller owns, which is why the tests wrap them in
 * unique_ptr at once. Expected values depend on integer rounding, so they are exact and not
 * approximate.
 */
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/ImageHelpers.h"

#include <gtest/gtest.h>

#include <memory>

using Zentu::Core::C2DPoint;
using Zentu::Core::C2DRectangle;
using namespace Zentu::Graphics;

namespace {

// Reads 32-bit words, so it suits only 32-bit bitmaps, and the point must lie inside. The row is
// flipped because memory begins with the bottom row: in a 3 x 2 bitmap, (2, 1) is index (2 - 1 -
// 1) * 3 + 2 = 2.
uint32_t Pixel(IBitmap const& bitmap, int x, int y)
{
  C2DPoint const size = bitmap.GetSize();
  return static_cast<uint32_t const*>(bitmap.GetConstBits())[(size.y - 1 - y) * size.x + x];
}

// The writing counterpart of Pixel, with the same flip and the same lack of range checks. The
// value is stored as given, so a translucent colour must already be premultiplied.
void Put(IBitmap& bitmap, int x, int y, uint32_t value)
{
  C2DPoint const size = bitmap.GetSize();
  static_cast<uint32_t*>(bitmap.GetBits())[(size.y - 1 - y) * size.x + x] = value;
}

// Makes a pixel tell its own position, so a test can see which source pixel landed where: (2, 1)
// gives 0xFF020103. Coordinates and their sum must stay below 256, or they spill into the next
// channel.
uint32_t NumberedAt(int x, int y, uint32_t alpha = 0xFF)
{
  return alpha << 24 | uint32_t(x) << 16 | uint32_t(y) << 8 | uint32_t(x + y);
}

// A 32-bit bitmap whose pixel (x, y) is alpha << 24 | x << 16 | y << 8 | (x + y).
std::unique_ptr<CDIBBitmap> Numbered(int width, int height, uint32_t alpha = 0xFF)
{
  auto bitmap = std::make_unique<CDIBBitmap>(32, C2DPoint(width, height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      Put(*bitmap, x, y, NumberedAt(x, y, alpha));
  return bitmap;
}

TEST(Image, SharesTheBitmapsHandleAndOutlivesTheBitmap)
{
  auto bitmap = Numbered(3, 2);
  // Kept in a plain variable so that it can still be queried once its owners are gone.
  HBITMAP const handle = bitmap->GetHandle();
  std::unique_ptr<IImage> image(bitmap->CreateImage());
  auto* shared = dynamic_cast<ISharedImage*>(image.get());
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->GetReferenceCount(), 2);
  EXPECT_EQ(bitmap->GetReferenceCount(), 2);
  // The clone joins the same handle and adds a reference, so the count goes from 2 to 3.
  std::unique_ptr<ISharedImage> clone(shared->CloneConst());
  EXPECT_EQ(clone->GetReferenceCount(), 3);
  // Dropping the bitmap takes away one reference only; the handle has to stay usable through the
  // two images.
  bitmap.reset();
  EXPECT_EQ(clone->GetReferenceCount(), 2);
  EXPECT_EQ(image->GetConstHandle(), handle);
  EXPECT_EQ(image->GetHandle(), handle);
  EXPECT_EQ(image->GetSize(), C2DPoint(3, 2));
  EXPECT_EQ(image->GetBitsPerPixel(), 32);
  EXPECT_EQ(GetObjectType(handle), OBJ_BITMAP);
  image.reset();
  clone.reset();
  EXPECT_EQ(GetObjectType(handle), 0u); // the last one deleted the handle
}

TEST(Image, EmptyImagesReportNothingAndDrawNothing)
{
  // The cast picks the constructor. A null bitmap handle still gets a holder, hence count 1, while
  // a null holder leaves nothing to count, hence 0.
  CSharedImage empty(static_cast<HBITMAP>(nullptr));
  EXPECT_EQ(empty.GetSize(), C2DPoint(0, 0));
  EXPECT_EQ(empty.GetBitsPerPixel(), 0);
  EXPECT_EQ(empty.GetReferenceCount(), 1);
  CSharedImage noHolder(static_cast<CGDIObjectHolder*>(nullptr));
  EXPECT_EQ(noHolder.GetReferenceCount(), 0);
  std::unique_ptr<ISharedImage> clone(noHolder.Clone());
  EXPECT_EQ(clone->GetReferenceCount(), 0);
  EXPECT_EQ(clone->GetConstHandle(), nullptr);

  CDIBBitmap target(32, C2DPoint(2, 2));
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
  surface->DrawImage(empty, C2DPoint(0, 0));
  surface->AlphaBlendImage(empty, C2DPoint(0, 0), 255);
  surface->StretchImage(empty, C2DRectangle(0, 0, 2, 2));
  EXPECT_EQ(Pixel(target, 0, 0), 0u);

  // A surface without a DC draws nothing either.
  CSharedImage image(CreateDIB(C2DPoint(2, 2), 32));
  // There is no target to inspect here, so the test is that these calls return without a crash.
  CDrawSurface nothing(nullptr);
  nothing.DrawImage(image, C2DPoint(0, 0));
  nothing.AlphaBlendImage(image, C2DPoint(0, 0), 128);
  nothing.StretchImage(image, C2DRectangle(0, 0, 4, 4));
}

TEST(ImageDraw, PartsWholesAndClippedPartsLandOnExactPixels)
{
  auto source = Numbered(4, 3);
  std::unique_ptr<IImage> image(source->CreateImage());
  CDIBBitmap target(32, C2DPoint(8, 6));
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));

  // The arguments are source corner, target corner and size. Source pixels (1, 1) to (2, 2) cover
  // target (5, 4) to (6, 5), and the checks include neighbours on either side.
  surface->DrawImagePart(*image, C2DPoint(1, 1), C2DPoint(5, 4), C2DPoint(2, 2));
  EXPECT_EQ(Pixel(target, 5, 4), NumberedAt(1, 1));
  EXPECT_EQ(Pixel(target, 6, 5), NumberedAt(2, 2));
  EXPECT_EQ(Pixel(target, 4, 4), 0u);
  EXPECT_EQ(Pixel(target, 7, 5), 0u);

  // Whole image through the origin; the clip limits it.
  surface->OffsetOrigin(C2DPoint(1, 0));
  // The clip is given in shifted coordinates. With the origin at x = 1, columns 0 to 2 mean target
  // columns 1 to 3, so the image's fourth column, which would land on 4, is cut off.
  surface->IntersectClip(C2DRectangle(0, 0, 3, 6));
  surface->DrawImage(*image, C2DPoint(0, 0));
  EXPECT_EQ(Pixel(target, 1, 0), NumberedAt(0, 0));
  EXPECT_EQ(Pixel(target, 3, 2), NumberedAt(2, 2));
  EXPECT_EQ(Pixel(target, 4, 2), 0u); // column 3 of the image is outside the clip
  EXPECT_EQ(Pixel(target, 0, 0), 0u);

  // The clipped helpers draw only the part of the rectangle inside the image.
  CDIBBitmap other(32, C2DPoint(6, 6));
  std::unique_ptr<IDrawSurface> second(other.CreateDrawSurface(nullptr));
  // The rectangle spans columns 2 to 11 and rows -5 to 1, of which columns 2 to 3 and rows 0 to 1
  // lie inside the 4 x 3 image. What remains is placed with its corner on the target point; the
  // rows cut off above do not push it down.
  DrawImageClipped(*image, *second, C2DRectangle(2, -5, 10, 7), C2DPoint(1, 1));
  EXPECT_EQ(Pixel(other, 1, 1), NumberedAt(2, 0));
  EXPECT_EQ(Pixel(other, 2, 2), NumberedAt(3, 1));
  EXPECT_EQ(Pixel(other, 3, 1), 0u);
  EXPECT_EQ(Pixel(other, 1, 3), 0u);
  other.Clear();
  // This rectangle misses the image entirely and must draw nothing, which the zero at (0, 0)
  // confirms afterwards.
  DrawImageClipped(*image, *second, C2DRectangle(10, 10, 3, 3), C2DPoint(0, 0));
  DrawImageWhole(*second, *image, C2DPoint(2, 3));
  EXPECT_EQ(Pixel(other, 0, 0), 0u);
  EXPECT_EQ(Pixel(other, 5, 5), NumberedAt(3, 2));
  EXPECT_EQ(Pixel(other, 2, 3), NumberedAt(0, 0));

  // The surface handed to DrawImageOnSurface is used once and deleted.
  CDIBBitmap third(32, C2DPoint(4, 3));
  // The raw surface is handed over, so it must not be wrapped or deleted here. A null surface is
  // accepted as well.
  DrawImageOnSurface(third.CreateDrawSurface(nullptr), *image, C2DPoint(0, 0));
  EXPECT_EQ(Pixel(third, 3, 2), NumberedAt(3, 2));
  DrawImageOnSurface(nullptr, *image, C2DPoint(0, 0));
}

TEST(ImageDraw, AlphaBlendsArePremultipliedOrConstant)
{
  // Premultiplied source: half-transparent red (alpha 0x80, red 0x80) and a clear pixel.
  CDIBBitmap sourceBitmap(32, C2DPoint(2, 1));
  Put(sourceBitmap, 0, 0, 0x80800000);
  Put(sourceBitmap, 1, 0, 0x00000000);
  std::unique_ptr<IImage> image(sourceBitmap.CreateImage());

  struct CCase
  {
    uint8_t opacity;
    // For opacity 128, the source alpha and red become (128 * 128 + 127) / 255 = 64 = 0x40. The
    // blue keeps (255 * (255 - 64) + 127) / 255 = 191 = 0xBF, and alpha adds up to 64 + 191 = 255,
    // giving 0xFF4000BF.
    uint32_t first;  // over opaque blue 0xFF0000FF
    uint32_t second; // the clear pixel leaves the blue
  };
  // s' = (s * c + 127) / 255, d = min(255, s' + (d * (255 - a') + 127) / 255)
  CCase const cases[] = {
      {255, 0xFF80007F, 0xFF0000FF},
      {128, 0xFF4000BF, 0xFF0000FF},
      {0, 0xFF0000FF, 0xFF0000FF},
  };
  for (CCase const& c : cases)
  {
    // One column wider than the image, so that a blend running past its edge would be noticed.
    CDIBBitmap target(32, C2DPoint(3, 1));
    for (int x = 0; x < 3; ++x)
      Put(target, x, 0, 0xFF0000FF);
    std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
    surface->AlphaBlendImage(*image, C2DPoint(0, 0), c.opacity);
    EXPECT_EQ(Pixel(target, 0, 0), c.first) << int(c.opacity);
    EXPECT_EQ(Pixel(target, 1, 0), c.second) << int(c.opacity);
    EXPECT_EQ(Pixel(target, 2, 0), 0xFF0000FFu);
  }

  // A 24-bit image has no per-pixel alpha: the opacity alone mixes it in.
  CDIBBitmap rgb(24, C2DPoint(1, 1));
  {
    // The braces end this surface before the bitmap serves as a source, since GDI lets a bitmap be
    // selected into only one memory DC at a time.
    std::unique_ptr<IDrawSurface> fill(rgb.CreateDrawSurface(nullptr));
    fill->SetBackgroundColor(CRGBColor(200, 0, 0));
    fill->FillRectangle(C2DRectangle(0, 0, 1, 1));
  }
  std::unique_ptr<IImage> opaque(rgb.CreateImage());
  CDIBBitmap target(32, C2DPoint(1, 1));
  Put(target, 0, 0, 0xFF000064);
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
  AlphaBlendImageWhole(*surface, *opaque, C2DPoint(0, 0), 51);
  // d = (s * c + d * (255 - c) + 127) / 255: red (200 * 51 + 127) / 255 = 40, blue 80.
  EXPECT_EQ(Pixel(target, 0, 0) & 0x00FFFFFF, 0x00280050u);

  // A part of the source outside the image fails the whole blend.
  surface->AlphaBlendImagePart(*image, C2DPoint(1, 0), C2DPoint(0, 0), C2DPoint(2, 1), 255);
  EXPECT_EQ(Pixel(target, 0, 0) & 0x00FFFFFF, 0x00280050u);
  // The clipped helper first cuts the 5 x 5 rectangle down to 2 x 1, so the blend goes through.
  // Red is 128 + (40 * 127 + 127) / 255 = 148 = 0x94, blue (80 * 127 + 127) / 255 = 40 = 0x28.
  AlphaBlendImageClipped(*image, *surface, C2DRectangle(0, 0, 5, 5), C2DPoint(0, 0), 255);
  EXPECT_EQ(Pixel(target, 0, 0) & 0x00FFFFFF, 0x00940028u); // 0x80 + 40 * 127 / 255
}

TEST(ImageDraw, StretchAveragesAndRestoresTheStretchMode)
{
  CDIBBitmap sourceBitmap(32, C2DPoint(2, 2));
  Put(sourceBitmap, 0, 0, 0xFF000000);
  Put(sourceBitmap, 1, 0, 0xFFFFFFFF);
  Put(sourceBitmap, 0, 1, 0xFF0000FF);
  Put(sourceBitmap, 1, 1, 0xFF0000FF);
  std::unique_ptr<IImage> image(sourceBitmap.CreateImage());
  CDIBBitmap target(32, C2DPoint(4, 4));
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
  // Set to a mode other than the HALFTONE used for stretching, so the later check can tell that
  // the caller's mode was put back.
  SetStretchBltMode(surface->GetDC(), COLORONCOLOR);

  surface->StretchImage(*image, C2DRectangle(0, 0, 4, 4));
  // Doubling turns a source pixel into a 2 x 2 block: target (3, 1) comes from source (1, 0), and
  // (2, 3) from (1, 1).
  EXPECT_EQ(Pixel(target, 0, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(target, 3, 1), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(target, 2, 3), 0xFF0000FFu);
  EXPECT_EQ(GetStretchBltMode(surface->GetDC()), COLORONCOLOR);

  // Shrinking averages the covered pixels (HALFTONE).
  surface->StretchImagePart(*image, C2DRectangle(0, 0, 2, 1), C2DRectangle(0, 0, 1, 1));
  EXPECT_EQ(Pixel(target, 0, 0), 0xFF808080u);
  // Now the four pixels are averaged. Red and green have one 255 among them, 255 / 4 = 63.75,
  // expected as 64 = 0x40.
  surface->StretchImage(*image, C2DRectangle(0, 0, 1, 1));
  EXPECT_EQ(Pixel(target, 0, 0), 0xFF4040BFu); // blue (0 + 3 * 255) / 4
}

TEST(ImageHelpers, GetBitmapPixelReadsOnlyInsideTheBitmap)
{
  auto bitmap = Numbered(3, 2);
  EXPECT_EQ(GetBitmapPixel(*bitmap, C2DPoint(2, 1)), CRGBColor(2, 1, 3));
  // One point just past each of the four edges. The answer is black, so a caller cannot tell it
  // from a black pixel inside.
  for (C2DPoint const& outside : {C2DPoint(3, 0), C2DPoint(0, 2), C2DPoint(-1, 0), C2DPoint(0, -1)})
    EXPECT_EQ(GetBitmapPixel(*bitmap, outside), CRGBColor(0, 0, 0));
  CSharedBitmap empty;
  EXPECT_EQ(GetBitmapPixel(empty, C2DPoint(0, 0)), CRGBColor(0, 0, 0));
}

TEST(ImageHelpers, MaskedAlphaBitmapPremultipliesByTheMasksGrey)
{
  CDIBBitmap color(32, C2DPoint(4, 1));
  CDIBBitmap mask(32, C2DPoint(4, 1));
  // The colour's top byte is 0 on purpose: the alpha of the result has to come from the mask.
  for (int x = 0; x < 4; ++x)
    Put(color, x, 0, 0x00FF6400); // (255, 100, 0)
  Put(mask, 0, 0, 0x00FFFFFF);
  Put(mask, 1, 0, 0x00000000);
  Put(mask, 2, 0, 0x00808080);
  Put(mask, 3, 0, 0x00FF0000); // red only: (0 + 0 + 255) >> 2 = 63
  // The mask's channel weights add up to four before the shift, so grey 0x80 stays 128. The colour
  // is then scaled and rounded down: 100 * 128 / 255 = 50 = 0x32, and for the red mask pixel 100 *
  // 63 / 255 = 24 = 0x18.
  std::unique_ptr<ISharedBitmap> result(CreateMaskedAlphaBitmap(color, mask));
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetBitsPerPixel(), 32);
  EXPECT_EQ(Pixel(*result, 0, 0), 0xFFFF6400u);
  EXPECT_EQ(Pixel(*result, 1, 0), 0x00000000u);
  EXPECT_EQ(Pixel(*result, 2, 0), 0x80803200u);
  EXPECT_EQ(Pixel(*result, 3, 0), 0x3F3F1800u);

  // The two bitmaps must agree in size and both be 32-bit. The grey one has the matching size, so
  // its depth alone causes the null result, whichever argument it is.
  CDIBBitmap smaller(32, C2DPoint(3, 1));
  CDIBBitmap grey(8, C2DPoint(4, 1));
  EXPECT_EQ(CreateMaskedAlphaBitmap(color, smaller), nullptr);
  EXPECT_EQ(CreateMaskedAlphaBitmap(color, grey), nullptr);
  EXPECT_EQ(CreateMaskedAlphaBitmap(grey, color), nullptr);
}

TEST(ImageHelpers, AlphaImageFromAColourImageAndAMaskImage)
{
  CDIBBitmap color(24, C2DPoint(2, 1));
  CDIBBitmap mask(24, C2DPoint(3, 2)); // larger: only the image's size is used
  {
    std::unique_ptr<IDrawSurface> c(color.CreateDrawSurface(nullptr));
    c->SetBackgroundColor(CRGBColor(255, 100, 0));
    c->FillRectangle(C2DRectangle(0, 0, 2, 1));
    std::unique_ptr<IDrawSurface> m(mask.CreateDrawSurface(nullptr));
    m->SetBackgroundColor(CRGBColor(128, 128, 128));
    // Only column 1 of the top row is marked. The rest of the mask stays black, so the first
    // result pixel must be fully clear.
    m->FillRectangle(C2DRectangle(1, 0, 1, 1));
  }
  std::unique_ptr<IImage> colorImage(color.CreateImage());
  std::unique_ptr<IImage> maskImage(mask.CreateImage());
  std::unique_ptr<IImage> alpha(CreateAlphaImage(*colorImage, *maskImage));
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(alpha->GetSize(), C2DPoint(2, 1));
  EXPECT_EQ(alpha->GetBitsPerPixel(), 32);
  // The result has a bitmap of its own and shares neither source's handle.
  EXPECT_EQ(dynamic_cast<ISharedImage&>(*alpha).GetReferenceCount(), 1);

  CDIBBitmap target(32, C2DPoint(2, 1));
  std::unique_ptr<IDrawSurface> surface(target.CreateDrawSurface(nullptr));
  // The image offers no direct view of its pixels here, so it is drawn onto a cleared 32-bit
  // target where Pixel can read them.
  surface->DrawImage(*alpha, C2DPoint(0, 0));
  EXPECT_EQ(Pixel(target, 0, 0), 0x00000000u);
  EXPECT_EQ(Pixel(target, 1, 0), 0x80803200u);
}

TEST(ImageHelpers, AlphaMaskIsWhereTheImageIsMostlyOpaque)
{
  CDIBBitmap sourceBitmap(32, C2DPoint(4, 1));
  Put(sourceBitmap, 0, 0, 0xFFFFFFFF);
  // Opaque-looking and colour are set against each other: this pixel is black with alpha 0xC0, the
  // next is lighter with alpha 0x40. The mask must follow alpha. The exact limit between those two
  // values is not pinned down.
  Put(sourceBitmap, 1, 0, 0xC0000000);
  Put(sourceBitmap, 2, 0, 0x40404040);
  Put(sourceBitmap, 3, 0, 0x00000000);
  std::unique_ptr<IImage> image(sourceBitmap.CreateImage());
  std::unique_ptr<ISharedBitmap> mask(CreateAlphaMask(*image));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->GetBitsPerPixel(), 1);
  EXPECT_EQ(mask->GetSize(), C2DPoint(4, 1));
  // Pixel cannot read a 1-bit bitmap, so the colours are fetched through the helper.
  EXPECT_EQ(GetBitmapPixel(*mask, C2DPoint(0, 0)), CRGBColor(255, 255, 255));
  EXPECT_EQ(GetBitmapPixel(*mask, C2DPoint(1, 0)), CRGBColor(255, 255, 255));
  EXPECT_EQ(GetBitmapPixel(*mask, C2DPoint(2, 0)), CRGBColor(0, 0, 0));
  EXPECT_EQ(GetBitmapPixel(*mask, C2DPoint(3, 0)), CRGBColor(0, 0, 0));

  CSharedImage empty(static_cast<HBITMAP>(nullptr));
  EXPECT_EQ(CreateAlphaMask(empty), nullptr);
  EXPECT_EQ(CreateAlphaImage(empty, empty), nullptr);
}

TEST(ImageHelpers, AlphaBlendImageOnBitmapBlendsTheWholeImage)
{
  CDIBBitmap sourceBitmap(32, C2DPoint(1, 1));
  Put(sourceBitmap, 0, 0, 0x80008000);
  std::unique_ptr<IImage> image(sourceBitmap.CreateImage());
  CDIBBitmap target(32, C2DPoint(2, 2));
  // The target is all zero, so the premultiplied source arrives unchanged: 0x80 + 0 * 127 / 255 =
  // 0x80 in both alpha and green. Pixel (0, 0) shows that the offset was respected.
  AlphaBlendImageOnBitmap(target, *image, C2DPoint(1, 1));
  EXPECT_EQ(Pixel(target, 1, 1), 0x80008000u);
  EXPECT_EQ(Pixel(target, 0, 0), 0u);
}

} // namespace
