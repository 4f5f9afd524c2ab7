// The data folder the build puts beside the module, in an editor over a product instance: the
// menu lists its factory presets and applies the chosen one, and offers the user manual and the
// legal information, which open what the build made.

#include "EditorInstanceFixture.h"

#include "Platform/Win32/User32Menu.h"

#include <algorithm>
#include <cctype>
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

// The dictionary of the PDF's first image, from its object's number to its stream; empty when it
// has none.
std::string ImageDictionary(const std::string& pdf)
{
  const std::size_t image = pdf.find("/Subtype /Image");
  if (image == std::string::npos)
    return {};
  const std::size_t begin = pdf.rfind(" obj", image);
  const std::size_t end = pdf.find("stream", image);
  return begin == std::string::npos || end == std::string::npos ? std::string() : pdf.substr(begin, end - begin);
}

// Whether a dictionary gives the key that number, as a whole number.
bool HasNumber(const std::string& dictionary, const std::string& key, int value)
{
  const std::string entry = key + " " + std::to_string(value);
  const std::size_t at = dictionary.find(entry);
  if (at == std::string::npos)
    return false;
  const std::size_t after = at + entry.size();
  return after == dictionary.size() || !std::isdigit(static_cast<unsigned char>(dictionary[after]));
}

// The manual shows the editor as the build's skin draws it, and lists its sections in the PDF's
// outline, where a viewer's side panel finds them.
TEST_F(FactoryData, TheManualShowsThePictureOfTheEditorAndListsItsSections)
{
  const std::string manual = ReadFile(Data() / "manual.pdf");
  const Core::C2DPoint size = m_editor->GetSkinWindow().GetSize();
  ASSERT_GT(size.x, 0);
  const std::string picture = ImageDictionary(manual);
  ASSERT_FALSE(picture.empty()) << "the manual has no picture";
  EXPECT_TRUE(HasNumber(picture, "/Width", size.x)) << picture;
  EXPECT_TRUE(HasNumber(picture, "/Height", size.y)) << picture;
  for (const char* section : {"What it shows", "The time span", "Controls", "The menu", "Presets",
                              "In a DAW's mixer strip", "The LV2 plug-in", "The host program", "The JACK client"})
    EXPECT_NE(manual.find("/Title (" + std::string(section) + ")"), std::string::npos) << section;
}

} // namespace
} // namespace PluginTest
