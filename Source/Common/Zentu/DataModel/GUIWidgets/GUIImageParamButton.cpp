#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamButton::CGUIImageParamButton(Controls::ICaptureParam& param)
  : m_control(param),
    m_state(*this),
    m_graphics(m_control, m_state),
    m_userControl(CLightWidget::GetUserMouseTarget(), CLightWidget::GetUserKeyboardTarget(), *this, m_control, m_state)
{
  SetAutoFocus(true);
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
