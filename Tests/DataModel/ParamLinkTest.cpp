// Parameter links: response curves, normalised ranges, reversal, differences, triggers,
// multi-links with mux functions and trigger windows, and timed moves driven tick by tick.

#include "CaptureTestSupport.h"
#include "LinkTestSupport.h"

#include "Zentu/Containers/Iterator.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/DataModel/Objects/ParamMuxFunctions.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/Math/ResponseCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace Zentu::DataModel::Objects;
using CaptureTest::CManualTimerProvider;
using LinkTest::CClockedParamTimeLink;
using LinkTest::CCounter;
using LinkTest::CRangedParam;

// ---- one-to-one ------------------------------------------------------------------------

struct MapCase
{
  // Also used as the test's name suffix, so it must be unique in the table and a valid GoogleTest
  // name, without spaces or punctuation.
  char const* name;
  int curve;
  bool normalized;
  bool reversed;
  float sourceMin, sourceMax, targetMin, targetMax;
  float x;
  // The mapped value before the target clamps it, so it may lie outside the target range.
  float expected;
};

class ParamLinkMapping : public ::testing::TestWithParam<MapCase>
{
};

// MapValue is checked against the raw result and the target against the clamped one. In the
// TargetClamps case the mapping yields 5 while the target, ranging from 0 to 1, holds 1.
TEST_P(ParamLinkMapping, WritesTheMappedValue)
{
  MapCase const& c = GetParam();
  CRangedParam source(c.sourceMin, c.sourceMax, c.sourceMin);
  CRangedParam target(c.targetMin, c.targetMax, c.targetMin);
  CCaptureParamLink link(&source);
  link.SetTarget(&target);
  link.SetResponseCurve(c.curve);
  link.SetNormalized(c.normalized);
  link.SetReversed(c.reversed);
  link.SetEnabled(true);

  EXPECT_FLOAT_EQ(link.MapValue(c.x), c.expected);
  source.SetValue(c.x);
  float const clamped = std::fmin(std::fmax(c.expected, c.targetMin), c.targetMax);
  EXPECT_FLOAT_EQ(target.GetValue(), clamped);
}

// Reversal comes after the curve: 5 of 0 to 10 is 0.5, squared 0.25, reversed 0.75, so 75;
// reversing first would give 25. Without normalisation the curve works on the raw value, 3 to 9,
// and reversal mirrors in the target range, 2 + 8 - 3 = 7.
MapCase const kMapCases[] = {
    {"CopiesTheValue", kCurveLinear, false, false, 0, 10, 0, 10, 4, 4},
    {"TargetClamps", kCurveLinear, false, false, 0, 10, 0, 1, 5, 5},
    {"ReversedMirrorsInTheTargetRange", kCurveLinear, false, true, 0, 10, 2, 8, 3, 7},
    {"NormalizedBetweenRanges", kCurveLinear, true, false, 0, 10, -1, 1, 5, 0},
    {"NormalizedReversed", kCurveLinear, true, true, 0, 10, -1, 1, 2.5f, 0.5f},
    {"ThroughTheSquareCurve", kCurveSquare, true, false, 0, 10, 0, 100, 5, 25},
    {"ThroughTheSquareCurveReversed", kCurveSquare, true, true, 0, 10, 0, 100, 5, 75},
    {"SquareCurveNotNormalized", kCurveSquare, false, false, 0, 10, 0, 100, 3, 9},
};

INSTANTIATE_TEST_SUITE_P(Cases, ParamLinkMapping, ::testing::ValuesIn(kMapCases),
                         [](::testing::TestParamInfo<MapCase> const& info) { return std::string(info.param.name); });

// A source range of zero width cannot give a position by division. The distance from the minimum
// serves as the position instead: 2.5 - 2 = 0.5, which is 5 of 0 to 10.
TEST(ParamLink, EmptySourceRangeUsesTheOffsetInsteadOfDividing)
{
  CRangedParam source(2.0f, 2.0f, 2.0f);
  CRangedParam target(0.0f, 10.0f);
  CCaptureParamLink link(&source);
  link.SetTarget(&target);
  link.SetNormalized(true);
  EXPECT_FLOAT_EQ(link.MapValue(2.5f), 5.0f);
  EXPECT_FLOAT_EQ(link.MapValue(2.0f), 0.0f);
}

TEST(ParamLink, OwnedResponseFunctionIsApplied)
{
  CRangedParam source(0.0f, 10.0f, 2.0f);
  CRangedParam target(0.0f, 10.0f);
  CCaptureParamLink link(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  // A clone is handed over and not deleted here; the library's shared identity object is not
  // itself passed in.
  link.SetResponseFunction(Zentu::Math::FunctionsLibrary::GetIdentityFunction()->Clone());
  EXPECT_FLOAT_EQ(target.GetValue(), 2.0f);
  link.SetResponseFunction(nullptr);
  // Compared by address: null puts the link back on the library's shared function, so a response
  // function is always available.
  EXPECT_EQ(&link.GetResponseFunction(), Zentu::Math::FunctionsLibrary::GetIdentityFunction());
}

// The change of the curve's result is added to whatever the target holds at that moment. After the
// target is set to 10 by hand, the source going from 3 to 2 gives 10 + 4 - 9 = 5.
TEST(ParamLink, DiffModeAddsSourceMovesToTheTarget)
{
  CRangedParam source(0.0f, 10.0f, 2.0f);
  CRangedParam target(0.0f, 100.0f, 50.0f);
  CCaptureParamLink link(&source);
  link.SetDiffMode(true);
  link.SetResponseCurve(kCurveSquare);
  link.SetTarget(&target);
  link.SetEnabled(true);
  EXPECT_EQ(target.GetValue(), 50.0f) << "enabling does not move the target";

  source.SetValue(3.0f);
  EXPECT_FLOAT_EQ(target.GetValue(), 55.0f) << "50 + 3^2 - 2^2";
  target.SetValue(10.0f);
  source.SetValue(2.0f);
  EXPECT_FLOAT_EQ(target.GetValue(), 5.0f);

  // Ends the offset at once: the source is at 2, so the target becomes 2 squared.
  link.SetDiffMode(false);
  EXPECT_FLOAT_EQ(target.GetValue(), 4.0f) << "leaving diff mode writes the mapped value";
}

// Enabling the link and changing its curve or direction write nothing in this mode. The target
// keeps its 50 until the source changes, and then gets the mapped 3 squared.
TEST(ParamLink, TriggerOnModifyWaitsForTheSource)
{
  CRangedParam source(0.0f, 10.0f, 2.0f);
  CRangedParam target(0.0f, 100.0f, 50.0f);
  CCaptureParamLink link(&source);
  link.SetTriggerOnModify(true);
  link.SetTarget(&target);
  link.SetEnabled(true);
  link.SetResponseCurve(kCurveSquare);
  link.SetReversed(true);
  link.SetReversed(false);
  EXPECT_EQ(target.GetValue(), 50.0f);

  source.SetValue(3.0f);
  EXPECT_FLOAT_EQ(target.GetValue(), 9.0f);
  link.SetNormalized(true);
  EXPECT_FLOAT_EQ(target.GetValue(), 9.0f);
}

// Connecting a target to a disabled link does not write, but changing a mapping property does,
// even when the link is disabled or paused. Code that sets up a link must expect the target to
// move.
TEST(ParamLink, PropertyChangesRewriteEvenADisabledOrPausedLink)
{
  CRangedParam source(0.0f, 10.0f, 5.0f);
  CRangedParam target(0.0f, 10.0f, 1.0f);
  CCaptureParamLink link(&source);
  link.SetTarget(&target);
  EXPECT_EQ(target.GetValue(), 1.0f);

  link.SetReversed(true);
  EXPECT_FLOAT_EQ(target.GetValue(), 5.0f);
  link.SetResponseCurve(kCurveSquare);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.0f) << "10 - 25 clamps to 0";

  link.SetEnabled(true);
  link.SetPaused(true);
  link.SetNormalized(true);
  EXPECT_FLOAT_EQ(target.GetValue(), 7.5f) << "10 * (1 - 0.5^2)";
}

// Works without a source or target. The repeated true is no change, so three calls raise two
// events.
TEST(ParamLink, ReverseEventsFollowTheFlag)
{
  CCaptureParamLink link;
  CCounter reverseEvents(link.GetReverseEvents());
  link.SetReversed(true);
  link.SetReversed(true);
  link.SetReversed(false);
  EXPECT_EQ(reverseEvents.count, 2);
  EXPECT_FALSE(link.IsReversed());
}

// ---- many-to-many --------------------------------------------------------------------

// Feeds a list of floats to a mux function.
class CFloatsIterator : public IConstFloatValueIterator
{
public:
  // Wraps the floats once, up front, since Get hands out pointers to value objects. The list does
  // not change afterwards, so those pointers stay valid as long as the iterator.
  explicit CFloatsIterator(std::vector<float> const& values)
  {
    for (float v : values)
      m_values.emplace_back(v);
  }
  bool IsDone() const override { return m_index >= m_values.size(); }
  void Stop() override { m_index = m_values.size(); }
  void First() override { m_index = 0; }
  void Next() override { ++m_index; }
  // Valid only while IsDone is false; there is no bounds check.
  Zentu::Core::TIConstValue<float> const* Get() const override { return &m_values[m_index]; }

private:
  std::vector<Zentu::Core::TValue<float>> m_values;
  std::size_t m_index = 0;
};

struct MuxCase
{
  char const* keyword;
  std::vector<float> values;
  float expected;
};

// Comparisons run between neighbours, not against the first value: 3, 1, 2 fails ">=" because of 1
// and 2, although 3 is above both. A single value satisfies "<", and an empty list gives 0 for max
// and mean.
TEST(ParamMuxFunctions, KeywordsSelectTheDocumentedResults)
{
  MuxCase const cases[] = {
      {"max", {0.2f, 0.9f, 0.5f}, 0.9f},
      {"min", {0.2f, 0.9f, 0.5f}, 0.2f},
      {"mean", {0.2f, 0.4f, 0.9f}, 0.5f},
      {"-max", {0.2f, 0.9f}, -0.9f},
      {"-min", {0.2f, 0.9f}, -0.2f},
      {"-mean", {1.0f, 2.0f}, -1.5f},
      {"<", {1, 2, 3}, 1},
      {"<", {1, 2, 2}, 0},
      {"<=", {1, 2, 2}, 1},
      {"<=", {1, 3, 2}, 0},
      {">", {3, 2, 1}, 1},
      {">", {3, 3, 1}, 0},
      {">=", {3, 3, 1}, 1},
      {">=", {3, 1, 2}, 0},
      {"=", {2, 2, 2}, 1},
      {"=", {2, 2, 1}, 0},
      {"<", {5}, 1},
      {"max", {}, 0},
      {"mean", {}, 0},
  };
  for (MuxCase const& c : cases)
  {
    ParamMuxFunction function = ParamMux::Find(c.keyword);
    // Stops the test here when a keyword is unknown, because the pointer is called just below.
    ASSERT_NE(function, nullptr) << c.keyword;
    CFloatsIterator values(c.values);
    EXPECT_FLOAT_EQ(function(values), c.expected) << c.keyword << " over " << c.values.size() << " values";
  }
  // An unknown or null keyword gives a null function, which the caller has to check before
  // calling.
  EXPECT_EQ(ParamMux::Find("median"), nullptr);
  EXPECT_EQ(ParamMux::Find(nullptr), nullptr);
}

struct MultipleParamLink : ::testing::Test
{
  CRangedParam low{0.0f, 1.0f, 0.2f};
  CRangedParam high{0.0f, 1.0f, 0.7f};
  CRangedParam out1{0.0f, 1.0f, 0.0f};
  CRangedParam out2{0.0f, 1.0f, 0.0f};
  // Declared after the parameters so that it is destroyed before them.
  CMultipleCaptureParamLink link;

  // Leaves the link disabled, so a test can finish its settings before the first write.
  void Connect()
  {
    link.AddSource(&low);
    link.AddSource(&high);
    link.AddTarget(&out1);
    link.AddTarget(&out2);
  }
};

// The combined value is computed from both sources and then written to both targets: min(0.2, 0.7)
// is 0.2, and reversing turns it into 1 - 0.2 = 0.8.
TEST_F(MultipleParamLink, MinOfTheSourcesReachesEveryTargetAndReverses)
{
  Connect();
  link.SetMuxFunction(ParamMux::Find("min"));
  link.SetEnabled(true);
  EXPECT_FLOAT_EQ(out1.GetValue(), 0.2f);
  EXPECT_FLOAT_EQ(out2.GetValue(), 0.2f);

  CCounter reverseEvents(link.GetReverseEvents());
  link.SetReversed(true);
  EXPECT_FLOAT_EQ(out1.GetValue(), 0.8f);
  EXPECT_FLOAT_EQ(out2.GetValue(), 0.8f);
  EXPECT_EQ(reverseEvents.count, 1);
}

// Sources are turned into positions before they are combined, so ranges of different size can be
// compared. No mux function is set, and the default acts as the maximum: 8 of 10 is 0.8, which is
// -100 + 0.8 * 200 = 60.
TEST_F(MultipleParamLink, NormalizedCombinesPositionsAndScalesToEachTarget)
{
  CRangedParam wide(0.0f, 10.0f, 5.0f);
  CRangedParam big(-100.0f, 100.0f, 0.0f);
  link.AddSource(&wide);
  link.AddSource(&low);
  link.AddTarget(&big);
  link.SetNormalized(true);
  link.SetEnabled(true);
  EXPECT_FLOAT_EQ(big.GetValue(), 0.0f) << "max(0.5, 0.2) = 0.5 of [-100, 100]";
  wide.SetValue(8.0f);
  EXPECT_FLOAT_EQ(big.GetValue(), 60.0f);
  link.SetReversed(true);
  EXPECT_FLOAT_EQ(big.GetValue(), -60.0f);
  // The two local parameters are destroyed before the fixture's link, so it must drop them first.
  link.Disconnect();
}

TEST_F(MultipleParamLink, TriggerWindowFiltersSourceChanges)
{
  Connect();
  link.SetTriggerMinimum(0.5f);
  link.SetTriggerMaximum(1.0f);
  link.SetEnabled(true);
  // The targets are moved by hand to two different values, neither of which the link would write
  // for the next change. That makes an unwanted write visible in both.
  out1.SetValue(0.1f);
  out2.SetValue(0.6f);

  high.SetValue(0.3f);
  EXPECT_FLOAT_EQ(out1.GetValue(), 0.1f) << "a change to 0.3 is outside the window";
  EXPECT_FLOAT_EQ(out2.GetValue(), 0.6f);

  // Lies inside the window of 0.5 to 1, so the maximum of 0.2 and 0.9 goes to both targets.
  high.SetValue(0.9f);
  EXPECT_FLOAT_EQ(out1.GetValue(), 0.9f);
  EXPECT_FLOAT_EQ(out2.GetValue(), 0.9f);

  // A sourceless update writes only the targets outside the window.
  out1.SetValue(0.1f);
  out2.SetValue(0.6f);
  link.SetReversed(true);
  EXPECT_FLOAT_EQ(out1.GetValue(), 1.0f - 0.9f);
  EXPECT_FLOAT_EQ(out2.GetValue(), 0.6f);
}

// Unlike the one-to-one link, this one does not write on a property change while disabled. The
// settings are kept and take effect on enabling: the mean of 0.2 and 0.7 is 0.45, reversed 0.55.
TEST_F(MultipleParamLink, DisabledLinkIgnoresPropertyChanges)
{
  Connect();
  link.SetMuxFunction(&ParamMux::Mean);
  link.SetReversed(true);
  link.SetNormalized(true);
  EXPECT_EQ(out1.GetValue(), 0.0f);
  link.SetEnabled(true);
  EXPECT_FLOAT_EQ(out1.GetValue(), 1.0f - 0.45f);
}

// A null function is accepted and means that there is no combined value, so neither enabling nor a
// source change writes to the targets.
TEST_F(MultipleParamLink, NoMuxFunctionLeavesTargetsAlone)
{
  Connect();
  link.SetMuxFunction(nullptr);
  link.SetEnabled(true);
  high.SetValue(0.9f);
  EXPECT_EQ(out1.GetValue(), 0.0f);
}

// ---- animated ------------------------------------------------------------------------

struct ParamTimeLink : ::testing::Test
{
  // Must outlive the link, which registers its tick on construction and removes it on destruction;
  // hence the first place in the fixture.
  CManualTimerProvider timers;
  CRangedParam source{0.0f, 1.0f, 0.0f};
  CRangedParam target{0.0f, 1.0f, 0.0f};
  CClockedParamTimeLink link{&timers};

  void Connect()
  {
    link.SetSource(&source);
    link.SetTarget(&target);
    link.SetEnabled(true);
  }
  // Advances the clock by one refresh period and ticks.
  void Tick(double ms = 50.0)
  {
    // The clock moves before the tick, so the step already sees the new time. It keeps adding up
    // over a test, and a motion measures from the time at which it began.
    link.now += ms;
    timers.Tick();
  }
};

// The tick is registered on construction, before anything is connected. A new period replaces the
// registration and does not add a second one, and destroying a link removes its own tick alone.
TEST_F(ParamTimeLink, RegistersItsTickAndMovesTheTimerOnANewPeriod)
{
  ASSERT_EQ(timers.Count(), 1u);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 50);
  link.SetRefreshTime(20);
  EXPECT_EQ(timers.PeriodOf(timers.Only()), 20);
  link.SetRefreshTime(0);
  EXPECT_EQ(link.GetRefreshTime(), 1) << "a zero period would run on every loop pass";
  {
    CClockedParamTimeLink other(&timers);
    EXPECT_EQ(timers.Count(), 2u);
  }
  EXPECT_EQ(timers.Count(), 1u);
}

// A duration of zero bypasses the ticks: the target follows within the source's own SetValue.
TEST_F(ParamTimeLink, ZeroDurationMovesAtOnce)
{
  link.SetDuration(0);
  Connect();
  source.SetValue(0.6f);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.6f);
  EXPECT_FALSE(link.IsAnimating());
}

// With 50 ms ticks and the default duration of 250 ms, five steps of 0.2 are expected. The target
// does not move before the first tick.
TEST_F(ParamTimeLink, MotionRisesTickByTickAndEndsExactlyOnTheSourceValue)
{
  Connect();
  source.SetValue(1.0f);
  EXPECT_TRUE(link.IsAnimating());
  EXPECT_EQ(target.GetValue(), 0.0f);

  std::vector<float> steps;
  // The limit of 20 ends the loop even if the motion never finishes, so the size check below fails
  // instead of the test hanging.
  while (link.IsAnimating() && steps.size() < 20)
  {
    Tick();
    steps.push_back(target.GetValue());
  }
  std::vector<float> const expected = {0.2f, 0.4f, 0.6f, 0.8f, 1.0f};
  ASSERT_EQ(steps.size(), expected.size());
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_FLOAT_EQ(steps[i], expected[i]) << "tick " << i;
  EXPECT_EQ(target.GetValue(), 1.0f);
}

TEST_F(ParamTimeLink, LastStepLandsExactlyEvenWhenTheLinearFormulaRoundsAway)
{
  target.SetValue(0.1f);
  source.SetValue(0.7f);
  link.SetDuration(30);
  // The values were set beforehand, so enabling the link is what starts this motion from 0.1 to
  // 0.7.
  Connect();
  Tick(10);
  Tick(10);
  Tick(10);
  EXPECT_FALSE(link.IsAnimating());
  // An exact comparison: the last step must give the end value itself, not a result that is merely
  // close to it.
  EXPECT_EQ(target.GetValue(), 0.7f);
}

// The motion starts again from the target's present 0.4 with the full duration ahead of it. Half
// of the 250 ms later it is at 0.2, and after the other half exactly at 0.
TEST_F(ParamTimeLink, NewSourceValueRestartsFromWhereTheTargetIs)
{
  Connect();
  source.SetValue(1.0f);
  Tick();
  Tick();
  EXPECT_FLOAT_EQ(target.GetValue(), 0.4f);

  source.SetValue(0.0f);
  EXPECT_FLOAT_EQ(link.GetFrom(), 0.4f);
  EXPECT_EQ(link.GetTo(), 0.0f);
  Tick(125.0);
  EXPECT_FLOAT_EQ(target.GetValue(), 0.2f);
  Tick(125.0);
  EXPECT_EQ(target.GetValue(), 0.0f);
  EXPECT_FALSE(link.IsAnimating());
}

// The link passes on the 5 unscaled, and the target's own range stops it at 1.
TEST_F(ParamTimeLink, SourceBeyondTheTargetRangeStopsAtTheBound)
{
  CRangedParam wide(0.0f, 10.0f, 0.0f);
  link.SetSource(&wide);
  link.SetTarget(&target);
  link.SetDuration(0);
  link.SetEnabled(true);
  wide.SetValue(5.0f);
  EXPECT_EQ(target.GetValue(), 1.0f);
  link.Disconnect();
}

// After one tick the target is at 0.2. When someone else puts it on the goal, the next tick finds
// nothing left to do and ends the motion long before the 250 ms are over.
TEST_F(ParamTimeLink, MotionEndsEarlyWhenTheTargetIsPutOnTheEndValue)
{
  Connect();
  source.SetValue(1.0f);
  Tick();
  target.SetValue(1.0f);
  Tick();
  EXPECT_FALSE(link.IsAnimating());
}

// The source is released during the motion, so the link keeps the release pending. Four ticks make
// 200 of 250 ms and the target is still held; the fifth completes the motion and lets it go.
TEST_F(ParamTimeLink, TargetStaysCapturedUntilTheMotionEnds)
{
  Connect();
  source.Capture();
  EXPECT_TRUE(target.IsCaptured());
  source.SetValue(1.0f);
  source.Release();
  EXPECT_TRUE(target.IsCaptured());
  EXPECT_TRUE(link.IsReleasePending());
  for (int i = 0; i < 4; ++i)
    Tick();
  EXPECT_TRUE(target.IsCaptured());
  Tick();
  EXPECT_FALSE(target.IsCaptured());
  EXPECT_FALSE(link.IsReleasePending());
}

TEST_F(ParamTimeLink, ReleaseWithoutMotionReleasesAtOnce)
{
  Connect();
  source.Capture();
  source.Release();
  EXPECT_FALSE(target.IsCaptured());

  // The second gesture starts a motion, lets go and captures again before it ends. The target must
  // then stay captured past the end of the motion, until the source is released once more.
  source.Capture();
  source.SetValue(0.5f);
  source.Release();
  source.Capture();
  EXPECT_FALSE(link.IsReleasePending()) << "a new gesture cancels the pending release";
  for (int i = 0; i < 5; ++i)
    Tick();
  EXPECT_TRUE(target.IsCaptured());
  source.Release();
  EXPECT_FALSE(target.IsCaptured());
}

// The flag is up while the link itself writes to the target and down for writes by others, so a
// listener can tell the two apart.
TEST_F(ParamTimeLink, StepsFlagTheLinksOwnWrites)
{
  Connect();
  std::vector<bool> seen;
  struct CProbe : Zentu::Core::ICommand
  {
    CClockedParamTimeLink& link;
    std::vector<bool>& seen;
    CProbe(CClockedParamTimeLink& l, std::vector<bool>& s) : link(l), seen(s) {}
    // Samples the flag during the change event, the one moment at which it tells who is writing.
    void Execute() override { seen.push_back(link.IsStepping()); }
  } probe(link, seen);
  target.GetValueChangedEvents().AddListener(&probe);
  source.SetValue(1.0f);
  Tick();
  target.SetValue(0.5f);
  // The probe lives on the stack, so it is taken off the target before it is destroyed.
  target.GetValueChangedEvents().RemoveListener(&probe);
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

// Without a timer provider no tick would ever come, so the link must not begin a motion, although
// no duration of zero was set.
TEST(ParamTimeLinkWithoutTimer, MovesAtOnce)
{
  CRangedParam source(0.0f, 1.0f, 0.0f);
  CRangedParam target(0.0f, 1.0f, 0.0f);
  CCaptureParamTimeLink link(nullptr);
  link.SetSource(&source);
  link.SetTarget(&target);
  link.SetEnabled(true);
  source.SetValue(0.5f);
  EXPECT_EQ(target.GetValue(), 0.5f);
  EXPECT_FALSE(link.IsAnimating());
}

TEST_F(ParamTimeLink, TargetConnectedDuringAMotionIsNotReleasedByIt)
{
  CRangedParam other(0.0f, 1.0f, 0.0f);
  Connect();
  source.Capture();
  source.SetValue(1.0f);
  source.Release();
  // Replaces the target while its release is still pending. The old target is released now, and
  // the pending release must not pass to the new one.
  link.SetTarget(&other);
  EXPECT_FALSE(target.IsCaptured()) << "the old target is released when it is replaced";
  other.Capture();
  // Covers the full 250 ms, so a leftover release would have reached the new target by now.
  for (int i = 0; i < 5; ++i)
    Tick();
  EXPECT_TRUE(other.IsCaptured()) << "captured by someone else, not by the link";
  link.Disconnect();
}

// Disabling stops the link from following its source, but the motion under way still runs to its
// goal. The capture of the target is kept until then, as after an ordinary release.
TEST_F(ParamTimeLink, DisablingDoesNotStopARunningMotion)
{
  Connect();
  source.Capture();
  source.SetValue(1.0f);
  link.SetEnabled(false);
  EXPECT_TRUE(target.IsCaptured()) << "the release waits for the motion";
  for (int i = 0; i < 5; ++i)
    Tick();
  EXPECT_EQ(target.GetValue(), 1.0f);
  EXPECT_FALSE(target.IsCaptured());
  // Ends the source's gesture after the link has already released the target.
  source.Release();
}

} // namespace
