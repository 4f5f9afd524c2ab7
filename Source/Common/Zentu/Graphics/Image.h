#pragma once
// Images: read-only bitmaps that skins load once and many drawers paint. The handle lives in a
// reference-counted holder shared with the bitmap it came from and with every clone; the last
// one deletes it. Images are drawn by the image operations of IDrawSurface.

#include "Zentu/Graphics/2DPoint.h"

#include "Platform/Win32/Gdi.h"

namespace Zentu {
namespace Graphics {

class CGDIObjectHolder;

class IImage
{
public:
  virtual HBITMAP GetHandle() = 0;
  virtual HBITMAP GetConstHandle() const = 0;
  // (0, 0) and 0 when the handle cannot be read.
  virtual Core::C2DPoint GetSize() const = 0;
  virtual int GetBitsPerPixel() const = 0;
  virtual ~IImage() = default;
};

class ISharedImage : public virtual IImage
{
public:
  // New images sharing the handle; owned by the caller.
  virtual ISharedImage* Clone() = 0;
  virtual ISharedImage* CloneConst() const = 0;
  // Objects sharing the handle; 0 for an image without a holder.
  virtual int GetReferenceCount() const = 0;
};

class CImage : public virtual IImage
{
public:
  // Owns the handle (may be null) through a new holder.
  explicit CImage(HBITMAP handle);
  // Shares the holder (may be null).
  explicit CImage(CGDIObjectHolder* shared);
  ~CImage() override;

  CImage(CImage const&) = delete;
  CImage& operator=(CImage const&) = delete;

  HBITMAP GetHandle() override;
  HBITMAP GetConstHandle() const override;
  Core::C2DPoint GetSize() const override;
  int GetBitsPerPixel() const override;

protected:
  CGDIObjectHolder* GetHolder() const { return m_holder; }

private:
  CGDIObjectHolder* m_holder = nullptr;
};

class CSharedImage : public CImage, public virtual ISharedImage
{
public:
  explicit CSharedImage(HBITMAP handle);
  explicit CSharedImage(CGDIObjectHolder* shared);

  ISharedImage* Clone() override;
  ISharedImage* CloneConst() const override;
  int GetReferenceCount() const override;
};

} // namespace Graphics
} // namespace Zentu
