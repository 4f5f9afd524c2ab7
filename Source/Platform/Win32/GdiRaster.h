#pragma once
// Software rasterizer of the gdi32 stand-in: pixels, cosmetic pen lines with styles, and
// rectangles, written into the bitmap selected in a DC within its clip box.

#include "Platform/Win32/GdiObjects.h"

namespace Win32StandIn {

// Clip box of the DC in device coordinates (bitmap bounds and clip rectangle); empty when
// right <= left or bottom <= top.
RECT DeviceClip(CDCObject const& dc);

// An opaque fill of the device rectangle [left, right) x [top, bottom) within the clip box and
// the DC's clip region.
void FillDevice(CDCObject const& dc, CBitmapObject& bitmap, RECT const& clip, long long left, long long top,
                long long right, long long bottom, COLORREF color);

// Logical coordinates; false when the pixel lies outside the clip box.
bool PlotPixel(CDCObject& dc, long long x, long long y, COLORREF color);
// An antialiased write: the colour is already mixed by the coverage (see Gdi.h for alpha).
bool PlotCoveredPixel(CDCObject& dc, long long x, long long y, COLORREF color, unsigned coverage);
bool ReadPixel(CDCObject& dc, long long x, long long y, COLORREF& color);

// The single-pixel operations above for an operation that touches many pixels: the bitmap and
// the clip box are looked up once. Valid while the DC keeps its bitmap, origin and clip.
class CDevicePixels
{
public:
  explicit CDevicePixels(CDCObject const& dc);

  bool Plot(long long x, long long y, COLORREF color);
  bool PlotCovered(long long x, long long y, COLORREF color, unsigned coverage);
  bool Read(long long x, long long y, COLORREF& color) const;

private:
  // The device pixel of a logical one, when it lies inside the clip.
  bool Device(long long x, long long y, LONG& dx, LONG& dy) const;

  CDCObject const& m_dc;
  CBitmapObject* m_bitmap;
  RECT m_clip;
};

// From (x0, y0) up to but excluding (x1, y1) with the selected pen; continues the DC's dash
// phase.
void DrawPenLine(CDCObject& dc, long long x0, long long y0, long long x1, long long y1);

void DrawRectangle(CDCObject& dc, long long left, long long top, long long right, long long bottom);

} // namespace Win32StandIn
