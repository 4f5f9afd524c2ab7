#pragma once

// The curve graph: a light widget that draws one curve of the data model as a line or as bars.
// A new curve value, orientation or axis mapping repaints it. Clicks pass through it unless it
// is made mouse sensitive. Window thread only; the curve must outlive the widget.

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/CurveGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUICurveViewer : public GUI::CLightWidget
{
public:
  explicit CGUICurveViewer(Controls::IConstCaptureCurve& curve);
  ~CGUICurveViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CCurveViewer& GetCurveViewer() { return m_viewer; }
  CCurveGraphics& GetCurveGraphics() { return m_graphics; }

private:
  Controls::CCurveViewer m_viewer;
  CCurveGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
