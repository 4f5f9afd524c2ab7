/*
 * Checks the dictionary that maps skin identifiers to dynamic objects, the interface object that
 * answers typed interfaces by id, and the lookup functions that put the two together. The first
 * tests follow ownership, entry events and iteration, counting destructions through a tracked
 * object. The later, table-driven tests register interface objects in a dictionary, ask for one
 * kind under one identifier, and compare the result with the error that reaches the message log.
 * Ownership is set by the last argument of Add: 1 hands the object over, 0 leaves it with the
 * test.
 */
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/SkinEngine/DynamicObjectsDictionary.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/ObjectLookup.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Entry = ISkinDynamicObjectsDictionary::Entry;

// An interface object that reports its destruction.
class CTrackedObject : public CInterfaceObject
{
public:
  explicit CTrackedObject(int* deaths) : m_deaths(deaths) {}
  ~CTrackedObject() override { ++*m_deaths; }

private:
  // Borrowed from the test. The destructor writes through it, so the counter must still exist when
  // the object is destroyed.
  int* m_deaths;
};

// Records entry events; while notified it also asks the dictionary whether the entry is still there.
class CEntryRecorder : public Core::TIArgCommand<Entry&>
{
public:
  explicit CEntryRecorder(ISkinDynamicObjectsDictionary& dico) : m_dico(dico) {}
  void Execute(Entry& entry) override
  {
    ids.push_back(entry.id);
    objects.push_back(entry.object);
    // Asking from inside the callback shows whether the event comes before or after the entry
    // leaves the dictionary.
    foundWhileNotified.push_back(m_dico.Get(entry.id) != nullptr);
  }

  std::vector<std::string> ids;
  // Not owned, and stale once the dictionary has deleted an object, so use these as addresses to
  // compare and don't dereference them.
  std::vector<Runtime::IDynamicObject*> objects;
  std::vector<bool> foundWhileNotified;

private:
  ISkinDynamicObjectsDictionary& m_dico;
};

// An empty log gives an empty string instead of indexing at -1, so a missing message shows up as a
// failed comparison.
std::string LastMessage(const CoreUtilities::CMemMessageLog& log)
{
  return log.GetCount() == 0 ? std::string() : std::string(log.GetMessage(log.GetCount() - 1).text.GetString());
}

TEST(ObjectsDictionary, DuplicateIdentifierIsRefusedReportedAndTheNewObjectDeleted)
{
  int deaths = 0; // outlives the dictionary, which deletes the tracked objects
  CoreUtilities::CMemMessageLog log;
  CDynamicObjectsDictionary dico(&log);
  auto* first = new CTrackedObject(&deaths);
  auto* second = new CTrackedObject(&deaths);

  EXPECT_TRUE(dico.Add("gain", first, 1));
  // The refused object was handed over with 1, so the dictionary deletes it even though Add
  // returns false; the caller must not touch it afterwards.
  EXPECT_FALSE(dico.Add("gain", second, 1));

  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(dico.Get("gain"), first);
  ASSERT_EQ(log.GetCount(Core::IMessageLog::kError), 1);
  EXPECT_EQ(LastMessage(log), "'gain' : this object identifier already exists, use another identifier.");

  // A refused object that was not handed over survives.
  CTrackedObject kept(&deaths);
  // Passing 1 here would make the dictionary delete an object on the stack.
  EXPECT_FALSE(dico.Add("gain", &kept, 0));
  EXPECT_EQ(deaths, 1);
}

TEST(ObjectsDictionary, IdentifiersAreExactAndCaseSensitive)
{
  // The objects are locals added with 0, so the dictionary holds only borrowed pointers.
  CDynamicObjectsDictionary dico;
  CInterfaceObject upper, lower, empty;
  EXPECT_TRUE(dico.Add("Gain", &upper, 0));
  EXPECT_TRUE(dico.Add("gain", &lower, 0));
  EXPECT_TRUE(dico.Add("", &empty, 0));
  EXPECT_EQ(dico.Get("Gain"), &upper);
  EXPECT_EQ(dico.Get("gain"), &lower);
  // The empty string is an ordinary key, unlike null, which finds nothing and can't be added. That
  // is why the count below is 3.
  EXPECT_EQ(dico.Get(""), &empty);
  EXPECT_EQ(dico.Get("gain "), nullptr);
  EXPECT_EQ(dico.Get(nullptr), nullptr);
  EXPECT_FALSE(dico.Add(nullptr, &upper, 0));
  EXPECT_EQ(dico.GetCount(), 3);
}

TEST(ObjectsDictionary, EntryEventsOnAddRemoveAndDetachButNotOnRemoveAll)
{
  CDynamicObjectsDictionary dico;
  CEntryRecorder added(dico), removed(dico);
  dico.GetAddedEvent().AddListener(added);
  dico.GetRemovedEvent().AddListener(removed);
  int deaths = 0;
  auto* a = new CTrackedObject(&deaths);
  auto* b = new CTrackedObject(&deaths);
  auto* c = new CTrackedObject(&deaths);

  dico.Add("a", a, 1);
  dico.Add("b", b, 1);
  dico.Add("c", c, 1);
  EXPECT_EQ(added.ids, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(added.objects[1], b);

  // Removing an unknown or null identifier is a no-op that raises no event.
  dico.Remove("absent");
  dico.Remove(nullptr);
  EXPECT_TRUE(removed.ids.empty());

  dico.Remove("a");
  EXPECT_EQ(removed.ids, std::vector<std::string>{"a"});
  // The removed event fires while the entry can still be found, so a listener may look it up
  // before the object is deleted.
  EXPECT_EQ(removed.foundWhileNotified, std::vector<bool>{true});
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(dico.Get("a"), nullptr);

  bool owned = false;
  // Detach raises the removed event but doesn't delete. It reports through the second argument
  // whether the dictionary owned the object, in which case the caller takes over the delete.
  EXPECT_EQ(dico.Detach("b", owned), b);
  EXPECT_TRUE(owned);
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(removed.ids.back(), "b");
  EXPECT_EQ(dico.Get("b"), nullptr);
  delete b;

  owned = false;
  EXPECT_EQ(dico.Detach("absent", owned), nullptr);

  dico.RemoveAll();
  // One death each for a (Remove), b (deleted by the test after Detach) and c (RemoveAll).
  EXPECT_EQ(deaths, 3);
  // Still only "a" and "b": RemoveAll deleted c without notifying.
  EXPECT_EQ(removed.ids.size(), 2u);
  EXPECT_EQ(dico.GetCount(), 0);
}

// A listener that removes the entry again while it is being removed must not cause a double delete.
TEST(ObjectsDictionary, ListenerRemovingTheSameEntryDuringItsRemoval)
{
  CDynamicObjectsDictionary dico;
  struct CReentrant : Core::TIArgCommand<Entry&>
  {
    CDynamicObjectsDictionary* dico;
    // The entry is still registered during the event, so this nested call names an entry whose
    // removal is already under way.
    void Execute(Entry& entry) override { dico->Remove(entry.id); }
  } reentrant;
  reentrant.dico = &dico;
  dico.GetRemovedEvent().AddListener(reentrant);
  int deaths = 0;
  dico.Add("x", new CTrackedObject(&deaths), 1);
  dico.Remove("x");
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(dico.GetCount(), 0);
}

TEST(ObjectsDictionary, IteratorsWalkEveryEntryOnce)
{
  CDynamicObjectsDictionary dico;
  CInterfaceObject a, b, c;
  dico.Add("a", &a, 0);
  dico.Add("b", &b, 0);
  dico.Add("c", &c, 0);

  std::unique_ptr<Containers::IConstValueIterator<const char*>> ids(dico.CreateIdIterator());
  // A new iterator counts as done until First() is called, so a loop that skips First() would
  // visit nothing.
  EXPECT_TRUE(ids->IsDone());
  // A set keeps the expectation independent of the order of the walk.
  std::set<std::string> seenIds;
  for (ids->First(); !ids->IsDone(); ids->Next())
    seenIds.insert(ids->Get());
  EXPECT_EQ(seenIds, (std::set<std::string>{"a", "b", "c"}));

  std::unique_ptr<Containers::IIterator<Runtime::IDynamicObject>> objects(dico.CreateIterator());
  std::set<Runtime::IDynamicObject*> seen;
  for (objects->First(); !objects->IsDone(); objects->Next())
    seen.insert(objects->Get());
  EXPECT_EQ(seen, (std::set<Runtime::IDynamicObject*>{&a, &b, &c}));

  CDynamicObjectsDictionary empty;
  std::unique_ptr<Containers::IConstIterator<Runtime::IDynamicObject>> none(empty.CreateConstIterator());
  none->First();
  EXPECT_TRUE(none->IsDone());
}

TEST(ObjectsDictionary, SetMessageLogReturnsThePreviousLog)
{
  CoreUtilities::CMemMessageLog first, second;
  CDynamicObjectsDictionary dico(&first);
  EXPECT_EQ(dico.SetMessageLog(&second), &first);
  EXPECT_EQ(dico.GetMessageLog(), &second);
  EXPECT_EQ(dico.SetMessageLog(nullptr), &second);
  EXPECT_EQ(dico.GetMessageLog(), nullptr);
}

TEST(InterfaceObject, AnswersInterfacesByIdAndRefusesADuplicateId)
{
  DataModel::Objects::CCaptureParam param;
  DataModel::Objects::CCaptureParam other;
  CInterfaceObject presented;
  EXPECT_TRUE(presented.Add<IConstCaptureParam>(&param));
  // The first registration for an interface id wins; the lookup below still gets param.
  EXPECT_FALSE(presented.Add<IConstCaptureParam>(&other));
  EXPECT_FALSE(presented.Add<ICaptureParam>(static_cast<ICaptureParam*>(nullptr)));
  EXPECT_EQ(GetInterface<IConstCaptureParam>(&presented), &param);
  // CCaptureParam implements ICaptureParam too, but only interfaces registered through Add are
  // answered, and the null registration above was refused.
  EXPECT_EQ(GetInterface<ICaptureParam>(&presented), nullptr);
  EXPECT_EQ(presented.GetInterface(nullptr), nullptr);

  // A plain dynamic object answers no interface.
  Runtime::CDynamicObject plain;
  EXPECT_EQ(GetInterface<IConstCaptureParam>(&plain), nullptr);
  EXPECT_EQ(GetInterface<IConstCaptureParam>(static_cast<Runtime::IDynamicObject*>(nullptr)), nullptr);
}

// Each row: what is asked of which identifier, and the error logged (empty: found).
struct CLookupCase
{
  const char* name;
  const char* id;
  // Holds an ELookup value, stored as int because the enum is declared below.
  int lookup;
  const char* error;
};

enum ELookup
{
  kParam,
  kConstParam,
  kConstCurve,
  kCurve,
  kParamInfo,
  kAction,
  kConstCollection,
  kString
};

class ObjectLookupTest : public ::testing::TestWithParam<CLookupCase>
{
protected:
  ObjectLookupTest() : dico(&log)
  {
    auto* knob = new CInterfaceObject();
    knob->Add<IConstCaptureParam>(&writable);
    knob->Add<ICaptureParam>(&writable);
    dico.Add("knob1", knob, 1);
    auto* meter = new CInterfaceObject();
    // Same class as the knob's parameter, but registered only as read-only, so a request for the
    // writable interface fails with a wrong type error.
    meter->Add<IConstCaptureParam>(&readOnly);
    dico.Add("meter", meter, 1);
    auto* curve = new CInterfaceObject();
    curve->Add<IConstCaptureCurve>(&curveObject);
    curve->Add<ICaptureCurve>(&curveObject);
    dico.Add("curve", curve, 1);
    auto* info = new CInterfaceObject();
    // The info has an identifier of its own; "knob1" itself doesn't answer IConstParamInfo.
    info->Add<DataModel::Objects::IConstParamInfo>(&writable.GetInfo());
    dico.Add("knob1.info", info, 1);
  }

  // The typed results collapse to void* because the tests only compare them with null.
  void* Run(const CLookupCase& c)
  {
    switch (c.lookup)
    {
    case kParam:
      // Qualified because the fixture inherits a GetParam() from TestWithParam that would hide the
      // lookup function.
      return SkinEngine::GetParam(c.id, dico);
    case kConstParam:
      return GetConstParam(c.id, dico);
    case kConstCurve:
      return GetConstCurve(c.id, dico);
    case kCurve:
      return GetCurve(c.id, dico);
    case kParamInfo:
      return GetParamInfo(c.id, dico);
    case kAction:
      return GetAction(c.id, dico);
    case kConstCollection:
      return GetConstCollection(c.id, dico);
    default:
      return GetString(c.id, dico);
    }
  }

  // Declared before the dictionary, which keeps a pointer to it, so that it is built first and
  // destroyed last.
  CoreUtilities::CMemMessageLog log;
  CDynamicObjectsDictionary dico;
  DataModel::Objects::CCaptureParam writable;
  DataModel::Objects::CCaptureParam readOnly;
  DataModel::Objects::CCaptureCurve curveObject;
};

TEST_P(ObjectLookupTest, FindsTheKindOrLogsWhy)
{
  const CLookupCase& c = GetParam();
  void* found = Run(c);
  if (c.error[0] == '\0')
  {
    EXPECT_NE(found, nullptr);
    EXPECT_EQ(log.GetCount(), 0);
  }
  else
  {
    EXPECT_EQ(found, nullptr);
    // A failed lookup logs exactly one error.
    ASSERT_EQ(log.GetCount(Core::IMessageLog::kError), 1);
    EXPECT_EQ(LastMessage(log), c.error);
  }
}

TEST_P(ObjectLookupTest, ADictionaryWithoutLogReportsNothing)
{
  dico.SetMessageLog(nullptr);
  Run(GetParam());
  EXPECT_EQ(log.GetCount(), 0);
}

// Two failures are told apart: the identifier exists but lacks the requested interface ("wrong
// object type"), or it isn't registered at all ("does not exist"). "Knob1" falls in the second
// group because only "knob1" was added.
const CLookupCase kLookupCases[] = {
    {"WritableParam", "knob1", kParam, ""},
    {"WritableParamAsReadOnly", "knob1", kConstParam, ""},
    {"ReadOnlyParamAsWritable", "meter", kParam, "meter: Unknown parameter identifier (wrong object type)."},
    {"ParamAsReadOnlyCurve", "knob1", kConstCurve, "knob1: Unknown read only curve identifier (wrong object type)."},
    {"Curve", "curve", kCurve, ""},
    {"ParamInfo", "knob1.info", kParamInfo, ""},
    {"ParamAsInfo", "knob1", kParamInfo, "knob1: Unknown parameter info identifier (wrong object type)."},
    {"ParamAsAction", "knob1", kAction, "knob1: Unknown action identifier (wrong object type)."},
    {"ParamAsCollection", "knob1", kConstCollection,
     "knob1: Unknown read only collection identifier (wrong object type)."},
    {"Absent", "x", kString, "x: Unknown identifier (object does not exist)."},
    {"CaseMatters", "Knob1", kParam, "Knob1: Unknown identifier (object does not exist)."},
};

// The row's name becomes part of the test name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Lookups, ObjectLookupTest, ::testing::ValuesIn(kLookupCases),
                         [](const ::testing::TestParamInfo<CLookupCase>& info) { return info.param.name; });

} // namespace
