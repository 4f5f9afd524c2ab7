/*
 * Builds and tears down three click widgets that differ in what they draw and in which user
 * control answers the mouse and keyboard. That control gets the light widget's own targets
 * together with the control and push state shared with the base. The graphics is connected only
 * once the members stand.
 */
#include "Zentu/DataModel/GUIWidgets/GUIParamSwitches.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Controls::ICaptureParam& param)
  : CParamPushWidget(param),
    m_graphics(m_state),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), m_control, m_state)
{
  // Two positions leave the switch just a bottom and a top to go between.
  m_control.SetPositionsCount(2);
  ConnectToGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
  // Done in the body, while the graphics and user control members still exist.
  RemoveAllChildren();
  DisconnectFromGraphics();
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Controls::ICaptureParam& param)
  : CParamPushWidget(param),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), m_control, m_state)
{
  m_control.SetPositionsCount(2);
  ConnectToGraphics();
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Controls::ICaptureParam& param)
  : CParamPushWidget(param),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), *this, m_control, m_state)
{
  ConnectToGraphics();
}

CGUIInvisibleParamButton::~CGUIInvisibleParamButton()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
