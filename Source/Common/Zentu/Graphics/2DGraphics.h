#pragma once
// Drawers: objects that paint themselves onto a draw surface and answer whether a point hits
// them. A graphics object is a drawer with a size that tells its owner when it must be
// repainted (the invalidate event, with the rectangle to repaint) and when its size changed.
// Windowless widgets are built on graphics objects; an action may carry one as its picture.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Graphics/2DRectangle.h"

namespace Zentu {
namespace Graphics {

class IDrawSurface;
class ISimple2DRegion;

class I2DDrawer
{
public:
  // region: the part to paint, or null for everything.
  virtual void Draw(IDrawSurface& surface, ISimple2DRegion const* region) const = 0;
  virtual bool HitTest(Core::C2DPoint const& point) const = 0;
  virtual ~I2DDrawer() = default;
};

class IConst2DSize
{
public:
  // (width, height).
  virtual Core::C2DPoint GetSize() const = 0;
  // Notified after the size changed.
  virtual Core::IEventProvider& GetSizeEvent() = 0;
  virtual ~IConst2DSize() = default;
};

class I2DSize : public virtual IConst2DSize
{
public:
  virtual void SetSize(Core::C2DPoint const& size) = 0;
};

class I2DGraphics : public virtual I2DDrawer, public virtual I2DSize
{
public:
  using InvalidateEvent = Core::TIArgEventProvider<Core::C2DRectangle const&>;

  virtual InvalidateEvent& GetInvalidateEvent() = 0;
  // True when the graphics does not paint every pixel of its rectangle.
  virtual bool IsTransparent() const = 0;
};

} // namespace Graphics
} // namespace Zentu
