#pragma once
// Surfaces over DIB sections that draw the pen operations straight into pixel memory: solid,
// one pixel wide, both line ends included; antialiased drawing blends per pixel and, on 32-bit
// DIBs, writes its weight into the alpha byte. Everything else is GDI on the same DC, whose
// origin and clip are re-read before each pixel operation. DIBs are bottom-up.

#include "Zentu/Graphics/BitmapSurface.h"
#include "Zentu/Graphics/DIBPixelFormats.h"
#include "Zentu/Graphics/Pen.h"
#include "Zentu/Graphics/SmoothPlotter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace Zentu {
namespace Graphics {

template <class TFormat>
class TDIBSurface : public CBitmapSurface
{
public:
  TDIBSurface(HBITMAP bitmap, HDC hdc) : CBitmapSurface(bitmap, hdc)
  {
    BITMAP record;
    if (bitmap && GetObjectA(bitmap, sizeof(BITMAP), &record) == int(sizeof(BITMAP)) &&
        record.bmBitsPixel == TFormat::kBitsPerPixel)
    {
      m_bits = static_cast<uint8_t*>(record.bmBits);
      m_width = record.bmWidth;
      m_height = record.bmHeight;
      m_stride = TFormat::Stride(m_width);
    }
  }

  void SetColor(CRGBColor const& color) override
  {
    CDrawSurface::SetColor(color);
    m_color = color;
  }

  void RestoreState() override
  {
    CDrawSurface::RestoreState();
    m_color = ExistingPen() ? ExistingPen()->GetCurrentColor() : CRGBColor();
  }

  HDC DetachDC() override
  {
    m_bits = nullptr;
    return CDrawSurface::DetachDC();
  }

  void DrawPoint(Core::C2DPoint const& point) override { DrawPoints(&point, 1); }

  void DrawPoints(Core::C2DPoint const* points, int count) override
  {
    if (!m_bits || !points || !Synchronize())
      return;
    CInk const ink = TFormat::Ink(m_color);
    for (int i = 0; i < count; ++i)
    {
      int64_t const x = int64_t(points[i].x) + m_originX;
      int64_t const y = int64_t(points[i].y) + m_originY;
      if (m_left <= x && x <= m_right && m_top <= y && y <= m_bottom)
        Put(int32_t(x), int32_t(y), ink);
    }
  }

  void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to) override
  {
    if (!m_bits || !Synchronize())
      return;
    Segment(from, to);
  }

  void DrawPolyline(Core::C2DPoint const* points, int count) override
  {
    if (!m_bits || !points || !Synchronize())
      return;
    for (int i = 1; i < count; ++i)
      Segment(points[i - 1], points[i]);
  }

  void DrawSmoothLine(Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to) override
  {
    DrawSmoothPolylineOf(&from, &to, 1);
  }

  void DrawSmoothPolyline(Core::C2DFloatPoint const* points, int count) override
  {
    if (!m_bits || !points || count < 2 || !Synchronize())
      return;
    CTarget target(*this);
    Plotting::PlotSmoothPolyline(target, m_bounds, points, count,
                                 Core::C2DFloatPoint(float(m_originX), float(m_originY)));
  }

  void DrawSmoothPoint(Core::C2DFloatPoint const& point) override { DrawSmoothPoints(&point, 1); }

  void DrawSmoothPoints(Core::C2DFloatPoint const* points, int count) override
  {
    if (!m_bits || !points || !Synchronize())
      return;
    CTarget target(*this);
    for (int i = 0; i < count; ++i)
      Plotting::PlotSmoothPoint(target, m_bounds, Shifted(points[i]));
  }

private:
  using CInk = typename TFormat::CInk;

  // Plotting target on the pixel memory; ignores pixels outside it. It holds copies of what
  // it reads, and inlines: a sampled curve blends and sets thousands of pixels a frame.
  struct CTarget
  {
    explicit CTarget(TDIBSurface const& surface)
      : bits(surface.m_bits),
        width(surface.m_width),
        height(surface.m_height),
        stride(surface.m_stride),
        ink(TFormat::Ink(surface.m_color)),
        row0(TFormat::Address(bits, stride, height, 0, 0)),
        down(-std::ptrdiff_t(stride))
    {
    }
    bool Inside(int32_t x, int32_t y) const { return uint32_t(x) < uint32_t(width) && uint32_t(y) < uint32_t(height); }
    uint8_t* Address(int32_t x, int32_t y) const
    {
      return row0 + std::ptrdiff_t(y) * down + std::ptrdiff_t(x) * std::ptrdiff_t(kBytes);
    }
    [[gnu::always_inline]] void Blend(int32_t x, int32_t y, uint8_t weight)
    {
      if (Inside(x, y))
        TFormat::Blend(Address(x, y), ink, weight);
    }
    void Set(int32_t x, int32_t y)
    {
      if (Inside(x, y))
        TFormat::Write(Address(x, y), ink);
    }
    // Rows (column true) or columns from .. to - 1 at minor, stepping through the memory.
    void SetRun(bool column, int32_t minor, int32_t from, int32_t to)
    {
      int32_t const length = column ? height : width;
      if (minor < 0 || minor >= (column ? width : height))
        return;
      from = from > 0 ? from : 0;
      to = to < length ? to : length;
      if (from >= to)
        return;
      uint8_t* const p = column ? Address(minor, from) : Address(from, minor);
      Fill(p, column ? -std::ptrdiff_t(stride) : std::ptrdiff_t(kBytes), to - from, ink);
    }

    // A column within the surface, its pixels asked for within it: addressed from the column's
    // top, unchecked.
    struct CColumn
    {
      uint8_t* top;
      std::ptrdiff_t step;
      CInk ink;
      [[gnu::always_inline]] void Blend(int32_t y, uint8_t weight)
      {
        TFormat::Blend(top + std::ptrdiff_t(y) * step, ink, weight);
      }
      [[gnu::always_inline]] void SetRun(int32_t from, int32_t to)
      {
        Fill(top + std::ptrdiff_t(from) * step, step, to - from, ink);
      }
    };
    [[gnu::always_inline]] CColumn Column(int32_t x) const
    {
      return CColumn{row0 + std::ptrdiff_t(x) * std::ptrdiff_t(kBytes), down, ink};
    }

    uint8_t* bits;
    int32_t width;
    int32_t height;
    int32_t stride;
    CInk ink;
    uint8_t* row0;       // pixel (0, 0)
    std::ptrdiff_t down; // from a row to the next below it
  };

  static constexpr std::size_t kBytes = std::size_t(TFormat::kBitsPerPixel / 8);

  // count (at least 1) pixels from p on, step bytes apart, in the ink. One pixel is made once
  // and copied, eight at a time; the last block of a run ends at its last pixel, overlapping
  // the one before it, which writes some pixels twice with the same bytes instead of stepping
  // through the rest one by one. A sampled curve's columns and the grid's lines are such runs.
  [[gnu::always_inline]] static void Fill(uint8_t* p, std::ptrdiff_t step, int32_t count, CInk const& ink)
  {
    CPixel pixel;
    TFormat::Write(pixel.bytes, ink);
    uint8_t* const end = p + std::ptrdiff_t(count) * step;
    if (count >= 8)
    {
      for (int32_t left = count; left > 8; left -= 8, p += 8 * step)
      {
        PutFour(p, step, pixel);
        PutFour(p + 4 * step, step, pixel);
      }
      PutFour(end - 8 * step, step, pixel);
      PutFour(end - 4 * step, step, pixel);
      return;
    }
    if (count >= 4)
    {
      PutFour(p, step, pixel);
      PutFour(end - 4 * step, step, pixel);
      return;
    }
    Put(p, pixel);
    Put(p + std::ptrdiff_t(count >> 1) * step, pixel);
    Put(end - step, pixel);
  }

  struct CPixel
  {
    uint8_t bytes[kBytes];
  };
  [[gnu::always_inline]] static void Put(uint8_t* q, CPixel pixel) { std::memcpy(q, pixel.bytes, kBytes); }
  [[gnu::always_inline]] static void PutFour(uint8_t* q, std::ptrdiff_t step, CPixel pixel)
  {
    Put(q, pixel);
    Put(q + step, pixel);
    Put(q + 2 * step, pixel);
    Put(q + 3 * step, pixel);
  }

  // Reads origin and clip from the DC; false when nothing can be drawn.
  bool Synchronize()
  {
    Core::C2DPoint const origin = GetOrigin();
    Core::C2DRectangle clip = GetClipRectangle();
    m_originX = origin.x;
    m_originY = origin.y;
    int64_t const left = std::max<int64_t>(int64_t(clip.x) + origin.x, 0);
    int64_t const top = std::max<int64_t>(int64_t(clip.y) + origin.y, 0);
    int64_t const right = std::min<int64_t>(int64_t(clip.x) + origin.x + clip.width, m_width);
    int64_t const bottom = std::min<int64_t>(int64_t(clip.y) + origin.y + clip.height, m_height);
    if (right <= left || bottom <= top)
      return false;
    m_left = int32_t(left);
    m_top = int32_t(top);
    m_right = int32_t(right - 1);
    m_bottom = int32_t(bottom - 1);
    m_bounds.left = float(m_left);
    m_bounds.top = float(m_top);
    m_bounds.right = float(m_right);
    m_bounds.bottom = float(m_bottom);
    return true;
  }

  Core::C2DFloatPoint Shifted(Core::C2DFloatPoint const& p) const
  {
    return Core::C2DFloatPoint(p.x + float(m_originX), p.y + float(m_originY));
  }

  void DrawSmoothPolylineOf(Core::C2DFloatPoint const* from, Core::C2DFloatPoint const* to, int count)
  {
    if (!m_bits || !Synchronize())
      return;
    CTarget target(*this);
    for (int i = 0; i < count; ++i)
      Plotting::PlotSmoothLine(target, m_bounds, Shifted(from[i]), Shifted(to[i]));
  }

  uint8_t* Address(int32_t x, int32_t y) const { return TFormat::Address(m_bits, m_stride, m_height, x, y); }
  void Put(int32_t x, int32_t y, CInk const& ink) const { TFormat::Write(Address(x, y), ink); }

  enum : unsigned
  {
    kInside = 0,
    kLeft = 1,
    kRight = 2,
    kTop = 4,
    kBottom = 8
  };

  unsigned Outcode(int64_t x, int64_t y) const
  {
    unsigned code = kInside;
    if (x < m_left)
      code |= kLeft;
    else if (x > m_right)
      code |= kRight;
    if (y < m_top)
      code |= kTop;
    else if (y > m_bottom)
      code |= kBottom;
    return code;
  }

  // a * b / c truncated toward zero. The factors reach 33 bits, so the product may not fit
  // 64; long double keeps it exact up to 64 bits, beyond which only far-away ends lose a
  // unit.
  static int64_t Ratio(int64_t a, int64_t b, int64_t c)
  {
    if (std::llabs(a) < (int64_t(1) << 31) && std::llabs(b) < (int64_t(1) << 31))
      return a * b / c;
    return int64_t(std::trunc(static_cast<long double>(a) * b / c));
  }

  // Cohen-Sutherland against the inclusive clip bounds, then Bresenham with both ends drawn.
  void Segment(Core::C2DPoint const& from, Core::C2DPoint const& to)
  {
    int64_t x0 = int64_t(from.x) + m_originX, y0 = int64_t(from.y) + m_originY;
    int64_t x1 = int64_t(to.x) + m_originX, y1 = int64_t(to.y) + m_originY;
    unsigned code0 = Outcode(x0, y0);
    unsigned code1 = Outcode(x1, y1);
    while (code0 | code1)
    {
      if (code0 & code1)
        return;
      unsigned const code = code0 ? code0 : code1;
      int64_t x, y;
      if (code & kTop)
      {
        x = x0 + Ratio(x1 - x0, m_top - y0, y1 - y0);
        y = m_top;
      }
      else if (code & kBottom)
      {
        x = x0 + Ratio(x1 - x0, m_bottom - y0, y1 - y0);
        y = m_bottom;
      }
      else if (code & kRight)
      {
        y = y0 + Ratio(y1 - y0, m_right - x0, x1 - x0);
        x = m_right;
      }
      else
      {
        y = y0 + Ratio(y1 - y0, m_left - x0, x1 - x0);
        x = m_left;
      }
      if (code == code0)
      {
        x0 = x;
        y0 = y;
        code0 = Outcode(x0, y0);
      }
      else
      {
        x1 = x;
        y1 = y;
        code1 = Outcode(x1, y1);
      }
    }
    // A grid's lines run along a row or a column: one run of pixel memory, the pixels Bresenham
    // would give.
    if (x0 == x1 || y0 == y1)
    {
      bool const column = x0 == x1;
      int64_t const from = column ? std::min(y0, y1) : std::min(x0, x1);
      int64_t const to = column ? std::max(y0, y1) : std::max(x0, x1);
      uint8_t* const p = column ? Address(int32_t(x0), int32_t(from)) : Address(int32_t(from), int32_t(y0));
      Fill(p, column ? -std::ptrdiff_t(m_stride) : std::ptrdiff_t(kBytes), int32_t(to - from + 1),
           TFormat::Ink(m_color));
      return;
    }
    bool const steep = std::llabs(x1 - x0) < std::llabs(y1 - y0);
    if (steep)
    {
      std::swap(x0, y0);
      std::swap(x1, y1);
    }
    if (x0 > x1)
    {
      std::swap(x0, x1);
      std::swap(y0, y1);
    }
    // The ink and the addressing in locals, which the pixel writes cannot reach.
    CInk const ink = TFormat::Ink(m_color);
    uint8_t* const row0 = Address(0, 0);
    std::ptrdiff_t const down = -std::ptrdiff_t(m_stride);
    int64_t const dmajor = x1 - x0;
    int64_t const dminor = std::llabs(y1 - y0);
    int64_t const step = y0 < y1 ? 1 : -1;
    int64_t error = dmajor / 2;
    int64_t minor = y0;
    for (int64_t major = x0; major <= x1; ++major)
    {
      int64_t const x = steep ? minor : major;
      int64_t const y = steep ? major : minor;
      TFormat::Write(row0 + y * down + x * std::ptrdiff_t(kBytes), ink);
      error -= dminor;
      if (error < 0)
      {
        error += dmajor;
        minor += step;
      }
    }
  }

  uint8_t* m_bits = nullptr;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_stride = 0;
  CRGBColor m_color;
  int32_t m_originX = 0;
  int32_t m_originY = 0;
  int32_t m_left = 0;
  int32_t m_top = 0;
  int32_t m_right = 0;
  int32_t m_bottom = 0;
  Plotting::CBounds m_bounds;
};

} // namespace Graphics
} // namespace Zentu
