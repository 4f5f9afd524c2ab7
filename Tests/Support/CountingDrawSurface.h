/*
 * Wraps a draw surface so that a drawer can be handed the wrapper while its output still lands on
 * the inner one. Calls that draw lines, polylines or points add to one of two tallies and then
 * forward; the other calls forward and leave the tallies alone. Smooth and whole-pixel variants
 * share the same tallies. Colour, font, clip and origin live in the inner surface, so drawing on
 * it directly in between sees and changes the same state. The tallies are never reset: a test
 * reads them after drawing, or compares two readings.
 */
#pragma once

// A surface that passes every call on to another and counts the lines and points drawn, so
// that a test can assert a bound on the work a drawer does rather than on the time it takes.

#include "Zentu/Graphics/DrawSurface.h"

#include <cstddef>

namespace ZentuTest {

// Arguments and results pass through unchanged, so the picture is the one the inner surface would
// have shown alone. An override that counted without forwarding would break that.
class CCountingDrawSurface : public Zentu::Graphics::IDrawSurface
{
public:
  using C2DPoint = Zentu::Core::C2DPoint;
  using C2DFloatPoint = Zentu::Core::C2DFloatPoint;
  using C2DRectangle = Zentu::Core::C2DRectangle;
  using IImage = Zentu::Graphics::IImage;
  using IBitmap = Zentu::Graphics::IBitmap;
  using IFont = Zentu::Graphics::IFont;
  using CRGBColor = Zentu::Graphics::CRGBColor;
  using CTextFormat = Zentu::Graphics::CTextFormat;

  // Keeps a reference and does not own the surface, which must outlive this object.
  explicit CCountingDrawSurface(Zentu::Graphics::IDrawSurface& inner) : m_inner(inner) {}

  // Line segments (a polyline of n points counts n - 1) and points drawn so far.
  std::size_t Lines() const { return m_lines; }
  // Counts only what the point calls draw. A polyline of 5 points adds 4 to the lines and nothing
  // here.
  std::size_t Points() const { return m_points; }

  // Whatever is drawn straight on this device context goes past the tallies.
  HDC GetDC() const override { return m_inner.GetDC(); }
  void SetColor(CRGBColor const& color) override { m_inner.SetColor(color); }
  void SetPenStyle(int style) override { m_inner.SetPenStyle(style); }
  void DrawSmoothLine(C2DFloatPoint const& from, C2DFloatPoint const& to) override
  {
    // One call is one line, whatever its length and whether or not the clip lets it show.
    ++m_lines;
    m_inner.DrawSmoothLine(from, to);
  }
  void DrawLine(C2DPoint const& from, C2DPoint const& to) override
  {
    ++m_lines;
    m_inner.DrawLine(from, to);
  }
  void DrawSmoothPolyline(C2DFloatPoint const* points, int count) override
  {
    // The tally gets the guarded number, the inner surface the count as it came, even when that is
    // zero or negative.
    m_lines += Segments(count);
    m_inner.DrawSmoothPolyline(points, count);
  }
  void DrawPolyline(C2DPoint const* points, int count) override
  {
    m_lines += Segments(count);
    m_inner.DrawPolyline(points, count);
  }
  void DrawSmoothPoint(C2DFloatPoint const& point) override
  {
    ++m_points;
    m_inner.DrawSmoothPoint(point);
  }
  void DrawPoint(C2DPoint const& point) override
  {
    ++m_points;
    m_inner.DrawPoint(point);
  }
  void DrawSmoothPoints(C2DFloatPoint const* points, int count) override
  {
    // 3 points add 3. The guard matters because a negative count cast to an unsigned size would
    // become huge.
    m_points += count > 0 ? static_cast<std::size_t>(count) : 0;
    m_inner.DrawSmoothPoints(points, count);
  }
  void DrawPoints(C2DPoint const* points, int count) override
  {
    m_points += count > 0 ? static_cast<std::size_t>(count) : 0;
    m_inner.DrawPoints(points, count);
  }
  // An outline is not counted as four lines; rectangles, images and text leave both tallies as
  // they are.
  void DrawRectangle(C2DRectangle const& rectangle) override { m_inner.DrawRectangle(rectangle); }
  void SetBackgroundColor(CRGBColor const& color) override { m_inner.SetBackgroundColor(color); }
  void FillRectangle(C2DRectangle const& rectangle) override { m_inner.FillRectangle(rectangle); }
  void DrawImagePart(IImage const& image, C2DPoint const& source, C2DPoint const& destination,
                     C2DPoint const& size) override
  {
    m_inner.DrawImagePart(image, source, destination, size);
  }
  void AlphaBlendImagePart(IImage const& image, C2DPoint const& source, C2DPoint const& destination,
                           C2DPoint const& size, uint8_t opacity) override
  {
    m_inner.AlphaBlendImagePart(image, source, destination, size, opacity);
  }
  void StretchImagePart(IImage const& image, C2DRectangle const& source, C2DRectangle const& destination) override
  {
    m_inner.StretchImagePart(image, source, destination);
  }
  void DrawBitmapPart(IBitmap const& bitmap, C2DPoint const& source, C2DPoint const& destination,
                      C2DPoint const& size) override
  {
    m_inner.DrawBitmapPart(bitmap, source, destination, size);
  }
  void AlphaBlendBitmapPart(IBitmap const& bitmap, C2DPoint const& source, C2DPoint const& destination,
                            C2DPoint const& size, uint8_t opacity) override
  {
    m_inner.AlphaBlendBitmapPart(bitmap, source, destination, size, opacity);
  }
  void StretchBitmapPart(IBitmap const& bitmap, C2DRectangle const& source, C2DRectangle const& destination) override
  {
    m_inner.StretchBitmapPart(bitmap, source, destination);
  }
  void DrawImage(IImage const& image, C2DPoint const& destination) override { m_inner.DrawImage(image, destination); }
  void AlphaBlendImage(IImage const& image, C2DPoint const& destination, uint8_t opacity) override
  {
    m_inner.AlphaBlendImage(image, destination, opacity);
  }
  void StretchImage(IImage const& image, C2DRectangle const& destination) override
  {
    m_inner.StretchImage(image, destination);
  }
  void BlitFromSurface(IDrawSurface const& source, C2DPoint const& sourcePosition, C2DPoint const& destination,
                       C2DPoint const& size) override
  {
    m_inner.BlitFromSurface(source, sourcePosition, destination, size);
  }
  void DrawText(char const* text, C2DPoint const& position) override { m_inner.DrawText(text, position); }
  void DrawTextInRect(char const* text, C2DRectangle const& rectangle, CTextFormat const& format) override
  {
    m_inner.DrawTextInRect(text, rectangle, format);
  }
  HGDIOBJ SelectFont(IFont const& font) override { return m_inner.SelectFont(font); }
  void SetTransparentBackground(bool transparent) override { m_inner.SetTransparentBackground(transparent); }
  // Measured by the inner surface, since that is where SelectFont selected the font.
  C2DPoint GetTextExtent(char const* text) override { return m_inner.GetTextExtent(text); }
  C2DPoint GetTextExtentInRect(char const* text, CTextFormat const& format, int widthLimit) override
  {
    return m_inner.GetTextExtentInRect(text, format, widthLimit);
  }
  void OffsetOrigin(C2DPoint const& offset) override { m_inner.OffsetOrigin(offset); }
  C2DPoint GetOrigin() const override { return m_inner.GetOrigin(); }
  C2DRectangle GetClipRectangle() const override { return m_inner.GetClipRectangle(); }
  void IntersectClip(C2DRectangle const& rectangle) override { m_inner.IntersectClip(rectangle); }
  void SaveState() override { m_inner.SaveState(); }
  // Restores the inner surface's state only; lines and points drawn since SaveState stay counted.
  void RestoreState() override { m_inner.RestoreState(); }
  Zentu::Graphics::IBitmap const* GetConstBitmap() const override { return m_inner.GetConstBitmap(); }
  // Pixels written through the bitmap are not counted either.
  Zentu::Graphics::IBitmap* GetBitmap() override { return m_inner.GetBitmap(); }

private:
  // 5 points give 4 segments; 1, 0 or a negative count gives none. Without the guard a count of 0
  // would turn -1 into the largest unsigned value.
  static std::size_t Segments(int count) { return count > 1 ? static_cast<std::size_t>(count - 1) : 0; }

  Zentu::Graphics::IDrawSurface& m_inner;
  std::size_t m_lines = 0;
  std::size_t m_points = 0;
};

} // namespace ZentuTest
