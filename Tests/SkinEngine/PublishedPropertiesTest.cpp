/*
 * Checks the wrappers that show one property of an object (mode, enabled, reverse, paused, refresh
 * time, alive, item count) as a float parameter. A typical test creates an owner and its wrapper,
 * hangs event counters on the wrapper, then changes the value from one side and reads it on the
 * other. A wrapper reads its owner live, but the default in its info is fixed at creation, so what
 * the owner is set to before that point matters. Wrappers are declared after their owners and so
 * are destroyed first.
 */
#include "Zentu/SkinEngine/PublishedProperties.h"

#include "Zentu/Core/Enable.h"
#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamConnection.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/System/TimerProvider.h"

#include "Support/EventCounter.h"
#include "Support/NoTimers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace Zentu;
using SkinEngine::CreateAliveStateParam;
using SkinEngine::CreateCollectionCountParam;
using SkinEngine::CreateEnabledStateParam;
using SkinEngine::CreateForEachCountParam;
using SkinEngine::CreateModeParam;
using SkinEngine::CreatePausedStateParam;
using SkinEngine::CreateRefreshTimeParam;
using SkinEngine::CreateReverseStateParam;

using CCounter = ZentuTest::CEventCounter;

// Stands in for an object whose enabled state can be watched. It notifies on real changes alone,
// so a test can count one event per change.
class CFakeEnable : public Core::IEnable
{
public:
  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_events; }
  void Enable(bool value) override
  {
    // Setting the value it already has stays silent; on a fresh object, Enable(false) therefore
    // notifies nobody.
    if (value == m_enabled)
      return;
    // The new state is stored before the event goes out, so a listener that calls IsEnabled from
    // its handler sees the new value.
    m_enabled = value;
    m_events.Notify();
  }

private:
  bool m_enabled = false;
  Core::CEventProvider m_events;
};

// An owner without change events: the wrapper can learn of a new time only by asking for it. The
// field is public so that a test can see the exact integer written, and its start value of 50 is
// the default that the refresh time test expects.
class CFakeRefreshTime : public Core::IRefreshTime
{
public:
  void SetRefreshTime(int ms) override { time = ms; }
  int GetRefreshTime() const override { return time; }
  int time = 50;
};

// Item slots without items: enough for the collections to run their events.
class CSlotFactory : public SkinEngine::ISkinCollectionItemFactory
{
public:
  int GetCount() const override { return m_slots; }
  void BeginChange(int) override {}
  // The count moves by one per call, so GetCount is right only while the collection makes one
  // CreateItem or DestroyItem call per slot. GetItem returns null, which the collection has to
  // accept when it shrinks.
  void CreateItem(int, const Containers::IConstNamedAttributes&) override { ++m_slots; }
  void DestroyItem(int) override { --m_slots; }
  SkinEngine::ISkinCollectionItem* GetItem(int) override { return nullptr; }
  void EndChange(int) override {}

private:
  int m_slots = 0;
};

using ZentuTest::CNoTimers;

TEST(PublishedProperties, ModeAcceptsAnyNonZeroAndNotifiesOnce)
{
  DataModel::Objects::CCaptureParamLink link;
  std::unique_ptr<DataModel::IParamWrapper> mode(CreateModeParam(link, "link1.mode"));
  CCounter changes(mode->GetValueChangedEvents());

  EXPECT_STREQ("link1.mode", mode->GetInfo().GetName());
  EXPECT_EQ(0, mode->GetInfo().GetType());
  EXPECT_EQ(0.0f, mode->GetInfo().GetMin());
  EXPECT_EQ(1.0f, mode->GetInfo().GetMax());
  EXPECT_EQ(0.0f, mode->GetInfo().GetDefault());

  // 0.5 is not zero, so it switches the mode on. Reading gives 1.0 and not 0.5, because the value
  // comes back from the link's bool.
  mode->SetValue(0.5f);
  EXPECT_TRUE(link.IsDiffMode());
  EXPECT_EQ(1.0f, mode->GetValue());
  EXPECT_EQ(1, changes.count);

  // NaN compares unequal to zero and counts as on, while -0.0f compares equal to zero and counts
  // as off. The counter goes from 1 to 3 although NaN left the mode as it was: the wrapper
  // notifies for each write here, not for each change.
  mode->SetValue(std::nanf(""));
  EXPECT_TRUE(link.IsDiffMode());
  mode->SetValue(-0.0f);
  EXPECT_FALSE(link.IsDiffMode());
  EXPECT_EQ(3, changes.count);
}

TEST(PublishedProperties, ModeOfAConnectionAndItsValueTexts)
{
  DataModel::Objects::CCaptureParamConnection connection;
  // Set before the wrapper is created, so that the info's default becomes 1.
  connection.SetMode(true);
  std::unique_ptr<DataModel::IParamWrapper> mode(CreateModeParam(connection, "c.mode"));
  EXPECT_EQ(1.0f, mode->GetInfo().GetDefault());
  char* text = nullptr;
  // ToText allocates the text and hands it to the caller, who frees it with delete[].
  mode->GetInfo().GetValueToText().ToText(1.0f, text);
  EXPECT_STREQ("diff", text);
  delete[] text;
  mode->SetValue(0.0f);
  EXPECT_FALSE(connection.GetMode());
}

TEST(PublishedProperties, ChangeOnTheOwnerIsSeenOnlyAtTheNextReadWithoutOwnerEvents)
{
  DataModel::Objects::CCaptureParamLink link;
  std::unique_ptr<DataModel::IParamWrapper> mode(CreateModeParam(link, "l.mode"));
  CCounter changes(mode->GetValueChangedEvents());
  // Nothing tells the wrapper about this change, so its counter stays at 0; the next GetValue asks
  // the link and finds the new mode.
  link.SetDiffMode(true);
  EXPECT_EQ(0, changes.count);
  EXPECT_EQ(1.0f, mode->GetValue());
}

TEST(PublishedProperties, AfterDisconnectReadsTheModeOfParseTime)
{
  DataModel::Objects::CCaptureParamLink link;
  link.SetDiffMode(true);
  std::unique_ptr<DataModel::IParamWrapper> mode(CreateModeParam(link, "l.mode"));
  link.SetDiffMode(false);
  // The mode was on at creation and is off by now, so a reading of 1.0 can come only from the
  // info's default, not from the link.
  mode->Disconnect();
  EXPECT_EQ(1.0f, mode->GetValue());
  CCounter changes(mode->GetValueChangedEvents());
  // A write after Disconnect still raises the wrapper's own value event once.
  mode->SetValue(0.0f);
  EXPECT_FALSE(link.IsDiffMode());
  EXPECT_EQ(1, changes.count);
}

TEST(PublishedProperties, RefreshTimeTruncatesAndKeepsTheEarlierDefault)
{
  CFakeRefreshTime owner;
  std::unique_ptr<DataModel::IParamWrapper> time(CreateRefreshTimeParam(owner, "anim.refresh_time_ms"));
  owner.SetRefreshTime(20); // the element's attribute, applied after publication
  // The default was copied when the owner still had 50; GetValue asks the owner and gets 20.
  EXPECT_EQ(50.0f, time->GetInfo().GetDefault());
  EXPECT_EQ(20.0f, time->GetValue());
  EXPECT_STREQ("ms", time->GetInfo().GetUnit());
  EXPECT_EQ(1, time->GetInfo().GetType());
  EXPECT_EQ(1000000.0f, time->GetInfo().GetMax());

  // The float is cut towards zero: 20.9 gives 20, and -3.7 gives -3 where rounding down would give
  // -4. The negative time also shows that the wrapper applies no lower limit of its own.
  time->SetValue(20.9f);
  EXPECT_EQ(20, owner.time);
  time->SetValue(-3.7f);
  EXPECT_EQ(-3, owner.time);
}

TEST(PublishedProperties, EnabledFollowsTheOwnerBothWays)
{
  DataModel::Objects::CCaptureParamLink link;
  link.SetEnabled(true);
  std::unique_ptr<DataModel::IParamWrapper> enabled(CreateEnabledStateParam(link, "l.enabled"));
  CCounter changes(enabled->GetValueChangedEvents());
  EXPECT_EQ(1.0f, enabled->GetInfo().GetDefault());

  enabled->SetValue(0.0f);
  EXPECT_FALSE(link.IsEnabled());
  EXPECT_EQ(1, changes.count); // the link's own event, not a second one from the wrapper

  // A change made on the link itself reaches listeners of the wrapper, which brings the count to
  // 2.
  link.SetEnabled(true);
  EXPECT_EQ(2, changes.count);
  EXPECT_EQ(1.0f, enabled->GetValue());

  // From here the link's events are no longer passed on, so the count stays at 2. The wrapper
  // answers with its default of 1.0 although the link is now disabled.
  enabled->Disconnect();
  link.SetEnabled(false);
  EXPECT_EQ(2, changes.count);
  EXPECT_EQ(1.0f, enabled->GetValue());
}

TEST(PublishedProperties, ReverseFollowsTheOwner)
{
  DataModel::Objects::CCaptureParamLink link;
  std::unique_ptr<DataModel::IParamWrapper> reverse(CreateReverseStateParam(link, "l.reverse"));
  CCounter changes(reverse->GetValueChangedEvents());
  // One event comes from this write and one from the SetReversed call on the link, which makes the
  // 2 expected below.
  reverse->SetValue(1.0f);
  EXPECT_TRUE(link.IsReversed());
  link.SetReversed(false);
  EXPECT_EQ(0.0f, reverse->GetValue());
  EXPECT_EQ(2, changes.count);
}

TEST(PublishedProperties, AliveIsReadOnlyAndFollowsTheModel)
{
  CFakeEnable model;
  std::unique_ptr<DataModel::IConstParamWrapper> alive(CreateAliveStateParam(model, "alive"));
  CCounter changes(alive->GetValueChangedEvents());
  EXPECT_EQ(0.0f, alive->GetValue());
  EXPECT_EQ(0.0f, alive->GetInfo().GetDefault());
  model.Enable(true);
  EXPECT_EQ(1.0f, alive->GetValue());
  EXPECT_EQ(1, changes.count);
  char* text = nullptr;
  alive->GetInfo().GetValueToText().ToText(1.0f, text);
  EXPECT_STREQ("alive", text);
  delete[] text;
  // The object itself must not implement the writable interface. Returning a const type from the
  // factory function would not be enough, since a cast could still find SetValue.
  EXPECT_EQ(nullptr, dynamic_cast<DataModel::IParamWrapper*>(alive.get()));
}

TEST(PublishedProperties, CollectionCountResizesAndIsReBroadcastOnce)
{
  SkinEngine::CSkinCollection collection("bank");
  // The collection takes over the factory, so the test does not delete it.
  collection.SetItemFactory(new CSlotFactory);
  // The last three arguments become the minimum, maximum and default of the info.
  std::unique_ptr<DataModel::IParamWrapper> count(CreateCollectionCountParam(collection, "bank.count", 1, 8, 3));
  CCounter changes(count->GetValueChangedEvents());
  EXPECT_EQ(3.0f, count->GetInfo().GetDefault());
  EXPECT_EQ(1.0f, count->GetInfo().GetMin());
  EXPECT_EQ(8.0f, count->GetInfo().GetMax());

  // A collection announces a resize with a count event and a changed event; the wrapper must turn
  // the pair into a single notification.
  count->SetValue(4.0f);
  EXPECT_EQ(4, collection.GetCount());
  EXPECT_EQ(1, changes.count);
  EXPECT_EQ(4.0f, count->GetValue());
}

TEST(PublishedProperties, CollectionCountStaysInItsDeclaredRange)
{
  SkinEngine::CSkinCollection collection("bank");
  collection.SetItemFactory(new CSlotFactory);
  std::unique_ptr<DataModel::IParamWrapper> count(CreateCollectionCountParam(collection, "bank.count", 1, 8, 3));
  // Values above the range give 8 and values below it give 1. 2147483648 does not fit a 32-bit
  // int, so the limit has to be applied before the conversion, which would otherwise be undefined.
  // NaN has no order relative to the limits and gives the default, 3.
  const float written[] = {1e9f, 2147483648.0f, -5.0f, 0.0f, std::nanf("")};
  const int expected[] = {8, 8, 1, 1, 3};
  for (int i = 0; i < 5; ++i)
  {
    count->SetValue(written[i]);
    EXPECT_EQ(expected[i], collection.GetCount()) << written[i];
  }
}

TEST(PublishedProperties, ForEachCountFollowsItsCollection)
{
  SkinEngine::CSkinCollection source("bank");
  source.SetItemFactory(new CSlotFactory);
  source.SetCount(2);
  SkinEngine::CForEachSkinCollection forEach("each");
  forEach.SetItemFactory(new CSlotFactory);
  // The FOREACH takes the source's count of 2 here, before its wrapper is created, hence the
  // default of 2.
  forEach.ConnectSource("bank", source);
  std::unique_ptr<DataModel::IConstParamWrapper> count(CreateForEachCountParam(forEach, "each.count"));
  CCounter changes(count->GetValueChangedEvents());
  EXPECT_EQ(2.0f, count->GetInfo().GetDefault());
  // The largest 32-bit int, 2147483647, has no exact float; the nearest one is 2147483648.
  EXPECT_EQ(2147483648.0f, count->GetInfo().GetMax());

  source.SetCount(5);
  EXPECT_EQ(5.0f, count->GetValue());
  EXPECT_EQ(1, changes.count);
  count->Disconnect();
  forEach.Disconnect();
}

TEST(PublishedProperties, PausedOfARecorder)
{
  CNoTimers timers;
  // The recorder is given a pointer to the timers, so they are declared first and outlive it.
  DataModel::Objects::CCurveFromParamOverTime recorder(nullptr, &timers);
  recorder.SetPaused(true);
  std::unique_ptr<DataModel::IParamWrapper> paused(CreatePausedStateParam(recorder, "rec.paused"));
  EXPECT_EQ(1.0f, paused->GetInfo().GetDefault());
  paused->SetValue(0.0f);
  EXPECT_FALSE(recorder.IsPaused());
}

TEST(PublishedProperties, GesturesAreTheWrappersOwn)
{
  DataModel::Objects::CCaptureParamLink link;
  std::unique_ptr<DataModel::IParamWrapper> mode(CreateModeParam(link, "l.mode"));
  CCounter begins(mode->GetCaptureEvents());
  CCounter ends(mode->GetReleaseEvents());
  mode->Capture();
  // A second Capture during a gesture raises no further event, and one Release ends the gesture:
  // the state is a flag, not a nesting count.
  mode->Capture();
  EXPECT_TRUE(mode->IsCaptured());
  mode->Release();
  EXPECT_FALSE(mode->IsCaptured());
  EXPECT_EQ(1, begins.count);
  EXPECT_EQ(1, ends.count);
}

TEST(PublishedProperties, PropertyIdentifiers)
{
  // With a null prefix the property name follows the dot directly; a given prefix goes between the
  // dot and the name, as in the next line.
  EXPECT_STREQ("link.enabled", SkinEngine::MakePropertyId("link", nullptr, "enabled").GetString());
  EXPECT_STREQ("w.viewer_reverse", SkinEngine::MakePropertyId("w", "viewer_", "reverse").GetString());
}

} // namespace
