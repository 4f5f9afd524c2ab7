// The momentary toggle switches driven by injected mouse and keys: the parameter is at its top
// position exactly while the switch is held, each hold one gesture.

#include "ClickTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIParamSwitches.h"

using namespace ClickTest;
using namespace ControlsTest;
using Zentu::DataModel::GUIWidgets::CGUIImageParamToggleSwitch;
using Zentu::DataModel::GUIWidgets::CGUIInvisibleParamToggleSwitch;
namespace PushableWidget = Zentu::DataModel::GUIWidgets::PushableWidget;

namespace {

// An invisible switch of 20 x 20 over a continuous 0..4 parameter (two positions: 0 and 4).
class ToggleSwitch : public ::testing::Test
{
protected:
  // The widget gets its size before it is hosted, so (5, 5) lies inside and (40, 40) outside for
  // the tests that follow.
  ToggleSwitch()
  {
    m_switch->SetSize(Core::C2DPoint(20, 20));
    m_hosted = std::make_unique<CHostedWidget>(m_switch);
  }

  // Declared first because the log and the switch are built on it; members go in reverse order, so
  // the parameter outlives the hosted widget and the log.
  CTestParam m_param{ParamTypeContinuous, 0.0f, 4.0f, 0.0f};
  CParamLog m_log{m_param};
  CGUIInvisibleParamToggleSwitch* m_switch = new CGUIInvisibleParamToggleSwitch(m_param);
  std::unique_ptr<CHostedWidget> m_hosted;
};

TEST_F(ToggleSwitch, HoldsTheTopPositionWhileTheButtonIsDown)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Left(true);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=4"}));
  // A move within the 20 x 20 area while held must neither capture again nor write the value
  // again.
  CHostedWidget::MoveTo(6, 6);
  EXPECT_TRUE(m_log.Take().empty());
  CHostedWidget::Left(false);
  // The value falls back before the release, so both value changes lie inside one gesture.
  EXPECT_EQ(m_log.Take(), (Log{"=0", "release"}));
}

TEST_F(ToggleSwitch, ADoubleClickGivesTwoWholeGestures)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Click();
  CHostedWidget::Click();
  // Two clicks in quick succession must give 2 x 4 entries; a second press swallowed as a double
  // click would leave four.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=4", "=0", "release", "capture", "=4", "=0", "release"}));
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.0f);
}

TEST_F(ToggleSwitch, DraggingOutLetsGoAndComingBackHoldsAgain)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Left(true);
  // The button is still down here: leaving the area alone has to end the gesture, with the value
  // back at 0.
  CHostedWidget::MoveTo(40, 40);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=4", "=0", "release"}));
  CHostedWidget::MoveTo(5, 5);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=4"}));
  // Leaving ends the second hold; the button then comes up outside, so the re-entry adds nothing
  // to the two entries.
  CHostedWidget::MoveTo(40, 40);
  CHostedWidget::Left(false);
  CHostedWidget::MoveTo(5, 5);
  EXPECT_EQ(m_log.Take(), (Log{"=0", "release"})) << "released outside: nothing held on the way back";
}

TEST_F(ToggleSwitch, PushKeysHoldItWhileDownAndOtherKeysPassOn)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Click(); // takes the focus
  ASSERT_TRUE(m_switch->HasFocus());
  // Discards the four entries of the focusing click, so that the next check sees the keys alone.
  m_log.Take();
  CHostedWidget::KeyState(VK_RETURN, true);
  CHostedWidget::KeyState(VK_RETURN, true); // auto-repeat
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=4"}));
  CHostedWidget::KeyState(VK_RETURN, false);
  EXPECT_EQ(m_log.Take(), (Log{"=0", "release"}));
  CHostedWidget::Key(VK_PRIOR);
  // Four entries are one whole gesture: capture, top value, bottom value, release.
  EXPECT_EQ(m_log.Take().size(), 4u);
  CHostedWidget::Key('A');
  EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(ToggleSwitch, ADisabledControlLeavesTheParameterAlone)
{
  m_switch->GetControl().Enable(false);
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Click();
  // Disabling stops the two value changes, while the gesture around them is still reported.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "release"}));
}

TEST(ImageToggleSwitch, ShowsThePushedImageWhileHeld)
{
  CTestParam param(ParamTypeSwitch, 0.0f, 1.0f, 0.0f);
  auto* toggle = new CGUIImageParamToggleSwitch(param);
  std::unique_ptr<Graphics::ISharedImage> const up = Strip(20, {0x00FF00});
  std::unique_ptr<Graphics::ISharedImage> const down = Strip(20, {0xFF0000});
  for (int state = 0; state < 4; ++state)
    toggle->GetImageGraphics().SetNormalImage(state, *up);
  // Set after the loop, which could otherwise put the up image back into this slot.
  toggle->GetImageGraphics().SetNormalImage(PushableWidget::ePushed, *down);
  toggle->GetImageGraphics().FitSizeToImages();
  CHostedWidget hosted(toggle);
  EXPECT_EQ(hosted.PixelAt(10, 10), 0x00FF00u);
  CHostedWidget::MoveTo(10, 10);
  CHostedWidget::Left(true);
  EXPECT_FLOAT_EQ(param.GetValue(), 1.0f);
  EXPECT_EQ(hosted.PixelAt(10, 10), 0xFF0000u);
  CHostedWidget::Left(false);
  EXPECT_FLOAT_EQ(param.GetValue(), 0.0f);
  EXPECT_EQ(hosted.PixelAt(10, 10), 0x00FF00u);
}

} // namespace
