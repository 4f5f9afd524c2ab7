/*
 * Gives GDI bitmap handles a shared lifetime and one view of their pixels. A bitmap object keeps a
 * pointer to a reference-counted holder; size, depth and pixel address are read afresh from GDI's
 * BITMAP record on each call, so they follow the handle the holder has now. New handles come in
 * through Adopt, and ReleaseHolder lets the old holder go. Draw surfaces are made by selecting the
 * handle into a new memory DC, pixel accessors by matching the depth to a format type.
 */
#include "Zentu/Graphics/Bitmap.h"

#include "Zentu/Graphics/BitmapSurface.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/GDIObjectHolder.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/PixelAccess.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace Zentu {
namespace Graphics {

namespace {

bool ReadBitmap(HBITMAP handle, BITMAP& record)
{
  return handle && GetObjectA(handle, sizeof(BITMAP), &record) == int(sizeof(BITMAP));
}

// Bytes of pixel memory of a DIB, 0 for depths that are not cleared.
std::size_t PixelBytes(int depth, int32_t width, int32_t height)
{
  int32_t stride = 0;
  switch (depth)
  {
  case 32:
    stride = CDIB32BGRIterator::Stride(width);
    break;
  case 24:
    stride = CDIB24BGRIterator::Stride(width);
    break;
  case 16:
    stride = CDIB16BGRIterator::Stride(width);
    break;
  case 8:
    stride = CDIB8MonoIterator::Stride(width);
    break;
  default:
    return 0;
  }
  // The stride includes the row padding: 24 bits at width 5 is 15 bytes of pixels in a 16-byte
  // row, so 10 rows give 160 bytes.
  return std::size_t(stride) * std::size_t(height);
}

IDrawSurface* MakeSurface(HBITMAP handle, IDrawSurface const* reference)
{
  if (!handle)
    return nullptr;
  HDC const dc = CreateCompatibleDC(reference ? reference->GetDC() : nullptr);
  if (!dc)
    return nullptr;
  HGDIOBJ const previous = SelectObject(dc, handle);
  CBitmapSurface* surface = previous ? CreateBitmapSurface(dc) : nullptr;
  if (!surface)
  {
    // Without a surface nobody else would undo the selection, so the handle is taken out of the DC
    // here before the DC goes; the bitmap itself stays with its holder.
    if (previous)
      SelectObject(dc, previous);
    DeleteDC(dc);
    return nullptr;
  }
  surface->SetPreviousBitmap(static_cast<HBITMAP>(previous));
  return surface;
}

IRGBPixelAccess* MakePixelAccess(IBitmap const& bitmap, void* bits)
{
  if (!bits)
    return nullptr;
  Core::C2DPoint const size = bitmap.GetSize();
  switch (bitmap.GetBitsPerPixel())
  {
  case 8:
    return new TDIBPixelAccess<CDIB8MonoIterator>(bits, size.x, size.y);
  case 16:
    return new TDIBPixelAccess<CDIB16BGRIterator>(bits, size.x, size.y);
  case 24:
    return new TDIBPixelAccess<CDIB24BGRIterator>(bits, size.x, size.y);
  case 32:
    return new TDIBPixelAccess<CDIB32BGRIterator>(bits, size.x, size.y);
  default:
    // Depths without a format type, such as 1, go through the bitmap object instead of the raw
    // pixel address.
    return new CSysBitmapPixelAccess(bitmap);
  }
}

} // namespace

// ---- CBitmap

CBitmap::CBitmap(HBITMAP handle)
{
  Adopt(handle, true);
}

CBitmap::CBitmap(CGDIObjectHolder* shared) : m_holder(shared)
{
  if (m_holder)
    m_holder->Acquire();
}

CBitmap::~CBitmap()
{
  ReleaseHolder();
}

void CBitmap::ReleaseHolder()
{
  CGDIObjectHolder* const holder = m_holder;
  // Cleared before the release, which may destroy the holder, so the member never points to a dead
  // one.
  m_holder = nullptr;
  if (holder)
    holder->Release();
}

HBITMAP CBitmap::GetHandle() const
{
  return m_holder ? static_cast<HBITMAP>(m_holder->GetHandle()) : nullptr;
}

Core::C2DPoint CBitmap::GetSize() const
{
  return GetBitmapSize(GetHandle());
}

int CBitmap::GetBitsPerPixel() const
{
  return GetBitmapDepth(GetHandle());
}

void* CBitmap::GetBits()
{
  return GetBitmapPixels(GetHandle());
}

void const* CBitmap::GetConstBits() const
{
  return GetBitmapPixels(GetHandle());
}

IDrawSurface* CBitmap::CreateConstDrawSurface(IDrawSurface const* reference) const
{
  return MakeSurface(GetHandle(), reference);
}

IDrawSurface* CBitmap::CreateDrawSurface(IDrawSurface const* reference)
{
  return MakeSurface(GetHandle(), reference);
}

void CBitmap::Clear()
{
  BITMAP record;
  if (!ReadBitmap(GetHandle(), record) || !record.bmBits)
    return;
  std::size_t const bytes = PixelBytes(record.bmBitsPixel, record.bmWidth, record.bmHeight);
  if (bytes)
    std::memset(record.bmBits, 0, bytes);
}

IImage* CBitmap::CreateImage() const
{
  return new CSharedImage(m_holder);
}

IRGBPixelAccess* CBitmap::CreatePixelAccessConst() const
{
  return MakePixelAccess(*this, GetBitmapPixels(GetHandle()));
}

IRGBPixelAccess* CBitmap::CreatePixelAccess()
{
  return MakePixelAccess(*this, GetBits());
}

void CBitmap::Adopt(HBITMAP handle, bool owned)
{
  // The old holder goes first, so the handle must not be one that this bitmap alone still owns:
  // the release would delete it before it is adopted again. The new holder is not acquired here;
  // its initial reference is the one ReleaseHolder gives back.
  ReleaseHolder();
  m_holder = new (std::nothrow) CGDIObjectHolder(handle);
  if (!m_holder && owned)
    DeleteGDIObject(handle);
}

void CBitmap::Attach(HBITMAP handle)
{
  Adopt(handle, true);
}

void CBitmap::Resize(Core::C2DPoint const& size)
{
  if (size != GetSize() && size.x >= 1 && size.y >= 1)
    Attach(CreateDIB(size, GetBitsPerPixel()));
  else
    Attach(nullptr);
}

// ---- CSharedBitmap

CSharedBitmap::CSharedBitmap() : CBitmap(static_cast<HBITMAP>(nullptr)) {}

CSharedBitmap::CSharedBitmap(HBITMAP handle) : CBitmap(handle) {}

CSharedBitmap::CSharedBitmap(CGDIObjectHolder* shared) : CBitmap(shared) {}

ISharedBitmap* CSharedBitmap::Clone()
{
  return new CSharedBitmap(GetHolder());
}

ISharedBitmap* CSharedBitmap::CloneConst() const
{
  return new CSharedBitmap(GetHolder());
}

int CSharedBitmap::GetReferenceCount() const
{
  // A bitmap emptied with a null handle normally still has a holder, so it counts its sharers like
  // any other.
  return GetHolder() ? GetHolder()->GetReferenceCount() : 0;
}

// ---- CDIBBitmap

CDIBBitmap::CDIBBitmap(int bitsPerPixel, Core::C2DPoint const& size) : m_bitsPerPixel(bitsPerPixel)
{
  Attach(CreateDIB(size, bitsPerPixel));
}

int CDIBBitmap::GetBitsPerPixel() const
{
  if (HBITMAP const handle = GetHandle())
  {
    // The remembered depth is updated only when asked for: made with 32, given a 24-bit handle and
    // queried, the bitmap goes on reporting 24 after it is emptied.
    int const depth = GetBitmapDepth(handle);
    if (depth)
      m_bitsPerPixel = depth;
  }
  return m_bitsPerPixel;
}

// ---- CBitmapAdapter

CBitmapAdapter::CBitmapAdapter(HBITMAP handle) : CBitmap(static_cast<CGDIObjectHolder*>(nullptr))
{
  // The base starts without a holder because its HBITMAP constructor would adopt the handle as
  // owned and delete it if no holder could be made.
  Adopt(handle, false);
}

CBitmapAdapter::~CBitmapAdapter()
{
  Detach();
}

void CBitmapAdapter::Attach(HBITMAP handle)
{
  // Must precede Adopt, whose release of the old holder would otherwise delete a handle that
  // belongs to someone else.
  Detach();
  Adopt(handle, false);
}

HBITMAP CBitmapAdapter::Detach()
{
  return GetHolder() ? static_cast<HBITMAP>(GetHolder()->Detach()) : nullptr;
}

// ---- Handle helpers

HBITMAP CreateDIB(Core::C2DPoint const& size, int bitsPerPixel)
{
  if (size.x < 1 || size.y < 1 || bitsPerPixel < 1 || bitsPerPixel > 32)
    return nullptr;
  bool const indexed = bitsPerPixel == 1 || bitsPerPixel == 8;
  // Depth 1 has 2 entries and depth 8 has 256; the latter makes a block of 267 words, 40 bytes of
  // header, 1024 of table and 4 spare.
  std::size_t const entries = indexed ? std::size_t(1) << bitsPerPixel : 0;
  // Header and colour table in one block, as the system expects them.
  std::vector<uint32_t> block((sizeof(BITMAPINFOHEADER) + 4 * entries + 4 + 3) / 4, 0);
  auto* header = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biWidth = size.x;
  // A positive height makes the rows bottom-up, as the format types' addressing expects: in a
  // bitmap 100 high, y = 0 is memory row 99.
  header->biHeight = size.y;
  header->biPlanes = 1;
  header->biBitCount = WORD(bitsPerPixel);
  header->biCompression = BI_RGB;
  auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(block.data()) + sizeof(BITMAPINFOHEADER));
  for (std::size_t i = 0; i < entries; ++i)
  {
    BYTE const v = BYTE(bitsPerPixel == 1 ? i * 255 : i);
    table[i] = RGBQUAD{v, v, v, 0};
  }
  // The address is not kept, since GetBitmapPixels can read it back from the handle.
  void* bits = nullptr;
  return CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO*>(block.data()), DIB_RGB_COLORS, &bits, nullptr, 0);
}

Core::C2DPoint GetBitmapSize(HBITMAP handle)
{
  BITMAP record;
  return ReadBitmap(handle, record) ? Core::C2DPoint(record.bmWidth, record.bmHeight) : Core::C2DPoint(0, 0);
}

void* GetBitmapPixels(HBITMAP handle)
{
  BITMAP record;
  return ReadBitmap(handle, record) ? record.bmBits : nullptr;
}

int GetBitmapDepth(HBITMAP handle)
{
  BITMAP record;
  return ReadBitmap(handle, record) ? record.bmBitsPixel : 0;
}

HBITMAP GetDIBOfDC(HDC hdc)
{
  auto const handle = static_cast<HBITMAP>(GetCurrentObject(hdc, OBJ_BITMAP));
  return GetBitmapPixels(handle) ? handle : nullptr;
}

void DeleteGDIObject(HGDIOBJ handle)
{
  if (handle)
    DeleteObject(handle);
}

} // namespace Graphics
} // namespace Zentu
