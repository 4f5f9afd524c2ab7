#pragma once
// The face every drawer paints through: pen colour and style, plain and antialiased lines and
// points, outlined and filled rectangles, bitmaps (copied, alpha-blended, stretched), copies
// from another surface, text and fonts, the drawing origin, clipping and a save / restore stack.
// Coordinates are logical pixels: the origin is added, the clip limits every write. Rectangles
// have exclusive right and bottom edges. Drawing reports no errors: a null DC or an empty
// bitmap draws nothing. Used on the painting thread only.

#include "Zentu/Core/Align.h"
#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/RGBColor.h"

#include "Platform/Win32/Gdi.h"

#include <cstdint>

namespace Zentu {
namespace Graphics {

class IBitmap;
class IFont;
class IImage;

// Layout of text in a rectangle: flags bit 0 single line, bit 1 word break.
struct CTextFormat
{
  static constexpr uint32_t kSingleLine = 0x1;
  static constexpr uint32_t kWordBreak = 0x2;

  uint32_t flags = kSingleLine;
  Core::Align::EVAlign verticalAlignment = Core::Align::kTop;
  Core::Align::EHAlign horizontalAlignment = Core::Align::kLeft;
};

class IDrawSurface
{
public:
  virtual HDC GetDC() const = 0;

  // Pen colour (and text colour) and style: 0 solid, 1 dash, 2 dot, 3 dash-dot,
  // 4 dash-dot-dot.
  virtual void SetColor(CRGBColor const& color) = 0;
  virtual void SetPenStyle(int style) = 0;
  virtual void DrawSmoothLine(Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to) = 0;
  virtual void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to) = 0;
  virtual void DrawSmoothPolyline(Core::C2DFloatPoint const* points, int count) = 0;
  virtual void DrawPolyline(Core::C2DPoint const* points, int count) = 0;
  virtual void DrawSmoothPoint(Core::C2DFloatPoint const& point) = 0;
  virtual void DrawPoint(Core::C2DPoint const& point) = 0;
  virtual void DrawSmoothPoints(Core::C2DFloatPoint const* points, int count) = 0;
  virtual void DrawPoints(Core::C2DPoint const* points, int count) = 0;
  // Outline with the pen; the interior is left alone.
  virtual void DrawRectangle(Core::C2DRectangle const& rectangle) = 0;

  // Brush of FillRectangle and background of opaque text; nothing is filled before it is set.
  virtual void SetBackgroundColor(CRGBColor const& color) = 0;
  virtual void FillRectangle(Core::C2DRectangle const& rectangle) = 0;

  // Images: copied, alpha-blended (32-bit images are premultiplied and blended per pixel,
  // others with the opacity alone) and stretched with averaging.
  virtual void DrawImagePart(IImage const& image, Core::C2DPoint const& sourcePosition,
                             Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size) = 0;
  virtual void AlphaBlendImagePart(IImage const& image, Core::C2DPoint const& sourcePosition,
                                   Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size,
                                   uint8_t opacity) = 0;
  virtual void StretchImagePart(IImage const& image, Core::C2DRectangle const& source,
                                Core::C2DRectangle const& destination) = 0;

  virtual void DrawBitmapPart(IBitmap const& bitmap, Core::C2DPoint const& sourcePosition,
                              Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size) = 0;
  // 32-bit sources are premultiplied and blended per pixel, others with the opacity alone.
  virtual void AlphaBlendBitmapPart(IBitmap const& bitmap, Core::C2DPoint const& sourcePosition,
                                    Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size,
                                    uint8_t opacity) = 0;
  virtual void StretchBitmapPart(IBitmap const& bitmap, Core::C2DRectangle const& source,
                                 Core::C2DRectangle const& destination) = 0;
  // The whole image.
  virtual void DrawImage(IImage const& image, Core::C2DPoint const& destinationPosition) = 0;
  virtual void AlphaBlendImage(IImage const& image, Core::C2DPoint const& destinationPosition, uint8_t opacity) = 0;
  virtual void StretchImage(IImage const& image, Core::C2DRectangle const& destination) = 0;
  virtual void BlitFromSurface(IDrawSurface const& source, Core::C2DPoint const& sourcePosition,
                               Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size) = 0;

  // Single-byte text with the selected font; null text draws nothing. DrawText puts the
  // top-left of the text box at the position. DrawTextInRect lays the text out in the
  // rectangle by the format (not clipped to it); a rotated font ignores the format and
  // starts the text where its turned box stays inside the rectangle. On 32-bit bitmaps the
  // alpha channel is rebuilt from the glyph coverage.
  virtual void DrawText(char const* text, Core::C2DPoint const& position) = 0;
  virtual void DrawTextInRect(char const* text, Core::C2DRectangle const& rectangle, CTextFormat const& format) = 0;
  // Returns the previously selected font; the surface never deletes fonts, so bracket font
  // changes with SaveState / RestoreState.
  virtual HGDIOBJ SelectFont(IFont const& font) = 0;
  // Background mode of text: transparent or opaque.
  virtual void SetTransparentBackground(bool transparent) = 0;
  // Single-line size, the bounding box of the turned text for a rotated font; (0, 0) for
  // null text.
  virtual Core::C2DPoint GetTextExtent(char const* text) = 0;
  // Size of the block DrawTextInRect lays out, wrapping at the width limit.
  virtual Core::C2DPoint GetTextExtentInRect(char const* text, CTextFormat const& format, int widthLimit) = 0;

  // Cumulative.
  virtual void OffsetOrigin(Core::C2DPoint const& offset) = 0;
  virtual Core::C2DPoint GetOrigin() const = 0;
  // The clip box in logical coordinates.
  virtual Core::C2DRectangle GetClipRectangle() const = 0;
  virtual void IntersectClip(Core::C2DRectangle const& rectangle) = 0;
  // Saves origin, clip, pen, colours and selected objects; must be properly nested.
  virtual void SaveState() = 0;
  virtual void RestoreState() = 0;

  // The bitmap drawn into, when the surface draws into one: direct pixel access and 32-bit
  // alpha are available through it.
  virtual IBitmap const* GetConstBitmap() const = 0;
  virtual IBitmap* GetBitmap() = 0;

  virtual ~IDrawSurface() = default;
};

// A surface wrapped around a DC that it owns until it is detached.
class IAdaptedDrawSurface : public virtual IDrawSurface
{
public:
  // Hands the DC back and forgets it; the surface's own brush and pen are released. Call it
  // before deleting a surface over a DC you do not own.
  virtual HDC DetachDC() = 0;
};

// The USER DrawText flags of a text format.
UINT TextFormatToDrawTextFlags(CTextFormat const& format);

} // namespace Graphics
} // namespace Zentu
