/*
 * Builds connection commands, runs them singly or from a list, and checks what was connected, what
 * was reported and in which order. A command stores its receiver, an operation and an identifier,
 * and looks the identifier up only in Execute, so entries may be added to the dictionary after
 * queuing. RunCommandList executes from front to back, carries on after a failure, returns false
 * if a command failed and leaves the list empty. The fixture shares one log, dictionary and queue
 * among its tests, while the later tests exercise the lists, the event connector and the URL
 * command directly.
 */
#include "Zentu/SkinEngine/ConnectCommands.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureParamLink.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/System/Shell.h"

#include "Support/LoggingLauncher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using DataModel::Objects::CCaptureParam;
using DataModel::Objects::CCaptureParamLink;

using CParamLinkSource = TConnectCommand<CCaptureParamLink, IConstCaptureParam>;
using CParamLinkTarget = TConnectCommand<CCaptureParamLink, ICaptureParam>;

// Gives each test a fresh log, dictionary and queue. The parameters and links are locals of the
// tests, so the tests disconnect the links they have connected before those locals go.
class CConnectCommandsTest : public ::testing::Test
{
protected:
  CConnectCommandsTest() : objects(&log) {}

  // Presents the parameter as readable and writable, so the identifier is valid at either end of a
  // link.
  void AddParam(const char* id, CCaptureParam& param)
  {
    auto* presented = new CInterfaceObject;
    presented->Add<Core::IValueChangedEventProvider>(&param);
    presented->Add<IConstCaptureParam>(&param);
    presented->Add<ICaptureParam>(&param);
    objects.Add(id, presented, 1);
  }
  // Leaves out ICaptureParam on purpose: the entry can be a source, but using it as a target is
  // reported as the wrong type.
  void AddConstParam(const char* id, IConstCaptureParam& param)
  {
    auto* presented = new CInterfaceObject;
    presented->Add<Core::IValueChangedEventProvider>(&param);
    presented->Add<IConstCaptureParam>(&param);
    objects.Add(id, presented, 1);
  }
  void AddCollection(const char* id, DataModel::ICollection& collection)
  {
    auto* presented = new CInterfaceObject;
    presented->Add<DataModel::IConstCollection>(&collection);
    presented->Add<DataModel::ICollection>(&collection);
    objects.Add(id, presented, 1);
  }
  // Queues the source before the target, and nothing is looked up yet. The order shows in the
  // results: errors come out source first, and the source is already set when the target is
  // connected.
  void QueueLink(CCaptureParamLink& link, const char* from, const char* to)
  {
    queue.emplace_back(new CParamLinkSource(&objects, &link, &CCaptureParamLink::SetSource, from));
    queue.emplace_back(new CParamLinkTarget(&objects, &link, &CCaptureParamLink::SetTarget, to));
  }
  // Returns the logged texts in order and also checks that each one is an error, so a message of
  // another type fails the calling test.
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> texts;
    for (int i = 0; i < log.GetCount(); ++i)
    {
      EXPECT_EQ(Core::IMessageLog::kError, log.GetMessage(i).type);
      texts.push_back(log.GetMessage(i).text.GetString());
    }
    return texts;
  }
  // Sets the bounds explicitly so that a test value lies within the range of both ends, whatever
  // the default range is.
  static void SetRange(CCaptureParam& param, float min, float max)
  {
    param.GetInfo().SetMin(min);
    param.GetInfo().SetMax(max);
  }

  CoreUtilities::CMemMessageLog log;
  CDynamicObjectsDictionary objects;
  CConnectCommandList queue;
};

TEST_F(CConnectCommandsTest, LinkNamedBeforeItsParametersConnectsAtLinkingTime)
{
  CCaptureParam source;
  CCaptureParam target;
  SetRange(source, 0.0f, 10.0f);
  SetRange(target, 0.0f, 10.0f);
  CCaptureParamLink link;
  link.SetEnabled(true);
  // Neither "src" nor "dst" is in the dictionary at this point. If the constructor did the lookup,
  // both commands would fail.
  QueueLink(link, "src", "dst");

  AddParam("src", source);
  AddParam("dst", target);
  source.SetValue(7.0f);

  EXPECT_TRUE(RunCommandList(queue));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(&source, link.GetSource());
  EXPECT_EQ(&target, link.GetTarget());
  EXPECT_EQ(7.0f, target.GetValue()); // the source was there when the target came
  EXPECT_EQ(0, log.GetCount());
  link.Disconnect();
}

TEST_F(CConnectCommandsTest, UnknownSourceIsReportedAndTheTargetStillConnects)
{
  CCaptureParam target;
  CCaptureParamLink link;
  AddParam("dst", target);
  QueueLink(link, "nothing", "dst");

  // One failed command makes the whole run false, yet the list is still emptied and the target
  // command behind it still runs.
  EXPECT_FALSE(RunCommandList(queue));
  EXPECT_TRUE(queue.empty());
  EXPECT_EQ(nullptr, link.GetSource());
  EXPECT_EQ(&target, link.GetTarget());
  EXPECT_EQ(std::vector<std::string>{"nothing: Unknown identifier (object does not exist)."}, Errors());
  link.Disconnect();
}

TEST_F(CConnectCommandsTest, WrongKindAndAbsentIdentifiersAreReported)
{
  CCaptureParam source;
  DataModel::Objects::CCaptureParam readOnlyBacking;
  // The reference has the read only type, but the object behind it is an ordinary parameter. What
  // makes "output" read only is the set of interfaces that AddConstParam registers.
  IConstCaptureParam& readOnly = readOnlyBacking;
  AddParam("src", source);
  AddConstParam("output", readOnly);
  CCaptureParamLink link;
  QueueLink(link, "src", "output");
  // A null identifier is treated like an empty one: both give a message with nothing before the
  // colon.
  queue.emplace_back(new CParamLinkSource(&objects, &link, &CCaptureParamLink::SetSource, nullptr));
  queue.emplace_back(new CParamLinkTarget(&objects, &link, &CCaptureParamLink::SetTarget, ""));

  EXPECT_FALSE(RunCommandList(queue));
  EXPECT_EQ(&source, link.GetSource());
  EXPECT_EQ(nullptr, link.GetTarget());
  // Three messages for four commands, in queue order: "src" succeeds silently, "output" has the
  // wrong type, then come the null and the empty identifier.
  const std::vector<std::string> expected = {
      "output: Unknown parameter identifier (wrong object type).",
      ": Unknown identifier (object does not exist).",
      ": Unknown identifier (object does not exist).",
  };
  EXPECT_EQ(expected, Errors());
  link.Disconnect();
}

TEST_F(CConnectCommandsTest, WithoutLogNothingIsReportedAndNothingBreaks)
{
  // With the log detached, the failures show only in the return value.
  objects.SetMessageLog(nullptr);
  CCaptureParamLink link;
  QueueLink(link, "a", "b");
  EXPECT_FALSE(RunCommandList(queue));
  EXPECT_EQ(0, log.GetCount());
  // A command without a dictionary fails in Execute instead of using the null pointer.
  CParamLinkSource noDictionary(nullptr, &link, &CCaptureParamLink::SetSource, "a");
  EXPECT_FALSE(noDictionary.Execute());
}

TEST_F(CConnectCommandsTest, IdentifierIsAPrivateCopy)
{
  CCaptureParam source;
  AddParam("gain", source);
  CCaptureParamLink link;
  std::string id = "gain";
  CParamLinkSource command(&objects, &link, &CCaptureParamLink::SetSource, id.c_str());
  // The new text is as long as the old, so the string can overwrite its buffer in place. A command
  // that had kept only the pointer would then look for "xxxx".
  id = "xxxx";
  EXPECT_STREQ("gain", command.GetId());
  EXPECT_TRUE(command.Execute());
  EXPECT_EQ(&source, link.GetSource());
  link.Disconnect();
}

TEST_F(CConnectCommandsTest, MultiLinkSourcesAndTargetsInWrittenOrder)
{
  using CMultiLink = DataModel::Objects::CMultipleCaptureParamLink;
  CCaptureParam a, b, c;
  AddParam("a", a);
  AddParam("b", b);
  AddParam("c", c);
  CMultiLink link;
  // The sources are queued as b, a although they were registered as a, b. Finding b at index 0
  // shows that the link follows the order of the commands and not that of the dictionary.
  for (const char* id : {"b", "a"})
    queue.emplace_back(
        new TConnectCommand<CMultiLink, IConstCaptureParam>(&objects, &link, &CMultiLink::AddSource, id));
  queue.emplace_back(new TConnectCommand<CMultiLink, ICaptureParam>(&objects, &link, &CMultiLink::AddTarget, "c"));
  EXPECT_TRUE(RunCommandList(queue));
  ASSERT_EQ(2, link.GetSourceCount());
  EXPECT_EQ(&b, link.GetSource(0));
  EXPECT_EQ(&a, link.GetSource(1));
  ASSERT_EQ(1, link.GetTargetCount());
  link.Disconnect();
}

TEST_F(CConnectCommandsTest, ForEachFollowsTheCollectionsItNames)
{
  CSkinCollection first("first");
  CSkinCollection second("second");
  first.SetCount(4);
  second.SetCount(2);
  AddCollection("first", first);
  AddCollection("second", second);
  CForEachSkinCollection forEach("each");
  using CSourceCommand = TConnectByRefWithIdCommand<CForEachSkinCollection, DataModel::IConstCollection>;
  for (const char* id : {"first", "second", "third"})
    queue.emplace_back(new CSourceCommand(&objects, &forEach, &CForEachSkinCollection::ConnectSource, id));
  // The counts are 4 and 2, and the expected result is 2. The unknown "third" makes the run false
  // but leaves the two connected sources in effect.
  EXPECT_FALSE(RunCommandList(queue));
  EXPECT_EQ(2, forEach.GetCount());
  EXPECT_EQ(std::vector<std::string>{"third: Unknown identifier (object does not exist)."}, Errors());
  forEach.Disconnect();
}

TEST_F(CConnectCommandsTest, ByRefCommandHandsTheObjectOver)
{
  // A receiver with a Connect of its own, as animators and over-time recorders have.
  struct CReceiver : Core::TIConnect<ICaptureParam>
  {
    // Keeps the address of what it was given, so the test can tell the registered parameter itself
    // from a copy.
    void Connect(ICaptureParam& param) override { connected = &param; }
    ICaptureParam* connected = nullptr;
  } receiver;
  CCaptureParam param;
  AddParam("p", param);
  TConnectByRefCommand<CReceiver, ICaptureParam> command(&objects, &receiver, &CReceiver::Connect, "p");
  EXPECT_TRUE(command.Execute());
  EXPECT_EQ(&param, receiver.connected);
}

// Counts how often it ran and how many of its kind are alive.
class CProbeCommand : public IConnectCommand
{
public:
  // The counters and the order are references to variables of the test, because the list deletes
  // the commands and their own members could not be read afterwards.
  CProbeCommand(int& runs, int& alive, std::vector<int>& order, int tag, bool result)
    : m_runs(runs), m_alive(alive), m_order(order), m_tag(tag), m_result(result)
  {
    ++m_alive;
  }
  // Balances the increment in the constructor, so a count of 0 means that each probe was deleted.
  ~CProbeCommand() override { --m_alive; }
  bool Execute() override
  {
    ++m_runs;
    // Records the tag before returning the result, so a failing probe still appears in the order.
    m_order.push_back(m_tag);
    return m_result;
  }

private:
  int& m_runs;
  int& m_alive;
  std::vector<int>& m_order;
  int m_tag;
  bool m_result;
};

TEST(ConnectCommandLists, RunFirstInFirstOutAndGoOnAfterAFailure)
{
  int runs = 0;
  int alive = 0;
  std::vector<int> order;
  CConnectCommandList list;
  list.emplace_back(new CProbeCommand(runs, alive, order, 1, true));
  list.emplace_back(new CProbeCommand(runs, alive, order, 2, false));
  list.emplace_back(new CProbeCommand(runs, alive, order, 3, true));
  // The second probe fails and the third must still run, giving the order 1, 2, 3 and the overall
  // result false.
  EXPECT_FALSE(RunCommandList(list));
  EXPECT_EQ((std::vector<int>{1, 2, 3}), order);
  EXPECT_EQ(0, alive);
  EXPECT_TRUE(RunCommandList(list)); // an empty list succeeds
}

TEST(ConnectCommandLists, ClearingDeletesWithoutRunning)
{
  int runs = 0;
  int alive = 0;
  std::vector<int> order;
  CConnectCommandList list;
  list.emplace_back(new CProbeCommand(runs, alive, order, 1, true));
  list.emplace_back(new CProbeCommand(runs, alive, order, 2, true));
  // Both probes are deleted, but the run counter stays at 0: dropping a list must not connect
  // anything.
  ClearCommandList(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(0, runs);
  EXPECT_EQ(0, alive);
}

TEST(ConnectCommandLists, CollectionCountCommandSetsTheCountOfParseTime)
{
  CSkinCollection collection("bank");
  std::unique_ptr<CCollectionCountCommand> command(CreateCollectionCountCommand(collection, 3));
  // Creating the command only remembers the 3; the collection stays at 0 until Execute.
  EXPECT_EQ(0, collection.GetCount());
  command->Execute();
  EXPECT_EQ(3, collection.GetCount());
}

class CCountingListener : public Core::ICommand
{
public:
  void Execute() override { ++count; }
  int count = 0;
};

TEST(EventConnector, SubscribesAtOnceAndUnsubscribesOnDisconnect)
{
  Core::CEventProvider provider;
  CCountingListener listener;
  {
    CEventConnector connector(provider, listener);
    // The connector subscribed in its constructor, so the first notification already arrives.
    provider.Notify();
    EXPECT_EQ(1, listener.count);
    connector.Disconnect();
    // Disconnecting a second time must be harmless, and the notification after it must not raise
    // the count above 1.
    connector.Disconnect();
    provider.Notify();
    EXPECT_EQ(1, listener.count);
  }
  CCountingListener kept;
  {
    CEventConnector connector(provider, kept);
  } // destruction leaves the subscription to the one who disconnects
  // The connector is gone without a Disconnect, and the listener is still called once.
  provider.Notify();
  EXPECT_EQ(1, kept.count);
  // The listener was declared after the provider and is destroyed first, so it has to be removed
  // by hand while both exist.
  provider.RemoveListener(&kept);
}

TEST(OpenUrlCommand, OpensNothingWithoutAStringAndForgetsItOnDisconnect)
{
  ZentuTest::CLoggingLauncher launcher;
  COpenUrlFunctionWrapperCommand command;
  command.Execute(); // nothing connected
  DataModel::Objects::CConstCaptureString empty("");
  command.Connect(empty);
  // An empty string is connected now, which must launch nothing, just like having no string at
  // all.
  command.Execute();
  DataModel::Objects::CConstCaptureString url("https://example.org/manual");
  command.Connect(url);
  command.Execute();
  // Exactly one line, although Execute has run three times: the calls without a string and with an
  // empty one left no trace.
  ASSERT_EQ(1u, launcher.WaitForLines(1).size());
  command.Disconnect();
  command.Execute();
  // A later launch closes the log: a launch by the disconnected command would show up in it.
  DataModel::Objects::CConstCaptureString last("https://example.org/last");
  command.Connect(last);
  command.Execute();
  const std::vector<std::string> lines = launcher.WaitForLines(2);
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ("1:https://example.org/manual", ZentuTest::CLoggingLauncher::Argument(lines[0]));
  EXPECT_EQ("1:https://example.org/last", ZentuTest::CLoggingLauncher::Argument(lines[1]));
}

} // namespace
