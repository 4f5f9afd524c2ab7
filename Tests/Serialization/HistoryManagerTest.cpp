/*
 * Checks an undo history that records a serializable object as a chain of snapshots, in which a
 * value or nested level that did not change shares its entry with the snapshot before. Push
 * serializes the model into a new snapshot; Undo and Redo move the current position and read the
 * model back from there. Two listeners write U or R to a log when undo or redo becomes available
 * or stops being so. TakeLog empties that log, so a check sees just the events since the last one,
 * in their order.
 */
#include "Zentu/Serialization/HistoryManager.h"

#include "Zentu/Core/Command.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zentu::Serialization;
using TestObjects::CTestBand;

// A recorded object: a few values and a nested level.
class CModel : public virtual ISerializable
{
public:
  int a = 0;
  int b = 0;
  std::string text = "t";
  int nested = 0;

  bool Serialize(IWriteDataStream& out) const override
  {
    bool r = out.WriteInt("a", a);
    // The call stands before && r so that a failed write does not keep the later values from being
    // written.
    r = out.WriteInt("b", b) && r;
    r = out.WriteString("text", text.c_str()) && r;
    r = out.WriteObject("nested", CTestBand(nested)) && r;
    return r;
  }
  bool DeSerialize(const IReadDataStream& in) override
  {
    bool r = in.ReadInt("a", a);
    r = in.ReadInt("b", b) && r;
    char* t = nullptr;
    // A missing text or nested level leaves the old value and does not lower the result; only a
    // and b count. ReadString hands over an array that is released here.
    if (in.ReadString("text", t))
      text = t;
    delete[] t;
    CTestBand band;
    if (in.ReadObject("nested", band))
      nested = band.GetGain();
    return r;
  }
};

class CCounter : public Zentu::Core::ICommand
{
public:
  explicit CCounter(std::string& log, char tag) : m_log(log), m_tag(tag) {}
  void Execute() override { m_log += m_tag; }

private:
  std::string& m_log;
  char m_tag;
};

class HistoryManager : public testing::Test
{
protected:
  HistoryManager() : undo(log, 'U'), redo(log, 'R'), history(&model)
  {
    history.GetUndoEvents().AddListener(undo);
    history.GetRedoEvents().AddListener(redo);
  }

  std::string TakeLog()
  {
    std::string taken;
    taken.swap(log);
    return taken;
  }

  // The order matters: members are built from top to bottom and destroyed in reverse, so history
  // goes first, while the model and the listeners it refers to still exist.
  std::string log;
  CCounter undo;
  CCounter redo;
  CModel model;
  CIncrementalHistoryManager history;
};

TEST(IncrementalMemDataObject, UnchangedValuesShareTheirEntry)
{
  CModel model;
  model.a = 1;
  CIncrementalMemDataObject first(nullptr);
  model.Serialize(first);
  EXPECT_FALSE(first.IsUnchanged());

  model.b = 2;
  CIncrementalMemDataObject second(&first);
  model.Serialize(second);
  EXPECT_FALSE(second.IsUnchanged());
  EXPECT_EQ(second.GetEntry("a"), first.GetEntry("a"));
  // Held by first and second; b was written anew and so has one holder.
  EXPECT_EQ(second.GetEntry("a")->GetReferences(), 2);
  EXPECT_EQ(second.GetEntry("text")->GetReferences(), 2);
  EXPECT_EQ(second.GetEntry("nested"), first.GetEntry("nested")); // a whole unchanged level
  EXPECT_NE(second.GetEntry("b"), first.GetEntry("b"));
  EXPECT_EQ(second.GetEntry("b")->GetReferences(), 1);

  CIncrementalMemDataObject third(&second);
  model.Serialize(third);
  EXPECT_TRUE(third.IsUnchanged());

  CModel read;
  EXPECT_TRUE(read.DeSerialize(second));
  EXPECT_EQ(read.a, 1);
  EXPECT_EQ(read.b, 2);
  int wrongKind = 0;
  EXPECT_FALSE(second.ReadInt("text", wrongKind));
}

TEST(IncrementalMemDataObject, ANestedChangeIsNotShared)
{
  CModel model;
  CIncrementalMemDataObject first(nullptr);
  model.Serialize(first);
  // A level is shared as a whole or not at all: one changed value inside gives nested a new entry.
  model.nested = 5;
  CIncrementalMemDataObject second(&first);
  model.Serialize(second);
  EXPECT_FALSE(second.IsUnchanged());
  EXPECT_NE(second.GetEntry("nested"), first.GetEntry("nested"));
  CTestBand band;
  EXPECT_TRUE(second.ReadObject("nested", band));
  EXPECT_EQ(band.GetGain(), 5);
}

TEST_F(HistoryManager, FreshManagerCanDoNothing)
{
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
  history.Undo();
  history.Redo();
  EXPECT_EQ(TakeLog(), "");
}

TEST_F(HistoryManager, PushUndoRedoWithEnableEvents)
{
  model.a = 1;
  history.Push();
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(TakeLog(), "");

  history.Push(); // nothing changed
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_EQ(TakeLog(), "");

  model.a = 2;
  history.Push();
  EXPECT_TRUE(history.CanUndo());
  EXPECT_EQ(TakeLog(), "U"); // undo became available

  model.a = 3;
  history.Push();
  EXPECT_EQ(TakeLog(), "");

  history.Undo();
  EXPECT_EQ(model.a, 2);
  EXPECT_EQ(TakeLog(), "R"); // redo became available
  history.Undo();
  EXPECT_EQ(model.a, 1);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(TakeLog(), "U"); // undo no longer available

  history.Redo();
  EXPECT_EQ(model.a, 2);
  EXPECT_EQ(TakeLog(), "U");
  history.Redo();
  EXPECT_EQ(model.a, 3);
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(TakeLog(), "R");
}

TEST_F(HistoryManager, PushAfterUndoCutsTheRedoBranch)
{
  model.a = 1;
  history.Push();
  model.a = 2;
  history.Push();
  history.Undo();
  TakeLog();
  model.b = 9;
  history.Push();
  // One Push changes both: the state with a = 2 is cut, so redo ends, and the new state can be
  // undone. Undo is reported first; Clear does it the other way round.
  EXPECT_EQ(TakeLog(), "UR");
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_FALSE(history.CanRedo());
  history.Undo();
  EXPECT_EQ(model.a, 1);
  EXPECT_EQ(model.b, 0);
}

TEST_F(HistoryManager, DepthLimitDropsTheOldest)
{
  history.SetMaxDepth(128);
  for (int i = 1; i <= 130; ++i)
  {
    model.a = i;
    history.Push();
  }
  EXPECT_EQ(history.GetCount(), 128);
  int undos = 0;
  while (history.CanUndo())
  {
    history.Undo();
    ++undos;
  }
  // 130 states less the oldest two leave a = 3 to 130: 128 states with 127 steps between them.
  EXPECT_EQ(undos, 127);
  EXPECT_EQ(model.a, 3); // 1 and 2 are gone
  EXPECT_FALSE(history.GetCurrent()->IsUnchanged());
  // The oldest state left must no longer point to a dropped one, and with nothing to compare to it
  // counts as changed.
  EXPECT_EQ(history.GetCurrent()->GetPrevious(), nullptr);
}

TEST_F(HistoryManager, DepthOfOneKeepsOnlyTheNewest)
{
  history.SetMaxDepth(1);
  model.a = 1;
  history.Push();
  model.a = 2;
  history.Push();
  EXPECT_EQ(history.GetCount(), 1);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_EQ(TakeLog(), "");
  model.a = 0;
  history.UpdateCurrent(); // the newest: behaves like Push
  EXPECT_EQ(history.GetCount(), 1);
}

TEST_F(HistoryManager, UpdateCurrentRewritesInPlaceAfterUndo)
{
  model.a = 1;
  history.Push();
  model.a = 2;
  history.Push();
  history.Undo();
  TakeLog();
  model.text = "edited";
  // Overwrites the state at the current position, which is not the newest, so the later state with
  // a = 2 stays for Redo.
  history.UpdateCurrent();
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(TakeLog(), "");
  history.Redo();
  EXPECT_EQ(model.a, 2);
  history.Undo();
  EXPECT_EQ(model.text, "edited");
}

// Another party changes the object between the recorded steps: its change is never a step, and
// Undo gives back the state just before the step it undoes, Redo the state just before that Undo.
TEST_F(HistoryManager, ChangesBetweenStepsBelongToTheStepInForce)
{
  history.TakePresentState(); // the first records the start
  EXPECT_EQ(history.GetCount(), 1);
  model.a = 1;
  history.Push(); // step A
  model.b = 5;    // from elsewhere
  // Folds b = 5 into the state of step A. Left out, the next Push would record it as part of step
  // C, and undoing C would take it back.
  history.TakePresentState();
  EXPECT_EQ(history.GetCount(), 2);
  EXPECT_EQ(TakeLog(), "U");
  model.a = 3;
  history.Push(); // step C
  model.text = "later"; // from elsewhere, after C

  // Undo first stores the model as it stands in the state it leaves, so the changed text is there
  // again for Redo.
  history.Undo();
  EXPECT_EQ(model.a, 1);
  EXPECT_EQ(model.b, 5) << "the change made before C was lost";
  EXPECT_EQ(model.text, "t");
  history.Redo();
  EXPECT_EQ(model.a, 3);
  EXPECT_EQ(model.text, "later") << "Redo did not give back the state the Undo left";
  history.Undo();
  history.Undo();
  EXPECT_EQ(model.a, 0);
  EXPECT_EQ(model.b, 0);
  EXPECT_FALSE(history.CanUndo());

  // Taking the present state after an Undo keeps Redo, and adds no step.
  model.nested = 4;
  TakeLog();
  history.TakePresentState();
  EXPECT_EQ(history.GetCount(), 3);
  EXPECT_TRUE(history.CanRedo());
  EXPECT_EQ(TakeLog(), "");
  history.Redo();
  history.Undo();
  EXPECT_EQ(model.nested, 4);

  // A change after an Undo that nothing took in is the Undo's state too: Redo keeps it there.
  model.b = 8;
  history.Redo();
  history.Undo();
  EXPECT_EQ(model.b, 8) << "Redo lost the change made after the Undo";
}

TEST_F(HistoryManager, ClearFiresRedoThenUndo)
{
  for (int i = 1; i <= 3; ++i)
  {
    model.a = i;
    history.Push();
  }
  history.Undo();
  TakeLog();
  // From the middle of three states both directions are open, so both events fire.
  history.Clear();
  EXPECT_EQ(TakeLog(), "RU");
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_FALSE(history.CanUndo());
  EXPECT_FALSE(history.CanRedo());
}

TEST(HistoryManagerWithoutObject, DoesNothing)
{
  // With a null object there is nothing to record, so each call must return without effect.
  CIncrementalHistoryManager history(nullptr);
  history.Push();
  history.UpdateCurrent();
  history.TakePresentState();
  EXPECT_EQ(history.GetCount(), 0);
  history.Clear();
}

} // namespace
