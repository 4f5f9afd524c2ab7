#pragma once
// The face of a windowless widget: a node of a tree of light widgets hosted by a native widget.

#include "Zentu/Core/Value.h"
#include "Zentu/GUI/GUIObject.h"

namespace Zentu {
namespace GUI {

class ILightWidget : public virtual IWidgetBase
{
public:
  virtual IWidget* GetHostWidget() const = 0;
  virtual IInputManager* GetInputManager() const = 0;
  virtual void SetParent(ILightWidget* parent, bool owned) = 0;
  // Makes the widget the root of a tree hosted by the native widget.
  virtual void AttachToHost(IWidget* host, IInputManager* inputManager) = 0;
  virtual ILightWidget* GetParent() const = 0;
  virtual void AddChild(ILightWidget* child, bool owned) = 0;
  // Answers whether the child was owned; the child is never deleted here.
  virtual bool RemoveChild(ILightWidget* child) = 0;
  virtual void RemoveAllChildren() = 0;
  // Bottom to top; owned by the caller.
  virtual Containers::IIterator<ILightWidget>* CreateChildIterator() = 0;
  virtual Graphics::I2DGraphics const* GetConstGraphics() const = 0;
  virtual Graphics::I2DGraphics* GetGraphics() = 0;
  virtual Graphics::I2DGraphics& GetTreeDrawer() = 0;
  virtual IKeyboardTarget& GetKeyboardTarget() = 0;
  virtual IMouseTarget& GetMouseTarget() = 0;
  // EWidgetState.
  virtual Core::TIConstValue<int>& GetStateValue() = 0;
  virtual void SetBuffered(bool buffered) = 0;
  virtual bool IsBuffered() const = 0;
  // The wheel goes to the focused widget; a widget that takes it under the pointer (a graph
  // that zooms) gets it while the pointer is over it instead, whatever has the focus.
  virtual void SetHoverWheel(bool hoverWheel) = 0;
  virtual bool IsHoverWheel() const = 0;
};

} // namespace GUI
} // namespace Zentu
