#pragma once

// The drawer of image knobs and buttons: one frame of a film strip picked from the viewer's
// position, from the catalog slot of the pushable state (disabled, normal, focus, hover,
// pushed). Window thread only; the viewer and the state must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/ImageDrawers.h"

namespace Zentu {
namespace Graphics {
class ISharedBitmap;
class ISharedImage;
} // namespace Graphics

namespace DataModel {
namespace Controls {
class IParamViewer;
}

namespace GUIWidgets {

// One image slot (or text colour) per pushable state.
constexpr int kPushableStates = PushableWidget::ePushed + 1;
// Frames a skin may give a film strip; more would only make frames of no pixels.
constexpr int kMaxFilmStripFrames = 1 << 12;

class CParamKnobGraphics : public Graphics::C2DGraphicsBase
{
public:
  CParamKnobGraphics(Controls::IParamViewer& viewer, CPushableWidgetState& state);
  ~CParamKnobGraphics() override;

  // Frames of the strip (1 to kMaxFilmStripFrames), also the positions of the viewer's
  // configuration.
  void SetImagesCount(int count);
  int GetImagesCount() const { return m_imagesCount; }
  void SetNormalImage(int slot, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(int slot, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  // Frames side by side instead of stacked.
  void SetHorizontalStrip(bool horizontal);
  // For loading the state images at once; the caller repaints.
  Graphics::CImageCatalog& GetCatalog() { return m_strip.GetCatalog(); }
  // One frame of the largest image.
  void UpdateSize();
  int GetFrame() const { return m_strip.GetFrame(); }
  int GetImageIndex() const { return m_strip.GetImageIndex(); }

  void Update();

  void SetSize(Core::C2DPoint const& size) override;
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override { return m_strip.HitTest(point); }
  bool IsTransparent() const override { return m_strip.IsTransparent(); }

private:
  // The strip only ever asks for whole repaints.
  void ForwardInvalidate(Core::C2DRectangle const&) { Invalidate(); }

  Controls::IParamViewer& m_viewer;
  CPushableWidgetState& m_state;
  Graphics::CMultiFilmStripDrawer m_strip;
  Core::TCommand<CParamKnobGraphics> m_updateCommand;
  Core::TArgCommand<CParamKnobGraphics, Core::C2DRectangle const&> m_forwardCommand;
  int m_imagesCount = 1;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
