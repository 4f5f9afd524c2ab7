/*
 * Implements the GDI calls that manage device contexts, pens, brushes and bitmaps, along with the
 * pixel, line and rectangle calls. Each call takes the GDI lock before it touches shared data,
 * turns its handles into objects, and reports a bad handle through its own failure value. A DC's
 * settings sit in one state value that SaveDC copies and RestoreDC puts back. Every handle in a
 * state, current or saved, counts as a hold on its object, so code that copies, replaces or drops
 * a state must adjust the holds to match. Drawing calls check coordinates here and leave the
 * pixels to the raster helpers.
 */
#include "Platform/Win32/Gdi.h"

#include "Platform/Win32/GdiFont.h"
#include "Platform/Win32/GdiObjects.h"
#include "Platform/Win32/GdiRaster.h"
#include "Platform/Win32/GdiRegion.h"

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

using namespace Win32StandIn;

namespace {

using CGuard = std::lock_guard<CGdiLock>;

// Device coordinates are limited to 28 bits, as on Windows; drawing beyond fails.
constexpr long long kMaxCoordinate = 1LL << 27;

// Tests a logical point after the viewport origin is added, so the same point can pass or fail as
// the origin moves. Both limits are included.
bool InRange(CDCObject const& dc, long long x, long long y)
{
  // The sum is made in 64 bits, so a coordinate near the end of the int range plus the origin
  // cannot wrap round into the allowed range.
  long long const dx = x + dc.state.viewportOrg.x;
  long long const dy = y + dc.state.viewportOrg.y;
  return -kMaxCoordinate <= dx && dx <= kMaxCoordinate && -kMaxCoordinate <= dy && dy <= kMaxCoordinate;
}

// Swaps the object of the state slot; returns the previous one.
template <typename THandle>
HGDIOBJ Swap(THandle& slot, HGDIOBJ object)
{
  HGDIOBJ previous = slot;
  // The new object is held before the old one is released. When both are the same object, the
  // opposite order could let its count reach zero and a pending deletion destroy it while it is
  // being selected.
  Hold(object);
  slot = static_cast<THandle>(object);
  Release(previous);
  return previous;
}

// Right and bottom are exclusive: a rectangle from 5 to 5 is empty, one from 5 to 6 is one pixel
// wide. Inverted rectangles count as empty too.
int ClipKind(RECT const& rect)
{
  return rect.right <= rect.left || rect.bottom <= rect.top ? NULLREGION : SIMPLEREGION;
}

} // namespace

// The given DC is only checked for validity; none of its settings or objects are copied. Null is
// accepted.
HDC CreateCompatibleDC(HDC hdc)
{
  CGuard guard(GdiLock());
  if (hdc && !FindDC(hdc))
    return nullptr;
  auto dc = std::make_unique<CDCObject>();
  dc->state.pen = static_cast<HPEN>(Stock(BLACK_PEN));
  dc->state.brush = static_cast<HBRUSH>(Stock(WHITE_BRUSH));
  dc->state.bitmap = DefaultBitmap();
  // Holds are taken once the slots are filled, so that they match what DeleteDC later releases.
  HoldState(dc->state);
  return static_cast<HDC>(Register(std::move(dc)));
}

// Drops the holds of the current state and of all states still saved, so a DC may be deleted
// without first undoing its SaveDC calls or selecting the old objects back.
BOOL DeleteDC(HDC hdc)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  // Moved, not copied: surfaces delete their DCs in destructors, which allocate nothing.
  CDCState const current = std::move(dc->state);
  std::vector<CDCState> const saved = std::move(dc->saved);
  // The DC object is gone after this, so both the current and the saved states had to be moved out
  // beforehand.
  Erase(hdc);
  ReleaseState(current);
  for (CDCState const& state : saved)
    ReleaseState(state);
  return TRUE;
}

// Answers the new depth, which is also the level RestoreDC accepts: 1 for the first save. The dash
// phase lies outside the state and is therefore not saved.
int SaveDC(HDC hdc)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return 0;
  if (dc->saved.empty())
    dc->saved.reserve(4); // the usual nesting, in one allocation
  dc->saved.push_back(dc->state);
  // The state now exists twice, so its objects need a second set of holds. Without it, selecting
  // another object could free one that the saved copy still names.
  HoldState(dc->state);
  return int(dc->saved.size());
}

// Returns to a saved level and discards that level and all above it. An invalid level changes
// nothing.
BOOL RestoreDC(HDC hdc, int savedDC)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  long long const count = static_cast<long long>(dc->saved.size());
  // A negative value counts back from the newest save. With three saved, -1 gives level 3 and -3
  // gives level 1, while 0 and -4 both give 0 and are refused.
  long long const level = savedDC < 0 ? count + savedDC + 1 : savedDC;
  if (level < 1 || level > count)
    return FALSE;
  CDCState const discarded = std::move(dc->state);
  dc->state = std::move(dc->saved[std::size_t(level - 1)]); // takes over that state's holds
  // Only the levels above the restored one lose their holds here. Restoring level 2 of 3 moves out
  // index 1, releases index 2 and leaves one saved state.
  for (std::size_t i = std::size_t(level); i < dc->saved.size(); ++i)
    ReleaseState(dc->saved[i]);
  dc->saved.resize(std::size_t(level - 1));
  ReleaseState(discarded);
  return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* point)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || !point)
    return FALSE;
  *point = dc->state.viewportOrg;
  return TRUE;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  if (previous)
    *previous = dc->state.viewportOrg;
  dc->state.viewportOrg = POINT{x, y};
  return TRUE;
}

BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, POINT* previous)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  // Added in 64 bits so that overflow can be detected; on failure neither the origin nor the
  // caller's point is changed.
  long long const x = static_cast<long long>(dc->state.viewportOrg.x) + dx;
  long long const y = static_cast<long long>(dc->state.viewportOrg.y) + dy;
  if (x < std::numeric_limits<LONG>::min() || x > std::numeric_limits<LONG>::max() ||
      y < std::numeric_limits<LONG>::min() || y > std::numeric_limits<LONG>::max())
    return FALSE;
  if (previous)
    *previous = dc->state.viewportOrg;
  dc->state.viewportOrg = POINT{LONG(x), LONG(y)};
  return TRUE;
}

int GetClipBox(HDC hdc, RECT* rect)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || !rect)
    return ERROR;
  RECT const clip = DeviceClip(*dc);
  if (ClipKind(clip) == NULLREGION)
  {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // The clip is kept in device coordinates, so the origin is subtracted to answer in logical ones:
  // a device left of 30 with an origin of 10 is reported as 20.
  LONG const ox = dc->state.viewportOrg.x;
  LONG const oy = dc->state.viewportOrg.y;
  *rect = RECT{LONG(clip.left - ox), LONG(clip.top - oy), LONG(clip.right - ox), LONG(clip.bottom - oy)};
  return dc->state.clipRegion && dc->state.clipRegion->size() > 1 ? COMPLEXREGION : SIMPLEREGION;
}

// Narrows the clip and can never widen it. The rectangle is converted to device coordinates at
// once, so later changes of the origin do not move the clip.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return ERROR;
  auto device = [](long long value, long long origin) {
    long long const v = value + origin;
    // Values beyond LONG are pinned to its limits instead of wrapping, so a huge rectangle meant
    // to cover everything still does.
    return LONG(std::max<long long>(std::numeric_limits<LONG>::min(),
                                    std::min<long long>(v, std::numeric_limits<LONG>::max())));
  };
  RECT rect{device(left, dc->state.viewportOrg.x), device(top, dc->state.viewportOrg.y),
            device(right, dc->state.viewportOrg.x), device(bottom, dc->state.viewportOrg.y)};
  if (dc->state.hasClip)
  {
    RECT const& old = dc->state.clip;
    // A rectangle around the clip box changes nothing: the region lies inside the box.
    if (ClipKind(old) == SIMPLEREGION && rect.left <= old.left && rect.top <= old.top && old.right <= rect.right &&
        old.bottom <= rect.bottom)
      return SIMPLEREGION;
    // The overlap takes the larger left and top and the smaller right and bottom: 10 to 50 with 30
    // to 80 gives 30 to 50. Rectangles that do not meet come out inverted and are treated as empty
    // below.
    rect = RECT{std::max(rect.left, old.left), std::max(rect.top, old.top), std::min(rect.right, old.right),
                std::min(rect.bottom, old.bottom)};
  }
  if (ClipKind(rect) == NULLREGION)
    rect = RECT{0, 0, 0, 0};
  if (dc->state.clipRegion)
  {
    // A new list is built instead of changing the old one, because saved states may share it
    // through the pointer and must get their own clip back on RestoreDC.
    dc->state.clipRegion = std::make_shared<CRectList const>(
        CombineRects(*dc->state.clipRegion, ClipKind(rect) == NULLREGION ? CRectList{} : CRectList{rect}, RGN_AND));
  }
  // Set even for an empty result: an empty clip blocks drawing, whereas no clip at all leaves the
  // whole bitmap open.
  dc->state.hasClip = true;
  dc->state.clip = rect;
  return ClipKind(rect);
}

int SetBkMode(HDC hdc, int mode)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
    return 0;
  int const previous = dc->state.bkMode;
  dc->state.bkMode = mode;
  return previous;
}

int GetBkMode(HDC hdc)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  return dc ? dc->state.bkMode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return CLR_INVALID;
  COLORREF const previous = dc->state.bkColor;
  // Clearing the top byte also ensures that a stored colour can never equal CLR_INVALID, the
  // failure answer.
  dc->state.bkColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF GetBkColor(HDC hdc)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  return dc ? dc->state.bkColor : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF color)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return CLR_INVALID;
  COLORREF const previous = dc->state.textColor;
  dc->state.textColor = color & 0x00FFFFFF;
  return previous;
}

COLORREF GetTextColor(HDC hdc)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  return dc ? dc->state.textColor : CLR_INVALID;
}

int SetStretchBltMode(HDC hdc, int mode)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || mode < BLACKONWHITE || mode > HALFTONE)
    return 0;
  int const previous = dc->state.stretchMode;
  dc->state.stretchMode = mode;
  return previous;
}

int GetStretchBltMode(HDC hdc)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  return dc ? dc->state.stretchMode : 0;
}

HGDIOBJ GetStockObject(int index)
{
  CGuard guard(GdiLock());
  if (index == DEFAULT_GUI_FONT)
    return StockFont();
  return Stock(index);
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  CGdiObject* found = Find(object);
  if (!dc || !found)
    return nullptr;
  // The object's own type picks the slot, so the caller does not name one. Types without a slot,
  // such as a DC, give null and change nothing.
  switch (found->type)
  {
  case OBJ_PEN:
    return Swap(dc->state.pen, object);
  case OBJ_BRUSH:
    return Swap(dc->state.brush, object);
  case OBJ_BITMAP:
    return Swap(dc->state.bitmap, object);
  case OBJ_FONT: {
    HGDIOBJ const previous = Swap(dc->state.font, object);
    // An empty font slot stands for the stock font. Answering that font's handle gives the caller
    // something to select back later, and keeps null for failure.
    return previous ? previous : StockFont();
  }
  default:
    return nullptr;
  }
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return nullptr;
  switch (type)
  {
  case OBJ_PEN:
    return dc->state.pen;
  case OBJ_BRUSH:
    return dc->state.brush;
  case OBJ_BITMAP:
    return dc->state.bitmap;
  case OBJ_FONT:
    return dc->state.font ? dc->state.font : StockFont();
  default:
    return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ object)
{
  CGuard guard(GdiLock());
  CGdiObject* found = Find(object);
  // Memory DCs are refused because DeleteDC must release the holds of their states first.
  if (!found || found->type == OBJ_MEMDC)
    return FALSE;
  if (found->stock)
    return TRUE;
  if (found->holders > 0)
  {
    if (found->type == OBJ_BITMAP)
      return FALSE;
    // The handle stays valid for the DCs that hold it; the object goes when the last hold is
    // released.
    found->deletePending = true;
    return TRUE;
  }
  Erase(object);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object)
{
  CGuard guard(GdiLock());
  CGdiObject* found = Find(object);
  return found ? found->type : 0;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer)
{
  CGuard guard(GdiLock());
  CGdiObject* found = Find(object);
  if (!found)
    return 0;
  // Shared by all object types: a null buffer asks for the size, a buffer that is too small gets
  // nothing and 0, and a larger one is filled only up to the record's size.
  auto answer = [&](auto const& record) {
    int const needed = int(sizeof(record));
    if (!buffer)
      return needed;
    if (size < needed)
      return 0;
    std::memcpy(buffer, &record, sizeof(record));
    return needed;
  };
  switch (found->type)
  {
  case OBJ_PEN:
    return answer(static_cast<CPenObject*>(found)->log);
  case OBJ_BRUSH:
    return answer(static_cast<CBrushObject*>(found)->log);
  case OBJ_FONT:
    return answer(static_cast<CFontObject*>(found)->log);
  case OBJ_BITMAP: {
    auto* bitmap = static_cast<CBitmapObject*>(found);
    BITMAP record{};
    record.bmWidth = bitmap->width;
    record.bmHeight = bitmap->height;
    record.bmWidthBytes = bitmap->stride;
    record.bmPlanes = 1;
    record.bmBitsPixel = bitmap->bitsPixel;
    // Only a DIB section reveals its pixel memory; for a device bitmap the pointer is null.
    record.bmBits = bitmap->isDIBSection ? bitmap->bits.data() : nullptr;
    return answer(record);
  }
  default:
    return 0;
  }
}

HPEN CreatePenIndirect(LOGPEN const* pen)
{
  CGuard guard(GdiLock());
  if (!pen)
    return nullptr;
  auto object = std::make_unique<CPenObject>();
  object->log = *pen;
  object->log.lopnColor &= 0x00FFFFFF;
  return static_cast<HPEN>(Register(std::move(object)));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
  CGuard guard(GdiLock());
  auto object = std::make_unique<CBrushObject>();
  object->log = LOGBRUSH{BS_SOLID, color & 0x00FFFFFF, 0};
  return static_cast<HBRUSH>(Register(std::move(object)));
}

HBRUSH CreateBrushIndirect(LOGBRUSH const* brush)
{
  CGuard guard(GdiLock());
  if (!brush || (brush->lbStyle != BS_SOLID && brush->lbStyle != BS_NULL))
    return nullptr;
  auto object = std::make_unique<CBrushObject>();
  object->log = LOGBRUSH{brush->lbStyle, brush->lbColor & 0x00FFFFFF, 0};
  return static_cast<HBRUSH>(Register(std::move(object)));
}

HBITMAP CreateDIBSection(HDC hdc, BITMAPINFO const* info, UINT usage, void** bits, HANDLE section, DWORD offset)
{
  CGuard guard(GdiLock());
  // Cleared before any check, so a failed call does not leave the caller with an old pointer.
  if (bits)
    *bits = nullptr;
  (void)offset;
  if (!info || usage != DIB_RGB_COLORS || section || (hdc && !FindDC(hdc)))
    return nullptr;
  BITMAPINFOHEADER const& header = info->bmiHeader;
  WORD const depth = header.biBitCount;
  bool const indexed = depth == 1 || depth == 8;
  long long const width = header.biWidth;
  // Widened before the sign is changed, since the lowest LONG has no positive counterpart. A
  // negative height means top-down rows.
  long long const height = header.biHeight < 0 ? -static_cast<long long>(header.biHeight) : header.biHeight;
  if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 ||
      (depth != 1 && depth != 8 && depth != 16 && depth != 24 && depth != 32) || header.biCompression != BI_RGB ||
      width <= 0 || height <= 0 || (indexed && header.biClrUsed > (1u << depth)))
    return nullptr;
  // Rows are padded to whole 32-bit units. Five pixels of 24 bits are 120 bits, which round up to
  // 4 units, or 16 bytes.
  long long const stride = ((width * depth + 31) >> 5) * 4;
  // 256 MiB of pixels at most: a larger request is a fault, not a picture.
  if (stride * height > (1LL << 28))
    return nullptr;
  auto bitmap = std::make_unique<CBitmapObject>();
  bitmap->width = LONG(width);
  bitmap->height = LONG(height);
  bitmap->topDown = header.biHeight < 0;
  bitmap->bitsPixel = depth;
  bitmap->isDIBSection = true;
  bitmap->stride = LONG(stride);
  bitmap->bits.assign(std::size_t(stride * height), 0);
  if (indexed)
  {
    // A count of 0 means a full table, 2 entries at depth 1 and 256 at depth 8. The caller must
    // supply that many after the header, as they are read without any length to check against.
    std::size_t const entries = header.biClrUsed ? header.biClrUsed : std::size_t(1) << depth;
    // The colour table follows the header, whatever size the header declares.
    auto const* table = reinterpret_cast<RGBQUAD const*>(reinterpret_cast<BYTE const*>(info) + header.biSize);
    bitmap->palette.assign(table, table + entries);
  }
  // The pointer stays good after registration because only ownership of the bitmap object moves,
  // not its pixel buffer. Resizing that buffer later would break it.
  if (bits)
    *bits = bitmap->bits.data();
  return static_cast<HBITMAP>(Register(std::move(bitmap)));
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
  CGuard guard(GdiLock());
  WORD depth = 32;
  std::vector<RGBQUAD> palette;
  if (hdc)
  {
    CDCObject* dc = FindDC(hdc);
    if (!dc)
      return nullptr;
    // Depth and colour table come from the selected bitmap, not from the DC itself. A new memory
    // DC still holds its monochrome default, so asking with it gives a monochrome bitmap.
    if (auto* selected = FindHeldAs<CBitmapObject>(dc->state.bitmap, OBJ_BITMAP))
    {
      depth = selected->bitsPixel;
      palette = selected->palette;
    }
  }
  if (width < 0 || height < 0)
    return nullptr;
  if (width == 0 || height == 0)
  {
    width = height = 1;
    depth = 1;
    palette.clear();
  }
  // Device bitmaps have rows aligned to 16 bits.
  long long const stride = ((static_cast<long long>(width) * depth + 15) >> 4) * 2;
  if (stride * height > (1LL << 28))
    return nullptr;
  auto bitmap = std::make_unique<CBitmapObject>();
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPixel = depth;
  // Three pixels of 24 bits are 72 bits, rounded up to five 16-bit units: 10 bytes, where a DIB
  // section would use 12.
  bitmap->stride = LONG(stride);
  bitmap->bits.assign(std::size_t(stride * height), 0);
  bitmap->palette = std::move(palette);
  return static_cast<HBITMAP>(Register(std::move(bitmap)));
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  COLORREF color = CLR_INVALID;
  if (!dc || !ReadPixel(*dc, x, y, color))
    return CLR_INVALID;
  return color;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  COLORREF written = CLR_INVALID;
  // The pixel is read back so that the answer is the colour the bitmap really stored, which may
  // differ from the request at low depths.
  if (!dc || !PlotPixel(*dc, x, y, color & 0x00FFFFFF) || !ReadPixel(*dc, x, y, written))
    return CLR_INVALID;
  return written;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  if (previous)
    *previous = dc->state.position;
  dc->state.position = POINT{x, y};
  // A new starting point begins the dash pattern afresh. LineTo does no such reset, so joined
  // lines can carry the pattern on.
  dc->dashPhase = 0;
  return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  POINT const from = dc->state.position;
  // The start is checked again because MoveToEx accepts any point and the origin may have moved
  // since. On failure the position stays where it was.
  if (!InRange(*dc, from.x, from.y) || !InRange(*dc, x, y))
    return FALSE;
  DrawPenLine(*dc, from.x, from.y, x, y);
  dc->state.position = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC hdc, POINT const* points, int count)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc || !points || count < 2)
    return FALSE;
  // All points are checked before the first segment, so a bad one fails the call with nothing
  // drawn.
  for (int i = 0; i < count; ++i)
    if (!InRange(*dc, points[i].x, points[i].y))
      return FALSE;
  // The polyline starts its own dash pattern, runs it across its corners, then puts back the phase
  // of any LineTo sequence in progress. The current position is neither used nor moved.
  std::size_t const phase = dc->dashPhase;
  dc->dashPhase = 0;
  for (int i = 1; i < count; ++i)
    DrawPenLine(*dc, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y);
  dc->dashPhase = phase;
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
  CGuard guard(GdiLock());
  CDCObject* dc = FindDC(hdc);
  if (!dc)
    return FALSE;
  // Two opposite corners are enough, since every other point of the rectangle lies between them.
  if (!InRange(*dc, left, top) || !InRange(*dc, right, bottom))
    return FALSE;
  DrawRectangle(*dc, left, top, right, bottom);
  return TRUE;
}
