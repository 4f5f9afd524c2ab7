#pragma once

// The state a pushable widget shows: the light widget's own state (disabled, normal, focus,
// mouse over) with a pushed flag above all but disabled. Window thread only; the widget must
// outlive the state.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Value.h"

namespace Zentu {
namespace GUI {
class ILightWidget;
}

namespace DataModel {
namespace GUIWidgets {

namespace PushableWidget {
enum EStateValue
{
    eDisabled = 0,
    eNormal = 1,
    eFocus = 2,
    eHover = 3,
    ePushed = 4,
};
constexpr int kStateCount = 5;
} // namespace PushableWidget

class CPushableWidgetState : public virtual Core::TIConstValue<int>
{
public:
    explicit CPushableWidgetState(GUI::ILightWidget& widget);
    ~CPushableWidgetState() override;
    CPushableWidgetState(CPushableWidgetState const&) = delete;
    CPushableWidgetState& operator=(CPushableWidgetState const&) = delete;

    int GetValue() const override { return m_value.GetValue(); }
    Core::IEventProvider& GetValueChangedEvents() override { return m_value.GetValueChangedEvents(); }

    bool IsPushed() const { return m_pushed; }
    // The shown state follows at the next UpdateState.
    void SetPushed(bool pushed) { m_pushed = pushed; }
    void UpdateState();

private:
    GUI::ILightWidget& m_widget;
    bool m_pushed = false;
    Core::TValue<int> m_value{PushableWidget::eNormal};
    Core::TCommand<CPushableWidgetState> m_widgetStateCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
