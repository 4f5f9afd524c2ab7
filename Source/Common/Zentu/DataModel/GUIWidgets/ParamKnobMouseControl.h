#pragma once

// Mouse input of knob-style widgets: a left drag moves the parameter by the pixel distance over
// the pixel range (Shift for fine steps, switchable in mid-drag without a jump), Alt + left
// click and a right click restore the default as one gesture, the wheel steps one position
// (or one pixel's worth when continuous), and a double click opens the fine-edit dialog at the
// pointer. Every event then goes on to the next target, drags as moves. Window thread only.

#include "Zentu/GUI/EventTargets.h"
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
class CPushableWidgetState;

// 1, or one over the fine ratio while the control is in fine mode.
float KnobFineFactor(Controls::IParamControl const& control);
// The position change of one step: one position of a discrete configuration, or the fine
// factor over the pixel range of a continuous one. 0 when there is nothing to step (a single
// position, or a pixel range of 0).
float KnobUnitStep(Controls::IParamControl const& control, float pixelRange);

class CParamKnobMouseControl : public GUI::CMouseTarget
{
public:
  // The widget places the fine-edit dialog; it, the state and the control must outlive this.
  CParamKnobMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget, CPushableWidgetState& state,
                         Controls::IParamControl& control);
  ~CParamKnobMouseControl() override;

  void SetPixelRange(float pixels) { m_pixelRange = pixels; }
  float GetPixelRange() const { return m_pixelRange; }
  void SetHorizontal(bool horizontal) { m_horizontal = horizontal; }
  bool IsHorizontal() const { return m_horizontal; }
  bool IsDragging() const { return m_dragging; }
  // The last dialog opened (its window may be closed already), or null.
  CGUISysParamFineEditDialog* GetFineEditDialog() const { return m_dialog.get(); }

  void LeftDown(GUI::IMouseEvent const& event) override;
  void LeftUp(GUI::IMouseEvent const& event) override;
  void LeftDoubleClick(GUI::IMouseEvent const& event) override;
  void RightDown(GUI::IMouseEvent const& event) override;
  void RightUp(GUI::IMouseEvent const& event) override;
  void MouseDrag(GUI::IMouseEvent const& event) override;
  void MouseWheel(GUI::IMouseWheelEvent const& event) override;

private:
  void SetPushed(bool pushed);

  GUI::ILightWidget& m_widget;
  Controls::IParamControl& m_control;
  CPushableWidgetState& m_state;
  bool m_dragging = false;
  bool m_fineAtLastEvent = false;
  Core::C2DPoint m_startPoint;
  Core::C2DPoint m_lastPoint;
  float m_startPosition = 0.0f;
  float m_pixelRange = 60.0f;
  bool m_horizontal = false;
  std::unique_ptr<CGUISysParamFineEditDialog> m_dialog;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
