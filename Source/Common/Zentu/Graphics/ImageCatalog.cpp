/*
 * Keeps a drawer's images in numbered slots and answers drawing, size and hit questions by slot
 * index. Setting an image builds an element that clones the image and its mask, and the catalog
 * owns that element until it is replaced, cut off by a smaller count or destroyed with the
 * catalog. Queries go through one range-checked lookup that yields null for a bad index or an
 * empty slot. The mask serves hit testing only and takes no part in drawing.
 */
#include "Zentu/Graphics/ImageCatalog.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"
#include "Zentu/Graphics/ImageHelpers.h"

#include <algorithm>
#include <memory>

namespace Zentu {
namespace Graphics {

// ---- Elements

CImageElement::CImageElement(ISharedImage const& image, ISharedBitmap const* mask)
  : m_image(image.CloneConst()), m_mask(mask ? mask->CloneConst() : nullptr)
{
}

CImageElement::~CImageElement()
{
  // Both are the element's own clones, so the caller's image and mask are untouched; deleting a
  // null mask does nothing.
  delete m_image;
  delete m_mask;
}

void CNormalImageElement::DrawPart(IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                                   Core::C2DPoint const& destination) const
{
  DrawImageClipped(GetImage(), surface, rectangle, destination);
}

void CNormalImageElement::DrawWhole(IDrawSurface& surface, Core::C2DPoint const& destination) const
{
  surface.DrawImagePart(GetImage(), Core::C2DPoint(0, 0), destination, GetImage().GetSize());
}

void CAlphaImageElement::DrawPart(IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                                  Core::C2DPoint const& destination) const
{
  AlphaBlendImageClipped(GetImage(), surface, rectangle, destination, m_opacity);
}

void CAlphaImageElement::DrawWhole(IDrawSurface& surface, Core::C2DPoint const& destination) const
{
  surface.AlphaBlendImagePart(GetImage(), Core::C2DPoint(0, 0), destination, GetImage().GetSize(), m_opacity);
}

// ---- Catalog

CImageCatalog::CImageCatalog(int count) : m_elements(std::max(count, 0))
{
  // Slots must hold null before first use, because null marks an empty slot and Replace deletes
  // whatever pointer it finds.
  for (CImageElement*& element : m_elements)
    element = nullptr;
}

CImageCatalog::~CImageCatalog()
{
  for (CImageElement* element : m_elements)
    delete element;
}

void CImageCatalog::SetNormalImage(int index, ISharedImage const& image, ISharedBitmap const* mask)
{
  if (index >= 0 && index < GetCount())
    Replace(index, new CNormalImageElement(image, mask));
}

void CImageCatalog::SetAlphaImage(int index, ISharedImage const& image, ISharedBitmap const* mask)
{
  if (index >= 0 && index < GetCount())
    Replace(index, new CAlphaImageElement(image, mask));
}

void CImageCatalog::SetCount(int count)
{
  count = std::max(count, 0);
  int const previous = GetCount();
  // The vector holds plain pointers, so the elements being cut off are deleted before Resize drops
  // their slots.
  for (int i = count; i < previous; ++i)
  {
    delete m_elements[i];
    m_elements[i] = nullptr;
  }
  m_elements.Resize(count, false);
  // Runs only when the catalog grows. From 2 to 5 slots it clears 2, 3 and 4 and keeps the
  // elements in 0 and 1.
  for (int i = previous; i < count; ++i)
    m_elements[i] = nullptr;
}

Core::C2DPoint CImageCatalog::GetImageSize(int index) const
{
  CImageElement const* element = GetElement(index);
  return element ? element->GetImage().GetSize() : Core::C2DPoint(0, 0);
}

Core::C2DPoint CImageCatalog::GetLargestSize() const
{
  // Width and height are taken separately and may come from different images: 10 x 40 and 30 x 20
  // give 30 x 40.
  Core::C2DPoint largest(0, 0);
  for (int i = 0; i < GetCount(); ++i)
  {
    Core::C2DPoint const size = GetImageSize(i);
    largest.x = std::max(largest.x, size.x);
    largest.y = std::max(largest.y, size.y);
  }
  return largest;
}

bool CImageCatalog::IsSameImage(int first, int second) const
{
  CImageElement const* a = GetElement(first);
  CImageElement const* b = GetElement(second);
  // Compares handles, not pixels: clones of one image match, while two equal pictures loaded
  // separately do not. An empty slot matches nothing, not even itself.
  return a && b && a->GetImage().GetConstHandle() == b->GetImage().GetConstHandle();
}

bool CImageCatalog::IsTransparent(int index) const
{
  CImageElement const* element = GetElement(index);
  return !element || element->IsTransparent();
}

void CImageCatalog::DrawPart(int index, IDrawSurface& surface, Core::C2DRectangle const& rectangle,
                             Core::C2DPoint const& destination) const
{
  if (CImageElement const* element = GetElement(index))
    element->DrawPart(surface, rectangle, destination);
}

bool CImageCatalog::HitTest(int index, Core::C2DPoint const& point, Core::C2DPoint const& origin) const
{
  CImageElement const* element = GetElement(index);
  if (!element)
    return false;
  // Mask and image are both tested in coordinates relative to their own top left corner.
  Core::C2DPoint const p(point.x - origin.x, point.y - origin.y);
  if (ISharedBitmap const* mask = element->GetMask())
  {
    Core::C2DPoint const size = mask->GetSize();
    if (p.x < 0 || p.x >= size.x || p.y < 0 || p.y >= size.y)
      return false;
    CRGBColor const color = GetBitmapPixel(*mask, p);
    // Green counts twice and the sum is divided by 4, so grey stays within 0..255. Scaled to about
    // 0..1 it must exceed 0.2: a grey of 50 gives about 0.196 and misses, 52 gives about 0.204 and
    // hits.
    unsigned const grey = (unsigned(color.red) + 2u * color.green + color.blue) >> 2;
    return float(grey) * 0.003921569f > 0.2f;
  }
  Core::C2DPoint const size = element->GetImage().GetSize();
  return p.x >= 0 && p.x < size.x && p.y >= 0 && p.y < size.y;
}

CImageElement const* CImageCatalog::GetElement(int index) const
{
  return index >= 0 && index < GetCount() ? m_elements[index] : nullptr;
}

void CImageCatalog::Replace(int index, CImageElement* element)
{
  // The new element was built, and its clones taken, before this call, so the image passed to a
  // setter may come from the very slot being replaced.
  delete m_elements[index];
  m_elements[index] = element;
}

} // namespace Graphics
} // namespace Zentu
