/*
 * Loads small model files that declare collections and checks which item objects exist and which
 * values still travel between them. Each fixture test wraps a body in a model element, writes it
 * to a test folder and parses it with a fresh factory over one shared parser, model and log. Item
 * objects are then looked up by identifiers such as bands[2].gain, and several tests change the
 * collection's count parameter afterwards to watch items go and come back. A test that loads more
 * than once clears the model between loads, because the model outlives each factory. The closing
 * tests cover the action that opens web addresses, first through a loaded model and then by
 * calling the address check directly.
 */
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/CollectionInterfaces.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinTestFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Core::IMessageLog;

// The member order matters: the log is declared first because the parser and the model take its
// address, and so it is also destroyed after them. The factory, which is built over the parser and
// the model, goes before both.
class CModelCollectionsTest : public ::testing::Test
{
protected:
  CModelCollectionsTest() : parser(&log), model(nullptr, nullptr, &log) {}
  // The destructor body runs before any member is destroyed, so the model's objects go while the
  // factory, parser and log still exist.
  ~CModelCollectionsTest() override { model.Clear(); }

  // Returns the result of the whole parse, including the linking that ends it. The body may hold
  // several sibling elements, since the root element is added here. The factory is kept in a
  // member so that it is still there when a test changes a count after loading.
  bool Load(const std::string& body)
  {
    folder.Write("items.model", "<MODEL>" + body + "</MODEL>");
    factory = std::make_unique<CSkinModelFactory>(nullptr, &log, parser, model);
    return factory->ParseModelFile(folder.Join("items.model").c_str());
  }

  // Matches part of the message, and only at error level: the same text logged as a warning does
  // not count.
  bool HasError(const std::string& text) const
  {
    for (int i = 0; i < log.GetCount(); ++i)
      if (log.GetMessage(i).type == IMessageLog::kError &&
          std::string(log.GetMessage(i).text.GetString()).find(text) != std::string::npos)
        return true;
    return false;
  }

  const DataModel::IConstCollection* Collection(const char* id) { return GetConstCollection(id, model.GetObjects()); }
  ICaptureParam* Param(const char* id) { return GetParam(id, model.GetObjects()); }
  // Asks the dictionary itself rather than a typed lookup, so it reports presence whatever the
  // type of the object.
  bool Has(const char* id) const { return model.GetObjects().Get(id) != nullptr; }

  CoreUtilities::CMemMessageLog log;
  CSkinParser parser;
  CSkinModel model;
  std::unique_ptr<CSkinModelFactory> factory;
  ZentuTest::CSkinFolder folder;
};

// The second case settles the order of the two bounds: 5 is already above the minimum of 4 and is
// then lowered to 3, whereas applying the maximum first would give 3 and then 4. A count that is
// not a number gives the same result as no count, which is no items.
TEST_F(CModelCollectionsTest, CountIsRaisedToTheMinimumThenLoweredToTheMaximum)
{
  struct Case
  {
    const char* attributes;
    int items;
  };
  const Case cases[] = {
      {"count=\"5\" min_count=\"2\" max_count=\"3\"", 3},
      {"count=\"5\" min_count=\"4\" max_count=\"3\"", 3},
      {"count=\"1\" min_count=\"2\"", 2},
      {"count=\"lots\"", 0},
      {"", 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    // Every case declares "bands" again, so the items of the previous case must be gone before the
    // next load.
    model.Clear();
    ASSERT_TRUE(Load(std::string("<COLLECTION id=\"bands\" ") + c.attributes +
                     "><PARAM id=\"$item_id$.gain\" exposed=\"true\"/></COLLECTION>"));
    ASSERT_NE(Collection("bands"), nullptr);
    EXPECT_EQ(Collection("bands")->GetCount(), c.items);
    // Runs one index past the largest expected count, so that index 3 must be absent in every
    // case, including the one with a minimum of 4.
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Has(("bands[" + std::to_string(i) + "].gain").c_str()), i < c.items) << i;
  }
}

TEST_F(CModelCollectionsTest, ItemsFollowTheCountAndLinksIntoThemSurviveAShrinkAndRegrow)
{
  // A value set on master goes to each bands[i].gain and from there to meters[i].level, while
  // bands[2].gain also feeds watch. The link to watch is written ahead of the collection, so its
  // source cannot exist yet when that element is read. In the FOREACH, $it$ names its own item and
  // $bands_it$ the matching item of bands. The failure text reads the log only when it holds a
  // message.
  ASSERT_TRUE(Load("<PARAM id=\"master\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"watch\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM_LINK from=\"bands[2].gain\" to=\"watch\"/>"
                   "<COLLECTION id=\"bands\" count=\"3\" max_count=\"8\">"
                   "<PARAM id=\"$item_id$.gain\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM_LINK from=\"master\" to=\"$item_id$.gain\"/>"
                   "</COLLECTION>"
                   "<FOREACH id=\"meters\" collection_id=\"bands\" item_name=\"it\">"
                   "<PARAM id=\"$it$.level\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM_LINK from=\"$bands_it$.gain\" to=\"$it$.level\"/>"
                   "</FOREACH>"
                   "<EXPOSED_OBJECTS object_ids=\"bands.count\"/>"))
      << (log.GetCount() > 0 ? log.GetMessage(0).text.GetString() : "");
  auto* count = Param("bands.count");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(Collection("meters")->GetCount(), 3);

  Param("master")->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Param("meters[2].level")->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(Param("watch")->GetValue(), 0.5f);

  // Items 1 and 2 go, and the FOREACH follows without being touched itself.
  count->SetValue(1.0f);
  EXPECT_EQ(Collection("meters")->GetCount(), 1);
  EXPECT_FALSE(Has("bands[1].gain"));
  EXPECT_FALSE(Has("meters[2].level"));
  Param("master")->SetValue(0.25f); // must not reach the deleted items
  // The only way into watch was bands[2].gain, so it stays at 0.5 instead of taking the 0.25 just
  // set on master.
  EXPECT_FLOAT_EQ(Param("watch")->GetValue(), 0.5f);

  // Growing to 4 covers both cases at once: items 1 and 2 existed before and are built again,
  // while item 3 is new. The value on watch then proves that the link found the rebuilt
  // bands[2].gain.
  count->SetValue(4.0f);
  EXPECT_EQ(Collection("meters")->GetCount(), 4);
  Param("master")->SetValue(0.75f);
  for (const char* id : {"bands[0].gain", "bands[3].gain", "meters[0].level", "meters[3].level", "watch"})
    EXPECT_FLOAT_EQ(Param(id)->GetValue(), 0.75f) << id;
}

// Multiple links and connections in the model around a collection name objects of its items:
// the ends leave with the item (nothing reads the deleted objects) and come back, in their
// written place, with it.
TEST_F(CModelCollectionsTest, MultipleLinksAndConnectionsIntoItemsLetGoOfAGoneItemAndTakeItBack)
{
  // Item 2 is used in every role a link can give it here: second source of a maximum, second
  // target of a fan-out, first source of a joined string, and one end of a two-way connection.
  // Shrinking to one item removes all four ends and leaves the other ends in place.
  ASSERT_TRUE(Load("<PARAM id=\"other\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"watch\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"master\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"mirror\" max=\"1\" exposed=\"true\"/>"
                   "<STRING id=\"tail\" default=\"tail\" exposed=\"true\"/>"
                   "<STRING id=\"joined\" exposed=\"true\"/>"
                   "<PARAM_MULTI_LINK from=\"other;bands[2].gain\" to=\"watch\" mux_function=\"max\"/>"
                   "<PARAM_MULTI_LINK from=\"master\" to=\"bands[0].level;bands[2].level\"/>"
                   "<STRING_MULTI_LINK from=\"bands[2].name;tail\" to=\"joined\" separator=\",\"/>"
                   "<PARAM_CONNECTION id1=\"mirror\" id2=\"bands[2].pan\"/>"
                   "<COLLECTION id=\"bands\" count=\"3\" max_count=\"8\">"
                   "<PARAM id=\"$item_id$.gain\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"$item_id$.level\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"$item_id$.pan\" max=\"1\" exposed=\"true\"/>"
                   "<STRING id=\"$item_id$.name\" default=\"$item_id$\" exposed=\"true\"/>"
                   "</COLLECTION>"
                   "<EXPOSED_OBJECTS object_ids=\"bands.count\"/>"))
      << (log.GetCount() > 0 ? log.GetMessage(0).text.GetString() : "");
  auto* count = Param("bands.count");
  ASSERT_NE(count, nullptr);
  Param("bands[2].gain")->SetValue(0.75f);
  EXPECT_FLOAT_EQ(Param("watch")->GetValue(), 0.75f);
  // The default of each name is its item identifier after substitution, hence "bands[2]" in the
  // joined text.
  EXPECT_STREQ(GetString("joined", model.GetObjects())->GetValue(), "bands[2],tail");

  count->SetValue(1.0f);
  ASSERT_FALSE(Has("bands[2].gain"));
  // Each of these used to reach the deleted item.
  Param("other")->SetValue(0.25f);
  // Were the deleted source still counted, its 0.75 would win the maximum and hide the 0.25.
  EXPECT_FLOAT_EQ(Param("watch")->GetValue(), 0.25f);
  Param("master")->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Param("bands[0].level")->GetValue(), 0.5f);
  // No check follows at this point: the other end of the connection is gone, and setting this end
  // must simply run through.
  Param("mirror")->SetValue(0.5f);
  GetString("tail", model.GetObjects())->SetValue("end");
  // A source that has gone leaves no empty slot behind, otherwise the text would be ",end".
  EXPECT_STREQ(GetString("joined", model.GetObjects())->GetValue(), "end");

  count->SetValue(3.0f);
  ASSERT_TRUE(Has("bands[2].gain"));
  // The value must exceed the 0.25 still held by "other", or the maximum would not show that the
  // source is back.
  Param("bands[2].gain")->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Param("watch")->GetValue(), 0.5f);
  Param("master")->SetValue(0.125f);
  EXPECT_FLOAT_EQ(Param("bands[2].level")->GetValue(), 0.125f);
  Param("mirror")->SetValue(1.0f);
  EXPECT_FLOAT_EQ(Param("bands[2].pan")->GetValue(), 1.0f);
  // The connection is tried in both directions, first from mirror to pan and now from pan to
  // mirror.
  Param("bands[2].pan")->SetValue(0.25f);
  EXPECT_FLOAT_EQ(Param("mirror")->GetValue(), 0.25f);
  // The returning source takes its written place, ahead of "tail".
  EXPECT_STREQ(GetString("joined", model.GetObjects())->GetValue(), "bands[2],end");
}

// The model's own links name objects of two items, one of which goes: the links let go of it,
// keep working with what remains, and take it back when it returns.
TEST_F(CModelCollectionsTest, ModelLinksIntoItemsLetGoOfAGoneItemAndTakeItBack)
{
  // The same source, bank[2].gain, feeds a single link and a maximum, so one shrink shows both
  // behaviours: t is left with no source, while u still has bank[0].gain.
  ASSERT_TRUE(Load("<PARAM id=\"t\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM id=\"u\" max=\"1\" exposed=\"true\"/>"
                   "<PARAM_LINK from=\"bank[2].gain\" to=\"t\"/>"
                   "<PARAM_MULTI_LINK from=\"bank[0].gain;bank[2].gain\" to=\"u\" mux_function=\"max\"/>"
                   "<COLLECTION id=\"bank\" count=\"3\" max_count=\"8\">"
                   "<PARAM id=\"$item_id$.gain\" max=\"1\" exposed=\"true\"/>"
                   "</COLLECTION>"
                   "<EXPOSED_OBJECTS object_ids=\"bank.count\"/>"))
      << (log.GetCount() > 0 ? log.GetMessage(0).text.GetString() : "");
  auto* count = Param("bank.count");
  ASSERT_NE(count, nullptr);
  Param("bank[2].gain")->SetValue(0.5f);
  EXPECT_FLOAT_EQ(Param("t")->GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(Param("u")->GetValue(), 0.5f);

  count->SetValue(1.0f);
  ASSERT_FALSE(Has("bank[2].gain"));
  Param("bank[0].gain")->SetValue(0.75f);
  EXPECT_FLOAT_EQ(Param("u")->GetValue(), 0.75f);
  // Lowering is the telling step. At 0.75 a leftover 0.5 from bank[2] would go unnoticed, but at
  // 0.25 it would keep u at 0.5.
  Param("bank[0].gain")->SetValue(0.25f);
  EXPECT_FLOAT_EQ(Param("u")->GetValue(), 0.25f);
  // A link whose source went keeps the last value it passed on.
  EXPECT_FLOAT_EQ(Param("t")->GetValue(), 0.5f);

  count->SetValue(3.0f);
  ASSERT_TRUE(Has("bank[2].gain"));
  Param("bank[2].gain")->SetValue(1.0f);
  EXPECT_FLOAT_EQ(Param("t")->GetValue(), 1.0f);
  EXPECT_FLOAT_EQ(Param("u")->GetValue(), 1.0f);
  // Now the returned source is the smaller one, so the maximum falls back to the 0.25 that
  // bank[0].gain still holds.
  Param("bank[2].gain")->SetValue(0.125f);
  EXPECT_FLOAT_EQ(Param("u")->GetValue(), 0.25f);
}

// The first item's own link raises the count while that item is being built: the other items
// are built meanwhile, and every item, the first included, is complete.
TEST_F(CModelCollectionsTest, AnItemThatRaisesItsCollectionsCountWhileItIsBuiltIsCompleteAsAreTheOthers)
{
  // The default of 3 travels over the link into c.count and raises it from 1 to 3, within the
  // maximum of 4. The parameter m is written after that link, so it would be the one missing if
  // building item 0 were cut short.
  ASSERT_TRUE(Load("<COLLECTION id=\"c\" count=\"1\" max_count=\"4\">"
                   "<PARAM id=\"$item_id$.n\" default=\"3\" max=\"8\" persistent=\"true\"/>"
                   "<PARAM_LINK from=\"$item_id$.n\" to=\"c.count\"/>"
                   "<PARAM id=\"$item_id$.m\" max=\"8\" persistent=\"true\"/>"
                   "</COLLECTION>"
                   "<EXPOSED_OBJECTS object_ids=\"c.count\"/>"))
      << (log.GetCount() > 0 ? log.GetMessage(0).text.GetString() : "");
  ASSERT_EQ(Collection("c")->GetCount(), 3);
  for (int i = 0; i < 3; ++i)
    for (const char* name : {".n", ".m"})
    {
      const std::string id = "c[" + std::to_string(i) + "]" + name;
      EXPECT_TRUE(Has(id.c_str())) << id;
      // Being in the persistent dictionary shows that the lists of the item were applied as well,
      // not merely that its object was created.
      EXPECT_NE(model.GetPersistentObjects().Get(id.c_str()), nullptr) << id;
    }
}

TEST_F(CModelCollectionsTest, ACollectionWithoutContentStillTakesItsCountWithinBounds)
{
  struct Case
  {
    const char* count;
    int items;
  };
  // None of these gives a maximum, so the last case shows a built-in ceiling of 4096 items, and a
  // negative count is taken as 0.
  for (const Case& c : {Case{"4", 4}, Case{"-3", 0}, Case{"2000000000", 4096}})
  {
    SCOPED_TRACE(c.count);
    model.Clear();
    ASSERT_TRUE(Load(std::string("<COLLECTION id=\"empty\" count=\"") + c.count + "\"/>"));
    EXPECT_EQ(Collection("empty")->GetCount(), c.items);
  }
}

TEST_F(CModelCollectionsTest, ElementsWithoutTheirRequiredAttributesFail)
{
  struct Case
  {
    const char* element;
    const char* error;
  };
  // The two actions called "go" are also listed as exposed, which marks the identifier as used and
  // gets the action built, so that its function name and argument are examined. The function name
  // is matched with its case: "openurl" is unknown.
  const Case cases[] = {
      {"<COLLECTION count=\"2\"/>", "Cannot create collection, id field is empty."},
      {"<FOREACH id=\"f\"/>", "Cannot create \"foreach\" collection, collection_id field is empty."},
      {"<FUNCTION_INVOKE_ACTION function=\"OpenUrl\" arg_url=\"'https://a.example/'\"/>",
       "Cannot create action, id field is empty."},
      {"<FUNCTION_INVOKE_ACTION id=\"go\" function=\"openurl\" arg_url=\"'x'\"/><EXPOSED_OBJECTS object_ids=\"go\"/>",
       "openurl: unkown function"},
      {"<FUNCTION_INVOKE_ACTION id=\"go\" function=\"OpenUrl\"/><EXPOSED_OBJECTS object_ids=\"go\"/>",
       "Cannot create action, 'file_name' field is empty."},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.element);
    model.Clear();
    // Without this, an error left by an earlier case could satisfy the check below.
    log.Clear();
    EXPECT_FALSE(Load(c.element));
    EXPECT_TRUE(HasError(c.error));
  }
}

TEST_F(CModelCollectionsTest, ForEachPrePassBindsItsVariablesToItemPatterns)
{
  // Only objects whose identifiers the pre-pass recorded are built: the link names them
  // through the FOREACH's variables.
  ASSERT_TRUE(
      Load("<COLLECTION id=\"A\" count=\"2\"><PARAM id=\"$item_id$.x\"/></COLLECTION>"
           "<COLLECTION id=\"B\" count=\"3\"><PARAM id=\"$item_id$.y\"/><PARAM id=\"$item_id$.unused\"/></COLLECTION>"
           "<FOREACH id=\"F\" collection_id=\"A;B\" item_name=\"it\">"
           "<PARAM id=\"$it$.z\"/>"
           "<PARAM_LINK from=\"$A_it$.x\" to=\"$it$.z\"/>"
           "<PARAM_LINK from=\"$B_it$.y\" to=\"$it$.z\"/>"
           "</FOREACH>"));
  // A has two items and B three, and F takes two.
  EXPECT_EQ(Collection("F")->GetCount(), 2);
  EXPECT_TRUE(Has("A[1].x"));
  EXPECT_TRUE(Has("B[1].y"));
  EXPECT_TRUE(Has("B[2].y")); // the pattern B[*].y is used
  // Declaring a parameter does not count as using it. No link names this one and it is neither
  // persistent nor exposed, so it is not built.
  EXPECT_FALSE(Has("B[0].unused"));
  EXPECT_TRUE(Has("F[1].z"));
}

TEST_F(CModelCollectionsTest, AnActionOpensOnlyWebAddressesAndChecksEachRun)
{
  // Without inner quotes the argument is the identifier of a string object, not a literal. The
  // action reads that string on each run, so the test can change the text without loading again.
  ASSERT_TRUE(Load("<STRING id=\"site\" persistent=\"true\"/>"
                   "<FUNCTION_INVOKE_ACTION id=\"visit\" function=\"OpenUrl\" arg_url=\"site\"/>"
                   "<EXPOSED_OBJECTS object_ids=\"visit\"/>"));
  auto* action = GetAction("visit", model.GetObjects());
  ASSERT_NE(action, nullptr);
  auto* site = GetString("site", model.GetObjects());
  ASSERT_NE(site, nullptr);
  log.Clear();
  // The log is not cleared between texts, but each expected message starts with the refused text,
  // so an earlier refusal cannot stand in for a later one.
  for (const char* text : {"/bin/sh", "file:///etc/passwd", "javascript:alert(1)", "https://a.example/$(id)", "-x"})
  {
    SCOPED_TRACE(text);
    site->SetValue(text);
    action->Execute();
    EXPECT_TRUE(HasError(std::string(text) + ": refused, only http and https addresses are opened."));
  }
}

TEST(OpenUrlCommand, AcceptsOnlyPlainHttpAndHttpsAddresses)
{
  struct Case
  {
    const char* text;
    bool accepted;
  };
  // The scheme must be in lower case and be followed by a host, and a host that begins with a
  // hyphen is refused. Blanks, quotes, backticks and $(...) are refused even when the rest of the
  // address is well formed.
  const Case cases[] = {
      {"https://ostrel.example/wavelorn?x=1#top", true},
      {"http://ostrel.example/", true},
      {"https://", false},
      {"HTTPS://ostrel.example/", false},
      {"https://a b", false},
      {"https://a.example/\"x\"", false},
      {"https://a.example/$(id)", false},
      {"https://a.example/`id`", false},
      {"https://-oProxyCommand=x", false},
      {"ftp://a.example/", false},
      {"ostrel.example", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(COpenUrlFunctionWrapperCommand::IsWebAddress(c.text), c.accepted) << c.text;
}

} // namespace

