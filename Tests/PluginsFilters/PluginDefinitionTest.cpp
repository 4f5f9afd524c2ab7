// The product definition and the oscilloscope's tables as the host sees them.

#include "OscilloscopeDriver.h"
#include "PluginsFilters/OscilloscopeTables.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace ZentuTest;
using Zentu::DataModel::Objects::IConstParamInfo;

// ToText hands its result back through the second argument as an array that the caller then owns,
// so it is copied into a string and released with delete[] here. Returning a string lets the
// checks compare contents instead of addresses.
std::string Text(const IConstParamInfo& info, float value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(value, text);
  std::string result(text);
  delete[] text;
  return result;
}

// Turns a null name, unit or comment into the visible text "(null)". Building a std::string from a
// null pointer is undefined, so the checks go through here and a missing text shows up as an
// ordinary mismatch.
std::string Name(const char* name)
{
  return name != nullptr ? name : "(null)";
}

// One expected parameter. The last two fields belong together: sample is the value given to the
// parameter's converter and text the exact result, decimals included, so 150 must give "150.0" for
// Delay while -0.5 must give "-0.50" for Trigger Value. There is no field for the default because
// the test expects 0 for every row.
struct ParamRow
{
  const char* name;
  int type;
  float min;
  float max;
  const char* unit;
  const char* comment;
  float sample;
  const char* text;
};

// The host's parameter list: "Stereo Mode" in front of the oscilloscope's five; every default 0.
const ParamRow kParams[] = {
    {"Stereo Mode", 0, 0.0f, 1.0f, "", "Left-Right or Mid-Side", 1.0f, "Mid-Side"},
    {"View Mode", 1, 0.0f, 2.0f, "", "", 2.0f, "Trigger"},
    {"Sync", 3, 0.0f, 1.0f, "", "", 1.0f, "1"},
    {"Delay", 2, 0.0f, 300.0f, "ms", "", 150.0f, "150.0"},
    {"Trigger Value", 2, -1.0f, 1.0f, "", "", -0.5f, "-0.50"},
    {"Trigger Direction", 2, 0.0f, 1.0f, "", "", 1.0f, "Down"},
};

TEST(PluginDefinition, TopFilterParameterListRangesDefaultsAndTexts)
{
  std::unique_ptr<DSP::IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  ASSERT_NE(filter, nullptr);
  // The cast makes the call go through a const reference, so the list is read with the const form
  // of the getter.
  const auto& infos = static_cast<const DSP::IFilter&>(*filter).GetInputParamInfos();
  // An ASSERT, not an EXPECT: the loop below indexes six entries, and a shorter list must stop the
  // test before it is read past its end.
  ASSERT_EQ(infos.GetCount(), 6);
  for (int i = 0; i < 6; ++i)
  {
    const ParamRow& row = kParams[i];
    const IConstParamInfo& info = *infos.Get(i);
    // Adds the row's name to every failure inside the loop, since the checks themselves print only
    // the values that differ.
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Name(info.GetName()), row.name);
    EXPECT_EQ(info.GetType(), row.type);
    EXPECT_EQ(info.GetMin(), row.min);
    EXPECT_EQ(info.GetMax(), row.max);
    EXPECT_EQ(info.GetDefault(), 0.0f);
    EXPECT_EQ(Name(info.GetUnit()), row.unit);
    EXPECT_EQ(Name(info.GetComment()), row.comment);
    EXPECT_EQ(Text(info, row.sample), row.text);
  }
  // The table samples one value per parameter, so the remaining texts of the named choices are
  // checked here: View Mode 2 was covered as "Trigger", which leaves 0 and 1.
  EXPECT_EQ(Text(*infos.Get(1), 0.0f), "Flow");
  EXPECT_EQ(Text(*infos.Get(1), 1.0f), "Loop");
  EXPECT_EQ(Text(*infos.Get(0), 0.0f), "Stereo");
  EXPECT_EQ(Text(*infos.Get(5), 0.0f), "Up");
}

// These tables describe one oscilloscope and lack "Stereo Mode", so an index here is one lower
// than in the host's list: View Mode is 0 here and 1 there, Trigger Direction 4 here and 5 there.
TEST(PluginDefinition, TablesHoldFiveParametersAndTwoCurves)
{
  const auto& params = PluginsFilters::GetOscilloscopeParamInfos();
  ASSERT_EQ(params.GetCount(), 5);
  EXPECT_EQ(Name(params.Get(0)->GetName()), "View Mode");
  EXPECT_EQ(Name(params.Get(4)->GetName()), "Trigger Direction");
  const auto& curves = PluginsFilters::GetOscilloscopeCurveInfos();
  ASSERT_EQ(curves.GetCount(), 2);
  EXPECT_EQ(Name(curves.Get(0)->GetName()), "Waveform");
  EXPECT_EQ(Name(curves.Get(1)->GetName()), "Histogram");
}

TEST(PluginDefinition, FourCurvesWithChannelLabelsAndAxes)
{
  std::unique_ptr<DSP::IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  const auto& curves = static_cast<const DSP::IFilter&>(*filter).GetCurveInfos();
  // The two curves of the table appear once per channel, at index 2 * channel + curve. Channel 2
  // therefore has its waveform at 2 and its histogram at 3, the two entries whose axes are checked
  // further down.
  ASSERT_EQ(curves.GetCount(), 4);
  const char* names[] = {"Waveform (1)", "Histogram (1)", "Waveform (2)", "Histogram (2)"};
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Name(curves.Get(i)->GetName()), names[i]);
  // Curve values and dirty flags are lists parallel to the descriptions, so their counts must
  // agree for one index to serve all three.
  EXPECT_EQ(filter->GetOutputCurves().GetCount(), 4);
  EXPECT_EQ(filter->GetOutputCurvesDirty().GetCount(), 4);

  const auto& waveform = *curves.Get(2);
  EXPECT_EQ(Name(waveform.GetXInfo().GetName()), "Time");
  EXPECT_EQ(Name(waveform.GetXInfo().GetUnit()), "s");
  EXPECT_EQ(waveform.GetXInfo().GetMin(), -1.0f);
  EXPECT_EQ(waveform.GetXInfo().GetMax(), 0.0f);
  EXPECT_EQ(Text(waveform.GetXInfo(), -0.25f), "-0.25");
  EXPECT_EQ(Name(waveform.GetYInfo().GetName()), "Value");
  const auto& histogram = *curves.Get(3);
  EXPECT_EQ(Name(histogram.GetXInfo().GetName()), "Values");
  EXPECT_EQ(Name(histogram.GetYInfo().GetName()), "Normalized");
  EXPECT_EQ(histogram.GetYInfo().GetMax(), 1.0f);
  EXPECT_EQ(Text(histogram.GetXInfo(), 0.5f), "0.50");
}

TEST(PluginDefinition, ProbeAt44100HasTwoInputsAndNoOutputs)
{
  std::unique_ptr<DSP::IFilter> probe(Zentu::Audio::Plugin::CreatePluginFilter());
  bool reset = true;
  probe->SetSampleRate(44100.0, reset);
  const DSP::IProcessInfo& info = probe->GetProcessInfo();
  EXPECT_EQ(info.GetInputs().GetCount(), 2);
  EXPECT_EQ(info.GetOutputs().GetCount(), 0);
  EXPECT_EQ(Name(info.GetInputs().Get(1)->GetName()), "In");
  // With Delay at its default of 0 the tail is 44100 samples, which is one second at the rate set
  // above.
  EXPECT_EQ(probe->GetTailLength(), 44100);
  EXPECT_EQ(probe->GetLatency(), 0);
  EXPECT_NE(probe->GetOutputDataSync(), nullptr);
}

TEST(PluginDefinition, ProductInfoIdAndRefreshRate)
{
  const auto& info = Zentu::Audio::Plugin::GetProductInfo();
  EXPECT_EQ(Name(info.GetName()), "Ostrel's Wavelorn");
  EXPECT_EQ(Name(info.GetVersion()), "1.7");
  EXPECT_NE(info.GetCopyright(), nullptr);
  EXPECT_NE(info.GetComment(), nullptr);

  const std::uint32_t id = Zentu::Audio::Plugin::GetPluginId();
  // Unpacks the id from its highest byte to its lowest, so "1237" corresponds to 0x31323337 in
  // ASCII. The closing 0 ends the string for EXPECT_STREQ.
  const char code[5] = {static_cast<char>(id >> 24), static_cast<char>(id >> 16), static_cast<char>(id >> 8),
                        static_cast<char>(id), 0};
  EXPECT_STREQ(code, "1237");
  EXPECT_EQ(Zentu::Audio::Plugin::GetDefaultOutputRefreshRate(), 50.0);

  // Each filter reports the oscilloscope's own product info.
  std::unique_ptr<DSP::IFilter> filter(Zentu::Audio::Plugin::CreatePluginFilter());
  EXPECT_EQ(Name(filter->GetProductInfo().GetName()), "Oscilloscope");
  EXPECT_EQ(Name(filter->GetProductInfo().GetVersion()), "2.0");
  EXPECT_EQ(Name(filter->GetProductInfo().GetComment()), "Audio Oscilloscope");
}

TEST(PluginDefinition, DefaultsStartInFlowWithoutSyncDelayOrTrigger)
{
  COscilloscopeDriver driver;
  // Looks at the second channel after constructing the driver, with no parameter set by the test,
  // so the values are those the oscilloscope starts with.
  const PluginsFilters::COscilloscope& channel = driver.Channel(1);
  EXPECT_EQ(channel.GetViewMode(), PluginsFilters::COscilloscope::ViewModeFlow);
  EXPECT_FALSE(channel.GetSync());
  EXPECT_EQ(channel.GetDelay(), 0);
  EXPECT_EQ(channel.GetTriggerValue(), 0.0f);
  EXPECT_EQ(channel.GetTriggerDirection(), PluginsFilters::COscilloscope::TriggerUp);
  EXPECT_EQ(driver.Top().GetControl(), -1.0f);
}

} // namespace
