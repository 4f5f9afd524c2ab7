/*
 * Makes one-colour images for drawers to paint and a canvas whose pixels are read back after
 * drawing; both are 32-bit bitmaps addressed through the same top-down pixel lookup.
 */
#pragma once
// Solid test images and a canvas to draw drawers on, read pixel by pixel (0x00RRGGBB).

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"

#include <cstdint>
#include <memory>

namespace ImagePixels {

using Zentu::Core::C2DPoint;

inline uint32_t& At(Zentu::Graphics::IBitmap& bitmap, int x, int y)
{
  C2DPoint const size = bitmap.GetSize();
  // Rows are stored bottom-up: in a bitmap 4 wide and 50 high, y = 0 is stored row 49 and starts
  // at index 196.
  return static_cast<uint32_t*>(bitmap.GetBits())[(size.y - 1 - y) * size.x + x];
}

// Opaque, of one colour.
inline std::unique_ptr<Zentu::Graphics::ISharedImage> Solid(C2DPoint const& size, uint32_t rgb)
{
  Zentu::Graphics::CDIBBitmap bitmap(32, size);
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x)
      At(bitmap, x, y) = 0xFF000000u | rgb;
  return std::unique_ptr<Zentu::Graphics::ISharedImage>(
      dynamic_cast<Zentu::Graphics::ISharedImage*>(bitmap.CreateImage()));
}

constexpr uint32_t kUnpainted = 0x00ABCDEF;

struct CCanvas
{
  explicit CCanvas(C2DPoint const& size) : bitmap(32, size), surface(bitmap.CreateDrawSurface(nullptr))
  {
    for (int y = 0; y < size.y; ++y)
      for (int x = 0; x < size.x; ++x)
        At(bitmap, x, y) = kUnpainted;
  }
  // The top byte is masked off, so a pixel compares equal to a plain 0xRRGGBB constant whatever
  // drawing leaves there.
  uint32_t Pixel(int x, int y) { return At(bitmap, x, y) & 0x00FFFFFFu; }
  Zentu::Graphics::CDIBBitmap bitmap;
  // Declared after the bitmap it is created from, so it is also destroyed before it.
  std::unique_ptr<Zentu::Graphics::IDrawSurface> surface;
};

} // namespace ImagePixels
