/*
 * Feeds three parameter controls to separate mouse and keyboard inputs, and the x and y ones also
 * to the graphics. Size and margin events of the graphics run UpdateRanges, which gives both
 * inputs the same travel in pixels.
 */
#include "Zentu/DataModel/GUIWidgets/GUIImageParamJoystick.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIImageParamJoystick::CGUIImageParamJoystick(Controls::ICaptureParam& x, Controls::ICaptureParam& y,
                                               Controls::ICaptureParam& z)
  : m_x(x),
    m_y(y),
    m_z(z),
    m_state(*this),
    m_graphics(m_state, m_x, m_y),
    m_mouseControl(CLightWidget::GetUserMouseTarget(), *this, m_x, m_y, m_z),
    m_keyboardControl(CLightWidget::GetUserKeyboardTarget(), *this, m_x, m_y, m_z)
{
  m_graphics.GetSizeEvent().AddListener(m_rangeCommand);
  m_graphics.GetMarginsEvent().AddListener(m_rangeCommand);
  ConnectToGraphics();
  SetAutoFocus(true);
}

CGUIImageParamJoystick::~CGUIImageParamJoystick()
{
  RemoveAllChildren();
  DisconnectFromGraphics();
  // The command is declared last and so is destroyed first; left registered, it would dangle in
  // the graphics' events.
  m_graphics.GetMarginsEvent().RemoveListener(&m_rangeCommand);
  m_graphics.GetSizeEvent().RemoveListener(&m_rangeCommand);
}

void CGUIImageParamJoystick::DisableFineEdit()
{
  m_mouseControl.DisableFineEdit();
  m_keyboardControl.DisableFineEdit();
}

void CGUIImageParamJoystick::DisableZ()
{
  m_mouseControl.DisableZ();
  m_keyboardControl.DisableZ();
}

void CGUIImageParamJoystick::UpdateRanges()
{
  Core::C2DPoint const size = m_graphics.GetSize();
  // The margin is taken off at both ends: a width of 100 with a margin of 10 leaves 80 pixels of
  // travel.
  float const x = static_cast<float>(double(size.x) - 2.0 * double(m_graphics.GetMarginX()));
  float const y = static_cast<float>(double(size.y) - 2.0 * double(m_graphics.GetMarginY()));
  m_mouseControl.SetXPixelRange(x);
  m_mouseControl.SetYPixelRange(y);
  m_keyboardControl.SetXPixelRange(x);
  m_keyboardControl.SetYPixelRange(y);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
