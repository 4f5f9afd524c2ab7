#pragma once
// The native widget that hosts one tree of light widgets: it owns the root, gives the tree its
// host and input manager, paints it through the root's tree drawer, answers the native hit test
// from the tree, and routes input to the light widget under the pointer, the one holding the
// light capture or the one holding the light focus. Window thread only.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/Widget.h"

namespace Zentu {
namespace GUI {

class CLightWidgetAdapter : public CWidget
{
public:
  // The root takes the adapter as its host; it is deleted with the adapter when owned.
  CLightWidgetAdapter(ILightWidget* root, bool owned);
  ~CLightWidgetAdapter() override;

  bool CreateNativeWindow(IWidget& parent) override;
  Graphics::I2DGraphics* GetGraphics() override;
  IMouseTarget& GetMouseTarget() override { return m_mouseTarget; }
  IKeyboardTarget& GetKeyboardTarget() override { return m_keyboardTarget; }
  // Only where a light widget takes the point; elsewhere clicks fall through.
  bool ClientHitTest(Core::C2DPoint const& point) override;
  ILightWidget& GetRootWidget() const { return *m_root.Get(); }
  IInputManager& GetInputManager() { return m_inputManager; }

  void SetMouseSensitive(bool sensitive) override;
  void SetCursor(ICursor const* cursor) override;
  // The hovered light widget's cursor.
  ICursor const* GetCursor() const override;
  void SetEnabled(bool enabled) override;

  // The light widget that takes input at the point (in the widget's coordinates): the topmost
  // shown child that holds it strictly inside, recursively, else the widget itself when it is
  // enabled, mouse sensitive and accepts the hit test.
  static ILightWidget* FindWidgetAt(ILightWidget& widget, Core::C2DPoint const& point);
  // Whether widget is root or lies below it; widget may be a stale pointer and is only compared.
  static bool Contains(ILightWidget& root, ILightWidget const* widget);

private:
  class CInputManager : public virtual IInputManager
  {
  public:
    explicit CInputManager(CLightWidgetAdapter& adapter) : m_adapter(adapter) {}
    void SetFocusedWidget(ILightWidget* widget) override;
    ILightWidget* GetFocusedWidget() const override { return m_focused; }
    void SetCapturedWidget(ILightWidget* widget) override { m_captured = widget; }
    ILightWidget* GetCapturedWidget() const override { return m_captured; }
    bool IsCapturedWidget(ILightWidget const* widget) const override
    {
      return widget != nullptr && widget == m_captured;
    }
    // The routers' view: a focused or captured widget that has left the tree (and may be deleted)
    // is forgotten without being told.
    ILightWidget* LiveFocused();
    ILightWidget* LiveCaptured();
    // The adapter window lost the keyboard focus (to a dialog, say): the light focus goes, and
    // comes back to the same widget, if still there, with the keyboard focus.
    void FocusLeft();
    ILightWidget* FocusCameBack();

  private:
    CLightWidgetAdapter& m_adapter;
    ILightWidget* m_focused = nullptr;
    ILightWidget* m_focusToRestore = nullptr;
    ILightWidget* m_captured = nullptr;
  };

  class CMouseRouter : public virtual IMouseTarget
  {
  public:
    CMouseRouter(ILightWidget& root, CInputManager& manager) : m_root(root), m_manager(manager) {}
    void LeftDown(IMouseEvent const& event) override { Press(event, &IMouseTarget::LeftDown); }
    void LeftUp(IMouseEvent const& event) override { Release(event, &IMouseTarget::LeftUp, &IMouseTarget::LeftClick); }
    void LeftClick(IMouseEvent const&) override {}
    void LeftDoubleClick(IMouseEvent const& event) override { DoubleClick(event, &IMouseTarget::LeftDoubleClick); }
    void RightDown(IMouseEvent const& event) override { Press(event, &IMouseTarget::RightDown); }
    void RightUp(IMouseEvent const& event) override
    {
      Release(event, &IMouseTarget::RightUp, &IMouseTarget::RightClick);
    }
    void RightClick(IMouseEvent const&) override {}
    void RightDoubleClick(IMouseEvent const& event) override { DoubleClick(event, &IMouseTarget::RightDoubleClick); }
    void MouseEnter(IMouseEvent const& event) override;
    void MouseMove(IMouseEvent const& event) override;
    void MouseHover(IMouseEvent const& event) override;
    void MouseLeave(IMouseEvent const& event) override;
    void MouseDrag(IMouseEvent const& event) override;
    void MouseWheel(IMouseWheelEvent const& event) override;

    ILightWidget* GetHovered() const { return m_hovered; }

  private:
    using Handler = void (IMouseTarget::*)(IMouseEvent const&);
    ILightWidget* Target(IMouseEvent const& event) const;
    void Press(IMouseEvent const& event, Handler handler);
    void Release(IMouseEvent const& event, Handler up, Handler click);
    void DoubleClick(IMouseEvent const& event, Handler handler);
    void ForgetRemovedHover();

    ILightWidget& m_root;
    CInputManager& m_manager;
    ILightWidget* m_hovered = nullptr;
  };

  class CKeyboardRouter : public virtual IKeyboardTarget
  {
  public:
    explicit CKeyboardRouter(CInputManager& manager) : m_manager(manager) {}
    void KeyDown(IKeyEvent const& event) override;
    void KeyUp(IKeyEvent const& event) override;
    void HotKey(IHotKeyEvent const& event) override;
    bool HandlesKey(IKeyEvent const& event) override;
    void FocusGained(IEvent const& event) override;
    void FocusLost(IEvent const& event) override;

  private:
    CInputManager& m_manager;
  };

  void FollowRootSize();
  void FollowRootEnable();

  Core::TOwnership<ILightWidget> m_root;
  CInputManager m_inputManager;
  CMouseRouter m_mouseTarget;
  CKeyboardRouter m_keyboardTarget;
  Core::TCommand<CLightWidgetAdapter> m_sizeFollow;
  Core::TCommand<CLightWidgetAdapter> m_enableFollow;
};

} // namespace GUI
} // namespace Zentu
