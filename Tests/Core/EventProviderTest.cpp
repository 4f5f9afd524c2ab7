/*
 * Checks the order and the reach of notifications when listeners change things while a pass is
 * running. Recorders append one letter each to a shared log, so the string shows who was called
 * and when, and an optional action lets a recorder notify again, add or remove listeners, or
 * destroy the provider from inside its own call. Other tests cover who deletes a listener,
 * registration through a helper object, and providers that pass an argument on.
 */
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/CoreUtilities/CallbackHelper.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Zentu::Core;

namespace {

// A listener that records its name and runs an optional action.
class CRecorder : public ICommand
{
public:
  // The log is held by reference so that several recorders write to one string; it must outlive
  // them.
  CRecorder(std::string& log, char name, std::function<void()> action = {})
    : m_log(log), m_name(name), m_action(std::move(action))
  {
  }
  void Execute() override
  {
    // The letter goes in before the action runs, so a nested pass started by the action appears
    // after it in the log.
    m_log += m_name;
    if (m_action)
      m_action();
  }

private:
  std::string& m_log;
  char m_name;
  std::function<void()> m_action;
};

// Reports its destruction through an outside counter, which can still be read after the object is
// gone.
class CDestroyCounter : public ICommand
{
public:
  explicit CDestroyCounter(int& destroyed) : m_destroyed(destroyed) {}
  ~CDestroyCounter() override { ++m_destroyed; }
  void Execute() override {}

private:
  int& m_destroyed;
};

} // namespace

TEST(EventProvider, NotifiesInOrderOfAdditionAndTwiceWhenAddedTwice)
{
  std::string log;
  CRecorder a(log, 'A'), b(log, 'B'), c(log, 'C');
  CEventProvider provider;
  provider.AddListener(a);
  provider.AddListener(&b);
  provider.AddListener(c);
  provider.AddListener(&a);
  provider.Notify();
  EXPECT_EQ(log, "ABCA");

  log.clear();
  // One call drops both entries of A. Removing null changes nothing, so B and C are still
  // notified.
  provider.RemoveListener(&a); // removes both entries
  provider.RemoveListener(nullptr);
  provider.Notify();
  EXPECT_EQ(log, "BC");
}

// The busy mark belongs to a listener and not to the whole provider: A has already returned when B
// starts the nested pass, so A runs again, while B is still executing and is passed over.
TEST(EventProvider, NestedNotifySkipsTheBusyListenerOnly)
{
  std::string log;
  CEventProvider provider;
  int depth = 0;
  CRecorder a(log, 'A');
  CRecorder b(log, 'B', [&] {
    if (depth++ == 0)
      provider.Notify();
  });
  CRecorder c(log, 'C');
  provider.AddListener(a);
  provider.AddListener(b);
  provider.AddListener(c);
  provider.Notify();
  // Outer: A, B -> nested pass: A, (B skipped), C; then outer continues with C.
  EXPECT_EQ(log, "ABACC");
}

// The first provider calls the second, which calls the first again. There the only listener is
// still busy, so that pass ends at once, control returns to the second provider, and it goes on to
// the tail. T therefore appears exactly once.
TEST(EventProvider, ChainedProvidersStopAtTheBusyListenerOfACycle)
{
  std::string log;
  CEventProvider first, second;
  TConstCommand<INotify> firstToSecond(static_cast<INotify*>(&second), &INotify::Notify);
  TConstCommand<INotify> secondToFirst(static_cast<INotify*>(&first), &INotify::Notify);
  CRecorder tail(log, 'T');
  first.AddListener(firstToSecond);
  second.AddListener(secondToFirst);
  second.AddListener(tail);
  first.Notify();
  EXPECT_EQ(log, "T"); // the cycle back to first stops at its busy listener
}

// The end of the list is not fixed when the pass starts: L is added while A is executing and is
// still called after it.
TEST(EventProvider, ListenerAddedDuringPassIsReachedBySamePass)
{
  std::string log;
  CEventProvider provider;
  CRecorder late(log, 'L');
  bool added = false;
  CRecorder adder(log, 'A', [&] {
    if (!added)
    {
      added = true;
      provider.AddListener(late);
    }
  });
  provider.AddListener(adder);
  provider.Notify();
  EXPECT_EQ(log, "AL");
}

TEST(EventProvider, ListenerRemovedDuringPassIsSkipped)
{
  std::string log;
  CEventProvider provider;
  CRecorder b(log, 'B');
  // B is removed before the pass gets to it, so it must not be called although it was registered
  // when the pass began.
  CRecorder a(log, 'A', [&] { provider.RemoveListener(&b); });
  provider.AddListener(a);
  provider.AddListener(b);
  provider.Notify();
  EXPECT_EQ(log, "A");
}

TEST(EventProvider, ListenerMayRemoveItselfDuringItsNotification)
{
  std::string log;
  CEventProvider provider;
  CRecorder c(log, 'C');
  std::unique_ptr<CRecorder> self;
  // The action captures the pointer variable by reference. It is still null while the recorder is
  // being built and is read only when the notification runs.
  self = std::make_unique<CRecorder>(log, 'S', [&] {
    provider.RemoveListener(self.get());
    provider.RemoveListener(&c); // and a later one too
  });
  CRecorder b(log, 'B');
  provider.AddListener(*self);
  provider.AddListener(b);
  provider.AddListener(c);
  provider.Notify();
  // Removing the current entry and a later one must not make the pass lose its place: B, which
  // stood between them, is still called once.
  EXPECT_EQ(log, "SB");
  log.clear();
  provider.Notify();
  EXPECT_EQ(log, "B");
}

TEST(EventProvider, ListenerDestroyedThroughItsCallbackHelperDuringNotification)
{
  std::string log;
  CEventProvider provider;
  CRecorder after(log, 'Z');
  std::unique_ptr<Zentu::CoreUtilities::CCallbackHelper> helper;
  auto* listener = new CRecorder(log, 'H', [&] { helper.reset(); });
  // The recorder is deleted by owner at the end of the test. The action ends only the helper, and
  // with it the registration, so H is missing from the second pass.
  std::unique_ptr<CRecorder> owner(listener);
  helper = std::make_unique<Zentu::CoreUtilities::CCallbackHelper>(&provider, listener);
  provider.AddListener(after);
  provider.Notify();
  EXPECT_EQ(log, "HZ");
  EXPECT_EQ(helper, nullptr);
  log.clear();
  provider.Notify();
  EXPECT_EQ(log, "Z");
}

// The outer pass logs A and N, then N starts a nested pass that logs A, skips the busy N and
// reaches K, which destroys the provider. Neither pass may go on to the last listener, nor use the
// provider's members after that, so the log ends at "ANAK".
TEST(EventProvider, ListenerMayDestroyTheProvider)
{
  std::string log;
  auto provider = std::make_unique<CEventProvider>();
  CRecorder a(log, 'A');
  CRecorder nester(log, 'N', [&] { provider->Notify(); });
  CRecorder killer(log, 'K', [&] { provider.reset(); });
  CRecorder never(log, '!');
  provider->AddListener(a);
  provider->AddListener(nester);
  provider->AddListener(killer);
  provider->AddListener(never);
  provider->Notify(); // the provider dies inside the nested pass; both passes stop
  EXPECT_EQ(provider, nullptr);
  EXPECT_EQ(log, "ANAK");
}

// The pointer is passed by reference: with true the listener is deleted and the caller's pointer
// becomes null, with false it is only removed and the pointer stays valid. A null pointer is
// accepted.
TEST(EventProvider, RemoveAndDestroyListener)
{
  int destroyed = 0;
  CEventProvider provider;
  ICommand* kept = new CDestroyCounter(destroyed);
  ICommand* killed = new CDestroyCounter(destroyed);
  ICommand* none = nullptr;
  provider.AddListener(kept);
  provider.AddListener(killed);
  provider.RemoveAndDestroyListener(none, true);
  provider.RemoveAndDestroyListener(kept, false);
  EXPECT_NE(kept, nullptr);
  EXPECT_EQ(destroyed, 0);
  provider.RemoveAndDestroyListener(killed, true);
  EXPECT_EQ(killed, nullptr);
  EXPECT_EQ(destroyed, 1);
  ICommand* shorthand = new CDestroyCounter(destroyed);
  provider.AddListener(shorthand);
  // With true as second argument, RemoveListener deletes the listener and clears the pointer as
  // well.
  provider.RemoveListener(shorthand, true);
  EXPECT_EQ(shorthand, nullptr);
  EXPECT_EQ(destroyed, 2);
  // This one was removed without being destroyed, so the test still has to delete it.
  delete kept;
}

// Both listeners live on the stack outside the provider's scope, so a provider that deleted them
// would be freeing memory it was never given.
TEST(EventProvider, DestructionNeitherNotifiesNorDeletesListeners)
{
  std::string log;
  int destroyed = 0;
  CRecorder a(log, 'A');
  CDestroyCounter counter(destroyed);
  {
    CEventProvider provider;
    provider.AddListener(a);
    provider.AddListener(counter);
  }
  EXPECT_EQ(log, "");
  EXPECT_EQ(destroyed, 0);
}

// The helper adds the listener when it is built and removes it when it is destroyed, so the second
// Notify logs nothing.
TEST(EventProvider, CallbackHelperRegistersForItsLifetime)
{
  std::string log;
  CEventProvider provider;
  CRecorder a(log, 'A');
  {
    Zentu::CoreUtilities::CCallbackHelper helper(&provider, &a);
    provider.Notify();
  }
  provider.Notify();
  EXPECT_EQ(log, "A");
}

namespace {
struct CIntSink
{
  std::string log;
  void Take(int value) { log += std::to_string(value); }
};
} // namespace

// The 7 reaches the sink first directly and then through the second provider, giving "77". The
// extra command is deleted before the next call, so the 3 is logged just once.
TEST(ArgEventProvider, PassesTheArgumentInOrderAndChains)
{
  CIntSink sink;
  TArgEventProvider<int> first, second;
  TArgCommand<CIntSink, int> take(&sink, &CIntSink::Take);
  TConstArgCommand<TIArgNotify<int>, int> chain(static_cast<TIArgNotify<int>*>(&second), &TIArgNotify<int>::Notify);
  first.AddListener(take);
  first.AddListener(chain);
  second.AddListener(take);
  first.Notify(7);
  EXPECT_EQ(sink.log, "77");

  TIArgCommand<int>* owned = new TArgCommand<CIntSink, int>(&sink, &CIntSink::Take);
  second.AddListener(owned);
  second.RemoveAndDestroyListener(owned, true);
  EXPECT_EQ(owned, nullptr);
  second.Notify(3);
  EXPECT_EQ(sink.log, "773");
}
