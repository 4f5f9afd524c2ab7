#pragma once

// The common part of the click widgets of one writable parameter (buttons and toggle switches,
// drawn or invisible): the parameter's control and the pushable state, and the focus taken on
// click. A widget adds its drawer and the input object that drives the two. Window thread only;
// the parameter must outlive the widget or be replaced through its control first.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CParamPushWidget : public GUI::CLightWidget
{
public:
  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  bool IsPushed() const { return m_state.GetValue() == PushableWidget::ePushed; }

protected:
  explicit CParamPushWidget(Controls::ICaptureParam& param) : m_control(param), m_state(*this) { SetAutoFocus(true); }
  ~CParamPushWidget() override = default;

  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
