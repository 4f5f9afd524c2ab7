/*
 * Keeps the state shared by native widgets and hands out the event providers that observers
 * subscribe to. A null m_handle means there is no window, and the methods choose between stored
 * values and Win32 calls by it. SetEnabled, SetVisible and SetOpacity notify their events
 * themselves, and only on a real change; the size, focus, mouse, message and destroy providers are
 * protected members for derived classes to notify.
 */
#pragma once
// The state of a native widget and its faces over a window handle. Setters store their value
// while no window exists; creation applies what was stored.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/GUI/GUIObject.h"

namespace Zentu {
namespace GUI {

// Virtual inheritance keeps a single IWidget and a single IWindowProc in a derived class that also
// reaches them virtually by another path.
class CWidgetRoot : public virtual IWidget, public virtual IWindowProc
{
public:
  CWidgetRoot();
  ~CWidgetRoot() override;

  // Copying is barred because two objects would delete the same m_cursor and share one window
  // handle.
  CWidgetRoot(CWidgetRoot const&) = delete;
  CWidgetRoot& operator=(CWidgetRoot const&) = delete;

  // A general-purpose provider the toolkit never notifies.
  virtual Core::IEventProvider& GetExtraEvent() { return m_extraEvent; }

  // IConstEnable, IEnable
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvent; }
  // Goes through the virtual SetEnabled, so an override there covers both entry points.
  void Enable(bool enabled) override { SetEnabled(enabled); }
  virtual void SetEnabled(bool enabled);

  // IConst2DSize, I2DSize
  Core::C2DPoint GetSize() const override;
  Core::IEventProvider& GetSizeEvent() override { return m_sizeEvent; }
  void SetSize(Core::C2DPoint const& size) override;

  // IObject
  HWND GetOwnerWindowHandle() const override;
  void SetVisible(bool visible) override;
  // The requested state. IsShown asks the window instead, and is also false while a parent window
  // is hidden.
  bool IsVisible() const override { return m_visible; }
  bool IsShown() const override;
  Core::IEventProvider& GetVisibleEvent() override { return m_visibleEvent; }
  void SetPosition(Core::C2DPoint const& position) override;
  void MoveBy(Core::C2DPoint const& offset) override;
  Core::C2DPoint GetPosition() const override;
  void BringToFront() override;
  bool IsTransparent() const override { return false; }
  void SetFocus(bool focus) override;
  bool HasFocus() const override;
  Core::IEventProvider& GetFocusEvent() override { return m_focusEvent; }
  void SetOpacity(float opacity) override;
  float GetOpacity() const override { return m_opacity; }
  Core::IEventProvider& GetOpacityEvent() override { return m_opacityEvent; }
  Core::TIArgEventProvider<IEvent const&>& GetMessageEvent() override { return m_messageEvent; }

  // IWidgetBase
  void SetAutoFocus(bool autoFocus) override { m_autoFocus = autoFocus; }
  bool IsAutoFocus() const override { return m_autoFocus; }
  bool IsMouseOver() const override { return m_mouseOver; }
  bool HitTest(Core::C2DPoint const& point) const override;
  Core::TIArgEventProvider<Core::C2DPoint const&>& GetMouseHoverEvent() override { return m_hoverEvent; }
  Core::IEventProvider& GetMouseOverEvent() override { return m_mouseOverEvent; }
  void SetMouseSensitive(bool sensitive) override { m_mouseSensitive = sensitive; }
  bool IsMouseSensitive() const override { return m_mouseSensitive; }
  void InvalidateAll() override;
  void SetCursor(ICursor const* cursor) override;
  ICursor const* GetCursor() const override { return m_cursor; }
  // Calls the virtual GetPosition, so an override of that changes this answer too.
  Core::C2DPoint GetPositionInHost() const override { return GetPosition(); }

  // ISystemObject
  void Destroy() override;
  Core::IEventProvider& GetDestroyEvent() override { return m_destroyEvent; }
  bool IsCreated() const override { return m_handle != nullptr; }
  Core::C2DPoint GetClientSize() const override;
  Core::C2DRectangle GetClientArea() const override;

  // IWidget
  HWND GetHandle() const override { return m_handle; }
  IWidget* GetParentWidget() const override;
  void SetParentWidget(IWidget& parent) override;
  Containers::IIterator<IWidget>* CreateChildIterator() const override;
  void PlaceAbove(IWidget& widget) override;
  bool IsTabStop() const override;
  void SetTabStop(bool tabStop) override;
  Core::C2DPoint GetPositionInParent() const override;
  Core::C2DPoint GetScreenPosition() const override;

protected:
  // The requested size with CW_USEDEFAULT read as 0.
  Core::C2DPoint RequestedSize() const;
  // Reads the style from the window on each call, so nothing needs updating when WS_CHILD changes.
  // The answer selects the meaning of size and position, whether opacity reaches the window, and
  // whether a parent can be read or set.
  bool IsChildWindow() const;

  // This class only clears the handle, in Destroy; the code that creates the window has to set it.
  HWND m_handle = nullptr;
  ICursor* m_cursor = nullptr; // owned
  Core::CEventProvider m_mouseOverEvent;
  bool m_mouseOver = false;
  Core::CEventProvider m_extraEvent;
  Core::CEventProvider m_destroyEvent;
  Core::CEventProvider m_sizeEvent;
  Core::CEventProvider m_focusEvent;
  Core::TArgEventProvider<Core::C2DPoint const&> m_hoverEvent;
  // Handlers get the event by reference and must not keep it, since the Win32 events live on the
  // dispatcher's stack for one message.
  Core::TArgEventProvider<IEvent const&> m_messageEvent;
  Core::CEventProvider m_opacityEvent;
  Core::CEventProvider m_enableEvent;
  Core::CEventProvider m_visibleEvent;
  bool m_enabled = true;
  // Width and height as last requested, possibly CW_USEDEFAULT. Read them through RequestedSize
  // when a usable length is needed.
  int m_width = 0;
  int m_height = 0;
  bool m_visible = true;
  // Mutable because the const GetPosition writes what it read from the window back into the pair.
  mutable int m_x = 0;
  mutable int m_y = 0;
  // SetOpacity clamps to 0 through 1 before storing, so 1.4 is kept as 1.0.
  float m_opacity = 1.0f;
  // Only stored and returned here; HitTest does not consult it.
  bool m_mouseSensitive = true;
  bool m_autoFocus = false;
};

} // namespace GUI
} // namespace Zentu
