#include "Zentu/DataModel/GUIWidgets/GUIParamSwitches.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamToggleSwitch::CGUIImageParamToggleSwitch(Controls::ICaptureParam& param)
  : m_control(param),
    m_state(*this),
    m_graphics(m_state),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), m_control, m_state)
{
  m_control.SetPositionsCount(2);
  SetAutoFocus(true);
  ConnectToGraphics();
}

CGUIImageParamToggleSwitch::~CGUIImageParamToggleSwitch()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

CGUIInvisibleParamToggleSwitch::CGUIInvisibleParamToggleSwitch(Controls::ICaptureParam& param)
  : m_control(param),
    m_state(*this),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), m_control, m_state)
{
  m_control.SetPositionsCount(2);
  SetAutoFocus(true);
  ConnectToGraphics();
}

CGUIInvisibleParamToggleSwitch::~CGUIInvisibleParamToggleSwitch()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

CGUIInvisibleParamButton::CGUIInvisibleParamButton(Controls::ICaptureParam& param)
  : m_control(param),
    m_state(*this),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), *this, m_control, m_state)
{
  SetAutoFocus(true);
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
