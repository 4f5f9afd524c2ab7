// The knob's key steps through a real host window: the window hands a key's release to the knob
// only when the knob claims it, so each step must end as one gesture however it was typed.

#include "ControlsTestSupport.h"
#include "InjectedInput.h"

#include "GUI/LightWidgetTestSupport.h"

#include "Zentu/DataModel/GUIWidgets/GUIImageParamKnob.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ControlsTest;
using namespace GUITest;
using Zentu::DataModel::GUIWidgets::CGUIImageParamKnob;

namespace {

constexpr int kPlusKey = 0xBB;  // the "=" key: "+" with Shift
constexpr int kMinusKey = 0xBD; // "-"
constexpr int kAddKey = 0x6B;   // the keypad's "+"

struct CCounter : Core::ICommand
{
  int count = 0;
  void Execute() override { ++count; }
};

// A focused knob over a 0..1 parameter of 11 positions at 0.5, in the test host window.
class KnobKeyGesture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_knob->GetControl().SetPositionsCount(11);
    m_knob->SetSize(Core::C2DPoint(40, 40));
    m_adapter.SetSize(Core::C2DPoint(40, 40));
    ASSERT_TRUE(m_adapter.Create(m_host.Widget()));
    Pump();
    SetActiveWindow(m_host.Handle());
    m_knob->SetFocus(true);
    Pump();
    ASSERT_TRUE(m_knob->HasFocus());
    m_param.GetCaptureEvents().AddListener(m_captures);
    m_param.GetReleaseEvents().AddListener(m_releases);
  }
  void TearDown() override
  {
    m_param.GetCaptureEvents().RemoveListener(&m_captures);
    m_param.GetReleaseEvents().RemoveListener(&m_releases);
  }

  // The key down with the text it types (as the display's keyboard map gives it), then up.
  static void TypeKey(int virtualKey, const char* typed)
  {
    Win32StandIn::InjectKey(virtualKey, true, typed);
    Pump();
    Win32StandIn::InjectKey(virtualKey, false);
    Pump();
  }

  CInjectedInput m_input;
  CTestParam m_param{ParamTypeContinuous, 0, 1, 0.5f};
  CHostWindow m_host;
  CGUIImageParamKnob* m_knob = new CGUIImageParamKnob(m_param);
  CLightWidgetAdapter m_adapter{m_knob, true};
  CCounter m_captures;
  CCounter m_releases;
};

TEST_F(KnobKeyGesture, EachTypedStepIsOneGestureEndedByItsKey)
{
  struct SCase
  {
    const char* name;
    std::function<void()> type;
    float expected;
  };
  const SCase cases[] = {
      {"shifted +",
       [] {
         CInjectedInput::Key(VK_SHIFT, true);
         TypeKey(kPlusKey, "+");
         CInjectedInput::Key(VK_SHIFT, false);
       },
       0.6f},
      {"+ with Shift let go first",
       [] {
         CInjectedInput::Key(VK_SHIFT, true);
         Win32StandIn::InjectKey(kPlusKey, true, "+");
         Pump();
         CInjectedInput::Key(VK_SHIFT, false);
         CInjectedInput::Key(kPlusKey, false);
       },
       0.6f},
      {"keypad +", [] { TypeKey(kAddKey, "+"); }, 0.6f},
      {"-", [] { TypeKey(kMinusKey, "-"); }, 0.4f},
      {"up", [] { CInjectedInput::Press(VK_UP); }, 0.6f},
      {"page down", [] { CInjectedInput::Press(VK_NEXT); }, 0.0f},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    m_param.SetValue(0.5f);
    m_captures.count = 0;
    m_releases.count = 0;
    c.type();
    EXPECT_NEAR(m_param.GetValue(), c.expected, 1e-6f);
    EXPECT_FALSE(m_param.IsCaptured());
    EXPECT_EQ(m_captures.count, 1);
    EXPECT_EQ(m_releases.count, 1);
  }
  // The keys after a typed step reach the window as before: the knob claims no plain key for good.
  m_releases.count = 0;
  CInjectedInput::Press('X');
  EXPECT_EQ(m_releases.count, 0);
}

TEST_F(KnobKeyGesture, AHeldPlusIsOneGestureUntilItsKeyGoesUp)
{
  Win32StandIn::InjectKey(kAddKey, true, "+");
  Pump();
  Win32StandIn::InjectKey(kAddKey, true, "+"); // auto-repeat
  Pump();
  EXPECT_NEAR(m_param.GetValue(), 0.7f, 1e-6f);
  EXPECT_TRUE(m_param.IsCaptured());
  CInjectedInput::Key(kAddKey, false);
  EXPECT_FALSE(m_param.IsCaptured());
  EXPECT_EQ(m_captures.count, 1);
  EXPECT_EQ(m_releases.count, 1);
}

// The pointer takes the focus to another widget while the key is held: its release goes there.
TEST_F(KnobKeyGesture, AKeyStepEndsWhenTheFocusGoesBeforeTheKey)
{
  for (int key : {kAddKey, static_cast<int>(VK_UP)})
  {
    SCOPED_TRACE(key);
    Win32StandIn::InjectKey(key, true, key == kAddKey ? "+" : nullptr);
    Pump();
    EXPECT_TRUE(m_param.IsCaptured());
    m_knob->SetFocus(false);
    EXPECT_FALSE(m_param.IsCaptured());
    CInjectedInput::Key(key, false);
    m_knob->SetFocus(true);
    Pump();
  }
  EXPECT_EQ(m_captures.count, 2);
  EXPECT_EQ(m_releases.count, 2);
}

} // namespace
