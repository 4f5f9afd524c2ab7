#pragma once
// The draw surface over a Win32 device context, drawing with GDI; the factory that picks the
// right surface for a DC. The surface owns its DC (a memory DC is deleted, a window DC
// released) unless DetachDC hands it back first.

#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/FontDescription.h"

#include <memory>

namespace Zentu {
namespace Graphics {

class CPen;

class CDrawSurface : public virtual IAdaptedDrawSurface
{
public:
  // The DC may be null: then nothing is drawn.
  explicit CDrawSurface(HDC hdc);
  ~CDrawSurface() override;

  CDrawSurface(CDrawSurface const&) = delete;
  CDrawSurface& operator=(CDrawSurface const&) = delete;

  HDC GetDC() const override;
  void SetColor(CRGBColor const& color) override;
  void SetPenStyle(int style) override;
  void DrawSmoothLine(Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to) override;
  // GDI leaves out the end pixel.
  void DrawLine(Core::C2DPoint const& from, Core::C2DPoint const& to) override;
  void DrawSmoothPolyline(Core::C2DFloatPoint const* points, int count) override;
  void DrawPolyline(Core::C2DPoint const* points, int count) override;
  void DrawSmoothPoint(Core::C2DFloatPoint const& point) override;
  void DrawPoint(Core::C2DPoint const& point) override;
  void DrawSmoothPoints(Core::C2DFloatPoint const* points, int count) override;
  void DrawPoints(Core::C2DPoint const* points, int count) override;
  void DrawRectangle(Core::C2DRectangle const& rectangle) override;
  void SetBackgroundColor(CRGBColor const& color) override;
  void FillRectangle(Core::C2DRectangle const& rectangle) override;
  void DrawImagePart(IImage const& image, Core::C2DPoint const& sourcePosition,
                     Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size) override;
  void AlphaBlendImagePart(IImage const& image, Core::C2DPoint const& sourcePosition,
                           Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size,
                           uint8_t opacity) override;
  void StretchImagePart(IImage const& image, Core::C2DRectangle const& source,
                        Core::C2DRectangle const& destination) override;
  void DrawBitmapPart(IBitmap const& bitmap, Core::C2DPoint const& sourcePosition,
                      Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size) override;
  void AlphaBlendBitmapPart(IBitmap const& bitmap, Core::C2DPoint const& sourcePosition,
                            Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size,
                            uint8_t opacity) override;
  void StretchBitmapPart(IBitmap const& bitmap, Core::C2DRectangle const& source,
                         Core::C2DRectangle const& destination) override;
  void DrawImage(IImage const& image, Core::C2DPoint const& destinationPosition) override;
  void AlphaBlendImage(IImage const& image, Core::C2DPoint const& destinationPosition, uint8_t opacity) override;
  void StretchImage(IImage const& image, Core::C2DRectangle const& destination) override;
  void BlitFromSurface(IDrawSurface const& source, Core::C2DPoint const& sourcePosition,
                       Core::C2DPoint const& destinationPosition, Core::C2DPoint const& size) override;
  void DrawText(char const* text, Core::C2DPoint const& position) override;
  void DrawTextInRect(char const* text, Core::C2DRectangle const& rectangle, CTextFormat const& format) override;
  HGDIOBJ SelectFont(IFont const& font) override;
  void SetTransparentBackground(bool transparent) override;
  Core::C2DPoint GetTextExtent(char const* text) override;
  Core::C2DPoint GetTextExtentInRect(char const* text, CTextFormat const& format, int widthLimit) override;
  void OffsetOrigin(Core::C2DPoint const& offset) override;
  Core::C2DPoint GetOrigin() const override;
  Core::C2DRectangle GetClipRectangle() const override;
  void IntersectClip(Core::C2DRectangle const& rectangle) override;
  void SaveState() override;
  void RestoreState() override;
  IBitmap const* GetConstBitmap() const override;
  IBitmap* GetBitmap() override;
  HDC DetachDC() override;

  // Releases the brush, the pen and the current DC, then takes the new one (may be null).
  void AttachDC(HDC hdc);

protected:
  // The pen object, made on first use.
  CPen& Pen();
  // Null until a pen operation made it.
  CPen* ExistingPen() const { return m_pen.get(); }

private:
  void ReleaseResources();
  // Reads the description of the font selected in the DC; answers its escapement.
  float RefreshFontDescription();
  // The 32-bit bitmap drawn into, when text must go through the alpha-preserving path.
  IBitmap* AlphaTextTarget();

  HDC m_hdc = nullptr;
  HWND m_hwnd = nullptr;
  HBRUSH m_backgroundBrush = nullptr;
  CFontDescription m_fontDescription;
  int m_savedLevel = 0;
  std::unique_ptr<CPen> m_pen;
};

// A surface for a DC holding a DIB section: direct pixel drawing for 8, 16, 24 and 32 bits,
// GDI drawing for other depths. Null when the DC holds no DIB section. The surface owns the
// DC from then on.
IDrawSurface* CreateDrawSurface(HDC hdc);
// CreateDrawSurface, or else a plain GDI surface on the DC; null for a null DC.
IDrawSurface* GetOrCreateDrawSurface(HDC hdc);
// Size of a text as a surface of the font (the stock GUI font when null) would lay it out;
// (0, 0) for null text. Drawers size themselves with it.
Core::C2DPoint MeasureText(char const* text, CTextFormat const& format, int widthLimit, IFont const* font);

} // namespace Graphics
} // namespace Zentu
