// Thread-safe proxies: a capture object of one thread used from another through blocking
// writes and queued change notices.

#include "CaptureTestSupport.h"

#include "Zentu/DataModel/CaptureValueMTProxy.h"
#include "Zentu/DataModel/ObjectMTProxy.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/System/MessageLoop.h"

#include "Support/Eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <thread>

using namespace Zentu;
using namespace Zentu::DataModel;
using namespace Zentu::DataModel::Objects;
using CaptureTest::CCaptureEventLog;
using Strings = std::vector<std::string>;

namespace {

using IConstParam = TIConstCaptureObject<float, IConstParamInfo>;
using IParam = TICaptureObject<float, IConstParamInfo>;
using IConstCurve = TIConstCaptureObject<Math::IFunction const&, IConstCurveInfo>;
using ICurve = TICaptureObject<Math::IFunction const&, IConstCurveInfo>;
using IConstString = TIConstCaptureObject<char const*, IConstStringInfo>;
using IString = TICaptureObject<char const*, IConstStringInfo>;

using CParamProxy = TCaptureValueMTProxy<IParam, IConstParam, IConstParamInfo, float, CParamFloatValueHolder>;
using CConstParamProxy = TConstCaptureValueMTProxy<IConstParam, IConstParamInfo, float, CParamFloatValueHolder>;
using CStringProxy = TCaptureValueMTProxy<IString, IConstString, IConstStringInfo, char const*, CStringValueHolder>;
using CCurveProxy = TObjectMTProxy<ICurve, IConstCurve, IConstCurveInfo, Math::IFunction>;
using CConstCurveProxy = TConstObjectMTProxy<IConstCurve, IConstCurveInfo, Math::IFunction>;
using ISurface = TICaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>;
using IConstSurface = TIConstCaptureObject<Math::IBinaryFunction const&, IConstSurfaceInfo>;
using CSurfaceProxy = TObjectMTProxy<ISurface, IConstSurface, IConstSurfaceInfo, Math::IBinaryFunction>;

float const kNaN = std::numeric_limits<float>::quiet_NaN();

// One thread plays both sides: blocking calls run at once (as on the owner's own thread) and
// queued calls wait for Drain. Discarding makes every blocking call fail without running.
class CHandInvoker : public System::IThreadInvoker
{
public:
  ~CHandInvoker() override { Clear(); }

  // An owned command is deleted on both paths, so the caller must not touch it afterwards even
  // when the result is false. False means that the command did not run.
  bool InvokeSync(Core::ICommand* command, bool owned) override
  {
    ++syncCount;
    if (discard)
    {
      if (owned)
        delete command;
      return false;
    }
    command->Execute();
    if (owned)
      delete command;
    return true;
  }
  // The command is only stored, even when discard is set; that flag affects blocking calls alone.
  // An owned command is freed after it has run or when the queue is cleared.
  bool InvokeAsync(Core::ICommand* command, bool owned) override
  {
    m_queue.push_back(Core::TOwnership<Core::ICommand>(command, owned));
    return true;
  }
  void Drain()
  {
    while (!m_queue.empty())
    {
      // The command is moved out and popped before it runs, so Execute may queue more work without
      // disturbing the entry in use. Such work is run by the same loop, and the queue is empty on
      // return.
      Core::TOwnership<Core::ICommand> command(std::move(m_queue.front()));
      m_queue.pop_front();
      command->Execute();
    }
  }
  void Clear() { m_queue.clear(); }
  std::size_t Queued() const { return m_queue.size(); }

  bool discard = false;
  int syncCount = 0;

private:
  std::deque<Core::TOwnership<Core::ICommand>> m_queue;
};

struct ParamMTProxyFixture : ::testing::Test
{
  ParamMTProxyFixture()
  {
    // The range is set before the value, so 0.5 is written against the bounds 0 and 1 that the
    // clamping tests depend on.
    param.GetInfo().SetMin(0.0f);
    param.GetInfo().SetMax(1.0f);
    param.SetValue(0.5f);
  }

  // The parameter and both invokers are fixture members, so they outlive the proxies that the test
  // bodies create. The reader collects the queued change notices, and the owner runs the blocking
  // calls.
  CCaptureParam param;
  CHandInvoker reader;
  CHandInvoker owner;
};

// Meant for constant functions, where the argument does not matter. For the identity it would give
// 0.
float Level(Math::IFunction const& function)
{
  return function.Evaluate(0.0f);
}

} // namespace

TEST_F(ParamMTProxyFixture, StartsWithTheSourcesValueStateAndInfo)
{
  // Captured before the proxy exists, so no event can tell the proxy about it; the state has to be
  // fetched during construction.
  param.Capture();
  CConstParamProxy proxy(param, reader, owner);
  EXPECT_TRUE(proxy.IsCaptured());
  EXPECT_EQ(proxy.GetValue(), 0.5f);
  // The proxy hands out the source's own info object and not a copy, so the addresses must match.
  EXPECT_EQ(&proxy.GetInfo(), static_cast<IConstParamInfo*>(&param.GetInfo()));
}

TEST_F(ParamMTProxyFixture, ChangesBackAndForthBeforeTheReaderRunsNotifyNothing)
{
  CConstParamProxy proxy(param, reader, owner);
  CCaptureEventLog log(proxy);
  // The first change queues an update and the second finds it still waiting. When it runs, the
  // source is back at 0.5, which the reader already shows, so nothing is announced.
  param.SetValue(0.75f);
  param.SetValue(0.5f);
  EXPECT_EQ(reader.Queued(), 1u);
  reader.Drain();
  EXPECT_TRUE(log.Take().empty());
  param.SetValue(kNaN);
  reader.Drain();
  EXPECT_TRUE(std::isnan(proxy.GetValue()));
  param.SetValue(kNaN); // NaN never equals
  reader.Drain();
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
}

TEST_F(ParamMTProxyFixture, WritingTheCurrentValueForwardsButNotifiesNobody)
{
  CParamProxy proxy(param, reader, owner);
  CCaptureEventLog log(proxy);
  Strings setLog;
  CaptureTest::CTagRecorder sets(param.GetSetEvents(), setLog, "set");
  // The source raises its set event for every write, even one that leaves 0.5 as it was. That is
  // how the test sees the write arrive although no value event follows.
  proxy.SetValue(0.5f);
  reader.Drain();
  EXPECT_EQ(setLog, (Strings{"set"}));
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(ParamMTProxyFixture, AClampedWriteShowsTheSourcesStoredValue)
{
  CParamProxy proxy(param, reader, owner);
  CCaptureEventLog log(proxy);
  // The write blocks until the source has stored 1.0, and the proxy takes that value over, so 1.0
  // is readable before the reader's queue is drained.
  proxy.SetValue(1.5f);
  EXPECT_EQ(proxy.GetValue(), 1.0f);
  reader.Drain(); // the source's change comes back as no difference
  EXPECT_EQ(log.Take(), (Strings{"value"}));
  proxy.SetValue(1.5f); // the source is at its bound already and stays silent
  reader.Drain();
  EXPECT_EQ(proxy.GetValue(), 1.0f);
  EXPECT_TRUE(log.Take().empty());
}

TEST_F(ParamMTProxyFixture, CaptureTwiceForwardsBothAndNotifiesOnce)
{
  CParamProxy proxy(param, reader, owner);
  CCaptureEventLog log(proxy);
  // A baseline is taken because building the proxy may already have made blocking calls. Only the
  // two Capture calls are to be counted.
  int const before = owner.syncCount;
  proxy.Capture();
  proxy.Capture();
  EXPECT_EQ(owner.syncCount - before, 2);
  EXPECT_TRUE(param.IsCaptured());
  proxy.Release();
  reader.Drain();
  EXPECT_FALSE(proxy.IsCaptured());
  // The second Capture reached the source but changed no state, so the log holds one capture and
  // one release.
  EXPECT_EQ(log.Take(), (Strings{"capture", "release"}));
  param.Capture(); // the owner side's own gesture
  reader.Drain();
  EXPECT_TRUE(proxy.IsCaptured());
  // The update compares the captured state when it runs, not step by step. It goes from captured
  // to captured, which leaves the earlier gesture from the owner side as the only entry.
  param.Release();
  param.Capture(); // released and captured again before the reader ran: no event
  reader.Drain();
  EXPECT_EQ(log.Take(), (Strings{"capture"}));
}

TEST_F(ParamMTProxyFixture, WorkQueuedForADestroyedProxyDoesNothing)
{
  auto* proxy = new CParamProxy(param, reader, owner);
  param.SetValue(0.25f);
  param.Capture();
  // Value and captured state have separate updates, so one change of each leaves two entries.
  // Several changes of the same kind would share one.
  EXPECT_EQ(reader.Queued(), 2u);
  delete proxy;
  reader.Drain();        // would touch freed memory
  param.SetValue(0.75f); // nothing listens any more
  EXPECT_EQ(reader.Queued(), 0u);
}

TEST(CurveMTProxy, TenChangesQueueOneUpdateThatShowsTheLast)
{
  CCaptureCurve curve;
  CHandInvoker reader;
  CHandInvoker owner;
  CConstCurveProxy proxy(curve, reader, owner);
  CCaptureEventLog log(proxy);
  EXPECT_EQ(proxy.GetValue().Evaluate(3.0f), 3.0f); // the identity, cloned
  // Only the first change queues an update. The update carries no value of its own but reads the
  // source when it runs, so it finds 10 and the nine values before it are never shown.
  for (int i = 1; i <= 10; ++i)
    curve.SetValue(Math::CConstantFunction(static_cast<float>(i)));
  EXPECT_EQ(reader.Queued(), 1u);
  reader.Drain();
  EXPECT_EQ(Level(proxy.GetValue()), 10.0f);
  EXPECT_EQ(log.Take(), (Strings{"value"}));
}

TEST(CurveMTProxy, SetValueShowsAtOnceAndNotifiesWhenTheSourceAnswers)
{
  CCaptureCurve curve;
  CHandInvoker reader;
  CHandInvoker owner;
  CCurveProxy proxy(curve, reader, owner);
  CCaptureEventLog log(proxy);
  Math::CConstantFunction four(4.0f);
  proxy.SetValue(four);
  EXPECT_EQ(Level(proxy.GetValue()), 4.0f);
  // The proxy keeps its own copy, so the caller's function may change or go away after the write.
  // The cast makes both sides the same pointer type.
  EXPECT_NE(&proxy.GetValue(), static_cast<Math::IFunction*>(&four));
  EXPECT_EQ(Level(curve.GetValue()), 4.0f);
  // Unlike the new function itself, the event waits for the source's change notice, so the log
  // stays empty until the reader drains its queue.
  EXPECT_TRUE(log.Take().empty());
  reader.Drain();
  EXPECT_EQ(log.Take(), (Strings{"value"}));
  // Its own current function: the forwarded object is still alive when the source clones it.
  proxy.SetValue(proxy.GetValue());
  EXPECT_EQ(Level(curve.GetValue()), 4.0f);
  EXPECT_EQ(Level(proxy.GetValue()), 4.0f);
  EXPECT_EQ(four.GetValue(), 4.0f);
}

TEST(CurveMTProxy, AnOwnerSideThatNeverRunsLeavesTheDefaultFunction)
{
  CCaptureCurve curve;
  curve.SetValue(Math::CConstantFunction(2.0f));
  CHandInvoker reader;
  CHandInvoker owner;
  // Set before the proxy is built, so its blocking call to the owner side fails and the curve's
  // constant 2 is never fetched.
  owner.discard = true;
  {
    CConstCurveProxy proxy(curve, reader, owner);
    // An input of 5 gives 5, so the proxy falls back to the identity and GetValue still has a
    // function to return.
    EXPECT_EQ(proxy.GetValue().Evaluate(5.0f), 5.0f);
  }
  curve.SetValue(Math::CConstantFunction(3.0f)); // no listener was left behind
  EXPECT_EQ(reader.Queued(), 0u);
}

TEST(SurfaceMTProxy, MirrorsTheSurfaceAndItsGesture)
{
  CCaptureSurface surface;
  CHandInvoker reader;
  CHandInvoker owner;
  CSurfaceProxy proxy(surface, reader, owner);
  EXPECT_EQ(proxy.GetValue().Evaluate(2.0f, 4.0f), 3.0f);
  proxy.Capture();
  EXPECT_TRUE(surface.IsCaptured());
  // The argument is a reference to the proxy's own surface, so writing it back must leave the
  // source with the same result, 3 at (2, 4).
  proxy.SetValue(proxy.GetValue());
  reader.Drain();
  EXPECT_EQ(surface.GetValue().Evaluate(2.0f, 4.0f), 3.0f);
}

TEST(StringMTProxy, EmptySourceReadsEmptyAndWritesRoundTrip)
{
  CCaptureString text;
  CHandInvoker reader;
  CHandInvoker owner;
  CStringProxy proxy(text, reader, owner);
  CCaptureEventLog log(proxy);
  EXPECT_STREQ(proxy.GetValue(), "");
  proxy.SetValue(nullptr); // null counts as empty: unchanged
  proxy.SetValue("abc");
  EXPECT_STREQ(text.GetValue(), "abc");
  EXPECT_STREQ(proxy.GetValue(), "abc");
  // The reader already shows "abc", so going to "xyz" and back before the drain adds no event. The
  // two entries expected at the end belong to "abc" and "def".
  text.SetValue("xyz");
  text.SetValue("abc");
  reader.Drain();
  text.SetValue("def");
  reader.Drain();
  EXPECT_STREQ(proxy.GetValue(), "def");
  EXPECT_EQ(log.Take(), (Strings{"value", "value"}));
}

namespace {

// Runs a callable on the loop's thread and waits for it, which is why callers can let their
// lambdas write to local variables by reference. The result is false when the loop did not run the
// call.
template <class F>
bool RunOn(System::CMessageLoop& loop, F const& call)
{
  struct CCall : Core::ICommand
  {
    explicit CCall(F const& f) : f(f) {}
    void Execute() override { f(); }
    F f;
  };
  // The command is handed over as owned, so it is not deleted here.
  return loop.InvokeSync(new CCall(call), true);
}

using ZentuTest::Eventually;

} // namespace

TEST(MTProxyThreads, MirrorsAParameterBetweenTwoMessageLoopsBothWays)
{
  System::CMessageLoop ownerLoop;
  System::CMessageLoop readerLoop;
  // Both loops must be running before the first RunOn, since it blocks on them, and so does the
  // proxy's constructor on the owner loop.
  ASSERT_TRUE(ownerLoop.StartThread());
  ASSERT_TRUE(readerLoop.StartThread());
  CCaptureParam param; // lives on the owner loop from now on
  param.GetInfo().SetMax(1.0f);
  // A plain pointer is used because the proxy has to be created and deleted inside calls on the
  // reader loop, not where this scope ends.
  CParamProxy* proxy = nullptr;
  std::unique_ptr<CCaptureEventLog> log;
  ASSERT_TRUE(RunOn(readerLoop, [&] {
    proxy = new CParamProxy(param, readerLoop, ownerLoop);
    log.reset(new CCaptureEventLog(*proxy));
  }));

  // The value starts at -1, which none of the checks expects, so a call that did not run cannot
  // pass for a good read.
  auto readerValue = [&] {
    float value = -1.0f;
    RunOn(readerLoop, [&] { value = proxy->GetValue(); });
    return value;
  };
  auto ownerValue = [&] {
    float value = -1.0f;
    RunOn(ownerLoop, [&] { value = param.GetValue(); });
    return value;
  };

  // Owner to reader.
  ASSERT_TRUE(RunOn(ownerLoop, [&] { param.SetValue(0.25f); }));
  // Changes from the owner side arrive through the reader's queue at some later time, so the test
  // polls. Writes from the reader side block until the source has them and can be checked at once.
  ASSERT_TRUE(Eventually([&] { return readerValue() == 0.25f; }));
  // Reader to owner, clamped by the source.
  ASSERT_TRUE(RunOn(readerLoop, [&] { proxy->SetValue(0.75f); }));
  EXPECT_EQ(ownerValue(), 0.75f);
  ASSERT_TRUE(RunOn(readerLoop, [&] { proxy->SetValue(1.5f); }));
  EXPECT_EQ(ownerValue(), 1.0f);
  // The source stored 1.0 for the 1.5 written, and the blocking write has already brought that
  // value back to the proxy.
  EXPECT_EQ(readerValue(), 1.0f);
  // Gestures both ways.
  ASSERT_TRUE(RunOn(ownerLoop, [&] { param.Capture(); }));
  ASSERT_TRUE(Eventually([&] {
    bool captured = false;
    RunOn(readerLoop, [&] { captured = proxy->IsCaptured(); });
    return captured;
  }));
  // Release blocks like a write, so the parameter's state can be read directly afterwards, without
  // polling.
  ASSERT_TRUE(RunOn(readerLoop, [&] { proxy->Release(); }));
  bool ownerCaptured = true;
  RunOn(ownerLoop, [&] { ownerCaptured = param.IsCaptured(); });
  EXPECT_FALSE(ownerCaptured);

  // A burst of owner-side changes while the reader side writes and reads.
  std::thread burst([&] {
    // The loop index is captured by copy and the rest by reference. The values run through 0.0 to
    // 0.9, twenty times over.
    for (int i = 0; i < 200; ++i)
      RunOn(ownerLoop, [&, i] { param.SetValue(static_cast<float>(i % 10) / 10.0f); });
  });
  for (int i = 0; i < 50; ++i)
    RunOn(readerLoop, [&] {
      // The reader loop waits for the owner loop here while the burst keeps that loop busy. This
      // cannot lock up as long as the owner side only queues its notices and never waits for the
      // reader.
      proxy->SetValue(0.5f);
      (void)proxy->GetValue();
    });
  burst.join();
  // 0.125 is neither one of the burst's tenths nor the 0.5 written by the reader, so seeing it
  // proves that the last change came through and not an older one.
  ASSERT_TRUE(RunOn(ownerLoop, [&] { param.SetValue(0.125f); }));
  ASSERT_TRUE(Eventually([&] { return readerValue() == 0.125f; }));

  ASSERT_TRUE(RunOn(readerLoop, [&] {
    std::vector<std::string> const events = log->Take();
    EXPECT_FALSE(events.empty());
    // The log listens to the proxy's events, so it has to go before the proxy does, and on the
    // same thread.
    log.reset();
    delete proxy; // updates may still be queued: they find no proxy
  }));
  // The source changes once more with the proxy gone and both loops still running, which would
  // expose a listener left on the parameter.
  ASSERT_TRUE(RunOn(ownerLoop, [&] { param.SetValue(0.5f); }));
  readerLoop.StopThread();
  ownerLoop.StopThread();
}

TEST(MTProxyThreads, CurveChangesOnTheOwnerLoopReachTheReaderLoop)
{
  System::CMessageLoop ownerLoop;
  System::CMessageLoop readerLoop;
  ASSERT_TRUE(ownerLoop.StartThread());
  ASSERT_TRUE(readerLoop.StartThread());
  CCaptureCurve curve;
  CCurveProxy* proxy = nullptr;
  ASSERT_TRUE(RunOn(readerLoop, [&] { proxy = new CCurveProxy(curve, readerLoop, ownerLoop); }));
  // The writer thread changes the curve a hundred times while the reader loop writes back whatever
  // it currently shows. Either side may win a given round, so nothing is checked until both are
  // done.
  std::thread writer([&] {
    for (int i = 1; i <= 100; ++i)
      RunOn(ownerLoop, [&, i] { curve.SetValue(Math::CConstantFunction(static_cast<float>(i))); });
  });
  for (int i = 0; i < 20; ++i)
    RunOn(readerLoop, [&] { proxy->SetValue(proxy->GetValue()); });
  writer.join();
  // 500 lies outside the 1 to 100 used before, and all other writers have finished, so the proxy
  // must settle on it.
  ASSERT_TRUE(RunOn(ownerLoop, [&] { curve.SetValue(Math::CConstantFunction(500.0f)); }));
  ASSERT_TRUE(Eventually([&] {
    float level = 0.0f;
    RunOn(readerLoop, [&] { level = Level(proxy->GetValue()); });
    return level == 500.0f;
  }));
  // The proxy is deleted on the thread that used it and before either loop stops, because it is
  // tied to both of them.
  ASSERT_TRUE(RunOn(readerLoop, [&] { delete proxy; }));
  readerLoop.StopThread();
  ownerLoop.StopThread();
}
