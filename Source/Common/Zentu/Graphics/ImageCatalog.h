#pragma once
// The images of one drawer, by index: a knob's film strips, a button's states. Each element
// holds a shared image, drawn plainly or alpha-blended, and an optional grey mask whose bright
// pixels are the hit area.

#include "Zentu/Core/DynamicVector.h"
#include "Zentu/Graphics/2DRectangle.h"

#include <cstdint>

namespace Zentu {
namespace Graphics {

class IDrawSurface;
class ISharedBitmap;
class ISharedImage;

class CImageElement
{
public:
  // Takes clones of the image and of the mask (which may be null).
  CImageElement(ISharedImage const& image, ISharedBitmap const* mask);
  virtual ~CImageElement();
  CImageElement(CImageElement const&) = delete;
  CImageElement& operator=(CImageElement const&) = delete;

  // The part of the image inside the rectangle (image coordinates) at the destination.
  virtual void DrawPart(IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                        Core::C2DPoint const& destination) const = 0;
  virtual void DrawWhole(IDrawSurface& surface, Core::C2DPoint const& destination) const = 0;
  virtual bool IsTransparent() const = 0;

  ISharedImage const& GetImage() const { return *m_image; }
  ISharedBitmap const* GetMask() const { return m_mask; }

private:
  ISharedImage* m_image;
  ISharedBitmap* m_mask;
};

class CNormalImageElement : public CImageElement
{
public:
  using CImageElement::CImageElement;

  void DrawPart(IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                Core::C2DPoint const& destination) const override;
  void DrawWhole(IDrawSurface& surface, Core::C2DPoint const& destination) const override;
  bool IsTransparent() const override { return false; }
};

class CAlphaImageElement : public CImageElement
{
public:
  using CImageElement::CImageElement;

  void DrawPart(IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                Core::C2DPoint const& destination) const override;
  void DrawWhole(IDrawSurface& surface, Core::C2DPoint const& destination) const override;
  bool IsTransparent() const override { return true; }

private:
  uint8_t m_opacity = 255;
};

// Slots of owned elements, each possibly empty. Indices out of range draw nothing, hit
// nothing and count as transparent.
class CImageCatalog
{
public:
  explicit CImageCatalog(int count);
  virtual ~CImageCatalog();
  CImageCatalog(CImageCatalog const&) = delete;
  CImageCatalog& operator=(CImageCatalog const&) = delete;

  // Replace the element of a slot; an index not below the count does nothing.
  void SetNormalImage(int index, ISharedImage const& image, ISharedBitmap const* mask);
  void SetAlphaImage(int index, ISharedImage const& image, ISharedBitmap const* mask);
  // Elements from count on are deleted; new slots are empty.
  void SetCount(int count);
  int GetCount() const { return m_elements.GetSize(); }

  // (0, 0) for an empty slot or an index out of range.
  Core::C2DPoint GetImageSize(int index) const;
  // The largest width and the largest height over all slots.
  Core::C2DPoint GetLargestSize() const;
  // Both slots hold elements whose images share one bitmap.
  bool IsSameImage(int first, int second) const;
  bool IsTransparent(int index) const;
  void DrawPart(int index, IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                Core::C2DPoint const& destination) const;
  // Whether the point (less the origin) hits the mask's bright pixels, or the image's
  // rectangle without a mask.
  bool HitTest(int index, Core::C2DPoint const& point, Core::C2DPoint const& origin) const;

  // Null for an empty slot or an index out of range.
  CImageElement const* GetElement(int index) const;

private:
  void Replace(int index, CImageElement* element);

  Core::TDynamicVector<CImageElement*> m_elements;
};

class CDynamicImageCatalog : public CImageCatalog
{
public:
  CDynamicImageCatalog() : CImageCatalog(0) {}
};

} // namespace Graphics
} // namespace Zentu
