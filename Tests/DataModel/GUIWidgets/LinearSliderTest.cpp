// The linear slider: where its thumb and bar lie, and how injected clicks, drags, the wheel and
// keys move its parameter in a host window, each change inside one gesture.

#include "ControlsTestSupport.h"
#include "GUI/LightWidgetTestSupport.h"
#include "ImagePixelsSupport.h"

#include "Zentu/DataModel/GUIWidgets/LinearParamSlider.h"

#include "Platform/Win32/User32Input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace GUITest;
using namespace ImagePixels;
using ControlsTest::CTestParam;
using Win32StandIn::InjectKey;
using Win32StandIn::InjectMouseButton;
using Win32StandIn::InjectMouseMove;
using Win32StandIn::InjectMouseWheel;
using Win32StandIn::ResetInput;
using Zentu::DataModel::GUIWidgets::CSkinLinearParamSlider;
using Zentu::DataModel::GUIWidgets::CSkinParamLinearSliderGraphics;
using Zentu::DataModel::Objects::ParamTypeContinuous;

namespace {

// Checks a linear slider at two levels: first the layout numbers of its graphics alone, then a
// live slider in a host window fed with injected input. The images are solid colours, so sizes
// follow from them and the colour of a pixel tells which part was drawn there. The input tests
// inject an event, pump the messages so that it arrives, and then read the parameter. Two counters
// listen to its capture and release events, to show that one action is one gesture. Injected input
// state is shared between tests, so it is reset before and after those that use it.
constexpr uint32_t kTrack = 0x0000FF;
constexpr uint32_t kFill = 0x00FF00;
constexpr uint32_t kThumb = 0xFF0000;

// Bar and thumb images in every state slot.
void LoadImages(CSkinParamLinearSliderGraphics& graphics, C2DPoint const& bar, C2DPoint const& thumb)
{
  for (int slot = 0; slot < CSkinParamLinearSliderGraphics::kStateCount; ++slot)
  {
    graphics.GetBar().GetEmptyCatalog().SetNormalImage(slot, *Solid(bar, kTrack), nullptr);
    graphics.GetBar().GetFullCatalog().SetNormalImage(slot, *Solid(bar, kFill), nullptr);
    graphics.GetThumb().GetCatalog().SetNormalImage(slot, *Solid(thumb, kThumb), nullptr);
  }
  // The layout is worked out from the images just set; a test that changes the margins afterwards
  // calls this again before it reads sizes.
  graphics.UpdateSizes();
}

// Counts how often the event it listens to fires; separate objects tell captures from releases.
struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

TEST(LinearSliderGraphics, PlacesTheThumbOnTheTrackAndTheBarInsideTheGraphics)
{
  CTestParam param(ParamTypeContinuous, 0.0f, 1.0f, 0.5f);
  CSkinLinearParamSlider slider(param);
  slider.SetHorizontal(true);
  auto& graphics = slider.GetSliderGraphics();
  graphics.GetBar().SetMarginBefore(10);
  graphics.GetBar().SetMarginAfter(10);
  LoadImages(graphics, C2DPoint(200, 5), C2DPoint(21, 21));
  // The thumb is 21 high and the bar 5, so the bar moves down by (21 - 5) / 2 = 8. The margin of
  // 10 already holds half a thumb, so nothing shifts along the track.
  EXPECT_EQ(graphics.GetThumbOffset(), C2DPoint(0, 8));
  // The track is 200 - 10 - 10 = 180 long. At 0.5 the thumb's centre lies at 10 + 90 = 100, and
  // its left edge 10 before that.
  EXPECT_EQ(graphics.GetThumbPosition().x, 90);
  EXPECT_EQ(graphics.GetSize(), C2DPoint(200, 21));
  EXPECT_EQ(graphics.GetTrackLength(), 180);
  EXPECT_FLOAT_EQ(slider.GetMouseControl().GetPixelRange(), 180.0f);

  // Without margins the thumb would stick out by its half: the bar moves in by it.
  graphics.GetBar().SetMarginBefore(0);
  graphics.GetBar().SetMarginAfter(0);
  graphics.UpdateSizes();
  // Half a thumb now needs 10 pixels of room at either end: the bar starts at 10 and the width
  // grows to 200 + 2 x 10 = 220.
  EXPECT_EQ(graphics.GetThumbOffset(), C2DPoint(10, 8));
  EXPECT_EQ(graphics.GetSize(), C2DPoint(220, 21));
  param.SetValue(0.0f);
  CCanvas canvas(graphics.GetSize());
  graphics.Draw(*canvas.surface, nullptr);
  // At 0 the thumb covers x = 0..20, the bar x = 10..209 and y = 8..12. So x = 9 is thumb left of
  // the bar, 21 the first pixel past the thumb, row 7 just above the bar, 209 the bar's last pixel
  // and 215 beyond it.
  EXPECT_EQ(canvas.Pixel(9, 10), kThumb);
  EXPECT_EQ(canvas.Pixel(21, 10), kTrack);
  EXPECT_EQ(canvas.Pixel(21, 7), kUnpainted & 0xFFFFFFu);
  EXPECT_EQ(canvas.Pixel(209, 10), kTrack);
  EXPECT_EQ(canvas.Pixel(215, 10), kUnpainted & 0xFFFFFFu);

  // A layout that makes the graphics smaller shortens the bar and the pixel range with it.
  graphics.SetSize(C2DPoint(120, 21));
  // 120 - 2 x 10 leaves 100 for the bar; with no margins all of it is track.
  EXPECT_EQ(graphics.GetBar().GetSize(), C2DPoint(100, 5));
  EXPECT_FLOAT_EQ(slider.GetKeyboardControl().GetPixelRange(), 100.0f);
}

TEST(LinearSliderGraphics, VerticalThumbIsAtTheTopForOne)
{
  CTestParam param(ParamTypeContinuous, 0.0f, 1.0f, 1.0f);
  CSkinLinearParamSlider slider(param);
  auto& graphics = slider.GetSliderGraphics();
  LoadImages(graphics, C2DPoint(5, 100), C2DPoint(11, 11));
  // Across, (11 - 5) / 2 = 3; along the track, half a thumb, 5.
  EXPECT_EQ(graphics.GetThumbOffset(), C2DPoint(3, 5));
  EXPECT_EQ(graphics.GetThumbPosition(), C2DPoint(0, 0));
  param.SetValue(0.0f);
  // 99 and not 100: the thumb is 11 high, so it ends on row 109, the last one of a graphics 110
  // high.
  EXPECT_EQ(graphics.GetThumbPosition(), C2DPoint(0, 99));
  EXPECT_EQ(graphics.GetSize(), C2DPoint(11, 110));
}

// A horizontal slider at (20, 20) of a 200 x 150 root: bar 120 x 5 with margins 10, thumb
// 21 x 21, so the track runs from x = 30 to 130 of the host and the bar's row is y = 28..32.
class LinearSliderInput : public ::testing::Test
{
protected:
  void SetUp() override
  {
    ResetInput();
    m_slider->SetHorizontal(true);
    auto& graphics = m_slider->GetSliderGraphics();
    graphics.GetBar().SetMarginBefore(10);
    graphics.GetBar().SetMarginAfter(10);
    LoadImages(graphics, C2DPoint(120, 5), C2DPoint(21, 21));
    m_slider->SetPosition(C2DPoint(20, 20));
    m_root->AddChild(m_slider, true);
    m_adapter.SetSize(C2DPoint(200, 150));
    // A failed assertion here ends SetUp, and the test body is then skipped; TearDown still runs.
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    m_param.GetCaptureEvents().AddListener(m_captures);
    m_param.GetReleaseEvents().AddListener(m_releases);
    Pump();
  }
  void TearDown() override
  {
    // The counters are destroyed before the parameter, which is declared first, so they must be
    // off its lists by then.
    m_param.GetCaptureEvents().RemoveListener(&m_captures);
    m_param.GetReleaseEvents().RemoveListener(&m_releases);
    ResetInput();
  }

  static void MoveTo(int x, int y)
  {
    // Tests speak in host coordinates; the added 100 turns them into the screen coordinates that
    // the injection takes.
    InjectMouseMove(100 + x, 100 + y);
    Pump();
  }
  static void Left(bool down)
  {
    InjectMouseButton(Win32StandIn::EMouseButton::left, down);
    Pump();
  }
  static void Key(int key, bool down)
  {
    InjectKey(key, down);
    Pump();
  }

  // Declared first, so it exists before the slider that is built on it and is destroyed after the
  // adapter that holds the widgets.
  CTestParam m_param{ParamTypeContinuous, 0.0f, 1.0f, 0.2f};
  CHostWindow m_host;
  CSkinLinearParamSlider* m_slider = new CSkinLinearParamSlider(m_param);
  CColorLight* m_root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 200, 150);
  CLightWidgetAdapter m_adapter{m_root, true};
  CCounter m_captures;
  CCounter m_releases;
};

TEST_F(LinearSliderInput, AClickOnTheBarJumpsThereAndTheDragContinuesTheGesture)
{
  m_param.SetValue(0.0f);
  MoveTo(80, 30);
  Left(true);
  // (80 - 30) / 100 = 0.5; the move to 105 then gives 0.75.
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
  EXPECT_TRUE(m_param.IsCaptured());
  MoveTo(105, 30);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.75f);
  // Far outside the slider and even the root: the drag goes on, and the value stops at the
  // maximum.
  MoveTo(300, 30);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 1.0f);
  Left(false);
  EXPECT_FALSE(m_param.IsCaptured());
  EXPECT_EQ(m_captures.count, 1);
  EXPECT_EQ(m_releases.count, 1);
}

TEST_F(LinearSliderInput, AClickOnTheThumbDoesNotJump)
{
  m_param.SetValue(0.5f);
  // The thumb's centre is at x = 30 + 50 of the host; press a little off centre.
  MoveTo(84, 30);
  Left(true);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
  // A drag from the thumb is relative: 10 pixels left of the press is 10 / 100 less, so 0.4.
  // Measured from the track's start it would be 0.44.
  MoveTo(74, 30);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.4f);
  Left(false);
}

TEST_F(LinearSliderInput, AltClickAndRightClickRestoreTheDefaultWithoutAJump)
{
  m_param.SetValue(0.9f);
  // x = 40 is on the bar, away from the thumb at 0.9. A jump would give 0.1, which the default of
  // 0.2 can't be mistaken for.
  MoveTo(40, 30);
  Key(VK_MENU, true);
  Left(true);
  Left(false);
  Key(VK_MENU, false);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.2f);
  m_param.SetValue(0.9f);
  InjectMouseButton(Win32StandIn::EMouseButton::right, true);
  Pump();
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.2f);
  // The right button restores on the press, but the gesture stays open until the release.
  EXPECT_TRUE(m_param.IsCaptured());
  InjectMouseButton(Win32StandIn::EMouseButton::right, false);
  Pump();
  EXPECT_FALSE(m_param.IsCaptured());
  EXPECT_EQ(m_captures.count, 2);
  EXPECT_EQ(m_releases.count, 2);
}

TEST_F(LinearSliderInput, WheelAndKeysStepByOnePixelOfTheTrack)
{
  m_param.SetValue(0.5f);
  MoveTo(40, 30);
  Left(true); // the focus
  Left(false);
  // The click for the focus landed on the bar and moved the value to 0.1, so the start value is
  // set again.
  m_param.SetValue(0.5f);
  InjectMouseWheel(WHEEL_DELTA);
  Pump();
  // One notch of the wheel is one pixel of the 100 pixel track, 0.01; the left key takes the same
  // step back.
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.51f);
  Key(VK_LEFT, true);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 0.5f);
  EXPECT_TRUE(m_param.IsCaptured());
  Key(VK_LEFT, false);
  EXPECT_FALSE(m_param.IsCaptured());
}

TEST_F(LinearSliderInput, AfterALayoutChangeOneTrackLengthIsStillTheWholeRange)
{
  // A range that differs from the track, which the resize has to replace: if 500 stayed, the drag
  // of 40 pixels would give only 0.08.
  m_slider->SetPixelRange(500);
  m_slider->SetSize(C2DPoint(60, 21));
  Pump();
  // 60 wide less the two margins of 10.
  ASSERT_EQ(m_slider->GetSliderGraphics().GetTrackLength(), 40);
  m_param.SetValue(0.0f);
  // The thumb sits at the track's start, x = 30 of the host.
  MoveTo(30, 30);
  Left(true);
  MoveTo(70, 30);
  EXPECT_FLOAT_EQ(m_param.GetValue(), 1.0f);
  Left(false);
}

TEST_F(LinearSliderInput, ASinglePositionStepsByNothing)
{
  // Minimum and maximum are equal, so there is no range to step through. The exact comparison
  // below would also fail on a NaN from dividing zero by zero.
  CTestParam single(Zentu::DataModel::Objects::ParamTypeStepped, 0.0f, 0.0f, 0.0f);
  m_slider->GetControl().Connect(single);
  MoveTo(40, 30);
  Left(true);
  Left(false);
  InjectMouseWheel(WHEEL_DELTA);
  Pump();
  Key(VK_UP, true);
  Key(VK_UP, false);
  EXPECT_EQ(single.GetValue(), 0.0f);
  // The slider outlives the local parameter, so it has to be connected back before that one goes
  // out of scope.
  m_slider->GetControl().Connect(m_param);
}

TEST(LinearSliderVertical, AClickNearTheTopGivesAPositionNearOne)
{
  ResetInput();
  CTestParam param(ParamTypeContinuous, 0.0f, 1.0f, 0.0f);
  CHostWindow host;
  auto* slider = new CSkinLinearParamSlider(param);
  LoadImages(slider->GetSliderGraphics(), C2DPoint(5, 100), C2DPoint(11, 11));
  slider->SetPosition(C2DPoint(20, 20));
  auto* root = new CColorLight(Graphics::CRGBColor(0, 0, 0), 200, 150);
  root->AddChild(slider, true);
  CLightWidgetAdapter adapter{root, true};
  adapter.SetSize(C2DPoint(200, 150));
  ASSERT_TRUE(adapter.Create(host.Widget()));
  Pump();
  // The bar lies 5 pixels down in the slider: its track runs from y = 25 (1) to 125 (0).
  for (auto const& [y, expected] : std::vector<std::pair<int, float>>{{27, 0.98f}, {75, 0.5f}, {124, 0.01f}})
  {
    InjectMouseMove(100 + 25, 100 + y);
    Pump();
    InjectMouseButton(Win32StandIn::EMouseButton::left, true);
    InjectMouseButton(Win32StandIn::EMouseButton::left, false);
    Pump();
    EXPECT_NEAR(param.GetValue(), expected, 1e-5f) << y;
    InjectMouseMove(100 + 150, 100 + 140);
    Pump();
  }
  ResetInput();
}

} // namespace
