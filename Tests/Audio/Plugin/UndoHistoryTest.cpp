/*
 * Checks the incremental undo history against a small serializable state made of MIDI input
 * assignments. The history holds a pointer to the state: Push records what the state currently
 * serializes to, and Undo and Redo write a recorded step back into it. A state therefore has to be
 * pushed after each change, and once before the first change to have something to return to.
 */
#include "Zentu/Audio/Plugin/AudioPlugin.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/Serialization/VectorSerializer.h"

#include <gtest/gtest.h>

namespace {

using namespace Zentu::Audio::Plugin;
using Zentu::Serialization::CIncrementalHistoryManager;

// An instance's MIDI input assignments as the state the history records.
class CMIDIState : public Zentu::Serialization::ISerializable
{
public:
  explicit CMIDIState(int inputs) : m_controller(inputs, 0) {}

  bool Serialize(Zentu::Serialization::IWriteDataStream& out) const override
  {
    return out.WriteObject("inputs", Zentu::Serialization::TVectorSerializer<CMIDICCSettings::Elements>(
                                         &Inputs().GetElements(), Keys::kItem));
  }
  bool DeSerialize(const Zentu::Serialization::IReadDataStream& in) override
  {
    Zentu::Serialization::TVectorDeSerializer<CMIDICCSettings::Elements> reader(&Inputs().GetElements(), Keys::kItem);
    return in.ReadObject("inputs", reader);
  }

  IMIDICCSetting& Input(int i) { return *m_controller.GetInputCCSettings().Get(i); }

private:
  // The serializers take a non-const pointer to the elements, so const is cast away here to let
  // Serialize and DeSerialize share one accessor. The reference form of dynamic_cast throws
  // std::bad_cast if the controller returns another settings type.
  CMIDICCSettings& Inputs() const
  {
    return dynamic_cast<CMIDICCSettings&>(const_cast<CMIDIController&>(m_controller).GetInputCCSettings());
  }

  CMIDIController m_controller;
};

constexpr int kPluginHistoryDepth = 128;

TEST(UndoHistory, RestoresMIDIAssignmentsStepByStep)
{
  CMIDIState state(4);
  CIncrementalHistoryManager history(&state);
  history.SetMaxDepth(kPluginHistoryDepth);

  // Records the untouched state. Without this step the second Undo below would have nothing to go
  // back to.
  history.Push();
  state.Input(1).SetNumber(20);
  // Two inputs change within one step, so a single Undo has to revert both.
  state.Input(3).Enable(true);
  history.Push();
  state.Input(1).SetNumber(21);
  history.Push();
  EXPECT_EQ(3, history.GetCount());

  history.Undo();
  EXPECT_EQ(20, state.Input(1).GetNumber());
  EXPECT_TRUE(state.Input(3).IsEnabled());
  history.Undo();
  EXPECT_EQ(0, state.Input(1).GetNumber());
  EXPECT_FALSE(state.Input(3).IsEnabled());
  EXPECT_FALSE(history.CanUndo());
  history.Undo(); // nothing left: no change
  EXPECT_EQ(0, state.Input(1).GetNumber());

  history.Redo();
  history.Redo();
  EXPECT_EQ(21, state.Input(1).GetNumber());
  EXPECT_FALSE(history.CanRedo());

  // An unchanged state adds no step.
  history.Push();
  // After two Redo calls the state equals the newest step, so this Push finds no difference and
  // the count stays at 3.
  EXPECT_EQ(3, history.GetCount());
}

TEST(UndoHistory, KeepsAtMostThePluginDepth)
{
  CMIDIState state(2);
  CIncrementalHistoryManager history(&state);
  history.SetMaxDepth(kPluginHistoryDepth);
  for (int step = 0; step <= kPluginHistoryDepth; ++step)
  {
    // Each step must differ from the one before, or Push would add nothing. Steps 0 to 127 use
    // numbers 0 to 127 on channel 1, and step 128 uses number 0 on channel 2.
    state.Input(0).SetNumber(step % 128);
    state.Input(1).SetChannel(step / 128 + 1);
    history.Push();
  }
  // The loop pushes 129 states, one more than the depth, so the first one is dropped.
  EXPECT_EQ(kPluginHistoryDepth, history.GetCount());

  int undos = 0;
  while (history.CanUndo())
  {
    history.Undo();
    ++undos;
  }
  // The oldest kept state has no predecessor, so 128 states allow 127 undos.
  EXPECT_EQ(kPluginHistoryDepth - 1, undos);
  // The oldest kept step is the second one pushed.
  EXPECT_EQ(1, state.Input(0).GetNumber());
  EXPECT_EQ(1, state.Input(1).GetChannel());
}

} // namespace
