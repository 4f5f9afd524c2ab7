/*
 * Turns mouse input on a pad into parameter changes and draws the selection rectangle. The mouse
 * control keeps the anchor of a drag, passes the spanned rectangle to the graphics while the
 * button is down, and on release converts it into zoom and offset values. The pad owns the
 * parameter controls, the graphics and the mouse control, which reaches the other two through
 * references. Zoom and offset are written between CaptureZoom and ReleaseZoom, so each press has
 * to be matched by its button-up event.
 */
#include "Zentu/DataModel/GUIWidgets/XYZoomSelector.h"

#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

// Adds a half and truncates towards zero: 2.6 gives 3, and -2.6 gives -2.
int32_t Round(double value)
{
  return static_cast<int32_t>(std::trunc(value + 0.5));
}

// The rectangle from the anchor to the point, both pixels included.
Core::C2DRectangle Span(int32_t anchorX, int32_t anchorY, int32_t x, int32_t y)
{
  // The added 1 counts the anchor pixel itself: from 10 to 14 is 5 wide.
  int32_t width = x - anchorX + 1;
  int32_t height = y - anchorY + 1;
  int32_t left = anchorX;
  int32_t top = anchorY;
  if (width < 0)
  {
    left += width;
    width = -width;
  }
  if (height < 0)
  {
    top += height;
    height = -height;
  }
  return Core::C2DRectangle(left, top, width, height);
}

} // namespace

// CGUIXYZoomSelectorGraphics

CGUIXYZoomSelectorGraphics::CGUIXYZoomSelectorGraphics()
{
  m_rectangle.GetInvalidateEvent().AddListener(m_forwarder);
}

CGUIXYZoomSelectorGraphics::~CGUIXYZoomSelectorGraphics()
{
  m_rectangle.GetInvalidateEvent().RemoveListener(&m_forwarder);
}

Core::C2DRectangle CGUIXYZoomSelectorGraphics::GetSelection() const
{
  Core::C2DPoint const size = m_rectangle.GetSize();
  return Core::C2DRectangle(m_x, m_y, size.x, size.y);
}

void CGUIXYZoomSelectorGraphics::SetSelection(int32_t x, int32_t y, int32_t width, int32_t height)
{
  // Taken before anything changes, so that the pixels the band leaves are repainted as well as
  // those it now covers.
  Core::C2DRectangle const old = GetSelection();
  bool changed = false;
  if (m_x != x || m_y != y)
  {
    m_x = x;
    m_y = y;
    changed = true;
  }
  Core::C2DPoint const size(width, height);
  if (m_rectangle.GetSize() != size)
  {
    // Quietly: the pad reports both rectangles itself.
    m_rectangle.GetInvalidateEvent().RemoveListener(&m_forwarder);
    m_rectangle.SetSize(size);
    m_rectangle.GetInvalidateEvent().AddListener(m_forwarder);
    changed = true;
  }
  if (!changed)
    return;
  m_invalidateEvent.Notify(old);
  m_invalidateEvent.Notify(GetSelection());
}

void CGUIXYZoomSelectorGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) const
{
  surface.SaveState();
  // The rectangle has a size but no position of its own here, so the origin is moved to place it
  // and restored afterwards.
  surface.OffsetOrigin(Core::C2DPoint(m_x, m_y));
  m_rectangle.Draw(surface, nullptr);
  surface.RestoreState();
}

// CGUIXYZoomSelectorMouseControl

CGUIXYZoomSelectorMouseControl::CGUIXYZoomSelectorMouseControl(GUI::IMouseTarget& next,
                                                               CGUIXYZoomSelectorGraphics& graphics,
                                                               CGUIXYZoomSelector& pad)
  : CMouseTarget(&next), m_graphics(graphics), m_pad(pad)
{
}

void CGUIXYZoomSelectorMouseControl::FollowPointer(Core::C2DPoint const& point)
{
  Core::C2DPoint const size = m_graphics.GetSize();
  // Drags can leave the pad; such points are ignored and x and y keep their last values.
  if (point.x < 0 || point.x >= size.x || point.y < 0 || point.y >= size.y)
    return;
  if (size.x > 1)
    m_pad.GetXControl().SetPosition(static_cast<float>(point.x) / static_cast<float>(size.x - 1));
  // Row 0 is the top and gives 1: with a height of 101, row 25 gives (100 - 25) / 100 = 0.75.
  if (size.y > 1)
    m_pad.GetYControl().SetPosition(static_cast<float>(size.y - 1 - point.y) / static_cast<float>(size.y - 1));
}

void CGUIXYZoomSelectorMouseControl::MouseMove(GUI::IMouseEvent const& event)
{
  FollowPointer(event.GetPosition());
  CMouseTarget::MouseMove(event);
}

void CGUIXYZoomSelectorMouseControl::SelectTo(int32_t x, int32_t y)
{
  Core::C2DRectangle const span = Span(m_anchorX, m_anchorY, x, y);
  m_graphics.SetSelection(span.x, span.y, span.width, span.height);
}

void CGUIXYZoomSelectorMouseControl::MouseDrag(GUI::IMouseEvent const& event)
{
  Core::C2DPoint const point = event.GetPosition();
  if (m_dragging)
    SelectTo(point.x, point.y);
  FollowPointer(point);
  CMouseTarget::MouseMove(event);
}

void CGUIXYZoomSelectorMouseControl::LeftDown(GUI::IMouseEvent const& event)
{
  // The reset is a complete capture and release by itself. m_dragging stays false, so the
  // following LeftUp neither applies a selection nor releases again.
  if (event.IsKeyDown(GUI::eKeyAlt))
  {
    m_pad.CaptureZoom();
    m_pad.ResetZoom();
    m_pad.ReleaseZoom();
  }
  else
  {
    Core::C2DPoint const point = event.GetPosition();
    m_dragging = true;
    m_anchorX = point.x;
    m_anchorY = point.y;
    m_graphics.SetSelection(point.x, point.y, 1, 1);
    m_pad.CaptureZoom();
  }
  CMouseTarget::LeftDown(event);
}

// Needs a pad larger than one pixel both ways, as w and h are divisors; LeftUp checks this. A
// pixel at fraction f of the view stands for the position (f + (zoom - 1) * offset) / zoom, and
// the formulas below follow from that.
void CGUIXYZoomSelectorMouseControl::ApplySelection(Core::C2DPoint point)
{
  Core::C2DPoint const size = m_graphics.GetSize();
  double const w = size.x - 1;
  double const h = size.y - 1;
  Controls::CParamControl& xControl = m_pad.GetXControl();
  Controls::CParamControl& yControl = m_pad.GetYControl();
  // Read before any parameter is written, because the selection was drawn in the old scale.
  double const zx = xControl.GetZoom();
  double const ox = xControl.GetOffset();
  double const zy = yControl.GetZoom();
  double const oy = yControl.GetOffset();

  // Only pixels that the parameters' whole ranges cover can be selected.
  point.x = std::clamp(point.x, Round(-(zx - 1) * ox * w), Round((zx - (zx - 1) * ox) * w));
  // The part of the range hidden above the view, in view heights. It is 0 at offset 1, where the
  // view touches the top.
  double const ly = (1 - oy) * (zy - 1);
  point.y = std::clamp(point.y, Round(-ly * h), Round((zy - ly) * h));
  SelectTo(point.x, point.y);
  Core::C2DRectangle const selection = m_graphics.GetSelection();

  // Centre of the selection as a position in the whole range. For a width of 101 at zoom 1 and
  // offset 0, a selection from 0 with width 50 has its centre at 0.25; the zoom becomes 2.02 and
  // the offset (2.02 * 0.25 - 0.5) / 1.02, about 0.005.
  double const cx = ((selection.x + (selection.x + selection.width)) * 0.5 / w + (zx - 1) * ox) / zx;
  double const cy = (1 - (selection.y + (selection.y + selection.height)) * 0.5 / h + (zy - 1) * oy) / zy;
  // A width of 1, as after a plain click, keeps the zoom; if the view is zoomed already, it is
  // only centred on that pixel.
  double const fx = selection.width > 1 ? static_cast<double>(size.x) / selection.width : 1.0;
  double const fy = selection.height > 1 ? static_cast<double>(size.y) / selection.height : 1.0;

  Controls::ICaptureParam& xZoom = m_pad.GetXZoomControl().GetParam();
  Controls::ICaptureParam& yZoom = m_pad.GetYZoomControl().GetParam();
  xZoom.SetValue(static_cast<float>(zx * fx));
  yZoom.SetValue(static_cast<float>(zy * fy));
  // Read back so that the offset is computed for the zoom the parameter really holds, even if it
  // differs from the value written.
  double const newZx = xZoom.GetValue();
  double const newZy = yZoom.GetValue();
  // Centres the selection in the view.
  if (newZx != 1.0)
    m_pad.GetXOffsetControl().GetParam().SetValue(static_cast<float>((newZx * cx - 0.5) / (newZx - 1)));
  // At zoom 1 the divisor would be zero, and the offset term drops out of the mapping anyway.
  if (newZy != 1.0)
    m_pad.GetYOffsetControl().GetParam().SetValue(static_cast<float>((newZy * cy - 0.5) / (newZy - 1)));
}

void CGUIXYZoomSelectorMouseControl::LeftUp(GUI::IMouseEvent const& event)
{
  if (m_dragging)
  {
    m_dragging = false;
    Core::C2DPoint const size = m_graphics.GetSize();
    if (size.x > 1 && size.y > 1)
      ApplySelection(event.GetPosition());
    // Released only after zoom and offset are written, and also when the pad is too small to apply
    // anything, so the capture from LeftDown is balanced.
    m_pad.ReleaseZoom();
    Core::C2DPoint const point = event.GetPosition();
    m_graphics.SetSelection(point.x, point.y, 0, 0);
  }
  CMouseTarget::LeftUp(event);
}

void CGUIXYZoomSelectorMouseControl::RightDown(GUI::IMouseEvent const&)
{
  m_pad.CaptureZoom();
}

// Ends the capture begun in RightDown. Neither right button event is passed on to the next target.
void CGUIXYZoomSelectorMouseControl::RightUp(GUI::IMouseEvent const&)
{
  m_pad.ResetZoom();
  m_pad.ReleaseZoom();
}

// CGUIXYZoomSelector

CGUIXYZoomSelector::CGUIXYZoomSelector(Controls::ICaptureParam& x, Controls::ICaptureParam& y,
                                       Controls::ICaptureParam& xZoom, Controls::ICaptureParam& yZoom,
                                       Controls::ICaptureParam& xOffset, Controls::ICaptureParam& yOffset)
  : m_x(x),
    m_y(y),
    m_xZoom(xZoom),
    m_yZoom(yZoom),
    m_xOffset(xOffset),
    m_yOffset(yOffset),
    m_mouseControl(CLightWidget::GetUserMouseTarget(), m_graphics, *this)
{
  // Called from the body, when m_graphics is constructed and virtual calls reach this class's
  // GetGraphics.
  ConnectToGraphics();
}

CGUIXYZoomSelector::~CGUIXYZoomSelector() = default;

void CGUIXYZoomSelector::CaptureZoom()
{
  m_xZoom.Capture();
  m_yZoom.Capture();
  m_xOffset.Capture();
  m_yOffset.Capture();
}

void CGUIXYZoomSelector::ReleaseZoom()
{
  m_xZoom.Release();
  m_yZoom.Release();
  m_xOffset.Release();
  m_yOffset.Release();
}

void CGUIXYZoomSelector::ResetZoom()
{
  m_xZoom.ResetToDefault();
  m_yZoom.ResetToDefault();
  m_xOffset.ResetToDefault();
  m_yOffset.ResetToDefault();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
