#pragma once
// The input targets of light widgets: a forwarding keyboard target (the counterpart of
// CMouseTarget), and the targets every light widget embeds, which keep its state current and
// then hand the event to the widget's user targets.

#include "Zentu/GUI/EventTargets.h"

namespace Zentu {
namespace GUI {

class CLightWidget;

// Forwards to the inner target; without one it does nothing and handles no key.
class CKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CKeyboardTarget(IKeyboardTarget* inner = nullptr) : m_inner(inner) {}
  void SetInnerTarget(IKeyboardTarget* inner) { m_inner = inner; }
  IKeyboardTarget* GetInnerTarget() const { return m_inner; }

  void KeyDown(IKeyEvent const& event) override;
  void KeyUp(IKeyEvent const& event) override;
  void HotKey(IHotKeyEvent const& event) override;
  bool HandlesKey(IKeyEvent const& event) override;
  void FocusGained(IEvent const& event) override;
  void FocusLost(IEvent const& event) override;

private:
  IKeyboardTarget* m_inner;
};

// Mouse over, auto focus and focus on click, then the owner's user mouse target and its
// message event.
class CLightMouseTarget : public virtual IMouseTarget
{
public:
  explicit CLightMouseTarget(CLightWidget& owner) : m_owner(owner) {}

  void LeftDown(IMouseEvent const& event) override;
  void LeftUp(IMouseEvent const& event) override;
  void LeftClick(IMouseEvent const& event) override;
  void LeftDoubleClick(IMouseEvent const& event) override;
  void RightDown(IMouseEvent const& event) override;
  void RightUp(IMouseEvent const& event) override;
  void RightClick(IMouseEvent const& event) override;
  void RightDoubleClick(IMouseEvent const& event) override;
  void MouseEnter(IMouseEvent const& event) override;
  void MouseMove(IMouseEvent const& event) override;
  void MouseHover(IMouseEvent const& event) override;
  void MouseLeave(IMouseEvent const& event) override;
  void MouseDrag(IMouseEvent const& event) override;
  void MouseWheel(IMouseWheelEvent const& event) override;

  bool IsMouseOver() const { return m_mouseOver; }
  bool IsAutoFocus() const { return m_autoFocus; }
  void SetAutoFocus(bool autoFocus) { m_autoFocus = autoFocus; }

private:
  void SetMouseOver(bool over);
  void Forward(void (IMouseTarget::*handler)(IMouseEvent const&), IMouseEvent const& event);

  CLightWidget& m_owner;
  bool m_mouseOver = false;
  bool m_autoFocus = false;
};

// Focus changes update the owner's state first; every event then reaches the owner's user
// keyboard target and its message event.
class CLightKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CLightKeyboardTarget(CLightWidget& owner) : m_owner(owner) {}

  void KeyDown(IKeyEvent const& event) override;
  void KeyUp(IKeyEvent const& event) override;
  void HotKey(IHotKeyEvent const& event) override;
  bool HandlesKey(IKeyEvent const& event) override;
  void FocusGained(IEvent const& event) override;
  void FocusLost(IEvent const& event) override;

private:
  CLightWidget& m_owner;
};

} // namespace GUI
} // namespace Zentu
