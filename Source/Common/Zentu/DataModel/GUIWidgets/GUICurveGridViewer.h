#pragma once

// The curve grid: grid lines that follow the axes of a curve (its argument axis across, its
// value axis up). Clicks pass through it. Window thread only; the curve must outlive the widget.

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/GridGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUICurveGridViewer : public GUI::CLightWidget
{
public:
  explicit CGUICurveGridViewer(Controls::IConstCaptureCurve& curve);
  ~CGUICurveGridViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CCurveViewer& GetCurveViewer() { return m_viewer; }
  CGridGraphics& GetGridGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_viewer;
  CGridGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
