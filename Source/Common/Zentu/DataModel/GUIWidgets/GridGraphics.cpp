/*
 * Draws a grid of main, subdivision and origin lines from two viewer configurations, one per axis.
 * Draw turns each configuration into a CAxis, the visit methods walk it and report lines as a
 * pixel and a pen, and DrawLines decides in which order they reach the surface. The vertical
 * origin line is the exception: Draw paints it itself, at the end. Configuration changes, zoom and
 * size arrive through two commands, which stay registered from constructor to destructor.
 */
#include "Zentu/DataModel/GUIWidgets/GridGraphics.h"

#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

using Controls::TruncateToInt;
using Core::C2DPoint;

namespace {

int ClampSubdivisions(int count)
{
  return std::clamp(count, 0, CGridGraphics::kMaxSubdivisions);
}

} // namespace

// One axis of a draw: n positions, their step, the origin, the subdivisions and the pixel span.
struct CGridGraphics::CAxis
{
  // A zoomed configuration can show a fractional number of positions.
  float positions;
  float step;
  float origin;
  int subdivisions;
  float span;

  // Adding a half before truncating rounds a place inside the span to the nearest pixel. The span
  // is one less than the pixel count, so 0 falls on the first pixel and 1 on the last.
  int Pixel(float t) const { return TruncateToInt(t * span + 0.5f); }
  // Distance of subdivision i from its main line, with the step cut into subdivisions + 1 equal
  // parts. A step of 0.25 with 3 subdivisions over a span of 100 puts the first at 6.25, so 6
  // pixels.
  int Subdivision(int i) const
  {
    return TruncateToInt(static_cast<float>(i) * step / static_cast<float>(subdivisions + 1) * span + 0.5f);
  }
  // Positions counted outwards from the origin; a far-off origin still ends in bounded work.
  float At(int i) const { return origin + static_cast<float>(i) * step; }
  // Even at the finest step this walks more than four spans each way from the origin.
  static constexpr int kMaxSteps = 4 * kMaxPositions;
};

CGridGraphics::CGridGraphics(Controls::IParamViewerConfig& xConfig, Controls::IParamViewerConfig& yConfig)
  : m_xConfig(xConfig),
    m_yConfig(yConfig),
    m_invalidateCommand(this, &CGridGraphics::OnConfigChanged),
    m_extraPixelsCommand(this, &CGridGraphics::NotifyExtraPixelsChanged)
{
  m_xConfig.GetChangedEvents().AddListener(m_invalidateCommand);
  m_yConfig.GetChangedEvents().AddListener(m_invalidateCommand);
  // The extra pixels are computed from size and zoom, so either one changing has to announce them.
  GetSizeEvent().AddListener(m_extraPixelsCommand);
  m_xConfig.GetZoomEvents().AddListener(m_extraPixelsCommand);
  m_yConfig.GetZoomEvents().AddListener(m_extraPixelsCommand);
}

CGridGraphics::~CGridGraphics()
{
  m_xConfig.GetChangedEvents().RemoveListener(&m_invalidateCommand);
  m_yConfig.GetChangedEvents().RemoveListener(&m_invalidateCommand);
  GetSizeEvent().RemoveListener(&m_extraPixelsCommand);
  m_xConfig.GetZoomEvents().RemoveListener(&m_extraPixelsCommand);
  m_yConfig.GetZoomEvents().RemoveListener(&m_extraPixelsCommand);
}

void CGridGraphics::SetXSubdivisionCount(int count)
{
  Change(m_xSubdivisions, ClampSubdivisions(count));
}

void CGridGraphics::SetYSubdivisionCount(int count)
{
  Change(m_ySubdivisions, ClampSubdivisions(count));
}

void CGridGraphics::DisableXLines()
{
  if (!m_xLines)
    return;
  m_xLines = false;
  Invalidate();
}

void CGridGraphics::DisableYLines()
{
  if (!m_yLines)
    return;
  m_yLines = false;
  Invalidate();
}

// The pixels by which the zoomed content exceeds the widget: a zoom of 1.5 at width 200 gives 100,
// a zoom of 1 gives 0.
float CGridGraphics::GetXExtraPixels() const
{
  return (m_xConfig.GetZoom() - 1.0f) * static_cast<float>(GetSize().x);
}

float CGridGraphics::GetYExtraPixels() const
{
  return (m_yConfig.GetZoom() - 1.0f) * static_cast<float>(GetSize().y);
}

CGridGraphics::CAxis CGridGraphics::MakeAxis(Controls::IParamViewerConfig const& config, int pixels,
                                             int subdivisions) const
{
  float const visible = config.GetVisiblePositionsCount();
  // A count of -1 stands for no fixed positions and is taken as one position per pixel.
  float positions = visible == -1.0f ? static_cast<float>(pixels) : visible;
  // Only NaN differs from itself; it becomes 0 positions, for which Draw paints no lines on this
  // axis.
  positions = positions == positions ? std::min(positions, static_cast<float>(kMaxPositions)) : 0.0f;
  float origin = config.GetDefaultPosition(false);
  if (!std::isfinite(origin))
    origin = 0.0f;
  // The first and last positions lie on the ends of the range, so 5 positions give a step of 0.25.
  // One position or fewer would divide by zero or go negative; the step is then 0 and Draw skips
  // the grid lines.
  float const step = positions > 1.0f ? 1.0f / (positions - 1.0f) : 0.0f;
  return CAxis{positions, step, origin, subdivisions, static_cast<float>(pixels - 1)};
}

void CGridGraphics::UsePen(Graphics::IDrawSurface& surface, EPen pen) const
{
  switch (pen)
  {
  case EPen::kSubdivision:
    surface.SetColor(m_subdivisionColor);
    surface.SetPenStyle(m_subdivisionPenStyle);
    return;
  case EPen::kMain:
    surface.SetColor(m_color);
    surface.SetPenStyle(m_penStyle);
    return;
  case EPen::kOrigin:
    UseOriginPen(surface);
    return;
  }
}

void CGridGraphics::UseOriginPen(Graphics::IDrawSurface& surface) const
{
  surface.SetColor(m_originColor);
  surface.SetPenStyle(m_originPenStyle);
}

// Walks outwards from the origin, first right, then left, and reports each main line with the
// subdivisions between it and its inner neighbour. The first main line past an edge is not
// reported, but its subdivisions may still be inside. With width 101, origin 0.1, step 0.25 and
// one subdivision, the main lines to the right are 35, 60 and 85; the next would be 110, and its
// subdivision at 97 is still reported. The origin line itself is left to Draw.
template <class TVisit>
void CGridGraphics::VisitVerticalLines(CAxis const& axis, TVisit const& visit) const
{
  int const width = TruncateToInt(axis.span) + 1;
  // The direction points back towards the origin: -1 for lines right of it, 1 for lines left of
  // it.
  auto subdivisions = [&](int x, int direction, bool last) {
    for (int i = 1; i <= axis.subdivisions; ++i)
    {
      int const at = x + direction * axis.Subdivision(i);
      if (!last || (direction < 0 ? at < width : at >= 0))
        visit(at, EPen::kSubdivision);
    }
  };
  int i = 1;
  for (; i <= CAxis::kMaxSteps && axis.Pixel(axis.At(i)) < width; ++i)
  {
    subdivisions(axis.Pixel(axis.At(i)), -1, false);
    visit(axis.Pixel(axis.At(i)), EPen::kMain);
  }
  subdivisions(axis.Pixel(axis.At(i)), -1, true);
  for (i = -1; i >= -CAxis::kMaxSteps && axis.Pixel(axis.At(i)) >= 0; --i)
  {
    subdivisions(axis.Pixel(axis.At(i)), 1, false);
    visit(axis.Pixel(axis.At(i)), EPen::kMain);
  }
  subdivisions(axis.Pixel(axis.At(i)), 1, true);
}

// The same walk for rows, upwards first. Here the origin line is part of the walk and comes first,
// so a grid line on the same row covers it.
template <class TVisit>
void CGridGraphics::VisitHorizontalLines(CAxis const& axis, TVisit const& visit) const
{
  int const height = TruncateToInt(axis.span) + 1;
  // Rows count downwards while positions grow upwards: at height 101, position 0 is row 100 and
  // position 1 is row 0.
  auto row = [&](float t) { return height - 1 - axis.Pixel(t); };
  auto subdivisions = [&](int y, int direction, bool last) {
    for (int i = 1; i <= axis.subdivisions; ++i)
    {
      int const at = y + direction * axis.Subdivision(i);
      // Below the origin the surface clips what lies outside.
      if (!last || direction < 0 || at >= 0)
        visit(at, EPen::kSubdivision);
    }
  };
  visit(row(axis.origin), EPen::kOrigin);
  int i = 1;
  for (; i <= CAxis::kMaxSteps && row(axis.At(i)) >= 0; ++i)
  {
    subdivisions(row(axis.At(i)), 1, false);
    visit(row(axis.At(i)), EPen::kMain);
  }
  subdivisions(row(axis.At(i)), 1, true);
  for (i = -1; i >= -CAxis::kMaxSteps && row(axis.At(i)) < height; --i)
  {
    subdivisions(row(axis.At(i)), -1, false);
    visit(row(axis.At(i)), EPen::kMain);
  }
  subdivisions(row(axis.At(i)), -1, true);
}

// May run visitLines twice, first to gather and then to draw, so a visitor must report the same
// lines each time and have no effect of its own. Both ways of drawing leave the subdivision pen
// set on the surface.
template <class TVisitLines, class TDraw>
void CGridGraphics::DrawLines(Graphics::IDrawSurface& surface, TVisitLines const& visitLines, TDraw const& draw) const
{
  // Lines of one direction cross none of their own kind: unless two of different pens fall on
  // the same column (or row), each pen can draw all its lines at once and the pixels are the
  // same as in drawing order, with a pen change per pen instead of one or two per line.
  constexpr std::size_t kMaxGathered = 4096;
  // One block, room for a usual grid from the start: the lines in drawing order, then the same
  // sorted by place.
  std::vector<CLine> both;
  both.reserve(128);
  // Cleared when the grid has more lines than the limit; the partial list is then ignored and the
  // lines are drawn as they are visited.
  bool gathered = true;
  visitLines([&](int at, EPen pen) {
    if (both.size() < kMaxGathered)
      both.push_back(CLine{at, pen});
    else
      gathered = false;
  });
  if (gathered)
  {
    std::size_t const count = both.size();
    both.resize(2 * count);
    // Taken after the resize, which may move the block and would invalidate earlier iterators.
    auto const lines = both.begin();
    auto const byPlace = lines + std::ptrdiff_t(count);
    std::copy(lines, byPlace, byPlace);
    std::sort(byPlace, both.end(), [](CLine const& a, CLine const& b) { return a.at < b.at; });
    // Sorting puts lines of one place side by side, so a place with mixed pens shows up as a
    // neighbouring pair that differs. A main line and a subdivision both at 40 are such a pair:
    // the later one must stay on top, so drawing order has to be kept.
    bool const apart = std::adjacent_find(byPlace, both.end(), [](CLine const& a, CLine const& b) {
                         return a.at == b.at && a.pen != b.pen;
                       }) == both.end();
    if (apart)
    {
      // The subdivision pen last: drawing in order ends with it too, and the surface keeps it.
      bool subdivided = false;
      for (EPen const pen : {EPen::kOrigin, EPen::kMain, EPen::kSubdivision})
      {
        bool used = false;
        for (auto line = lines; line != byPlace; ++line)
          if (line->pen == pen)
          {
            // The pen is set at its first line, so a pen without lines costs no change.
            if (!used)
              UsePen(surface, pen);
            used = true;
            draw(line->at);
          }
        subdivided = used && pen == EPen::kSubdivision;
      }
      if (!subdivided)
        UsePen(surface, EPen::kSubdivision);
      return;
    }
  }
  // In drawing order, the pen changed where it differs from the last line's.
  bool first = true;
  // The starting value is never compared, since first forces the pen for the first line.
  EPen current = EPen::kMain;
  visitLines([&](int at, EPen pen) {
    if (first || pen != current)
      UsePen(surface, pen);
    first = false;
    current = pen;
    draw(at);
  });
  if (first || current != EPen::kSubdivision)
    UsePen(surface, EPen::kSubdivision);
}

void CGridGraphics::DrawVerticalLines(Graphics::IDrawSurface& surface, CAxis const& axis, int height) const
{
  DrawLines(
      surface, [&](auto const& visit) { VisitVerticalLines(axis, visit); },
      [&](int x) { surface.DrawLine(C2DPoint(x, 0), C2DPoint(x, height)); });
}

void CGridGraphics::DrawHorizontalLines(Graphics::IDrawSurface& surface, CAxis const& axis, int width) const
{
  DrawLines(
      surface, [&](auto const& visit) { VisitHorizontalLines(axis, visit); },
      [&](int y) { surface.DrawLine(C2DPoint(0, y), C2DPoint(width, y)); });
}

// Paints the vertical lines, then the horizontal ones, then the vertical origin line over both.
// The region is not used: the whole grid is drawn each time. The surface's state is saved and
// restored around it, so pens and background mode do not leak to the caller.
void CGridGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const*) const
{
  C2DPoint const size = GetSize();
  if (size.x < 1 || size.y < 1)
    return;
  surface.SaveState();
  surface.SetTransparentBackground(true);
  CAxis const x = MakeAxis(m_xConfig, size.x, m_xSubdivisions);
  if (m_xLines && x.positions > 1)
    DrawVerticalLines(surface, x, size.y);
  CAxis const y = MakeAxis(m_yConfig, size.y, m_ySubdivisions);
  if (m_yLines && y.positions > 1)
    DrawHorizontalLines(surface, y, size.x);
  // One position is enough here, where the grid lines need more than one: the origin still has a
  // place when there is no step.
  if (m_xLines && x.positions > 0)
  {
    UseOriginPen(surface);
    int const origin = x.Pixel(x.origin);
    surface.DrawLine(C2DPoint(origin, 0), C2DPoint(origin, size.y));
  }
  surface.RestoreState();
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
