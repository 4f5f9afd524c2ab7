#pragma once

// Bounds the skin UI builder puts on the sizes and positions a skin, a link or a restored state
// can give to windows, widgets and layout cells. Far above any screen, far below what would
// overflow the layout's integer arithmetic.

namespace Zentu::SkinEngine::Limits {

// Pixels of one extent: a width, height, position, margin or spacing, either sign.
inline constexpr int kMaxPixelExtent = 1 << 15;

// Keeps a pixel value inside -kMaxPixelExtent..kMaxPixelExtent.
constexpr int ClampPixels(int value)
{
  return value < -kMaxPixelExtent ? -kMaxPixelExtent : (value > kMaxPixelExtent ? kMaxPixelExtent : value);
}

} // namespace Zentu::SkinEngine::Limits
