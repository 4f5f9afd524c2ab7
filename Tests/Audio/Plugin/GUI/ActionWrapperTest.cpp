/*
 * Checks the wrappers that turn a target's method into an action that can be enabled, run and
 * listened to. One kind runs the method directly, the other hands a command to a thread invoker,
 * replaced here by a queue the test empties. Whether an action is enabled comes from the wrapper's
 * own flag or, when a getter is given, from the target.
 */
#include "Zentu/Audio/Plugin/GUI/ActionWrapper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace Zentu;
using DataModel::Objects::TActionWrapper;
using DataModel::Objects::TConstAsyncActionWrapper;

// A target with a state of its own and an event that announces it.
struct CTarget
{
  void Run() { ++runs; }
  bool IsOn() const { return on; }
  // Notifies even when the value stays the same, so a wrapper's count shows what it relays.
  void SetOn(bool value)
  {
    on = value;
    events.Notify();
  }
  Core::IEventProvider& GetEvents() { return events; }

  int runs = 0;
  bool on = false;
  Core::CEventProvider events;
};

struct CCounter
{
  void Count() { ++count; }
  int count = 0;
  // Bound to this object's address, so a counter has to stay where it was made.
  Core::TCommand<CCounter> command{this, &CCounter::Count};
};

// Holds queued commands until the test runs them, as the window thread would.
class CQueue : public virtual System::IThreadInvoker
{
public:
  bool InvokeSync(Core::ICommand* command, bool /*owned*/) override
  {
    command->Execute();
    return true;
  }
  bool InvokeAsync(Core::ICommand* command, bool owned) override
  {
    // The queue stores bare pointers and never deletes them, so the wrapper has to outlive RunAll.
    EXPECT_FALSE(owned);
    queued.push_back(command);
    return true;
  }
  void RunAll()
  {
    // The list is moved out first: a command queued during the run goes into the emptied list and
    // waits for the next call, without disturbing this loop.
    auto commands = std::move(queued);
    for (Core::ICommand* command : commands)
      command->Execute();
  }
  std::vector<Core::ICommand*> queued;
};

TEST(ActionWrapper, WithoutGetterItIsEnabledUntilSetAndNotifiesOnlyChanges)
{
  CTarget target;
  TActionWrapper<CTarget> action(&target, &CTarget::Run);
  CCounter changes;
  action.GetEnableEvents().AddListener(changes.command);

  EXPECT_TRUE(action.IsEnabled());
  action.Execute();
  EXPECT_EQ(target.runs, 1);
  action.Enable(false);
  // Repeats the value already set, which must not raise the count to 2.
  action.Enable(false);
  EXPECT_EQ(changes.count, 1);
  EXPECT_FALSE(action.IsEnabled());
  action.Execute();
  EXPECT_EQ(target.runs, 1);
  action.GetEnableEvents().RemoveListener(&changes.command);
}

TEST(ActionWrapper, FollowsTheTargetsStateAndEventAndLetsTheTargetAnnounceItsOwnChange)
{
  CTarget target;
  CCounter changes;
  {
    TActionWrapper<CTarget> action(&target, &CTarget::Run, &CTarget::IsOn, &CTarget::SetOn, &CTarget::GetEvents);
    action.GetEnableEvents().AddListener(changes.command);
    EXPECT_FALSE(action.IsEnabled());
    target.SetOn(true);
    EXPECT_EQ(changes.count, 1);
    EXPECT_TRUE(action.IsEnabled());
    // The setter reaches the target, whose event is relayed once: no second notification.
    action.Enable(false);
    EXPECT_FALSE(target.on);
    // One for switching on and one for switching off; a notification from the wrapper itself would
    // make it 3.
    EXPECT_EQ(changes.count, 2);
    action.GetEnableEvents().RemoveListener(&changes.command);
  }
  // The destroyed wrapper no longer listens to the target.
  target.SetOn(true);
  EXPECT_EQ(changes.count, 2);
}

TEST(ActionWrapper, QueuedActionRunsOnlyWhenTheInvokerDeliversAndCanBeQueuedAgain)
{
  CQueue queue;
  CTarget target;
  target.on = true;
  TConstAsyncActionWrapper<CTarget> action(queue, &target, &CTarget::Run, &CTarget::IsOn, &CTarget::GetEvents);
  action.Execute();
  action.Execute();
  EXPECT_EQ(target.runs, 0);
  queue.RunAll();
  // The two requests are not merged into one.
  EXPECT_EQ(target.runs, 2);

  // Changed without an event, so the wrapper has to ask the getter afresh; Execute then queues
  // nothing.
  target.on = false;
  EXPECT_FALSE(action.IsEnabled());
  action.Execute();
  EXPECT_TRUE(queue.queued.empty());
}

} // namespace
