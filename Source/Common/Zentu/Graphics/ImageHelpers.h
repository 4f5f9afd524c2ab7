#pragma once
// Helpers around images: whole and clipped image draws, single bitmap pixels, and alpha images
// and masks built from colour images.

#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/RGBColor.h"

#include <cstdint>

namespace Zentu {
namespace Graphics {

class IBitmap;
class IDrawSurface;
class IImage;
class ISharedBitmap;

// Black outside the bitmap or when its pixels cannot be read.
CRGBColor GetBitmapPixel(IBitmap const& bitmap, Core::C2DPoint const& point);

void DrawImageWhole(IDrawSurface& surface, IImage const& image, Core::C2DPoint const& position);
void AlphaBlendImageWhole(IDrawSurface& surface, IImage const& image, Core::C2DPoint const& position, uint8_t opacity);
// The part of the image inside the rectangle (image coordinates) is drawn at the position.
void DrawImageClipped(IImage const& image, IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                      Core::C2DPoint const& position);
void AlphaBlendImageClipped(IImage const& image, IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                            Core::C2DPoint const& position, uint8_t opacity);
// Draws the whole image and deletes the surface (made for this one call; may be null).
void DrawImageOnSurface(IDrawSurface* surface, IImage const& image, Core::C2DPoint const& position);
// Blends the whole image (opacity 255) into the bitmap.
void AlphaBlendImageOnBitmap(IBitmap& bitmap, IImage const& image, Core::C2DPoint const& position);

// The colour bitmap premultiplied by the grey level of the mask, as a new 32-bit bitmap owned
// by the caller. Null unless both are 32-bit bitmaps of one size with pixel memory.
ISharedBitmap* CreateMaskedAlphaBitmap(IBitmap const& color, IBitmap const& mask);
// The image premultiplied by the grey level of the mask image (copied at (0, 0) into a bitmap
// of the image's size); owned by the caller, null when it cannot be made.
IImage* CreateAlphaImage(IImage const& image, IImage const& mask);
// A 1-bit bitmap, white where the image's alpha is 128 or more; owned by the caller, null when
// it cannot be made.
ISharedBitmap* CreateAlphaMask(IImage const& image);

} // namespace Graphics
} // namespace Zentu
