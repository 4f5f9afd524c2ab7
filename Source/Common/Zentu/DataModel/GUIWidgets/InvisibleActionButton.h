#pragma once

// A click area that draws nothing and runs an action when clicked (released over it, or Enter
// released while it has the focus), laid over other skin graphics. It is enabled exactly while
// its action is, also after it is moved to another action. The action runs from the message
// loop after the input handler has returned. Window thread only; the action must outlive the
// button (or be moved off it first).

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/GUIWidgets/ImageActionButton.h"
#include "Zentu/DataModel/GUIWidgets/WidgetStates.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"
#include "Zentu/GUI/LightWidget.h"
#include "Zentu/Graphics/SimpleGraphics.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CGUIInvisibleActionButton : public GUI::CLightWidget
{
public:
  explicit CGUIInvisibleActionButton(Objects::IConstAction& action);
  ~CGUIInvisibleActionButton() override;

  // Moves the button to another action: the enable subscription moves and the enabled state
  // is copied again.
  void SetAction(Objects::IConstAction& action);
  Objects::IConstAction& GetAction() const { return *m_action; }

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  CPushableWidgetState const& GetPushedState() const { return m_pushedState; }
  GUI::IMouseTarget& GetUserMouseTarget() override { return m_userControl; }
  GUI::IKeyboardTarget& GetUserKeyboardTarget() override { return m_userControl; }

private:
  void OnActionConnected();
  void OnActionDisconnecting();
  void OnActionEnableChanged();

  Objects::IConstAction* m_action;
  CPushableWidgetState m_pushedState;
  Graphics::C2DEmptyGraphics m_graphics;
  CActionButtonUserControl m_userControl;
  Core::TCommand<CGUIInvisibleActionButton> m_enableCommand{this, &CGUIInvisibleActionButton::OnActionEnableChanged};
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
