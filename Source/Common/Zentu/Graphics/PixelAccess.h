#pragma once
// Reading and writing single pixels of a bitmap as colours: straight in DIB memory, or through
// GDI for other bitmaps. Points are (0, 0) at the top-left and must lie inside the bitmap
// (DIB accessors do not test them).

#include "Zentu/Graphics/2DPoint.h"
#include "Zentu/Graphics/DIBPixelFormats.h"
#include "Zentu/Graphics/RGBColor.h"

#include "Platform/Win32/Gdi.h"

#include <cstdint>
#include <memory>

namespace Zentu {
namespace Graphics {

class IBitmap;
class IDrawSurface;

class IRGBPixelAccess
{
public:
  virtual CRGBColor GetPixel(Core::C2DPoint const& point) const = 0;
  virtual void SetPixel(Core::C2DPoint const& point, CRGBColor const& color) = 0;
  virtual ~IRGBPixelAccess() = default;
};

// Through GDI GetPixel / SetPixel on a DC it does not own.
class CPixelAccess : public IRGBPixelAccess
{
public:
  explicit CPixelAccess(HDC hdc) : m_hdc(hdc) {}

  CRGBColor GetPixel(Core::C2DPoint const& point) const override;
  void SetPixel(Core::C2DPoint const& point, CRGBColor const& color) override;

protected:
  HDC m_hdc;
};

// Through GDI on a draw surface of its own over the bitmap.
class CSysBitmapPixelAccess : public CPixelAccess
{
public:
  explicit CSysBitmapPixelAccess(IBitmap const& bitmap);
  ~CSysBitmapPixelAccess() override;

private:
  std::unique_ptr<IDrawSurface> m_surface;
};

// Straight in the pixel memory of a bottom-up DIB of the format's depth.
template <class TFormat>
class TDIBPixelAccess : public IRGBPixelAccess
{
public:
  TDIBPixelAccess(void* bits, int32_t width, int32_t height)
    : m_bits(static_cast<uint8_t*>(bits)), m_width(width), m_height(height), m_stride(TFormat::Stride(width))
  {
  }

  CRGBColor GetPixel(Core::C2DPoint const& point) const override { return TFormat::Read(Address(point)); }
  void SetPixel(Core::C2DPoint const& point, CRGBColor const& color) override { TFormat::Write(Address(point), color); }

private:
  uint8_t* Address(Core::C2DPoint const& point) const
  {
    return TFormat::Address(m_bits, m_stride, m_height, point.x + m_offsetX, point.y + m_offsetY);
  }

  uint8_t* m_bits;
  int32_t m_width;
  int32_t m_height;
  int32_t m_stride;
  int32_t m_offsetX = 0;
  int32_t m_offsetY = 0;
};

} // namespace Graphics
} // namespace Zentu
