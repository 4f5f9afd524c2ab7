#pragma once
// What a widget is, seen from its owner: the object and widget faces shared by native widgets
// (window backed) and light widgets (windowless), the creation faces, and the input and
// life-cycle targets a widget hands its events to. All bases are virtual: one object presents
// several faces with one copy of each.

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/Graphics/2DGraphics.h"
#include "Zentu/System/ThreadInvoker.h"
#include "Zentu/System/TimerProvider.h"

namespace Zentu {
namespace GUI {

class ICursor;
class ILightWidget;
class IWindow;

class IObject : public virtual Core::IEnable, public virtual Graphics::I2DSize
{
public:
  // The top-level window that contains the object.
  virtual HWND GetOwnerWindowHandle() const = 0;
  virtual void SetVisible(bool visible) = 0;
  virtual bool IsVisible() const = 0; // the stored flag
  virtual bool IsShown() const = 0;   // really visible
  virtual Core::IEventProvider& GetVisibleEvent() = 0;
  virtual void SetPosition(Core::C2DPoint const& position) = 0; // in the parent
  virtual void MoveBy(Core::C2DPoint const& offset) = 0;
  virtual Core::C2DPoint GetPosition() const = 0;
  virtual void BringToFront() = 0;
  virtual bool IsTransparent() const = 0; // what is behind shows through
  virtual void SetFocus(bool focus) = 0;
  virtual bool HasFocus() const = 0;
  virtual Core::IEventProvider& GetFocusEvent() = 0;
  virtual void SetOpacity(float opacity) = 0; // clamped to [0, 1]
  virtual float GetOpacity() const = 0;
  virtual Core::IEventProvider& GetOpacityEvent() = 0;
  // Every message the object processed.
  virtual Core::TIArgEventProvider<IEvent const&>& GetMessageEvent() = 0;
};

class IWidgetBase : public virtual IObject
{
public:
  enum EWidgetState
  {
    eDisabled = 0,
    eNormal = 1,
    eFocus = 2,
    eMouseOver = 3,
  };

  virtual void SetAutoFocus(bool autoFocus) = 0; // take the focus when the mouse moves over
  virtual bool IsAutoFocus() const = 0;
  virtual bool IsMouseOver() const = 0;
  virtual bool HitTest(Core::C2DPoint const& point) const = 0;
  // Notified with the mouse position when the mouse rests.
  virtual Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() = 0;
  virtual Core::IEventProvider& GetMouseOverEvent() = 0; // enter and leave
  // A widget that is not mouse sensitive lets clicks through and never takes the focus by click.
  virtual void SetMouseSensitive(bool sensitive) = 0;
  virtual bool IsMouseSensitive() const = 0;
  virtual void Invalidate(Core::C2DRectangle const& rectangle) = 0; // widget coordinates
  virtual void InvalidateAll() = 0;
  // Stores a clone (null clears).
  virtual void SetCursor(ICursor const* cursor) = 0;
  virtual ICursor const* GetCursor() const = 0;
  // Position in the native widget that hosts it (a native widget: in its parent).
  virtual Core::C2DPoint GetPositionInHost() const = 0;
};

// An object that owns a system resource (a window).
class ISystemObject
{
public:
  virtual void Destroy() = 0;
  virtual Core::IEventProvider& GetDestroyEvent() = 0;
  virtual bool IsCreated() const = 0;
  virtual Core::C2DPoint GetClientSize() const = 0;
  virtual Core::C2DRectangle GetClientArea() const = 0;
  virtual System::ITimerProvider& GetTimerProvider() = 0;
  virtual System::IThreadInvoker& GetThreadInvoker() = 0;
  virtual ~ISystemObject() = default;
};

// A native widget.
class IWidget : public virtual IWidgetBase, public virtual ISystemObject
{
public:
  virtual HWND GetHandle() const = 0;
  // Invalidates the window and the child windows under the rectangle: the transparent ones,
  // or all with includeOpaqueChildren.
  virtual void InvalidateRect(Core::C2DRectangle const& rectangle, bool includeOpaqueChildren) = 0;
  virtual IWidget* GetParentWidget() const = 0;
  virtual void SetParentWidget(IWidget& parent) = 0;
  // Over the child windows, top of the z-order first; owned by the caller.
  virtual Containers::IIterator<IWidget>* CreateChildIterator() const = 0;
  virtual void PlaceAbove(IWidget& widget) = 0;
  virtual bool IsTabStop() const = 0;
  virtual void SetTabStop(bool tabStop) = 0;
  virtual Core::C2DPoint GetPositionInParent() const = 0;
  virtual Core::C2DPoint GetScreenPosition() const = 0;
  virtual Graphics::I2DDrawer const& GetDefaultDrawer() const = 0;
  virtual Graphics::I2DDrawer& GetDefaultDrawer() = 0;
  // Paint the graphics on WM_ERASEBKGND.
  virtual void SetEraseBackground(bool erase) = 0;
  // 0 none, 1 device-compatible offscreen, 2 32-bit DIB.
  virtual void SetOffscreenMode(int mode) = 0;
  // Every invalidation also queues an immediate window update on the widget's thread.
  virtual void SetUpdateAfterInvalidate(bool update) = 0;
};

class IChildCreate
{
public:
  // Creates the window in the window and hands the widget, not owned, to its content.
  virtual bool Create(IWindow& owner) = 0;
  virtual bool Create(IWidget& parent) = 0;
  // In the native widget that hosts the light parent; false without a host.
  virtual bool Create(ILightWidget& parent) = 0;
  virtual ~IChildCreate() = default;
};

class ICreatableWidget : public virtual IWidget, public virtual IChildCreate
{
};

class IWindowProc
{
public:
  // Runs the default window procedure for the message; the answer goes into the event.
  virtual void CallDefaultProc(INativeEvent& event) = 0;
  virtual ~IWindowProc() = default;
};

class IMouseTarget
{
public:
  virtual void LeftDown(IMouseEvent const& event) = 0;
  virtual void LeftUp(IMouseEvent const& event) = 0;
  virtual void LeftClick(IMouseEvent const& event) = 0;
  virtual void LeftDoubleClick(IMouseEvent const& event) = 0;
  virtual void RightDown(IMouseEvent const& event) = 0;
  virtual void RightUp(IMouseEvent const& event) = 0;
  virtual void RightClick(IMouseEvent const& event) = 0;
  virtual void RightDoubleClick(IMouseEvent const& event) = 0;
  virtual void MouseEnter(IMouseEvent const& event) = 0;
  virtual void MouseMove(IMouseEvent const& event) = 0;
  virtual void MouseHover(IMouseEvent const& event) = 0;
  virtual void MouseLeave(IMouseEvent const& event) = 0;
  virtual void MouseDrag(IMouseEvent const& event) = 0;
  virtual void MouseWheel(IMouseWheelEvent const& event) = 0;
  virtual ~IMouseTarget() = default;
};

class IKeyboardTarget
{
public:
  virtual void KeyDown(IKeyEvent const& event) = 0;
  virtual void KeyUp(IKeyEvent const& event) = 0;
  virtual void HotKey(IHotKeyEvent const& event) = 0;
  // Whether the target wants the key itself (else it goes to the parent window).
  virtual bool HandlesKey(IKeyEvent const& event) = 0;
  virtual void FocusGained(IEvent const& event) = 0;
  virtual void FocusLost(IEvent const& event) = 0;
  virtual ~IKeyboardTarget() = default;
};

class IWidgetBaseEventsTarget
{
public:
  virtual void OnSize(ISizeEvent const& event) = 0;
  virtual void OnMove(IPositionEvent const& event) = 0;
  virtual void OnEnable(IEnableEvent const& event) = 0;
  // Not called by the toolkit's dispatchers; for widgets that relay other notifications.
  virtual void OnNotify(IEvent const& event) = 0;
  virtual ~IWidgetBaseEventsTarget() = default;
};

class IWidgetEventsTarget : public virtual IWidgetBaseEventsTarget
{
public:
  // false refuses the creation.
  virtual bool OnCreate(IWindowCreateEvent const& event) = 0;
  virtual void OnDestroy(IEvent const& event) = 0;
  // Not called by the toolkit's dispatchers; for widgets that relay other notifications.
  virtual void OnCommand(IEvent const& event) = 0;
};

// Focus and capture among the light widgets of one host.
class IInputManager
{
public:
  virtual void SetFocusedWidget(ILightWidget* widget) = 0;
  virtual ILightWidget* GetFocusedWidget() const = 0;
  virtual void SetCapturedWidget(ILightWidget* widget) = 0;
  virtual ILightWidget* GetCapturedWidget() const = 0;
  virtual bool IsCapturedWidget(ILightWidget const* widget) const = 0;
  virtual ~IInputManager() = default;
};

} // namespace GUI
} // namespace Zentu
