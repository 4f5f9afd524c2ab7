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

// Silence with NaN samples: a NaN at -1 s (the first sample), as the last sample, on a column's
// edge or inside a column inks nothing off the zero row. With many samples a column every column
// still holds numbers and is inked; with fewer samples than columns the columns from the sample
// before the NaN to the one after are left empty, and a lone sample between two NaN is a dot.
TEST(CurveGraphicsSamples, NaNInSilenceInksNothing)
{
  struct Case
  {
    char const* name;
    int count;
    std::vector<int> nans;
  };
  // The sample nearest the edge between columns 199 and 200.
  auto const onEdge = [](int count) { return static_cast<int>(std::lround(199.5 / (kWidth - 1) * (count - 1))); };
  Case const cases[] = {
      {"first", kRate, {0}},
      {"last", kRate, {kRate - 1}},
      {"on a column edge", kRate, {onEdge(kRate)}},
      {"inside a column", kRate, {kRate / 2 + 17}},
      {"first of few", 300, {0}},
      {"last of few", 300, {299}},
      {"on a column edge of few", 300, {onEdge(300)}},
      {"around a lone sample", 300, {150, 152}},
  };
  for (Case const& c : cases)
    for (int variant = 0; variant < 4; ++variant)
    {
      bool const antiAlias = (variant & 1) != 0;
      bool const vertical = (variant & 2) != 0;
      SCOPED_TRACE(std::string(c.name) + (antiAlias ? ", anti-aliased" : ", whole pixels") +
                   (vertical ? ", vertical" : ""));
      std::vector<float> samples(static_cast<std::size_t>(c.count), 0.0f);
      for (int k : c.nans)
        samples[static_cast<std::size_t>(k)] = std::nanf("");
      // Few samples: no ink strictly between the columns of the samples around each NaN.
      std::vector<bool> empty(kWidth, false);
      if (c.count < kWidth)
        for (int k : c.nans)
          for (int column = k == 0 ? 0 : ColumnOf(k - 1, c.count) + 1;
               column < (k == c.count - 1 ? kWidth : ColumnOf(k + 1, c.count)); ++column)
            empty[static_cast<std::size_t>(column)] = true;
      CSampledGraph const graph(samples, antiAlias, vertical);
      int wrong = 0;
      for (int column = 0; column < kWidth; ++column)
      {
        std::pair<int, int> const rows = graph.InkedRows(column);
        bool const right =
            empty[static_cast<std::size_t>(column)]
                ? rows.first > rows.second
                : rows.first >= RowOf(0.0f) - 1 && rows.second <= RowOf(0.0f) + 1 && graph.Inked(column, RowOf(0.0f));
        EXPECT_TRUE(right) << "column " << column << ": rows " << rows.first << " to " << rows.second;
        wrong += !right;
      }
      EXPECT_EQ(wrong, 0);
    }
}

// A click beside a NaN, in one column or across a column's edge: the column still reaches the
// click, the line joins the numbers on either side, and nothing rises above the click.
TEST(CurveGraphicsSamples, ClicksBesideNaNKeepTheirColumnsAndJoins)
{
  std::mt19937 random(52);
  std::vector<float> samples(kRate, 0.0f);
  std::vector<int> clicks;
  for (int stretch = 0; stretch + 441 <= kRate; stretch += 441)
  {
    int const k = stretch + std::uniform_int_distribution<int>(1, 439)(random);
    samples[static_cast<std::size_t>(k)] = 0.9f;
    samples[static_cast<std::size_t>(k + (stretch % 2 == 0 ? 1 : -1))] = std::nanf("");
    clicks.push_back(k);
  }
  for (bool antiAlias : {false, true})
  {
    SCOPED_TRACE(antiAlias ? "anti-aliased" : "whole pixels");
    CSampledGraph const graph(samples, antiAlias);
    int wrong = 0;
    for (int k : clicks)
      wrong += graph.InkedRows(ColumnOf(k, kRate)).first > RowOf(0.9f);
    for (int column = 0; column < kWidth; ++column)
    {
      std::pair<int, int> const rows = graph.InkedRows(column);
      // Each column inked on the zero row, nothing above the click's row.
      wrong += rows.first < RowOf(0.9f) - 1 || !graph.Inked(column, RowOf(0.0f));
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Keeps the points of the smoothed polylines drawn through it, a piece each.
class CPolylineRecorder : public ZentuTest::CCountingDrawSurface
{
public:
  using CCountingDrawSurface::CCountingDrawSurface;
  void DrawSmoothPolyline(C2DFloatPoint const* points, int count) override
  {
    m_pieces.emplace_back(points, points + count);
    CCountingDrawSurface::DrawSmoothPolyline(points, count);
  }
  std::vector<std::vector<C2DFloatPoint>> m_pieces;
};

// A column's points from its range, one at a time: the first, the extreme nearer to it, the
// farther one, the last, each on the pixel grid (far values held near the drawer), each left
// out where it equals the point before. A column whose first is NaN has none and cuts the line.
std::vector<std::vector<C2DFloatPoint>> PointsOneByOne(std::vector<SPositionRange> const& ranges, bool vertical,
                                                       float span)
{
  std::vector<std::vector<C2DFloatPoint>> pieces(1);
  for (std::size_t c = 0; c < ranges.size(); ++c)
  {
    SPositionRange const& range = ranges[c];
    if (std::isnan(range.first))
    {
      if (!pieces.back().empty())
        pieces.emplace_back();
      continue;
    }
    std::vector<C2DFloatPoint>& out = pieces.back();
    auto const add = [&](float v) {
      float x = vertical ? v * span : span - v * span;
      x = x < -65536.0f ? -65536.0f : (x > 65536.0f ? 65536.0f : x);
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
  if (pieces.back().empty())
    pieces.pop_back();
  // A lone point between cuts: one pixel across the value axis.
  if (pieces.size() > 1)
    for (std::vector<C2DFloatPoint>& piece : pieces)
      if (piece.size() == 1)
      {
        C2DFloatPoint const p = piece[0];
        piece = vertical ? std::vector<C2DFloatPoint>{{p.x - 0.5f, p.y}, {p.x + 0.5f, p.y}}
                         : std::vector<C2DFloatPoint>{{p.x, p.y - 0.5f}, {p.x, p.y + 0.5f}};
      }
  return pieces;
}

// The smoothed line through the samples' ranges has exactly the points of its ranges taken one
// by one, bit for bit (so the pixels too), cut where a column holds nothing but NaN: horizontal
// and vertical, with NaN, 0 and -0 among the samples, with columns holding no sample, and with
// values far off the drawer.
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
      std::vector<std::vector<C2DFloatPoint>> const expected =
          PointsOneByOne(ranges, vertical, static_cast<float>(kHeight - 1));
      // 300 samples with one in twenty NaN: the line is cut here and there.
      EXPECT_EQ(expected.size() > 1, n == 300);

      std::unique_ptr<Graphics::IDrawSurface> surface(graph.m_bitmap.CreateDrawSurface(nullptr));
      CPolylineRecorder recorder(*surface);
      graph.m_graphics.Draw(recorder, nullptr);
      ASSERT_EQ(recorder.m_pieces.size(), expected.size());
      int differing = 0;
      for (std::size_t p = 0; p < expected.size(); ++p)
      {
        ASSERT_EQ(recorder.m_pieces[p].size(), expected[p].size()) << "piece " << p;
        for (std::size_t i = 0; i < expected[p].size(); ++i)
          differing += bits(recorder.m_pieces[p][i]) != bits(expected[p][i]);
      }
      EXPECT_EQ(differing, 0);
    }
}

} // namespace
