#include "Zentu/Graphics/SmoothPlotter.h"

namespace Zentu {
namespace Graphics {
namespace Plotting {

namespace {

enum : unsigned
{
  kInside = 0,
  kBeforeLeft = 1,
  kBeyondRight = 2,
  kBelowTop = 4,
  kAboveBottom = 8
};

unsigned OutCode(CBounds const& b, float x, float y)
{
  unsigned code = kInside;
  if (x < b.left)
    code |= kBeforeLeft;
  else if (x > b.right)
    code |= kBeyondRight;
  if (y < b.top)
    code |= kBelowTop;
  else if (y > b.bottom)
    code |= kAboveBottom;
  return code;
}

} // namespace

bool ClipSegment(CBounds const& bounds, float& x0, float& y0, float& x1, float& y1)
{
  // NaN compares false everywhere and would never settle: refuse it up front.
  if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
    return false;
  unsigned code0 = OutCode(bounds, x0, y0);
  unsigned code1 = OutCode(bounds, x1, y1);
  // Each pass moves one end onto an edge and clears that edge's bit: at most four passes each.
  for (int pass = 0; pass < 8; ++pass)
  {
    if ((code0 | code1) == kInside)
      return true;
    if ((code0 & code1) != 0)
      return false;
    unsigned const out = code0 != kInside ? code0 : code1;
    float x = 0.0f, y = 0.0f;
    if (out & kAboveBottom)
    {
      x = x0 + (x1 - x0) * (bounds.bottom - y0) / (y1 - y0);
      y = bounds.bottom;
    }
    else if (out & kBelowTop)
    {
      x = x0 + (x1 - x0) * (bounds.top - y0) / (y1 - y0);
      y = bounds.top;
    }
    else if (out & kBeyondRight)
    {
      y = y0 + (y1 - y0) * (bounds.right - x0) / (x1 - x0);
      x = bounds.right;
    }
    else
    {
      y = y0 + (y1 - y0) * (bounds.left - x0) / (x1 - x0);
      x = bounds.left;
    }
    if (out == code0)
    {
      x0 = x;
      y0 = y;
      code0 = OutCode(bounds, x0, y0);
    }
    else
    {
      x1 = x;
      y1 = y;
      code1 = OutCode(bounds, x1, y1);
    }
  }
  return (code0 | code1) == kInside;
}

} // namespace Plotting
} // namespace Graphics
} // namespace Zentu
