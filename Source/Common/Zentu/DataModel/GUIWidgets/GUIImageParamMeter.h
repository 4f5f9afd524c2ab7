#pragma once

// The image meter: a read-only twin of the image knob that shows the film-strip frame of a
// parameter's position, from a disabled or a normal strip. Mouse events pass through it.
// Window thread only; the parameter must outlive the meter or be replaced through Connect.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobGraphics.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/ImageDrawers.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamMeterGraphics : public Graphics::C2DGraphicsBase
{
public:
  // The viewer and the state must outlive the graphics.
  CGUIImageParamMeterGraphics(Controls::IParamViewer& viewer, CInactiveWidgetState& state);
  ~CGUIImageParamMeterGraphics() override;

  // Frames of the strip (1 to kMaxFilmStripFrames), also the viewer's positions count.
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
  void ForwardInvalidate(Core::C2DRectangle const&) { Invalidate(); }

  Controls::IParamViewer& m_viewer;
  CInactiveWidgetState& m_state;
  Graphics::CMultiFilmStripDrawer m_strip;
  int m_imagesCount = 2;
  Core::TCommand<CGUIImageParamMeterGraphics> m_updateCommand;
  Core::TArgCommand<CGUIImageParamMeterGraphics, Core::C2DRectangle const&> m_forwardCommand;
};

class CGUIImageParamMeter : public GUI::CLightWidget
{
public:
  explicit CGUIImageParamMeter(Controls::IConstCaptureParam& param);
  ~CGUIImageParamMeter() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

  Controls::CParamViewer& GetViewer() { return m_viewer; }
  CGUIImageParamMeterGraphics& GetMeterGraphics() { return m_graphics; }

private:
  Controls::CParamViewer m_viewer;
  CInactiveWidgetState m_state;
  CGUIImageParamMeterGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
