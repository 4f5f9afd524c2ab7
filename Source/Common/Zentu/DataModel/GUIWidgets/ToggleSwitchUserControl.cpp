/*
 * Works as a momentary switch: the parameter is at 1 while the mouse button or a push key is held
 * and at 0 afterwards. All mouse and key handlers go through SetPressed, which pairs capture with
 * release and updates the pushed state, and then pass the event on.
 */
#include "Zentu/DataModel/GUIWidgets/ToggleSwitchUserControl.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CToggleSwitchUserControl::CToggleSwitchUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard,
                                                   Controls::IParamControl& control, CPushableWidgetState& state)
  : GUI::CMouseTarget(&nextMouse), GUI::CKeyboardTarget(&nextKeyboard), m_control(control), m_state(state)
{
}

CToggleSwitchUserControl::~CToggleSwitchUserControl() = default;

void CToggleSwitchUserControl::SetPressed(bool pressed)
{
  // Repeated presses or releases end here, so a held key captures the control only once.
  if (pressed == m_pressed)
    return;
  m_pressed = pressed;
  if (pressed)
  {
    m_control.Capture();
    m_control.SetPosition(1.0f);
  }
  else
  {
    // Set before the release, so that the return to 0 is still part of the captured gesture.
    m_control.SetPosition(0.0f);
    m_control.Release();
  }
  if (m_state.IsPushed() != pressed)
    m_state.SetPushed(pressed);
}

void CToggleSwitchUserControl::LeftDown(GUI::IMouseEvent const& event)
{
  SetPressed(true);
  GUI::CMouseTarget::LeftDown(event);
}

void CToggleSwitchUserControl::LeftUp(GUI::IMouseEvent const& event)
{
  SetPressed(false);
  // Forgets a press remembered by MouseLeave, so the next MouseEnter does not press again.
  m_pressedAtLeave = false;
  GUI::CMouseTarget::LeftUp(event);
}

void CToggleSwitchUserControl::LeftDoubleClick(GUI::IMouseEvent const& event)
{
  // The second press of a double click is a press and release of its own.
  LeftDown(event);
  LeftUp(event);
  GUI::CMouseTarget::LeftDoubleClick(event);
}

void CToggleSwitchUserControl::MouseEnter(GUI::IMouseEvent const& event)
{
  // Resumes a press that was interrupted when the pointer left.
  SetPressed(m_pressedAtLeave);
  GUI::CMouseTarget::MouseEnter(event);
}

void CToggleSwitchUserControl::MouseLeave(GUI::IMouseEvent const& event)
{
  // Must be stored first, because SetPressed(false) clears m_pressed.
  m_pressedAtLeave = m_pressed;
  SetPressed(false);
  GUI::CMouseTarget::MouseLeave(event);
}

void CToggleSwitchUserControl::KeyDown(GUI::IKeyEvent const& event)
{
  if (IsPushKey(event))
    SetPressed(true);
  GUI::CKeyboardTarget::KeyDown(event);
}

void CToggleSwitchUserControl::KeyUp(GUI::IKeyEvent const& event)
{
  if (IsPushKey(event))
    SetPressed(false);
  GUI::CKeyboardTarget::KeyUp(event);
}

bool CToggleSwitchUserControl::HandlesKey(GUI::IKeyEvent const& event)
{
  return IsPushKey(event) || GUI::CKeyboardTarget::HandlesKey(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
