#pragma once

// Keyboard input of knob-style widgets: arrows step by one position (or one pixel's worth),
// page keys by the page factor, "+" and "-" follow the reverse flag, "d" restores the default.
// A step captures the parameter until the key is released; Shift switches fine steps. Every
// event then goes on to the next target. Window thread only.

#include "Zentu/GUI/LightWidgetTargets.h"

namespace Zentu {
namespace DataModel {
namespace Controls {
class IParamControl;
}

namespace GUIWidgets {

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget
{
public:
  CParamKnobKeyboardControl(GUI::IKeyboardTarget& next, Controls::IParamControl& control);
  ~CParamKnobKeyboardControl() override;

  void SetPixelRange(float pixels) { m_pixelRange = pixels; }
  float GetPixelRange() const { return m_pixelRange; }

  void KeyDown(GUI::IKeyEvent const& event) override;
  void KeyUp(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;

private:
  void StepBy(float steps);

  Controls::IParamControl& m_control;
  float m_pixelRange = 60.0f;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
