/*
 * Turns mouse and key events on a pad into capture, position change and release calls on its
 * parameter controls. Both input objects inherit the controls, pixel ranges and switches from
 * CScratchPadAxes, but each has its own copy of the settings, so a range or DisableZ must be set
 * on both. Mouse drags work from a stored start point, while wheel and keys add steps from
 * GetUnitStep to the current position. Fine mode has to be set on a control before its step is
 * computed. A capture opened by a press or key stays open until the matching up event; the wheel
 * and Alt click close theirs at once.
 */
#include "Zentu/DataModel/GUIWidgets/ScratchPadControls.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"
#include "Zentu/DataModel/GUIWidgets/FineEditDialogs.h"
#include "Zentu/DataModel/GUIWidgets/ParamKnobMouseControl.h"
#include "Zentu/GUI/GUIEvents.h"
#include "Zentu/GUI/LightWidget.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

using GUI::IKeyEvent;

namespace {

// 1, or one over the fine ratio while the control is in fine mode.
float DragFactor(Controls::IParamControl const& control, bool fine)
{
  // A ratio of 0 or less counts as no fine mode, which also keeps the division valid. With a ratio
  // of 10, a drag worth 0.5 moves the value by 0.05 in fine mode.
  int const ratio = control.GetFineRatio();
  return fine && ratio > 0 ? 1.0f / static_cast<float>(ratio) : 1.0f;
}

} // namespace

CScratchPadAxes::CScratchPadAxes(GUI::ILightWidget& widget, Controls::IParamControl& x, Controls::IParamControl& y,
                                 Controls::IParamControl& z)
  : m_widget(widget), m_x(x), m_y(y), m_z(z)
{
}

// Defined here because the header only forward-declares the dialog, and destroying m_dialog needs
// its complete type.
CScratchPadAxes::~CScratchPadAxes() = default;

// The fine-edit dialog edits z, so it has to go off together with z.
void CScratchPadAxes::DisableZ()
{
  m_zEnabled = false;
  m_fineEditEnabled = false;
}

CScratchPadMouseControl::CScratchPadMouseControl(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                                 Controls::IParamControl& x, Controls::IParamControl& y,
                                                 Controls::IParamControl& z)
  : GUI::CMouseTarget(&next), CScratchPadAxes(widget, x, y, z)
{
}

CScratchPadMouseControl::~CScratchPadMouseControl() = default;

void CScratchPadMouseControl::LeftDown(GUI::IMouseEvent const& event)
{
  if (event.IsKeyDown(GUI::eKeyAlt))
  {
    // A disabled z becomes a null entry, which the loops skip.
    Controls::IParamControl* const controls[] = {&m_x, &m_y, m_zEnabled ? &m_z : nullptr};
    // Three passes rather than one: every control is captured before the first reset and none is
    // released until the last, so the resets share one overlapping gesture. m_dragging stays
    // false, so LeftUp does not release them a second time.
    for (Controls::IParamControl* control : controls)
      if (control != nullptr)
        control->Capture();
    for (Controls::IParamControl* control : controls)
      if (control != nullptr)
        control->ResetToDefault();
    for (Controls::IParamControl* control : controls)
      if (control != nullptr)
        control->Release();
  }
  else
  {
    m_dragging = true;
    m_startX = m_x.GetPosition();
    m_startY = m_y.GetPosition();
    m_anchor = m_last = event.GetPosition();
    bool const shift = event.IsKeyDown(GUI::eKeyShift);
    m_x.SetFineMode(shift);
    m_y.SetFineMode(shift);
    // Read back from the controls rather than taken from Shift, so that MouseDrag compares like
    // with like when it looks for a change of mode.
    m_lastFine = m_x.IsFineMode() || m_y.IsFineMode();
    m_x.Capture();
    m_y.Capture();
  }
  GUI::CMouseTarget::LeftDown(event);
}

// Positions are computed from the start of the segment, not from the previous event, so rounding
// does not add up over a long drag. With a range of 40 and a start of 0.25, 10 pixels to the right
// give 10 / 40 + 0.25 = 0.5. The y difference is taken the other way round because pixel y grows
// downwards.
void CScratchPadMouseControl::MouseDrag(GUI::IMouseEvent const& event)
{
  if (m_dragging)
  {
    bool const shift = event.IsKeyDown(GUI::eKeyShift);
    m_x.SetFineMode(shift);
    m_y.SetFineMode(shift);
    bool const fine = m_x.IsFineMode() || m_y.IsFineMode();
    if (fine != m_lastFine)
    {
      // A new segment from where the values are: changing Shift never makes them jump.
      m_anchor = m_last;
      m_startX = m_x.GetPosition();
      m_startY = m_y.GetPosition();
    }
    Core::C2DPoint const p = event.GetPosition();
    if (m_pixelRangeX != 0.0f)
      m_x.SetPosition(static_cast<float>(p.x - m_anchor.x) / m_pixelRangeX * DragFactor(m_x, fine) + m_startX);
    if (m_pixelRangeY != 0.0f)
      m_y.SetPosition(static_cast<float>(m_anchor.y - p.y) / m_pixelRangeY * DragFactor(m_y, fine) + m_startY);
    m_lastFine = fine;
    m_last = p;
  }
  GUI::CMouseTarget::MouseMove(event);
}

void CScratchPadMouseControl::LeftUp(GUI::IMouseEvent const& event)
{
  // Only a drag left x and y captured, so only a drag releases them here.
  if (m_dragging)
  {
    m_dragging = false;
    m_x.Release();
    m_y.Release();
  }
  bool const shift = event.IsKeyDown(GUI::eKeyShift);
  m_x.SetFineMode(shift);
  m_y.SetFineMode(shift);
  GUI::CMouseTarget::LeftUp(event);
}

void CScratchPadMouseControl::LeftDoubleClick(GUI::IMouseEvent const& event)
{
  if (m_fineEditEnabled)
    OpenFineEditDialog(m_dialog, m_z, m_widget, GUI::LightWidgetPointToScreen(event.GetPosition(), m_widget));
  GUI::CMouseTarget::LeftDoubleClick(event);
}

// Unlike the Alt click, this leaves the controls captured until RightUp, so the gesture lasts as
// long as the button is held.
void CScratchPadMouseControl::RightDown(GUI::IMouseEvent const& event)
{
  Controls::IParamControl* const controls[] = {&m_x, &m_y, m_zEnabled ? &m_z : nullptr};
  for (Controls::IParamControl* control : controls)
    if (control != nullptr)
    {
      control->Capture();
      control->ResetToDefault();
    }
  GUI::CMouseTarget::RightDown(event);
}

void CScratchPadMouseControl::RightUp(GUI::IMouseEvent const& event)
{
  m_x.Release();
  m_y.Release();
  if (m_zEnabled)
    m_z.Release();
  GUI::CMouseTarget::RightUp(event);
}

void CScratchPadMouseControl::MouseWheel(GUI::IMouseWheelEvent const& event)
{
  if (m_zEnabled)
  {
    m_z.Capture();
    // Must precede GetUnitStep, whose step for a continuous control depends on the fine factor.
    // Fine mode is cleared again before the release, so every wheel event is a complete gesture
    // that leaves no mode behind.
    m_z.SetFineMode(event.IsKeyDown(GUI::eKeyShift));
    float const change =
        static_cast<float>(event.GetDelta()) * CScratchPadKeyboardControl::GetUnitStep(m_z, m_pixelRangeZ);
    m_z.SetPosition(m_z.GetPosition() + change);
    m_z.SetFineMode(false);
    m_z.Release();
  }
  GUI::CMouseTarget::MouseWheel(event);
}

CScratchPadKeyboardControl::CScratchPadKeyboardControl(GUI::IKeyboardTarget& next, GUI::ILightWidget& widget,
                                                       Controls::IParamControl& x, Controls::IParamControl& y,
                                                       Controls::IParamControl& z)
  : GUI::CKeyboardTarget(&next), CScratchPadAxes(widget, x, y, z)
{
}

CScratchPadKeyboardControl::~CScratchPadKeyboardControl() = default;

// Shared by the keys and the mouse wheel so that both step alike. A continuous control with a
// factor of 1 and a range of 40 moves by 0.025.
float CScratchPadKeyboardControl::GetUnitStep(Controls::IParamControl const& control, float pixelRange)
{
  return KnobUnitStep(control, pixelRange);
}

// Leaves the control captured; KeyUp releases it, so the repeats of a held key belong to one
// gesture. A negative count steps down.
void CScratchPadKeyboardControl::StepBy(Controls::IParamControl& control, float count, float pixelRange)
{
  control.Capture();
  control.SetPosition(control.GetPosition() + GetUnitStep(control, pixelRange) * count);
}

// Works like StepBy with the step enlarged by the control's page factor: a factor of 10 and a unit
// step of 0.025 move the position by 0.25.
void CScratchPadKeyboardControl::PageBy(Controls::IParamControl& control, float count, float pixelRange)
{
  control.Capture();
  control.SetPosition(control.GetPosition() + control.GetPageFactor() * GetUnitStep(control, pixelRange) * count);
}

void CScratchPadKeyboardControl::SetFineMode(bool fine)
{
  m_x.SetFineMode(fine);
  m_y.SetFineMode(fine);
  if (m_zEnabled)
    m_z.SetFineMode(fine);
}

void CScratchPadKeyboardControl::ResetAll()
{
  m_x.ResetToDefault();
  m_y.ResetToDefault();
  if (m_zEnabled)
    m_z.ResetToDefault();
}

void CScratchPadKeyboardControl::KeyDown(IKeyEvent const& event)
{
  // Comes before the switch because the steps below depend on the fine mode.
  SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  // One event can stand for several repeats: a count of 3 moves three steps at once.
  float const n = static_cast<float>(event.GetRepeatCount());
  switch (event.GetKey())
  {
  case IKeyEvent::eUp:
    StepBy(m_y, n, m_pixelRangeY);
    break;
  case IKeyEvent::eDown:
    StepBy(m_y, -n, m_pixelRangeY);
    break;
  case IKeyEvent::eLeft:
    StepBy(m_x, -n, m_pixelRangeX);
    break;
  case IKeyEvent::eRight:
    StepBy(m_x, n, m_pixelRangeX);
    break;
  case IKeyEvent::ePageUp:
    PageBy(m_y, n, m_pixelRangeY);
    break;
  case IKeyEvent::ePageDown:
    PageBy(m_y, -n, m_pixelRangeY);
    break;
  case IKeyEvent::eCharacter: {
    // On a reversed z, "+" lowers the position and "-" raises it.
    float const sign = m_z.IsReversed() ? -1.0f : 1.0f;
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
      if (m_zEnabled)
      {
        // Most keyboards need Shift to type "+": it asks for no finer steps, so both keys step alike.
        SetFineMode(false);
        StepBy(m_z, event.GetCharacter() == '+' ? n * sign : -n * sign, m_pixelRangeZ);
        // Lets HandlesKey recognise the coming key release, which KeyUp needs to release z.
        m_characterGesture = true;
      }
      break;
    case 'd':
    case 'D':
      ResetAll();
      break;
    case 'e':
    case 'E':
      if (m_fineEditEnabled)
      {
        // The dialog is placed at the middle of the pad in screen coordinates: an origin of (100,
        // 50) and a size of 60 by 40 give (130, 70).
        Core::C2DPoint const origin = GUI::LightWidgetPointToScreen(Core::C2DPoint(0, 0), m_widget);
        Core::C2DPoint const size = m_widget.GetSize();
        OpenFineEditDialog(m_dialog, m_z, m_widget, Core::C2DPoint(origin.x + size.x / 2, origin.y + size.y / 2));
      }
      break;
    default:
      break;
    }
    break;
  }
  default:
    break;
  }
  GUI::CKeyboardTarget::KeyDown(event);
}

void CScratchPadKeyboardControl::KeyUp(IKeyEvent const& event)
{
  // HandlesKey reads m_characterGesture, so the flag may be cleared only after this test.
  if (HandlesKey(event))
  {
    m_characterGesture = false;
    m_x.Release();
    m_y.Release();
    if (m_zEnabled)
      m_z.Release();
  }
  // Takes up the current Shift state again, since "+" and "-" switched fine mode off.
  SetFineMode(event.IsKeyDown(GUI::eKeyShift));
  GUI::CKeyboardTarget::KeyUp(event);
}

bool CScratchPadKeyboardControl::HandlesKey(IKeyEvent const& event)
{
  switch (event.GetKey())
  {
  case IKeyEvent::eUp:
  case IKeyEvent::eDown:
  case IKeyEvent::eLeft:
  case IKeyEvent::eRight:
  case IKeyEvent::ePageUp:
  case IKeyEvent::ePageDown:
    return true;
  case IKeyEvent::eCharacter:
    switch (event.GetCharacter())
    {
    case '+':
    case '-':
    case 'D':
    case 'E':
    case 'd':
    case 'e':
      return true;
    default:
      break;
    }
    break;
  default:
    // A typed character's key goes up as a plain key: it ends the character's gesture.
    if (m_characterGesture)
      return true;
    break;
  }
  return GUI::CKeyboardTarget::HandlesKey(event);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
