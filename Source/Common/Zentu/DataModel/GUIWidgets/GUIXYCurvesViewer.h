#pragma once
// The XY curves graph: a light widget plotting two curves of the data model against each other.
// A new value, orientation or mapping of either curve repaints it. Clicks pass through it.
// Window thread only; the curves must outlive the widget.

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/XYCurvesGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CXYCurvesViewer : public GUI::CLightWidget
{
public:
  CXYCurvesViewer(Controls::IConstCaptureCurve& xCurve, Controls::IConstCaptureCurve& yCurve);
  ~CXYCurvesViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CCurveViewer& GetXViewer() { return m_xViewer; }
  Controls::CCurveViewer& GetYViewer() { return m_yViewer; }
  CXYCurvesGraphics& GetXYCurvesGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_xViewer;
  Controls::CCurveViewer m_yViewer;
  CXYCurvesGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
