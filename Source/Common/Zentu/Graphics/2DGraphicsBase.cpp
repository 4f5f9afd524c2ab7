/*
 * Stores the size of a graphics object and tells listeners when it changes or a repaint is wanted.
 * A size change fires only the size event; repainting is asked for separately through Invalidate.
 */
#include "Zentu/Graphics/2DGraphicsBase.h"

#include "Zentu/Graphics/Simple2DRegion.h"

#include <algorithm>

namespace Zentu {
namespace Graphics {

void C2DGraphicsBase::SetSize(Core::C2DPoint const& size)
{
  if (size.x == m_width && size.y == m_height)
    return;
  int32_t const width = std::max(size.x, 0);
  int32_t const height = std::max(size.y, 0);
  // Compares again after clamping: (-5, 10) on a stored (0, 10) changes nothing and must not
  // notify.
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  // Comes after both fields are stored, so listeners read the new size.
  m_sizeEvent.Notify();
}

void C2DGraphicsBase::Invalidate()
{
  Core::C2DRectangle const bounds = GetBounds();
  m_invalidateEvent.Notify(bounds);
}

Core::C2DRectangle C2DGraphicsBase::GetDrawRectangle(ISimple2DRegion const* region) const
{
  return region ? region->GetBoundingBox() : GetBounds();
}

} // namespace Graphics
} // namespace Zentu
