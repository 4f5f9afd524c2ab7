/*
 * Lets text drawn with GDI reach a 32-bit bitmap with a matching alpha channel. Begin copies the
 * target's pixels into a scratch bitmap and prepares a second one as a coverage mask; the text is
 * meant to be drawn into both contexts, and End then merges colours and alpha into the bitmap. A
 * successful Begin must be followed by End before the next Begin, which overwrites the context
 * handles.
 */
#include "Zentu/Graphics/AlphaTextRenderer.h"

#include "Zentu/Graphics/DIBPixelFormats.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>
#include <cstdint>

namespace Zentu {
namespace Graphics {

CAlphaTextRenderer::CAlphaTextRenderer(IDrawSurface& target, IBitmap& bitmap) : m_target(target), m_bitmap(bitmap) {}

CAlphaTextRenderer::~CAlphaTextRenderer()
{
  ReleaseScratch();
}

// Both false returns come before any context is created, so there is nothing to release then.
bool CAlphaTextRenderer::Begin(Core::C2DRectangle const& area)
{
  HDC const target = m_target.GetDC();
  Core::C2DPoint const origin = m_target.GetOrigin();
  Core::C2DPoint const bitmapSize = m_bitmap.GetSize();
  // The area in bitmap pixels, cut to the bitmap on all four sides.
  int64_t const left = int64_t(area.x) + origin.x;
  int64_t const top = int64_t(area.y) + origin.y;
  int64_t const right = std::min<int64_t>(left + area.width, bitmapSize.x);
  int64_t const bottom = std::min<int64_t>(top + area.height, bitmapSize.y);
  int64_t const insideLeft = std::max<int64_t>(left, 0);
  int64_t const insideTop = std::max<int64_t>(top, 0);
  if (!target || right <= insideLeft || bottom <= insideTop)
    return false;
  // For an area starting 5 pixels left of the bitmap, left is -5 and insideLeft 0: the scratch
  // starts at bitmap column 0 and shift.x is -5.
  m_position = Core::C2DPoint(int32_t(insideLeft), int32_t(insideTop));
  m_size = Core::C2DPoint(int32_t(right - insideLeft), int32_t(bottom - insideTop));
  // Where the area's top-left lies in the scratch bitmaps (negative when cut).
  Core::C2DPoint const shift(int32_t(left - insideLeft), int32_t(top - insideTop));

  if (m_copy.GetSize() != m_size)
    m_copy.Resize(m_size);
  if (m_mask.GetSize() != m_size)
    m_mask.Resize(m_size);
  if (!m_copy.GetHandle() || !m_mask.GetHandle())
    return false;
  // The scratch bitmaps are reused while the size stays the same, so glyphs of an earlier text
  // would otherwise count as coverage.
  m_mask.Clear();
  m_copyDC = CreateCompatibleDC(target);
  m_maskDC = CreateCompatibleDC(target);
  m_previousCopyBitmap = SelectObject(m_copyDC, m_copy.GetHandle());
  m_previousMaskBitmap = SelectObject(m_maskDC, m_mask.GetHandle());
  HGDIOBJ const font = GetCurrentObject(target, OBJ_FONT);
  m_previousCopyFont = SelectObject(m_copyDC, font);
  m_previousMaskFont = SelectObject(m_maskDC, font);

  // GetClipRgn fills an existing region and returns 1 only if the target has one. It is in device
  // coordinates, hence the move by m_position.
  m_clipRegion = CreateRectRgn(0, 0, 0, 0);
  if (GetClipRgn(target, m_clipRegion) == 1)
  {
    OffsetRgn(m_clipRegion, -m_position.x, -m_position.y);
    SelectClipRgn(m_copyDC, m_clipRegion);
  }

  // Must run before the viewport origin is shifted, as the destination (0, 0) means the scratch's
  // first pixel. Subtracting shift skips the part cut off at the left or top.
  BitBlt(m_copyDC, 0, 0, m_size.x, m_size.y, target, area.x - shift.x, area.y - shift.y, SRCCOPY);
  auto* copy = static_cast<uint8_t*>(m_copy.GetBits());
  int32_t const stride = CDIB32BGRIterator::Stride(m_size.x);
  for (int32_t y = 0; y < m_size.y; ++y)
    for (int32_t x = 0; x < m_size.x; ++x)
      CDIB32BGRIterator::Address(copy, stride, m_size.y, x, y)[3] = 0;
  // Logical (0, 0) now means the area's top-left corner in both contexts, even when that corner
  // was cut off.
  SetViewportOrgEx(m_copyDC, shift.x, shift.y, nullptr);
  SetViewportOrgEx(m_maskDC, shift.x, shift.y, nullptr);

  int const mode = GetBkMode(target);
  SetTextColor(m_copyDC, GetTextColor(target));
  SetBkColor(m_copyDC, GetBkColor(target));
  SetBkMode(m_copyDC, mode);
  // White text makes the mask's channel values readable as coverage from 0 to 255.
  SetTextColor(m_maskDC, 0xFFFFFF);
  SetBkColor(m_maskDC, 0xFFFFFF); // an opaque cell is fully covered
  SetBkMode(m_maskDC, mode);
  return true;
}

void CAlphaTextRenderer::End()
{
  if (!m_copyDC)
    return;
  // Deletes only the contexts and the clip region; the scratch bitmaps stay and are read through
  // their bits below.
  ReleaseScratch();

  auto* copy = static_cast<uint8_t const*>(m_copy.GetBits());
  auto* mask = static_cast<uint8_t const*>(m_mask.GetBits());
  auto* target = static_cast<uint8_t*>(m_bitmap.GetBits());
  Core::C2DPoint const targetSize = m_bitmap.GetSize();
  if (!copy || !mask || !target)
    return;
  int32_t const copyStride = CDIB32BGRIterator::Stride(m_size.x);
  int32_t const maskStride = CDIB24BGRIterator::Stride(m_size.x);
  int32_t const targetStride = CDIB32BGRIterator::Stride(targetSize.x);
  for (int32_t j = 0; j < m_size.y; ++j)
  {
    int32_t const ty = m_position.y + j;
    if (ty < 0 || ty >= targetSize.y)
      continue;
    for (int32_t i = 0; i < m_size.x; ++i)
    {
      int32_t const tx = m_position.x + i;
      uint8_t const* c = CDIB32BGRIterator::Address(const_cast<uint8_t*>(copy), copyStride, m_size.y, i, j);
      if (c[3] == 0 || tx < 0 || tx >= targetSize.x)
        continue; // untouched by the text, or outside the bitmap
      uint8_t const* m = CDIB24BGRIterator::Address(const_cast<uint8_t*>(mask), maskStride, m_size.y, i, j);
      // Weighted mean with green counted twice: red 255, green 128, blue 0 gives 511 >> 2 = 127,
      // and all white gives 255.
      unsigned const coverage = (m[2] + 2u * m[1] + m[0]) >> 2;
      uint8_t* t = CDIB32BGRIterator::Address(target, targetStride, targetSize.y, tx, ty);
      unsigned const under = t[3];
      // Adds coverage to what the old alpha leaves open: under 128 and coverage 128 give 191,
      // while an opaque pixel stays 255.
      unsigned alpha = (under * 255u + coverage * (255u - under)) / 255u;
      // Premultiplied colours may not exceed their alpha, so a channel of 180 lifts an alpha of
      // 100 to 180.
      alpha = std::max({alpha, unsigned(c[0]), unsigned(c[1]), unsigned(c[2])});
      // The copy already holds the text blended over the old pixels, so the colours are stored as
      // they are.
      t[0] = c[0];
      t[1] = c[1];
      t[2] = c[2];
      t[3] = uint8_t(alpha);
    }
  }
}

// Also run by the destructor, for a Begin without End; the bitmap then gets nothing.
void CAlphaTextRenderer::ReleaseScratch()
{
  if (m_copyDC)
  {
    // The old objects go back in before DeleteDC, so the font and scratch bitmaps are not left
    // selected.
    SelectObject(m_copyDC, m_previousCopyFont);
    SelectObject(m_copyDC, m_previousCopyBitmap);
    DeleteDC(m_copyDC);
    m_copyDC = nullptr;
  }
  if (m_maskDC)
  {
    SelectObject(m_maskDC, m_previousMaskFont);
    SelectObject(m_maskDC, m_previousMaskBitmap);
    DeleteDC(m_maskDC);
    m_maskDC = nullptr;
  }
  if (m_clipRegion)
  {
    // SelectClipRgn works on a copy, so this region is still ours to delete.
    DeleteObject(m_clipRegion);
    m_clipRegion = nullptr;
  }
}

} // namespace Graphics
} // namespace Zentu
