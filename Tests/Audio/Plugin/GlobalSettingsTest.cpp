/*
 * Exercises the plug-in's global settings in memory, in their XML file and across threads, with a
 * new temporary folder for each test. The usual path is to size the settings through parameter
 * infos, fill a list from them, edit it, hand it back, and then save or load. Sizing comes first
 * because the number of items and their default channels and numbers depend on the parameter
 * count. Other tests put damaged, foreign or unreadable content where the file belongs, or fill
 * the disk, and check the values, messages and folder contents that remain.
 */
#include "PluginTestSupport.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/AudioPluginFilePaths.h"
#include <gtest/gtest.h>

#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/TestSeed.h"

#include <sys/stat.h>

#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using namespace Zentu::Audio::Plugin;
using PluginTest::CTempFolder;
using PluginTest::ReadFile;
using PluginTest::WriteFile;
using Zentu::DataModel::Objects::CParamInfo;

// Hands both folders straight to the base class, so a test decides where the settings file lies.
// An empty userFolder gives an empty global settings path, which GlobalSettingsWithoutFile relies
// on.
class CTestPaths : public CAudioPluginFilePathsBase
{
public:
  CTestPaths(const std::string& dataFolder, const std::string& userFolder)
  {
    FillPaths(dataFolder.c_str(), userFolder.c_str());
  }
};

// Counts notifications, so a test can tell a missing one from a repeated one. The count is a plain
// int and is meant for use from one thread.
class CCounter : public Zentu::Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

// Shifts the range by one per index, so an entry that got another parameter's range is noticed:
// with min 0 and max 1, item 2 gets 2 to 3. A count of 0 gives an empty list.
CParamInfos MakeInfos(int count, float min, float max)
{
  CParamInfos infos(count);
  for (int i = 0; i < count; ++i)
  {
    infos.GetElements()[i].SetMin(min + static_cast<float>(i));
    infos.GetElements()[i].SetMax(max + static_cast<float>(i));
  }
  return infos;
}

// Takes over a buffer handed out by GetSkinFile and frees it with delete[]; the returned string is
// built before owned goes away. The pointer must not be null, because a std::string cannot be
// built from a null one.
std::string Take(char* text)
{
  std::unique_ptr<char[]> owned(text);
  return owned.get();
}

class GlobalSettings : public testing::Test
{
protected:
  GlobalSettings()
    : m_dataFolder((m_temp.Path() / "X data").string()),
      m_paths(m_dataFolder, m_temp.Path().string()),
      m_settings(&m_paths, m_dataFolder.c_str())
  {
  }

  // Inputs get the ranges 0 to 1, 1 to 2 and so on, outputs -10 to 10, -9 to 11 and so on. Lists
  // fetched afterwards are made with the same counts.
  void Size(int inputs, int outputs)
  {
    m_settings.SetParameterInfos(MakeInfos(inputs, 0.0f, 1.0f), MakeInfos(outputs, -10.0f, 10.0f));
  }

  std::filesystem::path File() const { return m_paths.GetGlobalSettingsFilePath(); }

  // The order of these members matters: they are built from top to bottom and destroyed in
  // reverse. The data folder's path needs m_temp, and m_settings is given a pointer to m_paths, so
  // it has to be built after m_paths and die before it.
  CTempFolder m_temp;
  std::string m_dataFolder;
  CTestPaths m_paths;
  CAudioPluginDefaultSettings m_settings;
};

// The whole file is compared byte for byte, so element order, indentation and number format are
// all fixed here: -10.0f is written as -10 and 25.5 as 25.5. An intended change of the format has
// to be made in the expected text too.
TEST_F(GlobalSettings, SavedTextIsExact)
{
  Size(1, 1);
  CMIDICCSettings inputs(1);
  // Filling the list first means that the fields not edited below, such as channel and number, go
  // back with their defaults.
  m_settings.GetInputCCSettings(inputs);
  inputs.Get(0)->Enable(true);
  inputs.Get(0)->SetCurve(Zentu::DataModel::Objects::kCurveExp);
  m_settings.SetInputCCSettings(inputs);
  m_settings.SetSkinFile((m_dataFolder + "/Skins/dark.xml").c_str());
  m_settings.SetOutputRefreshRate(25.5);
  ASSERT_TRUE(m_settings.Save());

  const std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n"
                               "<GlobalSettings>\n"
                               "    <version>3</version>\n"
                               "    <skinFile>Skins/dark.xml</skinFile>\n"
                               "    <inputCCSettings>\n"
                               "        <itemCount>1</itemCount>\n"
                               "        <item0>\n"
                               "            <channel>0</channel>\n"
                               "            <version>1</version>\n"
                               "            <number>0</number>\n"
                               "            <enabled>1</enabled>\n"
                               "            <curve>Exp</curve>\n"
                               "            <min>0</min>\n"
                               "            <max>1</max>\n"
                               "        </item0>\n"
                               "    </inputCCSettings>\n"
                               "    <outputCCSettings>\n"
                               "        <itemCount>1</itemCount>\n"
                               "        <item0>\n"
                               "            <channel>1</channel>\n"
                               "            <version>1</version>\n"
                               "            <number>1</number>\n"
                               "            <enabled>0</enabled>\n"
                               "            <curve>Linear</curve>\n"
                               "            <min>-10</min>\n"
                               "            <max>10</max>\n"
                               "        </item0>\n"
                               "    </outputCCSettings>\n"
                               "    <outputAutomationSettings>\n"
                               "        <itemCount>1</itemCount>\n"
                               "        <item0>\n"
                               "            <version>1</version>\n"
                               "            <enabled>0</enabled>\n"
                               "        </item0>\n"
                               "    </outputAutomationSettings>\n"
                               "    <outputRefreshRate>25.5</outputRefreshRate>\n"
                               "</GlobalSettings>\n";
  EXPECT_EQ(expected, ReadFile(File()));

  // Saving again writes the same bytes.
  ASSERT_TRUE(m_settings.Save());
  EXPECT_EQ(expected, ReadFile(File()));
}

// With 6 inputs the channel stays 0 and the number equals the index. Outputs start at channel 1,
// number 1, so output 1 has number 2. The ranges come from the parameter infos: input 5 gets 5 to
// 6.
TEST_F(GlobalSettings, InputDefaultsFollowTheParameterCount)
{
  Size(6, 2);
  CMIDICCSettings inputs(6);
  m_settings.GetInputCCSettings(inputs);
  for (int i = 0; i < 6; ++i)
  {
    EXPECT_EQ(0, inputs.Get(i)->GetChannel());
    EXPECT_EQ(i, inputs.Get(i)->GetNumber());
    EXPECT_FALSE(inputs.Get(i)->IsEnabled());
    EXPECT_EQ(static_cast<float>(i), inputs.Get(i)->GetMin());
    EXPECT_EQ(static_cast<float>(i) + 1.0f, inputs.Get(i)->GetMax());
  }
  CMIDICCSettings outputs(2);
  m_settings.GetOutputCCSettings(outputs);
  EXPECT_EQ(1, outputs.Get(0)->GetChannel());
  EXPECT_EQ(1, outputs.Get(0)->GetNumber());
  EXPECT_EQ(1, outputs.Get(1)->GetChannel());
  EXPECT_EQ(2, outputs.Get(1)->GetNumber());
}

// One channel has 128 numbers, so 130 inputs need two, and their channels count from 1 instead of
// staying 0. Input 128 gets channel 128 / 128 + 1 = 2 and number 128 % 128 = 0. Outputs run one
// number ahead: output 126 has number 127, and output 127 already moves on to channel 2, number 0.
TEST_F(GlobalSettings, ManyParametersSpreadOverChannels)
{
  Size(130, 130);
  CMIDICCSettings inputs(130);
  m_settings.GetInputCCSettings(inputs);
  EXPECT_EQ(1, inputs.Get(0)->GetChannel());
  EXPECT_EQ(0, inputs.Get(0)->GetNumber());
  EXPECT_EQ(1, inputs.Get(127)->GetChannel());
  EXPECT_EQ(127, inputs.Get(127)->GetNumber());
  EXPECT_EQ(2, inputs.Get(128)->GetChannel());
  EXPECT_EQ(0, inputs.Get(128)->GetNumber());

  CMIDICCSettings outputs(130);
  m_settings.GetOutputCCSettings(outputs);
  EXPECT_EQ(1, outputs.Get(126)->GetChannel());
  EXPECT_EQ(127, outputs.Get(126)->GetNumber());
  EXPECT_EQ(2, outputs.Get(127)->GetChannel());
  EXPECT_EQ(0, outputs.Get(127)->GetNumber());

  // Channels wrap after 16: 16 * 128 inputs fill every channel once.
  Size(16 * 128 + 1, 0);
  CMIDICCSettings all(16 * 128 + 1);
  m_settings.GetInputCCSettings(all);
  // Index 2047 is the last one on channel 16. Index 2048 would need channel 17 and starts again at
  // channel 1.
  EXPECT_EQ(16, all.Get(16 * 128 - 1)->GetChannel());
  EXPECT_EQ(1, all.Get(16 * 128)->GetChannel());
}

TEST_F(GlobalSettings, RoundTripThroughTheFile)
{
  Size(3, 2);
  CMIDICCSettings inputs(3), outputs(2);
  CAutomationSettings automation(2);
  m_settings.GetInputCCSettings(inputs);
  m_settings.GetOutputCCSettings(outputs);
  m_settings.GetAutomationSettings(automation);
  inputs.Get(2)->SetChannel(9);
  inputs.Get(2)->SetNumber(100);
  inputs.Get(2)->Enable(true);
  // This value is exact in binary, so it can be compared for equality after its way through
  // decimal text.
  inputs.Get(2)->SetMin(-0.125f);
  outputs.Get(1)->SetCurve(Zentu::DataModel::Objects::kCurveLog3);
  automation.Get(1)->Enable(true);
  m_settings.SetInputCCSettings(inputs);
  m_settings.SetOutputCCSettings(outputs);
  m_settings.SetAutomationSettings(automation);
  m_settings.SetOutputRefreshRate(12.0);
  // This path lies outside the data folder, so it has to come back complete, with nothing cut off
  // or put in front.
  const std::string elsewhere = (m_temp.Path() / "other" / "skin.xml").string();
  m_settings.SetSkinFile(elsewhere.c_str());
  ASSERT_TRUE(m_settings.Save());

  // A second object over the same paths can take the edited values only from the file, so a value
  // that Save left out is noticed. It gets the same parameter counts before it loads.
  CAudioPluginDefaultSettings read(&m_paths, m_dataFolder.c_str());
  read.SetParameterInfos(MakeInfos(3, 0.0f, 1.0f), MakeInfos(2, -10.0f, 10.0f));
  read.Load();
  CMIDICCSettings readInputs(3), readOutputs(2);
  CAutomationSettings readAutomation(2);
  read.GetInputCCSettings(readInputs);
  read.GetOutputCCSettings(readOutputs);
  read.GetAutomationSettings(readAutomation);
  EXPECT_EQ(9, readInputs.Get(2)->GetChannel());
  EXPECT_EQ(100, readInputs.Get(2)->GetNumber());
  EXPECT_TRUE(readInputs.Get(2)->IsEnabled());
  EXPECT_EQ(-0.125f, readInputs.Get(2)->GetMin());
  EXPECT_EQ(0, readOutputs.Get(1)->GetCurve());
  EXPECT_FALSE(readAutomation.Get(0)->IsEnabled());
  EXPECT_TRUE(readAutomation.Get(1)->IsEnabled());
  EXPECT_EQ(12.0, read.GetOutputRefreshRate());
  EXPECT_EQ(elsewhere, Take([&] {
              char* out = nullptr;
              read.GetSkinFile(&out);
              return out;
            }()));
}

TEST_F(GlobalSettings, SkinInsideTheDataFolderIsStoredRelative)
{
  Size(0, 0);
  m_settings.SetSkinFile((m_dataFolder + "/Skins/dark.xml").c_str());
  ASSERT_TRUE(m_settings.Save());
  EXPECT_NE(std::string::npos, ReadFile(File()).find("<skinFile>Skins/dark.xml</skinFile>"));

  // Replaces the path in memory, so the one checked below must come from the file, with the data
  // folder put in front of the stored relative part.
  m_settings.SetSkinFile("/elsewhere");
  m_settings.Load();
  char* skin = nullptr;
  m_settings.GetSkinFile(&skin);
  EXPECT_EQ(m_dataFolder + "/Skins/dark.xml", Take(skin));
}

struct FileCase
{
  // Becomes part of the test's name, so it must be unique and may not contain spaces or
  // punctuation.
  const char* name;
  const char* text;       // null: no file at all
  bool automationEnabled; // automation item 0 after the load (disabled by default)
  double rate;
  int inputNumber; // input item 0 after the load (0 by default)
};

// The version decides which entries count: version 1 already takes input settings, automation
// needs 2 and the refresh rate 3, so the version 2 row enables automation but keeps the rate at
// 50. The root element's name does not matter. A document that breaks off gives nothing, so the 5
// in the truncated row is lost. In a readable one, a bad value falls back alone: channel 999 and
// number -4 both end as 0.
const FileCase kFileCases[] = {
    {"missing", nullptr, false, 50.0, 0},
    {"notXml", "this is not xml", false, 50.0, 0},
    {"truncated", "<GlobalSettings><version>3</version><inputCCSettings><item0><number>5", false, 50.0, 0},
    {"empty", "", false, 50.0, 0},
    {"binary", "\x01\x02\xff\xfe<\x00>", false, 50.0, 0},
    {"version1",
     "<Any><version>1</version><inputCCSettings><item0><number>5</number></item0></inputCCSettings>"
     "<outputAutomationSettings><item0><enabled>1</enabled></item0></outputAutomationSettings>"
     "<outputRefreshRate>10</outputRefreshRate></Any>",
     false, 50.0, 5},
    {"version2",
     "<Any><version>2</version>"
     "<outputAutomationSettings><item0><enabled>1</enabled></item0></outputAutomationSettings>"
     "<outputRefreshRate>10</outputRefreshRate></Any>",
     true, 50.0, 0},
    {"version3", "<Any><version>3</version><outputRefreshRate>10</outputRefreshRate></Any>", false, 10.0, 0},
    {"hostileValues",
     "<Any><version>3</version><inputCCSettings><itemCount>-7</itemCount>"
     "<item0><channel>999</channel><number>-4</number></item0></inputCCSettings>"
     "<outputRefreshRate>-1e308</outputRefreshRate></Any>",
     false, 50.0, 0},
    {"nanRate", "<Any><version>3</version><outputRefreshRate>nan</outputRefreshRate></Any>", false, 50.0, 0},
    {"extraItemsIgnored",
     "<Any><version>3</version><inputCCSettings><itemCount>9</itemCount>"
     "<item0><number>6</number></item0><item5><number>7</number></item5></inputCCSettings></Any>",
     false, 50.0, 6},
};

// Adds the row in a class of its own, so the plain GlobalSettings tests run once and without a
// parameter.
class GlobalSettingsFile : public GlobalSettings, public testing::WithParamInterface<FileCase>
{
};

TEST_P(GlobalSettingsFile, LoadTakesWhatIsValidAndDefaultsTheRest)
{
  const FileCase& row = GetParam();
  Size(1, 1);
  // Sets the rate that a load falls back to; the 50.0 entries in the rows count on it.
  m_settings.SetDefaultOutputRefreshRate(50.0);
  if (row.text != nullptr)
    WriteFile(File(), row.text);
  // Values from before the load never survive it: the load starts from the defaults.
  m_settings.SetOutputRefreshRate(77.0);
  m_settings.SetSkinFile("/before");

  m_settings.Load();
  CMIDICCSettings inputs(1);
  CAutomationSettings automation(1);
  m_settings.GetInputCCSettings(inputs);
  m_settings.GetAutomationSettings(automation);
  EXPECT_EQ(row.automationEnabled, automation.Get(0)->IsEnabled());
  EXPECT_EQ(row.rate, m_settings.GetOutputRefreshRate());
  EXPECT_EQ(row.inputNumber, inputs.Get(0)->GetNumber());
  // Holds for every row, including the one with channel 999, because the default channel of a
  // single input is 0.
  EXPECT_EQ(0, inputs.Get(0)->GetChannel());
  // No row has a skinFile entry, so the default skin must have replaced "/before".
  char* skin = nullptr;
  m_settings.GetSkinFile(&skin);
  EXPECT_EQ(m_paths.GetDefaultSkinFilePath(), Take(skin));
}

INSTANTIATE_TEST_SUITE_P(Rows, GlobalSettingsFile, testing::ValuesIn(kFileCases),
                         [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(GlobalSettings, EventsOfSetsButNotOfLoad)
{
  Size(1, 1);
  CCounter input, output, automation, rate;
  m_settings.GetInputCCSettingsEvents().AddListener(input);
  m_settings.GetOutputCCSettingsEvents().AddListener(output);
  m_settings.GetAutomationSettingsEvents().AddListener(automation);
  m_settings.GetOutputRefreshRateEvents().AddListener(rate);

  // The rate starts at 50, so setting 50 again is no change and stays silent; 60 then notifies
  // once.
  m_settings.SetOutputRefreshRate(50.0);
  EXPECT_EQ(0, rate.count);
  m_settings.SetOutputRefreshRate(60.0);
  EXPECT_EQ(1, rate.count);

  CMIDICCSettings list(1);
  CAutomationSettings flags(1);
  m_settings.SetInputCCSettings(list);
  m_settings.SetOutputCCSettings(list);
  m_settings.SetAutomationSettings(flags);
  EXPECT_EQ(1, input.count);
  EXPECT_EQ(1, output.count);
  EXPECT_EQ(1, automation.count);

  // This file brings a rate of 10, yet the counts below stay at 1: listeners hear of sets, not of
  // a load.
  WriteFile(File(), "<G><version>3</version><outputRefreshRate>10</outputRefreshRate></G>");
  m_settings.Load();
  EXPECT_EQ(1, rate.count);
  EXPECT_EQ(1, input.count);

  // The counters are locals and die before the fixture's settings, so the event lists must let go
  // of them here.
  m_settings.GetInputCCSettingsEvents().RemoveListener(&input);
  m_settings.GetOutputCCSettingsEvents().RemoveListener(&output);
  m_settings.GetAutomationSettingsEvents().RemoveListener(&automation);
  m_settings.GetOutputRefreshRateEvents().RemoveListener(&rate);
}

// Random damage to a valid file never crashes a load, and what is loaded stays in range.
TEST_F(GlobalSettings, DamagedFilesLoadInRange)
{
  Size(3, 2);
  ASSERT_TRUE(m_settings.Save());
  const std::string valid = ReadFile(File());
  // Favours markup, digits and letters of the key names, so the damage hits structure and values
  // alike. The last character is a control character that XML does not allow.
  const std::string alphabet = "<>/0123456789-.e naxitemCountchannelnumber\x01";
  const unsigned seed = ZentuTest::TestSeed();
  ZENTU_TRACE_SEED(seed);
  // One generator drives all 300 rounds, so the same seed brings the same damage again.
  std::mt19937 random(seed);
  for (int round = 0; round < 300; ++round)
  {
    // Each round starts from the intact text, so it holds 1 to 8 edits and damage does not pile
    // up.
    std::string text = valid;
    const int edits = 1 + static_cast<int>(random() % 8);
    // Erasing can use up the whole text; the check for empty keeps random() % text.size() from
    // dividing by zero.
    for (int e = 0; e < edits && !text.empty(); ++e)
    {
      const std::size_t at = random() % text.size();
      switch (random() % 3)
      {
      case 0:
        text[at] = alphabet[random() % alphabet.size()];
        break;
      case 1:
        // Asks for 1 to 12 characters; near the end, erase takes only those that are left.
        text.erase(at, 1 + random() % 12);
        break;
      default:
        text.insert(at, 1, alphabet[random() % alphabet.size()]);
        break;
      }
    }
    WriteFile(File(), text);
    m_settings.Load();

    CMIDICCSettings inputs(3), outputs(2);
    m_settings.GetInputCCSettings(inputs);
    m_settings.GetOutputCCSettings(outputs);
    for (const CMIDICCSettings* list : {&inputs, &outputs})
      for (int i = 0; i < list->GetCount(); ++i)
      {
        const IMIDICCSetting& setting = *list->Get(i);
        // 0 belongs to the range because it is the default channel when there are few inputs;
        // otherwise channels run from 1 to 16.
        EXPECT_GE(setting.GetChannel(), 0);
        EXPECT_LE(setting.GetChannel(), 16);
        EXPECT_GE(setting.GetNumber(), 0);
        EXPECT_LE(setting.GetNumber(), 127);
        EXPECT_TRUE(std::isfinite(setting.GetMin()) && std::isfinite(setting.GetMax()));
        EXPECT_GE(setting.GetCurve(), 0);
        EXPECT_LT(setting.GetCurve(), kResponseCurveCount);
      }
    const double rate = m_settings.GetOutputRefreshRate();
    EXPECT_TRUE(std::isfinite(rate) && rate > 0.0) << text;
  }
}

// Reads the input list again from inside its own notification, as an instance does.
class CRereader : public Zentu::Core::ICommand
{
public:
  // The copy has 4 entries to match the 4 inputs of the test below.
  explicit CRereader(IAudioPluginDefaultSettings& settings) : m_settings(settings), m_copy(4) {}
  // Runs inside the call to SetInputCCSettings. If that call notified while holding a
  // non-recursive lock that the getter also takes, the test would hang here.
  void Execute() override { m_settings.GetInputCCSettings(m_copy); }

private:
  IAudioPluginDefaultSettings& m_settings;
  // Needs no lock of its own: in the test only the editor thread sets the input list, so only that
  // thread gets here.
  CMIDICCSettings m_copy;
};

TEST_F(GlobalSettings, ListsAreSharedSafelyBetweenThreads)
{
  Size(4, 2);
  CRereader rereader(m_settings);
  m_settings.GetInputCCSettingsEvents().AddListener(rereader);
  // This is the only writer, so the final list is known however the two threads interleave.
  std::thread editor([this] {
    CMIDICCSettings list(4);
    for (int i = 0; i < 300; ++i)
    {
      // The list keeps its earlier edits, so after the loop its four numbers are 40, 41, 42 and
      // 43, from i = 296 to 299.
      list.Get(i % 4)->SetNumber(i % 128);
      m_settings.SetInputCCSettings(list);
      m_settings.SetOutputRefreshRate(10.0 + i % 7);
    }
  });
  std::thread instance([this] {
    CMIDICCSettings list(4);
    CAutomationSettings automation(2);
    for (int i = 0; i < 300; ++i)
    {
      m_settings.GetInputCCSettings(list);
      m_settings.GetAutomationSettings(automation);
      EXPECT_GT(m_settings.GetOutputRefreshRate(), 0.0);
    }
  });
  // Both threads must have ended before the listener is removed and the settings are read for the
  // final check.
  editor.join();
  instance.join();
  m_settings.GetInputCCSettingsEvents().RemoveListener(&rereader);
  CMIDICCSettings last(4);
  m_settings.GetInputCCSettings(last);
  // The last pass had i = 299, which put 299 % 128 = 43 into entry 299 % 4 = 3.
  EXPECT_EQ(299 % 128, last.Get(299 % 4)->GetNumber());
}

// With an empty path, Load keeps the present values, so 42 survives; with a path whose file is
// missing, it goes back to the defaults. The folder must stay empty, which shows that Save did not
// fall back to some other place in it.
TEST(GlobalSettingsWithoutFile, EmptyPathNeitherLoadsNorSaves)
{
  CTempFolder temp;
  CTestPaths paths((temp.Path() / "X data").string(), "");
  ASSERT_STREQ("", paths.GetGlobalSettingsFilePath());
  CAudioPluginDefaultSettings settings(&paths, (temp.Path() / "X data").c_str());
  settings.SetParameterInfos(MakeInfos(2, 0.0f, 1.0f), MakeInfos(0, 0.0f, 1.0f));
  CMIDICCSettings inputs(2);
  settings.GetInputCCSettings(inputs);
  inputs.Get(1)->SetNumber(42);
  settings.SetInputCCSettings(inputs);

  settings.Load();
  EXPECT_FALSE(settings.Save());
  CMIDICCSettings after(2);
  settings.GetInputCCSettings(after);
  EXPECT_EQ(42, after.Get(1)->GetNumber());
  EXPECT_TRUE(std::filesystem::is_empty(temp.Path()));
}

// Whatever stands where "global.pref" should be, the settings keep their defaults, say why on
// stderr, and nothing in the per-user folder changes; none of these blocks or eats the memory.
TEST_F(GlobalSettings, AFileThatCannotBeTakenLeavesTheDefaultsAndTheFolderAlone)
{
  Size(2, 1);
  struct
  {
    const char* name;
    std::function<void()> make;
    std::string note; // after "cannot read '<file>': "; "" for no note
  } const cases[] = {
      {"no file", [] {}, ""},
      {"a folder", [&] { ZentuTest::MakeSituation(ZentuTest::EFileSituation::kFolder, File()); },
       "a folder, not a file"},
      {"a link to /dev/zero", [&] { ZentuTest::MakeSituation(ZentuTest::EFileSituation::kDevZeroLink, File()); },
       "not a regular file"},
      {"a FIFO", [&] { ZentuTest::MakeSituation(ZentuTest::EFileSituation::kFifo, File()); }, "not a regular file"},
      {"a 1 GB sparse file", [&] { ZentuTest::MakeSituation(ZentuTest::EFileSituation::kHugeSparseFile, File()); },
       "larger than the 4 MB such a file may have"},
      {"not XML", [&] { WriteFile(File(), "settings, but no markup\n"); }, "not an XML document"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The case before may have left a folder, a link or a FIFO. remove_all clears each of them,
    // and of a link it removes the link itself, not what it points to.
    std::filesystem::remove_all(File());
    c.make();
    CMIDICCSettings changed(2);
    m_settings.GetInputCCSettings(changed);
    // The second input's default number is 1, so 42 makes it visible below whether the load went
    // back to the defaults.
    changed.Get(1)->SetNumber(42);
    m_settings.SetInputCCSettings(changed);
    const auto before = ZentuTest::SnapshotFolder(m_temp.Path());
    // Capturing starts once the case is set up, so only what Load prints is compared. A missing
    // file must print nothing, the other cases exactly one line.
    testing::internal::CaptureStderr();
    m_settings.Load();
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_EQ(note, c.note.empty() ? ""
                                   : "cannot read '" + File().string() + "': " + c.note +
                                         "; the global settings keep their defaults.\n");
    CMIDICCSettings after(2);
    m_settings.GetInputCCSettings(after);
    EXPECT_EQ(after.Get(1)->GetNumber(), 1);
    EXPECT_EQ(ZentuTest::SnapshotFolder(m_temp.Path()), before);
  }
}

// Saving what the file already holds leaves it alone (the same inode: it was not replaced);
// a change replaces it whole.
TEST_F(GlobalSettings, SavingRewritesTheFileOnlyWhenItsContentChanges)
{
  Size(2, 1);
  // Rewriting a file in place keeps its inode number, so a different number shows that another
  // file has taken the name.
  auto inode = [this] {
    struct stat status
    {
    };
    ::stat(File().c_str(), &status);
    return status.st_ino;
  };
  ASSERT_TRUE(m_settings.Save());
  const auto first = inode();
  const std::string text = ReadFile(File());
  ASSERT_TRUE(m_settings.Save());
  EXPECT_EQ(inode(), first);
  // Differs from the rate of 50 saved above, so the text to be written changes.
  m_settings.SetOutputRefreshRate(25.0);
  ASSERT_TRUE(m_settings.Save());
  EXPECT_NE(inode(), first);
  EXPECT_NE(ReadFile(File()), text);
}

// Whatever stands in the file's place: Save says why, and nothing changes.
TEST_F(GlobalSettings, AFailedSaveSaysWhyAndChangesNothing)
{
  Size(2, 1);
  struct
  {
    ZentuTest::EFileSituation situation;
    const char* reason;
  } const cases[] = {
      {ZentuTest::EFileSituation::kFolder, "not a regular file"},
      {ZentuTest::EFileSituation::kDevZeroLink, "not a regular file"},
      {ZentuTest::EFileSituation::kFifo, "not a regular file"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(ZentuTest::NameOf(c.situation));
    ZentuTest::MakeSituation(c.situation, File());
    // Taken when the obstacle already stands, so the comparison below covers the obstacle and also
    // anything that Save might leave beside it.
    const auto before = ZentuTest::SnapshotFolder(m_temp.Path());
    std::string error;
    EXPECT_FALSE(m_settings.Save(error));
    EXPECT_EQ(error, "cannot write '" + File().string() + "': " + c.reason);
    EXPECT_EQ(ZentuTest::SnapshotFolder(m_temp.Path()), before);
  }
}

// A full disk: Save says so, and the earlier file stays as it was.
TEST_F(GlobalSettings, OnAFullDiskAFailedSaveKeepsTheEarlierFile)
{
  // Its small disk is gone with the namespace, however the run ends.
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  Size(2, 1);
  // The small disk must be in place before the first Save, so that the file lands on it and later
  // competes for its space. Where it cannot be mounted, the test is skipped with the reason.
  const ZentuTest::CSmallDisk disk(m_temp.Path(), 64 * 1024);
  if (!disk.IsMounted())
    GTEST_SKIP() << disk.Reason();
  ASSERT_TRUE(m_settings.Save());
  const std::string saved = ReadFile(File());
  disk.Fill();
  const auto before = ZentuTest::SnapshotFolder(m_temp.Path());
  CMIDICCSettings changed(2);
  m_settings.GetInputCCSettings(changed);
  // Save leaves a file with unchanged content alone and succeeds without writing, so a value has
  // to change for the full disk to matter.
  changed.Get(1)->SetNumber(42);
  m_settings.SetInputCCSettings(changed);
  std::string error;
  EXPECT_FALSE(m_settings.Save(error));
  // The last part is the system's own text for ENOSPC.
  EXPECT_EQ(error, "cannot write '" + File().string() + "': No space left on device");
  EXPECT_EQ(ZentuTest::SnapshotFolder(m_temp.Path()), before);
  EXPECT_EQ(ReadFile(File()), saved);
}

} // namespace
