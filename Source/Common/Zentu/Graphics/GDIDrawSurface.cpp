/*
 * Draws with GDI into one device context that the surface owns. Lines, points and rectangles go to
 * a pen object made on first use, fills use a background brush, and bitmaps and images are drawn
 * from a temporary memory DC that holds their handle. The brush, the pen and the saved state level
 * stay between calls and are dropped whenever the surface takes or gives up a DC. SaveState and
 * RestoreState belong in pairs, the last save being restored first. The factory at the end tries a
 * bitmap surface before it settles for plain GDI.
 */
#include "Zentu/Graphics/GDIDrawSurface.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/BitmapSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/Pen.h"

#include <cstdint>

namespace Zentu {
namespace Graphics {

namespace {

// GDI takes int coordinates: edges beyond them are clamped.
int Edge(int64_t value)
{
  // The sum arrives in 64 bits, so it has not wrapped: x 2147483000 with width 1000 gives
  // 2147484000, which becomes 2147483647.
  return int(value < INT32_MIN ? INT32_MIN : value > INT32_MAX ? INT32_MAX : value);
}

// AlphaBlend takes per-pixel alpha only from 32-bit sources.
BLENDFUNCTION BlendFor(HBITMAP handle, uint8_t opacity)
{
  // For a 32-bit source the opacity scales each pixel's own alpha, and GDI expects colours already
  // premultiplied by that alpha. Other depths blend by the opacity alone: 255 copies them, 0
  // leaves the target as it was.
  BYTE const format = GetBitmapDepth(handle) == 32 ? AC_SRC_ALPHA : 0;
  return BLENDFUNCTION{AC_SRC_OVER, 0, opacity, format};
}

// Runs an operation with a temporary memory DC holding the bitmap.
template <class TOperation>
void WithBitmapDC(HDC target, HBITMAP handle, TOperation operation)
{
  // Null means nothing to draw, so the callers pass their DC and handle on unchecked.
  if (!target || !handle)
    return;
  HDC const source = CreateCompatibleDC(target);
  if (!source)
    return;
  // SelectObject answers null when it cannot take the bitmap; the operation is then skipped and
  // the DC still deleted.
  if (HGDIOBJ const previous = SelectObject(source, handle))
  {
    operation(source);
    // Puts the DC's own bitmap back so that the drawn one is free again: GDI lets a bitmap be
    // selected into only one DC at a time.
    SelectObject(source, previous);
  }
  DeleteDC(source);
}

// Bitmaps and images both come down to a bitmap handle: these draw one of them into the DC.
void BlitPart(HDC target, HBITMAP handle, Core::C2DPoint const& sourcePosition,
              Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size)
{
  WithBitmapDC(target, handle, [&](HDC source) {
    BitBlt(target, destinationPosition.x, destinationPosition.y, size.x, size.y, source, sourcePosition.x,
           sourcePosition.y, SRCCOPY);
  });
}

// Source and destination share one size, so this blends without scaling.
void BlendPart(HDC target, HBITMAP handle, Core::C2DPoint const& sourcePosition,
               Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size, uint8_t opacity)
{
  BLENDFUNCTION const blend = BlendFor(handle, opacity);
  WithBitmapDC(target, handle, [&](HDC source) {
    AlphaBlend(target, destinationPosition.x, destinationPosition.y, size.x, size.y, source, sourcePosition.x,
               sourcePosition.y, size.x, size.y, blend);
  });
}

void StretchPart(HDC target, HBITMAP handle, Core::C2DRectangle const& source, Core::C2DRectangle const& destination)
{
  WithBitmapDC(target, handle, [&](HDC sourceDC) {
    // HALFTONE averages source pixels when shrinking instead of dropping them. The mode belongs to
    // the target DC, so the former one is put back; 0 means the switch failed and there is nothing
    // to restore.
    int const previous = SetStretchBltMode(target, HALFTONE);
    StretchBlt(target, destination.x, destination.y, destination.width, destination.height, sourceDC, source.x,
               source.y, source.width, source.height, SRCCOPY);
    if (previous)
      SetStretchBltMode(target, previous);
  });
}

} // namespace

// Left and top alignment add no bits because DT_LEFT and DT_TOP are 0. DrawText honours DT_VCENTER
// and DT_BOTTOM only together with DT_SINGLELINE, so vertical alignment needs kSingleLine in the
// format.
UINT TextFormatToDrawTextFlags(CTextFormat const& format)
{
  UINT flags = 0;
  if (format.flags & CTextFormat::kSingleLine)
    flags |= DT_SINGLELINE;
  if (format.flags & CTextFormat::kWordBreak)
    flags |= DT_WORDBREAK;
  if (format.horizontalAlignment == Core::Align::kCenter)
    flags |= DT_CENTER;
  else if (format.horizontalAlignment == Core::Align::kRight)
    flags |= DT_RIGHT;
  if (format.verticalAlignment == Core::Align::kVCenter)
    flags |= DT_VCENTER;
  else if (format.verticalAlignment == Core::Align::kBottom)
    flags |= DT_BOTTOM;
  return flags;
}

// WindowFromDC answers null for a memory DC; AttachDC relies on that to choose between DeleteDC
// and ReleaseDC.
CDrawSurface::CDrawSurface(HDC hdc) : m_hdc(hdc), m_hwnd(WindowFromDC(hdc)) {}

CDrawSurface::~CDrawSurface()
{
  // Frees everything by the same path as a change of DC; after DetachDC there is no DC left to
  // free.
  AttachDC(nullptr);
}

void CDrawSurface::ReleaseResources()
{
  if (m_backgroundBrush)
  {
    DeleteObject(m_backgroundBrush);
    m_backgroundBrush = nullptr;
  }
  // The pen was made for the current DC, and a saved level counts within that DC only, so neither
  // may carry over to the next one.
  m_pen.reset();
  m_savedLevel = 0;
}

void CDrawSurface::AttachDC(HDC hdc)
{
  // The pen goes first, while the DC it was made for still exists.
  ReleaseResources();
  if (m_hdc)
  {
    if (m_hwnd)
      ReleaseDC(m_hwnd, m_hdc);
    else
      DeleteDC(m_hdc);
  }
  m_hdc = hdc;
  m_hwnd = WindowFromDC(hdc);
}

// Forgets the DC without freeing it, so neither the destructor nor a later AttachDC touches it;
// from here on the caller must free it.
HDC CDrawSurface::DetachDC()
{
  HDC const hdc = m_hdc;
  m_hdc = nullptr;
  ReleaseResources();
  m_hwnd = nullptr;
  return hdc;
}

CPen& CDrawSurface::Pen()
{
  if (!m_pen)
    m_pen = std::make_unique<CPen>(m_hdc);
  return *m_pen;
}

HDC CDrawSurface::GetDC() const
{
  return m_hdc;
}

// Lines and text share this colour: the pen takes it for drawing, the DC for text.
void CDrawSurface::SetColor(CRGBColor const& color)
{
  Pen().SetColor(color);
  SetTextColor(m_hdc, color.ToGDIColor());
}

void CDrawSurface::SetPenStyle(int style)
{
  Pen().SetStyle(style);
}

void CDrawSurface::DrawSmoothLine(Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to)
{
  Pen().DrawSmoothLine(from, to);
}

void CDrawSurface::DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to)
{
  Pen().DrawLine(from, to);
}

void CDrawSurface::DrawSmoothPolyline(Core::C2DFloatPoint const* points, int count)
{
  Pen().DrawSmoothPolyline(points, count);
}

void CDrawSurface::DrawPolyline(Core::C2DPoint const* points, int count)
{
  Pen().DrawPolyline(points, count);
}

void CDrawSurface::DrawSmoothPoint(Core::C2DFloatPoint const& point)
{
  Pen().DrawSmoothPoint(point);
}

void CDrawSurface::DrawPoint(Core::C2DPoint const& point)
{
  Pen().DrawPoint(point);
}

void CDrawSurface::DrawSmoothPoints(Core::C2DFloatPoint const* points, int count)
{
  Pen().DrawSmoothPoints(points, count);
}

void CDrawSurface::DrawPoints(Core::C2DPoint const* points, int count)
{
  Pen().DrawPoints(points, count);
}

void CDrawSurface::DrawRectangle(Core::C2DRectangle const& rectangle)
{
  Pen().DrawRectangle(rectangle);
}

void CDrawSurface::SetBackgroundColor(CRGBColor const& color)
{
  // FillRect gets the brush as an argument and it is never selected into the DC, so the old one
  // can be deleted at once.
  if (m_backgroundBrush)
    DeleteObject(m_backgroundBrush);
  LOGBRUSH const log{BS_SOLID, color.ToGDIColor(), 0};
  m_backgroundBrush = CreateBrushIndirect(&log);
  // The DC's own background colour fills behind text in opaque mode; the brush does not affect
  // that.
  SetBkColor(m_hdc, color.ToGDIColor());
}

void CDrawSurface::FillRectangle(Core::C2DRectangle const& rectangle)
{
  // Without a successful SetBackgroundColor there is no brush, and the fill is skipped.
  if (!m_backgroundBrush)
    return;
  // The right and bottom edges are excluded: x 10 with width 5 fills columns 10 to 14. Adding in
  // 64 bits avoids int overflow.
  RECT const rect{rectangle.x, rectangle.y, Edge(int64_t(rectangle.x) + rectangle.width),
                  Edge(int64_t(rectangle.y) + rectangle.height)};
  FillRect(m_hdc, &rect, m_backgroundBrush);
}

void CDrawSurface::DrawBitmapPart(IBitmap const& bitmap, Core::C2DPoint const& sourcePosition,
                                  Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size)
{
  BlitPart(m_hdc, bitmap.GetHandle(), sourcePosition, destinationPosition, size);
}

void CDrawSurface::AlphaBlendBitmapPart(IBitmap const& bitmap, Core::C2DPoint const& sourcePosition,
                                        Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size,
                                        uint8_t opacity)
{
  BlendPart(m_hdc, bitmap.GetHandle(), sourcePosition, destinationPosition, size, opacity);
}

void CDrawSurface::StretchBitmapPart(IBitmap const& bitmap, Core::C2DRectangle const& source,
                                     Core::C2DRectangle const& destination)
{
  StretchPart(m_hdc, bitmap.GetHandle(), source, destination);
}

void CDrawSurface::DrawImagePart(IImage const& image, Core::C2DPoint const& sourcePosition,
                                 Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size)
{
  BlitPart(m_hdc, image.GetConstHandle(), sourcePosition, destinationPosition, size);
}

void CDrawSurface::AlphaBlendImagePart(IImage const& image, Core::C2DPoint const& sourcePosition,
                                       Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size,
                                       uint8_t opacity)
{
  BlendPart(m_hdc, image.GetConstHandle(), sourcePosition, destinationPosition, size, opacity);
}

void CDrawSurface::StretchImagePart(IImage const& image, Core::C2DRectangle const& source,
                                    Core::C2DRectangle const& destination)
{
  StretchPart(m_hdc, image.GetConstHandle(), source, destination);
}

// Goes through the virtual DrawImagePart, so a subclass that overrides the part method changes
// whole images too.
void CDrawSurface::DrawImage(IImage const& image, Core::C2DPoint const& destinationPosition)
{
  DrawImagePart(image, Core::C2DPoint(0, 0), destinationPosition, image.GetSize());
}

void CDrawSurface::AlphaBlendImage(IImage const& image, Core::C2DPoint const& destinationPosition, uint8_t opacity)
{
  AlphaBlendImagePart(image, Core::C2DPoint(0, 0), destinationPosition, image.GetSize(), opacity);
}

void CDrawSurface::StretchImage(IImage const& image, Core::C2DRectangle const& destination)
{
  Core::C2DPoint const size = image.GetSize();
  StretchImagePart(image, Core::C2DRectangle(0, 0, size.x, size.y), destination);
}

// Both surfaces already have a DC, so this copies between them directly, without a temporary
// memory DC.
void CDrawSurface::BlitFromSurface(IDrawSurface const& source, Core::C2DPoint const& sourcePosition,
                                   Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size)
{
  if (!m_hdc)
    return;
  BitBlt(m_hdc, destinationPosition.x, destinationPosition.y, size.x, size.y, source.GetDC(), sourcePosition.x,
         sourcePosition.y, SRCCOPY);
}

void CDrawSurface::SetTransparentBackground(bool transparent)
{
  SetBkMode(m_hdc, transparent ? TRANSPARENT : OPAQUE);
}

// Offsets add up: (10, 0) and then (5, 3) move the origin by (15, 3). The origin is part of the
// state that SaveState keeps.
void CDrawSurface::OffsetOrigin(Core::C2DPoint const& offset)
{
  OffsetViewportOrgEx(m_hdc, offset.x, offset.y, nullptr);
}

Core::C2DPoint CDrawSurface::GetOrigin() const
{
  POINT origin{0, 0};
  if (!GetViewportOrgEx(m_hdc, &origin))
    return Core::C2DPoint(0, 0);
  return Core::C2DPoint(origin.x, origin.y);
}

// A clip of complex shape is reported by its bounding box, in logical coordinates; a failed call
// gives a default rectangle.
Core::C2DRectangle CDrawSurface::GetClipRectangle() const
{
  RECT box{0, 0, 0, 0};
  if (GetClipBox(m_hdc, &box) == ERROR)
    return Core::C2DRectangle();
  return Core::C2DRectangle(box.left, box.top, box.right - box.left, box.bottom - box.top);
}

// The clip can only shrink here; RestoreState brings back the wider one saved before.
void CDrawSurface::IntersectClip(Core::C2DRectangle const& rectangle)
{
  IntersectClipRect(m_hdc, rectangle.x, rectangle.y, Edge(int64_t(rectangle.x) + rectangle.width),
                    Edge(int64_t(rectangle.y) + rectangle.height));
}

// The pen is pushed separately because SaveDC knows only the DC's state. SaveDC answers the new
// level, so nested saves give 1, then 2.
void CDrawSurface::SaveState()
{
  if (m_pen)
    m_pen->Push();
  m_savedLevel = SaveDC(m_hdc);
}

// Restores to the level noted last, then steps down so that the enclosing save comes next: after
// two saves, level 2 is restored and then level 1.
void CDrawSurface::RestoreState()
{
  RestoreDC(m_hdc, m_savedLevel);
  if (m_pen)
    m_pen->Pop();
  m_savedLevel = m_savedLevel > 0 ? m_savedLevel - 1 : 0;
}

// A plain GDI surface offers no bitmap, so callers of either getter must expect null.
IBitmap const* CDrawSurface::GetConstBitmap() const
{
  return nullptr;
}

IBitmap* CDrawSurface::GetBitmap()
{
  return nullptr;
}

IDrawSurface* CreateDrawSurface(HDC hdc)
{
  return CreateBitmapSurface(hdc);
}

IDrawSurface* GetOrCreateDrawSurface(HDC hdc)
{
  if (!hdc)
    return nullptr;
  if (IDrawSurface* surface = CreateDrawSurface(hdc))
    return surface;
  // Reached when no bitmap surface was made for the DC; this one owns it instead.
  return new CDrawSurface(hdc);
}

} // namespace Graphics
} // namespace Zentu
