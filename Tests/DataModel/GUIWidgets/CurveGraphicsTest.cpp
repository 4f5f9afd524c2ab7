#include "ControlsTestSupport.h"

#include "Zentu/DataModel/Controls/CurveViewer.h"
#include "Zentu/DataModel/GUIWidgets/CurveGraphics.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/GDIDrawSurface.h"
#include "Zentu/Graphics/Simple2DRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace ControlsTest;
using Core::C2DPoint;
using Core::C2DRectangle;
using Zentu::DataModel::Controls::CCurveViewer;
using Zentu::DataModel::GUIWidgets::CCurveGraphics;

namespace {

// A 0..1 argument and a -1..1 value with default 0.
CCurveInfo const kSigned("signed", CParamInfo("x", ParamTypeContinuous, 0, 1, 0),
                         CParamInfo("y", ParamTypeContinuous, -1, 1, 0));
// A 0..1 value whose default is its minimum, as the histogram's.
CCurveInfo const kUnsigned("unsigned", CParamInfo("x", ParamTypeContinuous, 0, 1, 0),
                           CParamInfo("y", ParamTypeContinuous, 0, 1, 0));

// A curve graph drawn onto a 32-bit DIB of its size.
class CGraph
{
public:
  CGraph(CCurveInfo const& info, std::function<float(float)> function, int width, int height)
    : m_curve(info, std::move(function)),
      m_viewer(m_curve),
      m_graphics(m_viewer),
      m_bitmap(32, C2DPoint(width > 0 ? width : 1, height > 0 ? height : 1))
  {
    m_graphics.SetSize(C2DPoint(width, height));
    m_graphics.SetColor(255, 255, 255);
  }

  void Draw()
  {
    std::unique_ptr<Graphics::IDrawSurface> surface(m_bitmap.CreateDrawSurface(nullptr));
    m_graphics.Draw(*surface, nullptr);
  }
  // Painted pixels as (column, row).
  std::set<std::pair<int, int>> Painted() const
  {
    std::set<std::pair<int, int>> painted;
    C2DPoint const size = m_bitmap.GetSize();
    auto const* bits = static_cast<uint32_t const*>(m_bitmap.GetConstBits());
    for (int row = 0; row < size.y; ++row)
      for (int column = 0; column < size.x; ++column)
        if (bits[(size.y - 1 - row) * size.x + column] != 0)
          painted.insert({column, row});
    return painted;
  }
  std::set<int> Columns() const
  {
    std::set<int> columns;
    for (auto const& p : Painted())
      columns.insert(p.first);
    return columns;
  }

  CTestCurve m_curve;
  CCurveViewer m_viewer;
  CCurveGraphics m_graphics;
  Graphics::CDIBBitmap m_bitmap;
};

TEST(CurveGraphics, DegenerateSettingsDrawNothing)
{
  struct Case
  {
    const char* name;
    int width;
    int height;
    float sampleRate;
    int positions;
  };
  Case const cases[] = {
      {"NoWidth", 0, 50, 1.0f, -1},
      {"NoHeight", 100, 0, 1.0f, -1},
      {"NoSampleRate", 100, 50, 0.0f, -1},
      {"NegativeSampleRate", 100, 50, -2.0f, -1},
      {"NaNSampleRate", 100, 50, std::numeric_limits<float>::quiet_NaN(), -1},
      {"OnePosition", 100, 50, 1.0f, 1},
      {"DiscreteOnOnePixel", 1, 50, 1.0f, 3},
  };
  for (Case const& c : cases)
  {
    CGraph graph(
        kSigned, [](float x) { return x; }, c.width, c.height);
    graph.m_graphics.SetSampleRate(c.sampleRate);
    graph.m_viewer.GetXConfig().SetPositionsCount(c.positions);
    graph.Draw();
    EXPECT_TRUE(graph.Painted().empty()) << c.name;
  }
}

TEST(CurveGraphics, SamplingReachesTheLastColumn)
{
  struct Case
  {
    const char* name;
    float sampleRate;
    int positions;
    int lastColumn;
  };
  // A coarse sampling closes to the last column; a fine one is clipped there.
  Case const cases[] = {{"HalfRate", 0.5f, -1, 99},
                        {"OneRate", 1.0f, -1, 99},
                        {"DoubleRate", 2.0f, -1, 99},
                        {"TwoPositions", 1.0f, 2, 99}};
  for (Case const& c : cases)
  {
    CGraph graph(
        kSigned, [](float x) { return 2.0f * x - 1.0f; }, 100, 50);
    graph.m_graphics.SetSampleRate(c.sampleRate);
    graph.m_viewer.GetXConfig().SetPositionsCount(c.positions);
    graph.Draw();
    std::set<int> const columns = graph.Columns();
    ASSERT_FALSE(columns.empty()) << c.name;
    EXPECT_EQ(*columns.begin(), 0) << c.name;
    EXPECT_EQ(*columns.rbegin(), c.lastColumn) << c.name;
    // The ramp runs from the bottom-left to the top-right corner.
    EXPECT_EQ(graph.Painted().count({0, 49}), 1u) << c.name;
    EXPECT_EQ(graph.Painted().count({99, 0}), 1u) << c.name;
  }
}

TEST(CurveGraphics, ManySamplesPerPixelInkEachColumnsWholeRange)
{
  // Two and a half periods per column: each column's extremes lie inside its run of samples.
  auto const tone = [](float x) { return std::sin(2.0f * 3.14159265f * 150.0f * x); };
  int const width = 60;
  int const h1 = 40;
  float const rate = 16.0f;
  // The rows the samples of each column reach, sampled as the drawer does.
  std::vector<int> low(width, h1 + 1);
  std::vector<int> high(width, -1);
  float a = 0.0f;
  for (int i = 0; i < static_cast<int>(width * rate + 0.5f); ++i, a += 1.0f / rate)
  {
    int const column = static_cast<int>(a + 0.5f);
    float const v = (tone(a / static_cast<float>(width - 1)) + 1.0f) / 2.0f;
    int const row = h1 - static_cast<int>(v * static_cast<float>(h1) + 0.5f);
    if (column < width)
    {
      low[static_cast<std::size_t>(column)] = std::min(low[static_cast<std::size_t>(column)], row);
      high[static_cast<std::size_t>(column)] = std::max(high[static_cast<std::size_t>(column)], row);
    }
  }
  for (bool const smooth : {false, true})
  {
    SCOPED_TRACE(smooth ? "smooth" : "whole pixels");
    CGraph graph(kSigned, tone, width, h1 + 1);
    graph.m_graphics.SetSampleRate(rate);
    graph.m_graphics.SetAntiAlias(smooth);
    graph.Draw();
    std::set<std::pair<int, int>> const painted = graph.Painted();
    // Smoothed lines may leave the outermost pixel of a range to their neighbours' blend.
    int const slack = smooth ? 1 : 0;
    int missing = 0;
    for (int column = 0; column < width; ++column)
      for (int row = low[static_cast<std::size_t>(column)] + slack;
           row <= high[static_cast<std::size_t>(column)] - slack; ++row)
        missing += painted.count({column, row}) == 0 ? 1 : 0;
    EXPECT_EQ(missing, 0);
    EXPECT_LT(low[30], 5);
    EXPECT_GT(high[30], h1 - 5);
  }
}

TEST(CurveGraphics, BarsGrowFromTheDefaultValue)
{
  // At the default: one point per column on the middle row.
  CGraph flat(
      kSigned, [](float) { return 0.0f; }, 20, 21);
  flat.m_graphics.SetGraphStyle(CCurveGraphics::GraphStyleBars);
  flat.Draw();
  EXPECT_EQ(flat.Painted().size(), 20u);
  EXPECT_EQ(flat.Painted().count({5, 10}), 1u);

  // A default at the minimum grows from the bottom row.
  CGraph half(
      kUnsigned, [](float) { return 0.5f; }, 20, 21);
  half.m_graphics.SetGraphStyle(CCurveGraphics::GraphStyleBars);
  half.Draw();
  EXPECT_EQ(half.Painted().size(), 20u * 11u);
  EXPECT_EQ(half.Painted().count({3, 20}), 1u);
  EXPECT_EQ(half.Painted().count({3, 10}), 1u);
  EXPECT_EQ(half.Painted().count({3, 9}), 0u);

  // Hit test in the bar layout: inside the bar only.
  EXPECT_TRUE(half.m_graphics.HitTest(C2DPoint(3, 15)));
  EXPECT_FALSE(half.m_graphics.HitTest(C2DPoint(3, 5)));
}

TEST(CurveGraphics, WildValuesAndRatesStayBounded)
{
  // Values far off the widget or NaN, and an absurd sample rate: drawn, clipped, finished.
  CGraph wild(
      kSigned, [](float x) { return x < 0.5f ? std::numeric_limits<float>::quiet_NaN() : 1e30f; }, 50, 30);
  wild.m_graphics.SetSampleRate(1e30f);
  wild.Draw();
  wild.m_graphics.SetAntiAlias(true);
  wild.Draw();
  wild.m_graphics.SetGraphStyle(CCurveGraphics::GraphStyleBars);
  wild.Draw();
  EXPECT_FALSE(wild.Painted().empty());
}

// A curve that is NaN at its first and last argument and over [0.3, 0.5), and 0 elsewhere: in
// every style, orientation and sampling, nothing is inked off the zero row, the columns well
// inside the NaN stretch stay empty (no join across them), those away from it are inked, and a
// NaN is never hit.
TEST(CurveGraphics, NaNValuesDrawNothing)
{
  auto const curve = [](float x) {
    return x <= 0.0f || x >= 1.0f || (x >= 0.3f && x < 0.5f) ? std::numeric_limits<float>::quiet_NaN() : 0.0f;
  };
  constexpr int kLength = 50;
  constexpr int kAcross = 31;
  for (int style = 0; style < 8; ++style)
    for (float rate : {0.5f, 1.0f, 4.0f})
    {
      bool const vertical = (style & 4) != 0;
      bool const bars = (style & 2) != 0;
      bool const smooth = (style & 1) != 0;
      SCOPED_TRACE(std::string(bars ? "bars" : "line") + (smooth ? ", smooth" : "") + (vertical ? ", vertical" : "") +
                   ", rate " + std::to_string(rate));
      CGraph graph(kSigned, curve, vertical ? kAcross : kLength, vertical ? kLength : kAcross);
      graph.m_viewer.SetVertical(vertical);
      graph.m_graphics.SetGraphStyle(bars ? CCurveGraphics::GraphStyleBars : CCurveGraphics::GraphStyleLine);
      graph.m_graphics.SetAntiAlias(smooth);
      graph.m_graphics.SetSampleRate(rate);
      graph.Draw();
      std::set<int> inked;
      int offTheRow = 0;
      for (auto const& [column, row] : graph.Painted())
      {
        // Along the argument, and across it from the top (horizontal) or the left (vertical).
        int const along = vertical ? row : column;
        int const across = vertical ? kAcross - 1 - column : row;
        inked.insert(along);
        offTheRow += std::abs(across - kAcross / 2) > 1;
      }
      EXPECT_EQ(offTheRow, 0);
      for (int along = 16; along <= 23; ++along)
        EXPECT_EQ(inked.count(along), 0u) << along;
      // (A smooth point, a bar of no height, inks the pixel after its own.)
      for (int along : {2, 12, 26, 46})
        EXPECT_GT(inked.count(along) + inked.count(along + 1), 0u) << along;
    }
  CGraph graph(kSigned, curve, kLength, kAcross);
  EXPECT_FALSE(graph.m_graphics.HitTest(C2DPoint(20, kAcross / 2)));
  EXPECT_TRUE(graph.m_graphics.HitTest(C2DPoint(30, kAcross / 2)));
}

TEST(CurveGraphics, ASurfaceWithoutPixelsGetsTheCurveOverThePaintRectangleOnly)
{
  auto ramp = [](float x) { return 2.0f * x - 1.0f; };
  CGraph direct(kSigned, ramp, 60, 40);
  Graphics::CSimple2DRegion const region(C2DRectangle(10, 5, 30, 30));
  {
    std::unique_ptr<Graphics::IDrawSurface> surface(direct.m_bitmap.CreateDrawSurface(nullptr));
    direct.m_graphics.Draw(*surface, &region);
  }

  CGraph offscreen(kSigned, ramp, 60, 40);
  HDC const dc = CreateCompatibleDC(nullptr);
  HGDIOBJ const previous = SelectObject(dc, offscreen.m_bitmap.GetHandle());
  {
    Graphics::CDrawSurface surface(dc);
    ASSERT_EQ(surface.GetBitmap(), nullptr);
    offscreen.m_graphics.Draw(surface, &region);
    SelectObject(dc, previous);
  }
  std::set<std::pair<int, int>> const painted = offscreen.Painted();
  EXPECT_FALSE(painted.empty());
  for (auto const& p : painted)
    EXPECT_TRUE(C2DRectangle(10, 5, 30, 30).Contains(C2DPoint(p.first, p.second))) << p.first << "," << p.second;
  EXPECT_EQ(painted, direct.Painted());
}

TEST(CurveGraphics, ChangesRepaintAndZoomsTellTheExtraPixels)
{
  CGraph graph(
      kSigned, [](float x) { return x; }, 100, 50);
  int invalidations = 0;
  struct CCount
  {
    int& count;
    void Add(C2DRectangle const&) { ++count; }
  } counter{invalidations};
  Core::TArgCommand<CCount, C2DRectangle const&> command(&counter, &CCount::Add);
  graph.m_graphics.GetInvalidateEvent().AddListener(command);
  graph.m_graphics.SetColor(255, 255, 255); // unchanged
  graph.m_graphics.SetPenStyle(1);
  graph.m_curve.SetValue(CTestFunction([](float x) { return -x; }));
  graph.m_viewer.GetYConfig().SetZoom(3);
  EXPECT_EQ(invalidations, 3);
  EXPECT_FLOAT_EQ(graph.m_graphics.GetYExtraPixels(), 100.0f);
  EXPECT_FLOAT_EQ(graph.m_graphics.GetXExtraPixels(), 0.0f);
  graph.m_graphics.GetInvalidateEvent().RemoveListener(&command);
}

} // namespace
