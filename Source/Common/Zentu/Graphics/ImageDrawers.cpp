/*
 * Turns a drawer's state (an index, a frame number or a mode) into a source rectangle in a catalog
 * image and draws that part at the matching place on the surface. Drawing starts from the
 * rectangle GetDrawRectangle returns for the region, and source positions are derived from its
 * corner, so a partial repaint shows the same pixels as a full one. Hit tests apply the same frame
 * shift or tile wrapping before asking the catalog. Stretched images go through a cached bitmap
 * that is rebuilt only when the image or the size has changed.
 */
#include "Zentu/Graphics/ImageDrawers.h"

#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Image.h"

#include <algorithm>
#include <memory>

namespace Zentu {
namespace Graphics {

namespace {

// Remainder towards the positive side, so that repeating works left of and above the origin.
int32_t Wrap(int32_t value, int32_t period)
{
  // The % operator keeps the sign of the value: -3 with a period of 10 gives -3, which becomes 7.
  // The period must not be 0, so callers check the image size first.
  int32_t const r = value % period;
  return r < 0 ? r + period : r;
}

} // namespace

// ---- CMultiImageDrawer

void CMultiImageDrawer::UpdateSize()
{
  SetSize(m_catalog.GetLargestSize());
}

void CMultiImageDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const* region) const
{
  Core::C2DRectangle const r = GetDrawRectangle(region);
  m_catalog.DrawPart(m_index, surface, r, Core::C2DPoint(r.x, r.y));
}

bool CMultiImageDrawer::HitTest(Core::C2DPoint const& point) const
{
  return m_catalog.HitTest(m_index, point, Core::C2DPoint(0, 0));
}

// ---- CMultiFilmStripDrawer

void CMultiFilmStripDrawer::SetFrameCount(int count)
{
  // UpdateSize and GetFrameOffset divide by the frame count, so it must never reach 0.
  Change(m_frameCount, std::max(count, 1));
}

void CMultiFilmStripDrawer::SetImageIndex(int index)
{
  if (index == m_imageIndex)
    return;
  // The comparison needs the old index, so it comes before the assignment. If either slot is empty
  // the images count as different and a repaint follows.
  bool const same = m_catalog.IsSameImage(index, m_imageIndex);
  m_imageIndex = index;
  if (!same)
    Invalidate();
}

void CMultiFilmStripDrawer::UpdateSize()
{
  Core::C2DPoint size = m_catalog.GetLargestSize();
  if (m_orientation == kVertical)
    size.y /= m_frameCount;
  else
    size.x /= m_frameCount;
  SetSize(size);
}

// Multiplying before dividing also keeps the rounding error from growing with the frame number. In
// a strip 1000 high with 31 frames, frame 30 starts at 30000 / 31 = 967, whereas 30 whole steps of
// 32 would give 960.
Core::C2DPoint CMultiFilmStripDrawer::GetFrameOffset() const
{
  Core::C2DPoint const size = m_catalog.GetImageSize(m_imageIndex);
  // Multiplied first, in 64 bits, so that no frame number overflows.
  if (m_orientation == kVertical)
    return Core::C2DPoint(0, int32_t(int64_t(size.y) * m_frame / m_frameCount));
  return Core::C2DPoint(int32_t(int64_t(size.x) * m_frame / m_frameCount), 0);
}

void CMultiFilmStripDrawer::Draw(IDrawSurface& surface, ISimple2DRegion const* region) const
{
  Core::C2DRectangle const r = GetDrawRectangle(region);
  Core::C2DPoint const offset = GetFrameOffset();
  // The rectangle is relative to one frame; the offset moves it to the current frame within the
  // strip, while the destination stays unshifted.
  Core::C2DRectangle const source(r.x + offset.x, r.y + offset.y, r.width, r.height);
  m_catalog.DrawPart(m_imageIndex, surface, source, Core::C2DPoint(r.x, r.y));
}

bool CMultiFilmStripDrawer::HitTest(Core::C2DPoint const& point) const
{
  Core::C2DPoint const offset = GetFrameOffset();
  return m_catalog.HitTest(m_imageIndex, Core::C2DPoint(point.x + offset.x, point.y + offset.y), Core::C2DPoint(0, 0));
}

// ---- CImageGraphics

void CImageGraphics::SetNormalImage(ISharedImage const& image, ISharedBitmap const* mask)
{
  m_catalog.SetNormalImage(0, image, mask);
  // The stretch cache still shows the previous image, and its size may not change, so it has to be
  // marked by hand.
  m_cacheDirty = true;
}

void CImageGraphics::SetAlphaImage(ISharedImage const& image, ISharedBitmap const* mask)
{
  m_catalog.SetAlphaImage(0, image, mask);
  m_cacheDirty = true;
}

void CImageGraphics::Draw(IDrawSurface& surface, ISimple2DRegion const* region) const
{
  Core::C2DRectangle const r = GetDrawRectangle(region);
  switch (m_mode)
  {
  case kRepeat:
    DrawRepeated(surface, r);
    break;
  case kStretch:
    DrawStretched(surface, r);
    break;
  default:
    m_catalog.DrawPart(0, surface, r, Core::C2DPoint(r.x, r.y));
    break;
  }
}

void CImageGraphics::DrawRepeated(IDrawSurface& surface, Core::C2DRectangle const& r) const
{
  Core::C2DPoint const image = GetImageSize();
  // An empty image would make Wrap divide by zero and leave the loops below without progress.
  if (image.x <= 0 || image.y <= 0 || r.width <= 0 || r.height <= 0)
    return;
  // The far edges are kept in 64 bits, so that a rectangle near the end of the 32-bit range does
  // not overflow.
  int64_t const right = int64_t(r.x) + r.width;
  int64_t const bottom = int64_t(r.y) + r.height;
  int32_t sourceY = Wrap(r.y, image.y);
  // Only the first row and column can start inside a tile; later ones start at 0. With an image 10
  // wide and a rectangle from x 7, 15 wide, the pieces are 3, 10 and 2 wide, starting at source
  // columns 7, 0 and 0.
  for (int64_t y = r.y; y < bottom; sourceY = 0)
  {
    int32_t const rowHeight = int32_t(std::min<int64_t>(bottom - y, image.y - sourceY));
    int32_t sourceX = Wrap(r.x, image.x);
    for (int64_t x = r.x; x < right; sourceX = 0)
    {
      int32_t const width = int32_t(std::min<int64_t>(right - x, image.x - sourceX));
      m_catalog.DrawPart(0, surface, Core::C2DRectangle(sourceX, sourceY, width, rowHeight),
                         Core::C2DPoint(int32_t(x), int32_t(y)));
      x += width;
    }
    y += rowHeight;
  }
}

void CImageGraphics::RefreshStretchCache() const
{
  Core::C2DPoint const size = GetSize();
  // Size changes are noticed here, at the time of use, and not when the size is set.
  if (m_stretchCache.GetSize() != size)
  {
    m_stretchCache.Resize(size);
    m_cacheDirty = true;
  }
  if (!m_cacheDirty)
    return;
  CImageElement const* element = m_catalog.GetElement(0);
  std::unique_ptr<IDrawSurface> const cache(m_stretchCache.CreateDrawSurface(nullptr));
  if (!cache)
    return; // stays dirty: an empty size or no image yet
  // The old picture is wiped first, so an empty slot leaves a cleared cache and a new image does
  // not mix with the previous one.
  m_stretchCache.Clear();
  if (element)
  {
    Core::C2DPoint const image = element->GetImage().GetSize();
    cache->StretchImagePart(element->GetImage(), Core::C2DRectangle(0, 0, image.x, image.y),
                            Core::C2DRectangle(0, 0, size.x, size.y));
  }
  m_cacheDirty = false;
}

void CImageGraphics::DrawStretched(IDrawSurface& surface, Core::C2DRectangle const& r) const
{
  RefreshStretchCache();
  // The cache has the size of the graphics, so one position serves as both source and destination.
  Core::C2DPoint const position(r.x, r.y);
  Core::C2DPoint const size(r.width, r.height);
  CImageElement const* element = m_catalog.GetElement(0);
  if (element && !element->IsTransparent())
    surface.DrawBitmapPart(m_stretchCache, position, position, size);
  else
    surface.AlphaBlendBitmapPart(m_stretchCache, position, position, size, 255);
}

bool CImageGraphics::HitTest(Core::C2DPoint const& point) const
{
  switch (m_mode)
  {
  case kRepeat: {
    Core::C2DPoint const image = GetImageSize();
    if (image.x <= 0 || image.y <= 0)
      return false;
    // The point is folded back into the first tile, so one mask answers for all repetitions. With
    // an image 10 wide, x 23 is tested as 3 and x -1 as 9.
    return m_catalog.HitTest(0, Core::C2DPoint(Wrap(point.x, image.x), Wrap(point.y, image.y)), Core::C2DPoint(0, 0));
  }
  case kStretch:
    RefreshStretchCache();
    return true;
  default:
    return m_catalog.HitTest(0, point, Core::C2DPoint(0, 0));
  }
}

} // namespace Graphics
} // namespace Zentu
