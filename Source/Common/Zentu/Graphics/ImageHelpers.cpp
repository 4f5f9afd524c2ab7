/*
 * Draws images whole or clipped through a surface's part operations, and builds alpha bitmaps and
 * masks by working on 32-bit pixels in memory. To reach an image's pixels it first draws the image
 * into a temporary 32-bit bitmap and then reads that bitmap's memory directly. Colours are stored
 * premultiplied, with the mask's grey level as alpha. Surfaces and intermediate bitmaps are held
 * by smart pointers or on the stack, so early returns free them; results pass to the caller as
 * plain pointers.
 */
#include "Zentu/Graphics/ImageHelpers.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/PixelAccess.h"

#include <cstddef>
#include <cstring>
#include <memory>

namespace Zentu {
namespace Graphics {

namespace {

// Number of 32-bit pixels of a bitmap of that size (rows of 32-bit DIBs have no padding).
std::size_t PixelCount(Core::C2DPoint const& size)
{
  // Both sides are widened before the multiplication, so the product is not formed in 32-bit int
  // on 64-bit builds.
  return std::size_t(size.x) * std::size_t(size.y);
}

uint32_t LoadPixel(void const* bits, std::size_t index)
{
  // Copying the four bytes reads the pixel without assuming that the memory is aligned or typed as
  // uint32_t.
  uint32_t value;
  std::memcpy(&value, static_cast<uint8_t const*>(bits) + index * 4, 4);
  return value;
}

void StorePixel(void* bits, std::size_t index, uint32_t value)
{
  std::memcpy(static_cast<uint8_t*>(bits) + index * 4, &value, 4);
}

// A new 32-bit bitmap of the image's size holding the image copied at (0, 0).
std::unique_ptr<CDIBBitmap> CopyImage(IImage const& image, Core::C2DPoint const& size)
{
  auto bitmap = std::make_unique<CDIBBitmap>(32, size);
  std::unique_ptr<IDrawSurface> surface(bitmap->CreateDrawSurface(nullptr));
  // No surface means nothing could be drawn; null tells the caller so instead of passing on a
  // blank bitmap.
  if (!surface)
    return nullptr;
  surface->DrawImagePart(image, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size);
  return bitmap;
}

} // namespace

CRGBColor GetBitmapPixel(IBitmap const& bitmap, Core::C2DPoint const& point)
{
  Core::C2DPoint const size = bitmap.GetSize();
  // Checked before the pixel access is created, so GetPixel only sees points inside the bitmap.
  if (point.x < 0 || point.y < 0 || point.x >= size.x || point.y >= size.y)
    return CRGBColor(0, 0, 0);
  std::unique_ptr<IRGBPixelAccess> const access(bitmap.CreatePixelAccessConst());
  return access ? access->GetPixel(point) : CRGBColor(0, 0, 0);
}

void DrawImageWhole(IDrawSurface& surface, IImage const& image, Core::C2DPoint const& position)
{
  surface.DrawImagePart(image, Core::C2DPoint(0, 0), position, image.GetSize());
}

void AlphaBlendImageWhole(IDrawSurface& surface, IImage const& image, Core::C2DPoint const& position, uint8_t opacity)
{
  surface.AlphaBlendImagePart(image, Core::C2DPoint(0, 0), position, image.GetSize(), opacity);
}

void DrawImageClipped(IImage const& image, IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                      Core::C2DPoint const& position)
{
  Core::C2DPoint const size = image.GetSize();
  // Cuts off what reaches past the image: with an image 100 wide, a rectangle from x 80, 50 wide,
  // leaves 20 columns to draw.
  Core::C2DRectangle const part = Core::C2DRectangle::Intersect(rectangle, Core::C2DRectangle(0, 0, size.x, size.y));
  surface.DrawImagePart(image, Core::C2DPoint(part.x, part.y), position, Core::C2DPoint(part.width, part.height));
}

void AlphaBlendImageClipped(IImage const& image, IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                            Core::C2DPoint const& position, uint8_t opacity)
{
  Core::C2DPoint const size = image.GetSize();
  Core::C2DRectangle const part = Core::C2DRectangle::Intersect(rectangle, Core::C2DRectangle(0, 0, size.x, size.y));
  surface.AlphaBlendImagePart(image, Core::C2DPoint(part.x, part.y), position, Core::C2DPoint(part.width, part.height),
                              opacity);
}

void DrawImageOnSurface(IDrawSurface* surface, IImage const& image, Core::C2DPoint const& position)
{
  // Ownership is taken at once, so the surface is also deleted when drawing throws.
  std::unique_ptr<IDrawSurface> const owned(surface);
  if (owned)
    DrawImageWhole(*owned, image, position);
}

void AlphaBlendImageOnBitmap(IBitmap& bitmap, IImage const& image, Core::C2DPoint const& position)
{
  std::unique_ptr<IDrawSurface> const surface(bitmap.CreateDrawSurface(nullptr));
  if (surface)
    AlphaBlendImageWhole(*surface, image, position, 255);
}

ISharedBitmap* CreateMaskedAlphaBitmap(IBitmap const& color, IBitmap const& mask)
{
  Core::C2DPoint const size = color.GetSize();
  // The loop below walks all three bitmaps with one index and one pixel count, so a difference in
  // depth or size would read past the end of a buffer.
  if (color.GetBitsPerPixel() != 32 || mask.GetBitsPerPixel() != 32 || mask.GetSize() != size)
    return nullptr;
  void const* colorBits = color.GetConstBits();
  void const* maskBits = mask.GetConstBits();
  if (!colorBits || !maskBits)
    return nullptr;
  auto result = std::make_unique<CDIBBitmap>(32, size);
  void* bits = result->GetBits();
  if (!bits)
    return nullptr;
  // Both bitmaps share one row order, so pixel i is the same picture pixel in all three.
  std::size_t const count = PixelCount(size);
  for (std::size_t i = 0; i < count; ++i)
  {
    uint32_t const c = LoadPixel(colorBits, i);
    uint32_t const k = LoadPixel(maskBits, i);
    // Weights of 1, 2 and 1 over 4 keep the grey level within 0..255, so it fits the alpha byte.
    uint32_t const m = ((k & 0xFF) + 2 * ((k >> 8) & 0xFF) + ((k >> 16) & 0xFF)) >> 2;
    // Scales the colour by the mask: 200 under a grey of 128 becomes 200 * 128 / 255 = 100. No
    // channel can exceed the alpha, as premultiplied pixels require. The colour's own alpha byte
    // is ignored.
    uint32_t const red = ((c >> 16) & 0xFF) * m / 255;
    uint32_t const green = ((c >> 8) & 0xFF) * m / 255;
    uint32_t const blue = (c & 0xFF) * m / 255;
    StorePixel(bits, i, m << 24 | red << 16 | green << 8 | blue);
  }
  return result.release();
}

IImage* CreateAlphaImage(IImage const& image, IImage const& mask)
{
  Core::C2DPoint const size = image.GetSize();
  // Both copies get the image's size, whatever the size of the mask image, so the size check in
  // CreateMaskedAlphaBitmap holds.
  std::unique_ptr<CDIBBitmap> const color = CopyImage(image, size);
  std::unique_ptr<CDIBBitmap> const grey = CopyImage(mask, size);
  if (!color || !grey)
    return nullptr;
  std::unique_ptr<ISharedBitmap> const result(CreateMaskedAlphaBitmap(*color, *grey));
  return result ? result->CreateImage() : nullptr;
}

ISharedBitmap* CreateAlphaMask(IImage const& image)
{
  Core::C2DPoint const size = image.GetSize();
  CDIBBitmap alpha(32, size);
  void* bits = alpha.GetBits();
  if (!bits)
    return nullptr;
  // Blending mixes with what is already in the bitmap, so it is cleared first; otherwise the alpha
  // read below would not depend on the image alone.
  alpha.Clear();
  // The helper's surface is gone when it returns, so the loop can work on the pixel memory
  // directly.
  AlphaBlendImageOnBitmap(alpha, image, Core::C2DPoint(0, 0));
  std::size_t const count = PixelCount(size);
  for (std::size_t i = 0; i < count; ++i)
  {
    // Spreads the alpha over red, green and blue and makes the pixel opaque: an alpha of 0x80
    // becomes 0xFF808080.
    uint32_t const a = LoadPixel(bits, i) >> 24;
    StorePixel(bits, i, 0xFF000000u | a * 0x010101u);
  }
  auto mask = std::make_unique<CDIBBitmap>(1, size);
  std::unique_ptr<IDrawSurface> const surface(mask->CreateDrawSurface(nullptr));
  if (!surface)
    return nullptr;
  // Drawing the grey picture into the 1-bit bitmap does the reduction to black and white.
  surface->DrawBitmapPart(alpha, Core::C2DPoint(0, 0), Core::C2DPoint(0, 0), size);
  return mask.release();
}

} // namespace Graphics
} // namespace Zentu
