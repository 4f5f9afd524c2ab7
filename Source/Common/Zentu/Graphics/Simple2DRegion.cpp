/*
 * Wraps a GDI region handle, turning rectangles given as position and size into GDI's exclusive
 * right and bottom edges and back. Clipping and moving change the held region in place, so a
 * region wrapped without ownership changes for its owner too. Clone gives an independent region to
 * alter instead.
 */
#include "Zentu/Graphics/Simple2DRegion.h"

#include "Zentu/Graphics/RegionRectangles.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace Zentu {
namespace Graphics {

namespace {

// Clamps a sum made in 64 bits, so x 2147483000 plus width 1000 ends at 2147483647 instead of
// wrapping to a negative edge.
int Edge(int64_t value)
{
  return int(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

HRGN MakeRectRegion(Core::C2DRectangle const& r)
{
  // A negative size is an empty rectangle, not one with its corners swapped.
  if (r.width <= 0 || r.height <= 0)
    return CreateRectRgn(0, 0, 0, 0);
  return CreateRectRgn(r.x, r.y, Edge(int64_t(r.x) + r.width), Edge(int64_t(r.y) + r.height));
}

Core::C2DRectangle BoxOf(HRGN region)
{
  RECT box{0, 0, 0, 0};
  if (GetRgnBox(region, &box) == ERROR)
    return Core::C2DRectangle(0, 0, 0, 0);
  return Core::C2DRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

} // namespace

CSimple2DRegion::CSimple2DRegion(Core::C2DRectangle const& rectangle)
  : m_region(MakeRectRegion(rectangle)), m_owned(true)
{
}

CSimple2DRegion::CSimple2DRegion(HRGN region, bool owned) : m_region(region), m_owned(owned) {}

CSimple2DRegion::~CSimple2DRegion()
{
  if (m_owned && m_region)
    DeleteObject(m_region);
}

Core::C2DRectangle CSimple2DRegion::GetBoundingBox() const
{
  return BoxOf(m_region);
}

bool CSimple2DRegion::IsEmpty() const
{
  Core::C2DRectangle const box = GetBoundingBox();
  return box.width == 0 || box.height == 0;
}

ISimple2DRegion* CSimple2DRegion::Clone() const
{
  // CombineRgn needs an existing region as its destination and replaces its contents, so the empty
  // rectangle is only a placeholder.
  HRGN const copy = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(copy, m_region, nullptr, RGN_COPY);
  return new CSimple2DRegion(copy, true);
}

void CSimple2DRegion::IntersectRectangle(Core::C2DRectangle const& rectangle)
{
  HRGN const other = MakeRectRegion(rectangle);
  // GDI lets the destination also be a source, so the handle stays the same across the clip.
  CombineRgn(m_region, m_region, other, RGN_AND);
  DeleteObject(other);
}

void CSimple2DRegion::Offset(Core::C2DPoint const& offset)
{
  OffsetRgn(m_region, offset.x, offset.y);
}

Core::C2DRectangle CSimple2DRegion::GetIntersectionBox(Core::C2DRectangle const& rectangle) const
{
  // The box of the pieces of the region's rectangles inside the rectangle, read from the
  // region's data: painting asks this for every child.
  if (rectangle.width <= 0 || rectangle.height <= 0)
    return Core::C2DRectangle(0, 0, 0, 0);
  CRegionRectangles const rects(m_region);
  RECT const clip{rectangle.x, rectangle.y, Edge(int64_t(rectangle.x) + rectangle.width),
                  Edge(int64_t(rectangle.y) + rectangle.height)};
  RECT box{0, 0, 0, 0};
  bool any = false;
  for (RECT const& each : rects)
  {
    // Columns 0 to 10 against a clip of 5 to 20 give 5 to 10; columns 30 to 40 give 30 to 20, an
    // inverted piece the next test drops.
    RECT const piece{std::max(each.left, clip.left), std::max(each.top, clip.top), std::min(each.right, clip.right),
                     std::min(each.bottom, clip.bottom)};
    if (piece.right <= piece.left || piece.bottom <= piece.top)
      continue;
    // The first piece replaces the zero box: a union with it would stretch 5 to 10 into 0 to 10.
    box = any ? RECT{std::min(box.left, piece.left), std::min(box.top, piece.top), std::max(box.right, piece.right),
                     std::max(box.bottom, piece.bottom)}
              : piece;
    any = true;
  }
  return Core::C2DRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

bool IsRegionEmpty(HRGN region)
{
  RECT box{0, 0, 0, 0};
  // GetRgnBox reports an empty region as NULLREGION, not ERROR, so emptiness is read from
  // coinciding edges.
  return GetRgnBox(region, &box) == ERROR || box.top == box.bottom || box.left == box.right;
}

} // namespace Graphics
} // namespace Zentu
