/*
 * Joins three parameter controls to one mouse and one keyboard object on a widget that draws
 * nothing itself. Settings are written to both input objects so that they stay in step, and ranges
 * are read back from the mouse object alone.
 */
#include "Zentu/DataModel/GUIWidgets/ParamScratchPad.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

int32_t RoundPixelRange(float pixels)
{
  // For ranges from zero up this is the nearest integer: 59.4 gives 59 and 59.5 gives 60.
  return Controls::TruncateToInt(pixels + 0.5f);
}

// The next targets are fetched with the CLightWidget qualifier, because a plain call would return
// this class's own input objects while they are still being built.
CParamScratchPad::CParamScratchPad(Controls::ICaptureParam& x, Controls::ICaptureParam& y, Controls::ICaptureParam& z)
  : m_x(x),
    m_y(y),
    m_z(z),
    m_mouseControl(CLightWidget::GetUserMouseTarget(), *this, m_x, m_y, m_z),
    m_keyboardControl(CLightWidget::GetUserKeyboardTarget(), *this, m_x, m_y, m_z)
{
  ConnectToGraphics();
  SetAutoFocus(true);
}

CParamScratchPad::~CParamScratchPad()
{
  // Done in the body, while m_graphics and the input objects still exist.
  RemoveAllChildren();
  DisconnectFromGraphics();
}

void CParamScratchPad::SetXPixelRange(int32_t pixels)
{
  m_mouseControl.SetXPixelRange(static_cast<float>(pixels));
  m_keyboardControl.SetXPixelRange(static_cast<float>(pixels));
}

void CParamScratchPad::SetYPixelRange(int32_t pixels)
{
  m_mouseControl.SetYPixelRange(static_cast<float>(pixels));
  m_keyboardControl.SetYPixelRange(static_cast<float>(pixels));
}

void CParamScratchPad::SetZPixelRange(int32_t pixels)
{
  m_mouseControl.SetZPixelRange(static_cast<float>(pixels));
  m_keyboardControl.SetZPixelRange(static_cast<float>(pixels));
}

int32_t CParamScratchPad::GetXPixelRange() const
{
  return RoundPixelRange(m_mouseControl.GetXPixelRange());
}

int32_t CParamScratchPad::GetYPixelRange() const
{
  return RoundPixelRange(m_mouseControl.GetYPixelRange());
}

int32_t CParamScratchPad::GetZPixelRange() const
{
  return RoundPixelRange(m_mouseControl.GetZPixelRange());
}

void CParamScratchPad::DisableFineEdit()
{
  m_mouseControl.DisableFineEdit();
  m_keyboardControl.DisableFineEdit();
}

void CParamScratchPad::DisableZ()
{
  m_mouseControl.DisableZ();
  m_keyboardControl.DisableZ();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
