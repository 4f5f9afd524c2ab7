#pragma once

// The input objects of XY(Z) pads (the scratch pad and the image joystick). The mouse: a left
// drag moves x with the horizontal and y with the upward pixel distance over each axis's pixel
// range (Shift for fine steps, switchable in mid-drag without a jump), the wheel steps z, and
// Alt + left click or a right click restore the three defaults. The keyboard: arrows step x and
// y, page keys page y, "+" and "-" step z, "d" restores the defaults. A pixel range of 0 switches
// that axis's continuous steps off. Every event then goes on to the next target (drags as moves).
// Window thread only; the controls and the widget must outlive the input objects.

#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidgetTargets.h"
#include "Zentu/Graphics/2DPoint.h"

#include <memory>

namespace Zentu {
namespace GUI {
class ILightWidget;
}

namespace DataModel {
namespace Controls {
class IParamControl;
}

namespace GUIWidgets {

class CGUISysParamFineEditDialog;

// What the mouse and the keyboard object of a pad share: its controls, each axis's pixel range,
// whether z and the fine-edit dialog are on, and the last dialog opened.
class CScratchPadAxes
{
public:
  static constexpr float kDefaultPixelRange = 40.0f;

  void SetXPixelRange(float pixels) { m_pixelRangeX = pixels; }
  void SetYPixelRange(float pixels) { m_pixelRangeY = pixels; }
  void SetZPixelRange(float pixels) { m_pixelRangeZ = pixels; }
  float GetXPixelRange() const { return m_pixelRangeX; }
  float GetYPixelRange() const { return m_pixelRangeY; }
  float GetZPixelRange() const { return m_pixelRangeZ; }
  void DisableFineEdit() { m_fineEditEnabled = false; }
  bool IsFineEditEnabled() const { return m_fineEditEnabled; }
  // The last fine-edit dialog opened (its window may be closed already), or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_dialog.get(); }
  // For a pad without a z parameter: steps and resets leave z alone and there is no dialog.
  void DisableZ();

protected:
  CScratchPadAxes(GUI::ILightWidget& widget, Controls::IParamControl& x, Controls::IParamControl& y,
                  Controls::IParamControl& z);
  ~CScratchPadAxes();

  GUI::ILightWidget& m_widget;
  Controls::IParamControl& m_x;
  Controls::IParamControl& m_y;
  Controls::IParamControl& m_z;
  bool m_zEnabled = true;
  float m_pixelRangeX = kDefaultPixelRange;
  float m_pixelRangeY = kDefaultPixelRange;
  float m_pixelRangeZ = kDefaultPixelRange;
  bool m_fineEditEnabled = true;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

class CScratchPadMouseControl : public GUI::CMouseTarget, public CScratchPadAxes
{
public:
  CScratchPadMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                          Controls::IParamControl& y, Controls::IParamControl& z);
  ~CScratchPadMouseControl() override;

  bool IsDragging() const { return m_dragging; }

  void LeftDown(GUI::IMouseEvent const& event) override;
  void LeftUp(GUI::IMouseEvent const& event) override;
  void LeftDoubleClick(GUI::IMouseEvent const& event) override;
  void RightDown(GUI::IMouseEvent const& event) override;
  void RightUp(GUI::IMouseEvent const& event) override;
  void MouseDrag(GUI::IMouseEvent const& event) override;
  void MouseWheel(GUI::IMouseWheelEvent const& event) override;

private:
  bool m_dragging = false;
  bool m_lastFine = false;
  Core::C2DPoint m_anchor;
  Core::C2DPoint m_last;
  float m_startX = 0.0f;
  float m_startY = 0.0f;
};

class CScratchPadKeyboardControl : public GUI::CKeyboardTarget, public CScratchPadAxes
{
public:
  CScratchPadKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget, Controls::IParamControl& x,
                             Controls::IParamControl& y, Controls::IParamControl& z);
  ~CScratchPadKeyboardControl() override;

  // One position of a discrete control, else the fine factor over the pixel range; 0 when
  // there is nothing to step.
  static float GetUnitStep(Controls::IParamControl const& control, float pixelRange);

  void KeyDown(GUI::IKeyEvent const& event) override;
  void KeyUp(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;

private:
  static void StepBy(Controls::IParamControl& control, float count, float pixelRange);
  static void PageBy(Controls::IParamControl& control, float count, float pixelRange);
  void SetFineMode(bool fine);
  void ResetAll();

  // "+" or "-" stepped z; the release of its key comes without the character.
  bool m_characterGesture = false;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
