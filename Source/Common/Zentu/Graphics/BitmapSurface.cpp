/*
 * Ties a memory DC to the bitmap selected into it while a surface lives. CreateBitmapSurface looks
 * up that bitmap and picks the surface type by its depth. SetPreviousBitmap has to follow, or the
 * destructor has nothing to select back.
 */
#include "Zentu/Graphics/BitmapSurface.h"

#include "Zentu/Graphics/DIBSurface.h"

namespace Zentu {
namespace Graphics {

CBitmapSurface::CBitmapSurface(HBITMAP bitmap, HDC hdc) : CDrawSurface(nullptr), m_bitmap(bitmap)
{
  AttachDC(hdc);
}

CBitmapSurface::~CBitmapSurface()
{
  m_bitmap.Detach();
  if (m_previousBitmap && GetDC())
    SelectObject(GetDC(), m_previousBitmap);
}

IBitmap const* CBitmapSurface::GetConstBitmap() const
{
  return &m_bitmap;
}

IBitmap* CBitmapSurface::GetBitmap()
{
  return &m_bitmap;
}

CBitmapSurface* CreateBitmapSurface(HDC hdc)
{
  auto const handle = static_cast<HBITMAP>(GetCurrentObject(hdc, OBJ_BITMAP));
  BITMAP record;
  // On null the DC still belongs to the caller, who has to delete it.
  if (!handle || GetObjectA(handle, sizeof(BITMAP), &record) != int(sizeof(BITMAP)) || !record.bmBits)
    return nullptr;
  switch (record.bmBitsPixel)
  {
  case 8:
    return new TDIBSurface<CDIB8MonoIterator>(handle, hdc);
  case 16:
    return new TDIBSurface<CDIB16BGRIterator>(handle, hdc);
  case 24:
    return new TDIBSurface<CDIB24BGRIterator>(handle, hdc);
  case 32:
    return new TDIBSurface<CDIB32BGRIterator>(handle, hdc);
  default:
    return new CBitmapSurface(handle, hdc);
  }
}

} // namespace Graphics
} // namespace Zentu
