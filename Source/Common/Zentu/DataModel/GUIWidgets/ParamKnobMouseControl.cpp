/*
 * Turns mouse events into position changes of one parameter. A left press records the start point
 * and position and captures the parameter, drags then set positions relative to that start, and
 * the release ends the capture. Shift is read into the control's fine mode before a step is worked
 * out, because KnobFineFactor and KnobUnitStep take it from there.
 */
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

float KnobFineFactor(Controls::IParamControl const& control)
{
  // A ratio below 1 counts as no fine mode, which also keeps zero out of the division.
  int const ratio = control.GetFineRatio();
  return control.IsFineMode() && ratio >= 1 ? 1.0f / static_cast<float>(ratio) : 1.0f;
}

float KnobUnitStep(Controls::IParamControl const& control, float pixelRange)
{
  // Both ends count as positions, so 5 positions lie 1 / 4 = 0.25 apart. Fine mode does not
  // shorten such a step, and a count of zero or less is treated as continuous.
  float const positions = control.GetVisiblePositionsCount();
  if (positions > 0.0f)
    return positions > 1.0f ? 1.0f / (positions - 1.0f) : 0.0f;
  // With a range of 60 pixels and a fine ratio of 10, a step is 1 / 60, or 1 / 600 in fine mode.
  return pixelRange != 0.0f ? KnobFineFactor(control) / pixelRange : 0.0f;
}

CParamKnobMouseControl::CParamKnobMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                               CPushableWidgetState& state, Controls::IParamControl& control)
  : GUI::CMouseTarget(&next), m_widget(widget), m_control(control), m_state(state)
{
}

CParamKnobMouseControl::~CParamKnobMouseControl() = default;

void CParamKnobMouseControl::SetPushed(bool pushed)
{
  if (m_state.IsPushed() == pushed)
    return;
  m_state.SetPushed(pushed);
}

void CParamKnobMouseControl::LeftDown(GUI::IMouseEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  if (event.IsKeyDown(GUI::eKeyAlt))
  {
    // The whole gesture ends here without setting m_dragging, so this press leaves no capture for
    // LeftUp to release.
    m_control.Capture();
    m_control.ResetToDefault();
    m_control.Release();
  }
  else
  {
    m_dragging = true;
    // Drags add their whole distance to this position instead of summing small moves, so rounding
    // does not build up between events.
    m_startPosition = m_control.GetPosition();
    m_startPoint = m_lastPoint = event.GetPosition();
    m_fineAtLastEvent = m_control.IsFineMode();
    m_control.Capture();
    SetPushed(true);
  }
  GUI::CMouseTarget::LeftDown(event);
}

void CParamKnobMouseControl::LeftUp(GUI::IMouseEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  // Only a press of this gesture releases: after a double click the fine-edit dialog holds it.
  if (m_dragging)
    m_control.Release();
  m_dragging = false;
  SetPushed(false);
  GUI::CMouseTarget::LeftUp(event);
}

void CParamKnobMouseControl::LeftDoubleClick(GUI::IMouseEvent const& event)
{
  OpenFineEditDialog(m_dialog, m_control, m_widget, GUI::LightWidgetPointToScreen(event.GetPosition(), m_widget));
  GUI::CMouseTarget::LeftDoubleClick(event);
}

void CParamKnobMouseControl::RightDown(GUI::IMouseEvent const& event)
{
  m_control.Capture();
  m_control.ResetToDefault();
  GUI::CMouseTarget::RightDown(event);
}

void CParamKnobMouseControl::RightUp(GUI::IMouseEvent const& event)
{
  m_control.Release();
  GUI::CMouseTarget::RightUp(event);
}

void CParamKnobMouseControl::MouseDrag(GUI::IMouseEvent const& event)
{
  if (m_dragging)
  {
    m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
    bool const fine = m_control.IsFineMode();
    if (fine != m_fineAtLastEvent)
    {
      // Continue from where the knob is, without a jump.
      m_startPoint = m_lastPoint;
      m_startPosition = m_control.GetPosition();
    }
    float const factor = KnobFineFactor(m_control);
    Core::C2DPoint const p = event.GetPosition();
    if (m_pixelRange != 0.0f)
    {
      // Screen y grows downward, so the vertical case subtracts the other way round: 30 pixels up
      // with a range of 60 add 0.5, or 0.05 at a fine ratio of 10.
      int const pixels = m_horizontal ? p.x - m_startPoint.x : m_startPoint.y - p.y;
      m_control.SetPosition(m_startPosition + static_cast<float>(pixels) * factor / m_pixelRange);
    }
    m_fineAtLastEvent = fine;
    m_lastPoint = p;
  }
  GUI::CMouseTarget::MouseMove(event);
}

void CParamKnobMouseControl::MouseWheel(GUI::IMouseWheelEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  float const step = static_cast<float>(event.GetDelta()) * KnobUnitStep(m_control, m_pixelRange);
  m_control.Capture();
  m_control.SetPosition(m_control.GetPosition() + step);
  m_control.Release();
  // Shift counts for this one wheel event, so fine mode is not left on after it.
  m_control.SetFineMode(false);
  GUI::CMouseTarget::MouseWheel(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
