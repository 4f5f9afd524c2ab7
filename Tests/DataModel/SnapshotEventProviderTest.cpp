// The snapshot event provider: notifications on one thread while others attach and detach.

#include "Zentu/DataModel/SnapshotEventProvider.h"
#include "Zentu/Core/Command.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace Zentu;
using Zentu::DataModel::CSnapshotEventProvider;

namespace {

// The count is atomic because one test runs Execute on a notifier thread while the main thread
// adds and removes listeners.
struct CCounter : Core::ICommand
{
  void Execute() override { count.fetch_add(1); }
  std::atomic<int> count{0};
};

// Marks itself running for a while on every notification.
struct CSlowListener : Core::ICommand
{
  // The sleep widens the window in which a removal can meet a running call. The call count goes up
  // last, after the running flag is cleared, so a count above zero means that at least one call
  // has got past its sleep.
  void Execute() override
  {
    running.store(true);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    running.store(false);
    calls.fetch_add(1);
  }
  std::atomic<bool> running{false};
  std::atomic<int> calls{0};
};

} // namespace

TEST(SnapshotEventProvider, NotifiesInOrderAndRemovesEveryRegistration)
{
  CSnapshotEventProvider provider;
  std::vector<int> order;
  struct CAppend : Core::ICommand
  {
    CAppend(std::vector<int>& order, int tag) : order(order), tag(tag) {}
    void Execute() override { order.push_back(tag); }
    std::vector<int>& order;
    int tag;
  } first(order, 1), second(order, 2);
  provider.AddListener(first);
  provider.AddListener(&second);
  provider.AddListener(first);
  provider.Notify();
  // The first listener was added twice, and one removal drops both entries. The first pass appends
  // 1, 2, 1 and the second only 2.
  provider.RemoveListener(&first);
  provider.Notify();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2}));
  Core::ICommand* owned = new CCounter;
  provider.AddListener(owned);
  // The pointer is taken by reference and set to null, which makes the repeated call below
  // harmless.
  provider.RemoveAndDestroyListener(owned, true);
  EXPECT_EQ(owned, nullptr);
  provider.RemoveAndDestroyListener(owned, true); // null: nothing
}

TEST(SnapshotEventProvider, AListenerMayRemoveAndDestroyItselfAndAddOthers)
{
  CSnapshotEventProvider provider;
  CCounter later;
  struct CSelfRemover : Core::ICommand
  {
    void Execute() override
    {
      ++runs;
      // The removal call nulls the pointer it is given, so it needs a local variable; 'this'
      // cannot be passed.
      Core::ICommand* self = this;
      provider->AddListener(later);
      provider->RemoveAndDestroyListener(self, true); // deleted once the pass is over
    }
    CSnapshotEventProvider* provider = nullptr;
    CCounter* later = nullptr;
    int runs = 0;
  };
  auto* remover = new CSelfRemover;
  remover->provider = &provider;
  remover->later = &later;
  provider.AddListener(remover);
  provider.Notify(); // the running pass keeps its snapshot: 'later' is not reached yet
  EXPECT_EQ(later.count.load(), 0);
  provider.Notify();
  EXPECT_EQ(later.count.load(), 1);
  // The counter lives on the stack and is destroyed before the provider, so it is taken out first.
  provider.RemoveListener(&later);
}

TEST(SnapshotEventProvider, ARemovedListenerIsNotRunningOnceRemoveReturns)
{
  CSnapshotEventProvider provider;
  std::atomic<bool> stop{false};
  // This thread notifies without pause, so the additions and removals below land at arbitrary
  // points of a pass.
  std::thread notifier([&] {
    while (!stop.load())
      provider.Notify();
  });
  for (int round = 0; round < 200; ++round)
  {
    auto* listener = new CSlowListener;
    CCounter other;
    provider.AddListener(listener);
    provider.AddListener(other);
    // Every fourth round, 50 of the 200, waits until the listener has finished a call. The other
    // rounds go straight to removal, which may come before the first call or in the middle of one.
    while (listener->calls.load() == 0 && round % 4 == 0)
      std::this_thread::yield();
    provider.RemoveListener(listener);
    // The flag can be relied on to be clear only because RemoveListener waits for a call in
    // progress on the other thread.
    EXPECT_FALSE(listener->running.load());
    // The count is read after the removal and compared again after a second one. A call that was
    // still finishing, or a late one, would raise it in between.
    int const calls = listener->calls.load();
    provider.RemoveListener(&other);
    EXPECT_EQ(listener->calls.load(), calls);
    delete listener; // safe: no notification can reach it any more
  }
  // The notifier leaves its loop only on this flag, so setting it must come before the join.
  stop.store(true);
  notifier.join();
}
