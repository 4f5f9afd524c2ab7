/*
 * Checks conversions between RGB colours, pixel formats and HSV, and the colour ramp built on
 * them. Hue is measured in sextants from 0 up to 6, saturation from 0 to 1, and value on the scale
 * of the caller: 0 to 255 for bytes, 0 to 1 for floats. The ramp converts its end colours to HSV,
 * interpolates there and converts back. Byte results are truncated, not rounded, which explains
 * many expected values that are one lower than rounding would give.
 */
#include "Zentu/Graphics/HSVColor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using Zentu::Graphics::CHSVInterpolator;
using Zentu::Graphics::CRGBColor;
using Zentu::Graphics::HSVToRGB;
using Zentu::Graphics::HSVToRGBBytes;
using Zentu::Graphics::RGBToHSV;

namespace Zentu {
namespace Graphics {
// Used by GoogleTest in failure messages. It is found by argument-dependent lookup, so it has to
// stand in the namespace of CRGBColor. The casts print numbers instead of characters.
void PrintTo(CRGBColor const& c, std::ostream* os)
{
  *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ")";
}
} // namespace Graphics
} // namespace Zentu

TEST(RGBColor, PixelConversions)
{
  CRGBColor const c(0x12, 0x34, 0xF6);
  // Three different channels reveal a swapped order: GDI colours hold red in the lowest byte,
  // 32-bit DIB pixels hold blue there and 0xFF at the top.
  EXPECT_EQ(c.ToGDIColor(), 0x00F63412u);
  EXPECT_EQ(c.ToDIB32Pixel(), 0xFF1234F6u);
  EXPECT_EQ(CRGBColor(255, 255, 255).ToDIB16Pixel(), 0x7FFF);
  // Each channel drops its low 3 bits: 0x08 gives 1, 0x10 gives 2 and 0x1F gives 3, placed at bits
  // 10, 5 and 0. That is also why 7 vanishes below.
  EXPECT_EQ(CRGBColor(0x08, 0x10, 0x1F).ToDIB16Pixel(), (1 << 10) | (2 << 5) | 3);
  EXPECT_EQ(CRGBColor(0x07, 0x07, 0x07).ToDIB16Pixel(), 0);
  EXPECT_EQ(CRGBColor(255, 0, 0).ToDIB8Pixel(), 63);
  EXPECT_EQ(CRGBColor(255, 255, 255).ToDIB8Pixel(), 255);
  // Green counts twice: 10 + 2 * 20 + 30 = 80, and 80 >> 2 = 20.
  EXPECT_EQ(CRGBColor(10, 20, 30).ToDIB8Pixel(), (10 + 40 + 30) >> 2);
  // The top byte 0xAA is no part of the colour and is dropped.
  EXPECT_EQ(CRGBColor::FromGDIColor(0xAAF63412u), c);
  EXPECT_EQ(CRGBColor(1, 2, 3), CRGBColor(1, 2, 3));
  EXPECT_NE(CRGBColor(1, 2, 3), CRGBColor(1, 2, 4));
}

TEST(HSV, RGBToHSV)
{
  struct Case
  {
    CRGBColor color;
    float hue, saturation, value;
  };
  // In the last row the maximum is 200 and the minimum 50, a spread of 150. Hue is (100 - 50) /
  // 150 and saturation 150 / 200. Where blue exceeds green under a red maximum the hue would be
  // negative, so 6 is added. Greys have no spread and get hue 0.
  Case const cases[] = {
      {{0, 0, 0}, 0.0f, 0.0f, 0.0f},
      {{255, 255, 255}, 0.0f, 0.0f, 255.0f},
      {{128, 128, 128}, 0.0f, 0.0f, 128.0f},
      {{255, 0, 0}, 0.0f, 1.0f, 255.0f},
      {{0, 255, 0}, 2.0f, 1.0f, 255.0f},
      {{0, 0, 255}, 4.0f, 1.0f, 255.0f},
      {{255, 0, 128}, 6.0f - 128.0f / 255.0f, 1.0f, 255.0f}, // close to 5.5
      {{255, 255, 0}, 1.0f, 1.0f, 255.0f},                   // red-green tie: red formula
      {{0, 200, 200}, 3.0f, 1.0f, 200.0f},                   // green-blue tie: green formula
      {{200, 100, 50}, 50.0f / 150.0f, 150.0f / 200.0f, 200.0f},
  };
  for (Case const& c : cases)
  {
    // Starting at -1, which no case expects, shows an output that was never written.
    float h = -1, s = -1, v = -1;
    RGBToHSV(c.color, h, s, v);
    EXPECT_FLOAT_EQ(h, c.hue) << int(c.color.red) << "," << int(c.color.green) << "," << int(c.color.blue);
    EXPECT_FLOAT_EQ(s, c.saturation);
    EXPECT_FLOAT_EQ(v, c.value);
  }
}

TEST(HSV, HSVToRGBBytesTruncates)
{
  struct Case
  {
    float h, s, v;
    CRGBColor expected;
  };
  // The half hues visit the six sextants in turn, so each row of the conversion is used. The
  // moving channel is 127.5 there and is cut to 127.
  Case const cases[] = {
      {0.0f, 0.5f, 255.0f, {255, 127, 127}},
      {0.0f, 0.0f, 200.9f, {200, 200, 200}}, // grey shortcut truncates
      {2.0f, 1.0f, 255.0f, {0, 255, 0}},
      {4.0f, 1.0f, 255.0f, {0, 0, 255}},
      {0.5f, 1.0f, 255.0f, {255, 127, 0}}, // 127.5
      {1.5f, 1.0f, 255.0f, {127, 255, 0}},
      {2.5f, 1.0f, 255.0f, {0, 255, 127}},
      {3.5f, 1.0f, 255.0f, {0, 127, 255}},
      {4.5f, 1.0f, 255.0f, {127, 0, 255}},
      {5.5f, 1.0f, 255.0f, {255, 0, 127}},
      {0.0f, 0.0f, 300.0f, {255, 255, 255}}, // out-of-range value clamps to a byte
      {0.0f, 0.0f, -20.0f, {0, 0, 0}},
  };
  for (Case const& c : cases)
  {
    CRGBColor out(1, 2, 3);
    HSVToRGBBytes(c.h, c.s, c.v, out);
    EXPECT_EQ(out, c.expected) << c.h << " " << c.s << " " << c.v;
  }
}

// Valid sextants are 0 to 5, so a hue of exactly 6 is already outside. The outputs are preset to
// distinct values to show that none of them is touched.
TEST(HSV, HueOutsideTheSextantsLeavesTheOutputAlone)
{
  for (float hue : {6.0f, 7.5f, -1.5f, NAN, INFINITY})
  {
    CRGBColor out(1, 2, 3);
    HSVToRGBBytes(hue, 1.0f, 255.0f, out);
    EXPECT_EQ(out, CRGBColor(1, 2, 3)) << hue;
    float r = 7, g = 8, b = 9;
    HSVToRGB(hue, 1.0f, 1.0f, r, g, b);
    EXPECT_EQ(r, 7);
    EXPECT_EQ(g, 8);
    EXPECT_EQ(b, 9);
  }
  CRGBColor wrapped;
  // The whole part 256 becomes 0 and the fraction 0.5 remains, so this behaves like hue 0.5 with
  // full red and no blue.
  HSVToRGBBytes(256.5f, 1.0f, 255.0f, wrapped); // whole part taken modulo 256: sextant 0
  EXPECT_EQ(wrapped.red, 255);
  EXPECT_EQ(wrapped.blue, 0);
}

TEST(HSV, HSVToRGBFloatsHaveNoGreyShortcutAndNoTruncation)
{
  float r, g, b;
  HSVToRGB(0.5f, 1.0f, 1.0f, r, g, b);
  EXPECT_FLOAT_EQ(r, 1.0f);
  EXPECT_FLOAT_EQ(g, 0.5f);
  EXPECT_FLOAT_EQ(b, 0.0f);
  // With saturation 0 the lower and moving channels equal the value whatever the sextant, so the
  // hue of 3.25 has no effect.
  HSVToRGB(3.25f, 0.0f, 0.75f, r, g, b); // saturation 0 through the table is grey too
  EXPECT_FLOAT_EQ(r, 0.75f);
  EXPECT_FLOAT_EQ(g, 0.75f);
  EXPECT_FLOAT_EQ(b, 0.75f);
}

TEST(HSVInterpolator, NewRampGoesFromBlackToWhite)
{
  CHSVInterpolator ramp;
  CRGBColor c;
  ramp.GetColor(0.0f, c);
  EXPECT_EQ(c, CRGBColor(0, 0, 0));
  ramp.GetColor(1.0f, c);
  EXPECT_EQ(c, CRGBColor(255, 255, 255));
  // Halfway the value is 127.5, truncated to 127.
  ramp.GetColor(0.5f, c);
  EXPECT_EQ(c, CRGBColor(127, 127, 127));
}

TEST(HSVInterpolator, GreyEndsGiveGreysForEveryT)
{
  CHSVInterpolator ramp;
  ramp.SetLowColor(CRGBColor(40, 40, 40));
  ramp.SetHighColor(CRGBColor(200, 200, 200));
  // t runs from -0.2 to 1.2, past both ends. The ramp extends linearly instead of stopping: 40 -
  // 32 = 8 at the bottom and 40 + 192 = 232 at the top.
  for (int i = -2; i <= 12; ++i)
  {
    float const t = float(i) / 10.0f;
    CRGBColor c;
    ramp.GetColor(t, c);
    EXPECT_EQ(c.red, c.green);
    EXPECT_EQ(c.green, c.blue);
    float const v = 40.0f + 160.0f * t;
    EXPECT_EQ(c.red, v <= 0 ? 0 : v >= 255 ? 255 : int(v)) << t;
    float r, g, b;
    ramp.GetColorF(t, r, g, b);
    // The float version returns the same value scaled to 0 to 1, before any truncation.
    EXPECT_FLOAT_EQ(r, v * (1.0f / 255.0f));
    EXPECT_EQ(r, g);
    EXPECT_EQ(g, b);
  }
}

TEST(HSVInterpolator, HueRunsLinearlyWithoutWrapping)
{
  // Magenta-ish (hue near 5.5) to yellow (hue 1): the middle passes through green-cyan,
  // not through red.
  CHSVInterpolator ramp;
  ramp.SetLowColor(CRGBColor(255, 0, 128));
  ramp.SetHighColor(CRGBColor(255, 255, 0));
  // Red is the maximum and the spread is 255, so the hue is (0 - 128) / 255 + 6, about 5.498.
  EXPECT_FLOAT_EQ(ramp.lowHue, 6.0f - 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(ramp.highHue, 1.0f);

  // Hue 3.25 halfway (green-cyan) and 4.37 a quarter of the way (violet): worked out by hand.
  CRGBColor c;
  // Halfway the hue is (5.498 + 1) / 2 = 3.249. In sextant 3 red is 0, blue is full and green
  // falls with the fraction: 255 * (1 - 0.249) = 191.5, cut to 191.
  ramp.GetColor(0.5f, c);
  EXPECT_EQ(c, CRGBColor(0, 191, 255));
  // A quarter of the way the hue is 5.498 - 0.25 * 4.498 = 4.373. In sextant 4 red rises with the
  // fraction: 255 * 0.373 is a little over 95.
  ramp.GetColor(0.25f, c);
  EXPECT_EQ(c, CRGBColor(95, 0, 255));

  float r, g, b;
  ramp.GetColorF(0.5f, r, g, b);
  EXPECT_FLOAT_EQ(r, 0.0f);
  // The same green as above, 1 - 0.249, without the scaling to bytes.
  EXPECT_NEAR(g, 0.751f, 1e-3f);
  EXPECT_FLOAT_EQ(b, 1.0f);

  // The end colours come back, the low one within one step of truncation.
  ramp.GetColor(0.0f, c);
  EXPECT_EQ(c.red, 255);
  EXPECT_EQ(c.green, 0);
  EXPECT_NEAR(c.blue, 128, 1);
  ramp.GetColor(1.0f, c);
  EXPECT_EQ(c, CRGBColor(255, 255, 0));
}
