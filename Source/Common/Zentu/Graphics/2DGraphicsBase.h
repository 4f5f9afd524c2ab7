#pragma once
// The common base of graphics objects: the size, never negative, and the two events.

#include "Zentu/Graphics/2DGraphics.h"

namespace Zentu {
namespace Graphics {

class C2DGraphicsBase : public virtual I2DGraphics
{
public:
  C2DGraphicsBase() = default;
  // Listeners are dropped without being notified.
  ~C2DGraphicsBase() override = default;
  C2DGraphicsBase(C2DGraphicsBase const&) = delete;
  C2DGraphicsBase& operator=(C2DGraphicsBase const&) = delete;

  // Negative components are stored as 0; the size event fires only on a change.
  void SetSize(Core::C2DPoint const& size) override;
  Core::C2DPoint GetSize() const override { return Core::C2DPoint(m_width, m_height); }
  Core::IEventProvider& GetSizeEvent() override { return m_sizeEvent; }
  InvalidateEvent& GetInvalidateEvent() override { return m_invalidateEvent; }

  // Asks for a repaint of the whole rectangle.
  void Invalidate();

protected:
  // Stores the value and invalidates when it differs.
  template <class T>
  void Change(T& field, T const& value)
  {
    if (field == value)
      return;
    field = value;
    Invalidate();
  }

  Core::C2DRectangle GetBounds() const { return Core::C2DRectangle(0, 0, m_width, m_height); }
  // The region's bounding box, or the whole rectangle without a region.
  Core::C2DRectangle GetDrawRectangle(ISimple2DRegion const* region) const;

private:
  int32_t m_width = 0;
  int32_t m_height = 0;
  Core::CEventProvider m_sizeEvent;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
};

} // namespace Graphics
} // namespace Zentu
