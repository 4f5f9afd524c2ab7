#pragma once
// Offscreens: device-dependent bitmaps used as paint buffers. The handle is shared through a
// reference-counted holder like images; surfaces made on an offscreen must be deleted before
// its last reference goes.

#include "Zentu/Graphics/GDIDrawSurface.h"

namespace Zentu {
namespace Graphics {

class CGDIObjectHolder;

class IOffscreen
{
public:
  virtual HBITMAP GetHandle() = 0;
  virtual HBITMAP GetConstHandle() const = 0;
  virtual Core::C2DPoint GetSize() const = 0;
  // A surface drawing into the offscreen on a memory DC compatible with the reference
  // surface's DC (the screen when null); null without a bitmap. Owned by the caller.
  virtual IDrawSurface* CreateDrawSurface(IDrawSurface const* reference) = 0;
  virtual IDrawSurface* CreateConstDrawSurface(IDrawSurface const* reference) const = 0;
  virtual ~IOffscreen() = default;
};

class COffscreen : public IOffscreen
{
public:
  // Owns the handle (may be null).
  explicit COffscreen(HBITMAP handle = nullptr);
  ~COffscreen() override;

  COffscreen(COffscreen const&) = delete;
  COffscreen& operator=(COffscreen const&) = delete;

  HBITMAP GetHandle() override;
  HBITMAP GetConstHandle() const override;
  Core::C2DPoint GetSize() const override;
  IDrawSurface* CreateDrawSurface(IDrawSurface const* reference) override;
  IDrawSurface* CreateConstDrawSurface(IDrawSurface const* reference) const override;

  // Lets go of the current handle and owns the new one (may be null).
  void Attach(HBITMAP handle);

private:
  void Release();

  CGDIObjectHolder* m_holder = nullptr;
};

// An offscreen of the given size compatible with the reference surface's DC (the screen when
// null); without a bitmap when a side is 0 or the bitmap cannot be made.
class CDDBOffscreen : public COffscreen
{
public:
  CDDBOffscreen(Core::C2DPoint const& size, IDrawSurface const* reference);
};

// The surface an offscreen hands out: owns its memory DC and selects the DC's previous bitmap
// back before deleting it.
class COffscreenSurface : public CDrawSurface
{
public:
  COffscreenSurface(HDC hdc, HBITMAP previousBitmap);
  ~COffscreenSurface() override;

private:
  HBITMAP m_previousBitmap;
};

} // namespace Graphics
} // namespace Zentu
