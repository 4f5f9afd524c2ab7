#include "Zentu/DataModel/GUIWidgets/InvisibleActionButton.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction& action)
  : m_action(&action),
    m_pushedState(*this),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), *this, m_pushedState)
{
  ConnectToGraphics();
  OnActionConnected();
  SetAutoFocus(true);
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
  OnActionDisconnecting();
  RemoveAllChildren();
  DisconnectFromGraphics();
}

void CGUIInvisibleActionButton::SetAction(Objects::IConstAction& action)
{
  if (&action == m_action)
    return;
  OnActionDisconnecting();
  m_action = &action;
  OnActionConnected();
}

void CGUIInvisibleActionButton::OnActionConnected()
{
  m_userControl.SetAction(m_action);
  m_action->GetEnableEvents().AddListener(m_enableCommand);
  OnActionEnableChanged();
}

void CGUIInvisibleActionButton::OnActionDisconnecting()
{
  m_action->GetEnableEvents().RemoveListener(&m_enableCommand);
}

void CGUIInvisibleActionButton::OnActionEnableChanged()
{
  Enable(m_action->IsEnabled());
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
