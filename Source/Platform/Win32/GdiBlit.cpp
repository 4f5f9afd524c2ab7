// Area operations of the gdi32 stand-in: FillRect, BitBlt, StretchBlt and AlphaBlend.

#include "Platform/Win32/Gdi.h"

#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/GdiRaster.h"
#include "Platform/Win32/GdiRegion.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace Win32StandIn;

namespace {

using CGuard = std::lock_guard<CGdiLock>;

CBitmapObject* Target(CDCObject const& dc)
{
  return FindHeldAs<CBitmapObject>(dc.state.bitmap, OBJ_BITMAP);
}

// A pixel with its alpha byte; alpha is 255 for bitmaps of other depths than 32.
struct CPixel
{
  BYTE red = 0;
  BYTE green = 0;
  BYTE blue = 0;
  BYTE alpha = 255;
};

CPixel Load(CBitmapObject& bitmap, long long x, long long y)
{
  CPixel pixel;
  if (bitmap.bitsPixel == 32)
  {
    BYTE const* p = bitmap.Row(LONG(y)) + std::size_t(x) * 4;
    pixel = CPixel{p[2], p[1], p[0], p[3]};
  }
  else
  {
    COLORREF const color = bitmap.Read(LONG(x), LONG(y));
    pixel = CPixel{BYTE(color & 0xFF), BYTE(color >> 8 & 0xFF), BYTE(color >> 16 & 0xFF), 255};
  }
  return pixel;
}

void Store(CBitmapObject& bitmap, long long x, long long y, CPixel const& pixel)
{
  if (bitmap.bitsPixel == 32)
  {
    BYTE* p = bitmap.Row(LONG(y)) + std::size_t(x) * 4;
    p[0] = pixel.blue;
    p[1] = pixel.green;
    p[2] = pixel.red;
    p[3] = pixel.alpha;
  }
  else
  {
    bitmap.Write(LONG(x), LONG(y), COLORREF(pixel.red) | COLORREF(pixel.green) << 8 | COLORREF(pixel.blue) << 16);
  }
}

// Destination and source of an area operation, in device coordinates.
struct CTransfer
{
  CDCObject* destinationDC = nullptr;
  CBitmapObject* destination = nullptr;
  CBitmapObject* source = nullptr;
  RECT clip{0, 0, 0, 0};
  long long x = 0;
  long long y = 0;
  long long sourceX = 0;
  long long sourceY = 0;
};

bool Prepare(HDC destination, HDC source, int x, int y, int sourceX, int sourceY, CTransfer& transfer)
{
  CDCObject* destinationDC = FindDC(destination);
  CDCObject* sourceDC = FindDC(source);
  if (!destinationDC || !sourceDC)
    return false;
  transfer.destinationDC = destinationDC;
  transfer.destination = Target(*destinationDC);
  transfer.source = Target(*sourceDC);
  if (!transfer.destination || !transfer.source)
    return false;
  transfer.clip = DeviceClip(*destinationDC);
  transfer.x = static_cast<long long>(x) + destinationDC->state.viewportOrg.x;
  transfer.y = static_cast<long long>(y) + destinationDC->state.viewportOrg.y;
  transfer.sourceX = static_cast<long long>(sourceX) + sourceDC->state.viewportOrg.x;
  transfer.sourceY = static_cast<long long>(sourceY) + sourceDC->state.viewportOrg.y;
  return true;
}

// The rows j0 <= j < j1 and columns i0 <= i < i1 of a width x height area that lie inside the
// clip box.
struct CArea
{
  long long i0, i1, j0, j1;
};

CArea Clipped(CTransfer const& t, long long width, long long height)
{
  return {std::max<long long>(0, t.clip.left - t.x), std::min<long long>(width, t.clip.right - t.x),
          std::max<long long>(0, t.clip.top - t.y), std::min<long long>(height, t.clip.bottom - t.y)};
}

// Visits every destination pixel (i, j) of a width x height area that lies inside the clip.
// The source must not be the destination (see Snapshot).
template <class TSample>
void Transfer(CTransfer const& t, long long width, long long height, TSample sample)
{
  CArea const a = Clipped(t, width, height);
  CClipSpans spans;
  for (long long j = a.j0; j < a.j1; ++j)
    for (CClipSpans::CSpan const& span : spans.Row(*t.destinationDC, t.y + j, t.x + a.i0, t.x + a.i1))
      for (long long i = span.first - t.x; i < span.second - t.x; ++i)
      {
        CPixel pixel;
        if (sample(i, j, pixel))
          Store(*t.destination, t.x + i, t.y + j, pixel);
      }
}

// A copy of the source when it is also the destination, so that every source pixel is read as
// it was before the operation; the transfer then reads the copy.
std::unique_ptr<CBitmapObject> Snapshot(CTransfer& t)
{
  if (t.source != t.destination)
    return nullptr;
  auto copy = std::make_unique<CBitmapObject>(*t.source);
  t.source = copy.get();
  return copy;
}

bool InsideBitmap(CBitmapObject const& bitmap, long long x, long long y)
{
  return 0 <= x && x < bitmap.width && 0 <= y && y < bitmap.height;
}

// Source index of destination index i when n source pixels map onto m: nearest centre.
long long Nearest(long long i, long long n, long long m)
{
  return (2 * i + 1) * n / (2 * m);
}

int Scale(int value, int constant)
{
  return (value * constant + 127) / 255;
}

} // namespace

int FillRect(HDC hdc, RECT const* rect, HBRUSH brush)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  CBrushObject* found = FindAs<CBrushObject>(brush, OBJ_BRUSH);
  if (!dc || !rect || !found)
    return 0;
  CBitmapObject* bitmap = Target(*dc);
  if (!bitmap || found->log.lbStyle != BS_SOLID)
    return 1;
  long long const ox = dc->state.viewportOrg.x;
  long long const oy = dc->state.viewportOrg.y;
  FillDevice(*dc, *bitmap, DeviceClip(*dc), rect->left + ox, rect->top + oy, rect->right + ox, rect->bottom + oy,
             found->log.lbColor);
  return 1;
}

namespace {

// One row of a 32-bit to 32-bit copy: bytes as they are, alpha included. Through the buffer
// when the source is the destination, so that no span reads what another one wrote.
void CopyRaw(CTransfer const& t, long long j, std::vector<CClipSpans::CSpan> const& spans, std::vector<BYTE>* buffer)
{
  BYTE const* from = t.source->Row(LONG(t.sourceY + j));
  BYTE* to = t.destination->Row(LONG(t.y + j));
  // Source columns of the row's spans.
  long long first = spans.front().first + t.sourceX - t.x;
  long long const last = spans.back().second + t.sourceX - t.x;
  if (buffer)
  {
    buffer->assign(from + std::size_t(first) * 4, from + std::size_t(last) * 4);
    from = buffer->data();
  }
  else
    first = 0;
  for (CClipSpans::CSpan const& span : spans)
    std::memcpy(to + std::size_t(span.first) * 4, from + std::size_t(span.first + t.sourceX - t.x - first) * 4,
                std::size_t(span.second - span.first) * 4);
}

// One row of a copy between other depths: each pixel read before any is written.
void CopyConverted(CTransfer const& t, long long j, std::vector<CClipSpans::CSpan> const& spans,
                   std::vector<CPixel>& pixels)
{
  long long const shift = t.sourceX - t.x;
  pixels.clear();
  for (CClipSpans::CSpan const& span : spans)
    for (long long x = span.first; x < span.second; ++x)
    {
      CPixel pixel = Load(*t.source, x + shift, t.sourceY + j);
      pixel.alpha = 255; // a colour copy into 32 bits is an opaque write
      pixels.push_back(pixel);
    }
  std::size_t next = 0;
  for (CClipSpans::CSpan const& span : spans)
    for (long long x = span.first; x < span.second; ++x)
      Store(*t.destination, x, t.y + j, pixels[next++]);
}

} // namespace

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop)
{
  CGuard guard(GdiLock());
  CTransfer t;
  if (rop != SRCCOPY || width < 0 || height < 0 || !Prepare(destination, source, x, y, sourceX, sourceY, t))
    return FALSE;
  // Pixels whose source lies outside the source bitmap are left as they are.
  CArea a = Clipped(t, width, height);
  a.i0 = std::max(a.i0, -t.sourceX);
  a.i1 = std::min<long long>(a.i1, t.source->width - t.sourceX);
  a.j0 = std::max(a.j0, -t.sourceY);
  a.j1 = std::min<long long>(a.j1, t.source->height - t.sourceY);
  bool const raw = t.source->bitsPixel == 32 && t.destination->bitsPixel == 32;
  bool const same = t.source == t.destination;
  // Within one bitmap the rows run away from the overlap: each is read before it is written.
  bool const upward = same && t.y > t.sourceY;
  CClipSpans clip;
  std::vector<BYTE> buffer;
  std::vector<CPixel> pixels;
  if (raw && !same)
  {
    // Between two bitmaps row by row, the runs looked up once per band of the clip.
    for (long long j = a.j0; j < a.j1;)
    {
      std::vector<CClipSpans::CSpan> const& spans = clip.Row(*t.destinationDC, t.y + j, t.x + a.i0, t.x + a.i1);
      long long const bandEnd = std::min(t.y + a.j1, clip.BandEnd()) - t.y;
      if (!spans.empty() && j < bandEnd)
      {
        std::ptrdiff_t const shift = std::ptrdiff_t(t.sourceX - t.x) * 4;
        BYTE const* const fromFirst = t.source->Row(LONG(t.sourceY + j));
        BYTE* const toFirst = t.destination->Row(LONG(t.y + j));
        std::ptrdiff_t const fromStep = t.source->topDown ? t.source->stride : -std::ptrdiff_t(t.source->stride);
        std::ptrdiff_t const toStep =
            t.destination->topDown ? t.destination->stride : -std::ptrdiff_t(t.destination->stride);
        if (spans.size() == 1)
        {
          // One run a row, as a rectangle of a window: a copy a row and nothing else.
          std::size_t const bytes = std::size_t(spans.front().second - spans.front().first) * 4;
          BYTE const* from = fromFirst + spans.front().first * 4 + shift;
          BYTE* to = toFirst + spans.front().first * 4;
          for (; j < bandEnd; ++j, from += fromStep, to += toStep)
            std::memcpy(to, from, bytes);
        }
        else
          for (std::ptrdiff_t n = 0; j < bandEnd; ++j, ++n)
          {
            BYTE const* const from = fromFirst + n * fromStep;
            BYTE* const to = toFirst + n * toStep;
            for (CClipSpans::CSpan const& span : spans)
              std::memcpy(to + span.first * 4, from + span.first * 4 + shift,
                          std::size_t(span.second - span.first) * 4);
          }
      }
      j = bandEnd;
    }
    return TRUE;
  }
  for (long long n = 0; n < a.j1 - a.j0; ++n)
  {
    long long const j = upward ? a.j1 - 1 - n : a.j0 + n;
    std::vector<CClipSpans::CSpan> const& spans = clip.Row(*t.destinationDC, t.y + j, t.x + a.i0, t.x + a.i1);
    if (spans.empty())
      continue;
    if (raw)
      CopyRaw(t, j, spans, same ? &buffer : nullptr);
    else
      CopyConverted(t, j, spans, pixels);
  }
  return TRUE;
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop)
{
  CGuard guard(GdiLock());
  CTransfer t;
  if (rop != SRCCOPY || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0 ||
      !Prepare(destination, source, x, y, sourceX, sourceY, t))
    return FALSE;
  bool const raw = t.source->bitsPixel == 32 && t.destination->bitsPixel == 32;
  bool const halftone = t.destinationDC->state.stretchMode == HALFTONE;
  std::unique_ptr<CBitmapObject> const copy = Snapshot(t);
  Transfer(t, width, height, [&](long long i, long long j, CPixel& pixel) {
    long long x0, x1, y0, y1;
    if (halftone)
    {
      x0 = i * sourceWidth / width;
      x1 = std::max(x0 + 1, (i + 1) * sourceWidth / width);
      y0 = j * sourceHeight / height;
      y1 = std::max(y0 + 1, (j + 1) * sourceHeight / height);
    }
    else
    {
      x0 = Nearest(i, sourceWidth, width);
      y0 = Nearest(j, sourceHeight, height);
      x1 = x0 + 1;
      y1 = y0 + 1;
    }
    long long sum[4] = {0, 0, 0, 0};
    long long count = 0;
    for (long long sy = t.sourceY + y0; sy < t.sourceY + y1; ++sy)
      for (long long sx = t.sourceX + x0; sx < t.sourceX + x1; ++sx)
      {
        if (!InsideBitmap(*t.source, sx, sy))
          continue;
        CPixel const p = Load(*t.source, sx, sy);
        sum[0] += p.red;
        sum[1] += p.green;
        sum[2] += p.blue;
        sum[3] += p.alpha;
        ++count;
      }
    if (count == 0)
      return false;
    auto mean = [count](long long total) { return BYTE((total + count / 2) / count); };
    pixel = CPixel{mean(sum[0]), mean(sum[1]), mean(sum[2]), raw ? mean(sum[3]) : BYTE(255)};
    return true;
  });
  return TRUE;
}

BOOL AlphaBlend(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, BLENDFUNCTION blend)
{
  CGuard guard(GdiLock());
  CTransfer t;
  if (blend.BlendOp != AC_SRC_OVER || blend.BlendFlags != 0 ||
      (blend.AlphaFormat != 0 && blend.AlphaFormat != AC_SRC_ALPHA) || width <= 0 || height <= 0 || sourceWidth <= 0 ||
      sourceHeight <= 0 || !Prepare(destination, source, x, y, sourceX, sourceY, t))
    return FALSE;
  if (t.sourceX < 0 || t.sourceY < 0 || t.sourceX + sourceWidth > t.source->width ||
      t.sourceY + sourceHeight > t.source->height)
    return FALSE;
  int const c = blend.SourceConstantAlpha;
  bool const perPixel = blend.AlphaFormat == AC_SRC_ALPHA;
  bool const destinationAlpha = t.destination->bitsPixel == 32;
  std::unique_ptr<CBitmapObject> const copy = Snapshot(t);
  Transfer(t, width, height, [&](long long i, long long j, CPixel& pixel) {
    CPixel const s =
        Load(*t.source, t.sourceX + Nearest(i, sourceWidth, width), t.sourceY + Nearest(j, sourceHeight, height));
    CPixel const d = Load(*t.destination, t.x + i, t.y + j);
    auto over = [&](int sv, int dv) {
      if (perPixel)
      {
        int const a = Scale(s.alpha, c);
        return BYTE(std::min(255, Scale(sv, c) + Scale(dv, 255 - a)));
      }
      return BYTE((sv * c + dv * (255 - c) + 127) / 255);
    };
    pixel = CPixel{over(s.red, d.red), over(s.green, d.green), over(s.blue, d.blue),
                   destinationAlpha ? over(s.alpha, d.alpha) : BYTE(255)};
    return true;
  });
  return TRUE;
}
