// The XY zoom selector in a host window, driven by injected mouse input.

#include "ControlsTestSupport.h"

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/XYZoomSelector.h"

#include "Platform/Win32/User32Input.h"

#include <gtest/gtest.h>

using namespace ControlsTest;
using namespace GUITest;
using Win32StandIn::InjectKey;
using Win32StandIn::InjectMouseButton;
using Win32StandIn::InjectMouseMove;
using Win32StandIn::ResetInput;
using Zentu::DataModel::GUIWidgets::CGUIXYZoomSelector;

namespace {

// Screen position of the host's origin, added to every point that a test gives relative to the
// pad.
constexpr int kHostX = 100;
constexpr int kHostY = 100;

// A pad of 201 x 101 at the host's origin; zooms in [1, 100], offsets in [0, 1].
class XYZoomSelectorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    // The last pixels are 200 and 100, which makes positions even fractions of the pad: column 50
    // is 0.25 of the width.
    m_pad->SetSize(Core::C2DPoint(201, 101));
    m_pad->GetSelectorGraphics().GetRectangle().SetColor(Graphics::CRGBColor(255, 0, 0));
    m_adapter.SetSize(Core::C2DPoint(201, 101));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
  }
  void TearDown() override
  {
    // An ASSERT that fails between pressing and releasing Alt would otherwise leave the key down.
    InjectKey(VK_MENU, false);
    ResetInput();
  }

  static void MoveTo(int x, int y)
  {
    // Every helper pumps after its event, so the pad has handled one step before the next is
    // injected.
    InjectMouseMove(kHostX + x, kHostY + y);
    Pump();
  }
  static void Button(Win32StandIn::EMouseButton button, bool down)
  {
    InjectMouseButton(button, down);
    Pump();
  }
  void Drag(int fromX, int fromY, int toX, int toY)
  {
    MoveTo(fromX, fromY);
    Button(Win32StandIn::EMouseButton::left, true);
    MoveTo(toX, toY);
    Button(Win32StandIn::EMouseButton::left, false);
  }
  // True only if all four are captured; its negation does not prove that none is, so the tests
  // check for release separately.
  bool ZoomCaptured() const
  {
    return m_xZoom.IsCaptured() && m_yZoom.IsCaptured() && m_xOffset.IsCaptured() && m_yOffset.IsCaptured();
  }

  // The first two follow the pointer, while the other four describe the view and are what a
  // selection or a reset changes.
  CTestParam m_x{ParamTypeContinuous, 0, 1};
  CTestParam m_y{ParamTypeContinuous, 0, 1};
  CTestParam m_xZoom{ParamTypeContinuous, 1, 100, 1};
  CTestParam m_yZoom{ParamTypeContinuous, 1, 100, 1};
  CTestParam m_xOffset{ParamTypeContinuous, 0, 1, 0};
  CTestParam m_yOffset{ParamTypeContinuous, 0, 1, 0};
  CHostWindow m_host;
  CGUIXYZoomSelector* m_pad = new CGUIXYZoomSelector(m_x, m_y, m_xZoom, m_yZoom, m_xOffset, m_yOffset);
  CLightWidgetAdapter m_adapter{m_pad, true};
};

TEST_F(XYZoomSelectorTest, ADraggedRectangleBecomesTheViewAtTheEndOfOneGesture)
{
  MoveTo(50, 25);
  Button(Win32StandIn::EMouseButton::left, true);
  EXPECT_TRUE(ZoomCaptured());
  MoveTo(149, 74);
  // The rubber band while dragging, nothing set yet.
  EXPECT_EQ(PixelAt(m_host.Handle(), 50, 25), 0xFF0000u);
  EXPECT_EQ(PixelAt(m_host.Handle(), 149, 60), 0xFF0000u);
  EXPECT_EQ(PixelAt(m_host.Handle(), 100, 50), 0xFFFFFFu);
  EXPECT_FLOAT_EQ(m_xZoom.GetValue(), 1.0f);
  Button(Win32StandIn::EMouseButton::left, false);

  EXPECT_FALSE(m_xZoom.IsCaptured() || m_yZoom.IsCaptured() || m_xOffset.IsCaptured() || m_yOffset.IsCaptured());
  // Both end pixels belong to the selection: columns 50 to 149 are 100 pixels and rows 25 to 74
  // are 50. The zoom is the pad's size over the selection's.
  EXPECT_NEAR(m_xZoom.GetValue(), 2.01f, 1e-5f); // 201 / 100
  EXPECT_NEAR(m_yZoom.GetValue(), 2.02f, 1e-5f); // 101 / 50
  EXPECT_NEAR(m_xOffset.GetValue(), 0.5f, 1e-5f);
  EXPECT_NEAR(m_yOffset.GetValue(), 0.5f, 1e-5f);
  EXPECT_EQ(PixelAt(m_host.Handle(), 50, 25), 0xFFFFFFu); // the band is gone
}

TEST_F(XYZoomSelectorTest, ClicksAndDragsBeyondTheRange)
{
  struct CCase
  {
    char const* name;
    int fromX, fromY, toX, toY;
    float xZoom, yZoom, xOffset, yOffset;
  };
  // In the second row the columns 100 to 200 give 200 - 100 + 1 = 101 pixels and a zoom of 201 /
  // 101, and the selection ends at the right edge, so the x offset becomes 1. Its rows 0 to 100
  // cover the full height, so the y zoom stays 1 and the y offset is kept.
  CCase const cases[] = {
      // A 1 x 1 selection keeps the zooms, and zooms of 1 change no offset.
      {"click", 80, 40, 80, 40, 1.0f, 1.0f, 0.25f, 0.25f},
      // Released past the right edge: clamped to pixel 200, a 101-pixel selection.
      {"beyond the range", 100, 0, 260, 100, 201.0f / 101.0f, 1.0f, 1.0f, 0.25f},
  };
  for (CCase const& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The offsets start at 0.25 rather than at their default 0, so that an offset left alone
    // differs from one that was reset.
    m_xZoom.SetValue(1.0f);
    m_yZoom.SetValue(1.0f);
    m_xOffset.SetValue(0.25f);
    m_yOffset.SetValue(0.25f);
    Drag(c.fromX, c.fromY, c.toX, c.toY);
    EXPECT_NEAR(m_xZoom.GetValue(), c.xZoom, 1e-5f);
    EXPECT_NEAR(m_yZoom.GetValue(), c.yZoom, 1e-5f);
    EXPECT_NEAR(m_xOffset.GetValue(), c.xOffset, 1e-5f);
    EXPECT_NEAR(m_yOffset.GetValue(), c.yOffset, 1e-5f);
  }
}

TEST_F(XYZoomSelectorTest, RightClickAndAltClickResetZoomsAndOffsets)
{
  for (bool alt : {false, true})
  {
    SCOPED_TRACE(alt ? "alt click" : "right click");
    // None of the four starts at its default, so each one must be reset for the checks below to
    // hold.
    m_xZoom.SetValue(3.0f);
    m_yZoom.SetValue(4.0f);
    m_xOffset.SetValue(0.2f);
    m_yOffset.SetValue(0.7f);
    MoveTo(60, 60);
    if (alt)
    {
      // Alt is held from before the press until after the release, so both events arrive with it
      // down.
      InjectKey(VK_MENU, true);
      Button(Win32StandIn::EMouseButton::left, true);
      Button(Win32StandIn::EMouseButton::left, false);
      InjectKey(VK_MENU, false);
    }
    else
    {
      Button(Win32StandIn::EMouseButton::right, true);
      EXPECT_TRUE(ZoomCaptured());
      EXPECT_FLOAT_EQ(m_xZoom.GetValue(), 3.0f); // reset on release
      Button(Win32StandIn::EMouseButton::right, false);
    }
    EXPECT_FALSE(m_xZoom.IsCaptured());
    EXPECT_FLOAT_EQ(m_xZoom.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(m_yZoom.GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(m_xOffset.GetValue(), 0.0f);
    EXPECT_FLOAT_EQ(m_yOffset.GetValue(), 0.0f);
    EXPECT_EQ(PixelAt(m_host.Handle(), 60, 60), 0xFFFFFFu); // no band
  }
}

TEST_F(XYZoomSelectorTest, ThePointerSetsTheCoordinatesOnlyOverThePad)
{
  MoveTo(50, 25);
  // Column 50 of 0 to 200 gives 0.25. The y value grows upward, so row 25 of 0 to 100 gives 1 -
  // 0.25 = 0.75.
  EXPECT_NEAR(m_x.GetValue(), 0.25f, 1e-6f);
  EXPECT_NEAR(m_y.GetValue(), 0.75f, 1e-6f);
  EXPECT_FALSE(m_x.IsCaptured());
  // Column 150 is within the pad's width and would give x = 0.75, but since the row is outside,
  // neither coordinate changes.
  MoveTo(150, 120); // below the pad
  EXPECT_NEAR(m_x.GetValue(), 0.25f, 1e-6f);
  EXPECT_NEAR(m_y.GetValue(), 0.75f, 1e-6f);
}

} // namespace
