/*
 * Checks the state an instance hands to its host: XML under "Preset" that is written by one
 * instance and read by the same or another one. Results are compared through the written text, the
 * parameter objects and the instance's settings. Tests that read into an instance of their own
 * change it first, so that a value left over from before can be told from a restored default.
 */
#include "InstanceTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace PluginTest;

// The text is compact and compared whole. Its 6 numbered entries leave out the bypass, which has
// its own element and is input 0 of the instance, so "param3" belongs to Inputs().Get(4).
constexpr const char* kFreshState =
    "<?xml version=\"1.0\" encoding=\"utf-8\" ?><Preset><version>2</version><progName>User</progName>"
    "<bypass>0</bypass><inputParams><paramCount>6</paramCount><param0>0</param0><param1>0</param1>"
    "<param2>0</param2><param3>0</param3><param4>0</param4><param5>0</param5></inputParams>"
    "<MIDIInputDefault>1</MIDIInputDefault><MIDIOutputDefault>1</MIDIOutputDefault><model />"
    "<AutomationOutputDefault>1</AutomationOutputDefault></Preset>";

class InstanceState : public testing::Test
{
protected:
  // Gives the instance values that differ from every default.
  static void Edit(CTestInstance& instance)
  {
    auto& internals = instance.Internals();
    // The markup characters have to be escaped on writing and restored on reading for this name to
    // survive.
    internals.SetProgramName("Loud & <clear>");
    instance.Inputs().Get(0)->SetValue(1.0f);
    instance.Inputs().Get(2)->SetValue(2.0f);
    instance.Inputs().Get(4)->SetValue(123.25f);
    instance.Inputs().Get(5)->SetValue(-0.3f);
    internals.GetMIDIInputUseGlobal().SetValue(false);
    internals.GetMIDIController().GetInputCCSettings().Get(1)->SetNumber(74);
    internals.GetMIDIController().GetInputCCSettings().Get(1)->Enable(true);
    internals.GetAutomationOutputUseGlobal().SetValue(false);
  }

  // Holds the configuration that the instances refer to, so it must outlive them; as locals of the
  // tests, they die first.
  CInstanceFolder m_folder;
};

TEST_F(InstanceState, FreshInstanceWritesTheDefaultState)
{
  CTestInstance instance(m_folder.Config());
  EXPECT_EQ(instance.WriteState(), kFreshState);
}

TEST_F(InstanceState, WrittenStateReadsBackIntoAnotherInstance)
{
  CTestInstance source(m_folder.Config());
  Edit(source);
  const std::string state = source.WriteState();
  // The 7 settings are the bypass and the 6 parameters. A fresh state has no such block; it
  // appears here because the instance no longer uses the global MIDI input settings.
  EXPECT_NE(state.find("<MIDIInputSettings><settingCount>7</settingCount>"), std::string::npos) << state;

  CTestInstance target(m_folder.Config());
  ASSERT_TRUE(target.ReadState(state));
  EXPECT_EQ(target.WriteState(), state);
  EXPECT_STREQ(target.Internals().GetProgramName(), "Loud & <clear>");
  EXPECT_FLOAT_EQ(target.Inputs().Get(4)->GetValue(), 123.25f);
  EXPECT_EQ(target.Internals().GetMIDIController().GetInputCCSettings().Get(1)->GetNumber(), 74);
  EXPECT_FALSE(target.Internals().GetAutomationOutputUseGlobal().GetValue());
}

TEST_F(InstanceState, ForeignDocumentIsRefusedAndChangesNothing)
{
  CTestInstance instance(m_folder.Config());
  Edit(instance);
  const std::string before = instance.WriteState();
  // A usable version is not enough: the GlobalSettings text has version 3 and is still refused. So
  // is a "Preset" with no version, with 0 or with "x".
  for (const char* foreign : {"<Config><volume>3</volume><paramCount>1</paramCount></Config>", "<Preset />",
                              "<GlobalSettings><version>3</version><outputRefreshRate>50</outputRefreshRate>"
                              "</GlobalSettings>",
                              "<Preset><version>0</version></Preset>", "<Preset><version>x</version></Preset>"})
  {
    SCOPED_TRACE(foreign);
    EXPECT_FALSE(instance.ReadState(foreign));
    EXPECT_EQ(instance.WriteState(), before);
  }
}

TEST_F(InstanceState, VersionOneIgnoresAutomationEntries)
{
  CTestInstance instance(m_folder.Config());
  // Moves the flag off its default, so finding it true after the read shows that it was reset and
  // the 0 in the text ignored.
  instance.Internals().GetAutomationOutputUseGlobal().SetValue(false);
  ASSERT_TRUE(instance.ReadState("<Preset><version>1</version><progName>Old</progName><bypass>1</bypass>"
                                 "<inputParams><paramCount>6</paramCount><param3>40</param3></inputParams>"
                                 "<AutomationOutputDefault>0</AutomationOutputDefault></Preset>"));
  EXPECT_STREQ(instance.Internals().GetProgramName(), "Old");
  EXPECT_TRUE(instance.Internals().GetAutomationOutputUseGlobal().GetValue());
  EXPECT_FLOAT_EQ(instance.Inputs().Get(0)->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(instance.Inputs().Get(4)->GetValue(), 40.0f);
}

TEST_F(InstanceState, MissingEntriesTakeTheirDefaults)
{
  struct Case
  {
    const char* state;
    float param4; // the 5th input parameter, "param3" in the state
    const char* programName;
  };
  // A missing name gives "Default", not the "User" of a fresh instance, while an empty name stays
  // empty. In the last row the count of 9 exceeds the 6 known parameters: param3 is still taken.
  const Case cases[] = {
      // Entries present but no "paramCount": every parameter goes back to its default.
      {"<Preset><version>2</version><inputParams><param3>40</param3></inputParams></Preset>", 0.0f, "Default"},
      {"<Preset><version>2</version><progName></progName></Preset>", 0.0f, ""},
      // A later version is read as far as its keys are known.
      {"<Preset><version>3</version><progName>New</progName><inputParams><paramCount>9</paramCount>"
       "<param3>7</param3><param8>1</param8></inputParams></Preset>",
       7.0f, "New"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.state);
    CTestInstance instance(m_folder.Config());
    Edit(instance);
    ASSERT_TRUE(instance.ReadState(c.state));
    EXPECT_FLOAT_EQ(instance.Inputs().Get(4)->GetValue(), c.param4);
    EXPECT_FLOAT_EQ(instance.Inputs().Get(0)->GetValue(), 0.0f);
    EXPECT_STREQ(instance.Internals().GetProgramName(), c.programName);
    EXPECT_TRUE(instance.Internals().GetMIDIInputUseGlobal().GetValue());
  }
}

} // namespace
