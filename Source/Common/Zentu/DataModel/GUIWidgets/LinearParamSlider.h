#pragma once

// The linear slider: a bar and a thumb bound to a writable parameter. A click on the bar
// outside the thumb jumps there, a drag moves the thumb with the pointer (one track length is
// the whole range), and the wheel, keys, right click and double click behave as on a knob.
// Window thread only; the parameter must outlive the slider or be replaced through Connect.

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/LinearMeterGraphics.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobKeyboardControl.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Four image states, one per widget state (disabled, normal, focus, mouse over).
class CSkinParamLinearSliderGraphics : public CLinearSliderGraphicsBase
{
public:
  CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer, StateSource& state);

  GUI::IWidgetBase::EWidgetState GetStateIndex(GUI::IWidgetBase::EWidgetState state) const override;
  // The bar's length along its axis less both margins: the thumb's course.
  int GetTrackLength() const;
};

class CParamSliderMouseTarget : public CParamKnobMouseControl
{
public:
  // The graphics must outlive the target.
  CParamSliderMouseTarget(GUI::IMouseTarget& next, GUI::ILightWidget& widget, CPushableWidgetState& state,
                          Controls::IParamControl& control, CSkinParamLinearSliderGraphics& graphics);

  void LeftDown(GUI::IMouseEvent const& event) override;

private:
  Controls::IParamControl& m_sliderControl;
  CSkinParamLinearSliderGraphics& m_graphics;
};

class CSkinLinearParamSlider : public GUI::CLightWidget
{
public:
  explicit CSkinLinearParamSlider(Controls::ICaptureParam& param);
  ~CSkinLinearParamSlider() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_keyboardTarget; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_mouseTarget; }
  // The pixel ranges become the track length.
  virtual void OnBarSizeChanged() { UpdatePixelRange(); }

  void SetHorizontal(bool horizontal);
  // Until the next change of the bar's size.
  void SetPixelRange(int pixels);
  void UpdatePixelRange();

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_pushed; }
  CSkinParamLinearSliderGraphics& GetSliderGraphics() { return m_graphics; }
  CParamSliderMouseTarget& GetMouseControl() { return m_mouseTarget; }
  CParamKnobKeyboardControl& GetKeyboardControl() { return m_keyboardTarget; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_pushed;
  CSkinParamLinearSliderGraphics m_graphics;
  CParamSliderMouseTarget m_mouseTarget;
  CParamKnobKeyboardControl m_keyboardTarget;
  Core::TCommand<CSkinLinearParamSlider> m_barSizeCommand;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
