/*
 * Owns a bitmap through a counted holder and opens it for drawing on demand. Attach replaces the
 * holder, the getters read through it, and both surface makers share one helper that selects the
 * bitmap into a new memory DC. The resulting surface remembers the bitmap that DC had before and
 * puts it back when destroyed.
 */
#include "Zentu/Graphics/Offscreen.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIObjectHolder.h"

#include <new>

namespace Zentu {
namespace Graphics {

namespace {

IDrawSurface* MakeOffscreenSurface(HBITMAP handle, IDrawSurface const* reference)
{
  if (!handle)
    return nullptr;
  HDC const dc = CreateCompatibleDC(reference ? reference->GetDC() : nullptr);
  if (!dc)
    return nullptr;
  // GDI lets a bitmap be selected into one DC at a time, so a second surface made while the first
  // still lives fails here and gives null.
  HGDIOBJ const previous = SelectObject(dc, handle);
  if (!previous)
  {
    DeleteDC(dc);
    return nullptr;
  }
  return new COffscreenSurface(dc, static_cast<HBITMAP>(previous));
}

} // namespace

COffscreen::COffscreen(HBITMAP handle)
{
  Attach(handle);
}

COffscreen::~COffscreen()
{
  Release();
}

void COffscreen::Release()
{
  CGDIObjectHolder* const holder = m_holder;
  m_holder = nullptr;
  if (holder)
    holder->Release();
}

void COffscreen::Attach(HBITMAP handle)
{
  Release();
  m_holder = new (std::nothrow) CGDIObjectHolder(handle);
  // With no holder to own it the handle would leak, so it is deleted here.
  if (!m_holder && handle)
    DeleteGDIObject(handle);
}

HBITMAP COffscreen::GetHandle()
{
  return GetConstHandle();
}

HBITMAP COffscreen::GetConstHandle() const
{
  return m_holder ? static_cast<HBITMAP>(m_holder->GetHandle()) : nullptr;
}

Core::C2DPoint COffscreen::GetSize() const
{
  return GetBitmapSize(GetConstHandle());
}

IDrawSurface* COffscreen::CreateDrawSurface(IDrawSurface const* reference)
{
  return MakeOffscreenSurface(GetHandle(), reference);
}

IDrawSurface* COffscreen::CreateConstDrawSurface(IDrawSurface const* reference) const
{
  return MakeOffscreenSurface(GetConstHandle(), reference);
}

CDDBOffscreen::CDDBOffscreen(Core::C2DPoint const& size, IDrawSurface const* reference)
{
  // Sizes below 1 make no bitmap (GDI would give a 1 x 1 monochrome one).
  if (size.x <= 0 || size.y <= 0)
    return;
  // A null DC stands for the screen.
  HDC const dc = reference ? reference->GetDC() : nullptr;
  Attach(CreateCompatibleBitmap(dc, size.x, size.y));
}

COffscreenSurface::COffscreenSurface(HDC hdc, HBITMAP previousBitmap)
  : CDrawSurface(hdc), m_previousBitmap(previousBitmap)
{
}

COffscreenSurface::~COffscreenSurface()
{
  // This runs before the base destructor, so the DC is still there to be restored.
  if (m_previousBitmap && GetDC())
    SelectObject(GetDC(), m_previousBitmap);
}

} // namespace Graphics
} // namespace Zentu
