/*
 * Creates native windows for widgets and turns their Win32 messages into calls on three
 * replaceable targets: widget events, mouse and keyboard. A window of the framework's own class is
 * bound to its widget during WM_CREATE, whereas a system control is bound once its creation has
 * returned. From then on DispatchNativeEvent routes the messages, with mouse input going on to
 * DispatchMouse, which derives enter, drag and click from the raw messages and the button flags.
 * Placement changes repaint the parent, and with an offscreen mode set, an invalid region is
 * gathered alongside the system's own.
 */
#include "Zentu/GUI/Widget.h"

#include "Zentu/GUI/Cursor.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/GUI/Win32Events.h"
#include "Zentu/GUI/Win32Utilities.h"
#include "Zentu/GUI/WindowClassManager.h"
#include "Zentu/GUI/WindowInterface.h"

#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/Offscreen.h"

namespace Zentu {
namespace GUI {

namespace {

// HWND_TOP with SWP_NOSIZE, SWP_NOMOVE, SWP_NOREDRAW, SWP_NOACTIVATE, SWP_NOCOPYBITS,
// SWP_NOOWNERZORDER, SWP_DEFERERASE and SWP_ASYNCWINDOWPOS.
constexpr UINT kToTopFlags = 0x631B;

// Other than child windows, such as popups, are left where they are in the Z order.
void MoveToTop(HWND window)
{
  if (HasWin32Style(window, WS_CHILD))
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, kToTopFlags);
}

} // namespace

CWidget::CWidget() : m_eventsHandler(*this), m_nativeMouseTarget(*this), m_nativeKeyboardTarget(*this)
{
  std::unique_ptr<CCursor> const arrow(CResourcesManager::CreateSystemCursor(0));
  CWidgetRoot::SetCursor(arrow.get());
}

CWidget::~CWidget()
{
  m_offscreenDib.reset();
  m_offscreenDevice.reset();
  DeleteInvalidRegion();
}

bool CWidget::CreateInLightWidget(ILightWidget& parent)
{
  IWidget* const host = parent.GetHostWidget();
  if (host == nullptr)
    return false;
  // The native window becomes a child of the host, so the position has to be counted from the
  // host: with the parent at (30, 40) there, a widget at (5, 5) goes to (35, 45).
  MoveBy(parent.GetPositionInHost());
  return CreateNativeWindow(*host);
}

// The widget becomes the owner's content whether or not its window could be made; the result tells
// only about the window.
bool CWidget::CreateInWindow(IWindow& owner)
{
  IWidget* const window = WidgetFromHandle(owner.GetHandle());
  bool const created = window != nullptr && CreateNativeWindow(*window);
  owner.SetContentWidget(this);
  return created;
}

bool CWidget::CreateChildWindow(IWidget& parent, bool doubleClicks, UINT classStyle)
{
  return CreateChildWindow(parent.GetHandle(), true, doubleClicks, classStyle);
}

bool CWidget::CreateChildWindow(HWND parent, bool clipChildren, bool doubleClicks, UINT classStyle)
{
  if (m_handle != nullptr)
    Destroy();
  // CS_DBLCLKS belongs to the window class, not to a single window, so widgets with and without
  // double clicks need classes of different names.
  std::string const name = ModuleClassName(doubleClicks ? "::_Zentu_GUI_DoubleClickChildWindowClass64_"
                                                        : "::_Zentu_GUI_ChildWindowClass64_");
  WNDCLASSA windowClass{};
  windowClass.style = classStyle | (doubleClicks ? CS_DBLCLKS : 0);
  windowClass.lpfnWndProc = &CWidget::CreationWindowProc;
  windowClass.hInstance = GetModuleInstance();
  windowClass.lpszClassName = name.c_str();
  CWin32WindowClassManager::GetInstance().Register(windowClass);

  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  if (clipChildren)
    style |= WS_CLIPCHILDREN;
  if (IsVisible())
    style |= WS_VISIBLE;
  if (!IsEnabled())
    style |= WS_DISABLED;
  Core::C2DPoint const position = GetPositionInParent();
  // The pointer travels as void* and CreationWindowProc casts it back to CWidgetBase*. It must be
  // converted to exactly that type here, since with several bases the address of a CWidget may
  // differ.
  HWND const window = CreateWindowExA(0, name.c_str(), nullptr, style, position.x, position.y, m_width, m_height,
                                      parent, nullptr, GetModuleInstance(), static_cast<CWidgetBase*>(this));
  return window != nullptr;
}

// Binds the widget only after CreateWindowExA has returned, so the messages sent during creation,
// WM_CREATE among them, do not reach it. An existing window is destroyed first, and a null parent
// creates a window without one.
bool CWidget::CreateNativeControl(DWORD exStyle, char const* className, char const* windowText, DWORD style,
                                  IWidget* parent)
{
  if (m_handle != nullptr)
    Destroy();
  if (IsVisible())
    style |= WS_VISIBLE;
  if (!IsEnabled())
    style |= WS_DISABLED;
  Core::C2DPoint const position = GetPositionInParent();
  HWND const window = CreateWindowExA(exStyle, className, windowText, style, position.x, position.y, m_width, m_height,
                                      parent != nullptr ? parent->GetHandle() : nullptr, nullptr, nullptr, nullptr);
  if (window == nullptr)
    return false;
  BindWindow(window);
  MoveToTop(window);
  return true;
}

// Serves a window until its widget is bound. The message is tested before the structure is read,
// because lParam points to a CREATESTRUCTA only for some messages. The WM_CREATE that does the
// binding is then handled by the widget too, and its result is returned: -1 makes CreateWindowExA
// fail.
LRESULT CALLBACK CWidget::CreationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
  auto const* create = reinterpret_cast<CREATESTRUCTA const*>(lParam);
  if (message != WM_CREATE || create == nullptr || create->lpCreateParams == nullptr)
    return DefWindowProcA(window, message, wParam, lParam);
  auto* const widget = static_cast<CWidgetBase*>(create->lpCreateParams);
  widget->BindWindow(window);
  CWin32NativeEvent event(window, message, wParam, lParam);
  widget->HandleNativeEvent(event);
  MoveToTop(window);
  return event.GetResult();
}

bool CWidget::IsTransparent() const
{
  if (!IsChildWindow())
    return false;
  if (m_opacity < 1.0f)
    return true;
  // GetGraphics is not const, hence the cast; nothing is changed through it.
  Graphics::I2DGraphics const* const graphics = const_cast<CWidget*>(this)->GetGraphics();
  return graphics != nullptr && graphics->IsTransparent();
}

void CWidget::SetSize(Core::C2DPoint const& size)
{
  // Without a window no WM_SIZE will come to resize the graphics, so it is done here; with one,
  // DispatchNativeEvent does it.
  if (m_handle == nullptr)
    if (Graphics::I2DGraphics* const graphics = GetGraphics())
      graphics->SetSize(size);
  CWidgetRoot::SetSize(size);
}

// Decides whether a point belongs to the widget or falls through to what lies beneath. Only a
// transparent child with a drawer of its own is tested by shape. While the widget holds the mouse
// capture each point counts as a hit, so a drag is not lost over transparent parts.
bool CWidget::ClientHitTest(Core::C2DPoint const& point)
{
  if (!IsMouseSensitive())
    return false;
  if (!IsTransparent() || !IsChildWindow())
    return true;
  Graphics::I2DGraphics* const graphics = GetGraphics();
  Graphics::I2DDrawer const& drawer =
      graphics != nullptr ? static_cast<Graphics::I2DDrawer const&>(*graphics) : GetDefaultDrawer();
  if (&drawer == &GetDefaultDrawer() || ::GetCapture() == m_handle)
    return true;
  return drawer.HitTest(point);
}

void CWidget::DispatchNativeEvent(INativeEvent& event)
{
  switch (event.GetMessage())
  {
  case WM_CREATE:
    if (GetWidgetEventsTarget().OnCreate(CWin32OpenEvent(event)))
    {
      DeleteInvalidRegion();
      event.SetResult(0);
    }
    else
      event.SetResult(-1);
    // A refused OnCreate answers -1, on which the system destroys the window and creation fails.
    return;
  case WM_DESTROY:
    GetWidgetEventsTarget().OnDestroy(Private::CEvent(event));
    DeleteInvalidRegion();
    return;
  case WM_MOVE:
    AfterPlacement(event);
    GetWidgetEventsTarget().OnMove(CWin32PositionEvent(event));
    return;
  case WM_SIZE:
    if (Graphics::I2DGraphics* const graphics = GetGraphics())
      graphics->SetSize(CWin32SizeEvent(event).GetSize());
    if (m_offscreenMode != 0)
    {
      // After a resize the whole client area is invalid, so the region gathered so far is
      // replaced, not extended.
      DeleteInvalidRegion();
      Core::C2DPoint const size = GetClientSize();
      m_invalidRegion = CreateRectRgn(0, 0, size.x, size.y);
    }
    AfterPlacement(event);
    GetWidgetEventsTarget().OnSize(CWin32SizeEvent(event));
    return;
  case WM_SETFOCUS:
    GetKeyboardTarget().FocusGained(Private::CEvent(event));
    return;
  case WM_KILLFOCUS:
    GetKeyboardTarget().FocusLost(Private::CEvent(event));
    return;
  case WM_ENABLE:
    GetWidgetEventsTarget().OnEnable(CWin32EnableEvent(event));
    return;
  case WM_PAINT:
    Paint(event);
    return;
  case WM_ERASEBKGND:
    EraseBackground(event);
    return;
  case WM_PRINTCLIENT:
    PrintClient(event);
    return;
  case WM_NCHITTEST: {
    // Screen coordinates are signed: on a monitor left of the primary one a low word of 0xFFF6
    // means -10, and without the int16_t cast it would read as 65526.
    POINT point{int16_t(LOWORD(ULONG_PTR(event.GetLParam()))), int16_t(HIWORD(ULONG_PTR(event.GetLParam())))};
    ScreenToClient(m_handle, &point);
    if (ClientHitTest(Core::C2DPoint(point.x, point.y)))
      CallDefaultProc(event);
    else
      event.SetResult(HTTRANSPARENT);
    return;
  }
  case WM_GETDLGCODE:
    // The default answer suits the native keyboard target; a replaced target asks for all keys, or
    // a dialog would keep some, such as Tab and the arrows, for navigation.
    if (&GetKeyboardTarget() == &m_nativeKeyboardTarget)
      CallDefaultProc(event);
    else
      event.SetResult(DLGC_WANTALLKEYS);
    return;
  case WM_KEYDOWN:
  case WM_CHAR:
  case WM_KEYUP: {
    CWin32KeyEvent const key(event);
    // A key the target does not handle is posted to the parent window, so it can climb through the
    // parents until one takes it.
    if (GetKeyboardTarget().HandlesKey(key))
    {
      if (event.GetMessage() == WM_KEYUP)
        GetKeyboardTarget().KeyUp(key);
      else
        GetKeyboardTarget().KeyDown(key);
    }
    else if (HWND const parent = GetParent(m_handle))
      PostMessageA(parent, event.GetMessage(), event.GetWParam(), event.GetLParam());
    return;
  }
  case WM_HOTKEY:
    GetKeyboardTarget().HotKey(CWin32HotKeyEvent(event));
    return;
  case WM_MOUSEMOVE:
  case WM_LBUTTONDOWN:
  case WM_LBUTTONUP:
  case WM_LBUTTONDBLCLK:
  case WM_RBUTTONDOWN:
  case WM_RBUTTONUP:
  case WM_RBUTTONDBLCLK:
  case WM_MBUTTONDOWN:
  case WM_MBUTTONUP:
  case WM_MOUSEWHEEL:
  case WM_MOUSEHOVER:
  case WM_MOUSELEAVE:
    DispatchMouse(event);
    return;
  default:
    if (m_handle != nullptr)
      CallDefaultProc(event);
    return;
  }
}

// Sets the flag before the handler runs, so ReleaseButton can later tell that the press began
// here. With a replaced mouse target the mouse is captured, so the release arrives even outside
// the window; a native control manages its own capture.
void CWidget::PressButton(bool& flag, IMouseEvent const& event, void (IMouseTarget::*handler)(IMouseEvent const&))
{
  flag = true;
  if (handler != nullptr)
    (GetMouseTarget().*handler)(event);
  if (IsMouseSensitive())
    SetFocus(true);
  if (!OwnMouseTarget())
    ::SetCapture(m_handle);
}

// Reports a click only if the press was seen here, and after the button-up call. A double click
// message sets no flag, so down, up, double click, up gives two LeftUp calls but one LeftClick.
// The flag is cleared first, as the capture test below reads it: with left and right held,
// releasing right keeps the capture.
void CWidget::ReleaseButton(bool& flag, IMouseEvent const& event, void (IMouseTarget::*up)(IMouseEvent const&),
                            void (IMouseTarget::*click)(IMouseEvent const&))
{
  bool const was = flag;
  flag = false;
  if (up != nullptr)
    (GetMouseTarget().*up)(event);
  if (!OwnMouseTarget() && !m_leftDown && !m_rightDown && !m_middleDown)
    ::ReleaseCapture();
  if (was && click != nullptr)
    (GetMouseTarget().*click)(event);
}

void CWidget::DispatchMouse(INativeEvent& event)
{
  CWin32MouseEvent const mouse(event);
  IMouseTarget& target = GetMouseTarget();
  switch (event.GetMessage())
  {
  case WM_MOUSEMOVE:
    // Windows sends no message for entering, so the first move after a leave stands for it. The
    // flag is set before Notify, so it already holds the new state when listeners run.
    if (!m_mouseOver)
    {
      m_mouseOver = true;
      target.MouseEnter(mouse);
      m_mouseOverEvent.Notify();
    }
    target.MouseMove(mouse);
    if (m_leftDown || m_rightDown || m_middleDown)
      target.MouseDrag(mouse);
    return;
  case WM_LBUTTONDOWN:
    PressButton(m_leftDown, mouse, &IMouseTarget::LeftDown);
    return;
  case WM_LBUTTONUP:
    ReleaseButton(m_leftDown, mouse, &IMouseTarget::LeftUp, &IMouseTarget::LeftClick);
    return;
  case WM_LBUTTONDBLCLK:
    target.LeftDoubleClick(mouse);
    return;
  case WM_RBUTTONDOWN:
    PressButton(m_rightDown, mouse, &IMouseTarget::RightDown);
    return;
  case WM_RBUTTONUP:
    ReleaseButton(m_rightDown, mouse, &IMouseTarget::RightUp, &IMouseTarget::RightClick);
    return;
  case WM_RBUTTONDBLCLK:
    target.RightDoubleClick(mouse);
    return;
  // A native control does with the middle button what it does itself (an edit box pastes).
  case WM_MBUTTONDOWN:
    // A null handler skips the target, as the middle button has no call there; flag, focus and
    // capture are still handled.
    PressButton(m_middleDown, mouse, nullptr);
    if (OwnMouseTarget())
      CallDefaultProc(event);
    return;
  case WM_MBUTTONUP:
    ReleaseButton(m_middleDown, mouse, nullptr, nullptr);
    if (OwnMouseTarget())
      CallDefaultProc(event);
    return;
  case WM_MOUSEWHEEL:
    target.MouseWheel(CWin32MouseWheelEvent(event));
    return;
  case WM_MOUSEHOVER:
    target.MouseHover(mouse);
    return;
  case WM_MOUSELEAVE:
    m_mouseOver = false;
    target.MouseLeave(mouse);
    m_mouseOverEvent.Notify();
    return;
  default:
    return;
  }
}

// Both the old and the new rectangle are invalidated: a child moved from (0, 0) to (20, 0)
// uncovers the first and covers the second. An unchanged placement repaints nothing.
void CWidget::AfterPlacement(INativeEvent&)
{
  Core::C2DRectangle const current(GetPositionInParent(), GetClientSize());
  if (IsChildWindow() && IsShown() && current != m_previous)
  {
    // What the child covered before and covers now is repainted in the parent and in the
    // transparent widgets over it.
    if (IWidget* const parent = FromHandle(GetParent(m_handle)))
    {
      parent->Invalidate(m_previous);
      parent->Invalidate(current);
    }
  }
  // Recorded for hidden widgets too, so the next visible move starts from the latest placement.
  m_previous = current;
}

void CWidget::InvalidateRect(Core::C2DRectangle const& rectangle, bool includeOpaqueChildren)
{
  CWidgetBase::InvalidateRect(rectangle, includeOpaqueChildren);
  if (m_handle == nullptr || rectangle.width == 0 || rectangle.height == 0 || m_offscreenMode == 0)
    return;
  if (m_invalidRegion == nullptr)
    m_invalidRegion = CreateRectRgn(0, 0, 0, 0);
  HRGN const added =
      CreateRectRgn(rectangle.x, rectangle.y, rectangle.x + rectangle.width, rectangle.y + rectangle.height);
  // Region edges on the right and bottom are exclusive: x 5 and width 10 give a right edge of 15
  // and cover pixels 5 to 14. CombineRgn copies the result into m_invalidRegion, so the added
  // region is still ours to delete.
  CombineRgn(m_invalidRegion, m_invalidRegion, added, RGN_OR);
  DeleteObject(added);
}

void CWidget::SetOffscreenMode(int mode)
{
  m_offscreenMode = mode;
  if (mode == 0)
  {
    m_offscreenDib.reset();
    m_offscreenDevice.reset();
    DeleteInvalidRegion();
  }
}

// The null left behind means that nothing is gathered; InvalidateRect then starts from an empty
// region, and a second call does nothing.
void CWidget::DeleteInvalidRegion()
{
  if (m_invalidRegion != nullptr)
    DeleteObject(m_invalidRegion);
  m_invalidRegion = nullptr;
}

} // namespace GUI
} // namespace Zentu
