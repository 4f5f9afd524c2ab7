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

class CGUIInvisibleActionButton : public CActionButtonWidget
{
public:
  explicit CGUIInvisibleActionButton(Objects::IConstAction& action);
  ~CGUIInvisibleActionButton() override;

  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }

private:
  Graphics::C2DEmptyGraphics m_graphics;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
