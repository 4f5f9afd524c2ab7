#pragma once
// The DIB pixel formats drawn into directly: where a pixel lies in bottom-up pixel memory, and
// how a colour is read, written and blended there. Each format type supplies
//   static int32_t Stride(int32_t width);                    // bytes per row
//   static uint8_t* Address(uint8_t* bits, int32_t stride, int32_t height, int32_t x, int32_t y);
//   static CRGBColor Read(uint8_t const* pixel);
//   static void Write(uint8_t* pixel, CRGBColor const& color);
//   static void Blend(uint8_t* pixel, CRGBColor const& color, uint8_t weight);
// and, for drawing many pixels in one colour, the colour made ready for the format once:
//   using CInk = ...; static CInk Ink(CRGBColor const& color);
//   static void Write(uint8_t* pixel, CInk const& ink);
//   static void Blend(uint8_t* pixel, CInk const& ink, uint8_t weight);
// Callers pass points inside the bitmap.

#include "Zentu/Graphics/RGBColor.h"
#include "Zentu/Graphics/SmoothPlotter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// x86-64 has SSE2 throughout: a blend takes the four channels in one register.
#if defined(__SSE2__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define ZENTU_DIB_BLEND_SSE2 1
#include <emmintrin.h>
#else
#define ZENTU_DIB_BLEND_SSE2 0
#endif

namespace Zentu {
namespace Graphics {

namespace Detail {

// Rows of BI_RGB DIBs are padded to 32 bits.
constexpr int32_t DIBStride(int32_t width, int32_t bitsPerPixel)
{
  return int32_t(((int64_t(width) * bitsPerPixel + 31) >> 3) & ~int64_t(3));
}

template <int TBytesPerPixel>
struct TDIBAddressing
{
  static uint8_t* Address(uint8_t* bits, int32_t stride, int32_t height, int32_t x, int32_t y)
  {
    return bits + std::ptrdiff_t(height - y - 1) * stride + std::ptrdiff_t(x) * TBytesPerPixel;
  }
};

} // namespace Detail

// 4 bytes B, G, R, A. Plain pixels are opaque; a blend writes its weight into the alpha byte,
// so antialiased drawing onto transparent black gives premultiplied pixels.
struct CDIB32BGRIterator : Detail::TDIBAddressing<4>
{
  static constexpr int kBitsPerPixel = 32;
  static int32_t Stride(int32_t width) { return width * 4; }
  static CRGBColor Read(uint8_t const* p) { return CRGBColor(p[2], p[1], p[0]); }

  // The opaque pixel, and the colour's channels spread as the blend below takes them.
  struct CInk
  {
    uint32_t pixel;
#if ZENTU_DIB_BLEND_SSE2
    __m128i lanes; // B, G, R and 256 in 16-bit lanes: the alpha lane's product is the weight
#else
    uint32_t blueRed;
    uint32_t green;
#endif
  };
  static CInk Ink(CRGBColor const& c)
  {
    uint32_t const blue = c.blue, green = c.green, red = c.red;
    uint32_t const pixel = blue | green << 8 | red << 16 | 0xFF000000u;
#if ZENTU_DIB_BLEND_SSE2
    return CInk{pixel, _mm_setr_epi16(short(blue), short(green), short(red), 256, 0, 0, 0, 0)};
#else
    return CInk{pixel, blue | red << 16, green << 8};
#endif
  }

  static void Write(uint8_t* p, CRGBColor const& c)
  {
    Write(p, Ink(c));
  }
  static void Write(uint8_t* p, CInk const& ink)
  {
    Store(p, ink.pixel);
  }
  static void Blend(uint8_t* p, CRGBColor const& c, uint8_t weight)
  {
    Blend(p, Ink(c), weight);
  }
  // BlendChannel on the three channels at once: d + floor((s - d) * w / 256) is
  // (d * (256 - w) + s * w) >> 8, which stays below 2^16. The alpha byte comes out as the
  // weight: its lane blends 0 towards 256.
  [[gnu::always_inline]] static void Blend(uint8_t* p, CInk const& ink, uint8_t weight)
  {
#if ZENTU_DIB_BLEND_SSE2
    __m128i const w = _mm_shufflelo_epi16(_mm_cvtsi32_si128(weight), 0);
    __m128i const rest = _mm_sub_epi16(_mm_set1_epi16(256), w);
    __m128i const d = _mm_and_si128(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(Load(p))), _mm_setzero_si128()),
                                    _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0));
    __m128i const sum = _mm_add_epi16(_mm_mullo_epi16(d, rest), _mm_mullo_epi16(ink.lanes, w));
    __m128i const result = _mm_srli_epi16(sum, 8);
    Store(p, uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(result, result))));
#else
    uint32_t const pixel = Load(p);
    uint32_t const w = weight;
    uint32_t const rest = 256 - w;
    uint32_t const blueRed = ((pixel & 0x00FF00FFu) * rest + ink.blueRed * w) >> 8 & 0x00FF00FFu;
    uint32_t const green = ((pixel & 0x0000FF00u) * rest + ink.green * w) >> 8 & 0x0000FF00u;
    Store(p, blueRed | green | w << 24);
#endif
  }

private:
  // A pixel as the word B | G << 8 | R << 16 | A << 24, whatever the byte order.
  static uint32_t Load(uint8_t const* p)
  {
    uint32_t word;
    std::memcpy(&word, p, 4);
    return kLittleEndian ? word : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  static void Store(uint8_t* p, uint32_t word)
  {
    if (kLittleEndian)
    {
      std::memcpy(p, &word, 4);
      return;
    }
    for (int i = 0; i < 4; ++i)
      p[i] = uint8_t(word >> 8 * i);
  }
  static constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
};

// 3 bytes B, G, R.
struct CDIB24BGRIterator : Detail::TDIBAddressing<3>
{
  using CInk = CRGBColor;
  static CInk Ink(CRGBColor const& c) { return c; }
  static constexpr int kBitsPerPixel = 24;
  static int32_t Stride(int32_t width) { return Detail::DIBStride(width, 24); }
  static CRGBColor Read(uint8_t const* p) { return CRGBColor(p[2], p[1], p[0]); }
  static void Write(uint8_t* p, CRGBColor const& c)
  {
    p[0] = c.blue;
    p[1] = c.green;
    p[2] = c.red;
  }
  static void Blend(uint8_t* p, CRGBColor const& c, uint8_t weight)
  {
    p[0] = Plotting::BlendChannel(p[0], c.blue, weight);
    p[1] = Plotting::BlendChannel(p[1], c.green, weight);
    p[2] = Plotting::BlendChannel(p[2], c.red, weight);
  }
};

// 16-bit 5-5-5 (red bits 10-14, green 5-9, blue 0-4), little-endian, bit 15 clear.
struct CDIB16BGRIterator : Detail::TDIBAddressing<2>
{
  using CInk = CRGBColor;
  static CInk Ink(CRGBColor const& c) { return c; }
  static constexpr int kBitsPerPixel = 16;
  static int32_t Stride(int32_t width) { return (width + (width & 1)) * 2; }
  static uint16_t Load(uint8_t const* p) { return uint16_t(p[0] | p[1] << 8); }
  static void Store(uint8_t* p, unsigned value)
  {
    p[0] = uint8_t(value & 0xFF);
    p[1] = uint8_t(value >> 8 & 0x7F);
  }
  static CRGBColor Read(uint8_t const* p)
  {
    unsigned const v = Load(p);
    return CRGBColor(uint8_t((v >> 10 & 0x1F) << 3), uint8_t((v >> 5 & 0x1F) << 3), uint8_t((v & 0x1F) << 3));
  }
  static void Write(uint8_t* p, CRGBColor const& c) { Store(p, c.ToDIB16Pixel()); }
  static void Blend(uint8_t* p, CRGBColor const& c, uint8_t weight)
  {
    unsigned const v = Load(p);
    auto channel = [weight](unsigned d, unsigned s) {
      return unsigned(Plotting::BlendChannel(uint8_t(d), uint8_t(s), weight));
    };
    unsigned const r = channel(v >> 10 & 0x1F, unsigned(c.red) >> 3);
    unsigned const g = channel(v >> 5 & 0x1F, unsigned(c.green) >> 3);
    unsigned const b = channel(v & 0x1F, unsigned(c.blue) >> 3);
    Store(p, r << 10 | g << 5 | b);
  }
};

// 1 byte: an index into a grey palette (entry i = (i, i, i)).
struct CDIB8MonoIterator : Detail::TDIBAddressing<1>
{
  using CInk = CRGBColor;
  static CInk Ink(CRGBColor const& c) { return c; }
  static constexpr int kBitsPerPixel = 8;
  static int32_t Stride(int32_t width) { return Detail::DIBStride(width, 8); }
  static CRGBColor Read(uint8_t const* p) { return CRGBColor(*p, *p, *p); }
  static void Write(uint8_t* p, CRGBColor const& c) { *p = c.ToDIB8Pixel(); }
  static void Blend(uint8_t* p, CRGBColor const& c, uint8_t weight)
  {
    *p = Plotting::BlendChannel(*p, c.ToDIB8Pixel(), weight);
  }
};

} // namespace Graphics
} // namespace Zentu
