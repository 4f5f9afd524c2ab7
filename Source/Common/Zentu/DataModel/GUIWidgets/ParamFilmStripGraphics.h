#pragma once

// What the knob and the meter drawers share: one frame of a film strip picked from a
// parameter viewer's position, from the catalog slot of a widget state. Window thread only; the
// viewer and the state must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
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

// Frames a skin may give a film strip; more would only make frames of no pixels.
constexpr int kMaxFilmStripFrames = 1 << 12;

class CParamFilmStripGraphics : public Graphics::C2DGraphicsBase
{
public:
  ~CParamFilmStripGraphics() override;

  // Frames of the strip (1 to kMaxFilmStripFrames), also the positions of the viewer's
  // configuration.
  void SetImagesCount(int count);
  int GetImagesCount() const { return m_imagesCount; }
  void SetNormalImage(int slot, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  void SetAlphaImage(int slot, Graphics::ISharedImage const& image, Graphics::ISharedBitmap const* mask);
  // For loading the state images at once; the caller repaints.
  Graphics::CImageCatalog& GetCatalog() { return m_strip.GetCatalog(); }
  // Frames side by side instead of stacked.
  void SetHorizontalStrip(bool horizontal);
  // One frame of the largest image.
  void UpdateSize();
  int GetFrame() const { return m_strip.GetFrame(); }
  int GetImageIndex() const { return m_strip.GetImageIndex(); }

  // Follows the position and the state; repaints only for another frame or another image.
  void Update();

  void SetSize(Core::C2DPoint const& size) override;
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const& point) const override { return m_strip.HitTest(point); }
  bool IsTransparent() const override { return m_strip.IsTransparent(); }

protected:
  // Subscribes to the viewer's positions and the state's changes; the derived drawer runs
  // SetImagesCount once it can answer the two queries below.
  CParamFilmStripGraphics(Controls::IParamViewer& viewer, Core::IEventProvider& stateEvents);

  // The strip's frames and catalog slots without touching the viewer's positions.
  void SetStripFrames(int count);
  virtual int GetStateSlot() const = 0;
  // Catalog slots for a number of frames.
  virtual int GetSlotCount(int imagesCount) const = 0;

private:
  // The strip only ever asks for whole repaints.
  void ForwardInvalidate(Core::C2DRectangle const&) { Invalidate(); }

  Controls::IParamViewer& m_viewer;
  Core::IEventProvider& m_stateEvents;
  Graphics::CMultiFilmStripDrawer m_strip;
  Core::TCommand<CParamFilmStripGraphics> m_updateCommand;
  Core::TArgCommand<CParamFilmStripGraphics, Core::C2DRectangle const&> m_forwardCommand;
  int m_imagesCount = 1;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
