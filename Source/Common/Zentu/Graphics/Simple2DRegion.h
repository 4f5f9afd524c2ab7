#pragma once
// Regions of pixels (GDI regions) that accumulate invalid areas and clip painting. GDI
// failures are ignored: a region that cannot be read is empty.

#include "Zentu/Graphics/2DRectangle.h"

#include "Platform/Win32/Gdi.h"

namespace Zentu {
namespace Graphics {

class ISimple2DRegion
{
public:
  // (0, 0, 0, 0) for an empty region.
  virtual Core::C2DRectangle GetBoundingBox() const = 0;
  virtual bool IsEmpty() const = 0;
  // A copy that owns its own region; owned by the caller.
  virtual ISimple2DRegion* Clone() const = 0;
  // The region becomes its intersection with the rectangle.
  virtual void IntersectRectangle(Core::C2DRectangle const& rectangle) = 0;
  virtual void Offset(Core::C2DPoint const& offset) = 0;
  // Bounding box of the part of the region inside the rectangle; the region is unchanged.
  virtual Core::C2DRectangle GetIntersectionBox(Core::C2DRectangle const& rectangle) const = 0;
  virtual ~ISimple2DRegion() = default;
};

class CSimple2DRegion : public ISimple2DRegion
{
public:
  // Owns a new rectangular region.
  explicit CSimple2DRegion(Core::C2DRectangle const& rectangle);
  // Wraps a region; it is deleted with this object only when owned.
  CSimple2DRegion(HRGN region, bool owned);
  ~CSimple2DRegion() override;

  CSimple2DRegion(CSimple2DRegion const&) = delete;
  CSimple2DRegion& operator=(CSimple2DRegion const&) = delete;

  Core::C2DRectangle GetBoundingBox() const override;
  bool IsEmpty() const override;
  ISimple2DRegion* Clone() const override;
  void IntersectRectangle(Core::C2DRectangle const& rectangle) override;
  void Offset(Core::C2DPoint const& offset) override;
  Core::C2DRectangle GetIntersectionBox(Core::C2DRectangle const& rectangle) const override;

  HRGN GetHandle() const { return m_region; }

private:
  HRGN m_region;
  bool m_owned;
};

// True when the region cannot be read or covers no pixel.
bool IsRegionEmpty(HRGN region);

} // namespace Graphics
} // namespace Zentu
