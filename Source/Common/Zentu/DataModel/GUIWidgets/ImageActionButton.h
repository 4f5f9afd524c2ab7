#pragma once

// A push button drawn from state images that runs an action when released over the button, or
// when Enter is released while it has the focus; its enabled state follows the action's. The
// action runs from the message loop after the input handler has returned, because it may rebuild
// the widget tree that holds the button. Window thread only; the action must outlive the button
// (or be moved off it first).

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/GUIWidgets/PushableImageGraphics.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"
#include "Zentu/GUI/DeferredCall.h"
#include "Zentu/GUI/EventTargets.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/LightWidgetTargets.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// Press-and-release logic shared by the buttons that run an action.
class CActionButtonUserControl : public GUI::CMouseTarget, public GUI::CKeyboardTarget
{
public:
  CActionButtonUserControl(GUI::IMouseTarget& nextMouse, GUI::IKeyboardTarget& nextKeyboard, GUI::ILightWidget& widget,
                           CPushableWidgetState& pushed);

  // The action to run; null runs nothing.
  void SetAction(Objects::IConstAction* action) { m_action = action; }

  void LeftDown(GUI::IMouseEvent const& event) override;
  void LeftUp(GUI::IMouseEvent const& event) override;
  void LeftDoubleClick(GUI::IMouseEvent const& event) override;
  void MouseEnter(GUI::IMouseEvent const& event) override;
  void MouseLeave(GUI::IMouseEvent const& event) override;
  void KeyDown(GUI::IKeyEvent const& event) override;
  void KeyUp(GUI::IKeyEvent const& event) override;
  bool HandlesKey(GUI::IKeyEvent const& event) override;

private:
  bool IsPushed() const { return m_pushed.IsPushed(); }
  void Push() { m_pushed.SetPushed(true); }
  void Unpush() { m_pushed.SetPushed(false); }
  void PressLeft();
  void ReleaseLeft();
  void ExecuteLater();

  GUI::IKeyboardTarget& m_nextKeyboard;
  GUI::ILightWidget& m_widget;
  bool m_leftWhilePushed = false;
  Objects::IConstAction* m_action = nullptr;
  CPushableWidgetState& m_pushed;
  GUI::CAliveToken m_alive = std::make_shared<int>(0);
};

// The part shared by the buttons that run an action: the press-and-release input, and an
// enabled state that follows the action's, also after the button is moved to another action.
class CActionButtonWidget : public GUI::CLightWidget
{
public:
  // Moves the button to another action: the enable subscription moves and the enabled state
  // is copied again.
  void SetAction(Objects::IConstAction& action);
  Objects::IConstAction& GetAction() const { return *m_action; }

  CPushableWidgetState const& GetPushedState() const { return m_pushedState; }
  CPushableWidgetState& GetPushedState() { return m_pushedState; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }

protected:
  // The derived constructor calls OnActionConnected once its graphics are connected.
  explicit CActionButtonWidget(Objects::IConstAction& action);
  ~CActionButtonWidget() override;

  void OnActionConnected();
  void OnActionDisconnecting();

private:
  void OnActionEnableChanged();

  Objects::IConstAction* m_action;
  CPushableWidgetState m_pushedState;
  CActionButtonUserControl m_userControl;
  Core::TCommand<CActionButtonWidget> m_enableCommand{this, &CActionButtonWidget::OnActionEnableChanged};
};

class CGUIImageActionButton : public CActionButtonWidget
{
public:
  explicit CGUIImageActionButton(Objects::IConstAction& action);
  ~CGUIImageActionButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  CPushableImageWidgetGraphics& GetImageGraphics() { return m_graphics; }

private:
  CPushableImageWidgetGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
