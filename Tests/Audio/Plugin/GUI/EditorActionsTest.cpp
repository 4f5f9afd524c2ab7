/*
 * Checks which actions a skin gets from the ids it exposes, and when those actions run. Each test
 * writes its own skin, opens the editor on it and looks actions up by id. Executing an action here
 * only queues its work, so tests check the state once before PumpMessages and again after it.
 */
#include "EditorInstanceFixture.h"

#include "Zentu/SkinEngine/ObjectLookup.h"

namespace {

using namespace PluginTest;

constexpr const char* kAllIds = "OpenMenu;DisplayAbout;OpenManual;OpenWebsite;Undo;Redo;LoadPreset;SavePreset;"
                                "ResetPresetMIDISettings";

struct CCounter
{
  void Count() { ++count; }
  int count = 0;
  // Bound to this object's address, so register it only on a counter that stays in place.
  Core::TCommand<CCounter> command{this, &CCounter::Count};
};

// The editor open over a factory skin that refers to the given action ids.
class EditorActions : public EditorInstance
{
protected:
  // Replaces the default skin the fixture's constructor wrote. SetUp has already built the editor,
  // so the new text must be on disk before Open.
  void OpenWithSkinUsing(const std::string& ids)
  {
    Write(Data() / "Skins" / "default.xml",
          "<SKIN><MODEL><PARAM id=\"p\" min=\"0\" max=\"1\"/><EXPOSED_OBJECTS object_ids=\"" + ids +
              "\"/></MODEL></SKIN>");
    Open();
    // Drops earlier menu records, so a later count covers only what the test itself opens.
    Win32StandIn::TakeMenuRecords();
  }

  // Null when the open skin does not list the id.
  DataModel::Objects::IConstAction* Action(const char* id)
  {
    return SkinEngine::GetAction(id, m_editor->GetSkinWindow().GetSkinModel().GetObjects());
  }
};

TEST_F(EditorActions, OnlyTheIdsTheSkinUsesAreRegisteredAsTheEditorsOwnActions)
{
  OpenWithSkinUsing("OpenManual;Undo");
  EXPECT_EQ(Action("OpenManual"), &m_editor->GetManualAction());
  EXPECT_EQ(Action("Undo"), m_editor->GetUndoAction());
  // The other seven of the nine ids must stay unregistered.
  for (const char* id :
       {"OpenMenu", "DisplayAbout", "OpenWebsite", "Redo", "LoadPreset", "SavePreset", "ResetPresetMIDISettings"})
    EXPECT_EQ(Action(id), nullptr) << id;
}

TEST_F(EditorActions, EveryIdIsServedWithItsCaption)
{
  OpenWithSkinUsing(kAllIds);
  const std::pair<const char*, const char*> expected[] = {{"OpenMenu", ""},
                                                          {"DisplayAbout", "About"},
                                                          {"OpenManual", "User Manual"},
                                                          {"OpenWebsite", "Check for Updates"},
                                                          {"Undo", "Undo"},
                                                          {"Redo", "Redo"},
                                                          {"LoadPreset", "Load Preset..."},
                                                          {"SavePreset", "Save Preset..."},
                                                          {"ResetPresetMIDISettings", ""}};
  for (const auto& [id, caption] : expected)
  {
    DataModel::Objects::IConstAction* action = Action(id);
    // Stops the test here, since the next line dereferences the pointer.
    ASSERT_NE(action, nullptr) << id;
    EXPECT_STREQ(action->GetInfo().GetName(), caption) << id;
  }
}

TEST_F(EditorActions, UndoFollowsTheHistoryAndRunsAfterTheCurrentMessage)
{
  OpenWithSkinUsing(kAllIds);
  DataModel::Objects::IConstAction& undo = *Action("Undo");
  CCounter changes;
  undo.GetEnableEvents().AddListener(changes.command);
  EXPECT_FALSE(undo.IsEnabled());

  m_instance->Inputs().Get(2)->SetValue(2.0f);
  Internals().GetConnections().GetHistory()->Push();
  // A lower bound, as the number of notifications per change is not fixed.
  EXPECT_GE(changes.count, 1);
  EXPECT_TRUE(undo.IsEnabled());

  undo.Execute();
  // Still 2 because the undo is waiting in the message queue.
  EXPECT_EQ(m_instance->Inputs().Get(2)->GetValue(), 2.0f);
  PumpMessages();
  EXPECT_NE(m_instance->Inputs().Get(2)->GetValue(), 2.0f);
  // The single Push gave one step to undo, so Undo is now disabled and Redo enabled.
  EXPECT_FALSE(undo.IsEnabled());
  EXPECT_TRUE(Action("Redo")->IsEnabled());
  // The counter is a local and the editor outlives it, so the listener has to go first.
  undo.GetEnableEvents().RemoveListener(&changes.command);
}

TEST_F(EditorActions, OpenMenuFromASkinReturnsAtOnceAndTheMenuOpensAfterwards)
{
  OpenWithSkinUsing("OpenMenu");
  Action("OpenMenu")->Execute();
  EXPECT_TRUE(Win32StandIn::TakeMenuRecords().empty());
  PumpMessages();
  EXPECT_EQ(Win32StandIn::TakeMenuRecords().size(), 1u);
}

TEST_F(EditorActions, ClosedBeforeTheQueueRunsTheQueuedLoadDoesNothing)
{
  OpenWithSkinUsing("LoadPreset");
  Action("LoadPreset")->Execute();
  // Closing comes between Execute and the pump, while the load is still queued; no file dialog may
  // appear afterwards.
  m_editor->Close();
  PumpMessages();
  EXPECT_TRUE(Win32StandIn::TakeFileDialogs().empty());
}

} // namespace
