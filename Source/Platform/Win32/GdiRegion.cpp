/*
 * Keeps regions as lists of disjoint rectangles and implements the region and clip-selection calls
 * on them. CombineRects does the set arithmetic and gives a normal form: bands from top to bottom,
 * runs from left to right, equal touching bands joined. A DC's clip is stored as such a list
 * together with its bounding box, and drawing code consults it by pixel through InsideClipRegion
 * or by row through CClipSpans. The system clip is held separately and narrows drawing further.
 * The entry points take GdiLock() themselves or call one that does, while the helpers rely on
 * their caller's lock.
 */
#include "Platform/Win32/GdiRegion.h"
#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/GdiRaster.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

using namespace Win32StandIn;

namespace {

using CGuard = std::lock_guard<CGdiLock>;

bool IsEmptyRect(RECT const& r)
{
  return r.right <= r.left || r.bottom <= r.top;
}

// Every rectangle of the list lies inside the (non-empty) rectangle.
bool Covers(RECT const& outer, CRectList const& rects)
{
  // An empty outer rectangle covers nothing, not even an empty list, so CombineRects cannot return
  // it as a result.
  if (IsEmptyRect(outer))
    return false;
  for (RECT const& r : rects)
    if (r.left < outer.left || r.top < outer.top || r.right > outer.right || r.bottom > outer.bottom)
      return false;
  return true;
}

bool SameRect(RECT const& a, RECT const& b)
{
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

int Kind(CRectList const& rects)
{
  // The answer follows the number of rectangles, so it describes the shape properly only when the
  // list is fully merged.
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

RECT Box(CRectList const& rects)
{
  if (rects.empty())
    return RECT{0, 0, 0, 0};
  // Starting from the first rectangle, not from zeros, keeps the origin out of the box.
  RECT box = rects.front();
  for (RECT const& r : rects)
  {
    box.left = std::min(box.left, r.left);
    box.top = std::min(box.top, r.top);
    box.right = std::max(box.right, r.right);
    box.bottom = std::max(box.bottom, r.bottom);
  }
  return box;
}

bool Contains(CRectList const& rects, long long x, long long y)
{
  for (RECT const& r : rects)
    if (r.left <= x && x < r.right && r.top <= y && y < r.bottom)
      return true;
  return false;
}

bool Apply(int mode, bool a, bool b)
{
  switch (mode)
  {
  case RGN_AND:
    return a && b;
  case RGN_OR:
    return a || b;
  case RGN_XOR:
    return a != b;
  case RGN_DIFF:
    return a && !b;
  default:
    return a;
  }
}

// Gives null for a null, unknown or wrongly typed handle and for a region whose deletion is
// pending; callers turn that into their own error value.
CRegionObject* FindRegion(HRGN region)
{
  return FindAs<CRegionObject>(region, OBJ_REGION);
}

HRGN NewRegion(CRectList rects)
{
  auto object = std::make_unique<CRegionObject>();
  object->rects = std::move(rects);
  return static_cast<HRGN>(Register(std::move(object)));
}

LONG Clamp(long long value)
{
  return LONG(std::max<long long>(std::numeric_limits<LONG>::min(),
                                  std::min<long long>(value, std::numeric_limits<LONG>::max())));
}

// The DC's clip as rectangles: its region, its clip rectangle, or its whole bitmap.
CRectList CurrentClip(CDCObject const& dc)
{
  // A selected region comes back as it was given, even where it reaches beyond the bitmap. The box
  // used otherwise is already cut to the bitmap, and to the system clip's box when there is one.
  if (dc.state.clipRegion)
    return *dc.state.clipRegion;
  RECT const box = DeviceClip(dc);
  return IsEmptyRect(box) ? CRectList{} : CRectList{box};
}

// Sets the flag, the box and the list together, since DeviceClip reads the first two and the exact
// tests read the third. An empty list is still a clip: it shuts out every pixel, unlike having no
// clip. The list is replaced and not edited, so saved DC states sharing the old one keep it.
void SetClip(CDCObject& dc, CRectList rects)
{
  dc.state.hasClip = true;
  // Must come before the move below, which gives the rectangles away.
  dc.state.clip = Box(rects);
  dc.state.clipRegion = std::make_shared<CRectList const>(std::move(rects));
}

// Rectangles in bands from top to bottom, each band's rectangles sharing top and bottom, left
// to right without touching; false when they are not.
bool IsBanded(CRectList const& rects)
{
  for (std::size_t i = 1; i < rects.size(); ++i)
  {
    RECT const& a = rects[i - 1];
    RECT const& b = rects[i];
    // Touching neighbours fail on purpose: {0,0,5,10} and {5,0,9,10} should be one run, so the
    // list is not banded.
    bool const sameBand = a.top == b.top && a.bottom == b.bottom && a.right < b.left;
    if (!sameBand && b.top < a.bottom)
      return false;
  }
  return true;
}

// Banded rectangles, none empty, with no two touching bands of the same runs: the form every
// combination gives, one list for each area.
bool IsNormal(CRectList const& rects)
{
  // Without this test the shortcuts in CombineRects could return a list that the grid would have
  // merged, such as {0,0,5,10} and {0,10,5,20} in place of {0,0,5,20}.
  if (!IsBanded(rects))
    return false;
  std::size_t previous = 0;
  std::size_t previousCount = 0;
  for (std::size_t bandStart = 0; bandStart < rects.size();)
  {
    std::size_t bandEnd = bandStart;
    for (; bandEnd < rects.size() && rects[bandEnd].top == rects[bandStart].top; ++bandEnd)
      if (IsEmptyRect(rects[bandEnd]))
        return false;
    std::size_t const count = bandEnd - bandStart;
    // Tops and bottoms are left out of the comparison because only the runs must match.
    // previousCount starts at 0, so the first band has nothing to match.
    if (previousCount == count && rects[previous].bottom == rects[bandStart].top &&
        std::equal(rects.begin() + long(previous), rects.begin() + long(bandStart), rects.begin() + long(bandStart),
                   [](RECT const& x, RECT const& y) { return x.left == y.left && x.right == y.right; }))
      return false;
    previous = bandStart;
    previousCount = count;
    bandStart = bandEnd;
  }
  return true;
}

// Joins each band to the one above when they touch and have the same runs, as the full
// combination does; false (nothing changed) when the rectangles are not banded.
bool MergeBands(CRectList& rects)
{
  // Works in place. The write position out does not pass bandStart, so no rectangle is overwritten
  // before it is read. Empty rectangles must have been dropped beforehand, as the clipping code
  // does.
  if (!IsBanded(rects))
    return false;
  std::size_t out = 0;      // end of the merged list
  std::size_t previous = 0; // first rectangle of the last merged band
  std::size_t bandStart = 0;
  while (bandStart < rects.size())
  {
    std::size_t bandEnd = bandStart + 1;
    while (bandEnd < rects.size() && rects[bandEnd].top == rects[bandStart].top)
      ++bandEnd;
    std::size_t const count = bandEnd - bandStart;
    // Joining needs the same number of runs as the last merged band and no gap between the two;
    // the loop then compares the runs one by one.
    bool joins = out > 0 && out - previous == count && rects[previous].bottom == rects[bandStart].top;
    for (std::size_t k = 0; joins && k < count; ++k)
      joins = rects[previous + k].left == rects[bandStart + k].left &&
              rects[previous + k].right == rects[bandStart + k].right;
    // Only the bottoms grow and previous stays put, so a third equal band can join the same one.
    if (joins)
      for (std::size_t k = 0; k < count; ++k)
        rects[previous + k].bottom = rects[bandStart + k].bottom;
    else
    {
      previous = out;
      for (std::size_t k = bandStart; k < bandEnd; ++k)
        rects[out++] = rects[k];
    }
    bandStart = bandEnd;
  }
  rects.resize(out);
  return true;
}

} // namespace

namespace Win32StandIn {

// Tries cheap answers for common cases first, then falls back to a grid whose cost grows with the
// number of cells times the number of rectangles. Each shortcut must give the same list the grid
// would, which is why lists are returned unchanged only when they are known to be normal.
CRectList CombineRects(CRectList const& a, CRectList const& b, int mode)
{
  // A region with itself or with nothing, as every paint does with its update and invalid
  // regions: the answer is one of the two lists.
  bool const same = a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameRect);
  if (same && (mode == RGN_DIFF || mode == RGN_XOR))
    return CRectList{};
  // With equal lists only AND and OR get here, and both give a. With b empty, OR, XOR and DIFF
  // leave a as it is and AND leaves nothing.
  if ((same || b.empty()) && (mode == RGN_AND || mode == RGN_OR || mode == RGN_XOR || mode == RGN_DIFF) && IsNormal(a))
    return mode == RGN_AND && !same ? CRectList{} : a;
  if (a.empty() && (mode == RGN_AND || mode == RGN_DIFF))
    return CRectList{};
  if (a.empty() && (mode == RGN_OR || mode == RGN_XOR) && IsNormal(b))
    return b;
  // A rectangle joined with what lies inside it, as damage that already covers a window.
  if (mode == RGN_OR && a.size() == 1 && Covers(a.front(), b))
    return a;
  if (mode == RGN_OR && b.size() == 1 && Covers(b.front(), a))
    return b;
  // Clipping to one rectangle, many times per frame: only the pieces inside it make the grid.
  // The merged result depends on the covered area alone, so it is the same as the full grid's.
  if (mode == RGN_AND && (a.size() == 1 || b.size() == 1))
  {
    // If both lists hold one rectangle either may play either part, as AND is symmetric.
    CRectList const& many = b.size() == 1 ? a : b;
    RECT const& only = b.size() == 1 ? b.front() : a.front();
    CRectList clipped;
    clipped.reserve(many.size());
    for (RECT const& r : many)
    {
      RECT const piece{std::max(r.left, only.left), std::max(r.top, only.top), std::min(r.right, only.right),
                       std::min(r.bottom, only.bottom)};
      if (!IsEmptyRect(piece))
        clipped.push_back(piece);
    }
    if (clipped.size() <= 1)
      return clipped;
    // Clipping can make bands equal: {0,0,10,5} and {0,5,20,10} cut to {0,0,10,10} become two
    // bands of the same run and merge into one rectangle. If the pieces are not banded, OR with an
    // empty list sends them through the grid; that call cannot come back here, since its mode is
    // not AND.
    return MergeBands(clipped) ? clipped : CombineRects(clipped, CRectList{}, RGN_OR);
  }
  // Cells of the grid of all edges, kept or dropped one by one, then merged into spans per
  // band and equal neighbouring bands into one.
  std::vector<LONG> xs;
  std::vector<LONG> ys;
  for (CRectList const* list : {&a, &b})
    for (RECT const& r : *list)
    {
      // Every edge of both lists becomes a grid line, so no edge runs through the inside of a
      // cell.
      xs.insert(xs.end(), {r.left, r.right});
      ys.insert(ys.end(), {r.top, r.bottom});
    }
  auto unique = [](std::vector<LONG>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
  };
  unique(xs);
  unique(ys);
  CRectList result;
  std::vector<std::pair<LONG, LONG>> previousSpans;
  std::size_t previousStart = 0;
  for (std::size_t j = 0; j + 1 < ys.size(); ++j)
  {
    std::vector<std::pair<LONG, LONG>> spans;
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
    {
      // A cell lies wholly inside or outside each list, so testing its top-left corner settles it.
      bool const inA = Contains(a, xs[i], ys[j]);
      bool const inB = Contains(b, xs[i], ys[j]);
      if (!Apply(mode, inA, inB))
        continue;
      // Neighbouring kept cells grow into one run, so runs of the same band do not touch.
      if (!spans.empty() && spans.back().second == xs[i])
        spans.back().second = xs[i + 1];
      else
        spans.emplace_back(xs[i], xs[i + 1]);
    }
    // A row with no spans clears previousSpans further down, so equal runs on either side of a gap
    // stay separate bands.
    bool const continues = !spans.empty() && spans == previousSpans && previousStart < result.size() &&
                           result[previousStart].bottom == ys[j];
    if (continues)
    {
      // previousStart and previousSpans are kept, so the following row can extend the same
      // rectangles again.
      for (std::size_t k = previousStart; k < result.size(); ++k)
        result[k].bottom = ys[j + 1];
      continue;
    }
    previousStart = result.size();
    for (auto const& span : spans)
      result.push_back(RECT{span.first, ys[j], span.second, ys[j + 1]});
    previousSpans = std::move(spans);
  }
  return result;
}

bool InsideClipRegion(CDCObject const& dc, long long x, long long y)
{
  // A missing list restricts nothing, while an empty one rejects every pixel. A clip given only as
  // a rectangle is not seen here, so callers test the box from DeviceClip as well.
  return (!dc.state.clipRegion || Contains(*dc.state.clipRegion, x, y)) &&
         (!dc.systemClip || Contains(*dc.systemClip, x, y));
}

namespace {

// Keeps of the spans what lies in row y of the rectangles; the rectangles are disjoint, so the
// pieces are too.
void IntersectRow(std::vector<CClipSpans::CSpan> const& spans, CRectList const& rects, long long y,
                  std::vector<CClipSpans::CSpan>& result)
{
  // The output is cleared first, so it must be a different vector from spans.
  result.clear();
  for (RECT const& r : rects)
  {
    if (y < r.top || y >= r.bottom)
      continue;
    for (CClipSpans::CSpan const& span : spans)
    {
      long long const first = std::max<long long>(span.first, r.left);
      long long const last = std::min<long long>(span.second, r.right);
      if (first < last)
        result.emplace_back(first, last);
    }
  }
  // Pieces are found rectangle by rectangle, whose order need not be from left to right; sorting
  // restores the order of the runs.
  std::sort(result.begin(), result.end());
}

} // namespace

// Returns the visible runs of row y between x0 and x1 and remembers how far down they hold, so a
// fill computes them once a band. The reference points at this object's own storage, and the next
// call may change it.
std::vector<CClipSpans::CSpan> const& CClipSpans::Row(CDCObject const& dc, long long y, long long x0, long long x1)
{
  CRectList const* const regions[2] = {dc.state.clipRegion.get(), dc.systemClip.get()};
  // Regions are recognised by address, not by content, so one object is meant for a stretch of
  // rows during which the DC's clip is not replaced.
  if (regions[0] == m_regions[0] && regions[1] == m_regions[1] && x0 == m_x0 && x1 == m_x1 && y >= m_y &&
      y < m_bandEnd)
    return m_spans;
  m_spans.clear();
  if (x0 < x1)
    m_spans.emplace_back(x0, x1);
  // Until a rectangle starts or ends, the rows below have the same runs.
  long long bandEnd = LLONG_MAX;
  for (CRectList const* rects : regions)
    if (rects)
    {
      // The nearest edge below y ends the band. With rectangles at rows 0 to 10 and 20 to 30, row
      // 3 holds until 10 and the empty row 12 until 20. Edges outside x0 to x1 count too, which
      // can shorten a band but not make it too long.
      for (RECT const& r : *rects)
        for (long long edge : {static_cast<long long>(r.top), static_cast<long long>(r.bottom)})
          if (edge > y && edge < bandEnd)
            bandEnd = edge;
      // Once no run is left there is nothing to cut, but the edges above are still needed for the
      // band's end.
      if (!m_spans.empty())
      {
        IntersectRow(m_spans, *rects, y, m_scratch);
        m_spans.swap(m_scratch);
      }
    }
  m_regions[0] = regions[0];
  m_regions[1] = regions[1];
  m_x0 = x0;
  m_x1 = x1;
  m_y = y;
  m_bandEnd = bandEnd;
  return m_spans;
}

// Copies the region's rectangles, so the caller may change or delete the region afterwards.
void SetSystemClip(HDC hdc, HRGN region)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return;
  CRegionObject const* source = FindRegion(region);
  // No usable region means no system clip at all, whereas an existing but empty region blocks all
  // drawing.
  if (!source)
  {
    dc->systemClip.reset();
    dc->systemBox = RECT{0, 0, 0, 0};
    return;
  }
  dc->systemClip = std::make_shared<CRectList const>(source->rects);
  dc->systemBox = Box(source->rects);
}

} // namespace Win32StandIn

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
  CGuard guard(GdiLock());
  // Swapped corners are put in order. Equal edges give a valid region with no rectangles, not a
  // failure.
  RECT const r{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return NewRegion(IsEmptyRect(r) ? CRectList{} : CRectList{r});
}

HRGN CreateRectRgnIndirect(RECT const* rect)
{
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode)
{
  CGuard guard(GdiLock());
  CRegionObject* target = FindRegion(destination);
  CRegionObject* a = FindRegion(source1);
  // RGN_COPY ignores the second source; reusing the first lets one null check serve all modes.
  CRegionObject* b = mode == RGN_COPY ? a : FindRegion(source2);
  if (!target || !a || !b || mode < RGN_AND || mode > RGN_COPY)
    return ERROR;
  // The result is built apart and then assigned, so the destination may also be one of the
  // sources.
  target->rects = mode == RGN_COPY ? a->rects : CombineRects(a->rects, b->rects, mode);
  return Kind(target->rects);
}

int GetRgnBox(HRGN region, RECT* rect)
{
  CGuard guard(GdiLock());
  CRegionObject* found = FindRegion(region);
  if (!found || !rect)
    return ERROR;
  *rect = Box(found->rects);
  return Kind(found->rects);
}

int OffsetRgn(HRGN region, int x, int y)
{
  CGuard guard(GdiLock());
  CRegionObject* found = FindRegion(region);
  if (!found)
    return ERROR;
  // The sum is formed in 64 bits and held at the limits of LONG, so a large offset does not wrap
  // round to the other side.
  for (RECT& r : found->rects)
    r = RECT{Clamp(0LL + r.left + x), Clamp(0LL + r.top + y), Clamp(0LL + r.right + x), Clamp(0LL + r.bottom + y)};
  return Kind(found->rects);
}

BOOL PtInRegion(HRGN region, int x, int y)
{
  CGuard guard(GdiLock());
  CRegionObject* found = FindRegion(region);
  return found && Contains(found->rects, x, y) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN region1, HRGN region2)
{
  CGuard guard(GdiLock());
  CRegionObject* a = FindRegion(region1);
  CRegionObject* b = FindRegion(region2);
  if (!a || !b)
    return FALSE;
  // Compares the covered area, not the lists: two regions are equal when no point belongs to just
  // one of them. Identical lists are answered without building the grid.
  return CombineRects(a->rects, b->rects, RGN_XOR).empty() ? TRUE : FALSE;
}

int SelectClipRgn(HDC hdc, HRGN region)
{
  return ExtSelectClipRgn(hdc, region, RGN_COPY);
}

int ExtSelectClipRgn(HDC hdc, HRGN region, int mode)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || mode < RGN_AND || mode > RGN_COPY)
    return ERROR;
  CRegionObject* found = FindRegion(region);
  if (!found)
  {
    // Only a null handle with RGN_COPY removes the clip; a bad handle, or a null one with another
    // mode, is an error and changes nothing.
    if (region || mode != RGN_COPY)
      return ERROR;
    dc->state.hasClip = false;
    dc->state.clip = RECT{0, 0, 0, 0};
    dc->state.clipRegion.reset();
    // With the clip gone this reports the box still left for drawing, which is NULLREGION if the
    // DC has no bitmap.
    return Kind(CurrentClip(*dc));
  }
  // A DC without a clip starts from its whole device box: on a 100 by 100 bitmap with no system
  // clip, RGN_DIFF with {0,0,50,100} leaves {50,0,100,100}. The region is taken in device
  // coordinates, so the viewport origin is not added.
  CRectList rects = mode == RGN_COPY ? found->rects : CombineRects(CurrentClip(*dc), found->rects, mode);
  SetClip(*dc, std::move(rects));
  return Kind(CurrentClip(*dc));
}

int GetClipRgn(HDC hdc, HRGN region)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  CRegionObject* found = FindRegion(region);
  if (!dc || !found)
    return -1;
  // Here 0 means that no clip is set, and the caller's region stays untouched. An empty clip
  // returns 1 with an empty region.
  if (!dc->state.hasClip)
    return 0;
  found->rects = dc->state.clipRegion ? *dc->state.clipRegion
                                      : (IsEmptyRect(dc->state.clip) ? CRectList{} : CRectList{dc->state.clip});
  return 1;
}

DWORD GetRegionData(HRGN region, DWORD count, RGNDATA* data)
{
  CGuard guard(GdiLock());
  CRegionObject const* source = FindRegion(region);
  if (!source)
    return 0;
  DWORD const rectBytes = DWORD(source->rects.size() * sizeof(RECT));
  DWORD const needed = DWORD(sizeof(RGNDATAHEADER)) + rectBytes;
  // A null buffer asks for the size only, which is the header plus one RECT for each rectangle.
  if (!data)
    return needed;
  // A buffer that is too small gets nothing written, not even the header.
  if (count < needed)
    return 0;
  data->rdh.dwSize = sizeof(RGNDATAHEADER);
  data->rdh.iType = RDH_RECTANGLES;
  data->rdh.nCount = DWORD(source->rects.size());
  data->rdh.nRgnSize = rectBytes;
  data->rdh.rcBound = Box(source->rects);
  // An empty vector may give a null pointer, which memcpy must not receive even for zero bytes.
  if (rectBytes != 0)
    std::memcpy(reinterpret_cast<BYTE*>(data) + sizeof(RGNDATAHEADER), source->rects.data(), rectBytes);
  return needed;
}
