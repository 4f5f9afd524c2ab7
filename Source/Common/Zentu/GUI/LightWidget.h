#pragma once
// The base of every windowless widget: a node of a tree hosted by a native widget. It owns its
// children (list order is drawing order, the first at the bottom), keeps its state, turns
// every change into an invalidation that travels up to the host (clipped to each parent and
// trimmed by opaque siblings above), draws itself and its subtree through its tree drawer and
// receives input through its embedded targets. Its size is its graphics object's size: each
// concrete widget supplies GetGraphics. Window thread only; nothing locks.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/Core/Value.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/LightWidgetTargets.h"

#include <list>
#include <memory>
#include <unordered_map>

namespace Zentu {
namespace Graphics {
class CDIBBitmap;
}

namespace GUI {

class CLightWidget;

// Draws a light widget and its subtree; a buffered or translucent widget goes through a
// cached 32-bit bitmap, redrawn only after an invalidation of the widget or a descendant.
class CRecursiveGraphics : public virtual Graphics::I2DGraphics
{
public:
  explicit CRecursiveGraphics(CLightWidget& owner);
  ~CRecursiveGraphics() override;
  CRecursiveGraphics(CRecursiveGraphics const&) = delete;
  CRecursiveGraphics& operator=(CRecursiveGraphics const&) = delete;

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  // The owner's graphics, then the children bottom to top.
  bool HitTest(Core::C2DPoint const& point) const override;
  Core::C2DPoint GetSize() const override;
  Core::IEventProvider& GetSizeEvent() override;
  void SetSize(Core::C2DPoint const& size) override;
  InvalidateEvent& GetInvalidateEvent() override { return m_invalidateEvent; }
  bool IsTransparent() const override;

  void SetBuffered(bool buffered);
  bool IsBuffered() const { return m_buffered; }

private:
  void OnOwnerInvalidated(Core::C2DRectangle const& rectangle);
  void DrawTree(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const& region) const;

  CLightWidget& m_owner;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
  Core::TArgCommand<CRecursiveGraphics, Core::C2DRectangle const&> m_dirtyCommand;
  bool m_buffered = false;
  mutable std::unique_ptr<Graphics::CDIBBitmap> m_cache;
  mutable bool m_dirty = true;
};

class CLightWidget : public virtual ILightWidget
{
public:
  CLightWidget();
  // Deletes the owned children; the widget must already be out of its parent's list.
  ~CLightWidget() override;
  CLightWidget(CLightWidget const&) = delete;
  CLightWidget& operator=(CLightWidget const&) = delete;

  // Own operations.
  virtual Core::C2DPoint GetScreenPosition() const;
  // After every invalidation.
  virtual Core::IEventProvider& GetRedrawEvent() { return m_redrawEvent; }
  // After every invalidation, with the rectangle in widget coordinates.
  virtual Core::TIArgEventProvider<Core::C2DRectangle const&>& GetInvalidateEvent() { return m_invalidateEvent; }
  // Where the events go after the bookkeeping; skin widgets give their input objects.
  virtual IKeyboardTarget& GetUserKeyboardTarget() { return m_userKeyboardTarget; }
  virtual IMouseTarget& GetUserMouseTarget() { return m_userMouseTarget; }

  // IConstEnable, IEnable: the state follows; graphics that show it react to the state value.
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvent; }
  void Enable(bool enabled) override;

  // IConst2DSize, I2DSize: the graphics size.
  Core::C2DPoint GetSize() const override;
  Core::IEventProvider& GetSizeEvent() override { return m_sizeEvent; }
  void SetSize(Core::C2DPoint const& size) override;

  // IObject
  HWND GetOwnerWindowHandle() const override;
  void SetVisible(bool visible) override;
  bool IsVisible() const override { return m_visible; }
  bool IsShown() const override;
  Core::IEventProvider& GetVisibleEvent() override { return m_visibleEvent; }
  void SetPosition(Core::C2DPoint const& position) override;
  void MoveBy(Core::C2DPoint const& offset) override;
  Core::C2DPoint GetPosition() const override { return Core::C2DPoint(m_x, m_y); }
  void BringToFront() override;
  bool IsTransparent() const override;
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusEvent() override { return m_focusEvent; }
  // Clamped to [0, 1]; NaN counts as opaque.
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return m_opacity; }
  Core::IEventProvider& GetOpacityEvent() override { return m_opacityEvent; }
  Core::TIArgEventProvider<IEvent const&>& GetMessageEvent() override { return m_messageEvent; }

  // IWidgetBase
  void SetAutoFocus(bool autoFocus) override;
  bool IsAutoFocus() const override { return m_mouseTarget.IsAutoFocus(); }
  bool IsMouseOver() const override { return m_mouseTarget.IsMouseOver(); }
  bool HitTest(Core::C2DPoint const& point) const override;
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return m_hoverEvent; }
  Core::IEventProvider& GetMouseOverEvent() override { return m_mouseOverEvent; }
  void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
  bool IsMouseSensitive() const override { return m_mouseSensitive; }
  void Invalidate(Core::C2DRectangle const& rectangle) override;
  void InvalidateAll() override;
  void SetCursor(ICursor const* cursor) override;
  ICursor const* GetCursor() const override { return m_cursor.get(); }
  Core::C2DPoint GetPositionInHost() const override;

  // ILightWidget
  IWidget* GetHostWidget() const override;
  IInputManager* GetInputManager() const override;
  void SetParent(ILightWidget* parent, bool owned) override;
  void AttachToHost(IWidget* host, IInputManager* inputManager) override;
  ILightWidget* GetParent() const override { return m_parent; }
  void AddChild(ILightWidget* child, bool owned) override;
  bool RemoveChild(ILightWidget* child) override;
  void RemoveAllChildren() override;
  Containers::IIterator<ILightWidget>* CreateChildIterator() override;
  Graphics::I2DGraphics const* GetConstGraphics() const override;
  Graphics::I2DGraphics& GetTreeDrawer() override { return m_treeDrawer; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keyboardTarget; }
  IMouseTarget& GetMouseTarget() override { return m_mouseTarget; }
  Core::TIConstValue<int>& GetStateValue() override { return m_state; }
  void SetBuffered(bool buffered) override { m_treeDrawer.SetBuffered(buffered); }
  bool IsBuffered() const override { return m_treeDrawer.IsBuffered(); }
  void SetHoverWheel(bool hoverWheel) override { m_hoverWheel = hoverWheel; }
  bool IsHoverWheel() const override { return m_hoverWheel; }

  // Bottom to top.
  template <class F>
  void ForEachChild(F const& call) const
  {
    for (Core::TOwnership<ILightWidget> const& child : m_children)
      call(*child.Get());
  }

  // Recomputes the state: disabled, else mouse over, else focus, else normal.
  void UpdateState();
  // Notifications of the embedded targets.
  void NotifyMouseOverChanged() { m_mouseOverEvent.Notify(); }
  void NotifyFocusChanged() { m_focusEvent.Notify(); }
  void NotifyMouseHover(Core::C2DPoint const& point) { m_hoverEvent.Notify(point); }
  void NotifyMessage(IEvent const& event) { m_messageEvent.Notify(event); }

protected:
  // Makes every invalidation and size change of the graphics repaint the widget; a concrete
  // widget calls it once its graphics exists and DisconnectFromGraphics before destroying it.
  void ConnectToGraphics();
  void DisconnectFromGraphics();

private:
  Core::C2DRectangle ChildArea(ILightWidget& child);
  void InvalidateChildArea(ILightWidget& child);
  Core::C2DRectangle TrimByOpaqueSiblingsAbove(ILightWidget const& child, Core::C2DRectangle area) const;

  using CChildList = std::list<Core::TOwnership<ILightWidget>>;

  CChildList m_children;
  // Each child's holder in m_children: adding, removing and finding the siblings above a child
  // take no scan over the others.
  std::unordered_map<ILightWidget const*, CChildList::iterator> m_childPlaces;
  bool m_visible = true;
  bool m_enabled = true;
  bool m_mouseSensitive = true;
  bool m_hoverWheel = false;
  int32_t m_x = 0;
  int32_t m_y = 0;
  float m_opacity = 1.0f;
  Core::TValue<int> m_state{IWidgetBase::eNormal};
  std::unique_ptr<ICursor> m_cursor;
  ILightWidget* m_parent = nullptr;
  IWidget* m_host = nullptr;
  IInputManager* m_inputManager = nullptr;
  Core::CEventProvider m_visibleEvent;
  Core::CEventProvider m_enableEvent;
  Core::CEventProvider m_positionEvent;
  Core::CEventProvider m_redrawEvent;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
  Core::CEventProvider m_sizeEvent;
  Core::CEventProvider m_mouseOverEvent;
  Core::CEventProvider m_focusEvent;
  Core::CEventProvider m_opacityEvent;
  Core::TArgEventProvider<Core::C2DPoint const&> m_hoverEvent;
  Core::TArgEventProvider<IEvent const&> m_messageEvent;
  CKeyboardTarget m_userKeyboardTarget;
  CMouseTarget m_userMouseTarget;
  CLightMouseTarget m_mouseTarget;
  CLightKeyboardTarget m_keyboardTarget;
  CRecursiveGraphics m_treeDrawer;
  Core::TArgCommand<IWidgetBase, Core::C2DRectangle const&> m_graphicsInvalidateCommand;
  Core::TCommand<CLightWidget> m_graphicsSizeCommand;
};

// The point in screen coordinates; unchanged without a host.
Core::C2DPoint LightWidgetPointToScreen(Core::C2DPoint const& point, ILightWidget const& widget);

} // namespace GUI
} // namespace Zentu
