#pragma once
// Inside of the gdi32 stand-in: the object table and the objects behind the handles.
// Only the stand-in's own files use it; every access happens under GdiLock().

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/GdiLock.h"
#include "Platform/Win32/GdiObjectMap.h"

#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace Win32StandIn {

struct CGdiObject
{
  explicit CGdiObject(DWORD objectType) : type(objectType) {}
  virtual ~CGdiObject() = default;

  DWORD const type;
  bool stock = false;
  bool deletePending = false;
  int holders = 0; // DC states (current and saved) that hold the object
};

struct CPenObject : CGdiObject
{
  CPenObject() : CGdiObject(OBJ_PEN) {}
  LOGPEN log{};
  UINT Style() const { return log.lopnStyle & PS_STYLE_MASK; }
};

struct CBrushObject : CGdiObject
{
  CBrushObject() : CGdiObject(OBJ_BRUSH) {}
  LOGBRUSH log{};
};

// Pixel memory of 1, 8, 16 (5-5-5), 24 or 32 bits per pixel; rows bottom-up unless the height
// given at creation was negative. Depths 1 and 8 index the palette; a 1-bit bitmap without a
// palette is black and white.
struct CBitmapObject : CGdiObject
{
  CBitmapObject() : CGdiObject(OBJ_BITMAP) {}
  LONG width = 0;
  LONG height = 0; // absolute
  bool topDown = false;
  WORD bitsPixel = 32;
  bool isDIBSection = false;
  LONG stride = 0;
  std::vector<BYTE> bits;
  std::vector<RGBQUAD> palette;

  BYTE* Row(LONG y) { return bits.data() + std::size_t(topDown ? y : height - 1 - y) * stride; }
  COLORREF Read(LONG x, LONG y);
  // An opaque write: 32-bit pixels get alpha 255.
  void Write(LONG x, LONG y, COLORREF color);
  // The colour of an antialiased write of the given coverage, already mixed into the pixel;
  // a 32-bit pixel's alpha becomes coverage + alpha * (255 - coverage) / 255.
  void WriteCovered(LONG x, LONG y, COLORREF color, unsigned coverage);
};

struct CDCState
{
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HBITMAP bitmap = nullptr;
  HFONT font = nullptr; // null: the stock GUI font
  POINT viewportOrg{0, 0};
  bool hasClip = false;
  RECT clip{0, 0, 0, 0}; // device coordinates
  // Exact clip of several rectangles (device coordinates, disjoint) when a region was
  // selected; clip then holds its bounding box.
  std::shared_ptr<std::vector<RECT> const> clipRegion;
  POINT position{0, 0}; // logical
  int bkMode = OPAQUE;
  COLORREF bkColor = 0x00FFFFFF;
  COLORREF textColor = 0;
  int stretchMode = BLACKONWHITE;
};

struct CDCObject : CGdiObject
{
  CDCObject() : CGdiObject(OBJ_MEMDC) {}
  CDCState state;
  std::vector<CDCState> saved;
  std::size_t dashPhase = 0; // pixels of the pen pattern used since the last MoveToEx
  // The window system's clip of a window DC (device coordinates, disjoint rectangles), kept
  // apart from the application's clip: SelectClipRgn and RestoreDC never widen it.
  std::shared_ptr<std::vector<RECT> const> systemClip;
  RECT systemBox{0, 0, 0, 0};
};

// Handle table. Lookups of unknown, deleted or wrongly typed handles give null.
extern CObjectMap g_gdiObjects;
HGDIOBJ Register(std::unique_ptr<CGdiObject> object);
inline CGdiObject* Find(HGDIOBJ handle)
{
  CGdiObject* const object = g_gdiObjects.Find(reinterpret_cast<UINT_PTR>(handle));
  return object && !object->deletePending ? object : nullptr;
}
// Also finds objects whose deletion is deferred: a DC keeps drawing with what it holds.
inline CGdiObject* FindHeld(HGDIOBJ handle)
{
  return g_gdiObjects.Find(reinterpret_cast<UINT_PTR>(handle));
}
template <typename T>
T* FindAs(HGDIOBJ handle, DWORD type)
{
  CGdiObject* object = Find(handle);
  return object && object->type == type ? static_cast<T*>(object) : nullptr;
}
template <typename T>
T* FindHeldAs(HGDIOBJ handle, DWORD type)
{
  CGdiObject* object = FindHeld(handle);
  return object && object->type == type ? static_cast<T*>(object) : nullptr;
}
inline CDCObject* FindDC(HDC hdc)
{
  return FindAs<CDCObject>(hdc, OBJ_MEMDC);
}
HGDIOBJ Stock(int index);
HBITMAP DefaultBitmap();

// Holding counts: every DC state that names an object holds it; an object whose deletion was
// deferred goes when the last holder lets it go.
void Hold(HGDIOBJ handle);
void Release(HGDIOBJ handle);
void HoldState(CDCState const& state);
void ReleaseState(CDCState const& state);
bool Erase(HGDIOBJ handle);

} // namespace Win32StandIn
