#pragma once
// Pixel positions and sizes. y grows downwards, as on every device context of the system.

#include <cstdint>

namespace Zentu {
namespace Core {

// Integer point; also carries sizes (x = width, y = height).
struct C2DPoint
{
  int32_t x = 0;
  int32_t y = 0;

  constexpr C2DPoint() = default;
  constexpr C2DPoint(int32_t px, int32_t py) : x(px), y(py) {}

  constexpr bool operator==(C2DPoint const& other) const { return x == other.x && y == other.y; }
  constexpr bool operator!=(C2DPoint const& other) const { return !(*this == other); }

  // Wraps around on overflow instead of invoking undefined behaviour.
  C2DPoint& operator+=(C2DPoint const& other);
  void Negate();
};

// Float point of the antialiased (smooth) pen operations.
struct C2DFloatPoint
{
  float x = 0.0f;
  float y = 0.0f;

  constexpr C2DFloatPoint() = default;
  constexpr C2DFloatPoint(float px, float py) : x(px), y(py) {}
};

} // namespace Core
} // namespace Zentu
