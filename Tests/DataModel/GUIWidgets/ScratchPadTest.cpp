// The scratch pad in a host window, driven by injected mouse, wheel and keys.

#include "ControlsTestSupport.h"
#include "InjectedInput.h"

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/ParamScratchPad.h"

#include <gtest/gtest.h>

using namespace ControlsTest;
using namespace GUITest;
using Zentu::DataModel::GUIWidgets::CParamScratchPad;

namespace {

// Type takes these key codes along with the character each one produces.
constexpr int kPlusKey = 0xBB;
constexpr int kMinusKey = 0xBD;

// A 100 x 100 pad at the host's origin over three continuous 0..1 parameters at 0.25.
class ScratchPadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pad->SetSize(Core::C2DPoint(100, 100));
    m_adapter.SetSize(Core::C2DPoint(100, 100));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
    // The values are set away from 0, which a reset gives, so that a reset shows. Every expected
    // value below counts from 0.25 unless a test sets its own.
    for (CTestParam* p : {&m_x, &m_y, &m_z})
      p->SetValue(0.25f);
    SetActiveWindow(m_host.Handle());
    // This also leaves the pointer at (50, 50), the press point of the tests that push a button
    // without moving first.
    m_input.MoveTo(50, 50); // the pad takes the focus
    ASSERT_TRUE(m_pad->HasFocus());
  }
  // An ASSERT that fails in mid-test leaves the body at once, but TearDown still runs, so Shift
  // cannot stay down for the next test.
  void TearDown() override { m_input.Key(VK_SHIFT, false); }

  bool AnyCaptured() const { return m_x.IsCaptured() || m_y.IsCaptured() || m_z.IsCaptured(); }

  CInjectedInput m_input;
  CTestParam m_x{ParamTypeContinuous, 0, 1};
  CTestParam m_y{ParamTypeContinuous, 0, 1};
  CTestParam m_z{ParamTypeContinuous, 0, 1};
  CHostWindow m_host;
  // The order of these members matters: the pad refers to the parameters and the adapter's
  // initializer reads m_pad, so each must be declared after what it uses. Destruction runs in
  // reverse, taking the adapter before the host and the parameters last.
  CParamScratchPad* m_pad = new CParamScratchPad(m_x, m_y, m_z);
  CLightWidgetAdapter m_adapter{m_pad, true};
};

TEST_F(ScratchPadTest, ALeftDragMovesXAndYByTheDistanceOverThePixelRange)
{
  m_input.Left(true);
  EXPECT_TRUE(m_x.IsCaptured() && m_y.IsCaptured());
  EXPECT_FALSE(m_z.IsCaptured());
  m_input.MoveTo(70, 40);
  // Without a call to SetXPixelRange, 40 pixels cover the whole range: 0.25 + 20 / 40 = 0.75.
  // Screen y grows downward, so moving from 50 up to 40 adds 10 / 40 to y.
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.75f); // 20 / 40 to the right
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.5f);  // 10 / 40 upward
  m_input.MoveTo(90, 30);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 1.0f); // clamped
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.75f);
  // Relative: beyond the pad's edge too, and back.
  m_input.MoveTo(50, 130);
  // The value is worked out from the press point, not added up move by move: x was clamped at 1.0
  // (0.25 + 40 / 40), yet back at column 50 it is exactly 0.25 again. For y, 0.25 - 80 / 40 falls
  // below the range and stops at 0.
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.25f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.0f);
  m_input.Left(false);
  EXPECT_FALSE(AnyCaptured());
  EXPECT_FLOAT_EQ(m_z.GetValue(), 0.25f);

  // Ranges of 0 switch an axis off; other ranges scale the distance.
  m_pad->SetXPixelRange(0);
  m_pad->SetYPixelRange(200);
  EXPECT_EQ(m_pad->GetYPixelRange(), 200);
  // The drag goes 40 pixels right and 40 up. Range 0 leaves x alone, while y starts from the 0.0
  // of the last drag and gains 40 / 200 = 0.2.
  m_input.Drag(60, 60, 100, 20); // elsewhere than the first press: no double click
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.25f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.2f);
}

TEST_F(ScratchPadTest, ShiftInMidDragStartsAFineSegmentWithoutAJump)
{
  m_x.SetValue(0.0f);
  m_input.Left(true);
  m_input.MoveTo(60, 50);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.25f);
  m_input.Key(VK_SHIFT, true);
  // A move to the same spot lets the pad see the new Shift state. If the whole distance were
  // rescaled, the 10 pixels so far would drop from 0.25 to 0.025; a new segment starts from the
  // value reached instead.
  m_input.MoveTo(60, 50);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.25f) << "no jump when Shift goes down";
  m_input.MoveTo(100, 50);
  EXPECT_NEAR(m_x.GetValue(), 0.35f, 1e-6f) << "40 pixels move a tenth";
  m_input.Key(VK_SHIFT, false);
  m_input.MoveTo(100, 50);
  EXPECT_NEAR(m_x.GetValue(), 0.35f, 1e-6f) << "no jump when Shift goes up";
  // The coarse scale applies again from the new start: 0.35 + 10 / 40 = 0.6.
  m_input.MoveTo(110, 50);
  EXPECT_NEAR(m_x.GetValue(), 0.6f, 1e-6f);
  m_input.Left(false);
}

TEST_F(ScratchPadTest, WheelAndKeysStepTheirAxes)
{
  // Each row holds a gesture and the values expected after it. A wheel notch, an arrow key and
  // plus or minus move 0.025; Shift cuts a notch to a tenth, so -4 notches give -0.01; the page
  // keys move 0.125, five arrow steps.
  struct CCase
  {
    char const* name;
    // A lambda converts to a plain function pointer only if it captures nothing, so the input is
    // passed in.
    void (*act)(CInjectedInput&);
    float x, y, z;
  };
  CCase const cases[] = {
      {"wheel up", [](CInjectedInput& in) { in.Wheel(2); }, 0.25f, 0.25f, 0.3f},
      {"shifted wheel", [](CInjectedInput& in) { in.Key(VK_SHIFT, true), in.Wheel(-4), in.Key(VK_SHIFT, false); },
       0.25f, 0.25f, 0.24f},
      {"up", [](CInjectedInput& in) { in.Press(VK_UP); }, 0.25f, 0.275f, 0.25f},
      {"down", [](CInjectedInput& in) { in.Press(VK_DOWN); }, 0.25f, 0.225f, 0.25f},
      {"left", [](CInjectedInput& in) { in.Press(VK_LEFT); }, 0.225f, 0.25f, 0.25f},
      {"right", [](CInjectedInput& in) { in.Press(VK_RIGHT); }, 0.275f, 0.25f, 0.25f},
      {"page up", [](CInjectedInput& in) { in.Press(VK_PRIOR); }, 0.25f, 0.375f, 0.25f},
      {"page down", [](CInjectedInput& in) { in.Press(VK_NEXT); }, 0.25f, 0.125f, 0.25f},
      {"plus", [](CInjectedInput& in) { in.Type('+', kPlusKey); }, 0.25f, 0.25f, 0.275f},
      {"minus", [](CInjectedInput& in) { in.Type('-', kMinusKey); }, 0.25f, 0.25f, 0.225f},
      {"d", [](CInjectedInput& in) { in.Press('D'); }, 0.0f, 0.0f, 0.0f},
  };
  for (CCase const& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Starting over keeps the rows independent of their order.
    for (CTestParam* p : {&m_x, &m_y, &m_z})
      p->SetValue(0.25f);
    c.act(m_input);
    EXPECT_NEAR(m_x.GetValue(), c.x, 1e-6f);
    EXPECT_NEAR(m_y.GetValue(), c.y, 1e-6f);
    EXPECT_NEAR(m_z.GetValue(), c.z, 1e-6f);
    EXPECT_FALSE(AnyCaptured()) << "every gesture ends with its key or notch";
  }
}

// Two presses without a release between them step y twice, 0.25 + 2 * 0.025 = 0.3, and the
// parameter stays captured until the key goes up.
TEST_F(ScratchPadTest, AKeyStepIsOneGestureUntilTheKeyGoesUp)
{
  m_input.Key(VK_UP, true);
  EXPECT_TRUE(m_y.IsCaptured());
  m_input.Key(VK_UP, true); // auto-repeat
  EXPECT_NEAR(m_y.GetValue(), 0.3f, 1e-6f);
  m_input.Key(VK_UP, false);
  EXPECT_FALSE(m_y.IsCaptured());
}

TEST_F(ScratchPadTest, ADiscreteZStepsOnePositionWithOrWithoutShift)
{
  CTestParam stepped{ParamTypeStepped, 0, 4};
  m_pad->GetZControl().Connect(stepped);
  m_input.Wheel(1);
  EXPECT_FLOAT_EQ(stepped.GetValue(), 1.0f);
  // Shift makes a continuous step ten times finer, but a stepped parameter still moves by one
  // whole position, here from 1 to 2.
  m_input.Key(VK_SHIFT, true);
  m_input.Wheel(1);
  m_input.Key(VK_SHIFT, false);
  EXPECT_FLOAT_EQ(stepped.GetValue(), 2.0f);
  m_input.Type('+', kPlusKey);
  EXPECT_FLOAT_EQ(stepped.GetValue(), 3.0f);
  // One position: nothing to step, never a division by zero.
  CTestParam single{ParamTypeStepped, 2, 2, 2};
  m_pad->GetZControl().Connect(single);
  m_input.Wheel(3);
  m_input.Type('-', kMinusKey);
  EXPECT_FLOAT_EQ(single.GetValue(), 2.0f);
  // The pad outlives the two local parameters, so it goes back to the fixture's own before they
  // are destroyed.
  m_pad->GetZControl().Connect(m_z);
}

TEST_F(ScratchPadTest, AltClickAndRightClickRestoreTheDefaults)
{
  // Alt + click: one gesture each, and no drag after it.
  m_input.Key(VK_MENU, true);
  m_input.Left(true);
  m_input.Key(VK_MENU, false);
  // The button is still down here: the gesture has ended within the press itself.
  EXPECT_FALSE(AnyCaptured());
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(m_z.GetValue(), 0.0f);
  // Were a drag still running, these 40 pixels right and up would take x and y to 1.0.
  m_input.MoveTo(90, 10);
  m_input.Left(false);
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.0f);

  // Right click: reset on the press, released with the button.
  for (CTestParam* p : {&m_x, &m_y, &m_z})
    p->SetValue(0.5f);
  m_input.Right(true);
  // Unlike Alt + click, the right button keeps all three captured until it is released, though the
  // values are already reset.
  EXPECT_TRUE(m_x.IsCaptured() && m_y.IsCaptured() && m_z.IsCaptured());
  EXPECT_FLOAT_EQ(m_z.GetValue(), 0.0f);
  m_input.Right(false);
  EXPECT_FALSE(AnyCaptured());
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(m_y.GetValue(), 0.0f);
}

TEST_F(ScratchPadTest, WithoutZTheWheelPlusMinusAndResetsLeaveItAlone)
{
  m_pad->DisableZ();
  m_input.Wheel(2);
  m_input.Type('+', kPlusKey);
  m_input.Right(true);
  m_input.Right(false);
  m_input.Press('D');
  EXPECT_FLOAT_EQ(m_z.GetValue(), 0.25f);
  EXPECT_FALSE(m_z.IsCaptured());
  // The 0.0 in x proves that the resets did arrive, so the unchanged z is not due to lost input.
  EXPECT_FLOAT_EQ(m_x.GetValue(), 0.0f);
}

} // namespace
