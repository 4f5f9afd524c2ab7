#pragma once

// The image joystick: a handle image dragged over an area, its horizontal place showing and
// setting an x parameter and its vertical place a y parameter (up is higher); the wheel and
// "+" / "-" set a third, z parameter. The pad input objects do the work (ScratchPadControls.h);
// their pixel ranges follow the handle's travel so that the handle moves with the pointer one
// to one. Takes the focus when the pointer is over it. Window thread only; the parameters must
// outlive the joystick or be replaced through the controls' Connect first.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ImageJoystickGraphics.h"
#include "Zentu/DataModel/GUIWidgets/ScratchPadControls.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamJoystick : public GUI::CLightWidget
{
public:
  CGUIImageParamJoystick(Controls::ICaptureParam& x, Controls::ICaptureParam& y, Controls::ICaptureParam& z);
  ~CGUIImageParamJoystick() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }

  void DisableFineEdit();
  // Without a z parameter: the wheel, "+", "-" and the resets leave z alone.
  void DisableZ();

  Controls::CParamControl& GetXControl() { return m_x; }
  Controls::CParamControl& GetYControl() { return m_y; }
  Controls::CParamControl& GetZControl() { return m_z; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CImageJoystickGraphics& GetJoystickGraphics() { return m_graphics; }
  CScratchPadMouseControl& GetMouseControl() { return m_mouseControl; }
  CScratchPadKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
  void UpdateRanges();

  Controls::CParamControl m_x;
  Controls::CParamControl m_y;
  Controls::CParamControl m_z;
  CPushableWidgetState m_state;
  CImageJoystickGraphics m_graphics;
  CScratchPadMouseControl m_mouseControl;
  CScratchPadKeyboardControl m_keyboardControl;
  Core::TCommand<CGUIImageParamJoystick> m_rangeCommand{this, &CGUIImageParamJoystick::UpdateRanges};
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
