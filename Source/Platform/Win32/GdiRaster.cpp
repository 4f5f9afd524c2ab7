/*
 * Draws pixels, styled lines, bordered rectangles and solid fills straight into the memory of the
 * bitmap a DC holds. Logical coordinates get the viewport origin added in 64 bits and are cut to
 * the box from DeviceClip; the exact clip rectangles are then applied pixel by pixel, or as spans
 * for fills. Lines and borders ask the same dash routine for their colours, but only lines carry
 * the dash phase on in the DC. Nothing here takes GdiLock(), so the caller must already hold it.
 */
#include "Platform/Win32/GdiRaster.h"
#include "Platform/Win32/GdiRegion.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace Win32StandIn {

namespace {

// length must equal the sum of the first count runs, because DashIsOn reduces an index modulo
// length and then walks the runs. The table below is indexed by the pen style value, so its order
// is fixed by the PS_ constants.
struct CDashPattern
{
  int count;
  int runs[6]; // on, off, on, off, ...
  int length;
};

// Cosmetic pen patterns in pixels.
CDashPattern const kPatterns[] = {
    {0, {0}, 0},                 // solid
    {2, {18, 6}, 24},            // dash
    {2, {3, 3}, 6},              // dot
    {4, {9, 6, 3, 6}, 24},       // dash-dot
    {6, {9, 3, 3, 3, 3, 3}, 24}, // dash-dot-dot
};

bool DashIsOn(UINT style, std::size_t index)
{
  // Besides being the quick answer, this keeps the solid entry's length of 0 out of the modulo
  // below and larger styles out of the table. PS_NULL also gets true here, so the drawing
  // functions rule it out first.
  if (style == PS_SOLID || style > PS_DASHDOTDOT)
    return true;
  CDashPattern const& pattern = kPatterns[style];
  // Dash-dot at index 40: 40 % 24 = 16, less 9 is 7, less 6 is 1, which falls in the third run (i
  // = 2, even), so the pixel is on.
  int position = int(index % std::size_t(pattern.length));
  for (int i = 0; i < pattern.count; ++i)
  {
    if (position < pattern.runs[i])
      return (i & 1) == 0;
    position -= pattern.runs[i];
  }
  return false;
}

CBitmapObject* Target(CDCObject const& dc)
{
  // The held lookup still finds a bitmap whose deletion is deferred, so drawing goes on until the
  // DC lets it go.
  return FindHeldAs<CBitmapObject>(dc.state.bitmap, OBJ_BITMAP);
}

bool InsideDevice(RECT const& clip, long long x, long long y)
{
  // Right and bottom are exclusive. The test runs in 64 bits so that a far-off coordinate is
  // rejected before anything narrows it to LONG.
  return clip.left <= x && x < clip.right && clip.top <= y && y < clip.bottom;
}

// Writes a device pixel that is already known to lie inside the clip.
void Put(CBitmapObject& bitmap, long long x, long long y, COLORREF color)
{
  bitmap.Write(LONG(x), LONG(y), color & 0x00FFFFFF);
}

// What a styled pen draws at the index-th pixel of its path: false when nothing.
bool PenColorAt(CDCObject const& dc, CPenObject const& pen, std::size_t index, COLORREF& color)
{
  if (DashIsOn(pen.Style(), index))
  {
    color = pen.log.lopnColor;
    return true;
  }
  // The gaps of a styled pen are painted in the background colour in OPAQUE mode; otherwise the
  // pixel keeps what it had and color is not set.
  if (dc.state.bkMode == OPAQUE)
  {
    color = dc.state.bkColor;
    return true;
  }
  return false;
}

// count pixels of bytes bytes each from the one at p, which is already written: the written part
// doubles with every copy.
void Replicate(BYTE* p, std::size_t count, std::size_t bytes)
{
  std::size_t const total = count * bytes;
  for (std::size_t done = bytes; done < total;)
  {
    // The copy is never longer than the part already written, so source and target cannot overlap
    // as memcpy demands. Five pixels of 3 bytes grow from 3 to 6 to 12 to 15 bytes.
    std::size_t const n = std::min(done, total - done);
    std::memcpy(p + done, p, n);
    done += n;
  }
}

} // namespace

// The clip must lie inside the bitmap, as the box from DeviceClip does: rows are addressed by
// pointer with no further bounds check. The DC's exact regions are applied here through
// CClipSpans.
void FillDevice(CDCObject const& dc, CBitmapObject& bitmap, RECT const& clip, long long left, long long top,
                long long right, long long bottom, COLORREF color)
{
  long long const x0 = std::max<long long>(left, clip.left);
  long long const x1 = std::min<long long>(right, clip.right);
  long long const y0 = std::max<long long>(top, clip.top);
  long long const y1 = std::min<long long>(bottom, clip.bottom);
  std::size_t const bytes = bitmap.bitsPixel / 8;
  // Pixels of whole bytes: one pixel written, the rest of its run copied from it.
  bool const whole = bitmap.bitsPixel >= 8;
  CClipSpans spans;
  for (long long y = y0; y < y1;)
  {
    std::vector<CClipSpans::CSpan> const& runs = spans.Row(dc, y, x0, x1);
    // With no region the band is unbounded, so it is cut to the last row of the fill.
    long long const bandEnd = std::min(spans.BandEnd(), y1);
    if (!whole)
    {
      for (CClipSpans::CSpan const& span : runs)
        for (long long x = span.first; x < span.second; ++x)
          Put(bitmap, x, y, color);
      // Pixels smaller than a byte cannot be copied by address, so each row is written singly;
      // asking for the next row of the same band returns the cached runs.
      ++y;
      continue;
    }
    // The rows of a band have the same runs: the first is filled, the others copy it.
    BYTE* const first = bitmap.Row(LONG(y));
    for (CClipSpans::CSpan const& span : runs)
    {
      // The first pixel goes through Write, which turns the colour into the bitmap's own format;
      // the rest are plain byte copies of it.
      Put(bitmap, span.first, y, color);
      Replicate(first + std::size_t(span.first) * bytes, std::size_t(span.second - span.first), bytes);
    }
    // In a bottom-up bitmap the next row down the image lies one stride earlier in memory, hence
    // the negative step.
    std::ptrdiff_t const step = bitmap.topDown ? bitmap.stride : -std::ptrdiff_t(bitmap.stride);
    if (runs.size() == 1)
    {
      // One run a row, as a rectangle: a copy a row and nothing else.
      BYTE* const from = first + std::size_t(runs.front().first) * bytes;
      std::size_t const length = std::size_t(runs.front().second - runs.front().first) * bytes;
      BYTE* to = from + step;
      for (long long row = y + 1; row < bandEnd; ++row, to += step)
        std::memcpy(to, from, length);
    }
    else
      for (long long row = y + 1; row < bandEnd; ++row)
      {
        BYTE* const to = first + (row - y) * step;
        for (CClipSpans::CSpan const& span : runs)
          std::memcpy(to + std::size_t(span.first) * bytes, first + std::size_t(span.first) * bytes,
                      std::size_t(span.second - span.first) * bytes);
      }
    y = bandEnd;
  }
}

// Intersects the bitmap with the bounding boxes of the application's clip and the system clip. For
// a clip of several rectangles this is only the outer box, so InsideClipRegion or CClipSpans must
// still decide inside it.
RECT DeviceClip(CDCObject const& dc)
{
  RECT clip{0, 0, 0, 0};
  CBitmapObject const* bitmap = Target(dc);
  if (!bitmap)
    return clip;
  clip.right = bitmap->width;
  clip.bottom = bitmap->height;
  if (dc.state.hasClip)
  {
    clip.left = std::max(clip.left, dc.state.clip.left);
    clip.top = std::max(clip.top, dc.state.clip.top);
    clip.right = std::min(clip.right, dc.state.clip.right);
    clip.bottom = std::min(clip.bottom, dc.state.clip.bottom);
  }
  if (dc.systemClip)
  {
    clip.left = std::max(clip.left, dc.systemBox.left);
    clip.top = std::max(clip.top, dc.systemBox.top);
    clip.right = std::min(clip.right, dc.systemBox.right);
    clip.bottom = std::min(clip.bottom, dc.systemBox.bottom);
  }
  // Boxes that do not meet leave reversed edges, such as left 150 and right 100; they become one
  // plain empty rectangle.
  if (clip.right <= clip.left || clip.bottom <= clip.top)
    clip = RECT{0, 0, 0, 0};
  return clip;
}

// The bitmap and box are fixed here, while the origin and the exact regions are read from the DC
// for each pixel, so the DC must outlive this object.
CDevicePixels::CDevicePixels(CDCObject const& dc) : m_dc(dc), m_bitmap(Target(dc)), m_clip(DeviceClip(dc)) {}

bool CDevicePixels::Device(long long x, long long y, LONG& dx, LONG& dy) const
{
  long long const px = x + m_dc.state.viewportOrg.x;
  long long const py = y + m_dc.state.viewportOrg.y;
  // The cheap box test comes first and spares most outside pixels the walk over the region's
  // rectangles. On failure dx and dy stay as they were.
  if (!m_bitmap || !InsideDevice(m_clip, px, py) || !InsideClipRegion(m_dc, px, py))
    return false;
  dx = LONG(px);
  dy = LONG(py);
  return true;
}

bool CDevicePixels::Plot(long long x, long long y, COLORREF color)
{
  LONG dx = 0, dy = 0;
  if (!Device(x, y, dx, dy))
    return false;
  Put(*m_bitmap, dx, dy, color);
  return true;
}

bool CDevicePixels::PlotCovered(long long x, long long y, COLORREF color, unsigned coverage)
{
  LONG dx = 0, dy = 0;
  if (!Device(x, y, dx, dy))
    return false;
  m_bitmap->WriteCovered(dx, dy, color & 0x00FFFFFF, coverage);
  return true;
}

bool CDevicePixels::Read(long long x, long long y, COLORREF& color) const
{
  LONG dx = 0, dy = 0;
  if (!Device(x, y, dx, dy))
    return false;
  color = m_bitmap->Read(dx, dy);
  return true;
}

bool PlotPixel(CDCObject& dc, long long x, long long y, COLORREF color)
{
  return CDevicePixels(dc).Plot(x, y, color);
}

bool PlotCoveredPixel(CDCObject& dc, long long x, long long y, COLORREF color, unsigned coverage)
{
  return CDevicePixels(dc).PlotCovered(x, y, color, coverage);
}

bool ReadPixel(CDCObject& dc, long long x, long long y, COLORREF& color)
{
  return CDevicePixels(dc).Read(x, y, color);
}

// Steps one pixel at a time along the longer axis and computes the other coordinate from the step
// number.
void DrawPenLine(CDCObject& dc, long long x0, long long y0, long long x1, long long y1)
{
  CPenObject const* pen = FindHeldAs<CPenObject>(dc.state.pen, OBJ_PEN);
  long long const dxAbs = std::llabs(x1 - x0);
  long long const dyAbs = std::llabs(y1 - y0);
  bool const steep = dyAbs > dxAbs;
  long long const dmajor = steep ? dyAbs : dxAbs;
  long long const dminor = steep ? dxAbs : dyAbs;
  std::size_t const phase = dc.dashPhase;
  // Advanced before the early return, so an invisible or clipped line still uses up its part of
  // the pattern. The end pixel is excluded, so the next line of a chain starts at exactly the next
  // index.
  dc.dashPhase += std::size_t(dmajor);
  CBitmapObject* bitmap = Target(dc);
  // A zero length must stop here, since dmajor is a divisor below.
  if (!pen || pen->Style() == PS_NULL || !bitmap || dmajor == 0)
    return;

  RECT const clip = DeviceClip(dc);
  long long const ax = x0 + dc.state.viewportOrg.x;
  long long const ay = y0 + dc.state.viewportOrg.y;
  long long const a0 = steep ? ay : ax;
  long long const b0 = steep ? ax : ay;
  int const majorStep = (steep ? y1 >= y0 : x1 >= x0) ? 1 : -1;
  int const minorStep = (steep ? x1 >= x0 : y1 >= y0) ? 1 : -1;

  // Only the steps whose major coordinate lies inside the clip are visited.
  long long const lo = steep ? clip.top : clip.left;
  long long const hi = (steep ? clip.bottom : clip.right) - 1;
  long long first = 0;
  long long last = dmajor - 1;
  if (majorStep > 0)
  {
    // A line starting at -5 with the clip's low edge at 0 begins at step 5. Going backwards from
    // 20 with the last clip pixel at 9, it begins at step 11.
    first = std::max(first, lo - a0);
    last = std::min(last, hi - a0);
  }
  else
  {
    first = std::max(first, a0 - hi);
    last = std::min(last, a0 - lo);
  }
  // From (0,0) to (4,2) the minor offsets are 0, 1, 1, 2 for i = 0 to 3. They come from i itself
  // and not from a running error, so skipping the clipped steps leaves the visible pixels and
  // dashes unchanged.
  for (long long i = first; i <= last; ++i)
  {
    COLORREF color;
    if (!PenColorAt(dc, *pen, phase + std::size_t(i), color))
      continue;
    // Nearest pixel to the ideal line, halves rounded away from the start.
    long long const offset = (2 * i * dminor + dmajor) / (2 * dmajor);
    long long const major = a0 + majorStep * i;
    long long const minor = b0 + minorStep * offset;
    long long const px = steep ? minor : major;
    long long const py = steep ? major : minor;
    // The step range bounded only the major coordinate, so the minor one still needs the box test.
    if (InsideDevice(clip, px, py) && InsideClipRegion(dc, px, py))
      Put(*bitmap, px, py, color);
  }
}

// Fills the inside with the brush first, then walks the border with the pen. The corners may come
// in any order, and right and bottom are exclusive. The dash pattern starts afresh here and the
// DC's dashPhase is left alone.
void DrawRectangle(CDCObject& dc, long long left, long long top, long long right, long long bottom)
{
  if (right < left)
    std::swap(left, right);
  if (bottom < top)
    std::swap(top, bottom);
  CBitmapObject* bitmap = Target(dc);
  if (!bitmap || right == left || bottom == top)
    return;
  RECT const clip = DeviceClip(dc);
  long long const ox = dc.state.viewportOrg.x;
  long long const oy = dc.state.viewportOrg.y;
  left += ox;
  right += ox;
  top += oy;
  bottom += oy;

  CPenObject const* pen = FindHeldAs<CPenObject>(dc.state.pen, OBJ_PEN);
  bool const outline = pen && pen->Style() != PS_NULL;
  CBrushObject const* brush = FindHeldAs<CBrushObject>(dc.state.brush, OBJ_BRUSH);
  if (brush && brush->log.lbStyle == BS_SOLID)
  {
    // Without an outline the filled area is one pixel smaller on the right and bottom.
    long long const inset = outline ? 1 : 0;
    // For 0,0,10,10 this fills 1 to 8 each way inside an outline, and 0 to 8 without one.
    FillDevice(dc, *bitmap, clip, left + inset, top + inset, right - 1, bottom - 1, brush->log.lbColor);
  }
  if (!outline)
    return;

  // Walk the border clockwise from the top-left pixel, each pixel once; every edge visits
  // only the steps that fall inside the clip, the dash index still counts them all.
  std::size_t index = 0;
  auto run = [&](long long x, long long y, int stepX, int stepY, long long count) {
    // Rectangles one pixel wide or high produce edges with nothing left to draw.
    if (count <= 0)
      return;
    long long first = 0;
    long long last = count - 1;
    if (stepX != 0)
    {
      // lo and hi are the step numbers at which this edge enters and leaves the clip, counted in
      // the direction of travel.
      long long const lo = stepX > 0 ? clip.left - x : x - (clip.right - 1);
      long long const hi = stepX > 0 ? clip.right - 1 - x : x - clip.left;
      first = std::max(first, lo);
      last = std::min(last, hi);
    }
    else
    {
      long long const lo = stepY > 0 ? clip.top - y : y - (clip.bottom - 1);
      long long const hi = stepY > 0 ? clip.bottom - 1 - y : y - clip.top;
      first = std::max(first, lo);
      last = std::min(last, hi);
    }
    for (long long i = first; i <= last; ++i)
    {
      COLORREF color;
      long long const px = x + stepX * i;
      long long const py = y + stepY * i;
      if (PenColorAt(dc, *pen, index + std::size_t(i), color) && InsideDevice(clip, px, py) &&
          InsideClipRegion(dc, px, py))
        Put(*bitmap, px, py, color);
    }
    // Counts the whole edge, including clipped steps, so the pattern turns the corner unbroken.
    index += std::size_t(count);
  };
  long long const r = right - 1;
  long long const b = bottom - 1;
  // Each edge starts one pixel past the corner the previous one drew. A 4 by 3 rectangle gives 4 +
  // 2 + 3 + 1 = 10 pixels.
  run(left, top, 1, 0, r - left + 1);
  run(r, top + 1, 0, 1, b - top);
  // In a single row the bottom edge would retrace the top one, and in a single column the left
  // edge would retrace the right one; these two checks prevent it.
  if (b > top)
    run(r - 1, b, -1, 0, r - left);
  if (r > left)
    run(left, b - 1, 0, -1, b - top - 1);
}

} // namespace Win32StandIn
