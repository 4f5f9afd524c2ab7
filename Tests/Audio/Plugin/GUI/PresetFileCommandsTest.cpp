/*
 * Drives the editor's preset commands (save, load and the MIDI reset) and checks what they leave
 * in the instance, on disk, in message boxes and in the undo history. Most tests queue the file
 * dialog's answer first, run the command, then take the recorded dialogs or boxes; one types into
 * the dialogs on a scripted screen instead. The instance's written state is the common yardstick:
 * equal text before and after means nothing changed, or that a load brought everything back. Tests
 * that count undo points first bring the history up to date, so that only the command itself can
 * add one.
 */
#include "EditorInstanceFixture.h"

#include "Zentu/Audio/Plugin/AudioPluginDefaultSettings.h"

#include "Support/EnvironmentGuard.h"
#include "Support/FileSituations.h"
#include "Support/PrivateMounts.h"
#include "Support/ScriptedScreen.h"

#include <functional>

namespace {

using namespace PluginTest;
using namespace Zentu;
using namespace Zentu::Audio::Plugin;

using PresetFiles = EditorInstance;

TEST_F(PresetFiles, SavedPresetLoadsBackValuesMappingsAndSkinChoice)
{
  // Values, a MIDI mapping, a global-use flag and the skin choice are each set here, so the saved
  // state covers all four.
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  InputCC(1).SetNumber(74);
  InputCC(1).Enable(true);
  UseOwnSkin();
  const std::string saved = m_instance->WriteState();

  // A name typed without extension gets the presets' one.
  const std::filesystem::path file = m_folder.DataFolder().parent_path() / "mine";
  // The answer has to be queued before the command, which asks for the file while it runs.
  Win32StandIn::QueueFileDialogChoice(file.string());
  m_editor->SavePresetFile();
  const auto dialogs = Win32StandIn::TakeFileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_TRUE(dialogs[0].save);
  EXPECT_EQ(dialogs[0].title, "Save Preset As");
  EXPECT_EQ(dialogs[0].defaultExtension, "preset");
  // The filter holds embedded null characters, so its length is given: 24 for the label, 1 null, 8
  // for the pattern and 2 closing nulls make 35. Without it the string would end at the first
  // null.
  EXPECT_EQ(dialogs[0].filter, std::string("Presets Files (*.preset)\0*.preset\0\0", 35));
  ASSERT_TRUE(std::filesystem::exists(file.string() + ".preset"));
  std::ifstream in(file.string() + ".preset");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("<Preset>"), std::string::npos);

  // Everything saved is now moved to another value, so a load that skipped one part would fail a
  // check below.
  m_instance->Inputs().Get(2)->SetValue(0.5f);
  InputCC(1).SetNumber(3);
  Internals().GetMIDIInputUseGlobal().SetValue(true);
  // Skin settings with useDefault true put the editor back on the global skin, the opposite of
  // what the preset holds.
  Serialization::CMemDataObject globalSkin;
  globalSkin.WriteBool("useDefault", true);
  m_editor->DeSerializeSkinSettings(globalSkin);
  ASSERT_TRUE(m_editor->IsUsingGlobalSkin());
  // The history holds the state an editor opens with.
  Internals().GetConnections().GetHistory()->TakePresentState();
  const int points = UndoPoints();

  Win32StandIn::QueueFileDialogChoice(file.string() + ".preset");
  m_editor->LoadPresetFile();
  // The save's dialog was already taken above, so the first record here is the load's.
  EXPECT_EQ(Win32StandIn::TakeFileDialogs().at(0).title, "Load Preset");
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 2.0f);
  EXPECT_EQ(InputCC(1).GetNumber(), 74);
  EXPECT_FALSE(Internals().GetMIDIInputUseGlobal().GetValue());
  EXPECT_FALSE(m_editor->IsUsingGlobalSkin());
  EXPECT_EQ(std::filesystem::path(m_editor->GetSkinFile()).filename(), "own.xml");
  EXPECT_EQ(m_instance->WriteState(), saved);
  // The load counts as one undo step, although it changes values, mappings and the skin together.
  EXPECT_EQ(UndoPoints(), points + 1);
}

TEST_F(PresetFiles, ForeignFilesAreRefusedAndChangeNothing)
{
  // Each text fails at a different stage: no XML at all, XML with the wrong root, the right root
  // without a version, and a version that is not a number. The last two also carry a bypass value,
  // which could show up in the state if it were applied before the refusal.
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
  // Puts the value set above into the history. Otherwise the undo point made by the first load
  // would record that change and the count would grow.
  Internals().GetConnections().GetHistory()->Push();
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const std::filesystem::path file = m_folder.DataFolder().parent_path() / "foreign.preset";
    Write(file, c.text);
    const int points = UndoPoints();
    Win32StandIn::QueueFileDialogChoice(file.string());
    m_editor->LoadPresetFile();
    // Comparing the whole list also rules out a second message for the same file.
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"Load Preset Error: Could not load preset file. Invalid preset file."});
    EXPECT_EQ(m_instance->WriteState(), before);
    // Its undo point records an unchanged state, which the history does not keep.
    EXPECT_EQ(UndoPoints(), points);
  }
}

TEST_F(PresetFiles, CancelledDialogsDoNothingAndFailedSavesAreReported)
{
  // Cancelling counts as a choice, not a failure: no message and no undo point may follow.
  const int points = UndoPoints();
  Win32StandIn::QueueFileDialogCancel();
  m_editor->SavePresetFile();
  Win32StandIn::QueueFileDialogCancel();
  m_editor->LoadPresetFile();
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(UndoPoints(), points);

  // The folder named here was not created, so the file cannot be opened for writing.
  Win32StandIn::QueueFileDialogChoice((m_folder.DataFolder() / "missing" / "x.preset").string());
  m_editor->SavePresetFile();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Save Preset Error: Could not save preset file."});
}

// Whatever stands where the chosen preset file should be: loading and saving say why, the
// instance keeps its state and nothing in the folder changes; nothing blocks.
TEST_F(PresetFiles, PresetFilesThatAreNoFilesAreRefusedWithTheirReason)
{
  const std::filesystem::path folder = m_folder.DataFolder().parent_path() / "presets";
  const std::filesystem::path file = folder / "odd.preset";
  std::filesystem::create_directories(folder);
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  const std::string state = m_instance->WriteState();
  struct
  {
    ZentuTest::EFileSituation situation;
    std::string load; // the reason below the message
    // Empty where no save is tried, as for the huge file, whose refusal is about the size a load
    // accepts.
    std::string save;
  } const cases[] = {
      {ZentuTest::EFileSituation::kFolder, "a folder, not a file", "not a regular file"},
      {ZentuTest::EFileSituation::kDevZeroLink, "not a regular file", "not a regular file"},
      {ZentuTest::EFileSituation::kFifo, "not a regular file", "not a regular file"},
      {ZentuTest::EFileSituation::kHugeSparseFile, "larger than the 16 MB such a file may have", ""},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(ZentuTest::NameOf(c.situation));
    ZentuTest::MakeSituation(c.situation, file);
    // Taken after the odd entry is made, so the comparison at the end of the round sees only what
    // the commands did.
    const auto before = ZentuTest::SnapshotFolder(folder);
    Win32StandIn::QueueFileDialogChoice(file.string());
    m_editor->LoadPresetFile();
    // The boxes are read in full here, because the reason follows the message after a blank line.
    auto boxes = Win32StandIn::TakeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Could not load preset file. Invalid preset file.\n\ncannot read '" + file.string() + "': " + c.load);
    EXPECT_EQ(m_instance->WriteState(), state);
    if (!c.save.empty())
    {
      Win32StandIn::QueueFileDialogChoice(file.string());
      m_editor->SavePresetFile();
      boxes = Win32StandIn::TakeMessageBoxes();
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Could not save preset file.\n\ncannot write '" + file.string() + "': " + c.save);
    }
    // One comparison covers the load and, where tried, the save: neither may replace, remove or
    // add an entry.
    EXPECT_EQ(ZentuTest::SnapshotFolder(folder), before);
  }
}

// A file of another kind chosen as a preset (audio, whose bytes hold as many '<' as any) is
// refused as binary, none of its bytes quoted; the instance keeps its state.
TEST_F(PresetFiles, AFileOfAnotherKindIsRefusedAsBinary)
{
  const std::filesystem::path file = m_folder.DataFolder().parent_path() / "audio.wav";
  // The header contains null bytes, so its 24 bytes are counted out; a plain literal would stop
  // after the sixth.
  std::string bytes = std::string("RIFF\xF4\x01\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
  // A hundred groups of four bytes, each with one '<', bring the file to 424 bytes and give a
  // parser plenty of false tag openings.
  for (int n = 0; n < 100; ++n)
    bytes += std::string("<\xF9\0\xF8", 4);
  std::ofstream(file, std::ios::binary) << bytes;
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  const std::string state = m_instance->WriteState();
  Win32StandIn::QueueFileDialogChoice(file.string());
  m_editor->LoadPresetFile();
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // Comparing the complete text is what shows that none of the file's bytes were quoted.
  EXPECT_EQ(boxes[0].text, "Could not load preset file. Invalid preset file.\n\ncannot read '" + file.string() +
                               "': not a text file (it holds binary data)");
  EXPECT_EQ(m_instance->WriteState(), state);
}

// A preset saved over an earlier one on a full disk: the earlier one stays whole.
TEST_F(PresetFiles, OnAFullDiskAFailedSaveKeepsTheEarlierPreset)
{
  // Its small disk is gone with the namespace, however the run ends.
  if (!ZentuTest::InPrivateMounts())
    return ZentuTest::RunInPrivateMounts();
  const std::filesystem::path folder = m_folder.DataFolder().parent_path() / "disk";
  const ZentuTest::CSmallDisk disk(folder, 64 * 1024);
  // Where the disk cannot be mounted there is nothing to fill, so the test is skipped with the
  // reason rather than failed.
  if (!disk.IsMounted())
    GTEST_SKIP() << disk.Reason();
  const std::filesystem::path file = folder / "mine.preset";
  // The first save happens while there is still room and leaves the earlier preset that must
  // survive.
  Win32StandIn::QueueFileDialogChoice(file.string());
  m_editor->SavePresetFile();
  ASSERT_TRUE(Messages().empty());
  // Uses up the remaining space before the second save. The snapshot follows, so it includes
  // whatever the filling left in the folder.
  disk.Fill();
  const auto before = ZentuTest::SnapshotFolder(folder);
  // Makes the second preset differ from the first, so an overwrite would be visible in the
  // snapshot.
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  Win32StandIn::QueueFileDialogChoice(file.string());
  m_editor->SavePresetFile();
  const auto boxes = Win32StandIn::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text,
            "Could not save preset file.\n\ncannot write '" + file.string() + "': No space left on device");
  EXPECT_EQ(ZentuTest::SnapshotFolder(folder), before);
}

// A person at the screen saves and loads through the file dialogs, typing names in the folder
// the dialogs open in (home at first: the commands give none).
TEST_F(PresetFiles, OnScreenAPresetSavedAndLoadedThroughTheDialogsRoundTrips)
{
  Open();
  const std::filesystem::path folder = m_folder.DataFolder().parent_path();
  ZentuTest::CEnvironmentGuard home("HOME", folder.c_str());
  Win32StandIn::ResetFileDialogs();
  m_instance->Inputs().Get(2)->SetValue(2.0f);
  const std::string saved = m_instance->WriteState();
  {
    // The steps are scripted before the command, since the dialog is answered while the command is
    // still running. Each command gets a screen in its own scope, so no steps carry over to the
    // next dialog.
    TestSupport::CScriptedScreen screen;
    screen.AddTyping("mine");
    screen.AddKey(VK_RETURN);
    m_editor->SavePresetFile();
    EXPECT_TRUE(screen.StepsDone());
  }
  // Only "mine" was typed, so the extension was added on saving.
  EXPECT_TRUE(std::filesystem::exists(folder / "mine.preset"));
  // Moves the value away from 2, so the check after loading cannot pass on the old one.
  m_instance->Inputs().Get(2)->SetValue(0.5f);
  {
    TestSupport::CScriptedScreen screen;
    screen.AddTyping("mine.preset");
    screen.AddKey(VK_RETURN);
    m_editor->LoadPresetFile();
    EXPECT_TRUE(screen.StepsDone());
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 2.0f);
  EXPECT_EQ(m_instance->WriteState(), saved);
}

TEST_F(PresetFiles, ResetTakesTheGlobalMIDISettingsAndLeavesAutomation)
{
  IAudioPluginDefaultSettings& global = *Internals().GetConnections().GetDefaultSettings();
  // A separate controller serves only to carry settings. It is built with the instance's own input
  // and output counts, so its lists match in length those they stand in for.
  CMIDIController globalSource(Internals().GetMIDIController().GetInputCCSettings().GetCount(),
                               Internals().GetMIDIController().GetOutputCCSettings().GetCount());
  globalSource.GetInputCCSettings().Get(1)->SetNumber(21);
  globalSource.GetInputCCSettings().Get(1)->SetChannel(3);
  global.SetInputCCSettings(globalSource.GetInputCCSettings());
  // The preset's own mapping differs from the global one (74 against 21), so the number read after
  // the reset tells which of them is in force.
  InputCC(1).SetNumber(74);
  // All three flags start as false. The reset must turn the two MIDI ones on and leave the
  // automation one alone, which a flag already true could not show.
  Internals().GetMIDIInputUseGlobal().SetValue(false);
  Internals().GetMIDIOutputUseGlobal().SetValue(false);
  Internals().GetAutomationOutputUseGlobal().SetValue(false);
  // Records the changes above first, so the reset accounts for the one undo point counted at the
  // end.
  Internals().GetConnections().GetHistory()->TakePresentState();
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
