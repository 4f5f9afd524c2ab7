#pragma once
// Inside of the gdi32 stand-in: region objects and the exact clip test of a DC.

#include "Platform/Win32/GdiObjects.h"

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

// Sets the window system's clip of a DC to a copy of the region (device coordinates); a null
// region removes it.
void SetSystemClip(HDC hdc, HRGN region);

} // namespace Win32StandIn
