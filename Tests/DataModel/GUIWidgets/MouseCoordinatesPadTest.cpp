// The XY mouse-coordinates pad in a host window, under injected pointer moves.

#include "ControlsTestSupport.h"
#include "InjectedInput.h"

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIParamMouseCoordinates.h"

#include <gtest/gtest.h>

using namespace ControlsTest;
using namespace GUITest;
using Zentu::DataModel::GUIWidgets::CGUIParamMouseCoordinates;

namespace {

// A 101 x 101 pad at the host's origin.
class MouseCoordinatesPadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // 101 pixels have 100 steps between the first and the last, so pixel 25 is exactly a quarter
    // of the way.
    m_pad->SetSize(Core::C2DPoint(101, 101));
    m_adapter.SetSize(Core::C2DPoint(101, 101));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
  }

  CInjectedInput m_input;
  CTestParam m_x{ParamTypeContinuous, 0, 1, 0.3f};
  CTestParam m_y{ParamTypeContinuous, -1, 1, 0.0f};
  CHostWindow m_host;
  CGUIParamMouseCoordinates* m_pad = new CGUIParamMouseCoordinates(m_x, m_y);
  CLightWidgetAdapter m_adapter{m_pad, true};
};

TEST_F(MouseCoordinatesPadTest, ThePointerPlaceBecomesTheTwoPositions)
{
  struct CCase
  {
    int px, py;
    float x, y;
  };
  // x is px / 100. y runs upwards over -1..1, so it is 1 - 2 x py / 100: row 0 gives 1, row 100
  // gives -1 and row 25 gives 0.5.
  CCase const cases[] = {{50, 0, 0.5f, 1.0f}, {100, 100, 1.0f, -1.0f}, {0, 25, 0.0f, 0.5f}};
  for (CCase const& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.px << ", " << c.py);
    m_input.MoveTo(c.px, c.py);
    EXPECT_FLOAT_EQ(m_x.GetValue(), c.x);
    EXPECT_FLOAT_EQ(m_y.GetValue(), c.y);
    EXPECT_FALSE(m_x.IsCaptured() || m_y.IsCaptured()) << "moves are no gestures";
  }
  // Leaving keeps the last place inside.
  m_input.MoveTo(150, 120);
  // These are the values of the last case, (0, 25), so a case added at the end changes them too.
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.5f);
}

TEST_F(MouseCoordinatesPadTest, APadOnePixelHighLeavesYAlone)
{
  // With a height of 1 there are no steps between the first and the last row, so no position can
  // be worked out: y keeps its initial 0. The width is unchanged, and x still follows as 25 / 100.
  m_pad->SetSize(Core::C2DPoint(101, 1));
  m_input.MoveTo(25, 0);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.25f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.0f);
}

} // namespace
