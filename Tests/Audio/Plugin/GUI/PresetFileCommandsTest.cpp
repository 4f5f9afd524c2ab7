#include "../InstanceTestSupport.h"

#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"
#include "Zentu/Audio/Plugin/GUI/AudioPluginSkinGUI.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/Serialization/MemDataObject.h"

#include "Platform/Win32/CommonDialogs.h"
#include "Platform/Win32/User32.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace PluginTest;
using namespace Zentu;
using namespace Zentu::Audio::Plugin;

constexpr const char* kSkin = "<SKIN><MODEL><PARAM id=\"p\" min=\"0\" max=\"1\"/></MODEL></SKIN>";

// The product's instance with its editor (no window) over a data folder holding two skins.
class PresetFiles : public testing::Test
{
protected:
  PresetFiles()
  {
    Write(Data() / "Skins" / "default.xml", kSkin);
    Write(Data() / "Skins" / "own.xml", kSkin);
    m_editor = new CAudioPluginSkinGUI(Data().string().c_str(), "");
    m_instance = std::make_unique<CTestInstance>(m_folder.Config(), m_editor);
    Win32StandIn::ResetFileDialogs();
    Win32StandIn::TakeMessageBoxes();
  }

  static void Write(const std::filesystem::path& path, const std::string& text)
  {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

  std::filesystem::path Data() const { return m_folder.DataFolder(); }
  CAudioPluginInternalsBase& Internals() { return m_instance->Internals(); }
  IMIDICCSetting& InputCC(int index) { return *Internals().GetMIDIController().GetInputCCSettings().Get(index); }
  int UndoPoints()
  {
    auto* history = dynamic_cast<Serialization::CIncrementalHistoryManager*>(Internals().GetConnections().GetHistory());
    return history != nullptr ? history->GetCount() : -1;
  }

  // The preset's own skin, as a restored state gives it.
  void UseOwnSkin()
  {
    Serialization::CMemDataObject gui;
    gui.WriteBool("useDefault", false);
    gui.WriteString("skinFile", (Data() / "Skins" / "own.xml").string().c_str());
    m_editor->DeSerializeSkinSettings(gui);
  }

  static std::vector<std::string> Messages()
  {
    std::vector<std::string> texts;
    for (const auto& box : Win32StandIn::TakeMessageBoxes())
      texts.push_back(box.caption + ": " + box.text);
    return texts;
  }

  CInstanceFolder m_folder;
  CAudioPluginSkinGUI* m_editor = nullptr; // owned by the instance
  std::unique_ptr<CTestInstance> m_instance;
};

TEST_F(PresetFiles, SavedPresetLoadsBackValuesMappingsAndSkinChoice)
{
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  InputCC(1).SetNumber(74);
  InputCC(1).Enable(true);
  UseOwnSkin();
  const std::string saved = m_instance->WriteState();

  // A name typed without extension gets the presets' one.
  const std::filesystem::path file = m_folder.DataFolder().parent_path() / "mine";
  Win32StandIn::QueueFileDialogChoice(file.string());
  m_editor->SavePresetFile();
  const auto dialogs = Win32StandIn::TakeFileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  EXPECT_EQ(dialogs[0].title, "Save Preset As");
  EXPECT_EQ(dialogs[0].defaultExtension, "preset");
  EXPECT_EQ(dialogs[0].filter, std::string("Presets Files (*.preset)\0*.preset\0\0", 35));
  ASSERT_TRUE(std::filesystem::exists(file.string() + ".preset"));
  std::ifstream in(file.string() + ".preset");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<Preset>"), std::string::npos);

  m_instance->Inputs().Get(2)->SetValue(0.5f);
  InputCC(1).SetNumber(3);
  Internals().GetMIDIInputUseGlobal().SetValue(true);
  Serialization::CMemDataObject globalSkin;
  globalSkin.WriteBool("useDefault", true);
  m_editor->DeSerializeSkinSettings(globalSkin);
  ASSERT_TRUE(m_editor->IsUsingGlobalSkin());
  const int points = UndoPoints();

  Win32StandIn::QueueFileDialogChoice(file.string() + ".preset");
  m_editor->LoadPresetFile();
  EXPECT_EQ(Win32StandIn::TakeFileDialogs().at(0).title, "Load Preset");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 2.0f);
  EXPECT_EQ(InputCC(1).GetNumber(), 74);
  EXPECT_FALSE(Internals().GetMIDIInputUseGlobal().GetValue());
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(std::filesystem::path(m_editor->GetSkinFile()).filename(), "own.xml");
  EXPECT_EQ(m_instance->WriteState(), saved);
  EXPECT_EQ(UndoPoints(), points + 1);
}

TEST_F(PresetFiles, ForeignFilesAreRefusedAndChangeNothing)
{
  struct Case
  {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"not XML", "just some text\n"},
      {"another root", "<Skin><version>2</version><inputParams><paramCount>6</paramCount></inputParams></Skin>"},
      {"no version", "<Preset><progName>x</progName><bypass>1</bypass></Preset>"},
      {"unreadable version", "<Preset><version>two</version><bypass>1</bypass></Preset>"},
  };
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  const std::string before = m_instance->WriteState();
  Internals().GetConnections().GetHistory()->Push();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = m_folder.DataFolder().parent_path() / "foreign.preset";
    Write(file, c.text);
    const int points = UndoPoints();
    Win32StandIn::QueueFileDialogChoice(file.string());
    m_editor->LoadPresetFile();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Load Preset Error: Could not load preset file. Invalid preset file."});
    EXPECT_EQ(m_instance->WriteState(), before);
    // Its undo point records an unchanged state, which the history does not keep.
    EXPECT_EQ(UndoPoints(), points);
  }
}

TEST_F(PresetFiles, CancelledDialogsDoNothingAndFailedSavesAreReported)
{
  const int points = UndoPoints();
  Win32StandIn::QueueFileDialogCancel();
  m_editor->SavePresetFile();
  Win32StandIn::QueueFileDialogCancel();
  m_editor->LoadPresetFile();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(UndoPoints(), points);

  Win32StandIn::QueueFileDialogChoice((m_folder.DataFolder() / "missing" / "x.preset").string());
  m_editor->SavePresetFile();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Save Preset Error: Could not save preset file."});
}

TEST_F(PresetFiles, ResetTakesTheGlobalMIDISettingsAndLeavesAutomation)
{
  IAudioPluginDefaultSettings& global = *Internals().GetConnections().GetDefaultSettings();
  CMIDIController globalSource(Internals().GetMIDIController().GetInputCCSettings().GetCount(),
                               Internals().GetMIDIController().GetOutputCCSettings().GetCount());
  globalSource.GetInputCCSettings().Get(1)->SetNumber(21);
  globalSource.GetInputCCSettings().Get(1)->SetChannel(3);
  global.SetInputCCSettings(globalSource.GetInputCCSettings());
  InputCC(1).SetNumber(74);
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  Internals().GetMIDIOutputUseGlobal().SetValue(false);
  Internals().GetAutomationOutputUseGlobal().SetValue(false);
  const int points = UndoPoints();

  m_editor->ResetPresetMIDISettings();
  EXPECT_EQ(InputCC(1).GetNumber(), 21);
  EXPECT_EQ(InputCC(1).GetChannel(), 3);
  EXPECT_TRUE(Internals().GetMIDIInputUseGlobal().GetValue());
  EXPECT_TRUE(Internals().GetMIDIOutputUseGlobal().GetValue());
  EXPECT_FALSE(Internals().GetAutomationOutputUseGlobal().GetValue());
  EXPECT_EQ(UndoPoints(), points + 1);
}

} // namespace
