#include "Zentu/DataModel/GUIWidgets/GUICurveViewer.h"

#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/GUI/GUIEvents.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CCurveWheelMouseTarget::CCurveWheelMouseTarget(GUI::IMouseTarget& next, Controls::IParamControl& control)
  : GUI::CMouseTarget(&next), m_control(control)
{
}

void CCurveWheelMouseTarget::MouseWheel(GUI::IMouseWheelEvent const& event)
{
  // Whole positions only: a continuous parameter has no step the wheel could take.
  float const step = KnobUnitStep(m_control, 0.0f);
  if (step > 0.0f && event.GetDelta() != 0)
  {
    m_control.Capture();
    m_control.SetPosition(m_control.GetPosition() + static_cast<float>(event.GetDelta()) * step);
    m_control.Release();
  }
  GUI::CMouseTarget::MouseWheel(event);
}

void CCurveWheelMouseTarget::LeftDoubleClick(GUI::IMouseEvent const& event)
{
  m_control.Capture();
  m_control.ResetToDefault();
  m_control.Release();
  GUI::CMouseTarget::LeftDoubleClick(event);
}

void CCurveWheelMouseTarget::LeftClick(GUI::IMouseEvent const& event)
{
  GUI::CMouseTarget::LeftClick(event);
  if (m_clicks != nullptr)
    m_clicks->LeftClick(event);
}

void CCurveWheelMouseTarget::RightClick(GUI::IMouseEvent const& event)
{
  GUI::CMouseTarget::RightClick(event);
  if (m_clicks != nullptr)
    m_clicks->RightClick(event);
}

CGUICurveViewer::CGUICurveViewer(Controls::IConstCaptureCurve& curve)
  : m_viewer(curve),
    m_graphics(m_viewer),
    m_wheelControl(m_noWheelParam),
    m_wheelTarget(CLightWidget::GetUserMouseTarget(), m_wheelControl)
{
  ConnectToGraphics();
  SetMouseSensitive(false);
}

CGUICurveViewer::~CGUICurveViewer()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

void CGUICurveViewer::EnableWheel()
{
  SetMouseSensitive(true);
  SetHoverWheel(true);
  // The wheel reaches the editor's window only while it has the focus: a click on the graph
  // gives it, as a click on a knob does.
  SetAutoFocus(true);
  m_wheel = true;
}

bool CGUICurveViewer::HitTest(Core::C2DPoint const& point) const
{
  if (!m_wheel)
    return CLightWidget::HitTest(point);
  Core::C2DPoint const size = GetSize();
  return point.x >= 0 && point.y >= 0 && point.x < size.x && point.y < size.y;
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
