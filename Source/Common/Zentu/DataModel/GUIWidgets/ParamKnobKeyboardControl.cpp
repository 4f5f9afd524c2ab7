#include "Zentu/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/GUI/LightWidget.h"

#include <cstring>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

using GUI::IKeyEvent;

namespace {

bool IsKnobCharacter(char c)
{
  return c != '\0' && std::strchr("+-DEde", c) != nullptr;
}

} // namespace

CParamKnobKeyboardControl::CParamKnobKeyboardControl(GUI::IKeyboardTarget& next, Controls::IParamControl& control,
                                                     GUI::ILightWidget& widget)
  : GUI::CKeyboardTarget(&next), m_control(control), m_widget(widget)
{
}

CParamKnobKeyboardControl::~CParamKnobKeyboardControl() = default;

void CParamKnobKeyboardControl::StepBy(float steps)
{
  m_control.Capture();
  m_keyGesture = true;
  m_control.SetPosition(m_control.GetPosition() + KnobUnitStep(m_control, m_pixelRange) * steps);
}

void CParamKnobKeyboardControl::EndKeyGesture()
{
  m_keyGesture = false;
  m_characterGesture = false;
  m_control.Release();
}

void CParamKnobKeyboardControl::KeyDown(IKeyEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  float const r = static_cast<float>(event.GetRepeatCount());
  float const sign = m_control.IsReversed() ? -1.0f : 1.0f;
  switch (event.GetKey())
  {
  case IKeyEvent::eUp:
  case IKeyEvent::eRight:
    StepBy(r);
    break;
  case IKeyEvent::eDown:
  case IKeyEvent::eLeft:
    StepBy(-r);
    break;
  case IKeyEvent::ePageUp:
    StepBy(r * m_control.GetPageFactor());
    break;
  case IKeyEvent::ePageDown:
    StepBy(-r * m_control.GetPageFactor());
    break;
  case IKeyEvent::eCharacter:
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
      // Most keyboards need Shift to type "+": it asks for no finer steps, so both keys step alike.
      m_control.SetFineMode(false);
      StepBy(event.GetCharacter() == '+' ? r * sign : -r * sign);
      m_characterGesture = true;
      break;
    case 'd':
    case 'D':
      m_control.ResetToDefault();
      break;
    case 'e':
    case 'E':
      OpenFineEditDialog(m_dialog, m_control, m_widget, GUI::LightWidgetPointToScreen(Core::C2DPoint(0, 0), m_widget));
      break;
    default:
      break;
    }
    break;
  default:
    break;
  }
  GUI::CKeyboardTarget::KeyDown(event);
}

void CParamKnobKeyboardControl::KeyUp(IKeyEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  // Only a gesture the keys began: letting Shift go in mid-drag leaves the drag's gesture alone.
  if (m_keyGesture && HandlesKey(event))
    EndKeyGesture();
  GUI::CKeyboardTarget::KeyUp(event);
}

void CParamKnobKeyboardControl::FocusLost(GUI::IEvent const& event)
{
  if (m_keyGesture)
    EndKeyGesture();
  GUI::CKeyboardTarget::FocusLost(event);
}

bool CParamKnobKeyboardControl::HandlesKey(IKeyEvent const& event)
{
  IKeyEvent::EKey const key = event.GetKey();
  if (key == IKeyEvent::eCharacter && IsKnobCharacter(event.GetCharacter()))
    return true;
  if (key == IKeyEvent::eShift || (key >= IKeyEvent::eUp && key <= IKeyEvent::ePageDown))
    return true;
  // A typed character's key goes up as a plain key, without its character: the window hands
  // that release on only when it is claimed here, and it ends the character's gesture.
  if (key != IKeyEvent::eCharacter && m_characterGesture)
    return true;
  return GUI::CKeyboardTarget::HandlesKey(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
