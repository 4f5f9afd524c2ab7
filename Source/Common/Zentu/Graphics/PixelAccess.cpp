/*
 * Sends single pixel reads and writes through GDI, where a failed read gives black; the bitmap
 * variant takes its DC from a draw surface it keeps open.
 */
#include "Zentu/Graphics/PixelAccess.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"

namespace Zentu {
namespace Graphics {

CRGBColor CPixelAccess::GetPixel(Core::C2DPoint const& point) const
{
  COLORREF const color = ::GetPixel(m_hdc, point.x, point.y);
  return color == CLR_INVALID ? CRGBColor() : CRGBColor::FromGDIColor(color);
}

void CPixelAccess::SetPixel(Core::C2DPoint const& point, CRGBColor const& color)
{
  ::SetPixel(m_hdc, point.x, point.y, color.ToGDIColor());
}

CSysBitmapPixelAccess::CSysBitmapPixelAccess(IBitmap const& bitmap)
  : CPixelAccess(nullptr), m_surface(bitmap.CreateConstDrawSurface(nullptr))
{
  // The base is built before m_surface exists, so it starts with a null DC and gets the real one
  // here.
  if (m_surface)
    m_hdc = m_surface->GetDC();
}

CSysBitmapPixelAccess::~CSysBitmapPixelAccess() = default;

} // namespace Graphics
} // namespace Zentu
