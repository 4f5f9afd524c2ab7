#pragma once

// The drawer of the surface colour map: samples a surface viewer into a 32-bit bitmap (x to the
// right, y upwards), colours each sample on an HSV ramp from the low colour (z = 0) to the high
// colour (z = 1) and stretches the samples over the drawer. Opaque. The surface is evaluated
// afresh at every draw. Window thread only; the viewer is not owned and must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/HSVColor.h"
#include "Zentu/Graphics/RGBColor.h"

namespace Zentu {
namespace DataModel {
namespace Controls {
class ISurfaceViewer;
}

namespace GUIWidgets {

class CGUISurfaceColorMapDrawer : public Graphics::C2DGraphicsBase
{
public:
  // Samples per axis; skins asking for more get this many.
  static constexpr int kMaxSamples = 4096;
  static constexpr float kMaxSampleRate = 16.0f;

  explicit CGUISurfaceColorMapDrawer(Controls::ISurfaceViewer& viewer);
  ~CGUISurfaceColorMapDrawer() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return false; }

  // The setters notify the change event; they do not repaint by themselves.
  void SetLowColor(Graphics::CRGBColor const& color);
  void SetHighColor(Graphics::CRGBColor const& color);
  Graphics::CRGBColor const& GetLowColor() const { return m_lowColor; }
  Graphics::CRGBColor const& GetHighColor() const { return m_highColor; }
  // Samples per pixel of a continuous axis: capped to 0..kMaxSampleRate, NaN gives 1.
  void SetSampleRate(float rate);
  float GetSampleRate() const { return m_sampleRate; }
  void SetAntiAlias(bool antiAlias);
  bool IsAntiAlias() const { return m_antiAlias; }
  Core::IEventProvider& GetChangeEvent() { return m_changeEvent; }

  // How far a zoomed axis reaches beyond the drawer, in pixels.
  float GetXExtraPixels() const;
  float GetYExtraPixels() const;
  // Notified when the extra pixels may have changed (zoom or size).
  Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixelsEvent; }

private:
  void OnViewerChanged() { Invalidate(); }
  void NotifyExtraPixelsChanged() { m_extraPixelsEvent.Notify(); }
  int SampleCount(float visiblePositions, int pixels) const;
  void Sample(int columns, int rows) const;

  Controls::ISurfaceViewer& m_viewer;
  Graphics::CRGBColor m_lowColor{0, 0, 0};
  Graphics::CRGBColor m_highColor{255, 255, 255};
  Graphics::CHSVInterpolator m_ramp;
  float m_sampleRate = 1.0f;
  bool m_antiAlias = false;
  // Only grows; reused while large enough.
  mutable Graphics::CDIBBitmap m_bitmap;
  Core::CEventProvider m_changeEvent;
  Core::CEventProvider m_extraPixelsEvent;
  Core::TCommand<CGUISurfaceColorMapDrawer> m_invalidateCommand;
  Core::TCommand<CGUISurfaceColorMapDrawer> m_extraPixelsCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
