#pragma once
// Inside of the gdi32 stand-in: region objects and the exact clip test of a DC.

#include "Platform/Win32/GdiObjects.h"

#include <utility>
#include <vector>

namespace Win32StandIn {

// Disjoint rectangles, banded from top to bottom and left to right.
using CRectList = std::vector<RECT>;

struct CRegionObject : CGdiObject
{
  CRegionObject() : CGdiObject(OBJ_REGION) {}
  CRectList rects;
};

// a (mode) b, normalised into bands; the kinds are RGN_AND .. RGN_COPY.
CRectList CombineRects(CRectList const& a, CRectList const& b, int mode);

// Device pixel inside the DC's clip region (true when the DC has no region).
bool InsideClipRegion(CDCObject const& dc, long long x, long long y);

// Runs of one device row that lie inside a DC's clip region, for operations that work row by row.
class CClipSpans
{
public:
  using CSpan = std::pair<long long, long long>; // [first, second)

  // The runs of row y between x0 and x1 inside the DC's clip region (the whole range when the
  // DC has none), left to right; valid until the next call. Meant for one operation: the rows
  // below y up to the next edge of a clip rectangle reuse the runs.
  std::vector<CSpan> const& Row(CDCObject const& dc, long long y, long long x0, long long x1);
  // The first row after the last Row call's whose runs may differ from them.
  long long BandEnd() const { return m_bandEnd; }

private:
  std::vector<CSpan> m_spans;
  std::vector<CSpan> m_scratch;
  // The request the runs answer, for the rows y .. m_bandEnd - 1.
  void const* m_regions[2] = {nullptr, nullptr};
  long long m_x0 = 0;
  long long m_x1 = 0;
  long long m_y = 0;
  long long m_bandEnd = 0;
};

// Sets the window system's clip of a DC to a copy of the region (device coordinates); a null
// region removes it.
void SetSystemClip(HDC hdc, HRGN region);

} // namespace Win32StandIn
