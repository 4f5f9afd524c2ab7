/*
 * Checks how an audio plugin instance builds its preset bank, either from a factory.presets XML
 * file in its data folder or from the presets its filter supplies. Each test arranges the folder
 * or the filter first, then creates the instance on that folder's configuration, because the bank
 * is read through the finished instance. Applying a preset is judged by the input values, by the
 * program name and, where nothing should happen, by comparing the whole written state before and
 * after.
 */
#include "InstanceTestSupport.h"

#include "Zentu/Audio/DSP/LegacyPresets.h"
#include "Zentu/Audio/Plugin/AudioPluginPresets.h"

#include <gtest/gtest.h>

namespace {

using namespace PluginTest;
using Zentu::Audio::DSP::CLegacyPreset;
using Zentu::Audio::DSP::CLegacyPresets;
using Zentu::Audio::DSP::CParamsValues;
using Zentu::Audio::DSP::ILegacyPreset;
using Zentu::Audio::Plugin::CAudioPluginXMLPresets;

// The product's filter with built-in presets.
class CPresetOscilloscope : public PluginsFilters::CStereoOscilloscope
{
public:
  // Values are given in parameter order, and the list takes its size from them, so a preset may
  // hold fewer values than the filter has parameters.
  void Add(int type, const char* name, std::initializer_list<float> values)
  {
    CParamsValues list(static_cast<int>(values.size()));
    int i = 0;
    for (float value : values)
      list.SetValue(i++, value);
    m_presets.Add(new CLegacyPreset(type, name, nullptr, list));
  }
  const Zentu::Audio::DSP::ILegacyPresets& GetLegacyPresets() const override { return m_presets; }

private:
  CLegacyPresets m_presets;
};

// Builds the inside of one entry: a complete state with version, name, bypass and parameters. The
// caller wraps it in a numbered element such as Preset2 and passes the parameter elements as ready
// XML.
std::string Preset(const char* name, const char* params)
{
  return std::string("<version>2</version><progName>") + name + "</progName><bypass>0</bypass><inputParams>" + params +
         "</inputParams>";
}

class Presets : public testing::Test
{
protected:
  // The body goes in unescaped between the Presets tags. Call this before creating the instance
  // that should list the file.
  void WriteFactoryPresets(const std::string& body)
  {
    WriteFile(m_folder.DataFolder() / "Presets" / "factory.presets",
              "<?xml version=\"1.0\" ?><Presets>" + body + "</Presets>");
  }

  CInstanceFolder m_folder;
};

TEST_F(Presets, FactoryFileListsItsEntriesAndAppliesThem)
{
  // Entry 2 stands before entry 0 and entry 1 is absent, so this shows that the index comes from
  // the element name and not from the position. The gap still counts, with an empty name.
  WriteFactoryPresets("<PresetCount>3</PresetCount><Preset2>" +
                      Preset("Slow", "<paramCount>6</paramCount><param1>1</param1><param3>250</param3>") +
                      "</Preset2><Preset0>" + Preset("Fast", "<paramCount>6</paramCount>") + "</Preset0>");
  CTestInstance instance(m_folder.Config());
  auto& presets = instance.Internals().GetPresets();
  ASSERT_EQ(presets.GetCount(), 3);
  EXPECT_STREQ(presets.Get(0)->GetName(), "Fast");
  EXPECT_STREQ(presets.Get(1)->GetName(), "");
  EXPECT_STREQ(presets.Get(2)->GetName(), "Slow");

  presets.Get(2)->Apply();
  EXPECT_STREQ(instance.Internals().GetProgramName(), "Slow");
  // Input 0 is the bypass switch, so a parameter's number in the file is one lower than its input
  // index: param1 arrives at input 2 and param3 at input 4.
  EXPECT_FLOAT_EQ(instance.Inputs().Get(2)->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(instance.Inputs().Get(4)->GetValue(), 250.0f);

  const std::string before = instance.WriteState();
  presets.Get(1)->Apply(); // no entry
  EXPECT_EQ(instance.WriteState(), before);
}

TEST_F(Presets, EntriesThatAreNoStateChangeNothing)
{
  // The entry has a name and a bypass value but neither version nor inputParams. Comparing the
  // full state shows that not even the bypass or the program name is taken from it.
  WriteFactoryPresets("<PresetCount>1</PresetCount><Preset0><progName>Broken</progName><bypass>1</bypass></Preset0>");
  CTestInstance instance(m_folder.Config());
  const std::string before = instance.WriteState();
  instance.Internals().GetPresets().Get(0)->Apply();
  EXPECT_EQ(instance.WriteState(), before);
}

TEST_F(Presets, CountsFromTheFileAreKeptWithinBounds)
{
  for (const char* count : {"-5", "2147483647", "many"})
  {
    SCOPED_TRACE(count);
    WriteFactoryPresets(std::string("<PresetCount>") + count + "</PresetCount>");
    CTestInstance instance(m_folder.Config());
    // A count above the limit is cut to kMaxPresets, while a negative count and one that is not a
    // number both give an empty bank.
    const int expected = std::string(count) == "2147483647" ? CAudioPluginXMLPresets::kMaxPresets : 0;
    EXPECT_EQ(instance.Internals().GetPresets().GetCount(), expected);
  }
}

TEST_F(Presets, WithoutAFactoryFileTheFiltersBuiltInPresetsAreListed)
{
  auto* filter = new CPresetOscilloscope();
  filter->Add(ILegacyPreset::eValues, "Values", {1.0f, 2.0f, 0.0f, 80.0f, 0.5f, 1.0f});
  filter->Add(ILegacyPreset::eValues, "Short", {0.0f, 1.0f});
  // A mask of zeros selects no parameter, so applying this preset may change only the bypass and
  // the program name.
  filter->Add(ILegacyPreset::eRandomMask, "Nothing random", {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
  CTestInstance instance(m_folder.Config(), nullptr, filter);
  auto& presets = instance.Internals().GetPresets();
  ASSERT_EQ(presets.GetCount(), 3);
  EXPECT_STREQ(presets.Get(1)->GetName(), "Short");

  // Bypass is switched on first, so that the zero read after Apply proves the preset switched it
  // off.
  instance.Inputs().Get(0)->SetValue(1.0f);
  presets.Get(0)->Apply();
  EXPECT_FLOAT_EQ(instance.Inputs().Get(0)->GetValue(), 0.0f);
  const float expected[] = {1.0f, 2.0f, 0.0f, 80.0f, 0.5f, 1.0f};
  for (int i = 0; i < 6; ++i)
    EXPECT_FLOAT_EQ(instance.Inputs().Get(i + 1)->GetValue(), expected[i]) << i;
  EXPECT_STREQ(instance.Internals().GetProgramName(), "Values");

  // Fewer values than parameters: the rest keep theirs.
  presets.Get(1)->Apply();
  // "Short" holds 0 and 1, which go to inputs 1 and 2. Input 4 still has the 80 left by "Values",
  // so this part depends on the preset applied before it.
  EXPECT_FLOAT_EQ(instance.Inputs().Get(1)->GetValue(), 0.0f);
  EXPECT_FLOAT_EQ(instance.Inputs().Get(2)->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(instance.Inputs().Get(4)->GetValue(), 80.0f);

  instance.Inputs().Get(0)->SetValue(1.0f);
  presets.Get(2)->Apply();
  EXPECT_FLOAT_EQ(instance.Inputs().Get(0)->GetValue(), 0.0f);
  EXPECT_STREQ(instance.Internals().GetProgramName(), "Nothing random");
  EXPECT_FLOAT_EQ(instance.Inputs().Get(4)->GetValue(), 80.0f);
}

TEST_F(Presets, NoFactoryFileAndNoBuiltInPresetsGiveAnEmptyBank)
{
  CTestInstance instance(m_folder.Config());
  EXPECT_EQ(instance.Internals().GetPresets().GetCount(), 0);
}

} // namespace
