// Histories of a parameter (a curve of time) and of a curve (a surface of time and x), sampled
// tick by tick with time stamps set by the test.

#include "CaptureTestSupport.h"

#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"
#include "Zentu/DataModel/Objects/SurfaceFromCurveOverTime.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/SweptValues.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace Zentu;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using CaptureTest::CManualTimerProvider;
using Strings = std::vector<std::string>;

namespace {

// The objects with a clock the test sets before each tick.
template <class Base>
class TTimed : public Base
{
public:
  using Base::Base;
  // Time in seconds, read by the object during a tick; it moves only when a test sets it.
  float now = 0.0f;

protected:
  float GetSampleTime() const override { return now; }
};

using CTimedCurve = TTimed<CCurveFromParamOverTime>;
using CTimedSurface = TTimed<CCaptureSurfaceFromCurveOverTime>;

// Casting to a reference makes a history of another type throw std::bad_cast, so the test fails at
// that point instead of reading through a null pointer.
int CapacityOf(Math::IFunction const& history)
{
  return dynamic_cast<Math::CSweptValues const&>(history).GetCapacity();
}

int CapacityOf(Math::IBinaryFunction const& history)
{
  return dynamic_cast<Math::CSweptCurvesFunction const&>(history).GetCapacity();
}

// A parameter from -1 to 1 with default 0.5, named "Gain" in dB.
struct SGainParam
{
  SGainParam() { param.GetInfo().CopyFrom(CParamInfo("Gain", ParamTypeContinuous, -1.0f, 1.0f, 0.5f, "dB")); }
  CCaptureParam param;
};

class CurveFromParamOverTime : public ::testing::Test
{
protected:
  // Both the parameter and the clock have to be set before the tick, because the sample and its
  // time stamp are taken during it.
  void TickAt(float time, float value)
  {
    gain.param.SetValue(value);
    curve.now = time;
    timers.Tick();
  }
  // The argument is in seconds relative to the newest sample: 0 is the newest and -0.5 is half a
  // second before it.
  float Read(float x) const { return curve.GetValue().Evaluate(x); }

  CManualTimerProvider timers;
  SGainParam gain;
  // Declared after the timers and the parameter it points to, so it is destroyed first and can
  // still remove its timer.
  CTimedCurve curve{&gain.param, &timers};
};

} // namespace

TEST_F(CurveFromParamOverTime, StartsWithTenSecondsAtFiftyMillisecondsAndATimeAxis)
{
  EXPECT_EQ(curve.GetRefreshTime(), 50);
  EXPECT_EQ(curve.GetDuration(), 10000);
  // 10000 ms at 50 ms per sample need 200 places, and the ring is rounded up to the next power of
  // two, 256.
  EXPECT_EQ(CapacityOf(curve.GetValue()), 256);
  ASSERT_EQ(timers.Count(), 1u);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 50);

  IConstParamInfo const& x = curve.GetInfo().GetXInfo();
  EXPECT_STREQ(x.GetName(), "time");
  EXPECT_STREQ(x.GetUnit(), "s");
  EXPECT_EQ(x.GetType(), ParamTypeContinuous);
  EXPECT_FLOAT_EQ(x.GetMin(), -10.0f);
  EXPECT_EQ(x.GetMax(), 0.0f);
  EXPECT_EQ(x.GetDefault(), 0.0f);

  IConstParamInfo const& y = curve.GetInfo().GetYInfo();
  EXPECT_STREQ(y.GetName(), "Gain");
  EXPECT_STREQ(y.GetUnit(), "dB");
  EXPECT_EQ(y.GetMin(), -1.0f);
  EXPECT_EQ(y.GetMax(), 1.0f);

  EXPECT_FALSE(curve.IsCaptured());
  EXPECT_FALSE(curve.IsPaused());
  // Nothing recorded yet: the parameter's default everywhere.
  EXPECT_EQ(Read(0.0f), 0.5f);
  EXPECT_EQ(Read(-1.0f), 0.5f);
}

TEST_F(CurveFromParamOverTime, RecordsOneSamplePerTickAndReadsBackInTime)
{
  CCaptureEventLog log(curve);
  TickAt(1.0f, 0.25f);
  TickAt(1.5f, -0.75f);
  TickAt(2.0f, 1.0f);
  EXPECT_EQ(log.Take(), (Strings{"value", "value", "value"}));

  // Samples lie at 1, 1.5 and 2, so the newest is at 0. Later times hold its value. Between
  // samples the reading is a straight line: at -0.25 it is halfway from -0.75 to 1, which is
  // 0.125, and at -0.75 halfway from 0.25 to -0.75, which is -0.25.
  EXPECT_EQ(Read(0.0f), 1.0f);
  EXPECT_EQ(Read(3.0f), 1.0f);
  EXPECT_EQ(Read(-0.5f), -0.75f);
  EXPECT_EQ(Read(-0.25f), 0.125f);
  EXPECT_EQ(Read(-0.75f), -0.25f);
  // At or before the oldest sample: the default.
  EXPECT_EQ(Read(-1.0f), 0.5f);
  EXPECT_EQ(Read(-5.0f), 0.5f);
}

TEST_F(CurveFromParamOverTime, KeepsOnlyTheNewestSamplesOnceTheRingIsFull)
{
  curve.SetDuration(100); // 2 samples at 50 ms
  EXPECT_EQ(CapacityOf(curve.GetValue()), 2);
  TickAt(1.0f, 0.1f);
  TickAt(2.0f, 0.2f);
  // The third sample pushes out the 0.1. What remains is 0.2 at -1 and 0.3 at 0, so halfway gives
  // 0.25, and -1 is now the oldest time, where the default 0.5 is read.
  TickAt(3.0f, 0.3f);
  EXPECT_FLOAT_EQ(Read(-0.5f), 0.25f);
  EXPECT_EQ(Read(-1.0f), 0.5f);
}

TEST_F(CurveFromParamOverTime, TwoTicksAtOneTimeRecordOneSampleButNotifyTwice)
{
  CCaptureEventLog log(curve);
  TickAt(1.0f, 0.25f);
  // A second tick at the same time neither adds a point nor replaces the first, so 0.25 stays, but
  // listeners are still told.
  TickAt(1.0f, 0.75f);
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
  EXPECT_EQ(Read(0.0f), 0.25f);
  EXPECT_EQ(dynamic_cast<Math::CSweptValues const&>(curve.GetValue()).GetPointsCount(), 1);
}

TEST_F(CurveFromParamOverTime, PausedTicksRecordAndAnnounceNothing)
{
  TickAt(1.0f, 0.25f);
  curve.SetPaused(true);
  EXPECT_TRUE(curve.IsPaused());
  CCaptureEventLog log(curve);
  TickAt(2.0f, 0.75f);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(Read(0.0f), 0.25f);

  curve.SetPaused(false);
  // The ring now holds 0.25 at time 1 and 0.75 at time 3, with nothing in between. Reading 0.5 s
  // back gives 0.75 - 0.5 * 0.25 = 0.625, and 1.5 s back gives 0.375.
  TickAt(3.0f, 0.75f);
  EXPECT_EQ(log.Take(), Strings{"value"});
  // Straight across the pause.
  EXPECT_EQ(Read(-0.5f), 0.625f);
  EXPECT_EQ(Read(-2.0f), 0.5f);
  EXPECT_EQ(Read(-1.5f), 0.375f);
}

TEST_F(CurveFromParamOverTime, DisconnectKeepsTheSamplesAndStopsTheTicks)
{
  TickAt(1.0f, 0.25f);
  TickAt(2.0f, 0.75f);
  CCaptureEventLog log(curve);
  curve.Disconnect();
  TickAt(3.0f, -1.0f);
  EXPECT_TRUE(log.events.empty());
  EXPECT_EQ(Read(0.0f), 0.75f);
  EXPECT_EQ(Read(-0.5f), 0.5f);
  // Without a parameter the fallback value becomes 0, while the recorded samples stay: halfway
  // between 0.25 and 0.75 still reads 0.5.
  EXPECT_EQ(Read(-1.0f), 0.0f);

  // Reconnecting brings the parameter's default back and the ticks resume.
  curve.SetParam(gain.param);
  EXPECT_EQ(Read(-1.0f), 0.5f);
  TickAt(3.0f, -1.0f);
  EXPECT_EQ(Read(0.0f), -1.0f);
}

TEST_F(CurveFromParamOverTime, DurationAndPeriodSizeTheHistoryAndClearIt)
{
  struct SCase
  {
    int durationMs;
    int refreshMs;
    int capacity;
    int duration;
    int refresh;
  };
  // The number of samples is the duration divided by the period, rounded up to a power of two:
  // 5000 / 50 = 100 becomes 128. A duration of 0 keeps one sample, a single period keeps two, and
  // the ring is capped at 1 << 20. Periods below 1 ms become 1, and negative durations become 0.
  SCase const cases[] = {
      {5000, 50, 128, 5000, 50},
      {10000, 50, 256, 10000, 50},
      {0, 50, 1, 0, 50},
      {10000, 0, 16384, 10000, 1},
      {10000, -20, 16384, 10000, 1},
      {1000, 1000, 2, 1000, 1000},
      {-300, 50, 1, 0, 50},
      {2000000000, 1, 1 << 20, 2000000000, 1},
  };
  for (SCase const& c : cases)
  {
    SCOPED_TRACE(c.durationMs);
    // Records a sample first, so that the point count of 0 below shows that the new settings
    // cleared the history. The clock moves forward on each round because the same curve is used
    // for all cases.
    TickAt(curve.now + 1.0f, 0.25f);
    curve.SetRefreshTime(c.refreshMs);
    curve.SetDuration(c.durationMs);
    EXPECT_EQ(CapacityOf(curve.GetValue()), c.capacity);
    EXPECT_EQ(curve.GetDuration(), c.duration);
    EXPECT_EQ(curve.GetRefreshTime(), c.refresh);
    EXPECT_EQ(timers.PeriodOf(timers.Only()), c.refresh);
    EXPECT_EQ(dynamic_cast<Math::CSweptValues const&>(curve.GetValue()).GetPointsCount(), 0);
    // The axis is in seconds and runs backwards from 0, so 5000 ms gives a minimum of -5.
    EXPECT_FLOAT_EQ(curve.GetInfo().GetXInfo().GetMin(), static_cast<float>(c.duration) * -0.001f);
  }
  // Changing the period several times must leave one timer registered, not one for each change.
  EXPECT_EQ(timers.Count(), 1u);
}

TEST_F(CurveFromParamOverTime, ARefreshTimeAloneResizesForTheStoredDuration)
{
  TickAt(1.0f, 0.25f);
  // The period is raised to 1 ms, and the unchanged duration of 10000 ms now needs 10000 places,
  // rounded up to 16384. The earlier sample is dropped, so the default is read.
  curve.SetRefreshTime(0);
  EXPECT_EQ(curve.GetRefreshTime(), 1);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 1);
  EXPECT_EQ(CapacityOf(curve.GetValue()), 16384);
  EXPECT_EQ(Read(0.0f), 0.5f);
}

TEST_F(CurveFromParamOverTime, AOneSampleHistoryAnswersOnlyAtTheNewestTime)
{
  // A duration of 0 leaves room for one sample. It answers for time 0 and later, and even a
  // millisecond earlier gives the default.
  curve.SetDuration(0);
  TickAt(1.0f, 0.25f);
  TickAt(2.0f, 0.75f);
  EXPECT_EQ(Read(0.0f), 0.75f);
  EXPECT_EQ(Read(0.5f), 0.75f);
  EXPECT_EQ(Read(-0.001f), 0.5f);
}

TEST(CurveFromParamOverTimeLife, ANullSourceRecordsNothingAndDestructionRemovesTheTimer)
{
  CManualTimerProvider timers;
  {
    // The timer is registered even without a parameter. Its ticks record and announce nothing, and
    // with no parameter to supply a default the curve reads 0.
    CTimedCurve curve(nullptr, &timers);
    CCaptureEventLog log(curve);
    curve.now = 1.0f;
    timers.Tick();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(curve.GetValue().Evaluate(0.0f), 0.0f);
    EXPECT_EQ(timers.Count(), 1u);
  }
  EXPECT_EQ(timers.Count(), 0u);
}

TEST(CurveFromParamOverTimeLife, TheRealClockStampsTheSamples)
{
  CManualTimerProvider timers;
  SGainParam gain;
  CCurveFromParamOverTime curve(&gain.param, &timers);
  using Clock = std::chrono::steady_clock;
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  gain.param.SetValue(-1.0f);
  Clock::time_point const firstBefore = Clock::now();
  timers.Tick();
  Clock::time_point const firstAfter = Clock::now();
  // The pause puts a clear gap between the two stamps, so the line between the samples can be
  // checked despite the uncertainty about when each was taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  gain.param.SetValue(1.0f);
  Clock::time_point const secondBefore = Clock::now();
  timers.Tick();
  Clock::time_point const secondAfter = Clock::now();

  // The stamps lie between what the test saw around each tick.
  double const shortest = seconds(secondBefore - firstAfter);
  double const longest = seconds(secondAfter - firstBefore);
  Math::IFunction const& history = curve.GetValue();
  EXPECT_EQ(history.Evaluate(0.0f), 1.0f);
  // Halfway back through the shortest gap the line from -1 to 1 has fallen to at most 1 - shortest / longest.
  float const half = history.Evaluate(float(-shortest / 2.0));
  // The true gap g lies between shortest and longest, and the reading is 1 - shortest / g. It is
  // therefore at least 0 and at most 1 - shortest / longest; for gaps of 0.2 and 0.25 that means 0
  // to 0.2. The small margin absorbs rounding.
  EXPECT_GE(half, -1e-3f);
  EXPECT_LE(half, float(1.0 - shortest / longest) + 1e-3f);
  // Before the first sample: the default.
  EXPECT_EQ(history.Evaluate(float(-longest - 0.01)), 0.5f);
}

namespace {

using CScaled = Math::TFunction<&Math::FunctionsLibrary::Identity>;

class SurfaceFromCurveOverTime : public ::testing::Test
{
protected:
  SurfaceFromCurveOverTime()
  {
    CParamInfo const x("Frequency", ParamTypeContinuous, 0.0f, 10.0f, 1.0f, "Hz");
    CParamInfo const y("Level", ParamTypeContinuous, -60.0f, 0.0f, -6.0f, "dB");
    source.GetInfo().CopyFrom(CCurveInfo("Spectrum", x, y));
    // Created after the curve's info is filled, so that it starts with those axes and the default
    // -6. The pointer lets a test destroy it early, and as the last member it goes before the
    // source and the timers.
    surface.reset(new CTimedSurface(&source, &timers));
  }
  void TickAt(float time, float level)
  {
    // A constant curve makes the reading independent of x. The temporary is gone before the tick,
    // so the source cannot merely refer to it.
    source.SetValue(Math::CConstantFunction(level));
    surface->now = time;
    timers.Tick();
  }
  float Read(float t, float x) const { return surface->GetValue().Evaluate(t, x); }

  CManualTimerProvider timers;
  CCaptureCurve source;
  std::unique_ptr<CTimedSurface> surface;
};

} // namespace

TEST_F(SurfaceFromCurveOverTime, StartsWithTenSecondsAtAHundredMillisecondsAndTheCurvesAxes)
{
  EXPECT_EQ(surface->GetRefreshTime(), 100);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 100);
  EXPECT_EQ(CapacityOf(surface->GetValue()), 128);
  IConstSurfaceInfo const& info = surface->GetInfo();
  // Time takes the surface's x axis, which moves the curve's x to y and its y to z.
  EXPECT_STREQ(info.GetXInfo().GetName(), "time");
  EXPECT_FLOAT_EQ(info.GetXInfo().GetMin(), -10.0f);
  EXPECT_STREQ(info.GetYInfo().GetName(), "Frequency");
  EXPECT_STREQ(info.GetZInfo().GetName(), "Level");
  EXPECT_STREQ(info.GetZInfo().GetUnit(), "dB");
  EXPECT_EQ(Read(0.0f, 3.0f), -6.0f);
  EXPECT_FALSE(surface->IsCaptured());
}

TEST_F(SurfaceFromCurveOverTime, RecordsAClonePerTickAndInterpolatesBetweenCurves)
{
  CCaptureEventLog log(*surface);
  source.SetValue(CScaled());
  surface->now = 1.0f;
  timers.Tick();
  TickAt(2.0f, -10.0f);
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
  // The source moves on; the recorded curves do not.
  source.SetValue(Math::CConstantFunction(-50.0f));

  EXPECT_EQ(Read(0.0f, 4.0f), -10.0f);
  // The curve recorded at time 1 returns x itself and the one at time 2 returns -10. Halfway
  // between them x = 4 gives (4 - 10) / 2 = -3, and x = 2 gives -4. At -1, the oldest time, the
  // default -6 is read.
  EXPECT_EQ(Read(-0.5f, 4.0f), -3.0f);
  EXPECT_EQ(Read(-0.5f, 2.0f), -4.0f);
  EXPECT_EQ(Read(-1.0f, 2.0f), -6.0f);
}

TEST_F(SurfaceFromCurveOverTime, DurationDisconnectAndNewCurvesNotify)
{
  TickAt(1.0f, -10.0f);
  TickAt(2.0f, -20.0f);
  CCaptureEventLog log(*surface);

  // Unlike the curve of a parameter, the surface announces its disconnection. The recorded curves
  // stay, while times before them now read 0.
  surface->Disconnect();
  EXPECT_EQ(log.Take(), Strings{"value"});
  EXPECT_EQ(Read(0.0f, 1.0f), -20.0f);
  EXPECT_EQ(Read(-2.0f, 1.0f), 0.0f);
  TickAt(3.0f, -30.0f);
  EXPECT_TRUE(log.events.empty());

  surface->SetCurve(source);
  EXPECT_EQ(log.Take(), Strings{"value"});
  EXPECT_EQ(Read(-2.0f, 1.0f), -6.0f);

  // 5000 ms at 100 ms need 50 places, rounded up to 64. The resize clears the history, so even the
  // newest time reads the default -6.
  surface->SetDuration(5000);
  EXPECT_EQ(log.Take(), Strings{"value"});
  EXPECT_EQ(CapacityOf(surface->GetValue()), 64);
  EXPECT_EQ(Read(0.0f, 1.0f), -6.0f);

  surface->SetPaused(true);
  TickAt(4.0f, -30.0f);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(SurfaceFromCurveOverTime, DestructionRemovesTheTimer)
{
  surface.reset();
  EXPECT_EQ(timers.Count(), 0u);
}
