// The image and invisible parameter buttons driven by injected mouse and keys: each click steps
// the parameter inside one gesture, wrapping or not, and the image button shows the frame of
// the position from the slot of its state.

#include "ClickTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIImageParamButton.h"
#include "Zentu/DataModel/GUIWidgets/GUIParamSwitches.h"

using namespace ClickTest;
using namespace ControlsTest;
using Zentu::DataModel::GUIWidgets::CGUIImageParamButton;
using Zentu::DataModel::GUIWidgets::CGUIInvisibleParamButton;
namespace PushableWidget = Zentu::DataModel::GUIWidgets::PushableWidget;

namespace {

// Drives two kinds of parameter button through a hosted widget and checks what reaches the
// parameter. For the invisible button, a log attached to the parameter records "capture", "=value"
// and "release" in order, so one comparison proves the new value, that it lies inside the gesture
// and that nothing else happened. Taking the log also empties it, so tests take it after their own
// setup to drop the entries that this made. For the image button the colours of the strips show
// which state slot and which frame are drawn.
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kGrey = 0x808080;

// An invisible button of 20 x 20 over a three-item list 0..2 (default 0) at 1.
class InvisibleParamButton : public ::testing::Test
{
protected:
  InvisibleParamButton()
  {
    m_param.SetValue(1.0f);
    m_button->SetSize(Core::C2DPoint(20, 20));
    m_hosted = std::make_unique<CHostedWidget>(m_button);
    // Drops the entry made by setting the start value, so a test's first Take holds only its own
    // actions.
    m_log.Take();
  }

  static void ClickAt(int x, int y)
  {
    CHostedWidget::MoveTo(x, y);
    CHostedWidget::Click();
  }

  CTestParam m_param{ParamTypeStepped, 0.0f, 2.0f, 0.0f};
  CParamLog m_log{m_param};
  CGUIInvisibleParamButton* m_button = new CGUIInvisibleParamButton(m_param);
  // Declared last and so destroyed first, while the parameter and its log still exist.
  std::unique_ptr<CHostedWidget> m_hosted;
};

TEST_F(InvisibleParamButton, EachClickStepsOnceInOneGestureAndWraps)
{
  ClickAt(5, 5);
  // From 1 to 2, the last position; the next click wraps to 0.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=2", "release"}));
  ClickAt(15, 15); // too far for a double click

  EXPECT_EQ(m_log.Take(), (Log{"capture", "=0", "release"}));
}

TEST_F(InvisibleParamButton, WithoutLoopTheLastPositionStays)
{
  m_button->SetLoop(false);
  m_param.SetValue(2.0f);
  m_log.Take();
  ClickAt(5, 5);
  // The gesture is there although the value has nowhere to go, so no "=" entry lies between its
  // two ends.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "release"}));
  EXPECT_FLOAT_EQ(m_param.GetValue(), 2.0f);
}

TEST_F(InvisibleParamButton, ADoubleClickStepsTwice)
{
  ClickAt(5, 5);
  CHostedWidget::Click(); // same place at once: the second press is a double click
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=2", "release", "capture", "=0", "release"}));
}

TEST_F(InvisibleParamButton, LeavingWhileHeldEndsTheGestureAndComingBackBeginsAnother)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::Left(true);
  EXPECT_TRUE(m_button->IsPushed());
  // Outside the 20 x 20 button with the mouse button still down: the gesture closes without a
  // step.
  CHostedWidget::MoveTo(40, 40);
  EXPECT_FALSE(m_button->IsPushed());
  EXPECT_EQ(m_log.Take(), (Log{"capture", "release"}));
  // Coming back with the button still held pushes again, and the release inside makes the step
  // from 1 to 2.
  CHostedWidget::MoveTo(5, 5);
  EXPECT_TRUE(m_button->IsPushed());
  CHostedWidget::Left(false);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=2", "release"}));

  // Released outside: nothing steps and nothing is pushed when the mouse comes back.
  CHostedWidget::MoveTo(15, 15);
  CHostedWidget::Left(true);
  CHostedWidget::MoveTo(40, 40);
  CHostedWidget::Left(false);
  CHostedWidget::MoveTo(5, 5);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "release"}));
  EXPECT_FALSE(m_button->IsPushed());
}

TEST_F(InvisibleParamButton, AltClickAndRightPressRestoreTheDefaultAsOneGesture)
{
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::KeyState(VK_MENU, true);
  CHostedWidget::Click();
  CHostedWidget::KeyState(VK_MENU, false);
  // A normal step from 1 would log "=2", so "=0" can only be the default.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=0", "release"}));
  EXPECT_FALSE(m_button->IsPushed());

  m_param.SetValue(2.0f);
  m_log.Take();
  CHostedWidget::Right(true);
  // The value changes on the press. A step, which from 2 would also wrap to 0, comes only with the
  // release.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=0"}));
  CHostedWidget::Right(false);
  EXPECT_EQ(m_log.Take(), (Log{"release"}));
}

TEST_F(InvisibleParamButton, KeysPushOnceAndStepOnRelease)
{
  ClickAt(5, 5); // takes the focus
  ASSERT_TRUE(m_button->HasFocus());
  m_log.Take();

  // Auto-repeat: two presses, one step.
  CHostedWidget::KeyState(VK_UP, true);
  CHostedWidget::KeyState(VK_UP, true);
  EXPECT_TRUE(m_button->IsPushed());
  CHostedWidget::KeyState(VK_UP, false);
  // The first click left the value at 2, so this single step wraps to 0.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=0", "release"}));

  for (int key : {VK_RETURN, VK_NEXT})
  {
    CHostedWidget::Key(key);
    // Three entries are one full gesture with one step; only the number is checked, since the
    // value differs from key to key.
    EXPECT_EQ(m_log.Take().size(), 3u) << key;
  }

  // "d" restores the default without a gesture; "D" is not the button's.
  m_param.SetValue(2.0f);
  m_log.Take();
  CHostedWidget::KeyState(VK_SHIFT, true);
  CHostedWidget::Key('D');
  CHostedWidget::KeyState(VK_SHIFT, false);
  // The value is 2 and the default 0, so a restore would have left an entry.
  EXPECT_TRUE(m_log.Take().empty());
  CHostedWidget::Key('D');
  EXPECT_EQ(m_log.Take(), (Log{"=0"}));
  CHostedWidget::Key(VK_SPACE);
  EXPECT_TRUE(m_log.Take().empty());
}

TEST_F(InvisibleParamButton, ShiftClickStepsByOneFinePosition)
{
  m_param.GetInfo().SetType(ParamTypeContinuous);
  m_button->GetControl().SetPositionsCount(3); // 0, 1, 2 again, now fine-able
  m_param.SetValue(1.0f);
  m_log.Take();
  CHostedWidget::MoveTo(5, 5);
  CHostedWidget::KeyState(VK_SHIFT, true);
  CHostedWidget::Click();
  CHostedWidget::KeyState(VK_SHIFT, false);
  // A plain click would step by 1, from 1 to 2; with Shift the step is a tenth of that.
  EXPECT_EQ(m_log.Take(), (Log{"capture", "=1.1", "release"}));
}

TEST_F(InvisibleParamButton, AContinuousParameterOnlyGetsAGesture)
{
  m_param.GetInfo().SetType(ParamTypeContinuous);
  // With no count of positions a continuous parameter has no next one to step to, but the click is
  // still framed as a gesture.
  m_button->GetControl().SetPositionsCount(-1);
  m_log.Take();
  ClickAt(5, 5);
  EXPECT_EQ(m_log.Take(), (Log{"capture", "release"}));
}

TEST(ImageParamButton, ShowsTheFrameOfThePositionFromTheSlotOfItsState)
{
  CTestParam param(ParamTypeStepped, 0.0f, 2.0f, 0.0f);
  auto* button = new CGUIImageParamButton(param);
  auto& graphics = button->GetKnobGraphics();
  // One frame for each of the three positions: red for 0, green for 1, blue for 2.
  graphics.SetImagesCount(3);
  std::unique_ptr<Graphics::ISharedImage> const normal = Strip(20, {kRed, kGreen, kBlue});
  // All frames of the pushed strip are grey, so grey shows that this slot is in use, whatever the
  // position.
  std::unique_ptr<Graphics::ISharedImage> const pushed = Strip(20, {kGrey, kGrey, kGrey});
  // After a click the button may be focused or under the mouse; with the same strip in these slots
  // the colour depends on the position alone.
  for (int slot :
       {PushableWidget::eDisabled, PushableWidget::eNormal, PushableWidget::eFocus, PushableWidget::eMouseOver})
    graphics.SetNormalImage(slot, *normal, nullptr);
  graphics.SetNormalImage(PushableWidget::ePushed, *pushed, nullptr);
  graphics.UpdateSize();
  // The button takes the size of a single frame, not of the whole strip.
  EXPECT_EQ(button->GetSize(), Core::C2DPoint(20, 20));
  CHostedWidget hosted(button);
  EXPECT_EQ(hosted.PixelAt(10, 10), kRed);

  CHostedWidget::MoveTo(10, 10);
  CHostedWidget::Left(true);
  EXPECT_TRUE(button->IsPushed());
  // Still pushed: the slot has changed, while the position moves only on the release.
  EXPECT_EQ(hosted.PixelAt(10, 10), kGrey);
  CHostedWidget::Left(false);
  EXPECT_FLOAT_EQ(param.GetValue(), 1.0f);
  EXPECT_EQ(hosted.PixelAt(10, 10), kGreen);
  CHostedWidget::MoveTo(11, 10);
  CHostedWidget::Click();
  EXPECT_EQ(hosted.PixelAt(10, 10), kBlue);
  CHostedWidget::MoveTo(10, 11);
  CHostedWidget::Click();
  EXPECT_EQ(hosted.PixelAt(10, 10), kRed) << "wrapped to the first position";
}

TEST(ImageParamButton, TwoImagesStepASwitchBackAndForth)
{
  CTestParam param(ParamTypeContinuous, 0.0f, 10.0f, 0.0f);
  auto* button = new CGUIImageParamButton(param);
  // Two images give the continuous parameter two positions, its minimum 0 and its maximum 10, so
  // clicks go back and forth between them.
  button->GetKnobGraphics().SetImagesCount(2);
  std::unique_ptr<Graphics::ISharedImage> const image = Strip(20, {kRed, kGreen});
  for (int slot = 0; slot < 5; ++slot)
    button->GetKnobGraphics().SetNormalImage(slot, *image, nullptr);
  button->GetKnobGraphics().UpdateSize();
  CHostedWidget hosted(button);
  std::vector<float> values;
  for (int i = 0; i < 3; ++i)
  {
    CHostedWidget::MoveTo(2 + 5 * i, 5);
    CHostedWidget::Click();
    values.push_back(param.GetValue());
  }
  EXPECT_EQ(values, (std::vector<float>{10.0f, 0.0f, 10.0f}));
}

} // namespace
