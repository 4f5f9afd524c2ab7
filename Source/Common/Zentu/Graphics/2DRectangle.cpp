/*
 * Rectangle arithmetic on half-open edges. Right and Bottom compute the outer edges in 64 bits,
 * and results go back to 32 bits through Saturate, which clamps instead of wrapping.
 */
#include "Zentu/Graphics/2DRectangle.h"

#include <algorithm>
#include <limits>

namespace Zentu {
namespace Core {

namespace {

int32_t Saturate(int64_t value)
{
  int64_t const low = std::numeric_limits<int32_t>::min();
  int64_t const high = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::min(std::max(value, low), high));
}

int64_t Right(C2DRectangle const& r)
{
  return int64_t(r.x) + r.width;
}
int64_t Bottom(C2DRectangle const& r)
{
  return int64_t(r.y) + r.height;
}

} // namespace

C2DRectangle C2DRectangle::FromCorners(C2DPoint const& first, C2DPoint const& last)
{
  // The + 1 counts the last pixel: x from 2 to 5 gives width 4. A last corner further left gives a
  // width of 0 or less, which Normalize does not turn back into the same pixels.
  return C2DRectangle(first.x, first.y, Saturate(int64_t(last.x) - first.x + 1),
                      Saturate(int64_t(last.y) - first.y + 1));
}

bool C2DRectangle::Contains(C2DPoint const& point) const
{
  return x <= point.x && point.x < Right(*this) && y <= point.y && point.y < Bottom(*this);
}

C2DRectangle& C2DRectangle::Normalize()
{
  if (width < 0)
  {
    // The edge must move before the width changes sign: x 10, width -4 becomes x 6, width 4.
    x = Saturate(int64_t(x) + width);
    width = Saturate(-int64_t(width));
  }
  if (height < 0)
  {
    y = Saturate(int64_t(y) + height);
    height = Saturate(-int64_t(height));
  }
  return *this;
}

C2DRectangle C2DRectangle::Intersect(C2DRectangle const& a, C2DRectangle const& b)
{
  int32_t const left = std::max(a.x, b.x);
  int32_t const top = std::max(a.y, b.y);
  int64_t const w = std::min(Right(a), Right(b)) - left;
  int64_t const h = std::min(Bottom(a), Bottom(b)) - top;
  return C2DRectangle(left, top, Saturate(std::max<int64_t>(0, w)), Saturate(std::max<int64_t>(0, h)));
}

// Works only if other spans the full width or the full height, and reaches over one of the
// remaining edges. A hole in the middle or a bitten corner leaves the rectangle unchanged.
void C2DRectangle::Subtract(C2DRectangle const& other)
{
  int64_t const right = Right(*this);
  int64_t const bottom = Bottom(*this);
  int64_t const otherRight = Right(other);
  int64_t const otherBottom = Bottom(other);

  if (other.x <= x && otherRight >= right)
  {
    if (other.y <= y)
    {
      // Cuts from the top: y 0, height 10 with other ending at 4 gives y 4, height 6. If other
      // covers everything, the height ends at 0 or below, which is empty. A d of 0 or less means
      // other ends above.
      int64_t const d = otherBottom - y;
      if (d > 0)
      {
        y = Saturate(y + d);
        height = Saturate(height - d);
      }
    }
    else if (otherBottom >= bottom)
    {
      int64_t const d = bottom - other.y;
      if (d > 0)
        height = Saturate(height - d);
    }
  }
  else if (other.y <= y && otherBottom >= bottom)
  {
    if (other.x <= x)
    {
      // Full cover was handled by the first branch, so here other ends before the right edge and
      // some width remains.
      int64_t const d = otherRight - x;
      if (d > 0)
      {
        x = Saturate(x + d);
        width = Saturate(width - d);
      }
    }
    else if (otherRight >= right)
    {
      int64_t const d = right - other.x;
      if (d > 0)
        width = Saturate(width - d);
    }
  }
}

} // namespace Core
} // namespace Zentu
