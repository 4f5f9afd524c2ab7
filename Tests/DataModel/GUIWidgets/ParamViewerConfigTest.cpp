/*
 * Checks how a viewer configuration maps between control positions and parameter values, and how
 * it reacts to settings and to its parameter info. A table of cases drives the forward mapping,
 * and separate tests cover the inverse, the limits on stored settings, zoomed position counts and
 * notifications. The last test compares the linear shortcut with the general mapping bit for bit.
 * A configuration follows the info it was built on, so the tests declare the info first and let it
 * live longer.
 */
#include "ControlsTestSupport.h"

#include "Zentu/Core/Command.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/Math/ResponseCurves.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

using namespace ControlsTest;
using Zentu::DataModel::Controls::CParamViewerConfig;
using Zentu::DataModel::Controls::SLinearAxis;

namespace {

// One row of the mapping table: a parameter type and range, the settings applied to a fresh
// configuration, a position to feed in and the value expected back.
struct MappingCase
{
  const char* name;
  int type;
  float min;
  float max;
  std::function<void(CParamViewerConfig&)> setUp;
  float position;
  float value;
};

// The result becomes part of the test's name, so the names in the table must be unique and hold
// only letters, digits and underscores.
std::string CaseName(testing::TestParamInfo<MappingCase> const& info)
{
  return info.param.name;
}

class PositionToValue : public testing::TestWithParam<MappingCase>
{
};

TEST_P(PositionToValue, MapsThroughTheConfiguration)
{
  MappingCase const& c = GetParam();
  CParamInfo info("p", c.type, c.min, c.max, c.min);
  CParamViewerConfig config(info);
  // Rows without settings carry an empty function, and calling one would throw
  // std::bad_function_call.
  if (c.setUp)
    c.setUp(config);
  EXPECT_NEAR(config.PositionToValue(c.position), c.value, 1e-3f);
}

// Converts to false, which is how both table-driven tests recognise a case that keeps the default
// settings.
auto const kNothing = std::function<void(CParamViewerConfig&)>();

// Worked values: on the list 0..4, 0.3 gives 1.2 and 0.35 gives 1.4, both rounding to 1. For the
// switch 2..3 the middle is 2.5; comparing with half the width, 0.5, would turn both ends on. The
// log scale at 0.5 gives 20 x 1000^0.5 = 632.456. Five positions lie 0.25 apart, so 0.3 goes to
// 0.25; a single position leaves just the start.
INSTANTIATE_TEST_SUITE_P(
    Cases, PositionToValue,
    testing::Values(MappingCase{"ContinuousQuarter", ParamTypeContinuous, 0, 10, kNothing, 0.25f, 2.5f},
                    MappingCase{"ListRoundsToItsStep", ParamTypeStepped, 0, 4, kNothing, 0.3f, 1.0f},
                    MappingCase{"ListRoundsToTheSameStep", ParamTypeStepped, 0, 4, kNothing, 0.35f, 1.0f},
                    MappingCase{"SwitchHalfIsOn", ParamTypeSwitch, 0, 1, kNothing, 0.5f, 1.0f},
                    MappingCase{"SwitchBelowHalfIsOff", ParamTypeSwitch, 0, 1, kNothing, 0.49f, 0.0f},
                    // Snapping compares with the middle of the range, not with half its width.
                    MappingCase{"OffsetSwitchLowIsMinimum", ParamTypeSwitch, 2, 3, kNothing, 0.0f, 2.0f},
                    MappingCase{"OffsetSwitchHighIsMaximum", ParamTypeSwitch, 2, 3, kNothing, 1.0f, 3.0f},
                    MappingCase{"OffsetPlainSwitchLow", ParamTypePlainSwitch, 2, 3, kNothing, 0.2f, 2.0f},
                    MappingCase{"ZoomedWindowAtTheEnd", ParamTypeContinuous, 0, 1,
                                [](CParamViewerConfig& c) {
                                  // Zoom 2 shows half of the range, and offset 1 pushes that
                                  // window to the end: positions 0..1 cover the values 0.5..1.
                                  c.SetZoom(2);
                                  c.SetOffset(1);
                                },
                                0.0f, 0.5f},
                    MappingCase{"LogScale", ParamTypeContinuous, 20, 20000,
                                [](CParamViewerConfig& c) { c.SetLogScale(true); }, 0.5f, 632.456f},
                    // A range that is not positive at both ends stays linear.
                    MappingCase{"LogScaleOverSignedRangeIsLinear", ParamTypeContinuous, -1, 1,
                                [](CParamViewerConfig& c) { c.SetLogScale(true); }, 0.75f, 0.5f},
                    MappingCase{"LogScaleFromZeroIsLinear", ParamTypeContinuous, 0, 100,
                                [](CParamViewerConfig& c) { c.SetLogScale(true); }, 0.5f, 50.0f},
                    MappingCase{"ReversedStartIsMaximum", ParamTypeContinuous, 0, 10,
                                [](CParamViewerConfig& c) { c.SetReversed(true); }, 0.0f, 10.0f},
                    MappingCase{"FivePositionsQuantize", ParamTypeContinuous, 0, 1,
                                [](CParamViewerConfig& c) { c.SetPositionsCount(5); }, 0.3f, 0.25f},
                    MappingCase{"OnePositionAlwaysStart", ParamTypeContinuous, 0, 1,
                                [](CParamViewerConfig& c) { c.SetPositionsCount(1); }, 0.9f, 0.0f}),
    CaseName);

TEST(ParamViewerConfig, ValueToPositionInvertsTheMapping)
{
  CParamInfo continuous("c", ParamTypeContinuous, 0, 10, 0);
  CParamViewerConfig linear(continuous);
  EXPECT_FLOAT_EQ(linear.ValueToPosition(2.5f, false), 0.25f);

  CParamInfo list("l", ParamTypeStepped, 0, 4, 0);
  CParamViewerConfig stepped(list);
  EXPECT_FLOAT_EQ(stepped.ValueToPosition(3.0f, false), 0.75f);

  CParamInfo unit("u", ParamTypeContinuous, 0, 1, 0);
  CParamViewerConfig zoomed(unit);
  zoomed.SetZoom(2);
  zoomed.SetOffset(1);
  // The window covers 0.5..1, so 0.25 lies left of it: (0.25 - 0.5) x 2 = -0.5. Passing true as
  // the second argument clamps the position into 0..1.
  EXPECT_FLOAT_EQ(zoomed.ValueToPosition(0.25f, false), -0.5f);
  EXPECT_FLOAT_EQ(zoomed.ValueToPosition(0.25f, true), 0.0f);

  CParamViewerConfig reversed(continuous);
  reversed.SetReversed(true);
  EXPECT_FLOAT_EQ(reversed.ValueToPosition(10.0f, false), 0.0f);
  // Reversing swaps the values at the two ends, but the low and high positions themselves stay at
  // 0 and 1.
  EXPECT_FLOAT_EQ(reversed.GetLowPosition(false), 0.0f);
  EXPECT_FLOAT_EQ(reversed.GetHighPosition(false), 1.0f);
}

TEST(ParamViewerConfig, LogScaleClampsValuesIntoTheRangeFirst)
{
  CParamInfo info("f", ParamTypeContinuous, 20, 20000, 20);
  CParamViewerConfig config(info);
  config.SetLogScale(true);
  EXPECT_NEAR(config.ValueToPosition(632.456f, false), 0.5f, 1e-4f);
  // Below the range (also zero and negative values, which have no logarithm).
  for (float value : {10.0f, 0.0f, -5.0f})
    EXPECT_FLOAT_EQ(config.ValueToPosition(value, false), 0.0f) << value;
  // Clamped to 20000 before the logarithm is taken, so the position stops at 1 even though false
  // asks for no clamping of the position.
  EXPECT_FLOAT_EQ(config.ValueToPosition(1e9f, false), 1.0f);
}

TEST(ParamViewerConfig, StoresSaneSettings)
{
  CParamInfo continuous("c", ParamTypeContinuous, 0, 1, 0);
  CParamViewerConfig config(continuous);
  config.SetZoom(0.5f);
  EXPECT_EQ(config.GetZoom(), 1.0f);
  // Comparisons with NaN are false, so a plain lower limit can let it through. The zoom was
  // already 1, so this check doesn't tell keeping the old value from replacing it.
  config.SetZoom(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(config.GetZoom(), 1.0f);
  config.SetPositionsCount(0);
  EXPECT_EQ(config.GetPositionsCount(), 1);
  // Any negative count is stored as -1, which stands for no fixed positions; the visible count
  // then reports -1 too instead of a scaled number.
  config.SetPositionsCount(-5);
  EXPECT_EQ(config.GetPositionsCount(), -1);
  EXPECT_EQ(config.GetVisiblePositionsCount(), -1.0f);
  config.SetPositionsCount(std::numeric_limits<int>::max());
  EXPECT_LE(config.GetPositionsCount(), 1 << 20);

  CParamInfo list("l", ParamTypeStepped, 0, 4, 0);
  CParamViewerConfig stepped(list);
  EXPECT_EQ(stepped.GetPositionsCount(), 5);
  // The steps 0 to 4 set an upper limit of five positions: a larger request is cut down to it, a
  // smaller one is kept.
  stepped.SetPositionsCount(100);
  EXPECT_EQ(stepped.GetPositionsCount(), 5);
  stepped.SetPositionsCount(3);
  EXPECT_EQ(stepped.GetPositionsCount(), 3);

  // A list whose range does not fit an int gets a bounded count.
  CParamInfo huge("h", ParamTypeStepped, -3e38f, 3e38f, 0);
  // The width, 6e38, is beyond the largest float (about 3.4e38) and becomes infinity, which has no
  // valid conversion to int. The count must still come out as a usable number.
  CParamViewerConfig wide(huge);
  EXPECT_GT(wide.GetPositionsCount(), 1);
  EXPECT_LE(wide.GetPositionsCount(), 1 << 20);
}

TEST(ParamViewerConfig, ZoomedPositionsGrowWithTheZoom)
{
  CParamInfo info("c", ParamTypeContinuous, 0, 1, 0);
  CParamViewerConfig config(info);
  config.SetPositionsCount(11);
  config.SetZoom(2);
  EXPECT_EQ(config.GetEffectivePositionsCount(), 11);
  // Half of the ten intervals are in view, and n intervals have n + 1 positions: 10 / 2 + 1 = 6.
  EXPECT_FLOAT_EQ(config.GetVisiblePositionsCount(), 6.0f);
  // Now the window keeps its 11 positions and the whole range gets more: 10 x 2 + 1 = 21.
  config.SetZoomPositions(false);
  EXPECT_EQ(config.GetEffectivePositionsCount(), 21);
  EXPECT_FLOAT_EQ(config.GetVisiblePositionsCount(), 11.0f);
}

TEST(ParamViewerConfig, NotifiesRealChangesOnlyAndFollowsItsInfo)
{
  CParamInfo info("c", ParamTypeContinuous, 0, 10, 0);
  CParamInfo other("o", ParamTypeStepped, 0, 2, 0); // outlives the configuration bound to it
  CParamViewerConfig config(info);
  // The three listeners append to one string, so it shows the order across the different events as
  // well as their number.
  std::string order;
  auto record = [&order](char const* name) { order += name; };
  // TCommand takes an object and a member function, so this wraps a lambda in an object with a
  // method to call.
  struct CRecorder
  {
    std::function<void()> call;
    void Run() { call(); }
  };
  CRecorder changed{[&] { record("c"); }}, zoom{[&] { record("z"); }}, reverse{[&] { record("r"); }};
  Zentu::Core::TCommand<CRecorder> onChanged(&changed, &CRecorder::Run), onZoom(&zoom, &CRecorder::Run),
      onReverse(&reverse, &CRecorder::Run);
  config.GetChangedEvents().AddListener(onChanged);
  config.GetZoomEvents().AddListener(onZoom);
  config.GetReverseEvents().AddListener(onReverse);

  config.SetZoom(2);
  config.SetZoom(2);
  config.SetReversed(true);
  config.SetReversed(true);
  config.SetLogScale(false);
  config.SetPositionsCount(-1);
  // The zoom reports z then c, the reversal r then c: the specific event comes before the general
  // one. Repeated values add nothing, nor do the last two calls, which set what is already in
  // force.
  EXPECT_EQ(order, "zcrc");

  order.clear();
  info.SetMax(20);
  EXPECT_EQ(order, "c");
  // Position 1.5 lies past the window and isn't clamped: 1.5 / 2 is the 0.75 that the reversal
  // turns into 0.25, and 0.25 x 20 = 5.
  EXPECT_FLOAT_EQ(config.PositionToValue(1.5f), 5.0f); // zoom 2, reversed: (1 - 0.75) of the new 0..20

  config.SetParamInfo(other);
  EXPECT_EQ(config.GetPositionsCount(), 3);
  // Drops whatever the rebinding itself reported, so that only a reaction to the old info could
  // show up.
  order.clear();
  info.SetMax(30); // the old info is no longer followed
  EXPECT_EQ(order, "");
  // The commands are destroyed before the configuration, which was declared earlier, so they are
  // taken out of its events first.
  config.GetChangedEvents().RemoveListener(&onChanged);
  config.GetZoomEvents().RemoveListener(&onZoom);
  config.GetReverseEvents().RemoveListener(&onReverse);
}

// Comparing bits tells 0 from -0 and lets a NaN equal the same NaN, neither of which == on floats
// does. The copy through memcpy avoids reading a float through an integer pointer.
std::uint32_t Bits(float x)
{
  std::uint32_t bits = 0;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

// The plain linear mapping, where a configuration offers it, gives ValueToPosition's and
// PositionToValue's bits for any value; every other mapping is not offered as linear.
TEST(ParamViewerConfig, LinearAxisGivesTheGeneralMappingsBits)
{
  float const inf = std::numeric_limits<float>::infinity();
  float const nan = std::numeric_limits<float>::quiet_NaN();
  struct Case
  {
    char const* name;
    int type;
    float min;
    float max;
    std::function<void(CParamViewerConfig&)> setUp;
    // Whether the configuration should offer a linear axis; where it is false, the refusal is the
    // whole check.
    bool linear;
  } const cases[] = {
      {"plain", ParamTypeContinuous, 0, 10, kNothing, true},
      {"signed", ParamTypeContinuous, -1, 1, kNothing, true},
      {"reversed", ParamTypeContinuous, -1, 0, [](CParamViewerConfig& c) { c.SetReversed(true); }, true},
      {"zoomed", ParamTypeContinuous, -1, 1,
       [](CParamViewerConfig& c) {
         // 0.4 has no exact binary form and a zoom of 3 brings further rounding, so a formula that
         // is equal on paper but ordered differently can show up in the last bits.
         c.SetZoom(3.0f);
         c.SetOffset(0.4f);
       },
       true},
      {"reversed and zoomed", ParamTypeContinuous, 0.01f, 7,
       [](CParamViewerConfig& c) {
         c.SetReversed(true);
         c.SetZoom(1.7f);
         c.SetOffset(0.3f);
       },
       true},
      {"empty range", ParamTypeContinuous, 2, 2, kNothing, true},
      {"log over a signed range", ParamTypeContinuous, -1, 1, [](CParamViewerConfig& c) { c.SetLogScale(true); }, true},
      {"log", ParamTypeContinuous, 20, 20000, [](CParamViewerConfig& c) { c.SetLogScale(true); }, false},
      {"response curve", ParamTypeContinuous, 0, 1, [](CParamViewerConfig& c) { c.SetResponseCurve(kCurveSquare); },
       false},
      {"positions", ParamTypeContinuous, 0, 1, [](CParamViewerConfig& c) { c.SetPositionsCount(5); }, false},
      {"stepped", ParamTypeStepped, -3, 3, kNothing, false},
      {"switch", ParamTypeSwitch, 0, 1, kNothing, false},
  };
  // A fixed seed repeats the same sequence from run to run, so a failure can be reproduced.
  std::mt19937 random(17);
  // Special values come first: signed zeros, infinities, NaN and extreme magnitudes. The list
  // serves both as values and as positions, so it goes far outside 0..1 on purpose.
  std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, inf, -inf, nan, 1e30f, -1e-30f, 20000.0f};
  for (int i = 0; i < 200; ++i)
    values.push_back(std::uniform_real_distribution<float>(-3.0f, 3.0f)(random));
  for (Case const& c : cases)
  {
    CParamInfo info("p", c.type, c.min, c.max, c.min);
    CParamViewerConfig config(info);
    if (c.setUp)
      c.setUp(config);
    SLinearAxis axis{};
    // Ends the test at the first wrong answer, since an axis that was not filled in would make the
    // comparison below meaningless.
    ASSERT_EQ(config.GetLinearAxis(axis), c.linear) << c.name;
    if (!c.linear)
      continue;
    // Counted rather than checked one by one, so a broken case gives one failure instead of up to
    // 211.
    int differing = 0;
    for (float v : values)
      differing += Bits(axis.ToPosition(v)) != Bits(config.ValueToPosition(v, false)) ||
                   Bits(axis.ToValue(v)) != Bits(config.PositionToValue(v));
    EXPECT_EQ(differing, 0) << c.name;
  }
}

} // namespace
