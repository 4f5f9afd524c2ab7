#pragma once

// The curve graph: a light widget that draws one curve of the data model as a line or as bars.
// A new curve value, orientation or axis mapping repaints it. Clicks pass through it unless it
// is made mouse sensitive. Window thread only; the curve must outlive the widget.
//
// A graph may be given a wheel parameter (a zoom, for one): the wheel over the graph steps it one
// position (up: the next position), whatever widget has the focus, a click gives the graph the
// focus, and a double click puts the parameter back to its default; each is one gesture. Without
// one the graph lets every click through.

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/CurveGraphics.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CCurveWheelMouseTarget : public GUI::CMouseTarget
{
public:
  // The control must outlive the target.
  CCurveWheelMouseTarget(GUI::IMouseTarget& next, Controls::IParamControl& control);

  void MouseWheel(GUI::IMouseWheelEvent const& event) override;
  void LeftDoubleClick(GUI::IMouseEvent const& event) override;
  // The graph has no use of single clicks: after its own handling, they also reach target.
  void LeftClick(GUI::IMouseEvent const& event) override;
  void RightClick(GUI::IMouseEvent const& event) override;
  void SetClickTarget(GUI::IMouseTarget* target) { m_clicks = target; }

private:
  Controls::IParamControl& m_control;
  GUI::IMouseTarget* m_clicks = nullptr;
};

class CGUICurveViewer : public GUI::CLightWidget
{
public:
  // The wheel control starts on a parameter of its own, which nothing sees.
  explicit CGUICurveViewer(Controls::IConstCaptureCurve& curve);
  ~CGUICurveViewer() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_wheelTarget; }
  Controls::CCurveViewer& GetCurveViewer() { return m_viewer; }
  CCurveGraphics& GetCurveGraphics() { return m_graphics; }
  Controls::CParamControl& GetWheelControl() { return m_wheelControl; }
  // The graph takes the wheel under the pointer and double clicks from now on, over its whole
  // area rather than on its line alone.
  void EnableWheel();
  // What lies under the graph and would have had its single clicks (left and right) had the
  // graph let them through: the editor's window, whose menu they open. Not owned; null for none.
  void SetClickTarget(GUI::IMouseTarget* target) { m_wheelTarget.SetClickTarget(target); }
  bool HitTest(Core::C2DPoint const& point) const override;

private:
  Controls::CCurveViewer m_viewer;
  CCurveGraphics m_graphics;
  Objects::CCaptureParam m_noWheelParam;
  Controls::CParamControl m_wheelControl;
  CCurveWheelMouseTarget m_wheelTarget;
  bool m_wheel = false;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
