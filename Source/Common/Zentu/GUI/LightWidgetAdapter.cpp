/*
 * Turns the native mouse, keyboard and focus events of one window into calls on single widgets of
 * its light tree. The mouse router picks the captured widget first and a hit test second, and
 * hands most events over shifted into that widget's coordinates; the keyboard router goes by the
 * light focus alone. Both share the input manager, whose raw focus and capture pointers are
 * checked against the tree by LiveFocused and LiveCaptured before they are dereferenced. Root size
 * and enabled state reach the adapter through two listener commands, which live from constructor
 * to destructor.
 */
#include "Zentu/GUI/LightWidgetAdapter.h"

#include "Zentu/GUI/Cursor.h"

#include <memory>
#include <vector>

namespace Zentu {
namespace GUI {

using Core::C2DPoint;

namespace Private {

// A mouse event moved into a light widget's coordinates.
class CTranslatedMouseEvent : public virtual IMouseEvent
{
public:
  // Keeps a reference to the wrapped event, so the object must not outlive the handler call it is
  // built for. The offset is read once: a widget that moves inside its handler still sees the
  // position it had before.
  CTranslatedMouseEvent(IMouseEvent const& wrapped, ILightWidget const& widget)
    : m_wrapped(wrapped), m_offset(widget.GetPositionInHost())
  {
  }
  INativeEvent const& GetNativeEvent() const override { return m_wrapped.GetNativeEvent(); }
  C2DPoint GetPosition() const override
  {
    // With the pointer at (120, 45) in the host and the widget at (100, 30), the widget sees (20,
    // 15).
    C2DPoint const position = m_wrapped.GetPosition();
    return C2DPoint(position.x - m_offset.x, position.y - m_offset.y);
  }
  bool IsKeyDown(int key) const override { return m_wrapped.IsKeyDown(key); }
  bool IsButtonDown(int button) const override { return m_wrapped.IsButtonDown(button); }
  bool IsAnyButtonDown() const override { return m_wrapped.IsAnyButtonDown(); }

private:
  IMouseEvent const& m_wrapped;
  C2DPoint m_offset;
};

// The argument of the focus calls made by the input manager: no message behind it.
class CDummyEvent : public virtual INativeEvent
{
public:
  INativeEvent const& GetNativeEvent() const override { return *this; }
  UINT GetMessage() const override { return 0; }
  WPARAM GetWParam() const override { return 0; }
  LPARAM GetLParam() const override { return 0; }
  HWND GetWindowHandle() const override { return nullptr; }
  LRESULT GetResult() const override { return 0; }
  void SetResult(LRESULT) override {}
};

// A leave without a position: the pointer went to another widget.
class CPlainMouseEvent : public virtual IMouseEvent
{
public:
  explicit CPlainMouseEvent(IMouseEvent const& wrapped) : m_wrapped(wrapped) {}
  INativeEvent const& GetNativeEvent() const override { return m_wrapped.GetNativeEvent(); }
  C2DPoint GetPosition() const override { return C2DPoint(0, 0); }
  bool IsKeyDown(int key) const override { return m_wrapped.IsKeyDown(key); }
  bool IsButtonDown(int button) const override { return m_wrapped.IsButtonDown(button); }
  bool IsAnyButtonDown() const override { return m_wrapped.IsAnyButtonDown(); }

private:
  IMouseEvent const& m_wrapped;
};

} // namespace Private

using Private::CTranslatedMouseEvent;

// The root must not be null: the mouse router binds to it by reference in the initializer list.
// After the listeners are in place the current size and enabled state are copied once, since the
// events only tell of later changes.
CLightWidgetAdapter::CLightWidgetAdapter(ILightWidget* root, bool owned)
  : m_root(root, owned),
    m_inputManager(*this),
    m_mouseTarget(*root, m_inputManager),
    m_keyboardTarget(m_inputManager),
    m_sizeFollow(this, &CLightWidgetAdapter::FollowRootSize),
    m_enableFollow(this, &CLightWidgetAdapter::FollowRootEnable)
{
  SetOffscreenMode(2);
  root->AttachToHost(this, &m_inputManager);
  root->GetEnableEvents().AddListener(m_enableFollow);
  // A root without graphics has no size event to listen to; the adapter then takes its size just
  // once, from FollowRootSize below.
  if (Graphics::I2DGraphics* const graphics = root->GetGraphics())
    graphics->GetSizeEvent().AddListener(m_sizeFollow);
  FollowRootSize();
  // The base version is enough, because the override would write the state back to the root it was
  // just read from.
  CWidget::SetEnabled(root->IsEnabled());
}

// The order matters. The listeners are members of this object, so they are unhooked first, which
// counts most for a root that is not owned and lives on. The root goes last, because the mouse
// router refers to it until the window is destroyed.
CLightWidgetAdapter::~CLightWidgetAdapter()
{
  ILightWidget* const root = m_root.Get();
  root->GetEnableEvents().RemoveListener(&m_enableFollow);
  if (Graphics::I2DGraphics* const graphics = root->GetGraphics())
    graphics->GetSizeEvent().RemoveListener(&m_sizeFollow);
  // The window may still send messages while it goes: nothing is routed into the tree then.
  m_inputManager.SetCapturedWidget(nullptr);
  Destroy();
  // A root that is not owned survives this object and would otherwise still name a host and an
  // input manager that are gone.
  root->AttachToHost(nullptr, nullptr);
  m_root.Reset();
}

bool CLightWidgetAdapter::CreateNativeWindow(IWidget& parent)
{
  return CreateChildWindow(parent, /*doubleClicks*/ true, 0);
}

Graphics::I2DGraphics* CLightWidgetAdapter::GetGraphics()
{
  return m_root.Get() != nullptr ? &m_root->GetTreeDrawer() : nullptr;
}

bool CLightWidgetAdapter::ClientHitTest(C2DPoint const& point)
{
  // The adapter's own flag is tested first, so switching it off lets the point through even above
  // a sensitive child. The point is passed unshifted: client coordinates of the window serve as
  // the root's own.
  return IsMouseSensitive() && FindWidgetAt(*m_root, point) != nullptr;
}

void CLightWidgetAdapter::SetMouseSensitive(bool sensitive)
{
  m_root->SetMouseSensitive(sensitive);
  CWidget::SetMouseSensitive(sensitive);
}

void CLightWidgetAdapter::SetCursor(ICursor const* cursor)
{
  m_root->SetCursor(cursor);
}

ICursor const* CLightWidgetAdapter::GetCursor() const
{
  ILightWidget const* const hovered = m_mouseTarget.GetHovered();
  // GetHovered hands out its pointer unchecked, so Contains must confirm that the widget is still
  // in the tree before it is dereferenced.
  return hovered != nullptr && Contains(*m_root.Get(), hovered) ? hovered->GetCursor() : nullptr;
}

void CLightWidgetAdapter::SetEnabled(bool enabled)
{
  if (m_root.Get() != nullptr)
    m_root->Enable(enabled);
  CWidget::SetEnabled(enabled);
}

void CLightWidgetAdapter::FollowRootSize()
{
  SetSize(m_root->GetSize());
}

void CLightWidgetAdapter::FollowRootEnable()
{
  // The comparison ends the exchange between root and adapter: SetEnabled writes to the root,
  // whose event can lead back here, and once both agree nothing more is done.
  if (IsEnabled() != m_root->IsEnabled())
    SetEnabled(m_root->IsEnabled());
}

ILightWidget* CLightWidgetAdapter::FindWidgetAt(ILightWidget& widget, C2DPoint const& point)
{
  if (!widget.IsShown())
    return nullptr;
  std::unique_ptr<Containers::IIterator<ILightWidget>> const children(widget.CreateChildIterator());
  // Topmost first: the list runs bottom to top.
  std::vector<ILightWidget*> order;
  for (children->First(); !children->IsDone(); children->Next())
    order.push_back(children->Get());
  // A child whose subtree takes nothing does not stop the search, so a disabled widget on top lets
  // the point pass to the siblings beneath it and finally to the parent.
  for (auto it = order.rbegin(); it != order.rend(); ++it)
  {
    ILightWidget& child = **it;
    if (!child.IsShown())
      continue;
    // For whole numbers, a child at x 10 with width 50 is entered for x from 11 to 59. A point
    // (30, 40) over a child at (10, 5) goes down as (20, 35). A grandchild that sticks out of this
    // rectangle is not found there.
    C2DPoint const position = child.GetPosition();
    C2DPoint const size = child.GetSize();
    // Strictly inside: the edge columns and rows belong to what lies below.
    if (position.x < point.x && point.x < position.x + size.x && position.y < point.y && point.y < position.y + size.y)
      if (ILightWidget* const found = FindWidgetAt(child, C2DPoint(point.x - position.x, point.y - position.y)))
        return found;
  }
  // Reached only when no child took the point. The caller has already checked a child's rectangle;
  // for the widget the search started with, HitTest alone decides about the bounds.
  if (widget.IsEnabled() && widget.IsMouseSensitive() && widget.HitTest(point))
    return &widget;
  return nullptr;
}

// Searches down from the root rather than up through GetParent, because going up would dereference
// a pointer that may be dead. An absent or null widget costs a walk over the whole tree.
bool CLightWidgetAdapter::Contains(ILightWidget& root, ILightWidget const* widget)
{
  if (&root == widget)
    return true;
  std::unique_ptr<Containers::IIterator<ILightWidget>> const children(root.CreateChildIterator());
  for (children->First(); !children->IsDone(); children->Next())
    if (Contains(*children->Get(), widget))
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Focus

ILightWidget* CLightWidgetAdapter::CInputManager::LiveFocused()
{
  if (m_focused != nullptr && !Contains(m_adapter.GetRootWidget(), m_focused))
    m_focused = nullptr;
  return m_focused;
}

ILightWidget* CLightWidgetAdapter::CInputManager::LiveCaptured()
{
  if (m_captured != nullptr && !Contains(m_adapter.GetRootWidget(), m_captured))
    m_captured = nullptr;
  return m_captured;
}

// The widget is stored last on purpose: if clearing the focus leads back here, the nested call
// finds nothing focused and stores null, which this assignment then replaces.
void CLightWidgetAdapter::CInputManager::FocusLeft()
{
  ILightWidget* const focused = LiveFocused();
  SetFocusedWidget(nullptr);
  m_focusToRestore = focused;
}

// A widget focused in the meantime wins over the remembered one. This is the case when
// SetFocusedWidget itself brings the window its focus. The memory serves once and is cleared
// either way.
ILightWidget* CLightWidgetAdapter::CInputManager::FocusCameBack()
{
  if (m_focused == nullptr && m_focusToRestore != nullptr && Contains(m_adapter.GetRootWidget(), m_focusToRestore))
    m_focused = m_focusToRestore;
  m_focusToRestore = nullptr;
  return LiveFocused();
}

void CLightWidgetAdapter::CInputManager::SetFocusedWidget(ILightWidget* widget)
{
  ILightWidget* const previous = LiveFocused();
  // Focusing the focused widget again tells nobody anything.
  if (widget == previous && m_adapter.HasFocus() == (widget != nullptr))
    return;
  // Stored before anyone is told, so that handlers asking for the focus see the new widget and
  // FocusCameBack does not bring back an older one.
  m_focused = widget;
  Private::CDummyEvent const dummy;
  if (widget != previous && previous != nullptr)
    previous->GetKeyboardTarget().FocusLost(dummy);
  // The new widget is told by one of two ways. If the window has yet to get the keyboard focus,
  // its native focus event reaches the widget through CKeyboardRouter::FocusGained. If the window
  // already has it, as when the focus moves from one light widget to another, no such event comes
  // and the call is made here.
  if (m_adapter.HasFocus() != (widget != nullptr))
    m_adapter.SetFocus(widget != nullptr);
  else if (widget != nullptr)
    widget->GetKeyboardTarget().FocusGained(dummy);
}

// ---------------------------------------------------------------------------------------------
// Mouse routing

ILightWidget* CLightWidgetAdapter::CMouseRouter::Target(IMouseEvent const& event) const
{
  // Capture wins wherever the pointer is, so a pressed widget keeps getting events from outside
  // its bounds.
  ILightWidget* const captured = m_manager.LiveCaptured();
  return captured != nullptr ? captured : FindWidgetAt(m_root, event.GetPosition());
}

// Capture is set before the handler runs, so the handler may still change it. A press on nothing
// clears it, and a second button pressed during a capture goes to the same widget.
void CLightWidgetAdapter::CMouseRouter::Press(IMouseEvent const& event, Handler handler)
{
  ILightWidget* const widget = Target(event);
  m_manager.SetCapturedWidget(widget);
  if (widget != nullptr)
    (widget->GetMouseTarget().*handler)(CTranslatedMouseEvent(event, *widget));
}

// Clicks are made here, after the up call, which is why the router's own LeftClick and RightClick
// are empty. The capture is read before the up handler runs, so a handler that drops it does not
// lose the click.
void CLightWidgetAdapter::CMouseRouter::Release(IMouseEvent const& event, Handler up, Handler click)
{
  ILightWidget* const widget = Target(event);
  ILightWidget* const captured = m_manager.LiveCaptured();
  if (widget != nullptr)
  {
    CTranslatedMouseEvent const translated(event, *widget);
    (widget->GetMouseTarget().*up)(translated);
    if (widget == captured)
      (widget->GetMouseTarget().*click)(translated);
  }
  // With both buttons down, releasing one keeps the capture; it ends with the last.
  if (!event.IsAnyButtonDown())
    m_manager.SetCapturedWidget(nullptr);
}

// Takes no capture, so unless the handler sets one, the release that follows a double click brings
// an up but no further click.
void CLightWidgetAdapter::CMouseRouter::DoubleClick(IMouseEvent const& event, Handler handler)
{
  if (ILightWidget* const widget = Target(event))
    (widget->GetMouseTarget().*handler)(CTranslatedMouseEvent(event, *widget));
}

void CLightWidgetAdapter::CMouseRouter::ForgetRemovedHover()
{
  // No leave is sent, because the widget may already be deleted.
  if (m_hovered != nullptr && !Contains(m_root, m_hovered))
    m_hovered = nullptr;
}

void CLightWidgetAdapter::CMouseRouter::MouseEnter(IMouseEvent const& event)
{
  m_hovered = nullptr;
  if (ILightWidget* const widget = FindWidgetAt(m_root, event.GetPosition()))
  {
    widget->GetMouseTarget().MouseEnter(CTranslatedMouseEvent(event, *widget));
    m_hovered = widget;
  }
}

void CLightWidgetAdapter::CMouseRouter::MouseLeave(IMouseEvent const& event)
{
  ForgetRemovedHover();
  if (m_hovered == nullptr)
    return;
  ILightWidget* const hovered = m_hovered;
  m_hovered = nullptr;
  hovered->GetMouseTarget().MouseLeave(event);
}

void CLightWidgetAdapter::CMouseRouter::MouseHover(IMouseEvent const& event)
{
  if (ILightWidget* const widget = FindWidgetAt(m_root, event.GetPosition()))
    widget->GetMouseTarget().MouseHover(CTranslatedMouseEvent(event, *widget));
}

// Leave comes before enter, and an enter replaces the move. Going from A to B without capture, A
// gets a leave and B an enter; B's first MouseMove comes with the next event.
void CLightWidgetAdapter::CMouseRouter::MouseMove(IMouseEvent const& event)
{
  ForgetRemovedHover();
  ILightWidget* const widget = Target(event);
  bool const captured = widget != nullptr && m_manager.IsCapturedWidget(widget);
  // A captured widget stays the target outside its bounds, so a change of target cannot reveal
  // that the pointer left it; the hit test does.
  if (captured && widget->IsMouseOver())
  {
    CTranslatedMouseEvent const translated(event, *widget);
    if (!widget->HitTest(translated.GetPosition()))
    {
      widget->GetMouseTarget().MouseLeave(translated);
      m_hovered = nullptr;
    }
  }
  if (m_hovered != nullptr && m_hovered != widget)
  {
    ILightWidget* const left = m_hovered;
    m_hovered = nullptr;
    left->GetMouseTarget().MouseLeave(Private::CPlainMouseEvent(event));
  }
  if (m_hovered != nullptr)
    m_hovered->GetMouseTarget().MouseMove(CTranslatedMouseEvent(event, *m_hovered));
  else if (widget != nullptr)
  {
    CTranslatedMouseEvent const translated(event, *widget);
    // Outside its bounds a captured widget gets moves without an enter, so it does not count as
    // hovered until the pointer returns.
    if (captured && !widget->HitTest(translated.GetPosition()))
      widget->GetMouseTarget().MouseMove(translated);
    else
    {
      m_hovered = widget;
      widget->GetMouseTarget().MouseEnter(translated);
    }
  }
}

// Enter precedes the drag and leave follows it. Crossing the edge outwards gives drag then leave,
// further events outside give drags alone, and coming back gives enter then drag.
void CLightWidgetAdapter::CMouseRouter::MouseDrag(IMouseEvent const& event)
{
  ForgetRemovedHover();
  ILightWidget* const captured = m_manager.LiveCaptured();
  if (captured == nullptr)
    return;
  CTranslatedMouseEvent const translated(event, *captured);
  if (m_hovered == nullptr && captured->HitTest(translated.GetPosition()))
  {
    m_hovered = captured;
    captured->GetMouseTarget().MouseEnter(translated);
  }
  captured->GetMouseTarget().MouseDrag(translated);
  if (m_hovered != nullptr && captured->IsMouseOver() && !captured->HitTest(translated.GetPosition()))
  {
    captured->GetMouseTarget().MouseLeave(translated);
    m_hovered = nullptr;
  }
}

void CLightWidgetAdapter::CMouseRouter::MouseWheel(IMouseWheelEvent const& event)
{
  ForgetRemovedHover();
  // A disabled widget under the pointer does not swallow the wheel; it falls through to the
  // focused widget.
  if (m_hovered != nullptr && m_hovered->IsHoverWheel() && m_hovered->IsEnabled())
  {
    m_hovered->GetMouseTarget().MouseWheel(event);
    return;
  }
  if (ILightWidget* const focused = m_manager.LiveFocused())
    focused->GetMouseTarget().MouseWheel(event);
}

// ---------------------------------------------------------------------------------------------
// Keyboard routing

void CLightWidgetAdapter::CKeyboardRouter::KeyDown(IKeyEvent const& event)
{
  if (ILightWidget* const focused = m_manager.LiveFocused())
    focused->GetKeyboardTarget().KeyDown(event);
}

void CLightWidgetAdapter::CKeyboardRouter::KeyUp(IKeyEvent const& event)
{
  if (ILightWidget* const focused = m_manager.LiveFocused())
    focused->GetKeyboardTarget().KeyUp(event);
}

void CLightWidgetAdapter::CKeyboardRouter::HotKey(IHotKeyEvent const& event)
{
  if (ILightWidget* const focused = m_manager.LiveFocused())
    focused->GetKeyboardTarget().HotKey(event);
}

bool CLightWidgetAdapter::CKeyboardRouter::HandlesKey(IKeyEvent const& event)
{
  // Without a focused widget the answer is false, so the key is not claimed for the tree.
  ILightWidget* const focused = m_manager.LiveFocused();
  return focused != nullptr && focused->GetKeyboardTarget().HandlesKey(event);
}

void CLightWidgetAdapter::CKeyboardRouter::FocusGained(IEvent const& event)
{
  if (ILightWidget* const focused = m_manager.FocusCameBack())
    focused->GetKeyboardTarget().FocusGained(event);
}

void CLightWidgetAdapter::CKeyboardRouter::FocusLost(IEvent const&)
{
  // The native event is not passed on: SetFocusedWidget sends the widget its FocusLost with a
  // dummy event.
  m_manager.FocusLeft();
}

} // namespace GUI
} // namespace Zentu
