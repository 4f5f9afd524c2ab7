/*
 * One control is shared by the graphics, the mouse input and the keyboard input, so all three work
 * on the same parameter.
 */
#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamKnob::CGUIImageParamKnob(Controls::ICaptureParam& param)
  : m_control(param),
    m_state(*this),
    m_graphics(m_control, m_state),
    m_mouseControl(CLightWidget::GetUserMouseTarget(), *this, m_state, m_control),
    m_keyboardControl(CLightWidget::GetUserKeyboardTarget(), m_control, *this)
{
  ConnectToGraphics();
  SetAutoFocus(true);
  m_graphics.SetImagesCount(2);
}

CGUIImageParamKnob::~CGUIImageParamKnob()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
}

void CGUIImageParamKnob::SetPixelRange(int pixels)
{
  // Both inputs get the same range, so that drags and continuous key steps keep one scale.
  m_mouseControl.SetPixelRange(static_cast<float>(pixels));
  m_keyboardControl.SetPixelRange(static_cast<float>(pixels));
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
