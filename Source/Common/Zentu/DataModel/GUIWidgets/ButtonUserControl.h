#pragma once

// Mouse and keyboard input of parameter push buttons: a complete click (press and release over
// the button), or the release of Enter, an arrow or a page key, steps the parameter to its next
// discrete position, wrapping to the first after the last while looping is on. Every press is
// one gesture; leaving the button while it is held ends the gesture and coming back before the
// release begins another. Alt + left click and a right click restore the default, "d" too.
// Every event then goes on to the next target. Window thread only; the widget, the control and
// the state must outlive the user control.

#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidgetTargets.h"

namespace Zentu {
namespace GUI {
class ILightWidget;
}

namespace DataModel {
namespace Controls {
class IParamControl;
}

namespace GUIWidgets {

class CPushableWidgetState;

class CButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  CButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard, GUI::ILightWidget& widget,
                     Controls::IParamControl& control, CPushableWidgetState& state);
  ~CButtonUserControl() override;

  void SetLoop(bool loop) { m_loop = loop; }
  bool IsLoop() const { return m_loop; }

  // Press or release; a release with advance steps the parameter. Nothing when unchanged.
  void SetPushed(bool push, bool advance);

  void LeftDown(GUI::IMouseEvent const& event) override;
  void LeftUp(GUI::IMouseEvent const& event) override;
  void LeftDoubleClick(GUI::IMouseEvent const& event) override;
  void RightDown(GUI::IMouseEvent const& event) override;
  void RightUp(GUI::IMouseEvent const& event) override;
  void MouseEnter(GUI::IMouseEvent const& event) override;
  void MouseLeave(GUI::IMouseEvent const& event) override;
  void KeyDown(GUI::IKeyEvent const& event) override;
  void KeyUp(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;

private:
  bool IsPushed() const;
  void Advance();

  GUI::ILightWidget& m_widget;
  Controls::IParamControl& m_control;
  CPushableWidgetState& m_state;
  bool m_pushedAtLeave = false;
  bool m_loop = true;
};

// Enter, the arrows and the page keys: the keys that press buttons and switches.
bool IsPushKey(GUI::IKeyEvent const& event);

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
