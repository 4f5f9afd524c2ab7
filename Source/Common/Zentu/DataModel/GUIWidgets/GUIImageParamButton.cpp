/*
 * Hands the control and state inherited from the push widget to both a strip graphics and an input
 * object, so that drawing and clicks work on one parameter.
 */
#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamButton::CGUIImageParamButton(Controls::ICaptureParam& param)
  : CParamPushWidget(param),
    m_graphics(m_control, m_state),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), *this, m_control, m_state)
{
  ConnectToGraphics();
}

CGUIImageParamButton::~CGUIImageParamButton()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
