/*
 * Checks a list of named presets and what applying one does to a vector of parameter values.
 * TwoInfos supplies the parameter ranges, and ApplyLegacyPreset takes them together with a preset
 * and writes into the caller's vector. An eValues preset supplies the values themselves, while an
 * eRandomMask preset marks which parameters get a random value from their range.
 */
#include "TestFilter.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Zentu::Audio::DSP;
namespace Objects = Zentu::DataModel::Objects;

using CInfos = Zentu::CoreUtilities::TDynamicCollection<Objects::CParamInfo, Objects::IConstParamInfo>;

CParamsValues Values(std::initializer_list<float> values)
{
  CParamsValues result(static_cast<int>(values.size()));
  int i = 0;
  for (float value : values)
    result.SetValue(i++, value);
  return result;
}

CInfos TwoInfos()
{
  CInfos infos(2);
  infos.GetElements()[0].CopyFrom(Objects::CParamInfo("Mode", 1, 0.0f, 2.0f, 0.0f));
  // The mask test checks its draws against this 10 to 300 range, so change both together.
  infos.GetElements()[1].CopyFrom(Objects::CParamInfo("Delay", 2, 10.0f, 300.0f, 10.0f));
  return infos;
}

TEST(LegacyPresetsTest, FilterWithoutBuiltInPresetsGivesAnEmptyBank)
{
  ZentuTest::CDelayGainFilter first(0), second(4);
  EXPECT_EQ(0, first.GetLegacyPresets().GetCount());
  EXPECT_EQ(&first.GetLegacyPresets(), &second.GetLegacyPresets()); // one shared list
}

TEST(LegacyPresetsTest, PresetsAreListedByName)
{
  CLegacyPresets presets;
  presets.Add(new CLegacyPreset(ILegacyPreset::eValues, "Slow", "a text", Values({1, 250})));
  presets.Add(new CLegacyPreset(ILegacyPreset::eRandomMask, "Surprise", nullptr, Values({0, 1})));
  presets.Add(nullptr); // an unfilled entry is skipped when the list is destroyed
  ASSERT_EQ(3, presets.GetCount());
  EXPECT_GE(presets.GetCapacity(), 3);
  EXPECT_STREQ("Slow", presets.Get(0)->GetName());
  EXPECT_STREQ("a text", presets.Get(0)->GetText());
  EXPECT_EQ(nullptr, presets.Get(1)->GetText());
  EXPECT_EQ(ILegacyPreset::eRandomMask, presets.Get(1)->GetType());
  EXPECT_EQ(nullptr, presets.Get(2));
}

TEST(LegacyPresetsTest, ValuesPresetSetsEveryParameter)
{
  const CInfos infos = TwoInfos();
  CLegacyPreset preset(ILegacyPreset::eValues, "Slow", nullptr, Values({1, 250}));
  CLegacyPreset copy(preset);
  CParamsValues values(2);
  ApplyLegacyPreset(copy, infos, values);
  EXPECT_EQ(1.0f, values.GetValue(0));
  EXPECT_EQ(250.0f, values.GetValue(1));
  EXPECT_STREQ("Slow", copy.GetName());
  // Both sides are char pointers, so this compares addresses: the copy must hold its own name
  // string, not share the source's.
  EXPECT_NE(preset.GetName(), copy.GetName());
}

TEST(LegacyPresetsTest, MaskPresetRandomisesOnlyMaskedParametersWithinTheirRange)
{
  const CInfos infos = TwoInfos();
  CLegacyPreset preset(ILegacyPreset::eRandomMask, "Surprise", nullptr, Values({0, 1}));
  SeedRandomGenerator();
  bool moved = false;
  for (int draw = 0; draw < 200; ++draw)
  {
    // The start value -7 lies outside 10 to 300, so the range checks below also prove that the
    // masked parameter was written.
    CParamsValues values = Values({1.5f, -7.0f});
    ApplyLegacyPreset(preset, infos, values);
    ASSERT_EQ(1.5f, values.GetValue(0));
    ASSERT_GE(values.GetValue(1), 10.0f);
    ASSERT_LE(values.GetValue(1), 300.0f);
    // A generator stuck at the minimum would pass the range checks, so at least one of the 200
    // draws must differ from 10.
    moved = moved || values.GetValue(1) != 10.0f;
  }
  EXPECT_TRUE(moved);
}

TEST(LegacyPresetsTest, ShortVectorsAreNeverOverrun)
{
  const CInfos infos = TwoInfos();
  CLegacyPreset preset(ILegacyPreset::eValues, "Long", nullptr, Values({1, 2, 3, 4}));
  // The preset has four values, the infos two and the target one: the first value is stored and
  // the rest have nowhere to go.
  CParamsValues values(1);
  ApplyLegacyPreset(preset, infos, values);
  EXPECT_EQ(1.0f, values.GetValue(0));
}

} // namespace
