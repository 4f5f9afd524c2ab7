/*
 * Joins the bar and thumb drawing to a writable parameter. The control serves as the viewer the
 * graphics follow and as the target the mouse and keyboard handlers write to, so a click changes
 * the parameter and the picture follows from its events. Members are built in declaration order,
 * control and pushed state before the graphics, and the graphics before the mouse target that
 * refers to them. A change of the bar's size resets the pixel range of both input targets.
 */
#include "Zentu/DataModel/GUIWidgets/LinearParamSlider.h"

#include "Zentu/GUI/GUIEvents.h"

#include <algorithm>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

// ---- CSkinParamLinearSliderGraphics

CSkinParamLinearSliderGraphics::CSkinParamLinearSliderGraphics(Controls::IParamViewer& viewer, StateSource& state)
  : CLinearSliderGraphicsBase(viewer, state)
{
  // Both calls wait until this constructor, where GetStateIndex is implemented; the base
  // constructor only subscribes.
  FollowState();
  FollowPosition();
}

GUI::IWidgetBase::EWidgetState CSkinParamLinearSliderGraphics::GetStateIndex(GUI::IWidgetBase::EWidgetState state) const
{
  return state >= GUI::IWidgetBase::eDisabled && state <= GUI::IWidgetBase::eMouseOver ? state
                                                                                       : GUI::IWidgetBase::eNormal;
}

int CSkinParamLinearSliderGraphics::GetTrackLength() const
{
  Core::C2DPoint const bar = GetBar().GetSize();
  // Negative when the margins exceed the bar's length, so callers guard against it.
  return (GetBar().IsHorizontal() ? bar.x : bar.y) - GetBar().GetMarginBefore() - GetBar().GetMarginAfter();
}

// ---- CParamSliderMouseTarget

CParamSliderMouseTarget::CParamSliderMouseTarget(GUI::IMouseTarget& next, GUI::ILightWidget& widget,
                                                 CPushableWidgetState& state, Controls::IParamControl& control,
                                                 CSkinParamLinearSliderGraphics& graphics)
  : CParamKnobMouseControl(next, widget, state, control), m_sliderControl(control), m_graphics(graphics)
{
}

void CParamSliderMouseTarget::LeftDown(GUI::IMouseEvent const& event)
{
  Core::C2DPoint const p = event.GetPosition();
  // With Alt held, or on the thumb itself, the press goes on to the knob handling without a jump.
  if (!m_graphics.HitTestThumb(p) && !event.IsKeyDown(GUI::eKeyAlt))
  {
    // Jump to the click; the drag that follows continues the same gesture.
    m_sliderControl.Capture();
    CMultiBitmapLinearDrawer const& bar = m_graphics.GetBar();
    Core::C2DPoint const offset = m_graphics.GetThumbOffset();
    float const track = static_cast<float>(m_graphics.GetTrackLength());
    float position = 0.0f;
    // The offset and the first margin are taken off to count from the start of the track. With
    // offset 5, margin 10 and track 200, a click at 65 gives 50 / 200 = 0.25 on a horizontal bar
    // and 1 - 0.25 = 0.75 on a vertical one. A track of no length gives 0 and avoids the division.
    if (track > 0.0f)
      position = bar.IsHorizontal() ? static_cast<float>(p.x - bar.GetMarginBefore() - offset.x) / track
                                    : 1.0f - static_cast<float>(p.y - offset.y - bar.GetMarginAfter()) / track;
    m_sliderControl.SetPosition(position);
  }
  CParamKnobMouseControl::LeftDown(event);
}

// ---- CSkinLinearParamSlider

CSkinLinearParamSlider::CSkinLinearParamSlider(Controls::ICaptureParam& param)
  : m_control(param),
    m_pushed(*this),
    m_graphics(m_control, GetStateValue()),
    m_mouseTarget(CLightWidget::GetUserMouseTarget(), *this, m_pushed, m_control, m_graphics),
    m_keyboardTarget(CLightWidget::GetUserKeyboardTarget(), m_control, *this),
    m_barSizeCommand(this, &CSkinLinearParamSlider::OnBarSizeChanged)
{
  SetAutoFocus(true);
  ConnectToGraphics();
  m_graphics.GetBar().GetSizeEvent().AddListener(m_barSizeCommand);
}

CSkinLinearParamSlider::~CSkinLinearParamSlider()
{
  // Done while the command and the bar both still exist; members are destroyed after this body.
  m_graphics.GetBar().GetSizeEvent().RemoveListener(&m_barSizeCommand);
  RemoveAllChildren();
  DisconnectFromGraphics();
}

void CSkinLinearParamSlider::SetHorizontal(bool horizontal)
{
  // Drawing and mouse handling keep separate orientation flags, so change them together here and
  // not on the bar alone.
  m_graphics.GetBar().SetHorizontal(horizontal);
  m_mouseTarget.SetHorizontal(horizontal);
}

void CSkinLinearParamSlider::SetPixelRange(int pixels)
{
  m_mouseTarget.SetPixelRange(static_cast<float>(pixels));
  m_keyboardTarget.SetPixelRange(static_cast<float>(pixels));
}

void CSkinLinearParamSlider::UpdatePixelRange()
{
  SetPixelRange(std::max(m_graphics.GetTrackLength(), 0));
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
