/*
 * Turns left-button and Enter input into a pushed state and, on release, into a deferred run of
 * the button's action. The mouse and key handlers update the pushed state shared with the
 * graphics, then pass the event on to the base target. The widget keeps its enabled state in step
 * with the action through a listener. A derived constructor connects its graphics before the
 * action, and its destructor undoes the two in reverse order.
 */
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"

#include "Zentu/GUI/GUIEvents.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Runs the action unless the button that posted it is gone by then.
class CDeferredExecute : public Core::ICommand
{
public:
  CDeferredExecute(GUI::CAliveWatch alive, Objects::IConstAction& action) : m_alive(std::move(alive)), m_action(action)
  {
  }
  void Execute() override
  {
    // The watch expires together with the control that owns the token, so a call still queued then
    // does not touch the action.
    if (!m_alive.expired())
      m_action.Execute();
  }

private:
  GUI::CAliveWatch m_alive;
  Objects::IConstAction& m_action;
};

bool IsEnter(GUI::IKeyEvent const& event)
{
  return event.GetKey() == GUI::IKeyEvent::eReturn;
}

} // namespace

CActionButtonUserControl::CActionButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard,
                                                   GUI::ILightWidget& widget, CPushableWidgetState& pushed)
  : GUI::CMouseTarget(&nextMouse),
    GUI::CKeyboardTarget(&nextKeyboard),
    m_nextKeyboard(nextKeyboard),
    m_widget(widget),
    m_pushed(pushed)
{
}

void CActionButtonUserControl::PressLeft()
{
  if (!IsPushed())
    Push();
}

void CActionButtonUserControl::ReleaseLeft()
{
  // Read before Unpush, so that nothing the state change sets off can alter the answer.
  bool const over = m_widget.IsMouseOver();
  if (IsPushed())
  {
    Unpush();
    if (over)
      ExecuteLater();
  }
  // Forgets a press that was dragged off the button, so that a later MouseEnter does not push it
  // again.
  m_leftWhilePushed = false;
}

void CActionButtonUserControl::ExecuteLater()
{
  if (m_action != nullptr)
    GUI::PostDeferredCall(new CDeferredExecute(m_alive, *m_action));
}

void CActionButtonUserControl::LeftDown(GUI::IMouseEvent const& event)
{
  PressLeft();
  GUI::CMouseTarget::LeftDown(event);
}

void CActionButtonUserControl::LeftUp(GUI::IMouseEvent const& event)
{
  ReleaseLeft();
  GUI::CMouseTarget::LeftUp(event);
}

void CActionButtonUserControl::LeftDoubleClick(GUI::IMouseEvent const& event)
{
  // Press and release happen at once, so the action is posted here; the LeftUp that follows finds
  // nothing pushed and posts no second run.
  PressLeft();
  ReleaseLeft();
  GUI::CMouseTarget::LeftDoubleClick(event);
}

void CActionButtonUserControl::MouseEnter(GUI::IMouseEvent const& event)
{
  // Restores a press that was dragged off and back: MouseLeave left the flag true and the button
  // unpushed, so they differ and it is pushed again.
  if (m_leftWhilePushed != IsPushed())
    m_pushed.SetPushed(m_leftWhilePushed);
  GUI::CMouseTarget::MouseEnter(event);
}

void CActionButtonUserControl::MouseLeave(GUI::IMouseEvent const& event)
{
  // Must be saved before Unpush clears the state it is read from.
  m_leftWhilePushed = IsPushed();
  if (IsPushed())
    Unpush();
  GUI::CMouseTarget::MouseLeave(event);
}

void CActionButtonUserControl::KeyDown(GUI::IKeyEvent const& event)
{
  // A held key repeats KeyDown; the check lets only the first one push.
  if (IsEnter(event) && !IsPushed())
    Push();
  GUI::CKeyboardTarget::KeyDown(event);
}

void CActionButtonUserControl::KeyUp(GUI::IKeyEvent const& event)
{
  // An Enter pressed elsewhere and released here finds nothing pushed and runs nothing.
  if (IsEnter(event) && IsPushed())
  {
    Unpush();
    ExecuteLater();
  }
  GUI::CKeyboardTarget::KeyUp(event);
}

bool CActionButtonUserControl::HandlesKey(GUI::IKeyEvent const& event)
{
  return IsEnter(event) || m_nextKeyboard.HandlesKey(event);
}

CActionButtonWidget::CActionButtonWidget(Objects::IConstAction& action)
  : m_action(&action),
    m_pushedState(*this),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), *this, m_pushedState)
{
}

CActionButtonWidget::~CActionButtonWidget() = default;

void CActionButtonWidget::SetAction(Objects::IConstAction& action)
{
  if (&action == m_action)
    return;
  // Must come before the assignment, because it removes the listener from the action m_action
  // still points to.
  OnActionDisconnecting();
  m_action = &action;
  OnActionConnected();
}

void CActionButtonWidget::OnActionConnected()
{
  m_userControl.SetAction(m_action);
  m_action->GetEnableEvents().AddListener(m_enableCommand);
  // The listener only hears of later changes, so the current state is copied once here.
  OnActionEnableChanged();
}

void CActionButtonWidget::OnActionDisconnecting()
{
  m_action->GetEnableEvents().RemoveListener(&m_enableCommand);
}

void CActionButtonWidget::OnActionEnableChanged()
{
  Enable(m_action->IsEnabled());
}

CGUIImageActionButton::CGUIImageActionButton(Objects::IConstAction& action)
  : CActionButtonWidget(action), m_graphics(GetPushedState())
{
  ConnectToGraphics();
  OnActionConnected();
  SetAutoFocus(true);
}

CGUIImageActionButton::~CGUIImageActionButton()
{
  OnActionDisconnecting();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
