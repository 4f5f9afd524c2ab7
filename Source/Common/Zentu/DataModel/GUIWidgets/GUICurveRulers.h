#pragma once

// The scales of a curve: along its argument axis (horizontal) and along its value axis
// (vertical). Clicks pass through them. Window thread only; the curve must outlive the widget.

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/RulerGraphics.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUICurveRuler : public GUI::CLightWidget
{
public:
  ~CGUICurveRuler() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  Controls::CCurveViewer& GetCurveViewer() { return m_viewer; }
  CGUIRulerGraphics& GetRulerGraphics() { return m_graphics; }

protected:
  // vertical: the value axis along the height, else the argument axis along the width.
  CGUICurveRuler(Controls::IConstCaptureCurve& curve, bool vertical);

private:
  Controls::CCurveViewer m_viewer;
  CGUIRulerGraphics m_graphics;
};

class CGUIXCurveRuler : public CGUICurveRuler
{
public:
  explicit CGUIXCurveRuler(Controls::IConstCaptureCurve& curve) : CGUICurveRuler(curve, false) {}
};

class CGUIYCurveRuler : public CGUICurveRuler
{
public:
  explicit CGUIYCurveRuler(Controls::IConstCaptureCurve& curve) : CGUICurveRuler(curve, true) {}
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
