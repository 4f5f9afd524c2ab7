#pragma once

// Mouse and keyboard input of momentary switches: the parameter sits at its top position while
// the switch is held (left button, Enter, an arrow or a page key) and at its bottom position
// otherwise; each hold is one gesture. Leaving the switch while held lets it go; coming back
// before the button is released holds it again. Every event then goes on to the next target.
// Window thread only; the control and the state must outlive the user control.

#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidgetTargets.h"

namespace Zentu {
namespace DataModel {
namespace Controls {
class IParamControl;
}

namespace GUIWidgets {

class CPushableWidgetState;

class CToggleSwitchUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  CToggleSwitchUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard,
                           Controls::IParamControl& control, CPushableWidgetState& state);
  ~CToggleSwitchUserControl() override;

  // Nothing when unchanged.
  void SetPressed(bool pressed);
  bool IsPressed() const { return m_pressed; }

  void LeftDown(GUI::IMouseEvent const& event) override;
  void LeftUp(GUI::IMouseEvent const& event) override;
  void LeftDoubleClick(GUI::IMouseEvent const& event) override;
  void MouseEnter(GUI::IMouseEvent const& event) override;
  void MouseLeave(GUI::IMouseEvent const& event) override;
  void KeyDown(GUI::IKeyEvent const& event) override;
  void KeyUp(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;

private:
  Controls::IParamControl& m_control;
  CPushableWidgetState& m_state;
  bool m_pressed = false;
  bool m_pressedAtLeave = false;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
