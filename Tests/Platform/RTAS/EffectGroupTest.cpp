// Effect types as the library keeps them for the host, and the group's own checks.

#include "Platform/RTAS/ProcessGroup.h"

#include <gtest/gtest.h>

#include <new>

namespace {

// A group that adds as many types as the test asks for and can fail once. It throws after adding
// them, so that the group is left with types it has to discard.
class CTypesGroup : public CEffectGroupMIDI
{
public:
  int hookCalls = 0;
  int typesToAdd = 1;
  bool failOnce = false;

protected:
  void CreateEffectTypes() override
  {
    ++hookCalls;
    for (int i = 0; i < typesToAdd; ++i)
      AddEffectType(new CEffectTypeRTAS(i, MakeOSType('t', 'e', 's', 't')));
    if (failOnce)
    {
      // Cleared before the throw, so that the next attempt goes through.
      failOnce = false;
      throw std::bad_alloc();
    }
  }
};

TEST(EffectGroupTest, CreatesTypesOnceWhenFirstAsked)
{
  CTypesGroup group;
  group.typesToAdd = 2;
  // Asking for the count does not create the types; PrepareEffectTypes does, and calls the hook
  // just once for both calls below.
  EXPECT_EQ(group.GetEffectTypeCount(), 0);
  EXPECT_EQ(group.PrepareEffectTypes(), kPI_NoError);
  EXPECT_EQ(group.PrepareEffectTypes(), kPI_NoError);
  EXPECT_EQ(group.hookCalls, 1);
  ASSERT_EQ(group.GetEffectTypeCount(), 2);
  const auto* second = dynamic_cast<const CEffectTypeRTAS*>(group.GetEffectType(1));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTypeNumber(), 1);
  EXPECT_EQ(second->GetPlugInId(), 0x74657374u);
  EXPECT_EQ(group.GetEffectType(-1), nullptr);
  EXPECT_EQ(group.GetEffectType(2), nullptr);
}

TEST(EffectGroupTest, FailedHookLeavesNoTypesAndIsRetried)
{
  CTypesGroup group;
  group.failOnce = true;
  EXPECT_EQ(group.PrepareEffectTypes(), kPI_UnknownError);
  // One type had been added before the exception, so a count of 0 shows that it was dropped.
  EXPECT_EQ(group.GetEffectTypeCount(), 0);
  EXPECT_EQ(group.PrepareEffectTypes(), kPI_NoError);
  // A type kept from the failed attempt would make this 2.
  EXPECT_EQ(group.GetEffectTypeCount(), 1);
  EXPECT_EQ(group.hookCalls, 2);
}

TEST(EffectGroupTest, GroupWithoutTypesIsReported)
{
  CTypesGroup group;
  group.typesToAdd = 0;
  EXPECT_EQ(group.PrepareEffectTypes(), kPI_NoEffectTypes);
}

TEST(EffectGroupTest, InitializeNeedsTheWholeIdentity)
{
  CEffectGroupMIDI group;
  EXPECT_EQ(group.Initialize(), kPI_IncompleteGroup);
  group.DefineManufacturerNames("Maker\nMK");
  group.DefineManufacturerID(MakeOSType('m', 'k', 'e', 'r'));
  group.DefinePlugInNames("Name\nNm");
  // Names and manufacturer id are set by now, and the missing plug-in id alone is enough for a
  // refusal. Setting the names to null later makes the group incomplete again.
  EXPECT_EQ(group.Initialize(), kPI_IncompleteGroup);
  group.DefinePlugInID(MakeOSType('1', '2', '3', '7'));
  EXPECT_EQ(group.Initialize(), kPI_NoError);
  EXPECT_EQ(group.GetPlugInID(), 0x31323337u);
  group.DefinePlugInNames(nullptr);
  EXPECT_EQ(group.Initialize(), kPI_IncompleteGroup);
}

TEST(EffectGroupTest, StemFormatChannels)
{
  // Indexed by the format code. Different formats may share a channel count: codes 3 and 4 both
  // have four channels. Codes outside 0 to 10 give 0.
  const int expected[] = {1, 2, 3, 4, 4, 5, 6, 6, 7, 7, 8};
  for (int code = 0; code <= 10; ++code)
    EXPECT_EQ(StemFormatChannelCount(code), expected[code]) << code;
  EXPECT_EQ(StemFormatChannelCount(kStemFormat_None), 0);
  EXPECT_EQ(StemFormatChannelCount(11), 0);
}

// A recognisable address that is compared but never dereferenced. Being a global, it can be used
// by the callback lambda without a capture.
CProcess* g_madeProcess = reinterpret_cast<CProcess*>(0x10);

TEST(EffectGroupTest, TypeCreatesInstancesThroughItsCallback)
{
  CEffectTypeRTAS type(0, 1);
  EXPECT_EQ(type.CreateProcess(), nullptr);
  type.SetInstanceCallback([]() -> CProcess* { return g_madeProcess; });
  EXPECT_EQ(type.CreateProcess(), g_madeProcess);
  // An exception from the callback must not reach the caller; it turns into a null process.
  type.SetInstanceCallback([]() -> CProcess* { throw std::bad_alloc(); });
  EXPECT_EQ(type.CreateProcess(), nullptr);
}

} // namespace
