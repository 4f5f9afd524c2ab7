/*
 * Checks how edited settings reach the running editor, the preset and the global settings file,
 * without opening a dialog. A test fills a CSettingsCopies from the editor, changes values in it
 * and hands it back through ApplyGlobalSettings or ApplyPresetSettings. The effect is then read
 * from the instance, the skin window, Messages() or a fresh set of copies. Nothing changes until
 * the copies are applied, so the order is fill, edit, apply, check. The fixture starts the
 * instance and opens the editor before each test body.
 */
#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/AudioPluginDataPath.h"
#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"

namespace {

using namespace PluginTest;

// Listener that counts its runs. The count is not reset, so a test compares it with a value it
// noted earlier.
class CCounter : public virtual Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

class SettingsCommands : public EditorInstance
{
protected:
  void SetUp() override
  {
    Start();
    Open();
  }

  IAudioPluginDefaultSettings& Global() { return *Internals().GetConnections().GetDefaultSettings(); }
  std::string GlobalFile() { return Internals().GetConnections().GetDataPaths()->GetGlobalSettingsFilePath(); }
};

TEST_F(SettingsCommands, GlobalCopiesAreSavedToTheFileAndReadBackWithTheNewSkin)
{
  CSettingsCopies copies;
  ASSERT_TRUE(m_editor->FillGlobalSettingsCopies(copies));
  EXPECT_EQ(copies.midiInput.GetCount(), m_instance->Inputs().GetCount());
  EXPECT_EQ(copies.automation.GetCount(), copies.midiOutput.GetCount());
  EXPECT_EQ(std::string(copies.skinFile.GetValue()), m_editor->GetSkinFile());
  copies.midiInput.Get(1)->SetNumber(20);
  copies.midiInput.Get(1)->SetChannel(5);
  copies.refreshRate.SetValue(30.0);
  copies.skinFile.SetValue((Data() / "Skins" / "own.xml").string().c_str());
  m_editor->ApplyGlobalSettings(copies);
  EXPECT_TRUE(Messages().empty());
  // The preset follows the global skin: it shows the new one.
  EXPECT_STREQ(m_editor->GetSkinWindow().GetName(), "Night");

  // Reloading before the second fill makes the checks below see what the file holds, not just what
  // applying left in memory.
  Global().Load();
  CSettingsCopies readBack;
  m_editor->FillGlobalSettingsCopies(readBack);
  EXPECT_EQ(readBack.midiInput.Get(1)->GetNumber(), 20);
  EXPECT_EQ(readBack.midiInput.Get(1)->GetChannel(), 5);
  EXPECT_EQ(readBack.refreshRate.GetValue(), 30.0);
  // Only the file name is compared, so the check does not depend on the form in which the folder
  // part comes back.
  EXPECT_EQ(std::filesystem::path(readBack.skinFile.GetValue()).filename(), "own.xml");
}

// What the user enters in the dialogs is the user's choice, also outside the skin folders.
TEST_F(SettingsCommands, SkinsEnteredOutsideTheSkinFoldersAreShownAndTrusted)
{
  const std::filesystem::path elsewhere = Data().parent_path() / "Elsewhere";
  Write(elsewhere / "global.xml", kNamedSkin);
  Write(elsewhere / "preset.xml", kSkin);
  // Must be false beforehand: only then does the true at the end of the test show that applying
  // the copies made the difference.
  ASSERT_FALSE(m_editor->IsTrustedSkinPath((elsewhere / "global.xml").string().c_str()));

  CSettingsCopies global;
  ASSERT_TRUE(m_editor->FillGlobalSettingsCopies(global));
  global.skinFile.SetValue((elsewhere / "global.xml").string().c_str());
  m_editor->ApplyGlobalSettings(global);
  EXPECT_TRUE(Messages().empty());
  EXPECT_STREQ(m_editor->GetSkinWindow().GetName(), "Night");

  CSettingsCopies preset;
  ASSERT_TRUE(m_editor->FillPresetSettingsCopies(preset));
  // While this flag is on, the preset shows the global skin whatever its own skin file says.
  preset.useGlobalSkin.SetValue(false);
  preset.skinFile.SetValue((elsewhere / "preset.xml").string().c_str());
  m_editor->ApplyPresetSettings(preset);
  EXPECT_TRUE(Messages().empty());
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(std::filesystem::path(m_editor->GetSkinFile()).filename(), "preset.xml");
  EXPECT_TRUE(m_editor->GetSkinWindow().IsLoaded());
  for (const char* name : {"global.xml", "preset.xml"})
    EXPECT_TRUE(m_editor->IsTrustedSkinPath((elsewhere / name).string().c_str())) << name;
}

TEST_F(SettingsCommands, AGlobalSettingsFileThatCannotBeWrittenIsReported)
{
  std::filesystem::remove(GlobalFile());
  // A directory at the file's path makes writing fail whatever rights the test runs with. The file
  // has to go first, because create_directories cannot replace a regular file.
  std::filesystem::create_directories(GlobalFile());
  CSettingsCopies copies;
  m_editor->FillGlobalSettingsCopies(copies);
  m_editor->ApplyGlobalSettings(copies);
  EXPECT_EQ(Messages(), std::vector<std::string>{"Global Settings Error: Could not save the global settings file."});
}

TEST_F(SettingsCommands, PresetCopiesApplyEditsOrTheGlobalListsTheyFollow)
{
  // The list has one entry per input, like the preset's own. Number 21 in entry 1 tells the global
  // list from the 40 entered below.
  CMIDIController globalSource(m_instance->Inputs().GetCount(), 0);
  globalSource.GetInputCCSettings().Get(1)->SetNumber(21);
  Global().SetInputCCSettings(globalSource.GetInputCCSettings());
  CCounter changed;
  m_editor->GetStateChangedEvent().AddListener(changed);

  struct Case
  {
    const char* name;
    bool inputUsesGlobal;
    int number;
  };
  // Both cases enter 40. With the flag off, 40 is kept; with it on, the global 21 replaces it. The
  // second case starts from the 40 of the first, so its 21 cannot be a leftover.
  for (const Case& c : {Case{"edited", false, 40}, Case{"global", true, 21}})
  {
    SCOPED_TRACE(c.name);
    CSettingsCopies copies;
    ASSERT_TRUE(m_editor->FillPresetSettingsCopies(copies));
    copies.midiInput.Get(1)->SetNumber(40);
    copies.midiInputUseGlobal.SetValue(c.inputUsesGlobal);
    copies.automationUseGlobal.SetValue(false);
    m_editor->ApplyPresetSettings(copies);
    EXPECT_EQ(InputCC(1).GetNumber(), c.number);
    EXPECT_EQ(Internals().GetMIDIInputUseGlobal().GetValue(), c.inputUsesGlobal);
    EXPECT_FALSE(Internals().GetAutomationOutputUseGlobal().GetValue());
  }

  // Unchanged copies still make an undo point and tell the host.
  const int notified = changed.count;
  CSettingsCopies copies;
  m_editor->FillPresetSettingsCopies(copies);
  m_editor->ApplyPresetSettings(copies);
  // The difference counts this one apply only, whatever the two cases above have added.
  EXPECT_EQ(changed.count, notified + 1);
  // The listener is a local of this test, so it has to be removed before it goes out of scope.
  m_editor->GetStateChangedEvent().RemoveListener(&changed);
}

TEST_F(SettingsCommands, PresetCopiesChooseTheSkinOfThePreset)
{
  CSettingsCopies copies;
  m_editor->FillPresetSettingsCopies(copies);
  EXPECT_TRUE(copies.useGlobalSkin.GetValue());
  copies.useGlobalSkin.SetValue(false);
  copies.skinFile.SetValue((Data() / "Skins" / "own.xml").string().c_str());
  m_editor->ApplyPresetSettings(copies);
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_STREQ(m_editor->GetSkinWindow().GetName(), "Night");

  m_editor->FillPresetSettingsCopies(copies);
  // Only the flag is changed here; going back to the global skin does not need the skin file to be
  // edited.
  copies.useGlobalSkin.SetValue(true);
  m_editor->ApplyPresetSettings(copies);
  EXPECT_TRUE(m_editor->IsUsingGlobalSkin());
  EXPECT_STREQ(m_editor->GetSkinWindow().GetName(), "");
}

} // namespace
