// The 3D grid drawn offscreen by the 3D viewer of a host window. The camera stands on the line
// through the grid's origin, so the two planes through it are seen edge-on and the lines of the
// far plane cross a row of the picture one by one.

#include "GUI/GUITestSupport.h"

#include "Zentu/DataModel/GUIWidgets/3DGrid.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/GUI/GUI3DObjectViewer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace GUITest;
using Zentu::DataModel::GUIWidgets::C3DGrid;
using Zentu::DataModel::Objects::CParamInfo;
using Zentu::GUI::OpenGL::CGUI3DObjectViewer;

namespace {

constexpr int kSize = 150;
constexpr float kDistance = 3.0f;
// Pixels per scene unit at the grid's far plane (45 degrees of view).
double const kScale = kSize / 2.0 / std::tan(22.5 * 3.14159265358979 / 180.0) / kDistance;

class GridTest : public ::testing::Test
{
protected:
  GridTest() : m_grid(new C3DGrid(m_unit, m_unit, m_unit)), m_viewer(m_grid)
  {
    m_viewer.SetTz(-kDistance);
    CreateIn(m_viewer, m_host.Widget(), 0, 0, kSize, kSize);
  }

  // The middles of the lit runs of a row, from column first on.
  std::vector<double> Lines(int row, int first = kSize / 2 - 5, int last = kSize - 1)
  {
    Pump();
    std::vector<double> middles;
    int start = -1;
    for (int x = first; x <= last + 1; ++x)
    {
      bool const lit = x <= last && (PixelAt(m_host.Handle(), x, row) & 0xFF) > 40;
      if (lit && start < 0)
        start = x;
      if (!lit && start >= 0)
      {
        middles.push_back((start + x - 1) / 2.0);
        start = -1;
      }
    }
    return middles;
  }
  // Between the lines of 0.5 and 0.6 on y.
  static int Row() { return int(kSize / 2 - 0.55 * kScale); }
  static double Column(double position) { return kSize / 2.0 + position * kScale; }

  CParamInfo m_unit{"axis", Zentu::DataModel::Objects::ParamTypeContinuous, 0.0f, 1.0f, 0.0f, "", ""};
  CParamInfo m_symmetric{"axis", Zentu::DataModel::Objects::ParamTypeContinuous, -1.0f, 1.0f, 0.0f, "", ""};
  CParamInfo m_stepped{"axis", Zentu::DataModel::Objects::ParamTypeStepped, 0.0f, 4.0f, 0.0f, "", ""};
  CHostWindow m_host;
  C3DGrid* m_grid;
  CGUI3DObjectViewer m_viewer;
};

TEST_F(GridTest, ContinuousAxesHaveElevenLinesAcrossTheirRange)
{
  std::vector<double> const lines = Lines(Row());
  ASSERT_EQ(lines.size(), 11u);
  for (int i = 0; i < 11; ++i)
    EXPECT_NEAR(lines[std::size_t(i)], Column(i / 10.0), 1.0) << i;
}

TEST_F(GridTest, LinesStartAtTheOriginAndRunBothWays)
{
  // -1..1 with default 0: the origin is at 0.5, lines from there up to 1 and down to 0.
  m_grid->GetXConfig().SetParamInfo(m_symmetric);
  // Left of the origin's plane, seen obliquely now, the far plane's lines at 0 ... 0.4.
  std::vector<double> const lines = Lines(Row(), kSize / 2 - 5, int(Column(0.45)));
  ASSERT_EQ(lines.size(), 5u);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(lines[std::size_t(i)], Column(i / 10.0), 1.0) << i;
}

TEST_F(GridTest, AZoomedDiscreteAxisKeepsItsLinesOnTheVisiblePositions)
{
  // 5 positions zoomed by 2: 3 visible, half a unit apart; the range reaches 2.
  m_grid->GetXConfig().SetParamInfo(m_stepped);
  m_grid->GetXConfig().SetZoom(2.0f);
  std::vector<double> const lines = Lines(Row());
  ASSERT_EQ(lines.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(lines[std::size_t(i)], Column(i * 0.5), 1.0) << i;
}

TEST_F(GridTest, SinglePositionAxesDrawNothingAndHugeCountsAreBounded)
{
  m_grid->GetZConfig().SetPositionsCount(1);
  EXPECT_TRUE(Lines(Row(), 0).empty());
  EXPECT_TRUE(Lines(kSize / 2, 0).empty());

  // A skin's count or zoom sizes no per-frame loop beyond the line limit.
  m_grid->GetZConfig().ResetPositionsCount();
  m_grid->GetXConfig().SetPositionsCount(2000000000);
  m_grid->GetYConfig().SetZoom(1e9f);
  EXPECT_FALSE(Lines(Row(), 0).empty());
  // Two lines per grid value; at most the limit on each side of the origin, per axis.
  int const bound = 3 * 2 * (2 * C3DGrid::kMaxLines + 1);
  EXPECT_GT(m_grid->GetLinesDrawn(), 2 * C3DGrid::kContinuousLines);
  EXPECT_LE(m_grid->GetLinesDrawn(), bound);
}

} // namespace
