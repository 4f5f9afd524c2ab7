#include "Zentu/DataModel/GUIWidgets/PushableWidgetState.h"

#include "Zentu/GUI/LightWidgetInterface.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CPushableWidgetState::CPushableWidgetState(GUI::ILightWidget& widget)
    : m_widget(widget), m_widgetStateCommand(this, &CPushableWidgetState::UpdateState)
{
    m_widget.GetStateValue().GetValueChangedEvents().AddListener(m_widgetStateCommand);
    UpdateState();
}

CPushableWidgetState::~CPushableWidgetState()
{
    m_widget.GetStateValue().GetValueChangedEvents().RemoveListener(&m_widgetStateCommand);
}

void CPushableWidgetState::UpdateState()
{
    // The widget's own state already ranks disabled, mouse over, focus and normal.
    int const widgetState = m_widget.GetStateValue().GetValue();
    if (widgetState != PushableWidget::eDisabled && m_pushed)
        m_value.SetValue(PushableWidget::ePushed);
    else
        m_value.SetValue(widgetState);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
