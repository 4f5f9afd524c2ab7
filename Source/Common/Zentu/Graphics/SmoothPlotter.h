#pragma once
// Antialiased plotting shared by the pen on a device context and the surfaces over DIB memory:
// clipping, a form of Wu's line algorithm and the four-pixel point. The target type supplies
//   void Blend(int32_t x, int32_t y, uint8_t weight);  // pen colour with weight 1..255
//   void Set(int32_t x, int32_t y);                    // pen colour, no blending
// and may supply, for the pixels of a line that runs exactly along a row or a column,
//   void SetRun(bool column, int32_t minor, int32_t from, int32_t to);
// and, for a column's pixels known to lie within the bounds (a sampled curve's), a cursor on
// that column whose pixels need no check and are addressed from the column's:
//   TColumn Column(int32_t x);  // TColumn: Blend(int32_t y, uint8_t weight), SetRun(int32_t from, int32_t to)
// Other pixels are asked for within the bounds, but rounding of a long line's running
// coordinate may reach one pixel past them: a target ignores pixels outside its memory.

#include "Zentu/Graphics/2DPoint.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace Zentu {
namespace Graphics {
namespace Plotting {

// Inclusive pixel bounds.
struct CBounds
{
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

// Per channel d + floor((s - d) * a / 256): weight 255 may stay one step short of s.
inline uint8_t BlendChannel(uint8_t destination, uint8_t source, uint8_t weight)
{
  int const product = (int(source) - int(destination)) * int(weight);
  // Floor division by 256: an arithmetic shift (the language guarantees it from C++20, and
  // every compiler this builds with does it already).
  int const step = product >> 8;
  return static_cast<uint8_t>(int(destination) + step);
}

// Byte of trunc(opacity * coverage); coverage outside 0..1 is clamped.
inline uint8_t Weight(uint8_t opacity, double coverage)
{
  double const w = double(opacity) * coverage;
  if (!(w > 0.0))
    return 0;
  return w >= 255.0 ? uint8_t(255) : static_cast<uint8_t>(w);
}

// Cohen-Sutherland in floats; false when the segment lies entirely outside.
bool ClipSegment(CBounds const& bounds, float& x0, float& y0, float& x1, float& y1);

namespace Detail {

template <class TTarget>
[[gnu::always_inline]] inline void SinglePlot(TTarget& target, bool steep, int32_t major, int32_t minor,
                                              uint8_t opacity, double coverage)
{
  uint8_t const a = Weight(opacity, coverage);
  if (a == 0)
    return;
  if (steep)
    target.Blend(minor, major, a);
  else
    target.Blend(major, minor, a);
}

template <class TTarget>
void PairPlot(TTarget& target, bool steep, int32_t major, int32_t minor, double fraction, uint8_t opacity)
{
  uint8_t const a = opacity;
  uint8_t const b = Weight(a, fraction);
  if (b != 0)
    steep ? target.Blend(minor + 1, major, b) : target.Blend(major, minor + 1, b);
  if (a != b)
    steep ? target.Blend(minor, major, uint8_t(a - b)) : target.Blend(major, minor, uint8_t(a - b));
}

inline double Fraction(double value)
{
  return value - std::floor(value);
}

// std::floor for values within the int32 range, converted: baseline x86-64 has no rounding
// instruction, and the library's floor costs several times this.
inline int32_t FloorToInt(float value)
{
  int32_t const truncated = static_cast<int32_t>(value);
  return truncated - (static_cast<float>(truncated) > value ? 1 : 0);
}

inline int32_t FloorToInt(double value)
{
  int32_t const truncated = static_cast<int32_t>(value);
  return truncated - (static_cast<double>(truncated) > value ? 1 : 0);
}

// Pixels major = from .. to - 1 along one row or column at minor, in the pen colour: through
// the target's own SetRun when it has one (a run of pixel memory), else pixel by pixel.
template <class TTarget>
auto SetRun(TTarget& target, bool steep, int32_t minor, int32_t from, int32_t to, int)
    -> decltype(target.SetRun(steep, minor, from, to), void())
{
  target.SetRun(steep, minor, from, to);
}

template <class TTarget>
void SetRun(TTarget& target, bool steep, int32_t minor, int32_t from, int32_t to, long)
{
  for (int32_t m = from; m < to; ++m)
    steep ? target.Set(minor, m) : target.Set(m, minor);
}

// A column's pixels through the target's own cursor when it has one, else pixel by pixel.
template <class TTarget>
struct TTargetColumn
{
  TTarget& target;
  int32_t x;
  void Blend(int32_t y, uint8_t weight) { target.Blend(x, y, weight); }
  void SetRun(int32_t from, int32_t to) { Detail::SetRun(target, true, x, from, to, 0); }
};

template <class TTarget>
auto ColumnOf(TTarget& target, int32_t x, int) -> decltype(target.Column(x))
{
  return target.Column(x);
}

template <class TTarget>
TTargetColumn<TTarget> ColumnOf(TTarget& target, int32_t x, long)
{
  return TTargetColumn<TTarget>{target, x};
}

// SinglePlot down a column, for a coverage known to be within 0..1: Weight's clamps then change
// nothing.
template <class TColumn>
[[gnu::always_inline]] inline void ColumnPlot(TColumn& column, int32_t y, double opacity, double coverage)
{
  uint8_t const a = static_cast<uint8_t>(static_cast<int32_t>(opacity * coverage));
  if (a != 0)
    column.Blend(y, a);
}

} // namespace Detail

template <class TTarget>
void PlotSmoothPoint(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const& point, uint8_t opacity = 255)
{
  if (!std::isfinite(point.x) || !std::isfinite(point.y))
    return;
  float const ftx = std::floor(point.x);
  float const fty = std::floor(point.y);
  // Far outside every bound: nothing to draw, and no integer conversion to overflow.
  if (ftx < bounds.left - 1.0f || ftx > bounds.right || fty < bounds.top - 1.0f || fty > bounds.bottom)
    return;
  int32_t const ix = static_cast<int32_t>(ftx);
  int32_t const iy = static_cast<int32_t>(fty);
  double const dx = double(point.x) - double(ftx);
  double const dy = double(point.y) - double(fty);
  auto plot = [&](int32_t px, int32_t py, double coverage) {
    if (!(bounds.left < float(px) && float(px) < bounds.right && bounds.top < float(py) && float(py) < bounds.bottom))
      return;
    uint8_t const a = Weight(opacity, coverage);
    if (a != 0)
      target.Blend(px, py, a);
  };
  plot(ix, iy, dx * dy);
  plot(ix + 1, iy, (1.0 - dx) * dy);
  plot(ix, iy + 1, dx * (1.0 - dy));
  plot(ix + 1, iy + 1, (1.0 - dx) * (1.0 - dy));
}

namespace Detail {

// A line down one whole pixel column, inside the bounds, of non-zero length.
struct CColumnSpan
{
  bool valid = false;
  int32_t column = 0;
  // The ends, top first, and their rows: the end pixels are blended, the rows between set.
  float top = 0.0f;
  float bottom = 0.0f;
  int32_t first = 0;
  int32_t last = 0;

  bool Runs(int32_t inColumn, int32_t row) const { return valid && inColumn == column && first < row && row < last; }
};

inline CColumnSpan ColumnSpanOf(CBounds const& bounds, Core::C2DFloatPoint const& from, Core::C2DFloatPoint const& to)
{
  CColumnSpan span;
  float const x = from.x;
  float y0 = from.y;
  float y1 = to.y;
  bool const inside = bounds.left <= x && x <= bounds.right && bounds.top <= y0 && y0 <= bounds.bottom &&
                      bounds.top <= y1 && y1 <= bounds.bottom;
  if (to.x != x || !inside || y0 == y1 || static_cast<float>(FloorToInt(x + 0.5f)) != x)
    return span;
  if (y1 < y0)
    std::swap(y0, y1);
  span.valid = true;
  span.column = static_cast<int32_t>(x);
  span.top = y0;
  span.bottom = y1;
  span.first = FloorToInt(y0 + 0.5f);
  span.last = FloorToInt(y1 + 0.5f);
  return span;
}

// A span's pixels as the general plotting below plots them (its two end pixels, then the run
// between them), leaving out those a neighbouring span of the same column makes irrelevant: an
// end pixel that the next span's run sets again afterwards, and run pixels that the previous
// span's run set already (nothing touched them since: blends fall on end rows only). The pixels
// end up exactly as plotting all of them leaves them.
template <class TTarget>
[[gnu::always_inline]] inline void PlotColumnSpanPixels(TTarget& target, CColumnSpan const& span,
                                                        CColumnSpan const& previous, CColumnSpan const& next,
                                                        uint8_t opacity)
{
  auto column = ColumnOf(target, span.column, 0);
  double const strength = opacity;
  // first and last are the floors of top + 0.5 and bottom + 0.5: their fractions follow.
  if (!next.Runs(span.column, span.first))
    ColumnPlot(column, span.first, strength, 1.0 - (double(span.top + 0.5f) - double(span.first)));
  if (!next.Runs(span.column, span.last))
    ColumnPlot(column, span.last, strength, double(span.bottom + 0.5f) - double(span.last));
  int32_t const from = span.first + 1;
  int32_t const to = span.last;
  if (!previous.valid || previous.column != span.column || previous.last <= previous.first + 1)
  {
    if (from < to)
      column.SetRun(from, to);
    return;
  }
  int32_t const above = std::min(to, previous.first + 1);
  int32_t const below = std::max(from, previous.last);
  if (from < above)
    column.SetRun(from, above);
  if (below < to)
    column.SetRun(below, to);
}

// A line down one whole pixel column, inside the bounds (a sampled curve's span in a column is
// one): the general plotting then reduces to its two end pixels and the run between them,
// which this plots in the same order and with the same weights, without the clipping and the
// slope's set-up. False, having plotted nothing, for any other line.
template <class TTarget>
bool PlotColumnSpan(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const& from,
                    Core::C2DFloatPoint const& to, uint8_t opacity)
{
  CColumnSpan const span = ColumnSpanOf(bounds, from, to);
  if (!span.valid)
    return false;
  PlotColumnSpanPixels(target, span, CColumnSpan(), CColumnSpan(), opacity);
  return true;
}

// A line no steeper than the diagonal whose ends round to the same or neighbouring pixel
// columns, inside the bounds (a sampled curve's join between columns is one): the general
// plotting then has no interior and reduces to the pixel pairs at its ends, which this plots
// with the same arithmetic, without the clipping. False, having plotted nothing, otherwise.
template <class TTarget>
bool PlotColumnStep(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint from, Core::C2DFloatPoint to,
                    uint8_t opacity)
{
  if (to.x < from.x)
    std::swap(from, to);
  bool const inside = bounds.left <= from.x && to.x <= bounds.right && bounds.top <= from.y &&
                      from.y <= bounds.bottom && bounds.top <= to.y && to.y <= bounds.bottom;
  if (!inside || std::fabs(to.y - from.y) > to.x - from.x)
    return false;
  int32_t const xe = static_cast<int32_t>(std::floor(from.x + 0.5f));
  int32_t const xe2 = static_cast<int32_t>(std::floor(to.x + 0.5f));
  if (xe2 - xe > 1)
    return false;
  float const da = to.x - from.x;
  float const gradient = da == 0.0f ? 0.0f : (to.y - from.y) / da;
  double const farMinor = bounds.bottom;
  auto end = [&](int32_t major, Core::C2DFloatPoint const& p, double gap) {
    double const y = double(p.y) + double(gradient) * (double(major) - double(p.x));
    int32_t const k = static_cast<int32_t>(std::floor(y));
    double const f = y - double(k);
    SinglePlot(target, false, major, k, opacity, (1.0 - f) * gap);
    if (double(k) + 1.0 <= farMinor)
      SinglePlot(target, false, major, k + 1, opacity, f * gap);
  };
  end(xe, from, 1.0 - Fraction(double(from.x + 0.5f)));
  end(xe2, to, Fraction(double(to.x + 0.5f)));
  return true;
}

template <class TTarget>
void PlotLineWithin(TTarget& target, CBounds const& bounds, float x0, float y0, float x1, float y1, uint8_t opacity);

// Any line: clipped, then plotted along its major axis.
template <class TTarget>
void PlotClippedLine(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const& from,
                     Core::C2DFloatPoint const& to, uint8_t opacity)
{
  float x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
  if (ClipSegment(bounds, x0, y0, x1, y1))
    PlotLineWithin(target, bounds, x0, y0, x1, y1, opacity);
}

// A line with its ends within the bounds, plotted along its major axis. The values stay near
// the bounds, so their floors need not be the library's.
template <class TTarget>
void PlotLineWithin(TTarget& target, CBounds const& bounds, float x0, float y0, float x1, float y1, uint8_t opacity)
{
  bool const steep = std::fabs(y1 - y0) > std::fabs(x1 - x0);
  if (steep)
  {
    std::swap(x0, y0);
    std::swap(x1, y1);
  }
  if (x0 > x1)
  {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  float const a0 = x0, b0 = y0, a1 = x1, b1 = y1;
  float const da = a1 - a0;
  float const db = b1 - b0;
  float const gradient = da == 0.0f ? 0.0f : db / da;
  double const farMinor = steep ? bounds.right : bounds.bottom;

  // First end.
  int32_t const xe = FloorToInt(a0 + 0.5f);
  double const ye = double(b0) + double(gradient) * (double(xe) - double(a0));
  double const gap = 1.0 - (double(a0 + 0.5f) - double(xe));
  int32_t const k = FloorToInt(ye);
  double const f = ye - double(k);
  Detail::SinglePlot(target, steep, xe, k, opacity, (1.0 - f) * gap);
  if (double(k) + 1.0 <= farMinor)
    Detail::SinglePlot(target, steep, xe, k + 1, opacity, f * gap);
  double running = ye + double(gradient);

  // Second end.
  int32_t const xe2 = FloorToInt(a1 + 0.5f);
  double const ye2 = double(b1) + double(gradient) * (double(xe2) - double(a1));
  double const gap2 = double(a1 + 0.5f) - double(xe2);
  int32_t const k2 = FloorToInt(ye2);
  double const f2 = ye2 - double(k2);
  Detail::SinglePlot(target, steep, xe2, k2, opacity, (1.0 - f2) * gap2);
  if (double(k2) + 1.0 <= farMinor)
    Detail::SinglePlot(target, steep, xe2, k2 + 1, opacity, f2 * gap2);

  // Interior.
  if (std::fabs(db) < 0.003921569f)
  {
    float const rounded = std::floor(b0 + 0.5f);
    if (std::fabs(double(b0) - double(rounded)) < 0.003921568859368563)
    {
      Detail::SetRun(target, steep, static_cast<int32_t>(rounded), xe + 1, xe2, 0);
    }
    else
    {
      int32_t const minor = static_cast<int32_t>(std::floor(b0));
      double const fraction = double(b0) - double(minor);
      for (int32_t m = xe + 1; m < xe2; ++m)
        Detail::PairPlot(target, steep, m, minor, fraction, opacity);
    }
    return;
  }
  for (int32_t m = xe + 1; m < xe2; ++m)
  {
    int32_t const minor = FloorToInt(running);
    Detail::PairPlot(target, steep, m, minor, running - double(minor), opacity);
    running += double(gradient);
  }
}

} // namespace Detail

template <class TTarget>
void PlotSmoothLine(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const& from,
                    Core::C2DFloatPoint const& to, uint8_t opacity = 255)
{
  if (from.x == to.x ? Detail::PlotColumnSpan(target, bounds, from, to, opacity)
                     : Detail::PlotColumnStep(target, bounds, from, to, opacity))
    return;
  Detail::PlotClippedLine(target, bounds, from, to, opacity);
}

namespace Detail {

// The lines through count points, each moved by shift, in order, one by one (the reference for
// PlotSmoothPolyline below). Consecutive spans down one column (a sampled curve's column from
// its first sample through its extremes to its last) overlap: their shared pixels are plotted
// once where that leaves the same result.
template <class TTarget>
void PlotSmoothPolylineBySegments(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const* points, int count,
                                  Core::C2DFloatPoint const& shift, uint8_t opacity = 255)
{
  if (points == nullptr || count < 2)
    return;
  auto at = [&](int i) { return Core::C2DFloatPoint(points[i].x + shift.x, points[i].y + shift.y); };
  CColumnSpan previous;
  Core::C2DFloatPoint from = at(0);
  Core::C2DFloatPoint to = at(1);
  CColumnSpan span = ColumnSpanOf(bounds, from, to);
  for (int i = 1; i < count; ++i)
  {
    Core::C2DFloatPoint const after = i + 1 < count ? at(i + 1) : to;
    CColumnSpan const next = i + 1 < count ? ColumnSpanOf(bounds, to, after) : CColumnSpan();
    if (span.valid)
      PlotColumnSpanPixels(target, span, previous, next, opacity);
    else
      PlotSmoothLine(target, bounds, from, to, opacity);
    previous = span;
    span = next;
    from = to;
    to = after;
  }
}

// PlotSmoothLine with the ends by value, kept out of line: a caller's points stay its own.
template <class TTarget>
[[gnu::noinline]] void PlotSmoothLineBetween(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint from,
                                             Core::C2DFloatPoint to, uint8_t opacity)
{
  PlotSmoothLine(target, bounds, from, to, opacity);
}

// A polyline point moved by the shift, with what its lines ask of it, found once for both.
struct CPolylinePoint
{
  Core::C2DFloatPoint at;
  bool onColumn = false; // on a whole pixel column, inside the bounds
  int32_t row = 0;       // floor(y + 0.5), when on a column
};

[[gnu::always_inline]] inline CPolylinePoint PolylinePointOf(CBounds const& bounds, Core::C2DFloatPoint const& point,
                                                             Core::C2DFloatPoint const& shift)
{
  CPolylinePoint p;
  p.at = Core::C2DFloatPoint(point.x + shift.x, point.y + shift.y);
  float const x = p.at.x;
  float const y = p.at.y;
  p.onColumn = bounds.left <= x && x <= bounds.right && bounds.top <= y && y <= bounds.bottom &&
               static_cast<float>(FloorToInt(x + 0.5f)) == x;
  if (p.onColumn)
    p.row = FloorToInt(y + 0.5f);
  return p;
}

// ColumnSpanOf for two polyline points.
[[gnu::always_inline]] inline CColumnSpan ColumnSpanOf(CPolylinePoint const& from, CPolylinePoint const& to)
{
  CColumnSpan span;
  if (!from.onColumn || !to.onColumn || from.at.x != to.at.x || from.at.y == to.at.y)
    return span;
  bool const down = from.at.y < to.at.y;
  CPolylinePoint const& top = down ? from : to;
  CPolylinePoint const& bottom = down ? to : from;
  span.valid = true;
  span.column = static_cast<int32_t>(from.at.x);
  span.top = top.at.y;
  span.bottom = bottom.at.y;
  span.first = top.row;
  span.last = bottom.row;
  return span;
}

// One end of a step between whole columns: the pixel pair about its row in its own column.
template <class TTarget>
[[gnu::always_inline]] inline void PlotWholeColumnStepEnd(TTarget& target, CBounds const& bounds,
                                                          Core::C2DFloatPoint const& end, double opacity)
{
  auto column = ColumnOf(target, static_cast<int32_t>(end.x), 0);
  int32_t const k = FloorToInt(end.y);
  double const f = double(end.y) - double(k);
  ColumnPlot(column, k, opacity, (1.0 - f) * 0.5);
  if (double(k) + 1.0 <= double(bounds.bottom))
    ColumnPlot(column, k + 1, opacity, f * 0.5);
}

// PlotColumnStep between neighbouring whole columns, the points inside the bounds: each end's
// major is its own column, so its row is its point's and its gap a half.
template <class TTarget>
[[gnu::always_inline]] inline bool PlotWholeColumnStep(TTarget& target, CBounds const& bounds,
                                                       CPolylinePoint const& from, CPolylinePoint const& to,
                                                       uint8_t opacity)
{
  bool const rightwards = from.at.x < to.at.x;
  Core::C2DFloatPoint const& left = rightwards ? from.at : to.at;
  Core::C2DFloatPoint const& right = rightwards ? to.at : from.at;
  if (!from.onColumn || !to.onColumn || right.x - left.x != 1.0f || std::fabs(right.y - left.y) > 1.0f)
    return false;
  PlotWholeColumnStepEnd(target, bounds, left, opacity);
  PlotWholeColumnStepEnd(target, bounds, right, opacity);
  return true;
}

// Any polyline, each point classified once (on a whole column within the bounds or not, its row)
// for the two lines it ends.
template <class TTarget>
void PlotPolylinePointByPoint(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const* points, int count,
                              Core::C2DFloatPoint const& shift, uint8_t opacity)
{
  // Copies, which the pixel writes cannot reach: they stay in registers.
  CBounds const within = bounds;
  Core::C2DFloatPoint const by = shift;
  CColumnSpan previous;
  CPolylinePoint from = PolylinePointOf(within, points[0], by);
  CPolylinePoint to = PolylinePointOf(within, points[1], by);
  CColumnSpan span = ColumnSpanOf(from, to);
  for (int i = 1; i < count; ++i)
  {
    CPolylinePoint const after = i + 1 < count ? PolylinePointOf(within, points[i + 1], by) : to;
    CColumnSpan const next = i + 1 < count ? ColumnSpanOf(to, after) : CColumnSpan();
    if (span.valid)
      PlotColumnSpanPixels(target, span, previous, next, opacity);
    else if (PlotWholeColumnStep(target, within, from, to, opacity))
    {
    }
    // Ends within the bounds (a steep step, say) leave the general line nothing to clip.
    else if (from.onColumn && to.onColumn)
      PlotLineWithin(target, bounds, from.at.x, from.at.y, to.at.x, to.at.y, opacity);
    else
      PlotSmoothLineBetween(target, bounds, from.at, to.at, opacity);
    previous = span;
    span = next;
    from = to;
    to = after;
  }
}

// Whether every point, moved by shift, lies on a whole column within the bounds, in the column
// of the point before it or the next one: a sampled curve within its graph.
inline bool AdvancesByWholeColumns(CBounds const& bounds, Core::C2DFloatPoint const* points, int count,
                                   Core::C2DFloatPoint const& shift)
{
  // Adding and taking away 1.5 * 2^23 rounds a float within 2^22 of 0 to a whole number, so it
  // tells whole columns there as the rounding of the classification does. Branch-free, the loop
  // may take several points at a time.
  constexpr float kLimit = 4194304.0f;
  constexpr float kRound = 12582912.0f;
  if (!(-kLimit < bounds.left && bounds.right < kLimit))
    return false;
  float const left = bounds.left, top = bounds.top, right = bounds.right, bottom = bounds.bottom;
  float const sx = shift.x, sy = shift.y;
  auto within = [&](float x, float y) {
    return (left <= x) & (x <= right) & (top <= y) & (y <= bottom) & ((x + kRound) - kRound == x);
  };
  int inside = within(points[0].x + sx, points[0].y + sy);
  for (int i = 1; i < count; ++i)
  {
    float const x = points[i].x + sx;
    float const previous = points[i - 1].x + sx;
    inside &= within(x, points[i].y + sy) & ((x == previous) | (x == previous + 1.0f));
  }
  return inside != 0;
}

// A point of a sampled curve's column: its row, floor(y + 0.5), and the weights of that row's
// pixel when the point is the top or the bottom end of a span down the column.
struct CColumnPoint
{
  float y;
  int32_t row;
  uint8_t topWeight;
  uint8_t bottomWeight;
};

// Floors that truncate where every value is known not to be negative.
template <bool TNonNegative>
[[gnu::always_inline]] inline int32_t FloorOf(float value)
{
  return TNonNegative ? static_cast<int32_t>(value) : FloorToInt(value);
}

// One end of a step between whole columns: the pixel pair about its row in its own column.
// The half strength takes the gap's half at once: with a float's fraction and a byte's strength
// every product is exact, so the weights stay those of ColumnPlot(column, k, strength, (1 - f) * 0.5)
// and ColumnPlot(column, k + 1, strength, f * 0.5).
template <bool TNonNegative, class TColumn>
[[gnu::always_inline]] inline void PlotStepEnd(TColumn& column, float y, double bottom, double halfStrength)
{
  int32_t const k = FloorOf<TNonNegative>(y);
  double const row = double(k);
  double const f = double(y) - row;
  ColumnPlot(column, k, halfStrength, 1.0 - f);
  if (row + 1.0 <= bottom)
    ColumnPlot(column, k + 1, halfStrength, f);
}

// The pixels of a span down a column from one point to the next, top end first, as
// PlotColumnSpanPixels plots them. It shares one end with each neighbouring span of the column:
// only its other end (from's) can lie within the next span's run, which is then exactly when
// that end lies strictly between the next span's; and the rows the previous span's run set,
// [setFrom, setTo), are left out of its own run.
template <bool TDown, class TColumn>
[[gnu::always_inline]] inline void PlotSpanBetween(TColumn& column, CColumnPoint const& from, CColumnPoint const& to,
                                                   int32_t afterRow, int32_t& setFrom, int32_t& setTo)
{
  constexpr int32_t kNone = INT32_MAX;
  int32_t const first = TDown ? from.row : to.row;
  int32_t const last = TDown ? to.row : from.row;
  if (TDown)
  {
    if (!(afterRow < from.row && from.row < to.row) && from.topWeight != 0)
      column.Blend(first, from.topWeight);
    if (to.bottomWeight != 0)
      column.Blend(last, to.bottomWeight);
  }
  else
  {
    if (to.topWeight != 0)
      column.Blend(first, to.topWeight);
    if (!(to.row < from.row && from.row < afterRow) && from.bottomWeight != 0)
      column.Blend(last, from.bottomWeight);
  }
  int32_t const runFrom = first + 1;
  int32_t const above = std::min(last, setFrom);
  int32_t const below = std::max(runFrom, setTo);
  if (runFrom < above)
    column.SetRun(runFrom, above);
  if (below < last)
    column.SetRun(below, last);
  bool const runs = runFrom < last;
  setFrom = runs ? runFrom : kNone;
  setTo = runs ? last : kNone;
}

// The plotting of a polyline that AdvancesByWholeColumns, a column at a time: each point is read
// and weighed once, and a column's spans see only their neighbours in it. Between columns, a
// step (whose ends are the pixel pairs about its points) or, rarely, a general line with nothing
// to clip.
template <bool TNonNegative, class TTarget>
void PlotWholeColumnPolylineOf(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const* points, int count,
                               Core::C2DFloatPoint const& shift, uint8_t opacity)
{
  float const sx = shift.x;
  float const sy = shift.y;
  double const strength = opacity;
  double const halfStrength = 0.5 * strength;
  double const bottom = bounds.bottom;
  auto pointAt = [&](Core::C2DFloatPoint const& point) {
    float const y = point.y + sy;
    float const rounded = y + 0.5f;
    int32_t const row = FloorOf<TNonNegative>(rounded);
    // As ColumnPlot weighs the coverages PlotColumnSpanPixels gives.
    double const fraction = double(rounded) - double(row);
    return CColumnPoint{y, row, static_cast<uint8_t>(static_cast<int32_t>(strength * (1.0 - fraction))),
                        static_cast<uint8_t>(static_cast<int32_t>(strength * fraction))};
  };
  // No rows set: an empty run that splits nothing.
  constexpr int32_t kNone = INT32_MAX;
  Core::C2DFloatPoint const* p = points;
  Core::C2DFloatPoint const* const end = points + count;
  float x = p->x + sx;
  CColumnPoint from = pointAt(*p);
  for (;;)
  {
    auto column = ColumnOf(target, static_cast<int32_t>(x), 0);
    int32_t setFrom = kNone;
    int32_t setTo = kNone;
    bool more = p + 1 != end && p[1].x + sx == x;
    CColumnPoint to = more ? pointAt(p[1]) : from;
    while (more)
    {
      ++p;
      bool const nextMore = p + 1 != end && p[1].x + sx == x;
      CColumnPoint const after = nextMore ? pointAt(p[1]) : to;
      if (from.y < to.y)
        PlotSpanBetween<true>(column, from, to, after.row, setFrom, setTo);
      else if (to.y < from.y)
        PlotSpanBetween<false>(column, from, to, after.row, setFrom, setTo);
      else
      {
        PlotLineWithin(target, bounds, x, from.y, x, to.y, opacity);
        setFrom = kNone;
        setTo = kNone;
      }
      from = to;
      to = after;
      more = nextMore;
    }
    if (++p == end)
      return;
    // A step to the next column.
    float const nextX = p->x + sx;
    CColumnPoint const next = pointAt(*p);
    if (std::fabs(next.y - from.y) <= 1.0f)
    {
      PlotStepEnd<TNonNegative>(column, from.y, bottom, halfStrength);
      auto nextColumn = ColumnOf(target, static_cast<int32_t>(nextX), 0);
      PlotStepEnd<TNonNegative>(nextColumn, next.y, bottom, halfStrength);
    }
    else
      PlotLineWithin(target, bounds, x, from.y, nextX, next.y, opacity);
    x = nextX;
    from = next;
  }
}

template <class TTarget>
void PlotWholeColumnPolyline(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const* points, int count,
                             Core::C2DFloatPoint const& shift, uint8_t opacity)
{
  // Within the bounds, rows from 0 on: floors truncate.
  if (bounds.top >= 0.0f)
    PlotWholeColumnPolylineOf<true>(target, bounds, points, count, shift, opacity);
  else
    PlotWholeColumnPolylineOf<false>(target, bounds, points, count, shift, opacity);
}

} // namespace Detail

// The lines through count points, each moved by shift, in order: exactly the pixel operations of
// Detail::PlotSmoothPolylineBySegments. A sampled curve's polyline, which runs down whole
// columns and steps to the next, is drawn per frame: its points are classified once, and the
// steps between columns skip the general line's set-up; within its graph it needs no
// classification at all.
template <class TTarget>
void PlotSmoothPolyline(TTarget& target, CBounds const& bounds, Core::C2DFloatPoint const* points, int count,
                        Core::C2DFloatPoint const& shift, uint8_t opacity = 255)
{
  if (points == nullptr || count < 2)
    return;
  if (Detail::AdvancesByWholeColumns(bounds, points, count, shift))
    Detail::PlotWholeColumnPolyline(target, bounds, points, count, shift, opacity);
  else
    Detail::PlotPolylinePointByPoint(target, bounds, points, count, shift, opacity);
}

} // namespace Plotting
} // namespace Graphics
} // namespace Zentu
