#pragma once

// The drawer of the image joystick: a handle image, one per pushable state, whose hotspot sits
// at the x and y positions inside the drawer less its margins (x rightward, y upward). Drawn over
// whatever lies below; only the handle's pixels are hit. Moving a position repaints the old and
// the new handle rectangles only. Window thread only; the state and the viewers must outlive it.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/ImageCatalog.h"

#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace Controls {
class IParamViewer;
}

namespace GUIWidgets {

class CImageJoystickGraphics : public Graphics::C2DGraphicsBase
{
public:
  using StateSource = Core::TIConstValue<PushableWidget::EStateValue>;
  static constexpr int kStateCount = 5;

  CImageJoystickGraphics(StateSource& state, Controls::IParamViewer& x, Controls::IParamViewer& y);
  ~CImageJoystickGraphics() override;

  // Pixels kept free at both ends of each axis.
  void SetMarginX(int32_t margin);
  void SetMarginY(int32_t margin);
  int32_t GetMarginX() const { return m_marginX; }
  int32_t GetMarginY() const { return m_marginY; }
  Core::IEventProvider& GetMarginsEvent() { return m_marginsEvent; }

  // The normal image (slot 1) gives the handle's size and default hotspot.
  void SetNormalImage(int slot, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask = nullptr);
  void SetAlphaImage(int slot, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask = nullptr);
  Core::C2DPoint GetHandleSize() const;
  // The top-left corner of the handle for the current size and positions.
  Core::C2DPoint GetHandlePlace() const;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override { return true; }
  InvalidateEvent& GetInvalidateEvent() override { return m_invalidateEvent; }

private:
  Core::C2DPoint GetHotspot() const;
  void InvalidateRectangle(Core::C2DRectangle const& rectangle) { m_invalidateEvent.Notify(rectangle); }
  void InvalidateAll() { InvalidateRectangle(GetBounds()); }
  void OnMove();
  void OnStateChanged() { InvalidateAll(); }

  Core::C2DPoint m_place;
  Core::C2DPoint m_hotspot{-1, -1};
  Graphics::CDynamicImageCatalog m_catalog;
  StateSource& m_state;
  Controls::IParamViewer& m_x;
  Controls::IParamViewer& m_y;
  int32_t m_marginX = 0;
  int32_t m_marginY = 0;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
  Core::CEventProvider m_marginsEvent;
  Core::TCommand<CImageJoystickGraphics> m_moveCommand{this, &CImageJoystickGraphics::OnMove};
  Core::TCommand<CImageJoystickGraphics> m_repaintCommand{this, &CImageJoystickGraphics::OnStateChanged};
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
