// Text and fonts of the GDI draw surface.

#include "Zentu/Graphics/GDIDrawSurface.h"

#include "Zentu/Graphics/AlphaTextRenderer.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Font.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace Zentu {
namespace Graphics {

namespace {

// The size comes back for the unturned text even when the selected font is rotated, so callers
// with an escapement do the trigonometry themselves. A failed measurement counts as an empty size.
Core::C2DPoint PlainExtent(HDC hdc, char const* text)
{
  SIZE size{0, 0};
  if (!GetTextExtentPoint32A(hdc, text, int(std::strlen(text)), &size))
    return Core::C2DPoint(0, 0);
  return Core::C2DPoint(size.cx, size.cy);
}

// The rectangle steps on a bare DC: laid out by the format, or for a rotated font started
// where the turned text stays inside the rectangle.
void DrawTextInRectOnDC(HDC hdc, char const* text, Core::C2DRectangle const& rectangle, CTextFormat const& format,
                        float escapement)
{
  int const length = int(std::strlen(text));
  if (escapement == 0.0f)
  {
    // The sums are made in 64 bits because adding a width to an int position could overflow, which
    // is undefined for signed values.
    RECT rect{rectangle.x, rectangle.y, LONG(int64_t(rectangle.x) + rectangle.width),
              LONG(int64_t(rectangle.y) + rectangle.height)};
    DrawTextA(hdc, text, length, &rect, TextFormatToDrawTextFlags(format));
    return;
  }
  Core::C2DPoint const extent = PlainExtent(hdc, text);
  double const cx = extent.x;
  double const cy = extent.y;
  double const angle = escapement * 0.017453292519943295;
  double const s = std::sin(angle);
  double const c = std::cos(angle);
  int x = rectangle.x;
  int y = rectangle.y;
  // The start point moves so that the turned box begins at the rectangle's corner. For a text of
  // 100 by 20 at 30 degrees the line climbs 100 * 0.5, so y grows by 50.
  if (s > 0)
  {
    y += int(cx * s + 0.5);
  }
  else if (s < 0 && c > 0)
  {
    // At -30 degrees the line descends and its lower edge swings left by 0.5 * 20, so x grows by
    // 10.
    x += int(std::fabs(s) * cy + 0.5);
  }
  else if (s < 0 && c < 0)
  {
    // Both sums are negative here, so taking off 0.5 before the cut towards zero rounds to
    // nearest, and subtracting the result moves the start right and down. At 210 degrees a 100 by
    // 20 text gives -97 and -17, so x grows by 97 and y by 17.
    x -= int(cx * c + cy * s - 0.5);
    y -= int(cy * c - 0.5);
  }
  TextOutA(hdc, x, y, text, length);
}

} // namespace

float CDrawSurface::RefreshFontDescription()
{
  // Read from the DC on each call because SelectFont changes only the DC and leaves
  // m_fontDescription as it was.
  FontDescriptionFromHandle(static_cast<HFONT>(GetCurrentObject(m_hdc, OBJ_FONT)), m_fontDescription);
  return m_fontDescription.GetEscapement();
}

IBitmap* CDrawSurface::AlphaTextTarget()
{
  // Null sends the caller down the plain GDI path; the alpha path needs both 32-bit pixels and
  // direct access to them.
  IBitmap* bitmap = GetBitmap();
  return bitmap && bitmap->GetBitsPerPixel() == 32 && bitmap->GetBits() ? bitmap : nullptr;
}

void CDrawSurface::DrawText(char const* text, Core::C2DPoint const& position)
{
  if (!text)
    return;
  int const length = int(std::strlen(text));
  if (IBitmap* bitmap = AlphaTextTarget())
  {
    CAlphaTextRenderer renderer(*this, *bitmap);
    // The box carries the position, so both copies of the text start at (0, 0) in the renderer's
    // DCs. When Begin refuses, nothing is drawn and there is no fallback to m_hdc.
    if (renderer.Begin(Core::C2DRectangle(position, GetTextExtent(text))))
    {
      TextOutA(renderer.GetCopyDC(), 0, 0, text, length);
      TextOutA(renderer.GetMaskDC(), 0, 0, text, length);
      renderer.End();
    }
    return;
  }
  TextOutA(m_hdc, position.x, position.y, text, length);
}

void CDrawSurface::DrawTextInRect(char const* text, Core::C2DRectangle const& rectangle, CTextFormat const& format)
{
  if (!text)
    return;
  float const escapement = RefreshFontDescription();
  if (IBitmap* bitmap = AlphaTextTarget())
  {
    CAlphaTextRenderer renderer(*this, *bitmap);
    if (renderer.Begin(rectangle))
    {
      // Same size as the target but moved to (0, 0), since Begin already received the real
      // position. Both DCs must get the same layout for the mask to match the copy.
      Core::C2DRectangle const local(0, 0, rectangle.width, rectangle.height);
      DrawTextInRectOnDC(renderer.GetCopyDC(), text, local, format, escapement);
      DrawTextInRectOnDC(renderer.GetMaskDC(), text, local, format, escapement);
      renderer.End();
    }
    return;
  }
  DrawTextInRectOnDC(m_hdc, text, rectangle, format, escapement);
}

HGDIOBJ CDrawSurface::SelectFont(IFont const& font)
{
  // The DC only borrows the handle. Changing or destroying a CFont while it is selected leads to
  // DeleteObject on a font still in use.
  return SelectObject(m_hdc, font.GetConstHandle());
}

Core::C2DPoint CDrawSurface::GetTextExtent(char const* text)
{
  if (!text)
    return Core::C2DPoint(0, 0);
  Core::C2DPoint const extent = PlainExtent(m_hdc, text);
  float const escapement = RefreshFontDescription();
  if (escapement == 0.0f)
    return extent;
  double const angle = escapement * 0.0055555557f * 3.141592653589793;
  double const s = std::fabs(std::sin(angle));
  double const c = std::fabs(std::cos(angle));
  // Bounding box of the turned rectangle, rounded to nearest: 100 by 20 at 30 degrees gives 97 by
  // 67.
  return Core::C2DPoint(int(extent.y * s + extent.x * c + 0.5), int(extent.x * s + extent.y * c + 0.5));
}

Core::C2DPoint CDrawSurface::GetTextExtentInRect(char const* text, CTextFormat const& format, int widthLimit)
{
  if (!text)
    return Core::C2DPoint(0, 0);
  // Rotated text is drawn as one run with TextOutA, so it is measured as a single line whatever
  // the format says.
  if ((format.flags & CTextFormat::kSingleLine) || RefreshFontDescription() != 0.0f)
    return GetTextExtent(text);
  RECT rect{0, 0, widthLimit, 0};
  // DT_CALCRECT draws nothing and writes the needed size into rect, whose left and top are 0, so
  // right and bottom are the width and height.
  if (DrawTextA(m_hdc, text, int(std::strlen(text)), &rect, TextFormatToDrawTextFlags(format) | DT_CALCRECT) == 0)
    return Core::C2DPoint(0, 0);
  return Core::C2DPoint(rect.right, rect.bottom);
}

Core::C2DPoint MeasureText(char const* text, CTextFormat const& format, int widthLimit, IFont const* font)
{
  if (!text)
    return Core::C2DPoint(0, 0);
  // Exists only to provide a DC to measure with. It is declared before the surface so that the
  // surface is destroyed first.
  CDIBBitmap bitmap(32, Core::C2DPoint(2, 2));
  std::unique_ptr<IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
  if (!surface)
    return Core::C2DPoint(0, 0);
  // The restore puts the earlier font back into the DC, so the caller's font is no longer selected
  // when the surface goes away.
  surface->SaveState();
  if (font)
    surface->SelectFont(*font);
  Core::C2DPoint const size = surface->GetTextExtentInRect(text, format, widthLimit);
  surface->RestoreState();
  return size;
}

} // namespace Graphics
} // namespace Zentu
