// The plug-in's identity towards the host: the group NewPlugIn makes and the effect types it
// offers for each channel layout.

#include "PluginsFilters/PluginDefinition.h"
#include "ZentuExt/RTASPlugin/ChannelLayout.h"
#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/ProcessGroupFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace ZentuExt::RTASPlugin;
using Zentu::Audio::DSP::CProcessInfo;
using Zentu::DataModel::Objects::CProductInfo;

// One name in three lengths, split by line feeds: 17, 11 and 8 characters.
const char* const kNames = "Ostrel's Wavelorn\nOA Wavelorn\nOAWavlrn";

struct TypeLayout
{
  std::int32_t inputFormat;
  std::int32_t outputFormat;
  int inputChannels;
  int outputChannels;
};

// The channel layouts of the group's types, in the group's order, which the comparisons depend on.
// When the types cannot be prepared the list is empty, so a test expecting layouts fails instead
// of reading types that were not made.
std::vector<TypeLayout> Layouts(CEffectGroup& group)
{
  std::vector<TypeLayout> layouts;
  if (group.PrepareEffectTypes() != kPI_NoError)
    return layouts;
  for (int i = 0; i < group.GetEffectTypeCount(); ++i)
  {
    const CEffectType& type = *group.GetEffectType(i);
    layouts.push_back({type.GetInputStemFormat(), type.GetOutputStemFormat(), type.GetInputChannelCount(),
                       type.GetOutputChannelCount()});
  }
  return layouts;
}

// Comparing two vectors of layouts needs this operator, and gtest finds PrintTo by argument
// lookup; both have to stay in the namespace of TypeLayout.
bool operator==(const TypeLayout& a, const TypeLayout& b)
{
  return a.inputFormat == b.inputFormat && a.outputFormat == b.outputFormat && a.inputChannels == b.inputChannels &&
         a.outputChannels == b.outputChannels;
}

void PrintTo(const TypeLayout& l, std::ostream* os)
{
  *os << "{" << l.inputFormat << "," << l.outputFormat << "," << l.inputChannels << "," << l.outputChannels << "}";
}

TEST(RTASProcessGroupTest, NewPlugInMakesTheProductsGroupOnce)
{
  // The group outlives a single test, so one left by earlier code is closed first; otherwise
  // NewPlugIn would keep it and the checks would look at an old group.
  ClosePlugIn();
  ASSERT_EQ(NewPlugIn(), kPI_NoError);
  auto* group = dynamic_cast<CRTASProcessGroup*>(GetProcessGroup());
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(NewPlugIn(), kPI_NoError);
  EXPECT_EQ(GetProcessGroup(), group);

  EXPECT_EQ(group->GetPlugInID(), 0x31323337u);
  EXPECT_EQ(group->GetPlugInIdentifier(), 0x31323337u);
  EXPECT_EQ(group->GetManufacturerID(), 0x7679726Eu);
  EXPECT_EQ(group->GetManufacturerNames(), "Ostrel Audio\nOSL");
  EXPECT_EQ(group->GetPlugInNames(), kNames);
  EXPECT_EQ(group->GetOptionFlags(), 1);
  EXPECT_TRUE(group->IsSecondTypeEnabled());

  const auto& product = Zentu::Audio::Plugin::GetProductInfo();
  // Different addresses with equal texts: the group holds its own copy of the product info.
  EXPECT_NE(&group->GetProductInfo(), &product);
  EXPECT_STREQ(group->GetProductInfo().GetName(), product.GetName());
  EXPECT_STREQ(group->GetProductInfo().GetVersion(), product.GetVersion());

  // The oscilloscope: two inputs, no outputs.
  EXPECT_EQ(group->GetProcessDescription().GetInputs().GetCount(), 2);
  EXPECT_EQ(group->GetProcessDescription().GetOutputs().GetCount(), 0);
  // Compares addresses, so both calls have to return the same object and not merely equal ones.
  EXPECT_EQ(&CacheProcessDescription(), &CacheProcessDescription());

  const std::vector<TypeLayout> expected = {{1, 1, 2, 2}, {0, 0, 1, 1}};
  EXPECT_EQ(Layouts(*group), expected);
  ClosePlugIn();
  EXPECT_EQ(GetProcessGroup(), nullptr);
}

TEST(RTASProcessGroupTest, EveryTypeCarriesTheIdentity)
{
  CRTASProcessGroup group(0x31323337, Zentu::Audio::Plugin::GetProductInfo(), CProcessInfo(2, 0));
  // Set before the types are prepared, since the second, mono type is offered only when this is
  // on.
  group.SetSecondTypeEnabled(true);
  ASSERT_EQ(group.PrepareEffectTypes(), kPI_NoError);
  // Stops the test here on another count, because the loop reads types 0 and 1.
  ASSERT_EQ(group.GetEffectTypeCount(), 2);
  for (int i = 0; i < 2; ++i)
  {
    SCOPED_TRACE(i);
    const auto* type = dynamic_cast<const CEffectTypeRTAS*>(group.GetEffectType(i));
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetTypeNumber(), i);
    EXPECT_EQ(type->GetPlugInId(), 0x31323337u);
    EXPECT_EQ(type->GetTypeNames(), kNames);
    EXPECT_EQ(type->GetCategory(), 6);
    EXPECT_EQ(type->GetCapabilities(), (std::vector<std::int32_t>{8, 48, 55, 60, 29}));
    EXPECT_EQ(type->GetInstanceCallback(), &CreateEffectProcess);
  }
}

struct LayoutCase
{
  int inputs;
  int outputs;
  bool secondType;
  std::vector<TypeLayout> expected;
};

TEST(RTASProcessGroupTest, TypesFollowTheFiltersChannels)
{
  const TypeLayout mono{0, 0, 1, 1};
  // A side without channels takes the other side's count: 2 in and 0 out give 2 and 2, 0 in and 4
  // out give 4 and 4, and with neither both become 2. The mono type follows when enabled, but is
  // not repeated when the first type is mono already, as with 1 in and 1 out.
  const LayoutCase cases[] = {
      {2, 0, true, {{1, 1, 2, 2}, mono}},
      {2, 0, false, {{1, 1, 2, 2}}},
      {1, 0, true, {mono}},
      {1, 1, true, {mono}},
      {0, 0, true, {{1, 1, 2, 2}, mono}},
      {0, 4, true, {{3, 3, 4, 4}, mono}},
      {2, 1, true, {{1, 0, 2, 1}, mono}},
      {6, 6, true, {{6, 6, 6, 6}, mono}},
      {8, 7, true, {{10, 8, 8, 7}, mono}},
      {9, 2, true, {{-1, 1, 0, 2}, mono}}, // no stem format above 8 channels, and no count
  };
  for (const LayoutCase& c : cases)
  {
    SCOPED_TRACE(std::to_string(c.inputs) + " in, " + std::to_string(c.outputs) + " out");
    CRTASProcessGroup group(0x31323337, Zentu::Audio::Plugin::GetProductInfo(), CProcessInfo(c.inputs, c.outputs));
    group.SetSecondTypeEnabled(c.secondType);
    EXPECT_EQ(Layouts(group), c.expected);
  }
}

TEST(RTASProcessGroupTest, ChannelCountsToStemFormats)
{
  // Indexed by channel count. The codes have gaps, so they cannot be computed as count minus one:
  // 4 channels give 3, but 5 give 5, 7 give 8 and 8 give 10. Counts of 0 and 9 have no format and
  // give -1.
  const std::int32_t expected[] = {-1, 0, 1, 2, 3, 5, 6, 8, 10, -1};
  for (int count = 0; count <= 9; ++count)
    EXPECT_EQ(ChannelCountToStemFormat(count), expected[count]) << count;
  EXPECT_EQ(ChannelCountToStemFormat(-1), -1);
  // Every code the adapter gives maps back to its count.
  for (int count = 1; count <= 8; ++count)
    EXPECT_EQ(StemFormatChannelCount(ChannelCountToStemFormat(count)), count) << count;
}

TEST(RTASProcessGroupTest, GroupNamesComeFromItsOwnProductCopy)
{
  // The name differs from the plug-in's own product, so names taken from there instead of from the
  // argument would show up as kNames.
  CProductInfo product("Ostrel's Wavelorn RTAS (Stereo)", "2.0", "", "");
  CRTASProcessGroup group(0x31323337, product, CProcessInfo(2, 0));
  // The name of 31 characters comes back in 24, 16 and 8. The longest form loses the bracket and
  // is cut after the S; the two shorter ones drop "RTAS" and keep a shortened "(Stereo)", so the
  // layout can still be told.
  EXPECT_EQ(group.GetPlugInNames(), "Ostrel's Wavelorn RTAS S\nOAWavelorn(Ster)\nOAWvn(S)");
  EXPECT_EQ(group.Initialize(), kPI_NoError);
}

} // namespace
