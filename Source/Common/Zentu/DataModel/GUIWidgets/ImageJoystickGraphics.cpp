/*
 * Places a handle image from two viewer positions and draws the image of the current state there.
 * The corner is cached in m_place: position and size events refresh it through OnMove, while the
 * margin and image setters refresh it themselves. Draw and HitTest read the cache, so a new input
 * to GetHandlePlace must refresh it as well. A state change only repaints.
 */
#include "Zentu/DataModel/GUIWidgets/ImageJoystickGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

CImageJoystickGraphics::CImageJoystickGraphics(StateSource& state, Controls::IParamViewer& x, Controls::IParamViewer& y)
  : m_state(state), m_x(x), m_y(y)
{
  m_catalog.SetCount(kStateCount);
  m_x.GetPositionEvent().AddListener(m_moveCommand);
  m_y.GetPositionEvent().AddListener(m_moveCommand);
  GetSizeEvent().AddListener(m_moveCommand);
  m_state.GetValueChangedEvents().AddListener(m_repaintCommand);
  // The events report later changes only, so the first place is computed here.
  m_place = GetHandlePlace();
}

CImageJoystickGraphics::~CImageJoystickGraphics()
{
  m_state.GetValueChangedEvents().RemoveListener(&m_repaintCommand);
  GetSizeEvent().RemoveListener(&m_moveCommand);
  m_y.GetPositionEvent().RemoveListener(&m_moveCommand);
  m_x.GetPositionEvent().RemoveListener(&m_moveCommand);
}

void CImageJoystickGraphics::SetMarginX(int32_t margin)
{
  if (margin == m_marginX)
    return;
  m_marginX = margin;
  // Refreshed before the notification, so that margin listeners already find the new place.
  m_place = GetHandlePlace();
  m_marginsEvent.Notify();
  InvalidateAll();
}

void CImageJoystickGraphics::SetMarginY(int32_t margin)
{
  if (margin == m_marginY)
    return;
  m_marginY = margin;
  m_place = GetHandlePlace();
  m_marginsEvent.Notify();
  InvalidateAll();
}

void CImageJoystickGraphics::SetNormalImage(int slot, Graphics::ISharedImage const& image,
                                            Graphics::ISharedBitmap const* mask)
{
  m_catalog.SetNormalImage(slot, image, mask);
  // A new normal image can change the handle's size, and with it the default hotspot and the
  // place.
  m_place = GetHandlePlace();
  InvalidateAll();
}

void CImageJoystickGraphics::SetAlphaImage(int slot, Graphics::ISharedImage const& image,
                                           Graphics::ISharedBitmap const* mask)
{
  m_catalog.SetAlphaImage(slot, image, mask);
  m_place = GetHandlePlace();
  InvalidateAll();
}

Core::C2DPoint CImageJoystickGraphics::GetHandleSize() const
{
  return m_catalog.GetImageSize(PushableWidget::eNormal);
}

Core::C2DPoint CImageJoystickGraphics::GetHotspot() const
{
  Core::C2DPoint const handle = GetHandleSize();
  // A coordinate of -1 stands for the middle of the handle, separately per axis: a handle 21 wide
  // gives 10.
  return Core::C2DPoint(m_hotspot.x == -1 ? handle.x / 2 : m_hotspot.x, m_hotspot.y == -1 ? handle.y / 2 : m_hotspot.y);
}

Core::C2DPoint CImageJoystickGraphics::GetHandlePlace() const
{
  // In wide arithmetic: margins come from skins and may be anything.
  Core::C2DPoint const size = GetSize();
  Core::C2DPoint const hotspot = GetHotspot();
  // With extent 100, margin 10, position 0.25 and hotspot 8, the travel is 80, the offset
  // trunc(20.5) = 20 and the corner 20 + 10 - 8 = 22. The clamp comes before the cast because
  // converting an out-of-range double to int32_t is undefined.
  auto const place = [](int32_t extent, int32_t margin, float position, int32_t hot) {
    double const travel = double(extent) - 2.0 * double(margin);
    double const offset = std::trunc(travel * double(position) + 0.5);
    double const corner = offset + double(margin) - double(hot);
    return int32_t(std::clamp(corner, double(INT32_MIN), double(INT32_MAX)));
  };
  // Rows grow downward while y grows upward, hence 1 - y: y = 1 puts the hotspot at the top
  // margin.
  return Core::C2DPoint(place(size.x, m_marginX, m_x.GetPosition(), hotspot.x),
                        place(size.y, m_marginY, 1.0f - m_y.GetPosition(), hotspot.y));
}

void CImageJoystickGraphics::OnMove()
{
  Core::C2DPoint const place = GetHandlePlace();
  Core::C2DPoint const handle = GetHandleSize();
  // The old rectangle needs m_place as it was, so the cache is overwritten last.
  InvalidateRectangle(Core::C2DRectangle(m_place, handle));
  InvalidateRectangle(Core::C2DRectangle(place, handle));
  m_place = place;
}

void CImageJoystickGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  if (m_catalog.GetCount() < 2)
    return;
  Core::C2DRectangle handle(m_place, GetHandleSize());
  if (region != nullptr)
    handle = Core::C2DRectangle::Intersect(handle, GetDrawRectangle(region));
  if (handle.width <= 0 || handle.height <= 0)
    return;
  // The source is relative to the image, the target to the drawer: with the handle at x 22 and the
  // clip starting at 30, drawing starts at image column 8.
  Core::C2DRectangle const source(handle.x - m_place.x, handle.y - m_place.y, handle.width, handle.height);
  m_catalog.DrawPart(m_state.GetValue(), surface, source, Core::C2DPoint(handle.x, handle.y));
}

bool CImageJoystickGraphics::HitTest(Core::C2DPoint const& point) const
{
  return m_catalog.HitTest(m_state.GetValue(), point, m_place);
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
