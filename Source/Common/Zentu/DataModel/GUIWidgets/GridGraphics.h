#pragma once

// The drawer of graph grids: vertical lines for the x axis and horizontal lines for the y axis,
// one major line per position of each axis's viewer configuration counted outwards from the
// axis default (the origin), optional subdivision lines between major lines and an origin line
// per axis. Transparent: it is drawn over whatever lies below. Window thread only; the
// configurations are not owned and must outlive the drawer.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/RGBColor.h"

#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace Controls {
class IParamViewerConfig;
}

namespace GUIWidgets {

class CGridGraphics : public Graphics::C2DGraphicsBase
{
public:
  // Beyond these a grid is a solid fill; larger values from skins are capped.
  static constexpr int kMaxPositions = 16384;
  static constexpr int kMaxSubdivisions = 64;

  CGridGraphics(Controls::IParamViewerConfig& xConfig, Controls::IParamViewerConfig& yConfig);
  ~CGridGraphics() override;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return true; }

  // Pen style codes of the draw surface: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot.
  void SetColor(Graphics::CRGBColor const& color) { Change(m_color, color); }
  void SetPenStyle(int style) { Change(m_penStyle, style); }
  void SetOriginColor(Graphics::CRGBColor const& color) { Change(m_originColor, color); }
  void SetOriginPenStyle(int style) { Change(m_originPenStyle, style); }
  void SetSubdivisionColor(Graphics::CRGBColor const& color) { Change(m_subdivisionColor, color); }
  void SetSubdivisionPenStyle(int style) { Change(m_subdivisionPenStyle, style); }
  // Negative counts are stored as 0.
  void SetXSubdivisionCount(int count);
  void SetYSubdivisionCount(int count);
  // An axis without a parameter has no lines; they cannot be switched back on.
  void DisableXLines();
  void DisableYLines();

  // How far a zoomed axis reaches beyond the drawer, in pixels.
  float GetXExtraPixels() const;
  float GetYExtraPixels() const;
  // Notified when the extra pixels may have changed (zoom or size).
  Core::IEventProvider& GetExtraPixelsEvent() { return m_extraPixelsEvent; }

private:
  struct CAxis;
  enum class EPen
  {
    kSubdivision,
    kMain,
    kOrigin
  };
  // A line of one direction: its column or row and its pen.
  struct CLine
  {
    int at;
    EPen pen;
  };

  void OnConfigChanged() { Invalidate(); }
  void NotifyExtraPixelsChanged() { m_extraPixelsEvent.Notify(); }
  CAxis MakeAxis(Controls::IParamViewerConfig const& config, int pixels, int subdivisions) const;
  // The lines of each direction in drawing order.
  template <class TVisit>
  void VisitVerticalLines(CAxis const& axis, TVisit const& visit) const;
  template <class TVisit>
  void VisitHorizontalLines(CAxis const& axis, TVisit const& visit) const;
  void DrawVerticalLines(Graphics::IDrawSurface& surface, CAxis const& axis, int height) const;
  void DrawHorizontalLines(Graphics::IDrawSurface& surface, CAxis const& axis, int width) const;
  // Draws the visited lines with as few pen changes as give the same pixels.
  template <class TVisitLines, class TDraw>
  void DrawLines(Graphics::IDrawSurface& surface, TVisitLines const& visitLines, TDraw const& draw) const;
  void UsePen(Graphics::IDrawSurface& surface, EPen pen) const;
  void UseOriginPen(Graphics::IDrawSurface& surface) const;

  Controls::IParamViewerConfig& m_xConfig;
  Controls::IParamViewerConfig& m_yConfig;
  bool m_xLines = true;
  bool m_yLines = true;
  Graphics::CRGBColor m_color;
  int m_penStyle = 0;
  Graphics::CRGBColor m_originColor;
  int m_originPenStyle = 0;
  Graphics::CRGBColor m_subdivisionColor;
  int m_subdivisionPenStyle = 0;
  int m_xSubdivisions = 0;
  int m_ySubdivisions = 0;
  Core::CEventProvider m_extraPixelsEvent;
  Core::TCommand<CGridGraphics> m_invalidateCommand;
  Core::TCommand<CGridGraphics> m_extraPixelsCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
