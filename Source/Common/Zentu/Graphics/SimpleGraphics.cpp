/*
 * Paints a solid fill or a pen outline, and tests hits for an area that draws nothing. Colours and
 * pen are set on the surface first, because the drawing calls take only a rectangle.
 */
#include "Zentu/Graphics/SimpleGraphics.h"

#include "Zentu/Graphics/DrawSurface.h"

namespace Zentu {
namespace Graphics {

CColorDrawer::CColorDrawer(CRGBColor const& color, bool hit) : m_color(color), m_hit(hit) {}

void CColorDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const* region) const
{
  surface.SetBackgroundColor(m_color);
  surface.FillRectangle(GetDrawRectangle(region));
}

void C2DRectangleGraphics::Draw(IDrawSurface& surface, ISimple2DRegion const*) const
{
  Core::C2DPoint const size = GetSize();
  // Skipped only when both sizes are zero: 0 by 20 still draws.
  if (size.x == 0 && size.y == 0)
    return;
  surface.SetTransparentBackground(true);
  surface.SetColor(m_color);
  surface.SetPenStyle(m_penStyle);
  surface.DrawRectangle(GetBounds());
}

bool C2DEmptyGraphics::HitTest(Core::C2DPoint const& point) const
{
  Core::C2DPoint const size = GetSize();
  // Right and bottom are exclusive: width 10 accepts x from 0 to 9.
  return m_hit && point.x >= 0 && point.x < size.x && point.y >= 0 && point.y < size.y;
}

} // namespace Graphics
} // namespace Zentu
