#pragma once

// The image knob: a film-strip frame picked from a writable parameter's position, turned by
// drags, the wheel and keys. Takes the focus on click. Window thread only; the parameter must
// outlive the knob.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobGraphics.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamKnob : public GUI::CLightWidget
{
public:
  explicit CGUIImageParamKnob(Controls::ICaptureParam& param);
  ~CGUIImageParamKnob() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseControl; }

  // Pixels of drag (and of keyboard steps when continuous) for the whole range.
  void SetPixelRange(int pixels);
  void SetHorizontalDrag(bool horizontal) { m_mouseControl.SetHorizontal(horizontal); }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CParamKnobGraphics& GetKnobGraphics() { return m_graphics; }
  CParamKnobMouseControl& GetMouseControl() { return m_mouseControl; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardControl; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  CParamKnobGraphics m_graphics;
  CParamKnobMouseControl m_mouseControl;
  CParamKnobKeyboardControl m_keyboardControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
