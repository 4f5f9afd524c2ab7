#pragma once
// Bitmaps: GDI bitmap handles (normally DIB sections) shared by reference-counted holders, so
// that several objects may use one handle and the last one deletes it. A bitmap gives its
// size, depth and pixel memory, makes draw surfaces and pixel accessors onto itself, and
// clears itself. Pixel memory is bottom-up, (0, 0) being the top-left of the picture; 32-bit
// bitmaps hold premultiplied alpha.
// Surfaces and accessors made from a bitmap hold no reference: delete them first.

#include "Zentu/Graphics/2DPoint.h"

#include "Platform/Win32/Gdi.h"

namespace Zentu {
namespace Graphics {

class CGDIObjectHolder;
class IDrawSurface;
class IImage;
class IRGBPixelAccess;

class IBitmap
{
public:
  // Null, (0, 0), 0 and null for an empty bitmap.
  virtual HBITMAP GetHandle() const = 0;
  virtual Core::C2DPoint GetSize() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  // Null for device bitmaps.
  virtual void* GetBits() = 0;
  virtual void const* GetConstBits() const = 0;
  // A surface drawing into the bitmap, on a memory DC compatible with the reference
  // surface's DC (the screen when null); null when the bitmap is no DIB section. Owned by
  // the caller.
  virtual IDrawSurface* CreateConstDrawSurface(IDrawSurface const* reference) const = 0;
  virtual IDrawSurface* CreateDrawSurface(IDrawSurface const* reference) = 0;
  // Zeroes the pixel memory of 8-, 16-, 24- and 32-bit DIBs.
  virtual void Clear() = 0;
  // A read-only image sharing the handle, valid after this bitmap object is gone; owned by
  // the caller.
  virtual IImage* CreateImage() const = 0;
  // Per-pixel access, owned by the caller; null without pixel memory.
  virtual IRGBPixelAccess* CreatePixelAccessConst() const = 0;
  virtual IRGBPixelAccess* CreatePixelAccess() = 0;
  virtual ~IBitmap() = default;
};

class ISharedBitmap : public virtual IBitmap
{
public:
  // New bitmap objects sharing this one's handle; owned by the caller.
  virtual ISharedBitmap* Clone() = 0;
  virtual ISharedBitmap* CloneConst() const = 0;
  // Number of objects sharing the handle; 0 for a bitmap without a holder.
  virtual int GetReferenceCount() const = 0;
};

class CBitmap : public virtual IBitmap
{
public:
  // Owns the handle (may be null) through a new holder.
  explicit CBitmap(HBITMAP handle);
  ~CBitmap() override;

  CBitmap(CBitmap const&) = delete;
  CBitmap& operator=(CBitmap const&) = delete;

  HBITMAP GetHandle() const override;
  Core::C2DPoint GetSize() const override;
  int GetBitsPerPixel() const override;
  void* GetBits() override;
  void const* GetConstBits() const override;
  IDrawSurface* CreateConstDrawSurface(IDrawSurface const* reference) const override;
  IDrawSurface* CreateDrawSurface(IDrawSurface const* reference) override;
  void Clear() override;
  IImage* CreateImage() const override;
  IRGBPixelAccess* CreatePixelAccessConst() const override;
  IRGBPixelAccess* CreatePixelAccess() override;

  // Lets go of the shared handle and owns the new one (null empties the bitmap); objects
  // that shared the old handle keep it.
  virtual void Attach(HBITMAP handle);
  // A new DIB of this depth when the size differs and is at least 1 x 1, else empty (also
  // for the current size: compare before calling). The contents are not kept.
  void Resize(Core::C2DPoint const& size);

protected:
  // Shares the holder (may be null: then the bitmap has none).
  explicit CBitmap(CGDIObjectHolder* shared);
  CGDIObjectHolder* GetHolder() const { return m_holder; }
  // Replaces the holder by a new one on the handle; when no holder can be made the handle is
  // deleted only if owned.
  void Adopt(HBITMAP handle, bool owned);

private:
  void ReleaseHolder();

  CGDIObjectHolder* m_holder = nullptr;
};

class CSharedBitmap : public CBitmap, public virtual ISharedBitmap
{
public:
  // Empty.
  CSharedBitmap();
  explicit CSharedBitmap(HBITMAP handle);

  ISharedBitmap* Clone() override;
  ISharedBitmap* CloneConst() const override;
  int GetReferenceCount() const override;

protected:
  explicit CSharedBitmap(CGDIObjectHolder* shared);
};

// A DIB section of 1, 8, 16, 24 or 32 bits per pixel, zeroed; empty when a side is below 1.
class CDIBBitmap : public CSharedBitmap
{
public:
  CDIBBitmap(int bitsPerPixel, Core::C2DPoint const& size);

  // The handle's depth, or the requested one while empty.
  int GetBitsPerPixel() const override;

private:
  mutable int m_bitsPerPixel;
};

// A bitmap owned by someone else (the one selected into a surface's DC).
class CBitmapAdapter : public CBitmap
{
public:
  explicit CBitmapAdapter(HBITMAP handle);
  // Detaches before letting go, so the handle is never deleted here.
  ~CBitmapAdapter() override;

  void Attach(HBITMAP handle) override;
  // Takes the handle out; releasing the holder afterwards deletes nothing.
  virtual HBITMAP Detach();
};

// Helpers on bitmap handles; null or failure gives null, 0 or (0, 0).
// A bottom-up BI_RGB DIB section, with a black-and-white table for depth 1 and a grey one for
// depth 8; null for an empty size.
HBITMAP CreateDIB(Core::C2DPoint const& size, int bitsPerPixel);
Core::C2DPoint GetBitmapSize(HBITMAP handle);
void* GetBitmapPixels(HBITMAP handle);
int GetBitmapDepth(HBITMAP handle);
// The DIB section selected into the DC, or null.
HBITMAP GetDIBOfDC(HDC hdc);
void DeleteGDIObject(HGDIOBJ handle);

} // namespace Graphics
} // namespace Zentu
