/*
 * Samples two curve viewers at the same arguments and draws the resulting points as dots or a
 * polyline. Draw chooses the route: straight onto a surface whose bitmap bits can be reached,
 * otherwise through an offscreen copy of the background; both routes end in Plot. A change of
 * either curve invalidates the drawing, while a change of zoom or size notifies those who use the
 * extra pixel counts. The offscreen bitmap and the point buffers are mutable and are reused
 * between the const drawing calls.
 */
#include "Zentu/DataModel/GUIWidgets/XYCurvesGraphics.h"

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>
#include <memory>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

namespace {

int Nearest(float x)
{
  return Controls::TruncateToInt(x + 0.5f);
}

} // namespace

CXYCurvesGraphics::CXYCurvesGraphics(Controls::ICurveViewer& xViewer, Controls::ICurveViewer& yViewer)
  : m_xViewer(xViewer),
    m_yViewer(yViewer),
    m_offscreen(32, Core::C2DPoint(0, 0)),
    m_extraPixelsCommand(this, &CXYCurvesGraphics::NotifyExtraPixelsChanged),
    m_refreshCommand(this, &CXYCurvesGraphics::OnCurveChanged)
{
  m_xViewer.GetZoomEvent().AddListener(m_extraPixelsCommand);
  m_yViewer.GetZoomEvent().AddListener(m_extraPixelsCommand);
  GetSizeEvent().AddListener(m_extraPixelsCommand);
  m_xViewer.GetChangeEvent().AddListener(m_refreshCommand);
  m_yViewer.GetChangeEvent().AddListener(m_refreshCommand);
}

// The events hold references to command members of this object, so each one is detached before
// those members are destroyed.
CXYCurvesGraphics::~CXYCurvesGraphics()
{
  m_xViewer.GetZoomEvent().RemoveListener(&m_extraPixelsCommand);
  m_yViewer.GetZoomEvent().RemoveListener(&m_extraPixelsCommand);
  GetSizeEvent().RemoveListener(&m_extraPixelsCommand);
  m_xViewer.GetChangeEvent().RemoveListener(&m_refreshCommand);
  m_yViewer.GetChangeEvent().RemoveListener(&m_refreshCommand);
}

void CXYCurvesGraphics::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
  Change(m_color, Graphics::CRGBColor(red, green, blue));
}

void CXYCurvesGraphics::SetPenStyle(int style)
{
  Change(m_penStyle, int32_t(style));
}

void CXYCurvesGraphics::SetGraphStyle(int style)
{
  Change(m_graphStyle, style);
}

void CXYCurvesGraphics::SetAntiAlias(bool antiAlias)
{
  Change(m_antiAlias, antiAlias);
}

void CXYCurvesGraphics::SetPositionsCount(int count)
{
  Change(m_positionsCount, int32_t(count));
}

// Zoom 1 gives 0; zoom 2.5 on a drawer 200 pixels wide gives 1.5 * 200 = 300.
float CXYCurvesGraphics::GetXExtraPixels() const
{
  return (m_xViewer.GetYConfig().GetZoom() - 1.0f) * float(GetSize().x);
}

float CXYCurvesGraphics::GetYExtraPixels() const
{
  return (m_yViewer.GetYConfig().GetZoom() - 1.0f) * float(GetSize().y);
}

void CXYCurvesGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  Core::C2DPoint const size = GetSize();
  if (size.x < 1 || size.y < 1)
    return;
  Core::C2DRectangle const paint = GetDrawRectangle(region);
  Core::C2DPoint const origin(paint.x, paint.y);
  Core::C2DPoint const paintSize(paint.width, paint.height);

  Graphics::IBitmap* const bitmap = surface.GetBitmap();
  if (bitmap != nullptr && bitmap->GetBits() != nullptr)
  {
    if (m_positionsCount > 1)
      Plot(surface);
    return;
  }
  // Drawn over a copy of what lies under the widget, then copied back opaquely.
  if (m_offscreen.GetSize() != size)
    m_offscreen.Resize(size);
  std::unique_ptr<Graphics::IDrawSurface> offscreen(m_offscreen.CreateDrawSurface(&surface));
  if (!offscreen)
    return;
  // Copy and surface share one coordinate system, so Plot needs no shift and only the paint
  // rectangle is filled and copied back.
  offscreen->IntersectClip(paint);
  offscreen->BlitFromSurface(surface, origin, origin, paintSize);
  if (m_positionsCount <= 1)
    return;
  Plot(*offscreen);
  // Ends the drawing into m_offscreen before the bitmap is read as a source.
  offscreen.reset();
  surface.DrawBitmapPart(m_offscreen, origin, origin, paintSize);
}

void CXYCurvesGraphics::Plot(Graphics::IDrawSurface& surface) const
{
  Core::C2DPoint const size = GetSize();
  // Draw calls this only with a count above 1, so n is at least 2 and the division by n - 1 is
  // defined.
  int const n = std::min<int>(m_positionsCount, kMaxPositions);
  surface.SaveState();
  surface.SetTransparentBackground(true);
  surface.SetColor(m_color);
  surface.SetPenStyle(m_penStyle);
  float const dt = 1.0f / float(n - 1);
  float t = 0.0f;
  if (m_antiAlias)
    m_smoothPoints.resize(std::size_t(n));
  else
    m_points.resize(std::size_t(n));
  // With n = 5 the step is 0.25 and t runs through 0, 0.25, 0.5, 0.75 and 1.
  for (int i = 0; i < n; ++i, t += dt)
  {
    float const vx = m_xViewer.GetPosition(t, false);
    float const vy = m_yViewer.GetPosition(t, false);
    // Scaling by size - 1 puts position 1 on the last pixel, and y is flipped because rows count
    // downwards: with a height of 101, vy = 0.25 lands on row 100 - 25 = 75.
    if (m_antiAlias)
      m_smoothPoints[std::size_t(i)] =
          Core::C2DFloatPoint(vx * float(size.x - 1), (float(size.y) - 1.0f) - vy * float(size.y - 1));
    else
      m_points[std::size_t(i)] =
          Core::C2DPoint(Nearest(vx * float(size.x - 1)), (size.y - 1) - Nearest(vy * float(size.y - 1)));
  }
  bool const curve = m_graphStyle == GraphStyleCurve;
  if (m_antiAlias)
  {
    if (curve)
      surface.DrawSmoothPolyline(m_smoothPoints.data(), n);
    else
      surface.DrawSmoothPoints(m_smoothPoints.data(), n);
  }
  else if (curve)
    surface.DrawPolyline(m_points.data(), n);
  else
    surface.DrawPoints(m_points.data(), n);
  surface.RestoreState();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
