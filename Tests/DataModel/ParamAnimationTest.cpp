// Parameters standing for something else: a constant function object read as a parameter, and
// an animator that moves another parameter to the values written to it, tick by tick.

#include "CaptureTestSupport.h"

#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamAnimation.h"
#include "Zentu/DataModel/Objects/ConstantToCaptureParamAdapter.h"
#include "Zentu/Math/Constants.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Zentu;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using CaptureTest::CManualTimerProvider;
using CaptureTest::CTagRecorder;
using Strings = std::vector<std::string>;

namespace {

// A formula-like owner: keeps the constant's input and announces its changes.
// The constant lives in a base constructed before the adapter: the adapter converts its address
// to the interface face, which needs a live object.
struct CScaledInputStorage
{
  Math::CConstant m_product{0.5f};
};

// Base order in this list, not the order of the initialisers, decides construction. With the bases
// swapped, the adapter would receive the address of a constant not yet constructed.
class CScaledInput : private CScaledInputStorage, public CConstantToCaptureParamAdapter
{
public:
  CScaledInput() : CScaledInputStorage(), CConstantToCaptureParamAdapter(&m_product) {}
  // Stores the doubled value before notifying, so a listener that reads the parameter in its
  // callback gets the new result: an input of 4 reads as 8. The constant does not announce the
  // change itself, so the explicit notification is needed.
  void SetInput(float value)
  {
    m_product.SetValue(value * 2.0f);
    NotifyValueChanged();
  }
};

} // namespace

// A null constant is a valid argument. The adapter still has an info, of continuous type with a
// maximum of 0.
TEST(ConstantToCaptureParamAdapter, WithoutAConstantReadsZeroAndIsNeverCaptured)
{
  CConstantToCaptureParamAdapter adapter(nullptr);
  EXPECT_EQ(adapter.GetValue(), 0.0f);
  EXPECT_FALSE(adapter.IsCaptured());
  EXPECT_EQ(adapter.GetInfo().GetType(), ParamTypeContinuous);
  EXPECT_EQ(adapter.GetInfo().GetMax(), 0.0f);
}

TEST(ConstantToCaptureParamAdapter, ReadsTheConstantAnewOnEveryCallAndLeavesItToItsOwner)
{
  Math::CConstant constant(3.0f);
  {
    CConstantToCaptureParamAdapter adapter(&constant);
    CCaptureEventLog log(adapter);
    EXPECT_EQ(adapter.GetValue(), 3.0f);
    // Changing the constant directly changes what the adapter reads but raises no event, because
    // announcing is left to the owner, as CScaledInput does.
    constant.SetValue(-1.5f);
    EXPECT_EQ(adapter.GetValue(), -1.5f);
    EXPECT_TRUE(log.events.empty());
  }
  // Read after the adapter's scope has closed, which shows that its destruction left the constant
  // and its value intact.
  EXPECT_EQ(constant.GetValue(), -1.5f);

  CScaledInput formula;
  CCaptureEventLog log(formula);
  EXPECT_EQ(formula.GetValue(), 0.5f);
  formula.SetInput(4.0f);
  EXPECT_EQ(formula.GetValue(), 8.0f);
  EXPECT_EQ(log.Take(), Strings{"value"});
}

namespace {

// An animation whose moves read the time the test sets.
class CTimedAnimation : public CCaptureParamAnimation
{
public:
  using CCaptureParamAnimation::CCaptureParamAnimation;
  // Milliseconds since the current move began, not a running clock. After a move restarts, the
  // same number counts from the new start.
  double now = 0.0;

protected:
  // The argument is ignored, so the length of a step depends on the test's number and not on real
  // time.
  double GetMoveElapsedMilliseconds(double) const override { return now; }
};

// The animation is declared last and so destroyed first, while the timers and the target it refers
// to are still alive.
class ParamAnimation : public ::testing::Test
{
protected:
  ParamAnimation()
  {
    // The info is filled before Connect so that the animation has the 0 to 1 range from the start.
    // The default of 0.5 does not become the value: the target still reads 0.
    target.GetInfo().CopyFrom(CParamInfo("Zoom", ParamTypeContinuous, 0.0f, 1.0f, 0.5f, "x"));
    animation.Connect(target);
  }
  ~ParamAnimation() override { animation.Disconnect(); }
  // One refresh tick at a time since the move started.
  void TickAt(double ms)
  {
    // The time must be set before the tick, since the step reads it while the tick runs.
    animation.now = ms;
    timers.Tick();
  }

  CManualTimerProvider timers;
  CCaptureParam target;
  CTimedAnimation animation{&timers};
};

} // namespace

TEST_F(ParamAnimation, ConnectTakesTheTargetsInfoAndRestsAtItsValue)
{
  EXPECT_STREQ(animation.GetInfo().GetName(), "Zoom");
  EXPECT_EQ(animation.GetInfo().GetMax(), 1.0f);
  EXPECT_EQ(animation.GetValue(), 0.0f);
  EXPECT_TRUE(animation.IsEnabled());
  EXPECT_EQ(animation.GetDuration(), 250);
  EXPECT_EQ(animation.GetRefreshTime(), 50);
  ASSERT_EQ(timers.Count(), 1u);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 50);
  // A tick at the full duration with no value written must not move the target, so connecting
  // alone starts no move towards the default.
  TickAt(250.0);
  EXPECT_EQ(target.GetValue(), 0.0f);
}

// The written goal reads back at once while the target lags behind. With the 250 ms duration a
// step is ms / 250, so 50 gives 0.2, 125 gives 0.5 and 200 gives 0.8; a tick past the end leaves
// the target at 1.
TEST_F(ParamAnimation, MovesTheTargetLinearlyOverTheDurationWhileReadingTheGoal)
{
  std::vector<float> steps;
  Strings log;
  CTagRecorder own(animation.GetValueChangedEvents(), log, "animation");

  animation.SetValue(1.0f);
  EXPECT_EQ(animation.GetValue(), 1.0f);
  EXPECT_EQ(target.GetValue(), 0.0f);
  for (double ms : {50.0, 125.0, 200.0, 250.0, 300.0})
  {
    TickAt(ms);
    steps.push_back(target.GetValue());
  }
  EXPECT_EQ(steps, (std::vector<float>{0.2f, 0.5f, 0.8f, 1.0f, 1.0f}));
  // Its own steps are not taken for changes made by others.
  EXPECT_EQ(log, Strings{"animation"});
  EXPECT_EQ(animation.GetValue(), 1.0f);
}

// The first move reaches 0.5 at 125 ms. The second goes from there to 0, so halfway through it the
// target is at 0.5 * (1 - 125 / 250) = 0.25, and at 250 ms it is exactly 0.
TEST_F(ParamAnimation, ANewValueDuringAMoveStartsAgainFromWhereTheTargetIs)
{
  animation.SetValue(1.0f);
  TickAt(125.0);
  animation.SetValue(0.0f);
  TickAt(125.0);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.25f);
  TickAt(250.0);
  EXPECT_EQ(target.GetValue(), 0.0f);
}

// The second write of 5 equals the last written value and raises nothing. Writing 1 differs from
// 5, so it raises a second event although the clamped value was already 1.
TEST_F(ParamAnimation, ClampsToTheRangeButComparesTheValueAsWritten)
{
  CCaptureEventLog log(animation);
  animation.SetValue(5.0f);
  EXPECT_EQ(animation.GetValue(), 1.0f);
  animation.SetValue(5.0f);
  EXPECT_EQ(animation.GetValue(), 1.0f);
  animation.SetValue(1.0f);
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
  animation.SetValue(-3.0f);
  EXPECT_EQ(animation.GetValue(), 0.0f);
}

TEST_F(ParamAnimation, IgnoresANaN)
{
  CCaptureEventLog log(animation);
  animation.SetValue(std::numeric_limits<float>::quiet_NaN());
  // The full duration passes here, so a move started by the NaN would show in the target.
  TickAt(250.0);
  EXPECT_EQ(animation.GetValue(), 0.0f);
  EXPECT_EQ(target.GetValue(), 0.0f);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ParamAnimation, DisabledMovesInOneStepAndEnablingRestoresTheDuration)
{
  Strings log;
  CTagRecorder enable(animation.GetEnableEvents(), log, "enable");
  // Enable and SetEnabled switch the same flag. The second call changes nothing, so one event is
  // logged for the two.
  animation.Enable(false);
  animation.SetEnabled(false);
  EXPECT_EQ(log, Strings{"enable"});
  EXPECT_FALSE(animation.IsEnabled());

  animation.SetValue(0.6f);
  // No tick has run since the write: a disabled animation puts the target on the goal within
  // SetValue.
  EXPECT_EQ(target.GetValue(), 0.6f);

  // A duration stored while disabled takes effect with the next enabling.
  animation.SetDuration(500);
  animation.SetValue(0.1f);
  EXPECT_EQ(target.GetValue(), 0.1f);
  animation.Enable(true);
  EXPECT_EQ(log, (Strings{"enable", "enable"}));
  // The move goes from 0.1 to 0.6 over the stored 500 ms, so 250 ms gives 0.1 + 0.5 / 2 = 0.35.
  animation.SetValue(0.6f);
  TickAt(250.0);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.35f);
  TickAt(500.0);
  EXPECT_EQ(target.GetValue(), 0.6f);

  animation.SetDuration(100);
  // Applies the new duration while the animation stays enabled. From 0.6 to 1.0 over 100 ms, the
  // tick at 50 ms gives 0.8.
  animation.ApplyDuration();
  animation.SetValue(1.0f);
  TickAt(50.0);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.8f);
}

// A write to the target by someone else becomes the animation's own value and is passed on as one
// event. No move starts, so a later tick finds nothing to do.
TEST_F(ParamAnimation, FollowsChangesOthersMakeToTheTargetWithoutMoving)
{
  CCaptureEventLog log(animation);
  target.SetValue(0.3f);
  EXPECT_EQ(animation.GetValue(), 0.3f);
  EXPECT_EQ(log.Take(), Strings{"value"});
  TickAt(250.0);
  EXPECT_EQ(target.GetValue(), 0.3f);

  // Ends a move early by putting the target on its end value.
  animation.SetValue(1.0f);
  TickAt(50.0);
  target.SetValue(1.0f);
  EXPECT_EQ(animation.GetValue(), 1.0f);
  // A move still running from 0.3 would write 0.3 + 0.7 * 100 / 250 = 0.58 here and pull the
  // target back off its end value.
  TickAt(100.0);
  EXPECT_EQ(target.GetValue(), 1.0f);
}

// The animation reports its release at once but holds the target until the move is over, so the
// steps after the gesture still fall within the target's capture. Repeated captures and releases
// raise no further events.
TEST_F(ParamAnimation, GesturesReachTheTargetWhichIsReleasedOnceTheMoveEnds)
{
  CCaptureEventLog log(animation);
  animation.Capture();
  animation.Capture();
  EXPECT_EQ(log.Take(), Strings{"capture"});
  EXPECT_TRUE(animation.IsCaptured());
  EXPECT_TRUE(target.IsCaptured());

  animation.SetValue(1.0f);
  // Drops the value event so that the next Take shows the release alone.
  log.Take();
  animation.Release();
  EXPECT_EQ(log.Take(), Strings{"release"});
  EXPECT_TRUE(target.IsCaptured());
  TickAt(250.0);
  EXPECT_FALSE(target.IsCaptured());
  animation.Release();
  EXPECT_TRUE(log.events.empty());
}

TEST_F(ParamAnimation, FollowsTheTargetsInfo)
{
  target.GetInfo().SetMax(2.0f);
  EXPECT_EQ(animation.GetInfo().GetMax(), 2.0f);
  // Reaches 2 only if the new maximum arrived in the animation's info; with the old range the goal
  // would be clamped to 1.
  animation.SetValue(2.0f);
  TickAt(250.0);
  EXPECT_EQ(target.GetValue(), 2.0f);
}

TEST_F(ParamAnimation, PauseAndRefreshTimeReachTheLink)
{
  animation.SetRefreshTime(20);
  EXPECT_EQ(animation.GetRefreshTime(), 20);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 20);

  animation.SetPaused(true);
  animation.SetValue(1.0f);
  // The whole duration has elapsed, yet a paused animation writes nothing to the target.
  TickAt(250.0);
  EXPECT_EQ(target.GetValue(), 0.0f);
}

TEST_F(ParamAnimation, DisconnectAndDestructionLeaveTheTargetAlone)
{
  animation.Disconnect();
  CCaptureEventLog log(animation);
  target.SetValue(0.7f);
  target.GetInfo().SetMax(3.0f);
  EXPECT_TRUE(log.events.empty());
  // The info keeps what was copied while connected, so the target's new maximum of 3 does not
  // arrive.
  EXPECT_EQ(animation.GetInfo().GetMax(), 1.0f);
  animation.SetValue(0.2f);
  TickAt(250.0);
  EXPECT_EQ(target.GetValue(), 0.7f);

  {
    // Registers a second tick on the same timers and, on connecting, takes the target's current
    // 0.7. Leaving the scope must undo both the timer and the listeners.
    CCaptureParamAnimation temporary(&timers);
    temporary.Connect(target);
    EXPECT_EQ(temporary.GetValue(), 0.7f);
  }
  // Would reach a destroyed animation if a listener were left.
  target.SetValue(0.1f);
  target.GetInfo().SetUnit("%");
  // The one left belongs to the fixture's animation, which keeps its timer even when disconnected.
  EXPECT_EQ(timers.Count(), 1u);
}

// The write raises a value event although the value reads back as 0. The closing tick has no
// expectation of its own; it must simply run through without a target.
TEST(ParamAnimationAlone, BeforeConnectStoresZeroAndMovesNothing)
{
  CManualTimerProvider timers;
  CCaptureParamAnimation animation(&timers);
  CCaptureEventLog log(animation);
  animation.SetValue(0.5f);
  EXPECT_EQ(animation.GetValue(), 0.0f);
  EXPECT_EQ(log.Take(), Strings{"value"});
  timers.Tick();
}
