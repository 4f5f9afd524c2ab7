/*
 * Tests parameter vectors, the lists of variations that describe how parameters move during a
 * block, and the two classes at either end of such a list. Set 0 of a list holds the values at the
 * block's start, set 1 their increment per sample, and a further set the change of that increment.
 * CParamsVariationsBuilder turns target values and a block length into a list, and CParamsRamp
 * replays a list with Begin at the block's start and Advance after each sample. The builder
 * remembers where the last block ended, so the order and lengths of the Build calls matter.
 */
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ParamsRamp.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using namespace Zentu::Audio::DSP;

CParamsValues Values(const std::vector<float>& values)
{
  CParamsValues result(static_cast<int>(values.size()));
  for (std::size_t i = 0; i < values.size(); ++i)
    result.SetValue(static_cast<int>(i), values[i]);
  return result;
}

std::vector<float> Read(const IConstParamsValues& values)
{
  std::vector<float> result;
  for (int i = 0; i < values.GetCount(); ++i)
    result.push_back(values.GetValue(i));
  return result;
}

// Sizes the list first and then each set on its own, so a list constructed without any dimensions
// can be filled too.
void Fill(CDynamicParamsVariations& list, const std::vector<std::vector<float>>& sets)
{
  list.Resize(static_cast<int>(sets.size()), false);
  for (std::size_t s = 0; s < sets.size(); ++s)
  {
    CDynamicParamsValues& set = list.GetSet(static_cast<int>(s));
    set.Resize(static_cast<int>(sets[s].size()), false);
    for (std::size_t k = 0; k < sets[s].size(); ++k)
      set.SetValue(static_cast<int>(k), sets[s][k]);
  }
}

TEST(ParamsValuesTest, FixedVectorIgnoresAccessOutsideItsRange)
{
  CParamsValues values(3);
  values.SetValue(1, 0.5f);
  // Writes at 5 and -1 are dropped, and a read outside the range gives 0 instead of failing.
  values.SetValue(5, 9.0f);
  values.SetValue(-1, 9.0f);
  EXPECT_EQ((std::vector<float>{0, 0.5f, 0}), Read(values));
  EXPECT_EQ(0.0f, values.GetValue(5));
  EXPECT_EQ(0, CParamsValues(0).GetCount());
}

TEST(ParamsValuesTest, MuxJoinsAndDeMuxCutsWithoutCopying)
{
  CParamsValues two = Values({1, 2});
  CParamsValues three = Values({3, 4, 5});
  CConstParamsValuesMux mux(two, three);
  EXPECT_EQ(5, mux.GetCount());
  EXPECT_EQ(3.0f, mux.GetValue(2));
  // The mux was built before this write and still shows 50 at index 4, which is index 2 of the
  // second vector: it refers to its sources.
  three.SetValue(2, 50.0f);
  EXPECT_EQ(50.0f, mux.GetValue(4));

  CParamsValues six = Values({0, 1, 2, 3, 4, 5});
  // Both bounds are inclusive: 1 to 5 gives five values, and index 0 of the view is index 1 of the
  // source.
  CConstParamsValuesDeMux tail(six, 1, 5);
  EXPECT_EQ(5, tail.GetCount());
  EXPECT_EQ(1.0f, tail.GetValue(0));
  // A write through this const view must not reach the source, which keeps its 1.
  tail.SetValue(0, 99.0f);
  EXPECT_EQ(1.0f, six.GetValue(1));
  EXPECT_EQ(6, CConstParamsValuesDeMux(six).GetCount());
}

struct CompactCase
{
  const char* name;
  std::vector<std::vector<float>> sets;
  int expectedCount;
};

class CompactTest : public ::testing::TestWithParam<CompactCase>
{
};

// Sets are dropped from the end until one holds a non-zero value, so an all-zero set in the middle
// survives when a later one moves. Set 0 stays even if it is all zero, because it holds values and
// not a movement.
TEST_P(CompactTest, DropsTrailingAllZeroSetsButNeverSetZero)
{
  CDynamicParamsVariations list;
  Fill(list, GetParam().sets);
  list.Compact();
  EXPECT_EQ(GetParam().expectedCount, list.GetCount());
}

// NaN compares unequal to zero, so its set is kept, while -0.0 compares equal to zero and its set
// is dropped. The test for zero thus goes by value, not by bit pattern.
const float NaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(Sets, CompactTest,
                         ::testing::Values(CompactCase{"OnlyValuesMove", {{1, 2}, {0, 0}, {0, 0}}, 1},
                                           CompactCase{"RampKept", {{1, 2}, {0, 0.5f}, {0, 0}}, 2},
                                           CompactCase{"SecondOrderKeepsAll", {{1, 2}, {0, 0}, {0, -1}}, 3},
                                           CompactCase{"SetZeroNeverDropped", {{0, 0}, {0, 0}}, 1},
                                           CompactCase{"NaNCountsAsMoving", {{1}, {NaN}}, 2},
                                           CompactCase{"NegativeZeroIsZero", {{1}, {-0.0f}}, 1},
                                           CompactCase{"SingleSet", {{0}}, 1}, CompactCase{"NoSet", {}, 0}),
                         [](const ::testing::TestParamInfo<CompactCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(ParamsVariationsTest, CompactKeepsStorageSoTheListRegrowsInPlace)
{
  CDynamicParamsVariations list(2, 4);
  // Remembered so that the address can be compared after shrinking and regrowing; an equal pointer
  // shows that set 1 was not allocated anew.
  const float* second = list.GetSet(1).GetData();
  list.Compact(); // all zeros: one set left
  EXPECT_EQ(1, list.GetCount());
  list.Resize(2, false);
  EXPECT_EQ(second, list.GetSet(1).GetData());
  EXPECT_EQ(4, list.GetSet(1).GetCount());
}

TEST(ParamsVariationsTest, CopySubRangeCutsEverySet)
{
  CDynamicParamsVariations source;
  Fill(source, {{0, 1, 2}, {10, 11, 12}});
  CDynamicParamsVariations inner;
  // First and last index are both included, so 1 to 2 takes two values out of each set.
  inner.CopySubRange(source, 1, 2);
  ASSERT_EQ(2, inner.GetCount());
  EXPECT_EQ((std::vector<float>{1, 2}), Read(inner.Get(0)));
  EXPECT_EQ((std::vector<float>{11, 12}), Read(inner.Get(1)));
}

// The host side's list, block after block, for one parameter.
TEST(ParamsVariationsBuilderTest, RampsLinearlyThenSettlesThenGoesQuiet)
{
  CParamsVariationsBuilder builder(1);
  builder.SetCurrentValues(Values({0.25f}));

  const IParamsVariations& ramp = builder.Build(Values({0.75f}), 4);
  ASSERT_EQ(2, ramp.GetCount());
  EXPECT_EQ(0.25f, ramp.Get(0).GetValue(0));
  // The increment is (0.75 - 0.25) / 4 = 0.125. The target itself is not in the list; it is
  // reached after the fourth sample, where the next block begins.
  EXPECT_EQ(0.125f, ramp.Get(1).GetValue(0));

  // The target has not changed, but the previous list started at 0.25, so one more list with a
  // single set states the value that was reached.
  const IParamsVariations& settled = builder.Build(Values({0.75f}), 4);
  ASSERT_EQ(1, settled.GetCount());
  EXPECT_EQ(0.75f, settled.Get(0).GetValue(0));

  // An empty list means that nothing has changed since the last block, and it stays empty for as
  // long as the targets do.
  EXPECT_EQ(0, builder.Build(Values({0.75f}), 4).GetCount());
  EXPECT_EQ(0, builder.Build(Values({0.75f}), 4).GetCount());
}

TEST(ParamsVariationsBuilderTest, FirstBlockStartsFromTheCurrentValuesNotFromZero)
{
  // Without set-up values: the first block carries the targets as they are.
  CParamsVariationsBuilder fresh(2);
  const IParamsVariations& first = fresh.Build(Values({0.5f, 1.0f}), 64);
  ASSERT_EQ(1, first.GetCount());
  EXPECT_EQ((std::vector<float>{0.5f, 1.0f}), Read(first.Get(0)));
  EXPECT_EQ(0, fresh.Build(Values({0.5f, 1.0f}), 64).GetCount());

  // With the filter's values after set-up: only a parameter that differs ramps, from there.
  CParamsVariationsBuilder primed(2);
  primed.SetCurrentValues(Values({0.5f, 0.0f}));
  const IParamsVariations& ramp = primed.Build(Values({0.5f, 1.0f}), 4);
  ASSERT_EQ(2, ramp.GetCount());
  EXPECT_EQ((std::vector<float>{0.5f, 0.0f}), Read(ramp.Get(0)));
  // The first parameter is already at its target and gets increment 0; the second moves by (1 - 0)
  // / 4 = 0.25.
  EXPECT_EQ((std::vector<float>{0.0f, 0.25f}), Read(ramp.Get(1)));
}

TEST(ParamsVariationsBuilderTest, IncrementIsTheSinglePrecisionDifferenceOverTheBlock)
{
  CParamsVariationsBuilder builder(1);
  builder.SetCurrentValues(Values({0.1f}));
  const IParamsVariations& ramp = builder.Build(Values({0.7f}), 3);
  // The subtraction is rounded to float before the division is done in double. Another order could
  // round differently and fail the exact comparison below.
  const float difference = 0.7f - 0.1f;
  EXPECT_EQ(static_cast<float>(static_cast<double>(difference) / 3), ramp.Get(1).GetValue(0));
}

TEST(ParamsVariationsBuilderTest, EmptyBlockDoesNotConsumeTheMove)
{
  CParamsVariationsBuilder builder(1);
  builder.SetCurrentValues(Values({0.0f}));
  // A block of no samples gives no time to ramp, so there is no increment set. The start must stay
  // at 0, so that the next block of two samples still ramps by 0.5.
  EXPECT_EQ(1, builder.Build(Values({1.0f}), 0).GetCount());
  const IParamsVariations& ramp = builder.Build(Values({1.0f}), 2);
  ASSERT_EQ(2, ramp.GetCount());
  EXPECT_EQ(0.5f, ramp.Get(1).GetValue(0));
}

TEST(ParamsRampTest, FollowsTheRampSampleBySampleAndReachesTheTargetNextBlock)
{
  CParamsVariationsBuilder builder(1);
  builder.SetCurrentValues(Values({0.25f}));
  CParamsRamp ramp(1);
  // The ramp and the builder have to start from the same value.
  ramp.SetValues(Values({0.25f}));

  std::vector<float> seen;
  ramp.Begin(&builder.Build(Values({0.75f}), 4));
  for (int k = 0; k < 4; ++k, ramp.Advance())
    seen.push_back(ramp.GetValue(0));
  // The values are read before each Advance, so the fourth is 0.625; the last Advance brings the
  // ramp to 0.75, where the next list starts.
  EXPECT_EQ((std::vector<float>{0.25f, 0.375f, 0.5f, 0.625f}), seen);

  ramp.Begin(&builder.Build(Values({0.75f}), 4));
  EXPECT_FALSE(ramp.IsMoving());
  EXPECT_EQ(0.75f, ramp.GetValue(0));
}

TEST(ParamsRampTest, AThirdSetAcceleratesHighestOrderFirst)
{
  CDynamicParamsVariations list;
  // One parameter with value 0, increment 1 and an increment that itself grows by 2 per sample.
  Fill(list, {{0}, {1}, {2}});
  CParamsRamp ramp(1);
  ramp.Begin(&list);
  std::vector<float> seen;
  for (int k = 0; k < 4; ++k, ramp.Advance())
    seen.push_back(ramp.GetValue(0));
  // The increment grows first (1 + 2 = 3, 5, 7), then the value: 0, 3, 8, 15.
  EXPECT_EQ((std::vector<float>{0, 3, 8, 15}), seen);
}

TEST(ParamsRampTest, NoListOrNoSetKeepsTheValuesHeld)
{
  CParamsRamp ramp(2);
  ramp.SetValues(Values({0.5f, 2.0f}));
  // Neither a null list nor an empty one may change the values, and Advance after either must find
  // nothing to add.
  ramp.Begin(nullptr);
  ramp.Advance();
  CDynamicParamsVariations none;
  ramp.Begin(&none);
  ramp.Advance();
  EXPECT_EQ((std::vector<float>{0.5f, 2.0f}), Read(ramp));

  // Growing keeps the values held and gives the new parameter 0.
  ramp.SetCount(3);
  EXPECT_EQ((std::vector<float>{0.5f, 2.0f, 0.0f}), Read(ramp));
}

} // namespace
