/*
 * Wires a button without visible graphics to its action; on destruction the action's listener goes
 * first, then the children, and the graphics last.
 */
#include "Zentu/DataModel/GUIWidgets/InvisibleActionButton.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CGUIInvisibleActionButton::CGUIInvisibleActionButton(Objects::IConstAction& action) : CActionButtonWidget(action)
{
  ConnectToGraphics();
  OnActionConnected();
  SetAutoFocus(true);
}

CGUIInvisibleActionButton::~CGUIInvisibleActionButton()
{
  OnActionDisconnecting();
  RemoveAllChildren();
  DisconnectFromGraphics();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
