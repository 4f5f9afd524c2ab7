#pragma once
// Draw surfaces over a memory DC holding a bitmap: the bitmap is exposed as an IBitmap, and the
// previously selected bitmap goes back into the DC before the surface deletes it.

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"

namespace Zentu {
namespace Graphics {

class CBitmapSurface : public CDrawSurface
{
public:
  // Owns the DC from now on, never the bitmap.
  CBitmapSurface(HBITMAP bitmap, HDC hdc);
  ~CBitmapSurface() override;

  IBitmap const* GetConstBitmap() const override;
  IBitmap* GetBitmap() override;

  // The bitmap to select back into the DC on destruction.
  void SetPreviousBitmap(HBITMAP previous) { m_previousBitmap = previous; }

private:
  HBITMAP m_previousBitmap = nullptr;
  CBitmapAdapter m_bitmap;
};

// The surface for the DIB section selected into the DC (see CreateDrawSurface), or null.
CBitmapSurface* CreateBitmapSurface(HDC hdc);

} // namespace Graphics
} // namespace Zentu
