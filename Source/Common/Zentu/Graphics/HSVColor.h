#pragma once
// Hue-saturation-value conversions and the linear HSV ramp of colour scales, colour maps and
// 3D colour surfaces. Hue is in sextants (0 up to 6, one unit = 60 degrees), saturation 0..1,
// value 0..255 unless an operation says otherwise.

#include "Zentu/Graphics/RGBColor.h"

namespace Zentu {
namespace Graphics {

void RGBToHSV(CRGBColor const& color, float& hue, float& saturation, float& value);

// Value 0..255; every channel is truncated to a byte and clamped to 0..255. A hue whose whole
// part is not 0..5 (modulo 256) leaves the colour as it was.
void HSVToRGBBytes(float hue, float saturation, float value, CRGBColor& color);

// The same table in floats, without the grey shortcut (callers test saturation 0 themselves);
// with value in 0..1 the channels are in 0..1. A hue outside 0..5 leaves the outputs alone.
void HSVToRGB(float hue, float saturation, float value, float& red, float& green, float& blue);

// Linear ramp between two colours in HSV; hue does not wrap around, t is not clamped.
// A new ramp goes from black to white.
class CHSVInterpolator
{
public:
  void SetLowColor(CRGBColor const& color);
  void SetHighColor(CRGBColor const& color);

  void GetColor(float t, CRGBColor& color) const;
  // Channels in 0..1 (for OpenGL).
  void GetColorF(float t, float& red, float& green, float& blue) const;

  float lowHue = 0.0f;
  float lowSaturation = 0.0f;
  float lowValue = 0.0f;
  float highHue = 0.0f;
  float highSaturation = 0.0f;
  float highValue = 255.0f;

private:
  void Interpolate(float t, float& hue, float& saturation, float& value) const;
};

} // namespace Graphics
} // namespace Zentu
