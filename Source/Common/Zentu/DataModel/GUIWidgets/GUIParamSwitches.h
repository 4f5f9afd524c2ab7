#pragma once

// Click widgets of one writable parameter with a simple behaviour: momentary toggle switches
// (the parameter at its top position while held, drawn from state images or not drawn at all)
// and the invisible form of the image parameter button. All take the focus on click. Window
// thread only; the parameter must outlive the widget or be replaced through its control first.

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Zentu/DataModel/GUIWidgets/PushableImageGraphics.h"
#include "Zentu/DataModel/GUIWidgets/ToggleSwitchUserControl.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamToggleSwitch : public GUI::CLightWidget
{
public:
  explicit CGUIImageParamToggleSwitch(Controls::ICaptureParam& param);
  ~CGUIImageParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }
  CPushableImageWidgetGraphics& GetImageGraphics() { return m_graphics; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  CPushableImageWidgetGraphics m_graphics;
  CToggleSwitchUserControl m_userControl;
};

// Draws nothing: a click area of the size it is given.
class CGUIInvisibleParamToggleSwitch : public GUI::CLightWidget
{
public:
  explicit CGUIInvisibleParamToggleSwitch(Controls::ICaptureParam& param);
  ~CGUIInvisibleParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics;
  CToggleSwitchUserControl m_userControl;
};

// The image parameter button's stepping without drawing; loops by default.
class CGUIInvisibleParamButton : public GUI::CLightWidget
{
public:
  explicit CGUIInvisibleParamButton(Controls::ICaptureParam& param);
  ~CGUIInvisibleParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

  void SetLoop(bool loop) { m_userControl.SetLoop(loop); }
  bool IsPushed() const { return m_state.GetValue() == PushableWidget::ePushed; }

  Controls::CParamControl& GetControl() { return m_control; }
  CPushableWidgetState& GetPushableState() { return m_state; }

private:
  Controls::CParamControl m_control;
  CPushableWidgetState m_state;
  Graphics::C2DEmptyGraphics m_graphics;
  CButtonUserControl m_userControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
