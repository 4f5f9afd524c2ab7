#pragma once
// The drawer of an XY curves graph: a parametric figure whose points are the positions of two
// curves sampled at the same argument t from 0 to 1, the first giving the horizontal and the
// second the vertical coordinate. Dots or a joined curve, with whole or fractional pixels.
// Paints only the figure. Window thread only; the viewers are not owned.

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
}
namespace GUIWidgets {

class CXYCurvesGraphics : public Graphics::C2DGraphicsBase
{
public:
  enum EGraphStyle
  {
    GraphStyleDots = 0,
    GraphStyleCurve = 1
  };
  // Points plotted at most, whatever count a skin gives.
  static constexpr int kMaxPositions = 1 << 18;

  CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer);
  ~CXYCurvesGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return true; }

  void SetColor(uint8_t red, uint8_t green, uint8_t blue);
  // Pen style codes of the draw surface: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
  void SetPenStyle(int style);
  void SetGraphStyle(int style);
  int GetGraphStyle() const { return m_graphStyle; }
  void SetAntiAlias(bool antiAlias);
  bool IsAntiAlias() const { return m_antiAlias; }
  void SetPositionsCount(int count);
  int GetPositionsCount() const { return m_positionsCount; }

  // How far each zoomed value axis reaches beyond the drawer, in pixels.
  float GetXExtraPixels() const;
  float GetYExtraPixels() const;
  Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixelsEvent; }

private:
  void OnCurveChanged() { Invalidate(); }
  void NotifyExtraPixelsChanged() { m_extraPixelsEvent.Notify(); }
  void Plot(Graphics::IDrawSurface& surface) const;

  Controls::ICurveViewer& m_xViewer;
  Controls::ICurveViewer& m_yViewer;
  Graphics::CRGBColor m_color;
  int32_t m_penStyle = 0;
  int m_graphStyle = GraphStyleDots;
  Core::CEventProvider m_extraPixelsEvent;
  bool m_antiAlias = false;
  int32_t m_positionsCount = 1024;
  mutable Graphics::CDIBBitmap m_offscreen;
  mutable std::vector<Core::C2DPoint> m_points;
  mutable std::vector<Core::C2DFloatPoint> m_smoothPoints;
  Core::TCommand<CXYCurvesGraphics> m_extraPixelsCommand;
  Core::TCommand<CXYCurvesGraphics> m_refreshCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
