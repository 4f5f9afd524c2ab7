#pragma once

// The drawer of image buttons and switches: one image per pushable state (disabled, normal,
// focus, mouse over, pushed), following a state value. A state without an image draws nothing.
// Window thread only; the state value must outlive the graphics.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/ImageDrawers.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CPushableImageWidgetGraphics : public Graphics::C2DGraphicsBase
{
public:
  using StateSource = Core::TIConstValue<PushableWidget::EStateValue>;
  static constexpr int kStateCount = 5;

  explicit CPushableImageWidgetGraphics(StateSource& state);
  ~CPushableImageWidgetGraphics() override;

  void SetAlphaImage(int state, Graphics::ISharedImage const& image);
  void SetNormalImage(int state, Graphics::ISharedImage const& image);
  // One slot per state; a slot left empty shows nothing in that state.
  Graphics::CImageCatalog& GetCatalog() { return m_images.GetCatalog(); }
  // Sizes the drawer to the largest state image.
  void FitSizeToImages();
  int GetShownState() const { return m_images.GetIndex(); }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override { return m_images.HitTest(point); }
  bool IsTransparent() const override { return m_images.IsTransparent(); }
  InvalidateEvent& GetInvalidateEvent() override { return m_invalidateEvent; }

private:
  void OnStateChanged();
  void Relay(Core::C2DRectangle const& rectangle) { m_invalidateEvent.Notify(rectangle); }

  StateSource& m_state;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
  Graphics::CMultiImageDrawer m_images;
  Core::TCommand<CPushableImageWidgetGraphics> m_stateCommand{this, &CPushableImageWidgetGraphics::OnStateChanged};
  Core::TArgCommand<CPushableImageWidgetGraphics, Core::C2DRectangle const&> m_relay{
      this, &CPushableImageWidgetGraphics::Relay};
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
