// A curve read at an x parameter and a surface read at (x, y), as read-only parameters: values,
// re-published events, the followed info and re-pointed sources.

#include "CaptureTestSupport.h"

#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureValueParam.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/Function.h"

#include <gtest/gtest.h>

using namespace Zentu;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using CaptureTest::CTagRecorder;
using Strings = std::vector<std::string>;

namespace {

// The two slopes differ, so a result tells which curve was read: at 0.5 this one gives 1 and
// Thrice gives 1.5.
float Twice(float x)
{
  return 2.0f * x;
}
float Thrice(float x)
{
  return 3.0f * x;
}
// Tells the operands apart: 10x + y.
float TenXPlusY(float x, float y)
{
  return 10.0f * x + y;
}

// Unsaved function objects over plain functions.
template <class I>
class TUnsaved : public virtual I
{
public:
  char const* GetTypeId() const override { return "TestPlainFunction"; }
  bool Serialize(Serialization::IWriteDataStream&) const override { return false; }
  bool DeSerialize(Serialization::IReadDataStream const&) override { return false; }
};

// The function is part of the type and the object has no state, so a new object is a full clone.
template <float (*F)(float)>
class TCurve : public TUnsaved<Math::IFunction>
{
public:
  float Evaluate(float x) const override { return F(x); }
  Math::IFunction* Clone() const override { return new TCurve; }
};

template <float (*F)(float, float)>
class TSurface : public TUnsaved<Math::IBinaryFunction>
{
public:
  float Evaluate(float x, float y) const override { return F(x, y); }
  Math::IBinaryFunction* Clone() const override { return new TSurface; }
};

using CTwice = TCurve<&Twice>;
using CThrice = TCurve<&Thrice>;
using CTenXPlusY = TSurface<&TenXPlusY>;

// A parameter from -10 to 10.
class CWideParam : public CCaptureParam
{
public:
  explicit CWideParam(float value)
  {
    // The range comes before the value, so that the start value meets the limits -10 and 10 and
    // not the ones the parameter was built with.
    GetInfo().CopyFrom(CParamInfo("x", ParamTypeContinuous, -10.0f, 10.0f, 0.0f));
    SetValue(value);
  }
};

// The value parameter is declared last because it takes pointers to the curve and x: they are
// built before it and outlive it. The constructor's body runs after it is hooked up, so even the
// first reads depend on it following later changes of curve and info.
class CurveValueParam : public ::testing::Test
{
protected:
  CurveValueParam()
  {
    curve.SetValue(CTwice());
    // The maximum of 1 lies below some results, and the default of 0.75 is what the value falls
    // back to without a source.
    curve.GetInfo().GetYInfo().CopyFrom(CParamInfo("Level", ParamTypeContinuous, -1.0f, 1.0f, 0.75f, "dB"));
  }

  CCaptureCurve curve;
  CWideParam x{0.25f};
  CCaptureCurveValueParam value{&curve, &x};
};

} // namespace

TEST_F(CurveValueParam, EvaluatesTheCurveAtXUnclampedAndTakesTheCurvesYInfo)
{
  EXPECT_EQ(value.GetValue(), 0.5f);
  x.SetValue(4.0f);
  // Twice gives 8 at x = 4. The info's range describes the value and does not limit it.
  EXPECT_EQ(value.GetValue(), 8.0f); // beyond the info's maximum
  EXPECT_STREQ(value.GetInfo().GetName(), "Level");
  EXPECT_STREQ(value.GetInfo().GetUnit(), "dB");
  EXPECT_EQ(value.GetInfo().GetMax(), 1.0f);
  EXPECT_FALSE(value.IsCaptured());
}

TEST_F(CurveValueParam, RepublishesValueChangesOfEverySource)
{
  CCaptureEventLog log(value);
  x.SetValue(0.5f);
  EXPECT_EQ(log.Take(), Strings{"value"});
  // The temporary is gone after this statement, yet the curve is still evaluated below, so the
  // curve works on a copy of its own.
  curve.SetValue(CThrice());
  EXPECT_EQ(log.Take(), Strings{"value"});
  EXPECT_EQ(value.GetValue(), 1.5f);
}

TEST_F(CurveValueParam, FollowsTheCurvesInfoAndAnnouncesIt)
{
  Strings log;
  CTagRecorder info(value.GetInfo().GetEventProvider(), log, "info");
  curve.GetInfo().GetYInfo().SetUnit("V");
  EXPECT_STREQ(value.GetInfo().GetUnit(), "V");
  // Only that something was announced is checked, not how often.
  EXPECT_FALSE(log.empty());
  // Changes of the x parameter's info are not followed.
  log.clear();
  x.GetInfo().SetUnit("s");
  EXPECT_TRUE(log.empty());
  EXPECT_STREQ(value.GetInfo().GetUnit(), "V");
}

TEST_F(CurveValueParam, ReportsOneGestureFromTheFirstCaptureToTheLastRelease)
{
  CCaptureEventLog log(value);
  x.Capture();
  curve.Capture();
  EXPECT_EQ(log.Take(), Strings{"capture"});
  // The curve is still captured, so the gesture goes on; only the release that leaves no source
  // captured ends it.
  x.Release();
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(value.IsCaptured());
  curve.Release();
  EXPECT_EQ(log.Take(), Strings{"release"});
  EXPECT_FALSE(value.IsCaptured());
}

TEST_F(CurveValueParam, DisconnectFallsBackToTheLastDefaultAndHearsNothing)
{
  value.Disconnect();
  EXPECT_EQ(value.GetValue(), 0.75f);
  CCaptureEventLog log(value);
  x.SetValue(1.0f);
  curve.SetValue(CThrice());
  x.Capture();
  curve.Capture();
  EXPECT_TRUE(log.events.empty());
  // The default was taken over while connected. After Disconnect the info no longer follows the
  // curve, so 0.25 does not arrive.
  curve.GetInfo().GetYInfo().SetDefault(0.25f);
  EXPECT_EQ(value.GetValue(), 0.75f);

  // Never connected, so it has only the default of its own info, which is 0.
  CCaptureCurveValueParam never(nullptr, nullptr);
  EXPECT_EQ(never.GetValue(), 0.0f);
}

TEST_F(CurveValueParam, AMissingXParamGivesTheDefault)
{
  // Without x there is no point to evaluate the curve at, so the curve's default stands in,
  // although the curve is still set.
  value.SetXParam(nullptr);
  EXPECT_EQ(value.GetValue(), 0.75f);
  CCaptureEventLog log(value);
  x.SetValue(1.0f);
  EXPECT_TRUE(log.events.empty());
}

TEST_F(CurveValueParam, AReplacedCapturedSourceKeepsItsFlagUntilTheNewSourceReleases)
{
  CCaptureEventLog log(value);
  x.Capture();
  CWideParam other(1.0f);
  // Re-pointing sends no value event, as the log below shows, but the next read already uses the
  // new source: twice 1 is 2.
  value.SetXParam(&other);
  EXPECT_EQ(value.GetValue(), 2.0f);
  x.Release();
  EXPECT_TRUE(value.IsCaptured());
  // The capture flag is still set from x, so this capture is not announced again, and the release
  // that follows ends the one gesture.
  other.Capture();
  other.Release();
  EXPECT_FALSE(value.IsCaptured());
  EXPECT_EQ(log.Take(), (Strings{"capture", "release"}));
  // The local parameter dies before the fixture's value does, so it has to be unhooked first.
  value.SetXParam(nullptr);
}

TEST_F(CurveValueParam, DestructionUnhooksFromEverySource)
{
  {
    CCaptureCurveValueParam temporary(&curve, &x);
  }
  // Would run a deleted listener if any were left.
  x.SetValue(2.0f);
  x.Capture();
  curve.Capture();
  curve.SetValue(CThrice());
  curve.GetInfo().GetYInfo().SetUnit("V");
  // The fixture's own value uses the same sources and must still follow them: three times 2 is 6.
  EXPECT_EQ(value.GetValue(), 6.0f);
}

namespace {

// As with the curve, the sources are declared before the value that points to them.
class SurfaceValueParam : public ::testing::Test
{
protected:
  SurfaceValueParam()
  {
    surface.SetValue(CTenXPlusY());
    surface.GetInfo().GetZInfo().CopyFrom(CParamInfo("Height", ParamTypeContinuous, 0.0f, 5.0f, 2.0f, "m"));
  }

  CCaptureSurface surface;
  CWideParam x{0.5f};
  CWideParam y{3.0f};
  CCaptureSurfaceValueParam value{&surface, &x, &y};
};

} // namespace

TEST_F(SurfaceValueParam, EvaluatesXFirstAndYSecondAndTakesTheZInfo)
{
  // 10 times 0.5 plus 3 is 8; with the operands swapped it would be 30.5.
  EXPECT_EQ(value.GetValue(), 8.0f);
  EXPECT_STREQ(value.GetInfo().GetName(), "Height");
  surface.GetInfo().GetZInfo().SetUnit("km");
  EXPECT_STREQ(value.GetInfo().GetUnit(), "km");
}

TEST_F(SurfaceValueParam, RepublishesAllThreeSourcesAndTheirGestures)
{
  CCaptureEventLog log(value);
  x.SetValue(1.0f);
  y.SetValue(1.0f);
  // Setting an equal surface again still counts as a change, which gives the third event.
  surface.SetValue(CTenXPlusY());
  EXPECT_EQ(log.Take(), (Strings{"value", "value", "value"}));
  EXPECT_EQ(value.GetValue(), 11.0f);

  y.Capture();
  surface.Capture();
  x.Capture();
  // The first source to be captured lets go first. The gesture lasts until the surface, the last
  // one held, is released.
  y.Release();
  x.Release();
  EXPECT_EQ(log.Take(), Strings{"capture"});
  surface.Release();
  EXPECT_EQ(log.Take(), Strings{"release"});
}

TEST_F(SurfaceValueParam, OneParameterOnBothAxesStaysHeardWhenOneAxisMovesOn)
{
  // Now y feeds both axes: 10 times 3 plus 3 is 33.
  value.SetXParam(&y);
  EXPECT_EQ(value.GetValue(), 33.0f);
  // Unhooking y from the x axis must leave its hook for the y axis in place. The write of 4 below
  // gives exactly one event and 10 times 0.5 plus 4, which is 9.
  value.SetXParam(&x);
  CCaptureEventLog log(value);
  y.SetValue(4.0f);
  EXPECT_EQ(log.Take(), Strings{"value"});
  EXPECT_EQ(value.GetValue(), 9.0f);
}

TEST_F(SurfaceValueParam, DisconnectLeavesTheDefault)
{
  value.Disconnect();
  // The default comes from the surface's z info, taken over before the sources were dropped.
  EXPECT_EQ(value.GetValue(), 2.0f);
  CCaptureEventLog log(value);
  x.SetValue(2.0f);
  y.SetValue(2.0f);
  surface.SetValue(CTenXPlusY());
  EXPECT_TRUE(log.events.empty());
}
