#pragma once
// Integer rectangle: the left and top edges lie inside, the right (x + width) and bottom
// (y + height) edges outside. A width or height of 0 or less is empty; negative sizes are kept
// as stored until Normalize. Edge arithmetic is done in 64 bits, so no input overflows.

#include "Zentu/Graphics/2DPoint.h"

namespace Zentu {
namespace Core {

struct C2DRectangle
{
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;

  constexpr C2DRectangle() = default;
  constexpr C2DRectangle(int32_t px, int32_t py, int32_t w, int32_t h) : x(px), y(py), width(w), height(h) {}
  constexpr C2DRectangle(C2DPoint const& position, C2DPoint const& size)
    : x(position.x), y(position.y), width(size.x), height(size.y)
  {
  }

  // Two corners taken as inclusive pixels: equal corners give a 1 x 1 rectangle.
  static C2DRectangle FromCorners(C2DPoint const& first, C2DPoint const& last);

  constexpr bool operator==(C2DRectangle const& other) const
  {
    return x == other.x && y == other.y && width == other.width && height == other.height;
  }
  constexpr bool operator!=(C2DRectangle const& other) const { return !(*this == other); }

  bool Contains(C2DPoint const& point) const;

  // Makes width and height non-negative by moving the left / top edge; returns this rectangle.
  C2DRectangle& Normalize();

  // An empty result keeps the larger left and top.
  static C2DRectangle Intersect(C2DRectangle const& a, C2DRectangle const& b);

  // Removes the part covered by other only when the rest is again one rectangle.
  void Subtract(C2DRectangle const& other);
};

} // namespace Core
} // namespace Zentu
