/*
 * Wraps a GDI bitmap handle in a reference-counted holder, so that clones hand out the same handle
 * instead of copying pixels. Size and depth are read from the handle at each call.
 */
#include "Zentu/Graphics/Image.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIObjectHolder.h"

#include <new>

namespace Zentu {
namespace Graphics {

CImage::CImage(HBITMAP handle) : m_holder(new (std::nothrow) CGDIObjectHolder(handle))
{
  // Without a holder nothing else would own the handle, so it is deleted here and the image stays
  // empty.
  if (!m_holder && handle)
    DeleteGDIObject(handle);
}

CImage::CImage(CGDIObjectHolder* shared) : m_holder(shared)
{
  // The destructor releases a reference however the image was made, so sharing has to take one
  // first.
  if (m_holder)
    m_holder->Acquire();
}

CImage::~CImage()
{
  if (m_holder)
    m_holder->Release();
}

HBITMAP CImage::GetHandle()
{
  return GetConstHandle();
}

HBITMAP CImage::GetConstHandle() const
{
  return m_holder ? static_cast<HBITMAP>(m_holder->GetHandle()) : nullptr;
}

Core::C2DPoint CImage::GetSize() const
{
  return GetBitmapSize(GetConstHandle());
}

int CImage::GetBitsPerPixel() const
{
  return GetBitmapDepth(GetConstHandle());
}

CSharedImage::CSharedImage(HBITMAP handle) : CImage(handle) {}

CSharedImage::CSharedImage(CGDIObjectHolder* shared) : CImage(shared) {}

ISharedImage* CSharedImage::Clone()
{
  return new CSharedImage(GetHolder());
}

ISharedImage* CSharedImage::CloneConst() const
{
  return new CSharedImage(GetHolder());
}

int CSharedImage::GetReferenceCount() const
{
  return GetHolder() ? GetHolder()->GetReferenceCount() : 0;
}

} // namespace Graphics
} // namespace Zentu
