#pragma once

// Keyboard input of knob-style widgets: arrows step by one position (or one pixel's worth),
// page keys by the page factor, "+" and "-" follow the reverse flag, "d" restores the default,
// "e" opens the fine-edit dialog at the widget's top-left corner.
// A step captures the parameter until the key is released, or until the focus goes (the key's
// release then reaches another widget); Shift switches fine steps. Every event then goes on to
// the next target. Window thread only.

#include "Zentu/GUI/LightWidgetTargets.h"

#include <memory>

namespace Zentu {
namespace DataModel {
namespace Controls {
class IParamControl;
}

namespace GUIWidgets {

class CGUISysParamFineEditDialog;

class CParamKnobKeyboardControl : public GUI::CKeyboardTarget
{
public:
  // The control and the widget must outlive this.
  CParamKnobKeyboardControl(GUI::IKeyboardTarget& next, Controls::IParamControl& control, GUI::ILightWidget& widget);
  ~CParamKnobKeyboardControl() override;

  void SetPixelRange(float pixels) { m_pixelRange = pixels; }
  float GetPixelRange() const { return m_pixelRange; }
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_dialog.get(); }

  void KeyDown(GUI::IKeyEvent const& event) override;
  void KeyUp(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;
  void FocusLost(GUI::IEvent const& event) override;

private:
  void StepBy(float steps);
  void EndKeyGesture();

  Controls::IParamControl& m_control;
  float m_pixelRange = 60.0f;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
  // A key step began the gesture now held.
  bool m_keyGesture = false;
  // '+' or '-' began it: the release of its key comes as a plain key, claimed until then.
  bool m_characterGesture = false;
  GUI::ILightWidget& m_widget;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
