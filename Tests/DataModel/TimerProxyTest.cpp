// Timer-polled proxies: outputs and parameters that change on other threads, seen through
// flags turned into events on the timer's thread.

#include "CaptureTestSupport.h"

#include "Zentu/CoreUtilities/DestroyAdapter.h"
#include "Zentu/DataModel/CaptureObjectTimerProxy.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamTimerProxy.h"
#include "Zentu/DataModel/Objects/CurveInfo.h"
#include "Zentu/DataModel/Objects/StringInfo.h"
#include "Zentu/DataModel/Objects/SurfaceInfo.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsLibrary.h"
#include "Zentu/System/MessageLoop.h"

#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <thread>

using namespace Zentu;
using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using CaptureTest::CManualTimerProvider;
using Strings = std::vector<std::string>;

namespace {

using CCurveFactory = CaptureTest::TTestOutputFactory<Math::IFunction const&, IConstCurveInfo, CCurveInfo>;
using CStringFactory = CaptureTest::TTestOutputFactory<char const*, IConstStringInfo, CStringInfo>;
using CCurveProxy = TConstCaptureObjectTimerProxy<Math::IFunction const&, IConstCurveInfo>;
using CStringProxy = TConstCaptureObjectTimerProxy<char const*, IConstStringInfo>;

// NaN is unequal to every value, itself included. A check for change by inequality therefore sees
// a write to or from NaN as a change, where a test by less-than and greater-than would see none.
float const kNaN = std::numeric_limits<float>::quiet_NaN();

// The order of the members matters. The proxy holds on to the source and the timer, and the log
// listens to the proxy, so reverse destruction takes the log first, then the proxy, then what the
// proxy uses.
struct CurveProxyFixture : ::testing::Test
{
  CurveProxyFixture()
  {
    // Published before the proxy exists, so the proxy copies 1 while it is built and starts with
    // no change pending. The log comes last and records just what the test causes.
    source.Publish(Math::CConstantFunction(1.0f));
    proxy.reset(new CCurveProxy(source, timer));
    log.reset(new CCaptureEventLog(*proxy));
  }
  // The curves published here are constant, so the argument 0 is arbitrary and the result names
  // the published curve.
  float Shown() const { return proxy->GetValue().Evaluate(0.0f); }

  CCurveFactory source;
  CManualTimerProvider timer;
  std::unique_ptr<CCurveProxy> proxy;
  std::unique_ptr<CCaptureEventLog> log;
};

} // namespace

TEST_F(CurveProxyFixture, StartsWithTheSourcesStateAndItsInfo)
{
  EXPECT_EQ(Shown(), 1.0f);
  EXPECT_FALSE(proxy->IsCaptured());
  // An address comparison: the proxy hands out the source's own info object, not a copy. The cast
  // gives both pointers the same interface type.
  EXPECT_EQ(&proxy->GetInfo(), static_cast<IConstCurveInfo*>(&source.GetInfo()));
  EXPECT_EQ(timer.Count(), 1u);
  EXPECT_EQ(timer.PeriodOf(timer.Only()), 50);
  EXPECT_EQ(proxy->GetRefreshTime(), 50);
}

TEST_F(CurveProxyFixture, ManyChangesWithinAPeriodGiveOneCopyAndOneNotification)
{
  // Five publishes, 2 to 6, fall into one period. They merge into one pending change, and the tick
  // copies what the source holds by then, which is 6.
  for (int i = 2; i <= 6; ++i)
    source.Publish(Math::CConstantFunction(static_cast<float>(i)));
  // Taken after the publishes and before the tick, so the difference below leaves out the copy
  // made at construction. The two extra ticks must find nothing pending and add no copy.
  int const copiesBefore = source.createCount.load();
  EXPECT_EQ(Shown(), 1.0f); // nothing happens before the tick
  timer.Tick();
  EXPECT_EQ(Shown(), 6.0f);
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(source.createCount.load() - copiesBefore, 1);
  EXPECT_EQ(log->Take(), (Strings{"value"}));
}

// The order in the log is the proxy's, not the source's. In the first round the source publishes
// and then captures, yet the tick announces the capture first. In the second the value still comes
// before the release, so both value changes lie inside the gesture.
TEST_F(CurveProxyFixture, CaptureComesBeforeTheValueAndReleaseAfterIt)
{
  source.Publish(Math::CConstantFunction(2.0f));
  source.SetCaptured(true);
  timer.Tick();
  EXPECT_TRUE(proxy->IsCaptured());
  source.Publish(Math::CConstantFunction(3.0f));
  source.SetCaptured(false);
  timer.Tick();
  EXPECT_FALSE(proxy->IsCaptured());
  EXPECT_EQ(log->Take(), (Strings{"capture", "value", "value", "release"}));
}

TEST_F(CurveProxyFixture, AGestureWithinOnePeriodIsNotSeen)
{
  // A tick compares the source's present capture state with the one last shown. Captured and
  // released again in between leaves no difference, so neither event is sent.
  source.SetCaptured(true);
  source.SetCaptured(false);
  timer.Tick();
  EXPECT_FALSE(proxy->IsCaptured());
  EXPECT_TRUE(log->Take().empty());
}

TEST_F(CurveProxyFixture, PausedTicksDoNothingAndResumingPublishesTheNetChange)
{
  proxy->SetPaused(true);
  EXPECT_TRUE(proxy->IsPaused());
  // Lets the test show that a paused tick does not even fetch the value: the count must stay the
  // same although two curves were published.
  int const copiesBefore = source.createCount.load();
  source.Publish(Math::CConstantFunction(2.0f));
  source.SetCaptured(true);
  source.Publish(Math::CConstantFunction(3.0f));
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(Shown(), 1.0f);
  EXPECT_FALSE(proxy->IsCaptured());
  EXPECT_EQ(source.createCount.load(), copiesBefore);
  EXPECT_TRUE(log->Take().empty());
  // Resuming sends nothing by itself. The next tick reports the net change: one capture and one
  // value, the curve 3, while the curve 2 is never shown.
  proxy->SetPaused(false);
  timer.Tick();
  EXPECT_EQ(Shown(), 3.0f);
  EXPECT_EQ(log->Take(), (Strings{"capture", "value"}));
}

TEST_F(CurveProxyFixture, SetRefreshTimeReplacesTheTimerCommandEvenForTheSamePeriod)
{
  int const adds = timer.addCount;
  proxy->SetRefreshTime(50);
  EXPECT_EQ(timer.Count(), 1u);
  // The count of commands stays at 1 while the count of additions rises, so the old command was
  // taken out and a new one put in, even for the unchanged 50.
  EXPECT_EQ(timer.addCount, adds + 1);
  proxy->SetRefreshTime(20);
  EXPECT_EQ(timer.PeriodOf(timer.Only()), 20);
  EXPECT_EQ(proxy->GetRefreshTime(), 20);
  // The log listens to the proxy, so it has to go before the proxy does.
  log.reset();
  proxy.reset(); // detaches from the timer and the source
  EXPECT_EQ(timer.Count(), 0u);
  // A listener left in the source would now run on a deleted proxy.
  source.Publish(Math::CConstantFunction(9.0f));
}

TEST_F(CurveProxyFixture, PausedSwitchPausesThroughItsWrapper)
{
  CParamInfo info("dsp.output_curve0.paused", ParamTypeSwitch, 0.0f, 1.0f, 0.0f);
  // The caller owns the switch. It works on the proxy, so it must not outlive it; as a local it
  // goes before the fixture's members.
  std::unique_ptr<IParamWrapper> paused(CreatePausedSwitch(*proxy, info));
  EXPECT_STREQ(paused->GetInfo().GetName(), "dsp.output_curve0.paused");
  EXPECT_EQ(paused->GetValue(), 0.0f);
  paused->SetValue(1.0f);
  EXPECT_TRUE(proxy->IsPaused());
  EXPECT_EQ(paused->GetValue(), 1.0f);
  // The change arrives during the pause and stays pending, so switching back to 0 and ticking once
  // reports it without a new publish.
  source.Publish(Math::CConstantFunction(2.0f));
  timer.Tick();
  EXPECT_TRUE(log->Take().empty());
  paused->SetValue(0.0f);
  timer.Tick();
  EXPECT_EQ(log->Take(), (Strings{"value"}));
}

TEST(StringTimerProxy, EveryCopyNotifiesAlsoWithTheSameTextAndNullStaysNull)
{
  CStringFactory source;
  CManualTimerProvider timer;
  CStringProxy proxy(source, timer);
  // The source has no text yet. The proxy passes the null pointer on and does not turn it into an
  // empty text.
  EXPECT_EQ(proxy.GetValue(), nullptr);
  CCaptureEventLog log(proxy);
  source.Publish("abc");
  timer.Tick();
  char const* first = proxy.GetValue();
  EXPECT_STREQ(first, "abc");
  // The proxy does not compare texts: an announcement by the source is enough for a new copy and a
  // new event, hence two values in the log.
  source.Publish("abc"); // announced again with the same text
  timer.Tick();
  EXPECT_STREQ(proxy.GetValue(), "abc");
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
}

namespace {

// The proxies are built in the tests and not here, since one test needs the source captured before
// its proxy exists. They are locals, so they go before the source and the timer.
struct ParamProxyFixture : ::testing::Test
{
  // The tests write values up to 6, which a maximum of 10 leaves room for.
  ParamProxyFixture() { source.GetInfo().SetMax(10.0f); }

  CCaptureParam source;
  CManualTimerProvider timer;
};

} // namespace

TEST_F(ParamProxyFixture, AlreadyCapturedSourceShowsAtOnceWithoutAnEvent)
{
  // The proxy takes over the capture state while it is built, so there is no difference left for
  // the first tick to announce, and the log holds the release alone.
  source.Capture();
  CConstCaptureParamTimerProxy proxy(source, timer);
  CCaptureEventLog log(proxy);
  EXPECT_TRUE(proxy.IsCaptured());
  timer.Tick();
  source.Release();
  // Unlike the value, the capture state is the proxy's own and changes at a tick, so the release
  // does not show yet.
  EXPECT_TRUE(proxy.IsCaptured());
  timer.Tick();
  EXPECT_FALSE(proxy.IsCaptured());
  EXPECT_EQ(log.Take(), (Strings{"release"}));
}

TEST_F(ParamProxyFixture, ReadsTheSourceDirectlyAndNotifiesOncePerTick)
{
  CConstCaptureParamTimerProxy proxy(source, timer);
  CCaptureEventLog log(proxy);
  // Three writes and a capture before the tick give one event of each kind, the capture first,
  // although two of the writes came before it.
  source.SetValue(1.0f);
  source.SetValue(2.0f);
  source.Capture();
  source.SetValue(3.0f);
  EXPECT_EQ(proxy.GetValue(), 3.0f); // no copy: the source's present value
  timer.Tick();
  timer.Tick();
  EXPECT_EQ(log.Take(), (Strings{"capture", "value"}));
  EXPECT_EQ(&proxy.GetInfo(), static_cast<IConstParamInfo*>(&source.GetInfo()));
}

TEST_F(ParamProxyFixture, PausedProxyHoldsItsEventsUntilResumed)
{
  CConstCaptureParamTimerProxy proxy(source, timer);
  CCaptureEventLog log(proxy);
  proxy.SetPaused(true);
  source.SetValue(4.0f);
  source.Capture();
  timer.Tick();
  EXPECT_TRUE(log.Take().empty());
  proxy.SetPaused(false);
  timer.Tick();
  EXPECT_EQ(log.Take(), (Strings{"capture", "value"}));
}

TEST_F(ParamProxyFixture, WritesGoStraightToTheSourceAndNotifyAtOnce)
{
  CCaptureParamTimerProxy proxy(source, timer);
  CCaptureEventLog log(proxy);
  // The source starts at 0, so this write changes nothing and no event follows.
  proxy.SetValue(0.0f); // unchanged, nothing pending
  EXPECT_TRUE(log.Take().empty());
  source.SetValue(5.0f); // pending change
  proxy.SetValue(5.0f);  // same value, but the pending change is reported now
  timer.Tick();          // ... and not again
  EXPECT_EQ(log.Take(), (Strings{"value"}));
  // Pausing holds back what the ticks report, not writes through the proxy: the three writes 6,
  // NaN and 1 each reach the log at once.
  proxy.SetPaused(true);
  proxy.SetValue(6.0f);
  EXPECT_EQ(source.GetValue(), 6.0f);
  proxy.SetValue(kNaN);
  proxy.SetValue(1.0f); // from NaN
  EXPECT_EQ(log.Take(), (Strings{"value", "value", "value"}));
}

TEST_F(ParamProxyFixture, CaptureTwiceForwardsBothButNotifiesOnce)
{
  CCaptureParamTimerProxy proxy(source, timer);
  CCaptureEventLog log(proxy);
  // The proxy announces the capture during the call. The source's own event also comes back to the
  // proxy and leaves a check pending, which the tick must settle without a second event.
  proxy.Capture();
  proxy.Capture();
  EXPECT_TRUE(source.IsCaptured());
  timer.Tick(); // the source's own events found no difference
  proxy.Release();
  timer.Tick();
  EXPECT_EQ(log.Take(), (Strings{"capture", "release"}));
  CParamInfo info("dsp.input0.paused", ParamTypeSwitch, 0.0f, 1.0f, 0.0f);
  // The adapter owns the switch and is declared after the proxy, so the switch is destroyed first.
  CoreUtilities::TDestroyAdapter<IParamWrapper> paused(CreatePausedSwitch(proxy, info));
  paused.Get()->SetValue(1.0f);
  EXPECT_TRUE(proxy.IsPaused());
}

// A proxy that goes while it holds its source captured (an editor closed with a knob held)
// releases it, so that the source's next capture is a gesture of its own; one that released it,
// or never captured it, leaves the source as another holder has it.
TEST_F(ParamProxyFixture, AProxyDestroyedWhileItHoldsTheSourceReleasesIt)
{
  // Listens to the source and outlives each proxy below, so it also catches a release made by a
  // destructor.
  CCaptureEventLog sourceLog(source);
  {
    CCaptureParamTimerProxy proxy(source, timer);
    proxy.Capture();
  }
  EXPECT_FALSE(source.IsCaptured());
  EXPECT_EQ(sourceLog.Take(), (Strings{"capture", "release"}));
  {
    CCaptureParamTimerProxy proxy(source, timer);
    proxy.Capture();
    proxy.Release();
  }
  // Exactly one release: the destructor must not repeat the one that the proxy already made.
  EXPECT_EQ(sourceLog.Take(), (Strings{"capture", "release"}));
  source.Capture();
  {
    // This proxy shows the source as captured from the start, but did not capture it itself, so
    // its end must not end the other holder's gesture.
    CCaptureParamTimerProxy proxy(source, timer);
  }
  EXPECT_TRUE(source.IsCaptured());
  EXPECT_EQ(sourceLog.Take(), (Strings{"capture"}));
}

namespace {

// Checks, on the timer's thread, that one tick announces at most one capture, one value change
// and one release, and counts what it sees.
class CCheckedCurveProxy : public CCurveProxy
{
public:
  using CCurveProxy::CCurveProxy;

  // The base class runs the listeners within its OnTimer, so the counts of this tick are complete
  // when it returns. The tick is counted last: whoever sees the new number knows that the events
  // of that tick are over.
  void OnTimer() override
  {
    m_tick = CTickEvents{};
    CCurveProxy::OnTimer();
    if (m_tick.captures > 1 || m_tick.values > 1 || m_tick.releases > 1)
      overfullTicks.fetch_add(1);
    ticks.fetch_add(1);
  }
  // Call this after setting loop, which Seen uses without a null check.
  void Attach()
  {
    GetValueChangedEvents().AddListener(m_onValue);
    GetCaptureEvents().AddListener(m_onCapture);
    GetReleaseEvents().AddListener(m_onRelease);
  }
  // The commands are members of this class and are destroyed before the base proxy with its
  // events, so they have to be taken out before the proxy is deleted.
  void Detach()
  {
    GetValueChangedEvents().RemoveListener(&m_onValue);
    GetCaptureEvents().RemoveListener(&m_onCapture);
    GetReleaseEvents().RemoveListener(&m_onRelease);
  }

  System::CMessageLoop* loop = nullptr;
  // The counters are atomic because the test's thread reads them while the loop's thread counts.
  // The counts of the current tick are plain integers, used by the loop's thread alone.
  std::atomic<int> ticks{0};
  std::atomic<int> overfullTicks{0};
  std::atomic<int> events{0};
  std::atomic<int> offThreadEvents{0};

private:
  struct CTickEvents
  {
    int captures = 0;
    int values = 0;
    int releases = 0;
  };
  // The pointer to member picks the counter to raise, so that the three listeners share one body.
  void Seen(int CTickEvents::*counter)
  {
    ++(m_tick.*counter);
    events.fetch_add(1);
    if (!loop->IsLoopThread())
      offThreadEvents.fetch_add(1);
    // The copy is whole: a constant function that the writer published.
    float const value = GetValue().Evaluate(0.0f);
    // Written as a negation so that NaN fails too. The step of 1000 keeps the two faults apart in
    // one counter: 2003 would mean two bad values and three events on a wrong thread.
    if (!(value >= 0.0f))
      offThreadEvents.fetch_add(1000);
  }
  void OnValue() { Seen(&CTickEvents::values); }
  void OnCapture() { Seen(&CTickEvents::captures); }
  void OnRelease() { Seen(&CTickEvents::releases); }

  CTickEvents m_tick;
  Core::TCommand<CCheckedCurveProxy> m_onValue{this, &CCheckedCurveProxy::OnValue};
  Core::TCommand<CCheckedCurveProxy> m_onCapture{this, &CCheckedCurveProxy::OnCapture};
  Core::TCommand<CCheckedCurveProxy> m_onRelease{this, &CCheckedCurveProxy::OnRelease};
};

using ZentuTest::Eventually;

// Runs the call on the loop's thread and waits for it, which is why the lambdas may capture the
// test's locals by reference. A failed assertion leaves this function only, not the test that
// called it.
template <class F>
void RunOn(System::CMessageLoop& loop, F const& call)
{
  struct CCall : Core::ICommand
  {
    explicit CCall(F const& f) : f(f) {}
    void Execute() override { f(); }
    F f;
  };
  ASSERT_TRUE(loop.InvokeSync(new CCall(call), true));
}

} // namespace

TEST(TimerProxyThreads, AnOutputChangedOnAnotherThreadIsAnnouncedOnTheTimersThread)
{
  CCurveFactory source;
  // Gives the proxy a non-negative constant to copy at construction, as the check in Seen expects.
  source.Publish(Math::CConstantFunction(0.0f));
  System::CMessageLoop loop;
  ASSERT_TRUE(loop.StartThread());
  CCheckedCurveProxy* proxy = nullptr;
  // All of this runs as one call on the loop's thread, so no tick can come between the steps and
  // find the loop pointer unset or the listeners half attached.
  RunOn(loop, [&] {
    proxy = new CCheckedCurveProxy(source, loop);
    proxy->loop = &loop;
    proxy->Attach();
    proxy->SetRefreshTime(2);
  });

  std::atomic<bool> stop{false};
  std::thread writer([&] {
    // The DSP side: publishes and gestures as fast as it can, never blocked by the proxy.
    for (int i = 0; !stop.load(); ++i)
    {
      // The remainder keeps the values from 0 to 999, which a float holds exactly and which pass
      // the check for non-negative values.
      source.Publish(Math::CConstantFunction(static_cast<float>(i % 1000)));
      // The capture state flips at every seventh publish: captured at 0, released at 7, captured
      // again at 14.
      if (i % 7 == 0)
        source.SetCaptured((i / 7) % 2 == 0);
    }
  });

  // The zero counts below prove something only after enough ticks have run against the busy
  // writer.
  ASSERT_TRUE(Eventually([&] { return proxy->events.load() > 50 && proxy->ticks.load() > 30; }));
  EXPECT_EQ(proxy->overfullTicks.load(), 0);
  EXPECT_EQ(proxy->offThreadEvents.load(), 0);

  // Paused: ticks go on and announce nothing.
  proxy->SetPaused(true);
  int const pausedAt = proxy->ticks.load();
  // The pause may fall into a running tick, which can still send events and raises the count once.
  // The second new tick began after the pause, so from here on the number of events must stand
  // still.
  ASSERT_TRUE(Eventually([&] { return proxy->ticks.load() >= pausedAt + 2; })); // a running tick ended
  int const eventsWhilePaused = proxy->events.load();
  int const quietFrom = proxy->ticks.load();
  ASSERT_TRUE(Eventually([&] { return proxy->ticks.load() >= quietFrom + 10; }));
  EXPECT_EQ(proxy->events.load(), eventsWhilePaused);

  proxy->SetPaused(false);
  ASSERT_TRUE(Eventually([&] { return proxy->events.load() > eventsWhilePaused; }));

  // Attaching and detaching proxies while the writer notifies.
  for (int round = 0; round < 20; ++round)
    RunOn(loop, [&] { CCurveProxy extra(source, loop); });

  // The order of the end matters: the writer stops first, then the proxy is detached and deleted
  // on the thread that ticks it, and the loop stops last because RunOn needs it running.
  stop.store(true);
  writer.join();
  RunOn(loop, [&] {
    proxy->Detach();
    delete proxy;
  });
  loop.StopThread();
}

TEST(SurfaceTimerProxy, CopiesTheSurfaceAtATick)
{
  using CSurfaceFactory =
      CaptureTest::TTestOutputFactory<Math::IBinaryFunction const&, IConstSurfaceInfo, CSurfaceInfo>;
  CSurfaceFactory source;
  CManualTimerProvider timer;
  TConstCaptureObjectTimerProxy<Math::IBinaryFunction const&, IConstSurfaceInfo> proxy(source, timer);
  EXPECT_EQ(proxy.GetValue().Evaluate(1.0f, 3.0f), 2.0f); // the factory's default, the average
  CCaptureEventLog log(proxy);
  struct CProduct : Math::TBinaryFunction<&Math::FunctionsLibrary::Product>
  {
  } product;
  source.Publish(product);
  timer.Tick();
  // The product of 2 and 3 is 6, while the default average would give 2.5, so the new surface is
  // the one evaluated.
  EXPECT_EQ(proxy.GetValue().Evaluate(2.0f, 3.0f), 6.0f);
  EXPECT_EQ(log.Take(), (Strings{"value"}));
}

TEST(PluginObjectModelScenario, OutputsAndInputsArePublishedWithPausedSwitches)
{
  // The object model that skins bind to: a proxy per output and input, each with a paused
  // switch named by its id, all owned by one list of unrelated objects.
  CCurveFactory curves[2];
  CStringFactory text;
  CCaptureParam input;
  input.GetInfo().SetMax(1.0f);
  CManualTimerProvider timer;
  // Looks the switches up by name and owns none of them; the list named owned does.
  std::map<std::string, TIConstCaptureObject<float, IConstParamInfo>*> switches;
  std::vector<std::unique_ptr<Core::IDestroy>> proxies; // destroyed after the switches
  std::vector<std::unique_ptr<Core::IDestroy>> owned;
  // Takes any kind of proxy, since the wrapper hides its type. The id dsp.input0 gives the switch
  // the name dsp.input0.paused.
  auto publishSwitch = [&](auto& proxy, std::string const& id) {
    std::string const name = id + ".paused";
    IParamWrapper* paused = CreatePausedSwitch(proxy, CParamInfo(name.c_str(), ParamTypeSwitch, 0.0f, 1.0f, 0.0f));
    switches[name] = paused;
    owned.emplace_back(new CoreUtilities::TDestroyAdapter<IParamWrapper>(paused));
  };
  std::vector<CCurveProxy*> curveProxies;
  for (int i = 0; i < 2; ++i)
  {
    auto* proxy = new CCurveProxy(curves[i], timer);
    curveProxies.push_back(proxy);
    publishSwitch(*proxy, "dsp.output_curve" + std::to_string(i));
  }
  auto* textProxy = new CStringProxy(text, timer);
  publishSwitch(*textProxy, "dsp.output_string0");
  auto* inputProxy = new CCaptureParamTimerProxy(input, timer);
  publishSwitch(*inputProxy, "dsp.input0");
  for (CCurveProxy* proxy : curveProxies)
    proxies.emplace_back(new CoreUtilities::TDestroyAdapter<CCurveProxy>(proxy));
  proxies.emplace_back(new CoreUtilities::TDestroyAdapter<CStringProxy>(textProxy));
  proxies.emplace_back(new CoreUtilities::TDestroyAdapter<CCaptureParamTimerProxy>(inputProxy));

  ASSERT_EQ(switches.size(), 4u);
  EXPECT_EQ(timer.Count(), 4u);
  // The map holds the read-only interface, so writing needs the cast back to the wrapper.
  auto* curve1Switch = dynamic_cast<IParamWrapper*>(switches.at("dsp.output_curve1.paused"));
  ASSERT_NE(curve1Switch, nullptr);
  curve1Switch->SetValue(1.0f);
  EXPECT_TRUE(curveProxies[1]->IsPaused());
  EXPECT_FALSE(curveProxies[0]->IsPaused());

  CCaptureEventLog log0(*curveProxies[0]);
  CCaptureEventLog log1(*curveProxies[1]);
  CCaptureEventLog inputLog(*inputProxy);
  curves[0].Publish(Math::CConstantFunction(1.0f));
  curves[1].Publish(Math::CConstantFunction(1.0f));
  input.SetValue(0.5f);
  // One tick drives all four proxies. The second curve is paused and stays silent; the first curve
  // and the input report one value each.
  timer.Tick();
  EXPECT_EQ(log0.Take(), (Strings{"value"}));
  EXPECT_TRUE(log1.Take().empty());
  EXPECT_EQ(inputLog.Take(), (Strings{"value"}));
  EXPECT_EQ(switches.at("dsp.input0.paused")->GetValue(), 0.0f);
}
