/*
 * Subclasses a window so that its messages run through the widget kept in the window's property,
 * and keeps visibility, enabling, timers and invalidation in step with it. BindWindow starts this.
 * A message then enters at SubclassWindowProc and goes on to HandleNativeEvent, where PreProcess
 * may stop it, DispatchNativeEvent passes it on and PostProcess raises the events. UnbindWindow
 * ends it, at WM_NCDESTROY or in the destructor. SetVisible and SetEnabled called off the window's
 * thread touch no state and queue themselves through m_invoker.
 */
#include "Zentu/GUI/WidgetBase.h"

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/GUI/Win32Events.h"
#include "Zentu/GUI/Win32Utilities.h"
#include "Zentu/GUI/WindowUtilities.h"

#include "Platform/Win32/Kernel32.h"

namespace Zentu {
namespace GUI {

namespace {

// Reflected notifications: 0xBC00 plus the message.
constexpr UINT kReflect = 0xBC00;

Core::C2DRectangle Offset(Core::C2DRectangle rect, Core::C2DPoint const& by)
{
  rect.x += by.x;
  rect.y += by.y;
  return rect;
}

// Zero and negative sizes both count, so an intersection that only touches an edge is dropped too.
bool IsEmpty(Core::C2DRectangle const& rect)
{
  return rect.width <= 0 || rect.height <= 0;
}

} // namespace

CWidgetBase::CWidgetBase() : m_timers(*this), m_drawer(*this), m_updateCommand(this, &CWidgetBase::RunUpdate)
{
  m_width = CW_USEDEFAULT;
  m_height = CW_USEDEFAULT;
  m_drawer.Connect();
}

CWidgetBase::~CWidgetBase()
{
  // Kept aside because UnbindWindow clears m_handle. Unbinding comes first so that the messages
  // sent by DestroyWindow go to the restored procedure and not into a half-destroyed widget.
  HWND const handle = m_handle;
  UnbindWindow();
  if (handle != nullptr && IsWindow(handle))
    DestroyWindow(handle);
  m_handle = nullptr;
}

IWidget* CWidgetBase::FromHandle(HWND window)
{
  return BaseFromHandle(window);
}

CWidgetBase* CWidgetBase::BaseFromHandle(HWND window)
{
  if (window == nullptr || !IsWindow(window))
    return nullptr;
  // BindWindow stores the pointer as a CWidgetBase*, so the cast back from void* has to name that
  // same type; another base could sit at a different address.
  return static_cast<CWidgetBase*>(GetWin32Property(window, kWidgetProperty));
}

LRESULT CALLBACK CWidgetBase::SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  CWidgetBase* const widget = BaseFromHandle(window);
  if (widget == nullptr)
    return DefWindowProcA(window, message, wParam, lParam);
  // The event lives on the stack, so its result can still be read if the widget deletes itself
  // while handling WM_NCDESTROY, as adapters do. The widget must not be touched after the call.
  CWin32NativeEvent event(window, message, wParam, lParam);
  widget->HandleNativeEvent(event);
  return event.GetResult();
}

void CWidgetBase::BindWindow(HWND window)
{
  auto const previous = reinterpret_cast<WNDPROC>(
      SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CWidgetBase::SubclassWindowProc)));
  // On a second bind of the same window the previous procedure is SubclassWindowProc itself;
  // storing it would make CallDefaultProc call back into the widget without end.
  if (previous != &CWidgetBase::SubclassWindowProc)
    m_previousProc = previous;
  SetWin32Property(window, kWidgetProperty, this);
  m_handle = window;
  m_invoker.SetWindow(window);
}

void CWidgetBase::UnbindWindow()
{
  if (m_handle != nullptr && IsWindow(m_handle))
  {
    // Without a saved procedure the window falls back to DefWindowProcA, so it is never left with
    // a null one.
    WNDPROC const restored = m_previousProc != nullptr ? m_previousProc : &DefWindowProcA;
    SetWindowLongA(m_handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(restored));
    RemoveWin32Property(m_handle, kWidgetProperty);
  }
  m_handle = nullptr;
  m_invoker.SetWindow(nullptr);
  DropPendingCalls(m_invoker);
}

void CWidgetBase::CallDefaultProc(INativeEvent& event)
{
  // An event for another window, or one that comes after UnbindWindow, gets result 0 and reaches
  // no procedure.
  if (m_handle == nullptr || event.GetWindowHandle() != m_handle)
  {
    event.SetResult(0);
    return;
  }
  WNDPROC const procedure = m_previousProc != nullptr ? m_previousProc : &DefWindowProcA;
  event.SetResult(CallWindowProcA(procedure, m_handle, event.GetMessage(), event.GetWParam(), event.GetLParam()));
}

void CWidgetBase::HandleNativeEvent(INativeEvent& event)
{
  Core::INotify* notify = nullptr;
  // PostProcess runs even when PreProcess stops the dispatch, so the message event is raised for
  // swallowed messages as well.
  if (PreProcess(event, notify))
    DispatchNativeEvent(event);
  PostProcess(event, notify);
}

void CWidgetBase::DispatchNativeEvent(INativeEvent& event)
{
  CallDefaultProc(event);
}

bool CWidgetBase::PreProcess(INativeEvent& event, Core::INotify*& notify)
{
  WPARAM const wParam = event.GetWParam();
  LPARAM const lParam = event.GetLParam();
  switch (event.GetMessage())
  {
  case WM_DESTROY:
    // From here on IsOffWindowThread finds no window and answers false. The pending flag is
    // cleared so that a later window can queue its own update.
    m_invoker.SetWindow(nullptr);
    m_updatePending = false;
    return true;
  case WM_SIZE: {
    Core::C2DPoint const size = GetSize();
    m_width = size.x;
    m_height = size.y;
    return true;
  }
  case WM_ENABLE: {
    bool const enabled = wParam == 1;
    // SetEnabled stores m_enabled before it touches the window, so a WM_ENABLE with the same value
    // raises no second event. A change made directly on the window is taken over here and reported
    // by PostProcess, after the dispatch.
    if (enabled != m_enabled)
    {
      m_enabled = enabled;
      notify = &m_enableEvent;
    }
    return true;
  }
  case WM_SETCURSOR:
    if (m_cursor == nullptr)
      return true;
    if (::GetCursor() != m_cursor->GetHandle())
      ::SetCursor(m_cursor->GetHandle());
    // Result 1 halts further cursor processing, and answering false skips the default procedure,
    // which would put the class cursor back.
    event.SetResult(1);
    return false;
  case WM_NOTIFY: {
    auto const* header = reinterpret_cast<NMHDR const*>(lParam);
    if (header != nullptr && header->hwndFrom != nullptr)
      event.SetResult(SendMessageA(header->hwndFrom, kReflect + WM_NOTIFY, wParam, lParam));
    return true;
  }
  case WM_COMMAND:
    if (lParam != 0)
      event.SetResult(SendMessageA(reinterpret_cast<HWND>(lParam), kReflect + WM_COMMAND, wParam, lParam));
    return true;
  case WM_CTLCOLOREDIT:
  case WM_CTLCOLORSTATIC: {
    HWND const control = reinterpret_cast<HWND>(lParam);
    // Only a framework widget other than this one gets the reflected message. Its answer is the
    // brush, so the dispatch is stopped before the default procedure can replace it.
    if (control == m_handle || FromHandle(control) == nullptr)
      return true;
    event.SetResult(SendMessageA(control, kReflect + event.GetMessage(), wParam, lParam));
    return false;
  }
  case WM_TIMER:
    m_timers.RunTimer(wParam);
    return true;
  case WM_MOUSEMOVE: {
    AutoFocus();
    // Tracking ends once a hover or leave message has been sent, so each move asks for it again.
    // The initial m_hoverTime of -1 turns into 0xFFFFFFFF, which is HOVER_DEFAULT.
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_HOVER | TME_LEAVE, m_handle, DWORD(m_hoverTime)};
    TrackMouseEvent(&track);
    return true;
  }
  case kInvokeMessage:
    // A widget whose GetThreadInvoker answers another invoker, as CWidgetAdapter does, lets the
    // message pass. The tag and RunQueuedCall must also agree before it is swallowed, so a foreign
    // message with the same number still reaches the window.
    if (&GetThreadInvoker() == &m_invoker && lParam == kInvokeTag &&
        RunQueuedCall(wParam, m_invoker))
    {
      event.SetResult(0);
      return false;
    }
    return true;
  default:
    return true;
  }
}

void CWidgetBase::PostProcess(INativeEvent& event, Core::INotify* notify)
{
  // Notified only now, so that listeners see the window after its own procedure has handled the
  // message.
  if (notify != nullptr)
    notify->Notify();
  switch (event.GetMessage())
  {
  case WM_CREATE:
    m_timers.RearmTimers();
    break;
  case WM_DESTROY:
    m_destroyEvent.Notify();
    break;
  case WM_SIZE:
    m_sizeEvent.Notify();
    break;
  case WM_SETFOCUS:
  case WM_KILLFOCUS:
    m_focusEvent.Notify();
    break;
  case WM_MOUSEHOVER: {
    CWin32NativeEvent const copy(event);
    m_hoverEvent.Notify(CWin32PositionEvent(copy).GetPosition());
    break;
  }
  default:
    break;
  }
  CWin32NativeEvent const copy(event);
  m_messageEvent.Notify(copy);
  // WM_NCDESTROY is the last message a window gets, so the binding lasts until the listeners above
  // have seen it.
  if (event.GetMessage() == WM_NCDESTROY)
    UnbindWindow();
}

void CWidgetBase::AutoFocus()
{
  // A child takes the focus only while its top-level window is active; otherwise moving the mouse
  // over it would activate a window in the background.
  if (m_autoFocus && (!IsChildWindow() || GetTopLevelWin32Window(m_handle) == GetActiveWindow()))
    SetFocus(true);
}

Core::ICommand* CWidgetBase::MakeBoolCommand(void (CWidgetBase::*member)(bool), bool value)
{
  using TCall = Core::TArgCommand<CWidgetBase, bool>;
  return new Core::TArgCommandWrapper<TCall>(TCall(this, member), value);
}

bool CWidgetBase::IsOffWindowThread() const
{
  // The invoker's window is the one value of the widget that other threads may read.
  HWND const window = m_invoker.GetWindow();
  // Without a window no thread is foreign, so the setters then change the state directly on the
  // calling thread.
  return window != nullptr && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId();
}

void CWidgetBase::SetVisible(bool visible)
{
  if (IsOffWindowThread())
  {
    // The widget's state belongs to its window's thread.
    m_invoker.InvokeAsync(MakeBoolCommand(&CWidgetBase::SetVisible, visible), true);
    return;
  }
  if (visible == m_visible)
    return;
  // The state and the event change at once, while the window follows when the queued ApplyVisible
  // runs. A listener may therefore still find the window in its old state.
  m_visible = visible;
  if (m_handle != nullptr)
    m_invoker.InvokeAsync(MakeBoolCommand(&CWidgetBase::ApplyVisible, visible), true);
  m_visibleEvent.Notify();
}

void CWidgetBase::ApplyVisible(bool visible)
{
  if (!visible)
    InvalidateAll();
  ShowWin32Window(m_handle, visible);
  if (visible)
    InvalidateAll();
}

void CWidgetBase::SetEnabled(bool enabled)
{
  if (IsOffWindowThread())
  {
    // Only queued: no synchronous send to another thread, no state touched from here.
    m_invoker.InvokeAsync(MakeBoolCommand(&CWidgetBase::SetEnabled, enabled), true);
    return;
  }
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  if (m_handle != nullptr)
  {
    m_invoker.InvokeAsync(MakeBoolCommand(&CWidgetBase::ApplyEnabled, enabled), true);
    ApplyEnabled(enabled);
  }
  m_enableEvent.Notify();
}

void CWidgetBase::ApplyEnabled(bool enabled)
{
  EnableWin32Window(m_handle, enabled);
  InvalidateAll();
}

void CWidgetBase::RunUpdate()
{
  // Cleared before UpdateWindow, which paints synchronously, so that an invalidation made during
  // that painting can queue another update.
  m_updatePending = false;
  if (m_handle != nullptr)
    UpdateWindow(m_handle);
}

void CWidgetBase::InvalidateRect(Core::C2DRectangle const& rectangle, bool includeOpaqueChildren)
{
  if (m_handle == nullptr)
    return;
  RECT const r{rectangle.x, rectangle.y, rectangle.x + rectangle.width, rectangle.y + rectangle.height};
  ::InvalidateRect(m_handle, &r, TRUE);
  // One queued update serves many invalidations. The flag takes InvokeAsync's answer, so a false
  // lets the next invalidation try again. The command is a member used over and over, hence false
  // where the heap-made commands pass true.
  if (m_updateAfterInvalidate && !m_updatePending)
    m_updatePending = m_invoker.InvokeAsync(&m_updateCommand, false);
  for (HWND child = GetWindow(m_handle, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
  {
    IWidget* const widget = WidgetFromHandle(child);
    if (widget == nullptr || !(includeOpaqueChildren || widget->IsTransparent()) || !widget->IsShown())
      continue;
    Core::C2DRectangle const area(widget->GetPositionInParent(), widget->GetSize());
    // The overlap goes down in the child's coordinates. For rectangle (10, 10, 50, 50) and a child
    // at (40, 20) of size 100 x 100 it is (40, 20, 20, 40), which the child gets as (0, 0, 20,
    // 40).
    Core::C2DRectangle const overlap = Core::C2DRectangle::Intersect(rectangle, area);
    if (!IsEmpty(overlap))
      widget->InvalidateRect(Offset(overlap, Core::C2DPoint(-area.x, -area.y)), includeOpaqueChildren);
  }
}

void CWidgetBase::Invalidate(Core::C2DRectangle const& rectangle)
{
  if (m_handle == nullptr || !IsShown())
    return;
  InvalidateRect(rectangle, false);
  Core::C2DPoint const origin = GetScreenPosition();
  IWidget* walk = this;
  // Climbs from this widget through its ancestors, since a transparent sibling above any of them
  // may show the changed area. It ends at a window without WS_CHILD or at a parent without a
  // widget property.
  while (walk != nullptr && HasWin32Style(walk->GetHandle(), WS_CHILD))
  {
    Core::C2DPoint const at = walk->GetScreenPosition();
    // Screen positions turn the rectangle into the coordinates of each level: with this widget at
    // (130, 80) and its parent at (100, 50), the point (5, 5) becomes (35, 35).
    InvalidateTransparentAbove(*walk, Offset(rectangle, Core::C2DPoint(origin.x - at.x, origin.y - at.y)));
    HWND const parent = GetParent(walk->GetHandle());
    walk = GetWin32Property(parent, kWidgetProperty) != nullptr ? FromHandle(parent) : nullptr;
  }
}

void CWidgetBase::InvalidateTransparentAbove(IWidget& widget, Core::C2DRectangle const& rectangle)
{
  InvalidateTransparentSiblingsAbove(rectangle, widget);
}

} // namespace GUI
} // namespace Zentu
