#pragma once
// Graphics objects that paint from an image catalog: one image chosen by index, one frame of a
// film strip, or one image drawn normally, repeated or stretched.

#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/ImageCatalog.h"

namespace Zentu {
namespace Graphics {

// One state image per index (a button's states).
class CMultiImageDrawer : public C2DGraphicsBase
{
public:
  CMultiImageDrawer() = default;

  CImageCatalog& GetCatalog() { return m_catalog; }
  CImageCatalog const& GetCatalog() const { return m_catalog; }
  void SetIndex(int index) { Change(m_index, index); }
  int GetIndex() const { return m_index; }
  // The largest width and height over the catalog.
  void UpdateSize();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override { return m_catalog.IsTransparent(m_index); }

private:
  CDynamicImageCatalog m_catalog;
  int m_index = 0;
};

// Frames of equal size side by side (orientation 0) or stacked (orientation 1) in one image of
// the catalog (a knob's strip).
class CMultiFilmStripDrawer : public C2DGraphicsBase
{
public:
  enum EOrientation
  {
    kHorizontal = 0,
    kVertical = 1,
  };

  CMultiFilmStripDrawer() = default;

  CImageCatalog& GetCatalog() { return m_catalog; }
  CImageCatalog const& GetCatalog() const { return m_catalog; }
  // At least 1.
  void SetFrameCount(int count);
  int GetFrameCount() const { return m_frameCount; }
  void SetOrientation(int orientation) { Change(m_orientation, orientation); }
  int GetOrientation() const { return m_orientation; }
  // Repaints only when the new index holds another image.
  void SetImageIndex(int index);
  int GetImageIndex() const { return m_imageIndex; }
  void SetFrame(int frame) { Change(m_frame, frame); }
  int GetFrame() const { return m_frame; }
  // One frame of the largest image.
  void UpdateSize();

  void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override { return m_catalog.IsTransparent(m_imageIndex); }

private:
  // Where the current frame starts in the current image.
  Core::C2DPoint GetFrameOffset() const;

  CDynamicImageCatalog m_catalog;
  int m_frameCount = 1;
  int m_orientation = kVertical;
  int m_imageIndex = 0;
  int m_frame = 0;
};

// One image, drawn at its size, repeated from the origin, or stretched to the graphics' size.
class CImageGraphics : public C2DGraphicsBase
{
public:
  enum EMode
  {
    kNormal = 0,
    kRepeat = 1,
    kStretch = 2,
  };

  CImageGraphics() = default;

  void SetNormalImage(ISharedImage const& image, ISharedBitmap const* mask);
  void SetAlphaImage(ISharedImage const& image, ISharedBitmap const* mask);
  void SetMode(int mode) { Change(m_mode, mode); }
  int GetMode() const { return m_mode; }
  Core::C2DPoint GetImageSize() const { return m_catalog.GetImageSize(0); }
  void SizeToImage() { SetSize(GetImageSize()); }

  void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override { return m_catalog.IsTransparent(0); }

private:
  void DrawRepeated(IDrawSurface& surface, Core::C2DRectangle const& rectangle) const;
  void DrawStretched(IDrawSurface& surface, Core::C2DRectangle const& rectangle) const;
  // Scales the image into the cache after an image or size change.
  void RefreshStretchCache() const;

  CImageCatalog m_catalog{1};
  int m_mode = kNormal;
  mutable CDIBBitmap m_stretchCache{32, Core::C2DPoint(0, 0)};
  mutable bool m_cacheDirty = false;
};

} // namespace Graphics
} // namespace Zentu
