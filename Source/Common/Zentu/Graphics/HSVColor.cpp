/*
 * Converts colours between byte RGB and HSV and interpolates between two of them in HSV. RGBToHSV
 * gives a hue from 0 to below 6, one unit per sextant, a saturation from 0 to 1 and a value from 0
 * to 255. The interpolator stores both ends in that form, mixes them and converts back to bytes or
 * to floats scaled to 1. When the hue falls outside the sextants, the conversions back leave their
 * output untouched, except that zero saturation is handled before the hue matters in the byte
 * conversion and in GetColorF.
 */
#include "Zentu/Graphics/HSVColor.h"

#include <algorithm>
#include <cmath>

namespace Zentu {
namespace Graphics {

namespace {

uint8_t TruncateToByte(float value)
{
  // The range is checked before the cast, which is undefined for floats that do not fit; fractions
  // are dropped, so 254.9 gives 254.
  if (!(value > 0.0f)) // also NaN
    return 0;
  if (value >= 255.0f)
    return 255;
  return static_cast<uint8_t>(value);
}

// Whole part of the hue taken modulo 256; -1 when it has none (NaN, infinite).
int Sextant(float hue)
{
  if (!std::isfinite(hue))
    return -1;
  double const whole = std::trunc(static_cast<double>(hue));
  double const wrapped = std::fmod(whole, 256.0);
  // Adding 256 lifts negative remainders: hue -1.5 gives -1 and then 255, which the table rejects,
  // as it does 7 for hue 7.2.
  return (static_cast<int>(wrapped) + 256) % 256;
}

// Shared table of the two conversions; false when the sextant is not 0..5.
template <typename T, typename TOut>
bool SextantTable(float h, float s, float v, TOut convert, T& r, T& g, T& b)
{
  // p is the lowest channel. In each sextant one channel is v, one is p and the third ramps
  // between them: hue 1.25, saturation 0.5 and value 200 give p 100, red 100 * 0.75 + 100 = 175,
  // green 200 and blue 100.
  float const p = (1.0f - s) * v;
  switch (Sextant(h))
  {
  case 0:
    r = convert(v);
    g = convert((v - p) * h + p);
    b = convert(p);
    return true;
  case 1:
    r = convert((v - p) * (2.0f - h) + p);
    g = convert(v);
    b = convert(p);
    return true;
  case 2:
    r = convert(p);
    g = convert(v);
    b = convert((v - p) * (h - 2.0f) + p);
    return true;
  case 3:
    r = convert(p);
    g = convert((v - p) * (4.0f - h) + p);
    b = convert(v);
    return true;
  case 4:
    r = convert((v - p) * (h - 4.0f) + p);
    g = convert(p);
    b = convert(v);
    return true;
  case 5:
    r = convert(v);
    g = convert(p);
    b = convert((v - p) * (6.0f - h) + p);
    return true;
  default:
    return false;
  }
}

} // namespace

void RGBToHSV(CRGBColor const& color, float& hue, float& saturation, float& value)
{
  int const r = color.red;
  int const g = color.green;
  int const b = color.blue;
  int const max = std::max({r, g, b});
  int const min = std::min({r, g, b});
  // Black returns before the division by max.
  if (max == 0)
  {
    hue = saturation = value = 0.0f;
    return;
  }
  value = static_cast<float>(max);
  int const delta = max - min;
  saturation = static_cast<float>(delta) / static_cast<float>(max);
  // Grey has no hue; 0 stands in and the division by delta is avoided.
  if (delta == 0)
  {
    hue = 0.0f;
    return;
  }
  float const d = static_cast<float>(delta);
  if (r == max)
    hue = static_cast<float>(g - b) / d;
  else if (g == max)
    hue = static_cast<float>(b - r) / d + 2.0f;
  else
    hue = static_cast<float>(r - g) / d + 4.0f;
  // Only the red branch can go negative: (200, 100, 150) gives -50 / 100 = -0.5, which becomes
  // 5.5.
  if (hue < 0.0f)
    hue += 6.0f;
}

void HSVToRGBBytes(float hue, float saturation, float value, CRGBColor& color)
{
  if (saturation == 0.0f)
  {
    color.red = color.green = color.blue = TruncateToByte(value);
    return;
  }
  uint8_t r = 0, g = 0, b = 0;
  if (SextantTable(hue, saturation, value, TruncateToByte, r, g, b))
    color = CRGBColor(r, g, b);
}

void HSVToRGB(float hue, float saturation, float value, float& red, float& green, float& blue)
{
  float r = 0.0f, g = 0.0f, b = 0.0f;
  if (SextantTable(
          hue, saturation, value, [](float x) { return x; }, r, g, b))
  {
    red = r;
    green = g;
    blue = b;
  }
}

void CHSVInterpolator::SetLowColor(CRGBColor const& color)
{
  RGBToHSV(color, lowHue, lowSaturation, lowValue);
}

void CHSVInterpolator::SetHighColor(CRGBColor const& color)
{
  RGBToHSV(color, highHue, highSaturation, highValue);
}

// The hue is mixed linearly and does not wrap: from 5.5 to 0.5, t 0.5 gives 3. t is not clamped.
void CHSVInterpolator::Interpolate(float t, float& hue, float& saturation, float& value) const
{
  hue = lowHue + (highHue - lowHue) * t;
  saturation = lowSaturation + (highSaturation - lowSaturation) * t;
  value = lowValue + (highValue - lowValue) * t;
}

void CHSVInterpolator::GetColor(float t, CRGBColor& color) const
{
  float h, s, v;
  Interpolate(t, h, s, v);
  HSVToRGBBytes(h, s, v, color);
}

void CHSVInterpolator::GetColorF(float t, float& red, float& green, float& blue) const
{
  float h, s, v;
  Interpolate(t, h, s, v);
  // The table's channels scale with v, so reducing it to 0..1 here does the same for the result.
  v *= 1.0f / 255.0f;
  if (s == 0.0f)
  {
    red = green = blue = v;
    return;
  }
  HSVToRGB(h, s, v, red, green, blue);
}

} // namespace Graphics
} // namespace Zentu
