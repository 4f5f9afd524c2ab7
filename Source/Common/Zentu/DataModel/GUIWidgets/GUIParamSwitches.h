#pragma once

// Click widgets of one writable parameter with a simple behaviour: momentary toggle switches
// (the parameter at its top position while held, drawn from state images or not drawn at all)
// and the invisible form of the image parameter button. All take the focus on click. Window
// thread only; the parameter must outlive the widget or be replaced through its control first.

#include "Zentu/DataModel/GUIWidgets/ButtonUserControl.h"
#include "Zentu/DataModel/GUIWidgets/ParamPushWidget.h"
#include "Zentu/DataModel/GUIWidgets/PushableImageGraphics.h"
#include "Zentu/DataModel/GUIWidgets/ToggleSwitchUserControl.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIImageParamToggleSwitch : public CParamPushWidget
{
public:
  explicit CGUIImageParamToggleSwitch(Controls::ICaptureParam& param);
  ~CGUIImageParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

  CPushableImageWidgetGraphics& GetImageGraphics() { return m_graphics; }

private:
  CPushableImageWidgetGraphics m_graphics;
  CToggleSwitchUserControl m_userControl;
};

// Draws nothing: a click area of the size it is given.
class CGUIInvisibleParamToggleSwitch : public CParamPushWidget
{
public:
  explicit CGUIInvisibleParamToggleSwitch(Controls::ICaptureParam& param);
  ~CGUIInvisibleParamToggleSwitch() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

private:
  Graphics::C2DEmptyGraphics m_graphics;
  CToggleSwitchUserControl m_userControl;
};

// The image parameter button's stepping without drawing; loops by default.
class CGUIInvisibleParamButton : public CParamPushWidget
{
public:
  explicit CGUIInvisibleParamButton(Controls::ICaptureParam& param);
  ~CGUIInvisibleParamButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }

  void SetLoop(bool loop) { m_userControl.SetLoop(loop); }

private:
  Graphics::C2DEmptyGraphics m_graphics;
  CButtonUserControl m_userControl;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
