/*
 * Point arithmetic that wraps modulo 2^32 by going through unsigned integers: 2147483647 + 1 gives
 * -2147483648.
 */
#include "Zentu/Graphics/2DPoint.h"

namespace Zentu {
namespace Core {

namespace {

int32_t WrappingAdd(int32_t a, int32_t b)
{
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

} // namespace

C2DPoint& C2DPoint::operator+=(C2DPoint const& other)
{
  x = WrappingAdd(x, other.x);
  y = WrappingAdd(y, other.y);
  return *this;
}

void C2DPoint::Negate()
{
  // Two's complement negation: 5 becomes -6, then -5. The smallest int32_t stays itself.
  x = WrappingAdd(static_cast<int32_t>(~static_cast<uint32_t>(x)), 1);
  y = WrappingAdd(static_cast<int32_t>(~static_cast<uint32_t>(y)), 1);
}

} // namespace Core
} // namespace Zentu
