/*
 * Delivers the input of one light widget to its owner's user targets and then to the owner's own
 * notifications. The light targets keep to one order: widget state where it changes, the user's
 * handler, NotifyMessage, and last the notices about hover or focus. A press also asks for the
 * focus, after the handler has run. CKeyboardTarget is a plain relay to an inner target that may
 * be absent.
 */
#include "Zentu/GUI/LightWidgetTargets.h"

#include "Zentu/GUI/LightWidget.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

namespace {

// The top-level window of a child window.
HWND TopLevel(HWND window)
{
  // The style is tested because GetParent returns the owner for a popup window; without the test
  // the climb would run on from a dialog to the window that owns it.
  while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
    window = GetParent(window);
  return window;
}

} // namespace

void CKeyboardTarget::KeyDown(IKeyEvent const& event)
{
  if (m_inner != nullptr)
    m_inner->KeyDown(event);
}

void CKeyboardTarget::KeyUp(IKeyEvent const& event)
{
  if (m_inner != nullptr)
    m_inner->KeyUp(event);
}

void CKeyboardTarget::HotKey(IHotKeyEvent const& event)
{
  if (m_inner != nullptr)
    m_inner->HotKey(event);
}

bool CKeyboardTarget::HandlesKey(IKeyEvent const& event)
{
  // With no inner target the key is reported as not handled.
  return m_inner != nullptr && m_inner->HandlesKey(event);
}

void CKeyboardTarget::FocusGained(IEvent const& event)
{
  if (m_inner != nullptr)
    m_inner->FocusGained(event);
}

void CKeyboardTarget::FocusLost(IEvent const& event)
{
  if (m_inner != nullptr)
    m_inner->FocusLost(event);
}

void CLightMouseTarget::SetMouseOver(bool over)
{
  m_mouseOver = over;
  m_owner.UpdateState();
}

// The member pointer is called through the interface, so the user's override runs. The wheel has
// another event type and repeats these two steps in MouseWheel.
void CLightMouseTarget::Forward(void (IMouseTarget::*handler)(IMouseEvent const&), IMouseEvent const& event)
{
  (m_owner.GetUserMouseTarget().*handler)(event);
  m_owner.NotifyMessage(event);
}

void CLightMouseTarget::LeftDown(IMouseEvent const& event)
{
  // Set here too, because the router can deliver a press with no enter before it.
  SetMouseOver(true);
  Forward(&IMouseTarget::LeftDown, event);
  m_owner.SetFocus(true);
}

void CLightMouseTarget::RightDown(IMouseEvent const& event)
{
  SetMouseOver(true);
  Forward(&IMouseTarget::RightDown, event);
  m_owner.SetFocus(true);
}

void CLightMouseTarget::MouseEnter(IMouseEvent const& event)
{
  SetMouseOver(true);
  Forward(&IMouseTarget::MouseEnter, event);
  m_owner.NotifyMouseOverChanged();
  // Hovering takes the focus only inside the active top-level window, so it does not pull it away
  // from another one. The null test is needed because with no owner window and no active window
  // both sides would be null and compare equal.
  if (m_autoFocus && TopLevel(m_owner.GetOwnerWindowHandle()) == GetActiveWindow() && GetActiveWindow() != nullptr)
    m_owner.SetFocus(true);
}

void CLightMouseTarget::MouseHover(IMouseEvent const& event)
{
  SetMouseOver(true);
  Forward(&IMouseTarget::MouseHover, event);
  m_owner.NotifyMouseHover(event.GetPosition());
}

void CLightMouseTarget::MouseLeave(IMouseEvent const& event)
{
  // Cleared first, so the user's handler already finds the pointer gone.
  SetMouseOver(false);
  Forward(&IMouseTarget::MouseLeave, event);
  m_owner.NotifyMouseOverChanged();
}

void CLightMouseTarget::LeftUp(IMouseEvent const& event)
{
  Forward(&IMouseTarget::LeftUp, event);
}

void CLightMouseTarget::LeftClick(IMouseEvent const& event)
{
  Forward(&IMouseTarget::LeftClick, event);
}

void CLightMouseTarget::LeftDoubleClick(IMouseEvent const& event)
{
  Forward(&IMouseTarget::LeftDoubleClick, event);
}

void CLightMouseTarget::RightUp(IMouseEvent const& event)
{
  Forward(&IMouseTarget::RightUp, event);
}

void CLightMouseTarget::RightClick(IMouseEvent const& event)
{
  Forward(&IMouseTarget::RightClick, event);
}

void CLightMouseTarget::RightDoubleClick(IMouseEvent const& event)
{
  Forward(&IMouseTarget::RightDoubleClick, event);
}

void CLightMouseTarget::MouseMove(IMouseEvent const& event)
{
  Forward(&IMouseTarget::MouseMove, event);
}

void CLightMouseTarget::MouseDrag(IMouseEvent const& event)
{
  Forward(&IMouseTarget::MouseDrag, event);
}

void CLightMouseTarget::MouseWheel(IMouseWheelEvent const& event)
{
  m_owner.GetUserMouseTarget().MouseWheel(event);
  m_owner.NotifyMessage(event);
}

void CLightKeyboardTarget::KeyDown(IKeyEvent const& event)
{
  m_owner.GetUserKeyboardTarget().KeyDown(event);
  m_owner.NotifyMessage(event);
}

void CLightKeyboardTarget::KeyUp(IKeyEvent const& event)
{
  m_owner.GetUserKeyboardTarget().KeyUp(event);
  m_owner.NotifyMessage(event);
}

void CLightKeyboardTarget::HotKey(IHotKeyEvent const& event)
{
  m_owner.GetUserKeyboardTarget().HotKey(event);
  m_owner.NotifyMessage(event);
}

bool CLightKeyboardTarget::HandlesKey(IKeyEvent const& event)
{
  // The answer is kept before the notification, which therefore runs for unhandled keys as well
  // and cannot alter the result.
  bool const handles = m_owner.GetUserKeyboardTarget().HandlesKey(event);
  m_owner.NotifyMessage(event);
  return handles;
}

void CLightKeyboardTarget::FocusGained(IEvent const& event)
{
  // SetFocusedWidget stores the new focus before it calls the targets, so the state can be
  // refreshed ahead of the user's handler.
  m_owner.UpdateState();
  m_owner.GetUserKeyboardTarget().FocusGained(event);
  m_owner.NotifyMessage(event);
  m_owner.NotifyFocusChanged();
}

void CLightKeyboardTarget::FocusLost(IEvent const& event)
{
  m_owner.UpdateState();
  m_owner.GetUserKeyboardTarget().FocusLost(event);
  m_owner.NotifyMessage(event);
  m_owner.NotifyFocusChanged();
}

} // namespace GUI
} // namespace Zentu
