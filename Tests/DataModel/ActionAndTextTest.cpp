// Actions (enable state, command ownership, pictures) and free-text objects.

#include "CaptureTestSupport.h"

#include "Zentu/DataModel/CaptureText.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/DataModel/Objects/ActionInfo.h"

#include <gtest/gtest.h>

using namespace Zentu;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using CaptureTest::CTagRecorder;
using Strings = std::vector<std::string>;

namespace {

// Counts its runs and, when asked, its own destruction.
class CCountingCommand : public Core::ICommand
{
public:
  // The counter is optional. When given, it must outlive the command, whose destructor writes to
  // it.
  explicit CCountingCommand(int* destroyed = nullptr) : m_destroyed(destroyed) {}
  ~CCountingCommand() override
  {
    if (m_destroyed != nullptr)
      ++*m_destroyed;
  }
  void Execute() override { ++runs; }
  int runs = 0;

private:
  int* m_destroyed;
};

// A picture with fixed answers and no drawing. Its one use is to show, through the counter, when
// it is deleted.
class CPicture : public Graphics::I2DGraphics
{
public:
  explicit CPicture(int& destroyed) : m_destroyed(destroyed) {}
  ~CPicture() override { ++m_destroyed; }

  void Draw(Graphics::IDrawSurface&, Graphics::ISimple2DRegion const*) const override {}
  bool HitTest(Core::C2DPoint const&) const override { return false; }
  Core::C2DPoint GetSize() const override { return Core::C2DPoint(0, 0); }
  Core::IEventProvider& GetSizeEvent() override { return m_sizeEvent; }
  void SetSize(Core::C2DPoint const&) override {}
  InvalidateEvent& GetInvalidateEvent() override { return m_invalidateEvent; }
  bool IsTransparent() const override { return true; }

private:
  int& m_destroyed;
  Core::CEventProvider m_sizeEvent;
  Core::TArgEventProvider<Core::C2DRectangle const&> m_invalidateEvent;
};

} // namespace

TEST(Action, RunsItsCommandOnlyWhileEnabledAndAnnouncesEachChangeOnce)
{
  CCountingCommand command;
  // False leaves ownership with the test. The command is on the stack, so an owning action would
  // delete an object that never came from new.
  CAction action(&command, false);
  Strings log;
  // Declared after the action and the log, so that it is destroyed first and can unsubscribe while
  // both still exist.
  CTagRecorder enable(action.GetEnableEvents(), log, "enable");

  EXPECT_TRUE(action.IsEnabled());
  action.Execute();
  EXPECT_EQ(command.runs, 1);

  // The second call changes nothing and so raises no second event.
  action.Enable(false);
  action.Enable(false);
  EXPECT_EQ(log, Strings{"enable"});
  EXPECT_FALSE(action.IsEnabled());
  // A disabled action ignores Execute, and the count stays at 1.
  action.Execute();
  EXPECT_EQ(command.runs, 1);

  action.Enable(true);
  EXPECT_EQ(log, (Strings{"enable", "enable"}));
  action.Execute();
  EXPECT_EQ(command.runs, 2);
}

TEST(Action, WithoutCommandIgnoresExecuteAndDeletesOnlyAnOwnedCommand)
{
  // Ownership of a null command is allowed: Execute and the destructor both have nothing to act
  // on.
  CAction empty(nullptr, true);
  empty.Execute();

  int destroyed = 0;
  // Both commands share one counter, and both actions end with the inner scope. A count of 1 there
  // means that only the owned command was deleted; the borrowed one can still be read and is freed
  // by the test.
  auto* borrowed = new CCountingCommand(&destroyed);
  {
    CAction owning(new CCountingCommand(&destroyed), true);
    CAction borrowing(borrowed, false);
    borrowing.Execute();
  }
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(borrowed->runs, 1);
  delete borrowed;
}

TEST(Action, InfoHoldsNameAndPictureAndDeletesOnlyOwnedPicturesSilently)
{
  CAction action(nullptr, false);
  action.GetInfo().SetName("Undo");
  IConstAction const& face = action;
  EXPECT_STREQ(face.GetInfo().GetName(), "Undo");
  // A comment that was never set reads as an empty text, a picture that was never set as null.
  EXPECT_STREQ(face.GetInfo().GetComment(), "");
  EXPECT_EQ(face.GetInfo().GetGraphics(), nullptr);

  int destroyed = 0;
  Strings log;
  CTagRecorder info(action.GetInfo().GetEventProvider(), log, "info");
  // This picture is on the stack and may only be passed as not owned.
  CPicture kept(destroyed);
  auto* owned = new CPicture(destroyed);

  action.GetInfo().SetGraphics(owned, true);
  EXPECT_EQ(face.GetInfo().GetGraphics(), owned);
  // Replacing an owned picture deletes it, which brings the count to 1. Replacing the borrowed one
  // below leaves the count there.
  action.GetInfo().SetGraphics(&kept, false);
  EXPECT_EQ(destroyed, 1);
  action.GetInfo().SetGraphics(nullptr, false);
  EXPECT_EQ(destroyed, 1);
  // None of the three picture changes raised an event on the info.
  EXPECT_TRUE(log.empty());

  {
    // Destroying the info deletes the picture it owns, just as replacing it does.
    CActionInfo holder;
    holder.SetGraphics(new CPicture(destroyed), true);
  }
  EXPECT_EQ(destroyed, 2);
}

TEST(CaptureText, NotifiesEverySetAndReportsOneGestureAtATime)
{
  DataModel::CCaptureText text(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  CCaptureEventLog log(text);

  // Every set is announced, even one that repeats the text: three calls, three events.
  // CCaptureString differs and stays silent when the text is equal.
  text.SetValue("gain");
  text.SetValue("gain");
  text.SetValue(nullptr);
  EXPECT_STREQ(text.GetValue(), "");
  EXPECT_EQ(log.Take(), (Strings{"value", "value", "value"}));

  // Only a change of state is announced. The first Release has no gesture to end, and the repeated
  // Capture and Release do nothing, so five calls give two events.
  text.Release();
  text.Capture();
  text.Capture();
  EXPECT_TRUE(text.IsCaptured());
  text.Release();
  text.Release();
  EXPECT_FALSE(text.IsCaptured());
  EXPECT_EQ(log.Take(), (Strings{"capture", "release"}));
}

TEST(CaptureText, AcceptsItsOwnTextOrAPartOfIt)
{
  DataModel::CCaptureText text("left channel");
  EXPECT_STREQ(text.GetValue(), "left channel");
  // The argument points into the object's own buffer, so the new text must be copied before the
  // old buffer is freed or overwritten.
  text.SetValue(text.GetValue());
  EXPECT_STREQ(text.GetValue(), "left channel");
  // Skips the five characters of "left " and passes the rest of the same buffer.
  text.SetValue(text.GetValue() + 5);
  EXPECT_STREQ(text.GetValue(), "channel");
}
