#include "Zentu/DataModel/GUIWidgets/CurveGraphics.h"

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <xmmintrin.h>

#include <cstddef>
#include <memory>
#include <utility>

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

using Controls::TruncateToInt;
using Core::C2DFloatPoint;
using Core::C2DPoint;

namespace {

// Far more samples than pixels on any screen; a larger count is spread over the same width.
constexpr int kMaxSamples = 1 << 18;

// Points this far off the drawer are clipped all the same; keeping them near bounds the work of
// the line plotters and the integer arithmetic on rows.
constexpr float kCoordinateLimit = 65536.0f;

// Held near the drawer. The plotters leave NaN out before; one that got here would come out as 0.
float Coordinate(float x)
{
  if (!(x == x))
    return 0.0f;
  return x < -kCoordinateLimit ? -kCoordinateLimit : (x > kCoordinateLimit ? kCoordinateLimit : x);
}

// Bounded by Coordinate, so the conversion cannot overflow; inline, as it runs per sample.
int Nearest(float x)
{
  return static_cast<int>(Coordinate(x) + 0.5f);
}

// A polyline cut where the curve has no number: the points, and where each piece ends. Drawn a
// piece at a time; a piece of one point between cuts is drawn as a dot.
template <class TPoint>
struct TPieces
{
  // Both kept by the drawer between draws; the ends start empty.
  TPieces(std::vector<TPoint>& points, std::vector<int>& ends) : points(points), ends(ends) { ends.clear(); }

  std::vector<TPoint>& points;
  std::vector<int>& ends;

  // Ends the piece being written, if it has any point.
  void Cut(int written)
  {
    if (written > (ends.empty() ? 0 : ends.back()))
      ends.push_back(written);
  }

  template <class FLine, class FDot>
  void Draw(int written, FLine line, FDot dot)
  {
    Cut(written);
    int start = 0;
    for (int end : ends)
    {
      if (end - start == 1 && ends.size() > 1)
        dot(points[static_cast<std::size_t>(start)]);
      else
        line(points.data() + start, end - start);
      start = end;
    }
  }
};

// A lone point of a smoothed line: one pixel across the value axis in its own column (row), as
// the line's column spans are drawn.
void DrawSmoothDot(Graphics::IDrawSurface& surface, C2DFloatPoint const& point, bool vertical)
{
  C2DFloatPoint const span[2] = {
      vertical ? C2DFloatPoint(point.x - 0.5f, point.y) : C2DFloatPoint(point.x, point.y - 0.5f),
      vertical ? C2DFloatPoint(point.x + 0.5f, point.y) : C2DFloatPoint(point.x, point.y + 0.5f)};
  surface.DrawSmoothPolyline(span, 2);
}

// Keeps, of the points that fall in one pixel column (one row for a vertical graph), the first,
// the lowest, the highest and the last, in their order: the line through them inks the column as
// the line through all of them does, so a curve sampled many times per pixel shows the range of
// its samples at a drawing cost that follows the pixels, not the samples. A NaN sample is left
// out; a column of nothing but NaN cuts the line.
template <class TPoint>
class TColumnReducer
{
public:
  explicit TColumnReducer(TPieces<TPoint>& out) : m_out(out) { m_out.points.clear(); }

  // column: the point's pixel along the argument axis; value: its coordinate across that axis.
  void Add(TPoint const& point, int column, float value)
  {
    Enter(column);
    SEntry const entry{point, value, m_count};
    if (m_count == 0)
      m_first = m_low = m_high = entry;
    else if (value < m_low.value)
      m_low = entry;
    else if (value > m_high.value)
      m_high = entry;
    m_last = entry;
    ++m_count;
  }

  // A sample in column that is not a number.
  void Skip(int column) { Enter(column); }

  void Flush()
  {
    if (!m_open)
      return;
    m_open = false;
    if (m_count == 0)
    {
      m_out.Cut(static_cast<int>(m_out.points.size()));
      return;
    }
    m_out.points.push_back(m_first.point);
    // A column whose samples stay within a pixel is drawn by its first alone, as a sampling once
    // per pixel would: more points there would only overdraw a smoothed line's edges.
    if (m_high.value - m_low.value < 1.0f)
      return;
    SEntry const* inner[2] = {&m_low, &m_high};
    if (m_high.index < m_low.index)
      std::swap(inner[0], inner[1]);
    int previous = 0;
    for (SEntry const* entry : inner)
      if (entry->index != previous && entry->index != m_last.index)
      {
        m_out.points.push_back(entry->point);
        previous = entry->index;
      }
    if (m_last.index != 0)
      m_out.points.push_back(m_last.point);
  }

private:
  struct SEntry
  {
    TPoint point;
    float value;
    int index;
  };

  void Enter(int column)
  {
    if (m_open && column == m_column)
      return;
    Flush();
    m_open = true;
    m_column = column;
    m_count = 0;
  }

  TPieces<TPoint>& m_out;
  bool m_open = false;
  int m_column = 0;
  int m_count = 0;
  SEntry m_first{};
  SEntry m_low{};
  SEntry m_high{};
  SEntry m_last{};
};

// The points of one pixel column drawn from its samples' range: the first sample, the extreme
// nearer to it, the farther one, the last sample; a point equal to the one before is left out.
// The points share the column, so the line through them covers the range whatever its order.
// A column whose first value is NaN holds nothing to draw: the line stops before it.
template <class TPoint, class FPoint>
void AppendRange(TPieces<TPoint>& out, Controls::SPositionRange const& range, FPoint point)
{
  if (range.first != range.first)
  {
    out.Cut(static_cast<int>(out.points.size()));
    return;
  }
  auto add = [&](float v) {
    if (v != v)
      return;
    TPoint const p = point(v);
    if (out.points.empty() || out.points.back().x != p.x || out.points.back().y != p.y)
      out.points.push_back(p);
  };
  add(range.first);
  if (range.count == 0)
    return;
  bool const lowNearer = !(range.high - range.first < range.first - range.low);
  add(lowNearer ? range.low : range.high);
  add(lowNearer ? range.high : range.low);
  add(range.last);
}

static_assert(sizeof(C2DFloatPoint) == 2 * sizeof(float) && offsetof(C2DFloatPoint, y) == sizeof(float),
              "a point is its two coordinates side by side");

// AppendRange for a smoothed line, all columns in one pass: the four values of a column mapped
// at once, with Coordinate's and the horizontal graph's operations in the same order.
// Consecutive columns never share a point, so only the points within a column are compared.
// span: the pixels across the argument axis less one. out has room for four points a column.
// Answers the number of points written; a column with nothing to draw cuts the line in pieces.
template <bool Vertical>
int AppendSmoothRanges(Controls::SPositionRange const* ranges, int length, float span, TPieces<C2DFloatPoint>& pieces)
{
  C2DFloatPoint* const out = pieces.points.data();
  __m128 const scale = _mm_set1_ps(span);
  __m128 const lowest = _mm_set1_ps(-kCoordinateLimit);
  __m128 const highest = _mm_set1_ps(kCoordinateLimit);
  int n = 0;
  for (int c = 0; c < length; ++c)
  {
    Controls::SPositionRange const& range = ranges[c];
    __m128 v = _mm_mul_ps(_mm_loadu_ps(&range.first), scale);
    if (!Vertical)
      v = _mm_sub_ps(scale, v);
    // A NaN first: no sample there is a number. Any other NaN (an axis that maps a number to
    // none) stands on the first.
    __m128 const numbers = _mm_cmpord_ps(v, v);
    if ((_mm_movemask_ps(numbers) & 1) == 0)
    {
      pieces.Cut(n);
      continue;
    }
    v = _mm_or_ps(_mm_and_ps(numbers, v), _mm_andnot_ps(numbers, _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 0))));
    v = _mm_min_ps(_mm_max_ps(v, lowest), highest);
    // First, nearer extreme, farther extreme, last.
    bool const lowNearer = !(range.high - range.first < range.first - range.low);
    if (!lowNearer)
      v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 1, 2, 0));
    // Each point written in any case, kept when it differs from the one before (the first
    // always; after it none when the column holds no sample).
    int const differs = _mm_movemask_ps(_mm_cmpneq_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 1, 0, 0))));
    int const kept = range.count == 0 ? 0 : differs;
    __m128 const along = _mm_set1_ps(static_cast<float>(c));
    __m128 const points01 = Vertical ? _mm_unpacklo_ps(v, along) : _mm_unpacklo_ps(along, v);
    __m128 const points23 = Vertical ? _mm_unpackhi_ps(v, along) : _mm_unpackhi_ps(along, v);
    _mm_storel_pi(reinterpret_cast<__m64*>(out + n), points01);
    n += 1;
    _mm_storeh_pi(reinterpret_cast<__m64*>(out + n), points01);
    n += (kept >> 1) & 1;
    _mm_storel_pi(reinterpret_cast<__m64*>(out + n), points23);
    n += (kept >> 2) & 1;
    _mm_storeh_pi(reinterpret_cast<__m64*>(out + n), points23);
    n += (kept >> 3) & 1;
  }
  return n;
}

} // namespace

// One draw's geometry: w, h the drawer size, the argument step and the sample count.
struct CCurveGraphics::CPlot
{
  int width;
  int height;
  bool vertical;
  int count;
  float step;
};

CCurveGraphics::CCurveGraphics(Controls::ICurveViewer& viewer)
  : m_viewer(viewer),
    m_sampledViewer(dynamic_cast<Controls::ISampledCurveViewer const*>(&viewer)),
    m_offscreen(32, C2DPoint(0, 0)),
    m_extraPixelsCommand(this, &CCurveGraphics::NotifyExtraPixelsChanged),
    m_refreshCommand(this, &CCurveGraphics::OnCurveChanged)
{
  m_viewer.GetZoomEvent().AddListener(m_extraPixelsCommand);
  GetSizeEvent().AddListener(m_extraPixelsCommand);
  m_viewer.GetChangeEvent().AddListener(m_refreshCommand);
}

CCurveGraphics::~CCurveGraphics()
{
  m_viewer.GetZoomEvent().RemoveListener(&m_extraPixelsCommand);
  GetSizeEvent().RemoveListener(&m_extraPixelsCommand);
  m_viewer.GetChangeEvent().RemoveListener(&m_refreshCommand);
}

void CCurveGraphics::SetColor(uint8_t red, uint8_t green, uint8_t blue)
{
  Change(m_color, Graphics::CRGBColor(red, green, blue));
}

void CCurveGraphics::SetPenStyle(int style)
{
  Change(m_penStyle, style);
}

void CCurveGraphics::SetGraphStyle(int style)
{
  Change(m_graphStyle, style);
}

void CCurveGraphics::SetSampleRate(float rate)
{
  Change(m_sampleRate, rate);
}

void CCurveGraphics::SetAntiAlias(bool antiAlias)
{
  Change(m_antiAlias, antiAlias);
}

float CCurveGraphics::GetXExtraPixels() const
{
  return (m_viewer.GetXConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().x);
}

float CCurveGraphics::GetYExtraPixels() const
{
  return (m_viewer.GetYConfig().GetZoom() - 1.0f) * static_cast<float>(GetSize().y);
}

void CCurveGraphics::Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const
{
  C2DPoint const size = GetSize();
  if (size.x < 1 || size.y < 1)
    return;
  Core::C2DRectangle const paint = GetDrawRectangle(region);

  // Surfaces without reachable pixels get the curve through a transparent offscreen bitmap.
  Graphics::IBitmap* const bitmap = surface.GetBitmap();
  bool const direct = bitmap != nullptr && bitmap->GetBits() != nullptr;
  std::unique_ptr<Graphics::IDrawSurface> offscreen;
  Graphics::IDrawSurface* target = &surface;
  if (!direct)
  {
    if (m_offscreen.GetSize().x != size.x || m_offscreen.GetSize().y != size.y)
      m_offscreen.Resize(size);
    offscreen.reset(m_offscreen.CreateDrawSurface(&surface));
    if (!offscreen)
      return;
    offscreen->SaveState();
    offscreen->IntersectClip(paint);
    m_offscreen.Clear();
    target = offscreen.get();
  }
  else
  {
    surface.SaveState();
    surface.IntersectClip(paint);
  }

  float xStep = m_sampleRate != 0.0f ? 1.0f / m_sampleRate : 0.0f;
  float yStep = xStep;
  int count = TruncateToInt(m_viewer.GetXConfig().GetVisiblePositionsCount());
  if (count == -1)
    count = TruncateToInt(static_cast<float>(m_viewer.IsVertical() ? size.y : size.x) * m_sampleRate + 0.5f);
  else if (count > 1)
  {
    xStep = static_cast<float>(size.x - 1) / static_cast<float>(count - 1);
    yStep = static_cast<float>(size.y - 1) / static_cast<float>(count - 1);
  }
  if (count > kMaxSamples)
  {
    count = kMaxSamples;
    xStep = static_cast<float>(size.x - 1) / static_cast<float>(count - 1);
    yStep = static_cast<float>(size.y - 1) / static_cast<float>(count - 1);
  }
  // Written so that a NaN step plots nothing.
  bool const plotted = xStep > 0.0f && count > 1 && yStep > 0.0f;
  if (plotted)
    Plot(*target, count, xStep, yStep);

  target->RestoreState();
  if (!direct)
  {
    offscreen.reset();
    if (plotted)
      surface.AlphaBlendBitmapPart(m_offscreen, C2DPoint(paint.x, paint.y), C2DPoint(paint.x, paint.y),
                                   C2DPoint(paint.width, paint.height), 255);
  }
}

void CCurveGraphics::Plot(Graphics::IDrawSurface& surface, int count, float xStep, float yStep) const
{
  surface.SetTransparentBackground(true);
  surface.SetColor(m_color);
  surface.SetPenStyle(m_penStyle);
  C2DPoint const size = GetSize();
  bool const vertical = m_viewer.IsVertical();
  CPlot const plot{size.x, size.y, vertical, count, vertical ? yStep : xStep};
  bool const bars = m_graphStyle == GraphStyleBars;
  if (!bars && DrawsSamples() && (vertical ? size.y : size.x) > 1)
    DrawSampleRanges(surface, plot);
  else if (m_antiAlias)
    bars ? DrawSmoothBars(surface, plot) : DrawSmoothLine(surface, plot);
  else
    bars ? DrawBars(surface, plot) : DrawLine(surface, plot);
}

// A continuous argument axis over stored samples.
bool CCurveGraphics::DrawsSamples() const
{
  return m_sampledViewer != nullptr && TruncateToInt(m_viewer.GetXConfig().GetVisiblePositionsCount()) == -1 &&
         m_sampledViewer->HasSamples();
}

// Pixel column c (row, for a vertical graph) holds the argument positions within half a pixel
// of it, as a sampling rounded to the nearest pixel would give it.
void CCurveGraphics::DrawSampleRanges(Graphics::IDrawSurface& surface, CPlot const& plot) const
{
  int const length = plot.vertical ? plot.height : plot.width;
  float const step = 1.0f / static_cast<float>(length - 1);
  m_ranges.resize(static_cast<std::size_t>(length));
  if (!m_sampledViewer->GetPositionRanges(-0.5f * step, step, length, m_ranges.data()))
    return;
  int const w1 = plot.width - 1;
  int const h1 = plot.height - 1;
  if (m_antiAlias)
  {
    // Room for four points a column, written in place.
    std::size_t const room = 4 * static_cast<std::size_t>(length);
    if (m_smoothPoints.size() < room)
      m_smoothPoints.resize(room);
    TPieces<C2DFloatPoint> pieces(m_smoothPoints, m_pieceEnds);
    int const count = plot.vertical
                          ? AppendSmoothRanges<true>(m_ranges.data(), length, static_cast<float>(w1), pieces)
                          : AppendSmoothRanges<false>(m_ranges.data(), length, static_cast<float>(h1), pieces);
    pieces.Draw(
        count, [&](C2DFloatPoint const* points, int n) { surface.DrawSmoothPolyline(points, n); },
        [&](C2DFloatPoint const& point) { DrawSmoothDot(surface, point, plot.vertical); });
    return;
  }
  m_points.clear();
  TPieces<C2DPoint> pieces(m_points, m_pieceEnds);
  for (int c = 0; c < length; ++c)
    AppendRange(pieces, m_ranges[static_cast<std::size_t>(c)], [&](float v) {
      return plot.vertical ? C2DPoint(Nearest(v * static_cast<float>(w1)), c)
                           : C2DPoint(c, h1 - Nearest(v * static_cast<float>(h1)));
    });
  pieces.Draw(
      static_cast<int>(m_points.size()), [&](C2DPoint const* points, int n) { surface.DrawPolyline(points, n); },
      [&](C2DPoint const& point) { surface.DrawPoint(point); });
}

void CCurveGraphics::DrawLine(Graphics::IDrawSurface& surface, CPlot const& plot) const
{
  int const w1 = plot.width - 1;
  int const h1 = plot.height - 1;
  float const inverse = 1.0f / static_cast<float>(plot.vertical ? h1 : w1);
  TPieces<C2DPoint> pieces(m_points, m_pieceEnds);
  TColumnReducer<C2DPoint> reducer(pieces);
  float a = 0.0f;
  float last = 0.0f;
  bool lastIsNumber = false;
  for (int i = 0; i < plot.count; ++i)
  {
    float const v = m_viewer.GetPosition(a * inverse, false);
    int const along = Nearest(a);
    lastIsNumber = v == v;
    if (!lastIsNumber)
      reducer.Skip(along);
    else if (plot.vertical)
    {
      int const column = Nearest(v * static_cast<float>(w1));
      reducer.Add(C2DPoint(column, along), along, static_cast<float>(column));
    }
    else
    {
      int const row = h1 - Nearest(v * static_cast<float>(h1));
      reducer.Add(C2DPoint(along, row), along, static_cast<float>(row));
    }
    last = a;
    a += plot.step;
  }
  reducer.Flush();
  pieces.Draw(
      static_cast<int>(m_points.size()), [&](C2DPoint const* points, int n) { surface.DrawPolyline(points, n); },
      [&](C2DPoint const& point) { surface.DrawPoint(point); });
  // A coarse sampling still reaches the last column (or row), from a last sample that is a number
  // to an end that is one.
  if (static_cast<float>(plot.vertical ? h1 : w1) > last && lastIsNumber)
  {
    float const end = m_viewer.GetPosition(1.0f, false);
    C2DPoint const to = plot.vertical ? C2DPoint(Nearest(end * static_cast<float>(w1)), h1)
                                      : C2DPoint(w1, h1 - Nearest(end * static_cast<float>(h1)));
    if (end == end)
      surface.DrawLine(m_points.back(), to);
  }
}

void CCurveGraphics::DrawSmoothLine(Graphics::IDrawSurface& surface, CPlot const& plot) const
{
  float const w1 = static_cast<float>(plot.width - 1);
  float const h1 = static_cast<float>(plot.height - 1);
  float const inverse = 1.0f / (plot.vertical ? h1 : w1);
  TPieces<C2DFloatPoint> pieces(m_smoothPoints, m_pieceEnds);
  TColumnReducer<C2DFloatPoint> reducer(pieces);
  float a = 0.0f;
  float last = 0.0f;
  bool lastIsNumber = false;
  for (int i = 0; i < plot.count; ++i)
  {
    float const v = m_viewer.GetPosition(a * inverse, false);
    // Columns start on whole pixels, where a smoothed polyline's joints add up to one full pixel.
    int const column = static_cast<int>(Coordinate(a));
    lastIsNumber = v == v;
    if (!lastIsNumber)
      reducer.Skip(column);
    else if (plot.vertical)
    {
      float const x = Coordinate(v * w1);
      reducer.Add(C2DFloatPoint(x, a), column, x);
    }
    else
    {
      float const y = Coordinate(h1 - v * h1);
      reducer.Add(C2DFloatPoint(a, y), column, y);
    }
    last = a;
    a += plot.step;
  }
  reducer.Flush();
  pieces.Draw(
      static_cast<int>(m_smoothPoints.size()),
      [&](C2DFloatPoint const* points, int n) { surface.DrawSmoothPolyline(points, n); },
      [&](C2DFloatPoint const& point) { DrawSmoothDot(surface, point, plot.vertical); });
  if ((plot.vertical ? h1 : w1) > last && lastIsNumber)
  {
    float const end = m_viewer.GetPosition(1.0f, false);
    C2DFloatPoint const to =
        plot.vertical ? C2DFloatPoint(Coordinate(end * w1), h1) : C2DFloatPoint(w1, Coordinate(h1 - end * h1));
    if (end == end)
      surface.DrawSmoothLine(m_smoothPoints.back(), to);
  }
}

void CCurveGraphics::DrawBars(Graphics::IDrawSurface& surface, CPlot const& plot) const
{
  int const w1 = plot.width - 1;
  int const h1 = plot.height - 1;
  float const base = m_viewer.GetYConfig().GetDefaultPosition(false);
  float const length = static_cast<float>(plot.vertical ? plot.height : plot.width);
  float const last = static_cast<float>(plot.vertical ? h1 : w1);
  for (float a = 0.0f; a < length; a += plot.step)
  {
    int const c = Nearest(a);
    float const v = m_viewer.GetPosition(static_cast<float>(c) / last, false);
    if (v != v)
      continue;
    if (plot.vertical)
    {
      int const value = Nearest(v * static_cast<float>(w1));
      int const baseline = Nearest(base * static_cast<float>(w1));
      if (value != baseline)
        surface.DrawLine(C2DPoint(baseline, c), C2DPoint(value, c));
      else
        surface.DrawPoint(C2DPoint(value, c));
    }
    else
    {
      int const row = h1 - Nearest(v * static_cast<float>(h1));
      int const baseline = h1 - Nearest(base * static_cast<float>(h1));
      if (row != baseline)
        surface.DrawLine(C2DPoint(c, baseline), C2DPoint(c, row));
      else
        surface.DrawPoint(C2DPoint(c, row));
    }
  }
}

void CCurveGraphics::DrawSmoothBars(Graphics::IDrawSurface& surface, CPlot const& plot) const
{
  float const w1 = static_cast<float>(plot.width - 1);
  float const h1 = static_cast<float>(plot.height - 1);
  float const base = m_viewer.GetYConfig().GetDefaultPosition(false);
  float const length = static_cast<float>(plot.vertical ? plot.height : plot.width);
  float const inverse = 1.0f / (plot.vertical ? h1 : w1);
  for (float a = 0.0f; a < length; a += plot.step)
  {
    float const v = m_viewer.GetPosition(a * inverse, false);
    if (v != v)
      continue;
    C2DFloatPoint const from =
        plot.vertical ? C2DFloatPoint(Coordinate(base * w1), a) : C2DFloatPoint(a, Coordinate(h1 - base * h1));
    C2DFloatPoint const to =
        plot.vertical ? C2DFloatPoint(Coordinate(v * w1), a) : C2DFloatPoint(a, Coordinate(h1 - v * h1));
    if (from.x == to.x && from.y == to.y)
      surface.DrawSmoothPoint(to);
    else
      surface.DrawSmoothLine(from, to);
  }
}

bool CCurveGraphics::HitTest(C2DPoint const& point) const
{
  C2DPoint const size = GetSize();
  float const h1 = static_cast<float>(size.y - 1);
  float const v = m_viewer.GetPosition(static_cast<float>(point.x) / static_cast<float>(size.x - 1), false);
  if (v != v)
    return false;
  int const row = Nearest((1.0f - v) * h1);
  if (m_graphStyle != GraphStyleBars)
    return row - 2 <= point.y && point.y < row + 2;
  int const baseline = Nearest((1.0f - m_viewer.GetYConfig().GetDefaultPosition(false)) * h1);
  return point.y < baseline ? point.y >= row : point.y <= row;
}

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
