/*
 * Creates top-level windows, routes their messages to a window object and keeps that object's
 * stored state in step with the native window. Creation passes the object through CreateWindowExA;
 * WM_CREATE binds it to the handle, and from then on the subclass procedure finds it by a window
 * property. A message passes through PreProcess, which may consume it, then DispatchNativeEvent,
 * then PostProcess, which notifies the listeners. WM_NCDESTROY unbinds the object and clears
 * m_handle, and that null handle is what ends RunModal and lets the object create a window again.
 * Setters called without a handle store values, several of which go into the next creation.
 */
#include "Zentu/GUI/Window.h"

#include "Zentu/GUI/Button.h"
#include "Zentu/GUI/DialogKeys.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/GUI/Win32Events.h"
#include "Zentu/GUI/Win32Utilities.h"
#include "Zentu/GUI/WindowClassManager.h"

#include <algorithm>

namespace Zentu {
namespace GUI {

namespace {

// WS_CLIPCHILDREN keeps the window's own painting, such as the background erase, from drawing over
// its child widgets.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN; // 0x02CF0000
constexpr UINT kZOrderFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOOWNERZORDER;

Core::C2DPoint SizeOf(Core::C2DRectangle const& rect)
{
  return Core::C2DPoint(rect.width, rect.height);
}

// CW_USEDEFAULT is a request to the system and not a length, so it must not enter size arithmetic.
int Unset(int value)
{
  return value == CW_USEDEFAULT ? 0 : value;
}

} // namespace

// CDefaultButtonManager

void CDefaultButtonManager::SetDefaultButton(IButton* button)
{
  if (button != nullptr)
  {
    // A registered button calls back here whenever its focus changes; without this test that would
    // add another listener every time.
    bool const known = std::any_of(m_registered.begin(), m_registered.end(),
                                   [button](CButtonFocusCommand const& c) { return &c.GetButton() == button; });
    if (!known)
    {
      // The focus event refers to the command inside the list. A std::list does not move its
      // elements when it grows, so that address stays good until Clear removes the listener.
      m_registered.emplace_back(*this, *button);
      // A button that is not an IObject has no focus event here; it becomes the default but cannot
      // do so again by focus.
      if (auto* object = dynamic_cast<IObject*>(button))
        object->GetFocusEvent().AddListener(m_registered.back());
    }
    // The old default is switched off before the new one is switched on. When both are the same
    // button, it therefore ends up switched on.
    if (m_default != nullptr)
      m_default->SetDefault(false);
    button->SetDefault(true);
  }
  m_default = button;
}

void CDefaultButtonManager::Clear()
{
  // The listeners are taken off before the list is emptied, because the focus events refer to the
  // commands stored in it.
  for (CButtonFocusCommand& command : m_registered)
    if (auto* object = dynamic_cast<IObject*>(&command.GetButton()))
      object->GetFocusEvent().RemoveListener(&command);
  m_registered.clear();
}

// CWindowRoot

CWindowRoot::CWindowRoot() : m_fitCommand(this, &CWindowRoot::FitToContent) {}

CWindowRoot::~CWindowRoot()
{
  m_buttons.Clear();
  // An owned content dies with its listeners; a borrowed one was removed by the owner.
  if (!m_content.IsOwned())
    m_content.Release();
  m_content.Reset();
}

Core::C2DPoint CWindowRoot::RequestedSize() const
{
  return Core::C2DPoint(Unset(m_width), Unset(m_height));
}

void CWindowRoot::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  // Stored before EnableWindow, which sends WM_ENABLE at once; PreProcess then finds no difference
  // and the event fires only once, from below.
  m_enabled = enabled;
  if (m_handle != nullptr)
    EnableWindow(m_handle, enabled ? TRUE : FALSE);
  m_enableEvent.Notify();
}

Core::C2DPoint CWindowRoot::GetSize() const
{
  if (m_handle == nullptr)
    return RequestedSize();
  // The native size is the truth while a window exists. It is written back to the members, so
  // after the window is gone they still hold the size last read, and CreateWithClass uses it for
  // the next window.
  Core::C2DPoint const size = SizeOf(GetWin32WindowScreenRect(m_handle));
  const_cast<CWindowRoot*>(this)->m_width = size.x;
  const_cast<CWindowRoot*>(this)->m_height = size.y;
  return size;
}

void CWindowRoot::SetSize(Core::C2DPoint const& size)
{
  m_width = size.x;
  m_height = size.y;
  // Compared with the real window, not the members, so that a size already in place causes no
  // further WM_SIZE.
  if (m_handle != nullptr && SizeOf(GetWin32WindowScreenRect(m_handle)) != size)
    SetWindowPos(m_handle, nullptr, 0, 0, size.x, size.y,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

HWND CWindowRoot::GetOwnerWindowHandle() const
{
  return m_handle != nullptr ? GetWindow(m_handle, GW_OWNER) : nullptr;
}

void CWindowRoot::SetVisible(bool visible)
{
  if (visible == m_visible)
    return;
  m_visible = visible;
  if (m_handle != nullptr)
    ShowWindow(m_handle, visible ? SW_SHOWNORMAL : SW_HIDE);
  m_visibleEvent.Notify();
}

bool CWindowRoot::IsShown() const
{
  // Unlike IsVisible, which returns the requested state, this asks the system what is true now.
  return m_handle != nullptr && IsWindowVisible(m_handle) == TRUE;
}

void CWindowRoot::SetPosition(Core::C2DPoint const& position)
{
  // Must be read before the members are set: GetPosition overwrites m_x and m_y with the window's
  // present place and would undo the new values.
  Core::C2DPoint const current = GetPosition();
  m_x = position.x;
  m_y = position.y;
  if (m_handle != nullptr && current != position)
  {
    Core::C2DPoint const size = SizeOf(GetWin32WindowScreenRect(m_handle));
    MoveWindow(m_handle, position.x, position.y, size.x, size.y, TRUE);
  }
}

Core::C2DPoint CWindowRoot::GetPosition() const
{
  if (m_handle != nullptr)
  {
    Core::C2DRectangle const rect = GetWin32WindowScreenRect(m_handle);
    m_x = rect.x;
    m_y = rect.y;
  }
  return Core::C2DPoint(m_x, m_y);
}

void CWindowRoot::MoveBy(Core::C2DPoint const& offset)
{
  if (m_handle != nullptr)
    MoveWin32WindowBy(m_handle, offset);
  else
  {
    // Without a window the offset adds up in the stored position, which CreateWithClass reads
    // through GetPosition.
    m_x += offset.x;
    m_y += offset.y;
  }
}

void CWindowRoot::BringToFront()
{
  if (m_handle != nullptr)
    SetWindowPos(m_handle, HWND_TOP, 0, 0, 0, 0, kZOrderFlags);
}

void CWindowRoot::SetTopMost(bool topMost)
{
  if (m_handle != nullptr && topMost)
    SetWindowPos(m_handle, HWND_TOPMOST, 0, 0, 0, 0, kZOrderFlags);
}

bool CWindowRoot::IsTransparent() const
{
  // The layered style is the one SetWin32WindowOpacity sets below full opacity.
  return m_handle != nullptr && HasWin32ExStyle(m_handle, WS_EX_LAYERED);
}

void CWindowRoot::SetFocus(bool focus)
{
  if (focus)
    ::SetFocus(m_handle);
  else if (HasFocus())
    ::SetFocus(nullptr);
}

bool CWindowRoot::HasFocus() const
{
  // Focus in a child control does not count as focus of the window.
  return m_handle != nullptr && m_handle == GetFocus();
}

void CWindowRoot::SetOpacity(float opacity)
{
  // Clamped before the comparison, so going from 1.0 to 1.5 is no change and raises no event.
  float const clamped = std::clamp(opacity, 0.0f, 1.0f);
  if (clamped == m_opacity)
    return;
  m_opacity = clamped;
  if (m_handle != nullptr)
    SetWin32WindowOpacity(m_handle, clamped);
  m_opacityEvent.Notify();
}

void CWindowRoot::Destroy()
{
  // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns. The second one unbinds the
  // object, so m_handle is already null afterwards.
  if (m_handle != nullptr)
    DestroyWindow(m_handle);
}

Core::C2DPoint CWindowRoot::GetClientSize() const
{
  return m_handle != nullptr ? GetWin32ClientSize(m_handle) : RequestedSize();
}

Core::C2DRectangle CWindowRoot::GetClientArea() const
{
  return GetWin32ClientArea(m_handle);
}

void CWindowRoot::SetTitle(char const* title)
{
  m_title = title != nullptr ? title : "";
  if (m_handle != nullptr)
    SetWindowTextA(m_handle, m_title.GetString());
}

Core::CCharString CWindowRoot::GetTitle() const
{
  // The stored title is refreshed on reading, so the last text read outlives the window.
  if (m_handle != nullptr)
    m_title = GetWin32WindowText(m_handle);
  return m_title;
}

IWidget* CWindowRoot::GetContentWidget() const
{
  return m_content.Get();
}

void CWindowRoot::SetContentWidget(IWidget* widget, bool owned)
{
  // Taken off first, while the old content is still held; replacing an owned content may end its
  // life.
  if (m_content.Get() != nullptr)
    m_content->GetSizeEvent().RemoveListener(&m_fitCommand);
  // Setting the same widget again, perhaps with a different ownership, first gives up the old
  // hold, so that replacing it cannot delete the widget being passed in.
  if (widget == m_content.Get())
    m_content.Release();
  m_content.Set(widget, owned);
  if (widget != nullptr)
    widget->GetSizeEvent().AddListener(m_fitCommand);
}

void CWindowRoot::FitToContent()
{
  IWidget* const content = GetContentWidget();
  if (content == nullptr || m_handle == nullptr)
    return;
  Core::C2DPoint const size = GetSize();
  Core::C2DPoint const contentSize = content->GetSize();
  Core::C2DPoint const client = GetWin32ClientSize(m_handle);
  // Outer size minus client size is the frame, which is added to the content size. A 216 by 139
  // window with a 200 by 100 client and a 300 by 150 content becomes 316 by 189.
  SetSize(Core::C2DPoint(size.x + contentSize.x - client.x, size.y + contentSize.y - client.y));
}

// CWindowBase

CWindowBase::CWindowBase() : m_timers(*this)
{
  // Leaves the choice of size to the system at creation, unless SetSize is called before.
  m_width = CW_USEDEFAULT;
  m_height = CW_USEDEFAULT;
}

CWindowBase::~CWindowBase()
{
  // Kept aside because UnbindWindow clears m_handle. Unbinding comes before DestroyWindow so that
  // the messages it sends no longer reach an object that is being destroyed.
  HWND const handle = m_handle;
  UnbindWindow();
  if (handle != nullptr && IsWindow(handle))
    DestroyWindow(handle);
}

IWindow* CWindowBase::FromHandle(HWND window)
{
  if (window == nullptr || !IsWindow(window))
    return nullptr;
  // The property is an untyped pointer, so the cast has to name the same type that BindWindow
  // stored. Another class of this hierarchy could have a different address.
  return static_cast<CWindowBase*>(GetWin32Property(window, kWindowProperty));
}

void CWindowBase::Queue(void (CWindowBase::*member)(bool), bool value)
{
  using TCall = Core::TArgCommand<CWindowBase, bool>;
  // The call comes back as kInvokeMessage on the window's own message road, where PreProcess runs
  // it.
  m_invoker.InvokeAsync(new Core::TArgCommandWrapper<TCall>(TCall(this, member), value), true);
}

void CWindowBase::ApplyVisible(bool visible)
{
  // Checked again here, since the call runs later than the check made when it was queued.
  if (m_handle != nullptr)
    ShowWindow(m_handle, visible ? SW_SHOWNORMAL : SW_HIDE);
}

void CWindowBase::ApplyEnabled(bool enabled)
{
  if (m_handle != nullptr)
    EnableWindow(m_handle, enabled ? TRUE : FALSE);
}

void CWindowBase::SetVisible(bool visible)
{
  if (visible == m_visible)
    return;
  // State and event change at once on the calling thread while ShowWindow waits in the queue, so
  // IsVisible can run ahead of IsShown for a while.
  m_visible = visible;
  if (m_handle != nullptr)
    Queue(&CWindowBase::ApplyVisible, visible);
  m_visibleEvent.Notify();
}

void CWindowBase::SetEnabled(bool enabled)
{
  if (enabled == m_enabled)
    return;
  m_enabled = enabled;
  if (m_handle != nullptr)
    Queue(&CWindowBase::ApplyEnabled, enabled);
  m_enableEvent.Notify();
}

void CWindowBase::SetContentWidget(IWidget* widget, bool owned)
{
  CWindowRoot::SetContentWidget(widget, owned);
  // Reparents the content's native window, which is possible only when both handles exist.
  if (widget != nullptr && m_handle != nullptr && widget->GetHandle() != nullptr)
    SetParent(widget->GetHandle(), m_handle);
}

IWidget* CWindowBase::GetContentWidget() const
{
  IWidget* const content = CWindowRoot::GetContentWidget();
  // With no content set, the widget found for the window's own handle stands in, so FitToContent
  // can follow that one too.
  return content != nullptr ? content : WidgetFromHandle(m_handle);
}

void CWindowBase::CallDefaultProc(INativeEvent& event)
{
  // An event of another window, or one that comes after unbinding, is answered with 0 and not
  // forwarded.
  if (m_handle == nullptr || event.GetWindowHandle() != m_handle)
  {
    event.SetResult(0);
    return;
  }
  // For windows made by CreateWithClass the previous procedure is CreationWindowProc, which passes
  // messages other than WM_CREATE to DefWindowProcA.
  event.SetResult(CallWindowProcA(m_previousProc != nullptr ? m_previousProc : DefWindowProcA, m_handle,
                                  event.GetMessage(), event.GetWParam(), event.GetLParam()));
}

LRESULT CALLBACK CWindowBase::CreationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto const* create = reinterpret_cast<CREATESTRUCTA const*>(lParam);
  // The message is tested first because lParam points to a CREATESTRUCTA only for WM_CREATE here.
  // Messages that arrive earlier find no bound object and get default handling.
  if (message != WM_CREATE || create == nullptr || create->lpCreateParams == nullptr)
    return DefWindowProcA(window, message, wParam, lParam);
  auto* const object = static_cast<CWindowBase*>(create->lpCreateParams);
  // Bound before the event is handled, so the creation handlers already see a valid handle, and
  // later messages go to SubclassWindowProc.
  object->BindWindow(window);
  CWin32NativeEvent event(window, message, wParam, lParam);
  object->HandleNativeEvent(event);
  return event.GetResult();
}

LRESULT CALLBACK CWindowBase::SubclassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto* const object =
      IsWindow(window) ? static_cast<CWindowBase*>(GetWin32Property(window, kWindowProperty)) : nullptr;
  // No object means the window has been unbound; its remaining messages still need default
  // handling.
  if (object == nullptr)
    return CallWindowProcA(DefWindowProcA, window, message, wParam, lParam);
  CWin32NativeEvent event(window, message, wParam, lParam);
  object->HandleNativeEvent(event);
  return event.GetResult();
}

void CWindowBase::BindWindow(HWND window)
{
  m_adapter = WidgetFromHandle(window);
  if (m_adapter != nullptr)
    m_adapter->GetSizeEvent().AddListener(FitCommand());
  auto const previous = reinterpret_cast<WNDPROC>(
      SetWindowLongA(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&CWindowBase::SubclassWindowProc)));
  SetWin32Property(window, kWindowProperty, static_cast<CWindowBase*>(this));
  m_handle = window;
  m_invoker.SetWindow(window);
  // On a second binding the procedure in place is already SubclassWindowProc. Storing it as the
  // previous one would make CallDefaultProc call back into this class without end.
  if (previous != &CWindowBase::SubclassWindowProc)
    m_previousProc = previous;
}

void CWindowBase::UnbindWindow()
{
  if (m_handle == nullptr)
    return;
  if (IWidget* adapter = WidgetFromHandle(m_handle))
    adapter->GetSizeEvent().RemoveListener(&FitCommand());
  m_adapter = nullptr;
  // Needs the handle, as does removing the property, so both come before m_handle is cleared.
  if (m_previousProc != nullptr)
    SetWindowLongA(m_handle, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
  RemoveWin32Property(m_handle, kWindowProperty);
  m_handle = nullptr;
  m_invoker.SetWindow(nullptr);
  // Queued calls hold a pointer to this object, so they must not outlast the binding.
  DropPendingCalls(m_invoker);
}

void CWindowBase::HandleNativeEvent(INativeEvent& event)
{
  Core::INotify* notify = nullptr;
  if (PreProcess(event, notify))
    DispatchNativeEvent(event);
  // Runs even when PreProcess consumed the event, so message listeners also learn of a Return or
  // Escape that was handled there.
  PostProcess(event, notify);
}

bool CWindowBase::PreProcess(INativeEvent& event, Core::INotify*& notify)
{
  WPARAM const wParam = event.GetWParam();
  switch (event.GetMessage())
  {
  case WM_MOVE:
  case WM_SIZE: {
    Core::C2DPoint const size = GetSize();
    m_width = size.x;
    m_height = size.y;
    return true;
  }
  case WM_ENABLE: {
    // A difference here means the change came from outside SetEnabled, such as a modal child
    // disabling its owner. The member is set now, but the listeners are told after dispatch.
    bool const enabled = wParam == 1;
    if (enabled != m_enabled)
    {
      m_enabled = enabled;
      notify = &m_enableEvent;
    }
    return true;
  }
  case WM_NCDESTROY:
    if (m_adapter != nullptr)
      m_adapter->GetSizeEvent().RemoveListener(&FitCommand());
    return true;
  case WM_KEYDOWN: {
    CWin32KeyEvent const key(event);
    // Return is consumed only when there is a default button; otherwise it goes on like other
    // keys.
    if (key.GetKey() == IKeyEvent::eReturn && Buttons().GetDefaultButton() != nullptr)
    {
      Buttons().GetDefaultButton()->Click();
      event.SetResult(0);
      return false;
    }
    if (key.GetKey() == IKeyEvent::eEscape && m_closeOnEscape)
    {
      // The window is gone when this returns, and the false result keeps the key from being
      // dispatched to it.
      Destroy();
      event.SetResult(0);
      return false;
    }
    return true;
  }
  case WM_TIMER:
    m_timers.RunTimer(wParam);
    return true;
  case kInvokeMessage:
    // The virtual getter may return a different invoker, in which case the message is not for this
    // queue. The tag in lParam tells queued calls from other messages with the same number; what
    // does not match is dispatched normally.
    if (&GetThreadInvoker() == &m_invoker && event.GetLParam() == kInvokeTag &&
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

void CWindowBase::PostProcess(INativeEvent& event, Core::INotify* notify)
{
  // Deferred to this point so that the event targets have handled the message before the listeners
  // hear of the change.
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
  default:
    break;
  }
  // Made after dispatch, so listeners get a copy of the event as it stands at the end and do not
  // touch the one whose result is returned.
  CWin32NativeEvent const copy(event);
  m_messageEvent.Notify(copy);
}

void CWindowBase::DispatchNativeEvent(INativeEvent& event)
{
  if (event.GetMessage() != WM_NCDESTROY)
  {
    CallDefaultProc(event);
    return;
  }
  // WM_NCDESTROY is the last message a window gets. It goes to the old procedure directly, because
  // CallDefaultProc refuses to forward once UnbindWindow has cleared m_handle.
  WNDPROC const previous = m_previousProc;
  UnbindWindow();
  event.SetResult(CallWindowProcA(previous != nullptr ? previous : DefWindowProcA, event.GetWindowHandle(),
                                  event.GetMessage(), event.GetWParam(), event.GetLParam()));
  // Cleared so that a later window of this object does not start with the procedure of the old
  // one.
  m_previousProc = nullptr;
}

// CWindow

CWindow::CWindow() : m_eventsHandler(*this), m_keyboardTarget(*this) {}

CWindow::~CWindow() = default;

bool CWindow::CreateInWindow(IWindow& owner)
{
  return CreateNativeWindow(owner.GetHandle());
}

bool CWindow::CreateInWidget(IWidget& owner)
{
  return CreateNativeWindow(owner.GetHandle());
}

bool CWindow::CreateInLightWidget(ILightWidget& owner)
{
  IWidget* const host = owner.GetHostWidget();
  if (host == nullptr)
    return false;
  // Done before creation, so that the light widget's place in its host goes into the stored
  // position the new window opens at.
  MoveBy(owner.GetPositionInHost());
  return CreateInWidget(*host);
}

bool CWindow::CreateDialog(HWND owner)
{
  return CreateWithClass(owner, "::_Zentu_GUI_DialogWindowClass64_", COLOR_BTNFACE, 0);
}

bool CWindow::CreateFrame(HWND owner, DWORD exStyle)
{
  return CreateWithClass(owner, "::_Zentu_GUI_FrameWindowClass_", COLOR_WINDOW, exStyle);
}

bool CWindow::CreateWithClass(HWND owner, char const* suffix, int background, DWORD exStyle)
{
  // One object holds one window. Destroy completes the unbinding before it returns, so the members
  // are ready for the new handle.
  if (m_handle != nullptr)
    Destroy();
  std::string const name = ModuleClassName(suffix);
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = &CWindowBase::CreationWindowProc;
  windowClass.hInstance = GetModuleInstance();
  windowClass.hbrBackground = GetSysColorBrush(background);
  windowClass.lpszClassName = name.c_str();
  CWin32WindowClassManager::GetInstance().Register(windowClass);

  DWORD style = kWindowStyle;
  // SetVisible and SetEnabled only store their state while there is no handle, so it is handed
  // over here as style bits.
  if (IsVisible())
    style |= WS_VISIBLE;
  if (!IsEnabled())
    style |= WS_DISABLED;
  Core::C2DPoint const position = GetPosition();
  CreateWindowExA(exStyle, name.c_str(), nullptr, style, position.x, position.y, m_width, m_height, owner, nullptr,
                  GetModuleInstance(), static_cast<CWindowBase*>(this));
  // BindWindow sets m_handle during WM_CREATE, inside the call above. If OnCreate refuses, the
  // system destroys the window and WM_NCDESTROY clears the handle again, so null covers that
  // failure too.
  if (m_handle == nullptr)
    return false;
  SetWindowTextA(m_handle, m_title.GetString());
  return true;
}

void CWindow::DispatchNativeEvent(INativeEvent& event)
{
  IWidgetEventsTarget& target = GetWidgetEventsTarget();
  IKeyboardTarget& keyboard = GetKeyboardTarget();
  switch (event.GetMessage())
  {
  case WM_CREATE:
    if (target.OnCreate(CWin32OpenEvent(event)))
    {
      event.SetResult(0);
      // Marks the current default button again now that OnCreate has run; with no default this
      // changes nothing.
      Buttons().SetDefaultButton(Buttons().GetDefaultButton());
    }
    else
      event.SetResult(-1);
    return;
  case WM_DESTROY:
    target.OnDestroy(Private::CEvent(event));
    return;
  case WM_MOVE:
    // Called for its side effect: it stores the window's present place in m_x and m_y.
    GetPosition();
    target.OnMove(CWin32PositionEvent(event));
    return;
  case WM_SIZE: {
    Core::C2DPoint const size = GetSize();
    m_width = size.x;
    m_height = size.y;
    target.OnSize(CWin32SizeEvent(event));
    return;
  }
  case WM_ENABLE:
    target.OnEnable(CWin32EnableEvent(event));
    return;
  case WM_SETFOCUS:
    keyboard.FocusGained(Private::CEvent(event));
    return;
  case WM_KILLFOCUS:
    keyboard.FocusLost(Private::CEvent(event));
    return;
  case WM_KEYDOWN:
  case WM_CHAR: {
    CWin32KeyEvent const key(event);
    // Tab is taken before the keyboard target is asked, and only on WM_KEYDOWN; the WM_CHAR of a
    // Tab takes the normal road.
    if (event.GetMessage() == WM_KEYDOWN && key.GetKey() == IKeyEvent::eTab)
    {
      MoveFocusByTab();
      return;
    }
    // The target is asked first, so keys it does not handle still get the default handling.
    if (keyboard.HandlesKey(key))
      keyboard.KeyDown(key);
    else
      CWindowBase::DispatchNativeEvent(event);
    return;
  }
  case WM_KEYUP: {
    CWin32KeyEvent const key(event);
    if (keyboard.HandlesKey(key))
      keyboard.KeyUp(key);
    else
      CWindowBase::DispatchNativeEvent(event);
    return;
  }
  case WM_HOTKEY:
    keyboard.HotKey(CWin32HotKeyEvent(event));
    return;
  case WM_GETDLGCODE:
    // Only a class that supplies its own keyboard target asks for all keys; with the built-in one
    // the default answer stands.
    if (&keyboard != &m_keyboardTarget)
    {
      event.SetResult(DLGC_WANTALLKEYS);
      return;
    }
    break;
  default:
    break;
  }
  if (m_handle != nullptr)
    CWindowBase::DispatchNativeEvent(event);
}

void CWindow::RunModal()
{
  HWND const owner = m_handle != nullptr ? GetWindow(m_handle, GW_OWNER) : nullptr;
  // Remembered because the owner may already be disabled, for example by an outer modal loop; it
  // must then stay so afterwards.
  bool const ownerEnabled = owner != nullptr && IsWindowEnabled(owner);
  if (owner != nullptr)
    EnableWindow(owner, FALSE);
  while (m_handle != nullptr)
  {
    MSG message{};
    // The handle is tested before another message is taken, since the one just dispatched may have
    // destroyed the window. Messages still waiting are then left for the caller's loop.
    while (m_handle != nullptr && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
    {
      if (message.message == WM_QUIT)
      {
        // The program is ending (a signal, or its display went away): the window closes as if
        // cancelled, and the loops around this one see the quit too.
        PostQuitMessage(static_cast<int>(message.wParam));
        Destroy();
        break;
      }
      // A message used up as a dialog key or an accelerator must not be dispatched as well.
      if (!TranslateDialogKey(m_handle, message) && !TranslateAcceleratorA(message.hwnd, nullptr, &message))
      {
        TranslateMessage(&message);
        DispatchMessageA(&message);
      }
    }
    // Sleeps until new input arrives, so the loop does not spin; skipped when the window is gone,
    // as there may be no further message to wake it.
    if (m_handle != nullptr)
      WaitMessage();
  }
  if (owner != nullptr)
  {
    // Comes before the focus change, because a disabled window cannot take the focus.
    EnableWindow(owner, ownerEnabled ? TRUE : FALSE);
    ::SetFocus(owner);
  }
}

void CWindow::CenterOnParent()
{
  HWND const owner = GetOwnerWindowHandle();
  Core::C2DPoint const size = GetSize();
  int x = 0;
  int y = 0;
  if (owner != nullptr)
  {
    Core::C2DRectangle const rect = GetWin32WindowScreenRect(owner);
    // Half of the spare width goes on either side: an owner at x 100 that is 800 wide and a window
    // 300 wide give 100 + 250 = 350.
    x = rect.x + (rect.width - size.x) / 2;
    y = rect.y + (rect.height - size.y) / 2;
  }
  else
  {
    x = (GetSystemMetrics(SM_CXSCREEN) - size.x) / 2;
    y = (GetSystemMetrics(SM_CYSCREEN) - size.y) / 2;
  }
  // Kept on the screen: a dialog centred on an owner near an edge still shows its buttons.
  x = std::min(x, GetSystemMetrics(SM_CXSCREEN) - size.x);
  y = std::min(y, GetSystemMetrics(SM_CYSCREEN) - size.y);
  // The lower limit is applied last. On a 1920 wide screen a 300 wide window at 1800 moves to
  // 1620, while a 2000 wide one would get -80 and is set to 0, which keeps its top-left corner in
  // view.
  SetPosition(Core::C2DPoint(std::max(x, 0), std::max(y, 0)));
}

void CWindow::MoveFocusByTab()
{
  // The high bit of GetKeyState means the key is down.
  bool const shift = (GetKeyState(VK_LSHIFT) & 0x8000) != 0 || (GetKeyState(VK_RSHIFT) & 0x8000) != 0;
  UINT const direction = shift ? GW_HWNDNEXT : GW_HWNDPREV;
  // Running off one end of the sibling order continues at the other: before the first sibling
  // comes the last, and after the last comes the first.
  UINT const wrap = direction == GW_HWNDPREV ? GW_HWNDLAST : GW_HWNDFIRST;
  auto step = [&](HWND from) {
    HWND const next = GetWindow(from, direction);
    return next != nullptr ? next : GetWindow(from, wrap);
  };
  HWND const focus = GetFocus();
  HWND start = nullptr;
  // When the window itself has the focus, the search begins at its first child, which is itself a
  // candidate; otherwise it begins one step past the focused control.
  if (focus == m_handle)
    start = GetWindow(focus, GW_CHILD);
  else if (focus != nullptr)
    start = step(focus);
  if (start == nullptr)
    return;
  HWND candidate = start;
  do
  {
    // Disabled siblings and those without WS_TABSTOP are passed over; coming back to the start
    // ends the search, so it cannot run for ever.
    if (IsWindowEnabled(candidate) && HasWin32Style(candidate, WS_TABSTOP))
      break;
    candidate = step(candidate);
  } while (candidate != nullptr && candidate != start);
  if (candidate != nullptr)
    ::SetFocus(candidate);
}

} // namespace GUI
} // namespace Zentu
