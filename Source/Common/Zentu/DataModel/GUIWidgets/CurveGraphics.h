#pragma once

// The drawer of a curve graph: samples a curve viewer across the drawer's width (or height, for
// a vertical graph) and plots it as a line or as bars grown from the value axis's default,
// with whole or fractional pixels. A line sampled several times per pixel shows, in each pixel
// column, the range of its samples there. A line whose curve is read from stored samples (a
// waveform) is drawn from those samples instead: each pixel column spans exactly the lowest and
// highest sample falling in it, and a column holding none lies on the straight line between its
// neighbouring samples. A NaN draws nothing: a column takes its range from the samples that are
// numbers, the line joins through them, and a column (or bar) with none is left empty. Paints
// only the curve (transparent elsewhere). Window thread only; the curve viewer is not owned and
// must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/2DPoint.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/RGBColor.h"

#include <cstdint>
#include <vector>

namespace Zentu {
namespace DataModel {
namespace Controls {
class ICurveViewer;
class ISampledCurveViewer;
struct SPositionRange;
} // namespace Controls

namespace GUIWidgets {

class CCurveGraphics : public Graphics::C2DGraphicsBase
{
public:
  enum EGraphStyle
  {
    GraphStyleLine = 0,
    GraphStyleBars = 1
  };
  // Pen style codes of the draw surface: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.

  explicit CCurveGraphics(Controls::ICurveViewer& viewer);
  ~CCurveGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  // In the horizontal layout whatever the orientation: near the line, or inside a bar.
  bool HitTest(Core::C2DPoint const& point) const override;
  bool IsTransparent() const override { return true; }

  void SetColor(uint8_t red, uint8_t green, uint8_t blue);
  void SetPenStyle(int style);
  void SetGraphStyle(int style);
  // Samples per pixel of a continuous argument axis.
  void SetSampleRate(float rate);
  void SetAntiAlias(bool antiAlias);
  bool IsAntiAlias() const { return m_antiAlias; }

  // How far a zoomed axis reaches beyond the drawer, in pixels.
  float GetXExtraPixels() const;
  float GetYExtraPixels() const;
  // Notified when the extra pixels may have changed (zoom or size).
  Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixelsEvent; }

private:
  struct CPlot;

  void OnCurveChanged() { Invalidate(); }
  void NotifyExtraPixelsChanged() { m_extraPixelsEvent.Notify(); }
  void Plot(Graphics::IDrawSurface& surface, int count, float xStep, float yStep) const;
  void DrawLine(Graphics::IDrawSurface& surface, CPlot const& plot) const;
  void DrawSmoothLine(Graphics::IDrawSurface& surface, CPlot const& plot) const;
  void DrawBars(Graphics::IDrawSurface& surface, CPlot const& plot) const;
  void DrawSmoothBars(Graphics::IDrawSurface& surface, CPlot const& plot) const;
  bool DrawsSamples() const;
  void DrawSampleRanges(Graphics::IDrawSurface& surface, CPlot const& plot) const;

  Controls::ICurveViewer& m_viewer;
  // The same viewer when it can read its curve's samples, else null.
  Controls::ISampledCurveViewer const* m_sampledViewer;
  Graphics::CRGBColor m_color;
  int m_penStyle = 0;
  int m_graphStyle = GraphStyleLine;
  Core::CEventProvider m_extraPixelsEvent;
  float m_sampleRate = 1.0f;
  bool m_antiAlias = false;
  // Kept between draws, re-made only when the size changes.
  mutable Graphics::CDIBBitmap m_offscreen;
  mutable std::vector<Core::C2DPoint> m_points;
  mutable std::vector<Core::C2DFloatPoint> m_smoothPoints;
  mutable std::vector<Controls::SPositionRange> m_ranges;
  // Where each piece of a line cut by NaN ends in the points.
  mutable std::vector<int> m_pieceEnds;
  Core::TCommand<CCurveGraphics> m_extraPixelsCommand;
  Core::TCommand<CCurveGraphics> m_refreshCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
