/*
 * Carries events to their next receiver: mouse events to an inner target, if there is one, and
 * native events to the window's default procedure. It also decides whether a key belongs to the
 * focused control, by asking that same procedure for its dialog code.
 */
#include "Zentu/GUI/EventTargets.h"

#include "Zentu/GUI/Win32Events.h"

#include "Platform/Win32/User32.h"

namespace Zentu {
namespace GUI {

namespace {

// Handlers receive const events; the default procedure writes the message's result.
void CallDefault(IWindowProc& procedure, IEvent const& event)
{
  // The cast is needed because the default procedure stores its answer in the event, which
  // handlers see as const.
  procedure.CallDefaultProc(const_cast<INativeEvent&>(event.GetNativeEvent()));
}

} // namespace

// Each expansion defines one forwarding method; without an inner target the event is dropped.
#define ZENTU_FORWARD(name, type)                                                                                      \
  void CMouseTarget::name(type const& event)                                                                           \
  {                                                                                                                    \
    if (m_inner != nullptr)                                                                                            \
      m_inner->name(event);                                                                                            \
  }

ZENTU_FORWARD(LeftDown, IMouseEvent)
ZENTU_FORWARD(LeftUp, IMouseEvent)
ZENTU_FORWARD(LeftClick, IMouseEvent)
ZENTU_FORWARD(LeftDoubleClick, IMouseEvent)
ZENTU_FORWARD(RightDown, IMouseEvent)
ZENTU_FORWARD(RightUp, IMouseEvent)
ZENTU_FORWARD(RightClick, IMouseEvent)
ZENTU_FORWARD(RightDoubleClick, IMouseEvent)
ZENTU_FORWARD(MouseEnter, IMouseEvent)
ZENTU_FORWARD(MouseMove, IMouseEvent)
ZENTU_FORWARD(MouseHover, IMouseEvent)
ZENTU_FORWARD(MouseLeave, IMouseEvent)
ZENTU_FORWARD(MouseDrag, IMouseEvent)
ZENTU_FORWARD(MouseWheel, IMouseWheelEvent)

#undef ZENTU_FORWARD

void CNativeMouseTarget::Default(IEvent const& event)
{
  CallDefault(m_procedure, event);
}

void CNativeKeyboardTarget::Default(IEvent const& event)
{
  CallDefault(m_procedure, event);
}

void CNativeWidgetEventsHandler::Default(IEvent const& event)
{
  CallDefault(m_procedure, event);
}

bool CNativeKeyboardTarget::HandlesKey(IKeyEvent const& event)
{
  INativeEvent const& native = event.GetNativeEvent();
  // A separate event carries the question, so the result of the key event itself stays untouched.
  CWin32NativeEvent query(native.GetWindowHandle(), WM_GETDLGCODE, native.GetWParam(), 0);
  m_procedure.CallDefaultProc(query);
  LRESULT const code = query.GetResult();
  if ((code & DLGC_WANTALLKEYS) != 0)
    return true;
  IKeyEvent::EKey const key = event.GetKey();
  // DLGC_HASSETSEL marks an edit control: it keeps characters and arrows but gives up Return and
  // Escape. A code of DLGC_HASSETSEL | DLGC_WANTCHARS therefore yields true for eLeft and false
  // for eTab. One that also reports DLGC_WANTALLKEYS has already returned true above.
  if ((code & DLGC_HASSETSEL) != 0)
  {
    switch (key)
    {
    case IKeyEvent::eReturn:
      return false;
    case IKeyEvent::eTab:
      return (code & DLGC_WANTTAB) != 0;
    case IKeyEvent::eEscape:
      return false;
    default:
      return true;
    }
  }
  switch (key)
  {
  case IKeyEvent::eCharacter:
    return (code & DLGC_WANTCHARS) != 0;
  case IKeyEvent::eReturn:
    // Only the default push button claims Return; Space below is claimed by other push buttons and
    // radio buttons too.
    return (code & DLGC_DEFPUSHBUTTON) != 0;
  case IKeyEvent::eSpace:
    return (code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON | DLGC_RADIOBUTTON)) != 0;
  case IKeyEvent::eTab:
    return (code & DLGC_WANTTAB) != 0;
  case IKeyEvent::eUp:
  case IKeyEvent::eDown:
  case IKeyEvent::eLeft:
  case IKeyEvent::eRight:
    return (code & DLGC_WANTARROWS) != 0;
  default:
    return false;
  }
}

} // namespace GUI
} // namespace Zentu
