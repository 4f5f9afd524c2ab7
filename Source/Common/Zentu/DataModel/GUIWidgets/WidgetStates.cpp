/*
 * Works out which state a skin drawer shows, from the state of a light widget. Each object listens
 * to the widget's state value; every notification runs Update, which reads the widget afresh and
 * stores the result through SetValue. The pushed flag comes in separately through SetPushed and is
 * weighed with the widget's own state in the same Update.
 */
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"

#include "Zentu/GUI/LightWidgetInterface.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget& widget)
  : m_listener(this, &CPushableWidgetState::Update), m_widget(widget)
{
  m_widget.GetStateValue().GetValueChangedEvents().AddListener(m_listener);
  // The listener hears only later changes, so the starting state is computed here.
  Update();
}

CPushableWidgetState::~CPushableWidgetState()
{
  m_widget.GetStateValue().GetValueChangedEvents().RemoveListener(&m_listener);
}

void CPushableWidgetState::Update()
{
  PushableWidget::EStateValue state = PushableWidget::eNormal;
  if (!m_widget.IsEnabled())
    state = PushableWidget::eDisabled;
  else if (m_pushed)
    state = PushableWidget::ePushed;
  else if (m_widget.IsMouseOver())
    state = PushableWidget::eMouseOver;
  else if (m_widget.HasFocus())
    state = PushableWidget::eFocus;
  SetValue(state);
}

void CPushableWidgetState::SetPushed(bool pushed)
{
  // Kept even while the widget is disabled, so ePushed appears on enabling unless the flag was
  // cleared meanwhile.
  m_pushed = pushed;
  Update();
}

CInactiveWidgetState::CInactiveWidgetState(GUI::ILightWidget& widget)
  : m_listener(this, &CInactiveWidgetState::Update), m_widget(widget)
{
  m_widget.GetStateValue().GetValueChangedEvents().AddListener(m_listener);
  Update();
}

CInactiveWidgetState::~CInactiveWidgetState()
{
  m_widget.GetStateValue().GetValueChangedEvents().RemoveListener(&m_listener);
}

void CInactiveWidgetState::Update()
{
  SetValue(m_widget.IsEnabled() ? InactiveWidget::eActive : InactiveWidget::eInactive);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
