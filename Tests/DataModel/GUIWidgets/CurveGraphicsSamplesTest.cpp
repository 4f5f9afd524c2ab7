// A curve graph over a curve read from stored samples (the oscilloscope's circular table): each
// column shows every sample that falls in it, and a table with fewer samples than pixels is
// drawn as the line through its samples.

#include "ControlsTestSupport.h"
#include "Support/CountingDrawSurface.h"

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/CurveGraphics.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Math/CircularLUTFunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace ControlsTest;
using Core::C2DFloatPoint;
using Core::C2DPoint;
using Zentu::DataModel::Controls::CCurveViewer;
using Zentu::DataModel::Controls::SPositionRange;
using Zentu::DataModel::GUIWidgets::CCurveGraphics;

namespace {

constexpr int kRate = 44100;
constexpr int kWidth = 470;
constexpr int kHeight = 150;
constexpr double kPi = 3.14159265358979;

// The waveform's axes: the last second, values from -1 to 1.
CCurveInfo const kWaveform("Waveform", CParamInfo("Time", ParamTypeContinuous, -1, 0, 0),
                           CParamInfo("Value", ParamTypeContinuous, -1, 1, 0));

// A circular table over [-1, 0] holding the samples, oldest first (the flow view), with a ring
// that has wrapped so that the view starts in the middle of the storage.
Math::CCircularLUTFunction Table(std::vector<float> const& samples)
{
  Math::CCircularLUTFunction table;
  table.SetMin(-1.0f);
  table.SetMax(0.0f);
  table.SetCount(static_cast<int>(samples.size()));
  table.Reset();
  for (std::size_t k = 0; k < samples.size() / 3; ++k)
    table.Push(0.25f);
  for (float sample : samples)
    table.Push(sample);
  table.SetStart(table.GetWriteIndex());
  table.SetEnd(table.GetWriteIndex());
  return table;
}

// kWidth columns of argument, kHeight rows of value; a vertical graph is drawn turned (the
// argument down its rows, the value from left to right) and read back as if it were not.
class CSampledGraph
{
public:
  CSampledGraph(std::vector<float> const& samples, bool antiAlias, bool vertical = false)
    : m_curve(kWaveform, [](float) { return 0.0f; }),
      m_viewer(m_curve),
      m_graphics(m_viewer),
      m_vertical(vertical),
      m_bitmap(32, vertical ? C2DPoint(kHeight, kWidth) : C2DPoint(kWidth, kHeight))
  {
    m_curve.SetValue(Table(samples));
    m_viewer.SetVertical(vertical);
    m_graphics.SetSize(m_bitmap.GetSize());
    m_graphics.SetColor(255, 255, 255);
    m_graphics.SetAntiAlias(antiAlias);
    std::unique_ptr<Graphics::IDrawSurface> surface(m_bitmap.CreateDrawSurface(nullptr));
    m_graphics.Draw(*surface, nullptr);
  }

  // Any ink: an anti-aliased line that ends within a pixel touches it.
  bool Inked(int column, int row) const
  {
    C2DPoint const size = m_bitmap.GetSize();
    int const x = m_vertical ? kHeight - 1 - row : column;
    int const y = m_vertical ? column : row;
    auto const* bits = static_cast<uint32_t const*>(m_bitmap.GetConstBits());
    return (bits[(size.y - 1 - y) * size.x + x] & 0xFF) != 0;
  }
  // The topmost and bottommost inked rows of a column; top > bottom when it has none.
  std::pair<int, int> InkedRows(int column) const
  {
    int top = kHeight;
    int bottom = -1;
    for (int row = 0; row < kHeight; ++row)
      if (Inked(column, row))
      {
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    return {top, bottom};
  }

  CTestCurve m_curve;
  CCurveViewer m_viewer;
  CCurveGraphics m_graphics;
  bool m_vertical;
  Graphics::CDIBBitmap m_bitmap;
};

// The row of a value on the -1..1 axis.
int RowOf(float value)
{
  float const h1 = static_cast<float>(kHeight - 1);
  return kHeight - 1 - static_cast<int>((value + 1.0f) * 0.5f * h1 + 0.5f);
}

// The column a sample is drawn in: its position rounded to the nearest pixel.
int ColumnOf(int k, int count)
{
  return static_cast<int>(std::lround(static_cast<double>(k) * (kWidth - 1) / (count - 1)));
}

TEST(CurveGraphicsSamples, ClicksAtRandomOffsetsReachFullHeightInTheirColumn)
{
  // One click of +0.9 in each stretch of 441 samples of silence, at a random place in it.
  std::mt19937 random(44);
  std::vector<float> samples(kRate, 0.0f);
  std::vector<int> clicks;
  for (int stretch = 0; stretch + 441 <= kRate; stretch += 441)
  {
    int const k = stretch + std::uniform_int_distribution<int>(0, 440)(random);
    samples[static_cast<std::size_t>(k)] = 0.9f;
    clicks.push_back(k);
  }
  for (int variant = 0; variant < 4; ++variant)
  {
    bool const antiAlias = (variant & 1) != 0;
    bool const vertical = (variant & 2) != 0;
    SCOPED_TRACE(std::string(antiAlias ? "anti-aliased" : "whole pixels") + (vertical ? ", vertical" : ""));
    CSampledGraph const graph(samples, antiAlias, vertical);
    int reached = 0;
    for (int k : clicks)
    {
      int const column = ColumnOf(k, kRate);
      bool const full = graph.InkedRows(column).first <= RowOf(0.9f);
      EXPECT_TRUE(full) << "click at " << k << ", column " << column;
      reached += full;
    }
    EXPECT_EQ(reached, static_cast<int>(clicks.size()));
    // Silence elsewhere stays on the zero row.
    EXPECT_EQ(graph.InkedRows(ColumnOf(clicks[0], kRate) - 3).first, RowOf(0.0f));
  }
}

TEST(CurveGraphicsSamples, HighTonesFillTheBandBetweenTheirPeaksInEveryColumn)
{
  struct Case
  {
    double hz;
    bool antiAlias;
  };
  Case const cases[] = {{15000.0, false}, {15000.0, true}, {5000.0, false}, {5000.0, true}};
  for (Case const& c : cases)
  {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.hz)) + (c.antiAlias ? " Hz anti-aliased" : " Hz"));
    std::vector<float> samples(kRate);
    for (int k = 0; k < kRate; ++k)
      samples[static_cast<std::size_t>(k)] = 0.5f * static_cast<float>(std::sin(2.0 * kPi * c.hz * k / kRate));
    CSampledGraph const graph(samples, c.antiAlias);
    int filled = 0;
    for (int column = 0; column < kWidth; ++column)
    {
      // The band from -0.5 to 0.5 inked, nothing a pixel beyond it.
      std::pair<int, int> const rows = graph.InkedRows(column);
      bool full = rows.first <= RowOf(0.5f) && rows.second >= RowOf(-0.5f) && rows.first >= RowOf(0.5f) - 1 &&
                  rows.second <= RowOf(-0.5f) + 1;
      for (int row = RowOf(0.5f); row <= RowOf(-0.5f) && full; ++row)
        full = graph.Inked(column, row);
      EXPECT_TRUE(full) << "column " << column << ": rows " << rows.first << " to " << rows.second;
      filled += full;
    }
    EXPECT_EQ(filled, kWidth);
  }
}

TEST(CurveGraphicsSamples, FewerSamplesThanPixelsDrawTheLineThroughThem)
{
  // 68 samples over 470 pixels: seven columns from one sample to the next.
  constexpr int kCount = 68;
  std::mt19937 random(7);
  std::vector<float> samples(kCount);
  for (float& sample : samples)
    sample = std::uniform_real_distribution<float>(-0.9f, 0.9f)(random);
  auto lineAt = [&](int column) {
    double const r = static_cast<double>(column) * (kCount - 1) / (kWidth - 1);
    int const k = std::min(static_cast<int>(r), kCount - 2);
    double const f = r - k;
    return static_cast<float>(samples[static_cast<std::size_t>(k)] * (1.0 - f) +
                              samples[static_cast<std::size_t>(k + 1)] * f);
  };
  for (bool antiAlias : {false, true})
  {
    SCOPED_TRACE(antiAlias ? "anti-aliased" : "whole pixels");
    CSampledGraph const graph(samples, antiAlias);
    for (int column = 0; column < kWidth; ++column)
    {
      // The polyline joins each column's point to the next: its ink lies between the neighbours'.
      int const row = RowOf(lineAt(column));
      int low = row;
      int high = row;
      for (int near : {column - 1, column + 1})
        if (near >= 0 && near < kWidth)
        {
          low = std::min(low, RowOf(lineAt(near)));
          high = std::max(high, RowOf(lineAt(near)));
        }
      std::pair<int, int> const rows = graph.InkedRows(column);
      EXPECT_TRUE(rows.first <= row + 1 && rows.second >= row - 1) << "column " << column << ", row " << row;
      EXPECT_TRUE(rows.first >= low - 1 && rows.second <= high + 1) << "column " << column;
    }
    // Each sample is reached in its own column.
    for (int k = 0; k < kCount; ++k)
    {
      int const row = RowOf(samples[static_cast<std::size_t>(k)]);
      std::pair<int, int> const rows = graph.InkedRows(ColumnOf(k, kCount));
      EXPECT_TRUE(rows.first <= row + 1 && rows.second >= row - 1) << "sample " << k;
    }
  }
}

// Keeps the points of the smoothed polylines drawn through it.
class CPolylineRecorder : public ZentuTest::CCountingDrawSurface
{
public:
  using CCountingDrawSurface::CCountingDrawSurface;
  void DrawSmoothPolyline(C2DFloatPoint const* points, int count) override
  {
    m_points.assign(points, points + count);
    CCountingDrawSurface::DrawSmoothPolyline(points, count);
  }
  std::vector<C2DFloatPoint> m_points;
};

// A column's points from its range, one at a time: the first, the extreme nearer to it, the
// farther one, the last, each on the pixel grid (NaN on the first pixel, far values held near
// the drawer), each left out where it equals the point before.
std::vector<C2DFloatPoint> PointsOneByOne(std::vector<SPositionRange> const& ranges, bool vertical, float span)
{
  std::vector<C2DFloatPoint> out;
  for (std::size_t c = 0; c < ranges.size(); ++c)
  {
    SPositionRange const& range = ranges[c];
    auto const add = [&](float v) {
      float x = vertical ? v * span : span - v * span;
      x = !(x == x) ? 0.0f : (x < -65536.0f ? -65536.0f : (x > 65536.0f ? 65536.0f : x));
      C2DFloatPoint const p =
          vertical ? C2DFloatPoint(x, static_cast<float>(c)) : C2DFloatPoint(static_cast<float>(c), x);
      if (out.empty() || out.back().x != p.x || out.back().y != p.y)
        out.push_back(p);
    };
    add(range.first);
    if (range.count == 0)
      continue;
    bool const lowNearer = !(range.high - range.first < range.first - range.low);
    add(lowNearer ? range.low : range.high);
    add(lowNearer ? range.high : range.low);
    add(range.last);
  }
  return out;
}

// The smoothed line through the samples' ranges has exactly the points of its ranges taken one
// by one, bit for bit (so the pixels too): horizontal and vertical, with NaN, 0 and -0 among the
// samples, with columns holding no sample, and with values far off the drawer.
TEST(CurveGraphicsSamples, SmoothedPointsAreThoseOfTheRangesOneByOne)
{
  std::mt19937 random(3);
  auto const samples = [&](int n) {
    std::vector<float> out(static_cast<std::size_t>(n));
    for (float& sample : out)
    {
      int const kind = std::uniform_int_distribution<int>(0, 19)(random);
      sample = kind == 0   ? std::nanf("")
               : kind == 1 ? -0.0f
               : kind == 2 ? 0.0f
               : kind == 3 ? 1e6f
                           : std::uniform_real_distribution<float>(-1.2f, 1.2f)(random);
    }
    return out;
  };
  auto const bits = [](C2DFloatPoint const& p) {
    std::uint64_t b = 0;
    std::memcpy(&b, &p, sizeof b);
    return b;
  };
  for (int n : {kRate, 300})
    for (bool vertical : {false, true})
    {
      SCOPED_TRACE(std::to_string(n) + " samples" + (vertical ? ", vertical" : ""));
      CSampledGraph graph(samples(n), true, vertical);
      // A vertical graph is drawn turned: its argument runs down its kWidth rows.
      int const length = kWidth;
      float const step = 1.0f / static_cast<float>(length - 1);
      std::vector<SPositionRange> ranges(static_cast<std::size_t>(length));
      ASSERT_TRUE(graph.m_viewer.GetPositionRanges(-0.5f * step, step, length, ranges.data()));
      std::vector<C2DFloatPoint> const expected = PointsOneByOne(ranges, vertical, static_cast<float>(kHeight - 1));

      std::unique_ptr<Graphics::IDrawSurface> surface(graph.m_bitmap.CreateDrawSurface(nullptr));
      CPolylineRecorder recorder(*surface);
      graph.m_graphics.Draw(recorder, nullptr);
      ASSERT_EQ(recorder.m_points.size(), expected.size());
      int differing = 0;
      for (std::size_t i = 0; i < expected.size(); ++i)
        differing += bits(recorder.m_points[i]) != bits(expected[i]);
      EXPECT_EQ(differing, 0);
    }
}

} // namespace
