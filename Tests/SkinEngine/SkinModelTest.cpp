/*
 * Checks how a skin model registers objects under identifiers, owns those handed to it, and
 * forwards their changes. An object enters through an Add call, whose use flags choose what is
 * published and whose last argument hands the object over (1) or leaves it with the caller (0).
 * From there it can be made persistent or exposed, which lists it in further dictionaries;
 * persistence also hooks its change event to the model's own events. Remove, DisconnectAll and
 * Clear undo this to different degrees: one identifier, the connections, or everything including
 * the owned objects. Objects left with the caller must stay alive while the model refers to them,
 * hence the Clear calls at the end of tests with locals.
 */
#include "SkinEngine/SkinModelTestSupport.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/CaptureValueWrapper.h"
#include "Zentu/DataModel/Objects/Action.h"
#include "Zentu/DataModel/Objects/CaptureParamTimerProxy.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/PlaceholderConnectCommands.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelState.h"
#include "Zentu/System/TimerProvider.h"

#include "Support/NoTimers.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using namespace SkinModelTesting;

// Gives each test a fresh model and log. The log comes first so that it is built before the model
// that takes its address and destroyed after it.
class SkinModelTest : public ::testing::Test
{
protected:
  SkinModelTest() : model(nullptr, nullptr, &log) {}

  // Text of the newest message, or an empty string when nothing was logged, so that an unexpected
  // success shows up as a failed comparison instead of a read at index -1.
  std::string LastError() const
  {
    const int n = log.GetCount();
    return n == 0 ? std::string() : std::string(log.GetMessage(n - 1).text.GetString());
  }

  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
};

TEST_F(SkinModelTest, StartsEmptyDisabledWithNamedPlaceholders)
{
  EXPECT_STREQ(model.GetId(), "");
  EXPECT_FALSE(model.IsEnabled());
  EXPECT_EQ(model.GetTimerProvider(), nullptr);

  // Placeholders exist from construction on, so a widget whose identifier isn't found can still be
  // connected to a real object, here one with the value 0.
  const auto& paramInfo = model.GetMissingParam().GetInfo();
  EXPECT_STREQ(paramInfo.GetName(), "?");
  EXPECT_STREQ(paramInfo.GetComment(), "Parameter not found");
  EXPECT_STREQ(paramInfo.GetUnit(), "?");
  EXPECT_EQ(paramInfo.GetType(), 2);
  EXPECT_EQ(model.GetMissingParam().GetValue(), 0.0f);
  EXPECT_STREQ(model.GetMissingCurve().GetInfo().GetComment(), "Curve not found");
  EXPECT_STREQ(model.GetMissingCurve().GetInfo().GetYInfo().GetName(), "?");
  EXPECT_STREQ(model.GetMissingSurface().GetInfo().GetComment(), "Surface not found");
  EXPECT_STREQ(model.GetMissingSurface().GetInfo().GetZInfo().GetUnit(), "?");
  EXPECT_STREQ(model.GetMissingString().GetValue(), "?");
  EXPECT_STREQ(model.GetMissingString().GetInfo().GetComment(), "String not found");
  EXPECT_STREQ(model.GetMissingAction().GetInfo().GetComment(), "Action not found");
  EXPECT_EQ(GetParam("?", model.GetObjects()), nullptr); // never registered

  model.SetId("main");
  EXPECT_STREQ(model.GetId(), "main");
}

TEST_F(SkinModelTest, DuplicateAddFailsKeepsTheFirstAndStillOwnsTheSecond)
{
  int deaths = 0;
  auto* first = new CTrackedParam(&deaths);
  auto* second = new CTrackedParam(&deaths);
  EXPECT_TRUE(model.AddParam("gain", first, UseFlags::kRegister, 1));
  // Ownership passes even when the add fails, so the caller must not delete the second object. It
  // lives on unlisted until Clear, which is why no death is counted before that call and two after
  // it.
  EXPECT_FALSE(model.AddParam("gain", second, UseFlags::kRegister, 1));
  EXPECT_EQ(LastError(), "'gain' : this object identifier already exists, use another identifier.");
  EXPECT_EQ(GetParam("gain", model.GetObjects()), first);
  EXPECT_EQ(deaths, 0);
  model.Clear();
  EXPECT_EQ(deaths, 2);
}

TEST_F(SkinModelTest, FlagsZeroDeletesAHandedOverObjectAtOnce)
{
  int deaths = 0;
  // With no flag set there is nothing to publish. The add succeeds but deletes the object at once,
  // so a pointer handed over with flags 0 must not be used afterwards.
  EXPECT_TRUE(model.AddParam("unused", new CTrackedParam(&deaths), 0, 1));
  EXPECT_EQ(deaths, 1);
  CTrackedParam kept(&deaths);
  EXPECT_TRUE(model.AddParam("unused", &kept, 0, 0));
  // Still 1: the second object was not handed over, so the model leaves it alone.
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(model.GetObjects().Get("unused"), nullptr);
}

TEST_F(SkinModelTest, TakenInfoIdentifierFailsTheAddButRegistersTheObject)
{
  DataModel::Objects::CCaptureParam other;
  ASSERT_TRUE(model.AddConstParam("p.info", &other, UseFlags::kRegister, 0));
  DataModel::Objects::CCaptureParam p;
  // The object goes in first, then p.info turns out to be taken and the default is not published.
  // The false result therefore doesn't mean that nothing was registered.
  EXPECT_FALSE(model.AddParam("p", &p, UseFlags::kRegister | UseFlags::kInfo | UseFlags::kDefault, 0));
  EXPECT_EQ(GetParam("p", model.GetObjects()), &p);
  EXPECT_EQ(model.GetObjects().Get("p.default"), nullptr);
}

TEST_F(SkinModelTest, RegisteredKindsAnswerTheirInterfaces)
{
  DataModel::Objects::CCaptureParam param;
  DataModel::Objects::CCaptureCurve curve;
  DataModel::Objects::CCaptureSurface surface;
  DataModel::Objects::CCaptureString text;
  DataModel::Objects::CConstCaptureString constText("fixed");
  ASSERT_TRUE(model.AddParam("p", &param, 1, 0));
  ASSERT_TRUE(model.AddCurve("c", &curve, 1, 0));
  ASSERT_TRUE(model.AddSurface("s", &surface, 1, 0));
  ASSERT_TRUE(model.AddString("t", &text, 1, 0));
  ASSERT_TRUE(model.AddConstString("k", &constText, 1, 0));

  auto& objects = model.GetObjects();
  // The read-only lookup also accepts a writable object. The reverse fails: the constant string
  // "k" is no answer to GetString, and the refusal is logged.
  EXPECT_EQ(GetConstParam("p", objects), &param);
  EXPECT_EQ(GetCurve("c", objects), &curve);
  EXPECT_EQ(GetConstCurve("c", objects), &curve);
  EXPECT_EQ(GetSurface("s", objects), &surface);
  EXPECT_EQ(GetString("t", objects), &text);
  EXPECT_EQ(GetConstString("k", objects), &constText);
  EXPECT_EQ(GetString("k", objects), nullptr);
  EXPECT_EQ(LastError(), "k: Unknown string identifier (wrong object type).");
  EXPECT_NE(GetInterface<Core::IValueChangedEventProvider>(objects.Get("s")), nullptr);
}

TEST_F(SkinModelTest, PersistenceHooksChangeEventsUntilRemoved)
{
  int deaths = 0;
  CTrackedParam p(&deaths), q(&deaths);
  model.AddParam("p", &p, UseFlags::kRegister | UseFlags::kInfo, 0);
  model.AddParam("q", &q, UseFlags::kRegister, 0);
  CCounter persistent, notifying;
  model.GetPersistentChangeEvents().AddListener(persistent);
  model.GetNotifyingChangeEvents().AddListener(notifying);

  // A second request for the same identifier and a request for an unknown one both fail. The flag
  // isn't about success: q is made persistent with false and is accepted as well.
  EXPECT_TRUE(model.MakePersistent("p", true));
  EXPECT_FALSE(model.MakePersistent("p", true));
  EXPECT_FALSE(model.MakePersistent("absent", true));
  EXPECT_TRUE(model.MakePersistent("q", false));
  EXPECT_TRUE(model.Expose("p"));
  EXPECT_FALSE(model.Expose("p"));
  EXPECT_FALSE(model.Expose("absent"));

  p.SetValue(0.5f);
  q.SetValue(0.5f);
  // p, persistent with true and exposed, fires both events. q, persistent with false, fires just
  // the persistent one. One change of each gives 2 and 1.
  EXPECT_EQ(persistent.count, 2);
  EXPECT_EQ(notifying.count, 1);

  // Remove clears "p" from the three dictionaries and unhooks its events, but leaves "p.info",
  // which has an identifier of its own. The parameter isn't owned, so it can still change
  // afterwards without being counted.
  model.Remove("p");
  EXPECT_EQ(model.GetObjects().Get("p"), nullptr);
  EXPECT_EQ(model.GetPersistentObjects().Get("p"), nullptr);
  EXPECT_EQ(model.GetExposedObjects().Get("p"), nullptr);
  EXPECT_NE(model.GetObjects().Get("p.info"), nullptr);
  p.SetValue(0.75f);
  EXPECT_EQ(persistent.count, 2);
  EXPECT_EQ(notifying.count, 1);
  model.Clear(); // before the objects it does not own go
}

// Removing an entry straight from the all-objects dictionary must not leave it dangling in the others.
TEST_F(SkinModelTest, DirectRemovalFromTheObjectsAlsoLeavesPersistenceAndExposure)
{
  int deaths = 0;
  CTrackedParam p(&deaths);
  model.AddParam("p", &p, 1, 0);
  model.MakePersistent("p", true);
  model.Expose("p");
  CCounter persistent;
  model.GetPersistentChangeEvents().AddListener(persistent);
  // This goes round the model's own Remove, so the model has to notice the loss by itself and drop
  // the entry from its other dictionaries.
  model.GetObjects().Remove("p");
  EXPECT_EQ(model.GetPersistentObjects().Get("p"), nullptr);
  EXPECT_EQ(model.GetExposedObjects().Get("p"), nullptr);
  p.SetValue(1.0f);
  EXPECT_EQ(persistent.count, 0);
  // Saving the state would be the place to meet a stale entry. An empty list shows that the
  // parameter is no longer visited.
  CSkinModel::CState state;
  model.GetState(state);
  EXPECT_TRUE(state.GetParams().empty());
}

TEST_F(SkinModelTest, PersistentCollectionNotifiesThroughItsChangedEvent)
{
  CCountCollection bank;
  ASSERT_TRUE(model.AddCollection("bank", &bank, 0));
  CCounter persistent;
  model.GetPersistentChangeEvents().AddListener(persistent);
  ASSERT_TRUE(model.MakePersistent("bank", true));
  // SetCount raises two events, the count change and then the changed event. A single notification
  // shows that persistence follows just the second.
  bank.SetCount(2);
  EXPECT_EQ(persistent.count, 1);
  EXPECT_EQ(GetCollection("bank", model.GetObjects()), &bank);
  EXPECT_EQ(GetConstCollection("bank", model.GetObjects()), &bank);
  model.Clear();
}

TEST_F(SkinModelTest, DisconnectAllDisconnectsInOrderDisablesAndKeepsObjects)
{
  std::vector<std::string> journal;
  CRecordingLink first(&journal, "first"), second(&journal, "second");
  CCountCollection bank;
  int deaths = 0;
  CTrackedParam p(&deaths);
  model.AddParam("p", &p, 1, 0);
  model.MakePersistent("p", true);
  model.AddCollection("bank", &bank, 0);
  model.AddPausable(&first, 0);
  model.AddPausable(&second, 0);
  // Enabled first, so that the switch to disabled made by DisconnectAll can be seen.
  model.Enable(true);
  CCounter persistent;
  model.GetPersistentChangeEvents().AddListener(persistent);

  model.DisconnectAll();
  EXPECT_EQ(journal, (std::vector<std::string>{"first disconnected", "second disconnected"}));
  EXPECT_EQ(bank.disconnects, 1);
  EXPECT_FALSE(model.IsEnabled());
  // Disconnecting keeps the parameter registered but cuts its change hook: the write that follows
  // is not reported as a persistent change.
  EXPECT_EQ(GetParam("p", model.GetObjects()), &p);
  p.SetValue(1.0f);
  EXPECT_EQ(persistent.count, 0);

  // The lists are empty: a second pass disconnects nothing.
  model.DisconnectAll();
  EXPECT_EQ(journal.size(), 2u);
  EXPECT_EQ(bank.disconnects, 1);
  model.Clear();
}

TEST_F(SkinModelTest, EnableNotifiesOnlyOnChange)
{
  CCounter events;
  model.GetEnableEvents().AddListener(events);
  model.Enable(true);
  // Enable and SetEnabled set the same state. Off to on counts 1, the repeat adds nothing, and on
  // to off makes 2.
  model.SetEnabled(true);
  EXPECT_EQ(events.count, 1);
  model.Enable(false);
  EXPECT_EQ(events.count, 2);
}

TEST_F(SkinModelTest, ActionsAndHandedOverLinksAreOwned)
{
  // Declared outside the link because the link writes into it while Clear disconnects it.
  std::vector<std::string> journal;
  auto* action = new DataModel::Objects::CAction(nullptr, false);
  EXPECT_TRUE(model.AddAction("go", action, 1));
  EXPECT_EQ(GetAction("go", model.GetObjects()), action);
  // A duplicate action is still owned (and deleted by Clear); the first stays.
  EXPECT_FALSE(model.AddAction("go", new DataModel::Objects::CAction(nullptr, false), 1));
  EXPECT_EQ(GetAction("go", model.GetObjects()), action);
  model.AddPausable(new CRecordingLink(&journal), 1);
  model.Clear();
  // Disconnected as a listed link, and again as an owned object before deletion (harmless).
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal.front(), "link disconnected");
  EXPECT_EQ(model.GetObjects().Get("go"), nullptr);
}

// A value wrapper handed over before the parameter it listens to: Clear deletes the newest first,
// so it must detach the wrapper before the parameter goes.
TEST_F(SkinModelTest, ClearDetachesOwnedListenersBeforeDeletingWhatTheyListenTo)
{
  int deaths = 0;
  auto* param = new CTrackedParam(&deaths);
  DataModel::Objects::IParamInfo* info = &param->GetInfo();
  // The wrapper reads and writes the maximum through the parameter's info and listens to its
  // events, so it depends on memory inside the parameter.
  IParamWrapper* wrapper = DataModel::CreateParamWrapper(
      info, param->GetInfo(), &DataModel::Objects::IConstParamInfo::GetMax, &DataModel::Objects::IParamInfo::SetMax,
      nullptr, nullptr, &param->GetInfo().GetEventProvider());
  EXPECT_TRUE(model.AddParam("p.max", wrapper, 1, 1));
  // kMax is left out because the wrapper already holds "p.max". The default and minimum
  // sub-objects add two more listeners on the same info.
  EXPECT_TRUE(model.AddParam("p", param, UseFlags::kRegister | UseFlags::kDefault | UseFlags::kMin, 1));
  model.Clear();
  EXPECT_EQ(deaths, 1);
}

TEST_F(SkinModelTest, ProxiesAndTimerFacesAreListed)
{
  auto* proxy = new CParamProxy();
  EXPECT_TRUE(model.AddConstParam("proxy", proxy, 1, 1));
  EXPECT_EQ(GetConstParam("proxy", model.GetObjects()), proxy);
  proxy->source = 0.25f;
  CSkinModel::CState empty;
  // Even an empty state makes the model update its listed proxies. The source was set to 0.25
  // after the add, so the proxy would still answer 0 without this update.
  model.SetState(empty);
  EXPECT_EQ(proxy->updates, 1);
  EXPECT_EQ(proxy->GetValue(), 0.25f);
}

using ZentuTest::CNoTimers;

TEST_F(SkinModelTest, TimerProxiesAnswerTheirRefreshTimeAndWrappersAreDisconnected)
{
  CNoTimers timers;
  int deaths = 0;
  CTrackedParam source(&deaths);
  auto* proxy = new DataModel::Objects::CCaptureParamTimerProxy(source, timers);
  EXPECT_TRUE(model.AddParam("proxy", proxy, 1, 1)); // the timer-proxy form
  auto* refresh = GetInterface<Core::IRefreshTime>(model.GetObjects().Get("proxy"));
  ASSERT_EQ(refresh, proxy);
  refresh->SetRefreshTime(20);
  EXPECT_EQ(proxy->GetRefreshTime(), 20);
  EXPECT_EQ(GetParam("proxy", model.GetObjects()), proxy);

  IConstParamWrapper* wrapper = DataModel::CreateConstParamWrapper(&source, source.GetInfo(), &CTrackedParam::GetValue,
                                                                   &source.GetValueChangedEvents());
  EXPECT_TRUE(model.AddConstParam("shown", wrapper, 1, 1));
  source.SetValue(0.75f);
  EXPECT_EQ(wrapper->GetValue(), 0.75f);
  model.DisconnectAll();
  // The source still holds 0.75, but a detached wrapper no longer reads it and falls back to the
  // default, 0.5.
  EXPECT_EQ(wrapper->GetValue(), source.GetInfo().GetDefault()); // detached from its owner
  // The proxy refers to the local source and timers, so it has to be deleted while they exist.
  model.Clear();
}

// A widget that records what it was connected to.
template <class T>
class CConnectRecorder : public Core::TIConnect<T>
{
public:
  // Keeps the address without owning the object. It stays null until a command runs, which tells
  // creating a command from executing it.
  void Connect(T& object) override { connected = &object; }
  T* connected = nullptr;
};

TEST_F(SkinModelTest, PlaceholderConnectCommandsConnectToThePlaceholderOfTheirKind)
{
  CConnectRecorder<ICaptureParam> knob;
  CConnectRecorder<IConstCaptureCurve> graph;
  CConnectRecorder<DataModel::Objects::IConstAction> button;
  // The command is bound to its widget and model here but connects nothing before Execute. The
  // caller owns it.
  std::unique_ptr<Core::ICommand> a(CreatePlaceholderConnectCommand<ICaptureParam>(knob, model));
  std::unique_ptr<Core::ICommand> b(CreatePlaceholderConnectCommand<IConstCaptureCurve>(graph, model));
  std::unique_ptr<Core::ICommand> c(CreatePlaceholderConnectCommand<DataModel::Objects::IConstAction>(button, model));
  EXPECT_EQ(knob.connected, nullptr);
  a->Execute();
  b->Execute();
  c->Execute();
  EXPECT_EQ(knob.connected, &model.GetMissingParam());
  EXPECT_EQ(graph.connected, &model.GetMissingCurve());
  EXPECT_EQ(button.connected, &model.GetMissingAction());
}

} // namespace
