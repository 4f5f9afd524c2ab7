/*
 * Turns mouse and key events into Capture, set and Release calls on a parameter control. The left
 * button and the push keys meet in SetPushed, which acts only when the pushed flag changes, so its
 * captures and releases alternate. The right button and Alt + click reset the parameter without
 * touching that flag. A press interrupted by leaving is remembered in m_pushedAtLeave until the
 * mouse enters again or the button is released.
 */
#include "Zentu/DataModel/GUIWidgets/ButtonUserControl.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/GUI/LightWidgetInterface.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

using GUI::IKeyEvent;

// The range test depends on the order of EKey: a key inserted between eUp and ePageDown would
// become a push key.
bool IsPushKey(IKeyEvent const& event)
{
  IKeyEvent::EKey const key = event.GetKey();
  return key == IKeyEvent::eReturn || (key >= IKeyEvent::eUp && key <= IKeyEvent::ePageDown);
}

namespace {

bool IsResetKey(IKeyEvent const& event)
{
  return event.GetKey() == IKeyEvent::eCharacter && event.GetCharacter() == 'd';
}

} // namespace

CButtonUserControl::CButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard,
                                       GUI::ILightWidget& widget, Controls::IParamControl& control,
                                       CPushableWidgetState& state)
  : GUI::CMouseTarget(&nextMouse),
    GUI::CKeyboardTarget(&nextKeyboard),
    m_widget(widget),
    m_control(control),
    m_state(state)
{
}

CButtonUserControl::~CButtonUserControl() = default;

// The flag, not the shown state: a button disabled while held must still end its gesture.
bool CButtonUserControl::IsPushed() const
{
  return m_state.IsPushed();
}

// Rounds the current position to an index and sets the next one. With 5 positions, 0.5 gives 0.5 *
// 4 + 0.5 = 2.5, index 2, so the new position is 3 / 4 = 0.75. With looping off, the last position
// stays.
void CButtonUserControl::Advance()
{
  int const n = static_cast<int>(m_control.GetVisiblePositionsCount());
  if (n <= 1)
    return;
  int const last = n - 1;
  int const index = static_cast<int>(m_control.GetPosition() * static_cast<float>(last) + 0.5f);
  if (index < last)
    m_control.SetPosition(static_cast<float>(index + 1) / static_cast<float>(last));
  else if (m_loop)
    m_control.SetPosition(0.0f);
}

void CButtonUserControl::SetPushed(bool push, bool advance)
{
  if (push == IsPushed())
    return;
  if (push)
    m_control.Capture();
  else
  {
    // The step comes before Release so that it belongs to the gesture the press began.
    if (advance)
      Advance();
    m_control.Release();
  }
  m_state.SetPushed(push);
}

void CButtonUserControl::LeftDown(GUI::IMouseEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  if (event.IsKeyDown(GUI::eKeyAlt))
  {
    // A whole gesture at once; as the flag is not set here, the LeftUp that follows has no press
    // of this click to end and takes no step.
    m_control.Capture();
    m_control.ResetToDefault();
    m_control.Release();
  }
  else
    SetPushed(true, false);
  GUI::CMouseTarget::LeftDown(event);
}

void CButtonUserControl::LeftUp(GUI::IMouseEvent const& event)
{
  m_control.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  SetPushed(false, m_widget.IsMouseOver());
  // A release outside the button must forget the interrupted press, or the next MouseEnter would
  // push the button with nothing held.
  m_pushedAtLeave = false;
  GUI::CMouseTarget::LeftUp(event);
}

void CButtonUserControl::LeftDoubleClick(GUI::IMouseEvent const& event)
{
  // The second press of a double click is a click of its own.
  LeftDown(event);
  LeftUp(event);
  GUI::CMouseTarget::LeftDoubleClick(event);
}

void CButtonUserControl::RightDown(GUI::IMouseEvent const& event)
{
  m_control.Capture();
  m_control.ResetToDefault();
  GUI::CMouseTarget::RightDown(event);
}

void CButtonUserControl::RightUp(GUI::IMouseEvent const& event)
{
  m_control.Release();
  GUI::CMouseTarget::RightUp(event);
}

void CButtonUserControl::MouseEnter(GUI::IMouseEvent const& event)
{
  SetPushed(m_pushedAtLeave, false);
  GUI::CMouseTarget::MouseEnter(event);
}

void CButtonUserControl::MouseLeave(GUI::IMouseEvent const& event)
{
  // Read before SetPushed clears the flag.
  m_pushedAtLeave = IsPushed();
  SetPushed(false, false);
  GUI::CMouseTarget::MouseLeave(event);
}

void CButtonUserControl::KeyDown(IKeyEvent const& event)
{
  if (IsResetKey(event))
    m_control.ResetToDefault();
  else if (IsPushKey(event))
    SetPushed(true, false); // auto-repeat finds it pushed already
  GUI::CKeyboardTarget::KeyDown(event);
}

void CButtonUserControl::KeyUp(IKeyEvent const& event)
{
  // Steps wherever the mouse is, unlike LeftUp, but not when the press has already been ended by
  // leaving.
  if (IsPushKey(event))
    SetPushed(false, true);
  GUI::CKeyboardTarget::KeyUp(event);
}

bool CButtonUserControl::HandlesKey(IKeyEvent const& event)
{
  // Must name the same keys that KeyDown and KeyUp act on.
  return IsResetKey(event) || IsPushKey(event) || GUI::CKeyboardTarget::HandlesKey(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
