// The data folder the build puts beside the module, in an editor over a product instance: the
// menu lists its factory presets and applies the chosen one, and offers the user manual and the
// legal information, which open what the build made.

#include "EditorInstanceFixture.h"

#include "Platform/Win32/User32Menu.h"

#include <algorithm>
#include <iterator>
#include <sstream>

namespace PluginTest {
namespace {


using ZentuTest::ReadFile;

class FactoryData : public EditorInstance
{
protected:
  void SetUp() override
  {
    std::filesystem::copy(ZENTU_BUILT_DATA, Data(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    Start();
    Open();
    Win32StandIn::TakeMenuRecords();
  }


  // The position of the entry with that text in the menu, -1 when it is not there.
  int Position(const char* text)
  {
    const auto items = Choose({});
    const auto found = std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.text == text; });
    return found == items.end() ? -1 : static_cast<int>(found - items.begin());
  }

  float Host(EParam param) { return m_instance->Inputs().Get(param)->GetValue(); }
  void SetHost(EParam param, float value) { m_instance->Inputs().Get(param)->SetValue(value); }
};

TEST_F(FactoryData, TheMenuListsTheFactoryPresetsAndChoosingOneAppliesItsState)
{
  const auto items = Choose({});
  ASSERT_FALSE(items.empty());
  ASSERT_TRUE(items[0].hasSubMenu);
  std::vector<std::string> names;
  for (const auto& entry : items[0].subItems)
    names.push_back(entry.text);
  ASSERT_EQ(names, (std::vector<std::string>{"Flow", "Loop", "Trigger on Rising Zero", "Trigger on Falling Zero",
                                             "Mid/Side Flow", "Mid/Side Trigger"}));

  const struct
  {
    float stereoMode, viewMode, triggerDirection;
  } expected[] = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 2, 1}, {1, 0, 0}, {1, 2, 0}};
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i)
  {
    SCOPED_TRACE(names[static_cast<std::size_t>(i)]);
    // Away from every preset's values, so that each value below was set by the preset.
    SetHost(kBypass, 1.0f);
    SetHost(kStereoMode, 0.5f);
    SetHost(kViewMode, 0.5f);
    SetHost(kSync, 1.0f);
    SetHost(kDelay, 120.0f);
    SetHost(kTriggerValue, 0.5f);
    SetHost(kTriggerDirection, 0.5f);
    Choose({0, i});
    EXPECT_EQ(Internals().GetProgramName(), names[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Host(kBypass), 0.0f);
    EXPECT_EQ(Host(kStereoMode), expected[i].stereoMode);
    EXPECT_EQ(Host(kViewMode), expected[i].viewMode);
    EXPECT_EQ(Host(kSync), 0.0f);
    EXPECT_EQ(Host(kDelay), 0.0f);
    EXPECT_EQ(Host(kTriggerValue), 0.0f);
    EXPECT_EQ(Host(kTriggerDirection), expected[i].triggerDirection);
    EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(FactoryData, TheManualAndTheLegalInformationAreOfferedAndOpenTheBuiltFiles)
{
  const int manual = Position("User Manual");
  const int legal = Position("Legal Information");
  ASSERT_GE(manual, 0);
  ASSERT_GE(legal, 0);
  Win32StandIn::TakeShellExecutes();
  Choose({manual});
  Choose({legal});
  const auto calls = Win32StandIn::TakeShellExecutes();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, (Data() / "manual.pdf").string());
  EXPECT_EQ(calls[1].file, (Data() / "Legal").string());

  // A typeset document, and a notice with the copyright file of every library listed.
  EXPECT_EQ(ReadFile(Data() / "manual.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_NE(ReadFile(Data() / "Legal" / "Notice.txt").find("Ostrel Audio"), std::string::npos);
  std::istringstream index(ReadFile(Data() / "Legal" / "Libraries.txt"));
  std::vector<std::string> packages;
  std::string line;
  std::getline(index, line);
  while (std::getline(index, line))
    if (!line.empty())
      packages.push_back(line.substr(0, line.find(' ')));
  for (const char* linked : {"libc6", "libstdc++6", "libtinyxml2.6.2v5", "libpng16-16", "libsndfile1"})
    EXPECT_NE(std::find(packages.begin(), packages.end(), linked), packages.end()) << linked;
  for (const std::string& package : packages)
    EXPECT_NE(ReadFile(Data() / "Legal" / (package + ".txt")).find("opyright"), std::string::npos) << package;
}

} // namespace
} // namespace PluginTest
