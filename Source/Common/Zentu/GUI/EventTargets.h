/*
 * Supplies ready-made receivers that can be chained. A forwarding target stands in front and
 * passes on whatever a derived class does not override, while a native target ends the chain by
 * running the default procedure, whose answer lands in the native event. None of them owns what it
 * refers to, so the inner target, wrapped target or window procedure must outlive its use here.
 */
#pragma once
// Default input and life-cycle targets. The native ones give a message back to the window's
// default procedure; CMouseTarget and CWidgetEventsTarget forward to another target, so a class
// can override single handlers.

#include "Zentu/GUI/GUIObject.h"

namespace Zentu {
namespace GUI {

// Passes each mouse event unchanged to the inner target. An override that still wants the inner
// behaviour has to call the base method itself.
class CMouseTarget : public virtual IMouseTarget
{
public:
  explicit CMouseTarget(IMouseTarget* inner = nullptr) : m_inner(inner) {}

  // Takes effect with the next event; the previous target is neither told nor deleted. Null
  // silences all handlers that are not overridden.
  void SetInnerTarget(IMouseTarget* inner) { m_inner = inner; }
  IMouseTarget* GetInnerTarget() const { return m_inner; }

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

private:
  IMouseTarget* m_inner;
};

// Ends a mouse chain at the default procedure. Events that have a Windows message behind them go
// there, and the others are ignored.
class CNativeMouseTarget : public virtual IMouseTarget
{
public:
  explicit CNativeMouseTarget(IWindowProc& procedure) : m_procedure(procedure) {}

  void LeftDown(IMouseEvent const& event) override { Default(event); }
  void LeftUp(IMouseEvent const& event) override { Default(event); }
  // Windows has messages for button down, up and double click but none for a single click, so
  // there is no default action to run.
  void LeftClick(IMouseEvent const&) override {}
  void LeftDoubleClick(IMouseEvent const& event) override { Default(event); }
  void RightDown(IMouseEvent const& event) override { Default(event); }
  void RightUp(IMouseEvent const& event) override { Default(event); }
  void RightClick(IMouseEvent const&) override {}
  void RightDoubleClick(IMouseEvent const& event) override { Default(event); }
  // Windows sends no enter message, only WM_MOUSEMOVE and the requested hover and leave messages.
  void MouseEnter(IMouseEvent const&) override {}
  void MouseMove(IMouseEvent const& event) override { Default(event); }
  void MouseHover(IMouseEvent const& event) override { Default(event); }
  void MouseLeave(IMouseEvent const& event) override { Default(event); }
  // A drag has no message of its own either; an override is needed to react to it.
  void MouseDrag(IMouseEvent const&) override {}
  void MouseWheel(IMouseWheelEvent const& event) override { Default(event); }

private:
  void Default(IEvent const& event);

  IWindowProc& m_procedure;
};

// Leaves keys and focus changes to the default procedure, which also determines through HandlesKey
// which keys the control keeps.
class CNativeKeyboardTarget : public virtual IKeyboardTarget
{
public:
  explicit CNativeKeyboardTarget(IWindowProc& procedure) : m_procedure(procedure) {}

  void KeyDown(IKeyEvent const& event) override { Default(event); }
  void KeyUp(IKeyEvent const& event) override { Default(event); }
  void HotKey(IHotKeyEvent const& event) override { Default(event); }
  // Asks the control (WM_GETDLGCODE) whether it wants the key.
  bool HandlesKey(IKeyEvent const& event) override;
  void FocusGained(IEvent const& event) override { Default(event); }
  void FocusLost(IEvent const& event) override { Default(event); }

private:
  void Default(IEvent const& event);

  IWindowProc& m_procedure;
};

// Leaves destruction, size, move, enable and notify events to the default procedure, but answers
// creation itself and ignores commands.
class CNativeWidgetEventsHandler : public virtual IWidgetEventsTarget
{
public:
  explicit CNativeWidgetEventsHandler(IWindowProc& procedure) : m_procedure(procedure) {}

  // Accepts the creation without running the default procedure; a derived class overrides this to
  // refuse.
  bool OnCreate(IWindowCreateEvent const&) override { return true; }
  void OnDestroy(IEvent const& event) override { Default(event); }
  void OnCommand(IEvent const&) override {}
  void OnSize(ISizeEvent const& event) override { Default(event); }
  void OnMove(IPositionEvent const& event) override { Default(event); }
  void OnEnable(IEnableEvent const& event) override { Default(event); }
  void OnNotify(IEvent const& event) override { Default(event); }

private:
  void Default(IEvent const& event);

  IWindowProc& m_procedure;
};

// Wraps another life-cycle target so that a derived class can intercept single events. The wrapped
// target is fixed at construction and, unlike the inner mouse target, can be neither absent nor
// exchanged.
class CWidgetEventsTarget : public virtual IWidgetEventsTarget
{
public:
  explicit CWidgetEventsTarget(IWidgetEventsTarget& wrapped) : m_wrapped(wrapped) {}

  // The wrapped target's answer is returned, so it can still refuse the creation.
  bool OnCreate(IWindowCreateEvent const& event) override { return m_wrapped.OnCreate(event); }
  void OnDestroy(IEvent const& event) override { m_wrapped.OnDestroy(event); }
  void OnCommand(IEvent const& event) override { m_wrapped.OnCommand(event); }
  void OnSize(ISizeEvent const& event) override { m_wrapped.OnSize(event); }
  void OnMove(IPositionEvent const& event) override { m_wrapped.OnMove(event); }
  void OnEnable(IEnableEvent const& event) override { m_wrapped.OnEnable(event); }
  void OnNotify(IEvent const& event) override { m_wrapped.OnNotify(event); }

private:
  IWidgetEventsTarget& m_wrapped;
};

} // namespace GUI
} // namespace Zentu
