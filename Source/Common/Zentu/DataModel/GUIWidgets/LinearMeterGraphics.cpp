/*
 * Lays out and paints a bar with a thumb whose centre follows the end of the bar's fill. Position
 * events set the bar's fraction, state events pick one image index for bar and thumb, and a
 * repaint request from either child repaints the whole graphics. The thumb's place is not stored:
 * GetThumbPosition derives it from the bar's fraction, size and margins, for Draw and for hit
 * tests alike. GetNaturalSize adds the room an overhanging thumb needs, and SetSize takes the same
 * room off again.
 */
#include "Zentu/DataModel/GUIWidgets/LinearMeterGraphics.h"

#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <algorithm>
#include <memory>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

Core::C2DPoint Minus(Core::C2DPoint const& a, Core::C2DPoint const& b)
{
  return Core::C2DPoint(a.x - b.x, a.y - b.y);
}

// For -1 the middle pixel is taken, rounded down: size 21 gives 10, size 20 gives 9. Size 0 gives
// 0, since -1 / 2 truncates towards zero.
int Centre(int given, int size)
{
  return given != -1 ? given : (size - 1) / 2;
}

} // namespace

template <class TState, int N, class TWidgetState>
TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::TGUISkinParamLinearMeterGraphics(
    Controls::IParamViewer& viewer, StateSource& state)
  : m_viewer(viewer),
    m_state(state),
    m_positionCommand(this, &TGUISkinParamLinearMeterGraphics::FollowPosition),
    m_stateCommand(this, &TGUISkinParamLinearMeterGraphics::FollowState),
    m_forwardCommand(this, &TGUISkinParamLinearMeterGraphics::ForwardInvalidate)
{
  m_bar.SetSlotCount(N);
  m_thumb.GetCatalog().SetCount(N);
  // GetStateIndex is still pure virtual while this constructor runs, so it only subscribes; the
  // first FollowState has to come from a derived constructor.
  m_viewer.GetPositionEvent().AddListener(m_positionCommand);
  m_viewer.GetReverseEvents().AddListener(m_positionCommand);
  m_state.GetValueChangedEvents().AddListener(m_stateCommand);
  m_bar.GetInvalidateEvent().AddListener(m_forwardCommand);
  m_thumb.GetInvalidateEvent().AddListener(m_forwardCommand);
}

template <class TState, int N, class TWidgetState>
TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::~TGUISkinParamLinearMeterGraphics()
{
  // The commands are members of this object, so they have to leave the viewer and the state value,
  // which outlive it, before they are destroyed.
  m_viewer.GetPositionEvent().RemoveListener(&m_positionCommand);
  m_viewer.GetReverseEvents().RemoveListener(&m_positionCommand);
  m_state.GetValueChangedEvents().RemoveListener(&m_stateCommand);
  m_bar.GetInvalidateEvent().RemoveListener(&m_forwardCommand);
  m_thumb.GetInvalidateEvent().RemoveListener(&m_forwardCommand);
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::SetBarCenter(int x, int y)
{
  m_barCenterX = x;
  m_barCenterY = y;
  Invalidate();
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::SetThumbCenter(int x, int y)
{
  m_thumbCenterX = x;
  m_thumbCenterY = y;
  Invalidate();
}

template <class TState, int N, class TWidgetState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetBarCenter() const
{
  Core::C2DPoint const size = m_bar.GetSize();
  return Core::C2DPoint(Centre(m_barCenterX, size.x), Centre(m_barCenterY, size.y));
}

template <class TState, int N, class TWidgetState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetThumbCenter() const
{
  Core::C2DPoint const size = m_thumb.GetCatalog().GetLargestSize();
  return Core::C2DPoint(Centre(m_thumbCenterX, size.x), Centre(m_thumbCenterY, size.y));
}

template <class TState, int N, class TWidgetState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetThumbOffset() const
{
  // A thumb that reaches further than the bar before their common centre pushes the bar inwards;
  // otherwise the offset is 0. For a horizontal bar, thumb centre (10, 12), margin before 4 and
  // bar centre y 5 give (6, 7).
  Core::C2DPoint const bar = GetBarCenter();
  Core::C2DPoint const thumb = GetThumbCenter();
  if (m_bar.IsHorizontal())
    return Core::C2DPoint(std::max(thumb.x - m_bar.GetMarginBefore(), 0), std::max(thumb.y - bar.y, 0));
  return Core::C2DPoint(std::max(thumb.x - bar.x, 0), std::max(thumb.y - m_bar.GetMarginAfter(), 0));
}

template <class TState, int N, class TWidgetState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetThumbPosition() const
{
  Core::C2DPoint const bar = GetBarCenter();
  Core::C2DPoint const thumb = GetThumbCenter();
  Core::C2DPoint const offset = GetThumbOffset();
  Core::C2DPoint const size = m_bar.GetSize();
  int const before = m_bar.GetMarginBefore();
  int const after = m_bar.GetMarginAfter();
  float const p = m_bar.GetFraction();
  if (m_bar.IsHorizontal())
  {
    // The centre moves over the pixels between the margins, numbered from 0, hence the - 1. With a
    // bar 100 wide, margins of 4, thumb centre 10 and offset 6, along runs from 0 to 91 and the
    // thumb's left edge from 0 - 10 + 4 + 6 = 0 to 91.
    int const along = Controls::TruncateToInt(static_cast<float>(size.x - after - before - 1) * p + 0.5f);
    return Core::C2DPoint(along - thumb.x + before + offset.x, std::max(bar.y - thumb.y, 0));
  }
  // Pixels count from the top while the value grows from the bottom, so the fraction is turned
  // round: with 90 pixels between the margins, p = 0.25 gives 89 * 0.75 + 0.5 = 67.25, pixel 67.
  int const along = Controls::TruncateToInt(static_cast<float>(size.y - before - after - 1) * (1.0f - p) + 0.5f);
  return Core::C2DPoint(std::max(bar.x - thumb.x, 0), along - thumb.y + after + offset.y);
}

template <class TState, int N, class TWidgetState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::ThumbAlongAxis() const
{
  Core::C2DPoint const centre = GetThumbCenter();
  Core::C2DPoint const size = m_thumb.GetCatalog().GetLargestSize();
  return m_bar.IsHorizontal() ? Core::C2DPoint(centre.x, size.x) : Core::C2DPoint(centre.y, size.y);
}

template <class TState, int N, class TWidgetState>
Core::C2DPoint TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::GetNaturalSize() const
{
  Core::C2DPoint const bar = m_bar.GetSize();
  Core::C2DPoint const thumb = m_thumb.GetCatalog().GetLargestSize();
  Core::C2DPoint const offset = GetThumbOffset();
  Core::C2DPoint const along = ThumbAlongAxis();
  // The margins at the first edge of the images along the axis (left or top) and at the last.
  int const first = m_bar.IsHorizontal() ? m_bar.GetMarginBefore() : m_bar.GetMarginAfter();
  int const last = m_bar.IsHorizontal() ? m_bar.GetMarginAfter() : m_bar.GetMarginBefore();
  // Each min is minus the pixels by which the thumb overhangs that end, or 0 if it fits. A thumb
  // of 21 with centre 10 and margins of 4 gives -6 and 4 - 21 + 10 + 1 = -6, so extra is 12. A
  // thumb size of 0 reserves nothing.
  int const extra = along.y == 0 ? 0 : -(std::min(first - along.x, 0) + std::min(last - along.y + along.x + 1, 0));
  if (m_bar.IsHorizontal())
  {
    int const thumbTop = std::max(GetBarCenter().y - GetThumbCenter().y, 0);
    return Core::C2DPoint(bar.x + extra, std::max(offset.y + bar.y, thumbTop + thumb.y));
  }
  int const thumbLeft = std::max(GetBarCenter().x - GetThumbCenter().x, 0);
  return Core::C2DPoint(std::max(offset.x + bar.x, thumbLeft + thumb.x), bar.y + extra);
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::UpdateSizes()
{
  // The bar comes first because GetNaturalSize reads its size. The base SetSize is named outright,
  // since the override would work out the bar's length again from the total.
  m_bar.UpdateSize();
  m_thumb.UpdateSize();
  C2DGraphicsBase::SetSize(GetNaturalSize());
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::FollowPosition()
{
  // The thumb needs no call of its own: the bar's repaint request reaches the whole graphics, and
  // Draw then places the thumb by the new fraction. Reversal swaps the bar's images and leaves the
  // thumb's place alone.
  m_bar.SetFraction(m_viewer.GetPosition());
  m_bar.SetInverted(m_viewer.IsReversed());
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::FollowState()
{
  int const index = static_cast<int>(GetStateIndex(static_cast<TWidgetState>(m_state.GetValue())));
  m_bar.SetSlot(index);
  m_thumb.SetIndex(index);
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::Draw(Graphics::IDrawSurface& surface,
                                                                     Graphics::ISimple2DRegion const* region) const
{
  // The clip is moved below, so it has to be a copy: the caller's region is const.
  std::unique_ptr<Graphics::ISimple2DRegion> const clip(region != nullptr ? region->Clone()
                                                                          : new Graphics::CSimple2DRegion(GetBounds()));
  Core::C2DPoint const offset = GetThumbOffset();
  surface.OffsetOrigin(offset);
  // The origin now lies at the bar's corner, so the clip moves the opposite way to stay on the
  // same pixels.
  clip->Offset(Core::C2DPoint(-offset.x, -offset.y));
  m_bar.Draw(surface, clip.get());
  surface.OffsetOrigin(Core::C2DPoint(-offset.x, -offset.y));

  Core::C2DPoint const thumb = GetThumbPosition();
  surface.OffsetOrigin(thumb);
  m_thumb.Draw(surface, nullptr);
  surface.OffsetOrigin(Core::C2DPoint(-thumb.x, -thumb.y));
}

template <class TState, int N, class TWidgetState>
bool TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::HitTest(Core::C2DPoint const& point) const
{
  return m_bar.HitTest(Minus(point, GetThumbOffset())) || HitTestThumb(point);
}

template <class TState, int N, class TWidgetState>
bool TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::HitTestThumb(Core::C2DPoint const& point) const
{
  return m_thumb.HitTest(Minus(point, GetThumbPosition()));
}

template <class TState, int N, class TWidgetState>
void TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::SetSize(Core::C2DPoint const& size)
{
  C2DGraphicsBase::SetSize(size);
  Core::C2DPoint const own = GetSize();
  Core::C2DPoint const along = ThumbAlongAxis();
  int const first = m_bar.IsHorizontal() ? m_bar.GetMarginBefore() : m_bar.GetMarginAfter();
  int const last = m_bar.IsHorizontal() ? m_bar.GetMarginAfter() : m_bar.GetMarginBefore();
  int length = m_bar.IsHorizontal() ? own.x : own.y;
  // The reverse of GetNaturalSize: both terms are 0 or negative, so a total of 112 with an
  // overhang of 6 at each end leaves a bar of 100.
  if (along.y != 0)
    length += std::min(first - along.x, 0) + std::min(last - along.y + along.x + 1, 0);
  length = std::max(length, 0);
  Core::C2DPoint const bar = m_bar.GetSize();
  m_bar.SetSize(m_bar.IsHorizontal() ? Core::C2DPoint(length, bar.y) : Core::C2DPoint(bar.x, length));
}

template <class TState, int N, class TWidgetState>
bool TGUISkinParamLinearMeterGraphics<TState, N, TWidgetState>::IsTransparent() const
{
  // Only a bar that fills the whole graphics covers it.
  return m_bar.IsTransparent() || GetThumbOffset() != Core::C2DPoint(0, 0) || m_bar.GetSize() != GetSize();
}

// The member bodies are visible only in this source, so another combination of arguments needs its
// own instantiation here to link elsewhere.
template class TGUISkinParamLinearMeterGraphics<InactiveWidget::EStateValue, 2, GUI::IWidgetBase::EWidgetState>;
template class TGUISkinParamLinearMeterGraphics<GUI::IWidgetBase::EWidgetState, 4, GUI::IWidgetBase::EWidgetState>;

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
