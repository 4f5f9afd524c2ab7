/*
 * Shows a read-only parameter through a viewer and a meter graphics that picks its image from the
 * widget's state. The graphics starts following state and position in its own constructor.
 */
#include "Zentu/DataModel/GUIWidgets/GUIImageParamLinearMeter.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamLinearMeterGraphics::CGUIImageParamLinearMeterGraphics(Controls::IParamViewer& viewer, StateSource& state)
  : CLinearMeterGraphicsBase(viewer, state)
{
  // Inside the base constructor a virtual call would not yet reach this class's GetStateIndex.
  FollowState();
  FollowPosition();
}

InactiveWidget::EStateValue CGUIImageParamLinearMeterGraphics::GetStateIndex(GUI::IWidgetBase::EWidgetState state) const
{
  return state == GUI::IWidgetBase::eDisabled ? InactiveWidget::eInactive : InactiveWidget::eActive;
}

CGUIImageParamLinearMeter::CGUIImageParamLinearMeter(Controls::IConstCaptureParam& param)
  : m_viewer(param), m_graphics(m_viewer, GetStateValue())
{
  SetMouseSensitive(false);
  ConnectToGraphics();
}

CGUIImageParamLinearMeter::~CGUIImageParamLinearMeter()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
