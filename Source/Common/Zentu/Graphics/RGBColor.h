#pragma once
// The colour of every drawing call: three bytes, no alpha.

#include <cstdint>

namespace Zentu {
namespace Graphics {

struct CRGBColor
{
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  constexpr CRGBColor() = default;
  constexpr CRGBColor(uint8_t r, uint8_t g, uint8_t b) : red(r), green(g), blue(b) {}

  // From a GDI colour (red in the low byte); the top byte is ignored.
  static constexpr CRGBColor FromGDIColor(uint32_t colorRef)
  {
    return CRGBColor(uint8_t(colorRef & 0xFF), uint8_t((colorRef >> 8) & 0xFF), uint8_t((colorRef >> 16) & 0xFF));
  }

  constexpr bool operator==(CRGBColor const& other) const
  {
    return red == other.red && green == other.green && blue == other.blue;
  }
  constexpr bool operator!=(CRGBColor const& other) const { return !(*this == other); }

  // red | green << 8 | blue << 16
  constexpr uint32_t ToGDIColor() const { return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16; }
  // Opaque 32-bit DIB pixel: bytes blue, green, red, 0xFF in memory.
  constexpr uint32_t ToDIB32Pixel() const
  {
    return 0xFF000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
  }
  // 5-5-5 DIB pixel, bit 15 clear.
  constexpr uint16_t ToDIB16Pixel() const { return uint16_t((red & 0xF8) << 7 | (green & 0xF8) << 2 | blue >> 3); }
  // Grey index of an 8-bit DIB with a grey palette.
  constexpr uint8_t ToDIB8Pixel() const { return uint8_t((unsigned(red) + 2u * green + blue) >> 2); }
};

} // namespace Graphics
} // namespace Zentu
