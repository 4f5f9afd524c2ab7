// XY curves graphs drawn into bitmaps with and without reachable pixels.

#include "ControlsTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIXYCurvesViewer.h"
#include "Zentu/Graphics/Bitmap.h"
#include "Zentu/Graphics/DrawSurface.h"
#include "Zentu/Graphics/Offscreen.h"

#include "Platform/Win32/Gdi.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ControlsTest;
using Core::C2DPoint;
using Zentu::DataModel::GUIWidgets::CXYCurvesGraphics;
using Zentu::DataModel::GUIWidgets::CXYCurvesViewer;

namespace {

// 21 pixels span 20 steps, so quarters of the range fall on whole pixels: 0, 5, 10, 15 and 20.
constexpr int kSize = 21;
Graphics::CRGBColor const kWhite(255, 255, 255);
Graphics::CRGBColor const kInk(0, 0, 160);

CCurveInfo UnitCurveInfo()
{
  CCurveInfo info;
  CParamInfo const unit("axis", ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", "");
  info.GetXInfo().CopyFrom(unit);
  info.GetYInfo().CopyFrom(unit);
  return info;
}

// Draws the curve through the points (x(t), y(t)), where both functions return t unless a test
// changes them. The curves are declared before the viewer because it is built from them.
class XYCurvesGraphTest : public ::testing::Test
{
protected:
  XYCurvesGraphTest()
    : m_x(UnitCurveInfo(), [](float t) { return t; }),
      m_y(UnitCurveInfo(), [](float t) { return t; }),
      m_graph(m_x, m_y)
  {
    Graphics().SetColor(kInk.red, kInk.green, kInk.blue);
    Graphics().SetSize(C2DPoint(kSize, kSize));
  }
  // Inside the class this function hides the namespace of the same name, but a name before :: is
  // looked up among namespaces and types only, so Graphics::CDIBBitmap still compiles.
  CXYCurvesGraphics& Graphics() { return m_graph.GetXYCurvesGraphics(); }

  // Draws on white into a bitmap whose pixels the drawer reaches; true where ink landed.
  std::vector<std::vector<bool>> DrawDirect()
  {
    Graphics::CDIBBitmap bitmap(32, C2DPoint(kSize, kSize));
    std::unique_ptr<Graphics::IDrawSurface> surface(bitmap.CreateDrawSurface(nullptr));
    return DrawOn(*surface);
  }
  std::vector<std::vector<bool>> DrawOn(Graphics::IDrawSurface& surface)
  {
    surface.SetBackgroundColor(kWhite);
    surface.FillRectangle(Core::C2DRectangle(0, 0, kSize, kSize));
    Graphics().Draw(surface, nullptr);
    // Indexed as [row][column] with row 0 at the top, so a larger y value of the curve means a
    // smaller row.
    std::vector<std::vector<bool>> ink(kSize, std::vector<bool>(kSize));
    // The mask keeps the three colour bytes of the COLORREF; whatever is not pure white counts as
    // ink.
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        ink[std::size_t(y)][std::size_t(x)] = (GetPixel(surface.GetDC(), x, y) & 0xFFFFFF) != 0xFFFFFF;
    return ink;
  }
  static int Count(std::vector<std::vector<bool>> const& ink)
  {
    int count = 0;
    for (auto const& row : ink)
      for (bool const b : row)
        count += b ? 1 : 0;
    return count;
  }

  CTestCurve m_x;
  CTestCurve m_y;
  CXYCurvesViewer m_graph;
};

TEST_F(XYCurvesGraphTest, TwoIdenticalCurvesDrawTheRisingDiagonal)
{
  EXPECT_EQ(Graphics().GetPositionsCount(), 1024);
  Graphics().SetGraphStyle(CXYCurvesGraphics::GraphStyleCurve);
  auto const ink = DrawDirect();
  for (int i = 0; i < kSize; ++i)
    EXPECT_TRUE(ink[std::size_t(kSize - 1 - i)][std::size_t(i)]) << i;
  // The loop has found one pixel in each column; an equal total means that there is no ink beside
  // the diagonal, although 1024 positions fall on only 21 columns.
  EXPECT_EQ(Count(ink), kSize);
}

TEST_F(XYCurvesGraphTest, DotsPlotOnlyTheSampledPoints)
{
  struct CCase
  {
    int count;
    std::vector<int> columns; // of the plotted points on the diagonal
  };
  // With n points, t runs from 0 to 1 in n - 1 equal steps: 5 points give 0, 0.25, 0.5, 0.75 and
  // 1, or columns 0 to 20 by fives. A count of 1 or 0 draws nothing.
  CCase const cases[] = {{2, {0, 20}}, {5, {0, 5, 10, 15, 20}}, {1, {}}, {0, {}}};
  for (CCase const& c : cases)
  {
    Graphics().SetPositionsCount(c.count);
    auto const ink = DrawDirect();
    EXPECT_EQ(Count(ink), int(c.columns.size())) << c.count;
    for (int const x : c.columns)
      EXPECT_TRUE(ink[std::size_t(kSize - 1 - x)][std::size_t(x)]) << c.count << " " << x;
  }
}

TEST_F(XYCurvesGraphTest, ASurfaceWithoutReachablePixelsKeepsWhatLayUnderTheFigure)
{
  // A figure: x = t, y = 1 - t, the falling diagonal.
  CTestCurve falling(UnitCurveInfo(), [](float t) { return 1.0f - t; });
  CXYCurvesViewer graph(m_x, falling);
  CXYCurvesGraphics& graphics = graph.GetXYCurvesGraphics();
  graphics.SetSize(C2DPoint(kSize, kSize));
  graphics.SetGraphStyle(CXYCurvesGraphics::GraphStyleCurve);
  graphics.SetColor(kInk.red, kInk.green, kInk.blue);

  Graphics::CDDBOffscreen device(C2DPoint(kSize, kSize), nullptr);
  std::unique_ptr<Graphics::IDrawSurface> surface(device.CreateDrawSurface(nullptr));
  ASSERT_TRUE(surface);
  // Makes sure of the premise: if the surface did offer its pixels, the drawing would not exercise
  // the case this test is about.
  ASSERT_TRUE(surface->GetBitmap() == nullptr || surface->GetBitmap()->GetBits() == nullptr);
  // Green rather than white, so that a figure drawn with a white box around it would be noticed.
  surface->SetBackgroundColor(Graphics::CRGBColor(0, 200, 0));
  surface->FillRectangle(Core::C2DRectangle(0, 0, kSize, kSize));
  graphics.Draw(*surface, nullptr);
  // A COLORREF is 0x00BBGGRR, so green 200 (0xC8) sits in the middle byte. The falling diagonal
  // covers the pixels where row equals column, and (20, 3) lies off it.
  EXPECT_EQ(GetPixel(surface->GetDC(), 20, 3), COLORREF(0x00C800)) << "the background stays";
  EXPECT_EQ(GetPixel(surface->GetDC(), 10, 10), COLORREF(0xA00000)) << "ink: blue 160 in a COLORREF";
  EXPECT_EQ(GetPixel(surface->GetDC(), 0, 0), COLORREF(0xA00000));
}

TEST_F(XYCurvesGraphTest, SettersInvalidateOnChangeAndHugeCountsStayBounded)
{
  int invalidations = 0;
  class CCounter : public Core::TIArgCommand<Core::C2DRectangle const&>
  {
  public:
    explicit CCounter(int& count) : m_count(count) {}
    void Execute(Core::C2DRectangle const&) override { ++m_count; }

  private:
    int& m_count;
  } counter(invalidations);
  Graphics().GetInvalidateEvent().AddListener(counter);
  Graphics().SetAntiAlias(true);
  Graphics().SetAntiAlias(true);
  Graphics().SetPositionsCount(7);
  Graphics().SetPositionsCount(7);
  Graphics().SetGraphStyle(CXYCurvesGraphics::GraphStyleCurve);
  m_y.SetValue(CTestFunction([](float t) { return t * t; }));
  // One each for anti-aliasing, the count, the style and the new curve; the two repeated calls add
  // none.
  EXPECT_EQ(invalidations, 4);
  // The counter is local while the graphics belong to the fixture, so it must stop listening
  // before it goes out of scope.
  Graphics().GetInvalidateEvent().RemoveListener(&counter);

  // Two billion points would take gigabytes of point memory each paint.
  Graphics().SetAntiAlias(false);
  Graphics().SetPositionsCount(2147483647);
  auto const ink = DrawDirect();
  // However many points are really drawn, they must still span the whole curve, so both ends are
  // checked: t = 0 at the bottom left and t = 1 at the top right.
  EXPECT_TRUE(ink[std::size_t(kSize - 1)][0]);
  EXPECT_TRUE(ink[0][std::size_t(kSize - 1)]);
}

} // namespace
