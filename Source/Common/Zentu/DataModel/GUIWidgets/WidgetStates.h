#pragma once

// What the drawers of skin widgets show: a pushable widget's image state (disabled, normal,
// focus, mouse over, pushed) and an inactive widget's (inactive, active), both following the
// light widget's own state. Window thread only; the widget must outlive the state object.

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
  eMouseOver = 3,
  ePushed = 4
};
} // namespace PushableWidget

namespace InactiveWidget {
enum EStateValue
{
  eInactive = 0,
  eActive = 1
};
} // namespace InactiveWidget

// Disabled above everything, then pushed, then mouse over, then focus.
class CPushableWidgetState : public Core::TValue<PushableWidget::EStateValue>
{
public:
  explicit CPushableWidgetState(GUI::ILightWidget& widget);
  ~CPushableWidgetState() override;
  CPushableWidgetState(CPushableWidgetState const&) = delete;
  CPushableWidgetState& operator=(CPushableWidgetState const&) = delete;

  void Update();
  // Set and cleared by the widget's input objects.
  void SetPushed(bool pushed);
  bool IsPushed() const { return m_pushed; }

private:
  Core::TCommand<CPushableWidgetState> m_listener;
  GUI::ILightWidget& m_widget;
  bool m_pushed = false;
};

// Follows the widget's enable only: focus and hover never change it.
class CInactiveWidgetState : public Core::TValue<InactiveWidget::EStateValue>
{
public:
  explicit CInactiveWidgetState(GUI::ILightWidget& widget);
  ~CInactiveWidgetState() override;
  CInactiveWidgetState(CInactiveWidgetState const&) = delete;
  CInactiveWidgetState& operator=(CInactiveWidgetState const&) = delete;

  void Update();

private:
  Core::TCommand<CInactiveWidgetState> m_listener;
  GUI::ILightWidget& m_widget;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
