#pragma once
// Text on 32-bit bitmaps. GDI's alpha on 32-bit pixels is the stand-in's rule (Platform/Win32/
// Gdi.h), not the colour of the text, so the text is drawn twice into scratch bitmaps, a copy of
// the target area whose alpha starts at 0 (a pixel the text touched no longer has alpha 0) and a
// white-on-black mask, and the target's alpha is rebuilt from the mask's grey level (the glyph
// coverage). Only the part of the area inside the bitmap is copied and written back.

#include "Zentu/Graphics/2DRectangle.h"
#include "Zentu/Graphics/Bitmap.h"

#include "Platform/Win32/Gdi.h"

#include <memory>

namespace Zentu {
namespace Graphics {

class IDrawSurface;

class CAlphaTextRenderer
{
public:
  // The target surface draws into the 32-bit bitmap.
  CAlphaTextRenderer(IDrawSurface& target, IBitmap& bitmap);
  ~CAlphaTextRenderer();
  CAlphaTextRenderer(CAlphaTextRenderer const&) = delete;
  CAlphaTextRenderer& operator=(CAlphaTextRenderer const&) = delete;

  // Prepares the scratch DCs for the area (the target's logical coordinates); false when the
  // area lies outside the bitmap and nothing is to be drawn.
  bool Begin(Core::C2DRectangle const& area);
  // Draw the same text at the same place into both, with (0, 0) at the area's top-left (also
  // when that lies outside the bitmap).
  HDC GetCopyDC() const { return m_copyDC; }
  HDC GetMaskDC() const { return m_maskDC; }
  // Writes the touched pixels back into the target with their rebuilt alpha.
  void End();

private:
  void ReleaseScratch();

  IDrawSurface& m_target;
  IBitmap& m_bitmap;
  Core::C2DPoint m_position; // bitmap pixels of the part inside the bitmap
  Core::C2DPoint m_size;
  CDIBBitmap m_copy{32, Core::C2DPoint(0, 0)};
  CDIBBitmap m_mask{24, Core::C2DPoint(0, 0)};
  HDC m_copyDC = nullptr;
  HDC m_maskDC = nullptr;
  HGDIOBJ m_previousCopyBitmap = nullptr;
  HGDIOBJ m_previousMaskBitmap = nullptr;
  HGDIOBJ m_previousCopyFont = nullptr;
  HGDIOBJ m_previousMaskFont = nullptr;
  HRGN m_clipRegion = nullptr;
};

} // namespace Graphics
} // namespace Zentu
