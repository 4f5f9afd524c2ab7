/*
 * Exercises the factory that turns a model file into objects, stage by stage. A pre-pass records
 * the identifiers that elements name, the parse queues links, counts and identifier lists, and a
 * linking pass runs those queues, applies the lists and enables the model. Some tests parse whole
 * files, while others fill the queues by hand or remove a handler so that a single stage can be
 * seen. Results are read from the model's dictionaries and from the log, so the wording and order
 * of messages are part of what is checked.
 */
#include "Zentu/SkinEngine/ModelFactory.h"

#include "Zentu/Core/RefreshTime.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Core::IMessageLog;
using SkinModelTesting::CTrackedParam;

// Wraps a lambda as a queued link, so that a test can record when it runs and choose whether it
// reports success.
class CLambdaCommand : public virtual Core::TIReturnCommand<bool>
{
public:
  explicit CLambdaCommand(std::function<bool()> body) : m_body(std::move(body)) {}
  bool Execute() override { return m_body(); }

private:
  std::function<bool()> m_body;
};

// The counterpart for collection counts, whose commands have no result and therefore cannot make
// the linking pass fail.
class CLambdaVoidCommand : public virtual Core::ICommand
{
public:
  explicit CLambdaVoidCommand(std::function<void()> body) : m_body(std::move(body)) {}
  void Execute() override { m_body(); }

private:
  std::function<void()> m_body;
};

// Starts at 50, which no test sets, so a rate that was never reached is easy to tell from one that
// was.
class CFixedRefreshTime : public virtual Core::IRefreshTime
{
public:
  void SetRefreshTime(int ms) override { m_ms = ms; }
  int GetRefreshTime() const override { return m_ms; }

private:
  int m_ms = 50;
};

class CModelFactoryTest : public SkinModelTesting::CModelFileTest
{
protected:
  // Puts a ready parameter into the model, so that the lists in a file can name an object that
  // none of its elements creates.
  void AddParam(const char* id) { model.AddParam(id, new CTrackedParam(&deaths), UseFlags::kRegister, 1); }
};

TEST_F(CModelFactoryTest, PrePassRecordsTheIdentifiersOthersName)
{
  // The raw string needs its own delimiter X: the formula shape(x) is followed by a quote, and
  // that pair of characters would end a plain raw string.
  const std::string path = Write("model.model", R"X(<MODEL>
  <PARAM_LINK from="a" to="b"/>
  <PARAM_MULTI_LINK from="m1;m2" to=";m3"/>
  <PARAM_CONNECTION id1="c1" id2="c2"/>
  <PARAM id="kept" persistent="true"/>
  <STRING id="shown" exposed="true"/>
  <PARAM id="lonely" persistent="false"/>
  <FUNCTION_INVOKE_ACTION function="OpenUrl" arg_url="url_text"/>
  <FUNCTION_INVOKE_ACTION function="OpenUrl" arg_url="'https://example.org'"/>
  <PARAM_ANIMATOR id="anim" param_id="driven"/>
  <CURVE_VALUE_PARAM id="cv" curve_id="curve" x_param_id="xp"/>
  <SURFACE_VALUE_PARAM surface_id="surf" x_param_id="sx" y_param_id="sy"/>
  <FORMULA_PARAM id="f" formula="gain*2 + offset" exposed="true"/>
  <FORMULA_CURVE id="fc" formula="x*shape(x)"/>
  <PERSISTENT_PARAMS param_ids="p1;p2" object_ids="o1"/>
  <EXPOSED_OBJECTS object_ids="e1"/>
</MODEL>)X");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  ASSERT_TRUE(factory.PreParseModelFile(path.c_str()));
  EXPECT_TRUE(factory.IsPreParsed());

  const ISkinModelExposure& used = model.GetExposure();
  // The empty identifier comes from to=";m3", whose first piece is empty and is recorded like any
  // other. From "gain*2 + offset" both names are taken, and from "x*shape(x)" only the function
  // name, as x is the curve's own variable. An element's own identifier is recorded only when it
  // is persistent or exposed, as with kept, shown and f.
  for (const char* id :
       {"a",  "b",    "m1", "m2", "",     "m3",     "c1", "c2",    "kept", "shown", "url_text", "driven", "curve",
        "xp", "surf", "sx", "sy", "gain", "offset", "f",  "shape", "p1",   "p2",    "o1",       "e1"})
    EXPECT_TRUE(used.IsUsed(id)) << id;
  // These are either declared without being persistent or exposed, or are no identifiers at all:
  // the address in inner quotes is a literal, unlike url_text above.
  for (const char* id : {"lonely", "anim", "cv", "fc", "'https://example.org'", "x"})
    EXPECT_FALSE(used.IsUsed(id)) << id;
  // The pre-pass creates nothing.
  EXPECT_EQ(0, dynamic_cast<CDynamicObjectsDictionary&>(model.GetObjects()).GetCount());
  EXPECT_TRUE(HasMessage(IMessageLog::kInfo, "Pre-Parsing the model..."));
}

TEST_F(CModelFactoryTest, PrePassFailsOnAFormulaThatDoesNotBuild)
{
  // The pre-pass has to build each formula to find the names in it, so a malformed one already
  // fails here, and the file does not count as pre-parsed.
  const std::string path = Write("bad.model", R"(<MODEL><FORMULA_PARAM id="f" formula="1 +* "/></MODEL>)");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  EXPECT_FALSE(factory.PreParseModelFile(path.c_str()));
  EXPECT_FALSE(factory.IsPreParsed());
}

TEST_F(CModelFactoryTest, ParseAppliesListsLinksAndEnablesTheModel)
{
  AddParam("gain");
  AddParam("mix");
  // The file mixes a known identifier, an unknown one and an unknown element. The last two lead to
  // a warning and an info message, and the parse still succeeds without errors.
  const std::string path = Write("model.model", R"(<MODEL id="main">
  <PERSISTENT_PARAMS param_ids="gain"/>
  <EXPOSED_OBJECTS object_ids="mix;nothing"/>
  <NO_SUCH_ELEMENT/>
</MODEL>)");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  EXPECT_FALSE(model.IsEnabled());
  ASSERT_TRUE(factory.ParseModelFile(path.c_str()));

  EXPECT_STREQ("main", model.GetId());
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("gain"));
  EXPECT_NE(nullptr, model.GetExposedObjects().Get("mix"));
  EXPECT_TRUE(model.IsEnabled());
  EXPECT_TRUE(HasMessage(IMessageLog::kWarning, "nothing: cannot expose object (already exposed or unknown object)."));
  EXPECT_TRUE(HasMessage(IMessageLog::kInfo, "Skipping 'NO_SUCH_ELEMENT': unknown tag"));
  EXPECT_EQ(0, log.GetCount(IMessageLog::kError));

  // No pre-pass was requested, so ParseModelFile runs one itself and both parsing stages appear.
  const std::vector<std::string> stages = {"Pre-Parsing the model...",
                                           "Parsing the model...",
                                           "Pre-Linking objects (managing dynamic collections)...",
                                           "Setting up collections count...",
                                           "Linking objects...",
                                           "Storing objects information...",
                                           "Cleaning..."};
  // Keeps only the stage messages, so that others, such as the one about the skipped element, do
  // not disturb the comparison of the order.
  std::vector<std::string> infos;
  for (const std::string& text : Messages(IMessageLog::kInfo))
    if (std::find(stages.begin(), stages.end(), text) != stages.end())
      infos.push_back(text);
  EXPECT_EQ(stages, infos);
}

TEST_F(CModelFactoryTest, PersistentListPrefersParamIdsAndEmptyListsDoNothing)
{
  // When an element has both attributes, param_ids wins and "c" is dropped; object_ids is read
  // only in its absence, which is how "d" gets in. The exposed list has no such alternative, so
  // "e" is ignored.
  const std::string path = Write("model.model", R"(<MODEL>
  <PERSISTENT_OBJECTS param_ids="a;b" object_ids="c"/>
  <PERSISTENT_PARAMS object_ids="d"/>
  <EXPOSED_OBJECTS object_ids=""/>
  <EXPOSED_OBJECTS param_ids="e"/>
</MODEL>)");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  // The file is parsed without ParseModelFile, so the test installs the factory's handlers itself.
  parser.ClearElementHandlers();
  factory.RegisterParseHandlers();
  // No linking pass: the lists stay queued for inspection.
  parser.RemoveEndElementHandler("MODEL");
  ASSERT_TRUE(parser.ParseFile(path.c_str()));
  EXPECT_STREQ("a;b;d", factory.GetPersistentIdentifiers());
  EXPECT_STREQ("", factory.GetExposedIdentifiers());
}

TEST_F(CModelFactoryTest, LinkingRunsCollectionLinksThenCountsThenObjectLinks)
{
  AddParam("p");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  std::vector<std::string> order;
  // The vector is captured by reference so that all commands write to one list, while the inner
  // lambda copies the name and result because it runs after this call has returned.
  auto link = [&order](const char* name, bool result) {
    return std::make_unique<CLambdaCommand>([&order, name, result] {
      order.emplace_back(name);
      return result;
    });
  };
  // The queues are filled in the reverse of the order in which their stages run, so the recorded
  // order can only come from the linking pass. The failing link is queued first to show that the
  // next one still runs.
  factory.GetObjectLinks().push_back(link("object1", false));
  factory.GetObjectLinks().push_back(link("object2", true));
  factory.GetCollectionCounts().push_back(
      std::make_unique<CLambdaVoidCommand>([&order] { order.emplace_back("count"); }));
  factory.GetCollectionLinks().push_back(link("collection", true));
  // Queued twice on purpose: the first entry makes the object persistent, and the second finds it
  // already so and draws the single warning expected below.
  factory.AddPersistentIdentifier("p");
  factory.AddPersistentIdentifier("p");

  EXPECT_FALSE(factory.LinkObjects());
  EXPECT_EQ((std::vector<std::string>{"collection", "count", "object1", "object2"}), order);
  // The failure stops neither the later commands nor persistence.
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("p"));
  EXPECT_EQ(1u, Messages(IMessageLog::kWarning).size());
  EXPECT_TRUE(
      HasMessage(IMessageLog::kWarning, "p: cannot make object persistent (already persistent or unknown object)."));
  // The pass empties its queues even after a failure, so running it again does not repeat old
  // links or lists.
  EXPECT_TRUE(factory.GetObjectLinks().empty());
  EXPECT_STREQ("", factory.GetPersistentIdentifiers());
  EXPECT_TRUE(model.IsEnabled());

  // Nothing queued: the stages are logged again and the pass succeeds.
  order.clear();
  log.Clear();
  EXPECT_TRUE(factory.LinkObjects());
  EXPECT_TRUE(order.empty());
  EXPECT_EQ((std::vector<std::string>{"Pre-Linking objects (managing dynamic collections)...",
                                      "Setting up collections count...", "Linking objects...",
                                      "Storing objects information...", "Cleaning..."}),
            Messages(IMessageLog::kInfo));
}

TEST_F(CModelFactoryTest, EmptyPiecesOfAListDrawTheWarning)
{
  AddParam("a");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  // A separator ends a piece and a trailing one opens no further piece. So ";a;" gives an empty
  // piece and "a", and "a;;" gives "a" and an empty piece: one warning from each list.
  factory.AddPersistentIdentifiers(";a;");
  factory.AddExposedIdentifiers("a;;");
  EXPECT_TRUE(factory.LinkObjects());
  EXPECT_TRUE(
      HasMessage(IMessageLog::kWarning, ": cannot make object persistent (already persistent or unknown object)."));
  EXPECT_EQ(2, log.GetCount(IMessageLog::kWarning)); // one empty piece each
  EXPECT_NE(nullptr, model.GetExposedObjects().Get("a"));
}

TEST_F(CModelFactoryTest, AliveIsPublishedWhenUsedAndTurnsOneAfterLinking)
{
  model.GetExposure().AddUsedId("alive");
  const std::string path = Write("model.model", R"(<MODEL><PERSISTENT_PARAMS param_ids="gain"/></MODEL>)");
  // Three values tell the outcomes apart: -1 means the probe never ran, -2 that it ran but found
  // no parameter, and 0 that the parameter was there before linking.
  float seen = -1.0f;
  CSkinModelFactory factory(nullptr, &log, parser, model);
  // The order matters: clearing removes whatever handlers are registered, so the directives, the
  // factory's handlers and the probe have to be added afterwards.
  parser.ClearElementHandlers();
  parser.RegisterDirectives();
  factory.RegisterParseHandlers();
  // Looks at "alive" while the section is parsed, before the linking pass.
  struct CProbe
  {
    CSkinModel* model;
    float* seen;
    bool Begin(const Containers::IConstNamedAttributes&)
    {
      IConstCaptureParam* alive = GetConstParam("alive", model->GetObjects());
      *seen = alive != nullptr ? alive->GetValue() : -2.0f;
      return true;
    }
  } probe{&model, &seen};
  parser.AddBeginHandler("PERSISTENT_PARAMS", &probe, &CProbe::Begin);
  // Reaching the end of the MODEL element starts the linking pass, so by the time this returns the
  // parameter has changed from 0 to 1.
  ASSERT_TRUE(parser.ParseFile(path.c_str()));
  EXPECT_EQ(0.0f, seen);
  IConstCaptureParam* alive = GetConstParam("alive", model.GetObjects());
  ASSERT_NE(nullptr, alive);
  EXPECT_EQ(1.0f, alive->GetValue());
}

TEST_F(CModelFactoryTest, AliveIsNotPublishedForAnItemModel)
{
  CSkinModel parent(nullptr, nullptr, &log);
  // Marked as used in both models, so that the missing parameter can only be due to the factory
  // having a parent.
  parent.GetExposure().AddUsedId("alive");
  model.GetExposure().AddUsedId("alive");
  CSkinModelFactory factory(&parent, &log, parser, model);
  Containers::CNamedAttributes none;
  EXPECT_TRUE(factory.OnModelElement(none));
  EXPECT_EQ(nullptr, model.GetObjects().Get("alive"));
  parent.Clear();
}

TEST_F(CModelFactoryTest, ModelElementSetsRefreshTimesOfObjectsAlreadyThere)
{
  CFixedRefreshTime ownRate, sharedRate, keptRate;
  // The object keeps a pointer to a rate that is local to the test, which is why the dictionary is
  // emptied before the test ends.
  auto addTimed = [this](const char* id, CFixedRefreshTime& rate) {
    auto* object = new CInterfaceObject;
    object->AddRefreshTime(&rate);
    model.GetObjects().Add(id, object, 1);
  };
  addTimed("own", ownRate);
  addTimed("shared", sharedRate);
  CSkinModelFactory factory(nullptr, &log, parser, model);

  Containers::CNamedAttributes attributes;
  // The general time goes to every object present, and an attribute made of an identifier and
  // "_refresh_time" overrides it for that object. So "own" gets 7, while the -1 for "shared" is
  // not applied and leaves the general 20.
  attributes.SetValue("refresh_time_ms", "20");
  attributes.SetValue("own_refresh_time", "7");
  attributes.SetValue("shared_refresh_time", "-1");
  EXPECT_TRUE(factory.OnModelElement(attributes));
  EXPECT_EQ(7, ownRate.GetRefreshTime());
  EXPECT_EQ(20, sharedRate.GetRefreshTime());

  // A general time that is not a number leaves the rates as they were, and without an id attribute
  // the model's identifier is empty.
  Containers::CNamedAttributes notANumber;
  notANumber.SetValue("refresh_time_ms", "soon");
  EXPECT_TRUE(factory.OnModelElement(notANumber));
  EXPECT_EQ(20, sharedRate.GetRefreshTime());
  EXPECT_STREQ("", model.GetId());
  (void)keptRate;
  // Takes the objects out while the rates they point to are still in scope.
  model.GetObjects().RemoveAll();
}

TEST_F(CModelFactoryTest, ItemModelPublishesItsObjectsInTheParent)
{
  CSkinModel parent(nullptr, nullptr, &log);
  // The parent and the item model each hold their own object under "taken", which sets up the
  // clash; "item[0].gain" exists only in the item.
  parent.AddParam("taken", new CTrackedParam(&deaths), UseFlags::kRegister, 1);
  AddParam("item[0].gain");
  AddParam("taken");
  CSkinModelFactory factory(&parent, &log, parser, model);
  // A factory with a parent searches and records uses in the parent, so that item content can name
  // objects of the surrounding model.
  EXPECT_EQ(&parent.GetObjects(), &factory.GetLookup());
  EXPECT_EQ(&parent.GetExposure(), &factory.GetExposure());
  factory.AddPersistentIdentifier("item[0].gain");

  EXPECT_FALSE(factory.LinkObjects()); // "taken" exists in the parent
  // Both dictionaries hold the same object, not a copy. The clash over "taken" did not stop this
  // one from being published or made persistent in both models.
  EXPECT_EQ(model.GetObjects().Get("item[0].gain"), parent.GetObjects().Get("item[0].gain"));
  EXPECT_NE(nullptr, parent.GetPersistentObjects().Get("item[0].gain"));
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("item[0].gain"));

  // Linking again clashes only where another object holds the identifier.
  log.Clear();
  // The item's own "item[0].gain" is already in the parent now and is not taken for a clash. Only
  // "taken", held there by a different object, is reported again.
  EXPECT_FALSE(factory.LinkObjects());
  ASSERT_EQ(1, log.GetCount(IMessageLog::kError));
  EXPECT_NE(std::string::npos, Messages(IMessageLog::kError)[0].find("taken"));
  parent.Clear();
}

TEST_F(CModelFactoryTest, ParsedFlagBuildsEveryObjectAndVariablesReachTheFile)
{
  AddParam("gain");
  const std::string path = Write("model.model", R"(<MODEL><PERSISTENT_PARAMS param_ids="$target$"/></MODEL>)");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  // Set on the factory before either pass, so that $target$ is replaced in the pre-pass as well as
  // in the parse.
  factory.GetVariables().SetValue("target", "gain");
  ASSERT_TRUE(factory.PreParseModelFile(path.c_str()));
  EXPECT_TRUE(model.GetExposure().IsUsed("gain"));
  ASSERT_TRUE(factory.ParseModelFile(path.c_str()));
  // After a caller's pre-pass everything counts as used.
  EXPECT_TRUE(model.GetExposure().IsUsed("anything"));
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("gain"));
  // The parse uses up the flag, so an earlier pre-pass covers one parse only.
  EXPECT_FALSE(factory.IsPreParsed());
}

TEST_F(CModelFactoryTest, IncludedModelFilesResolveAgainstTheRootFile)
{
  AddParam("gain");
  // The included file holds a bare element without a MODEL root, as its content is read in place
  // of the INCLUDE element.
  Write("parts/lists.model", R"(<PERSISTENT_PARAMS param_ids="gain"/>)");
  const std::string path = Write("model.model", R"(<MODEL><INCLUDE file="parts/lists.model"/></MODEL>)");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  ASSERT_TRUE(factory.ParseModelFile(path.c_str()));
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("gain"));
}

TEST_F(CModelFactoryTest, BadFilesFailWithAFatalError)
{
  struct CCase
  {
    const char* name;
    const char* content; // null: the file is not written
  };
  // Three different ways to fail: the file is absent, its tags do not match, or it is well formed
  // but has the wrong root element.
  const CCase cases[] = {
      {"missing.model", nullptr},
      {"broken.model", "<MODEL><PERSISTENT_PARAMS param_ids=\"a\"></MODEL>"},
      {"skin.model", "<SKIN/>"},
  };
  for (const CCase& c : cases)
  {
    log.Clear();
    const std::string path = c.content != nullptr ? Write(c.name, c.content) : folder.Join(c.name);
    // Each case gets a model of its own, so the check that it stays disabled is not affected by
    // earlier cases. The parser is shared and must cope with the next file after a failure.
    CSkinModel fresh(nullptr, nullptr, &log);
    CSkinModelFactory factory(nullptr, &log, parser, fresh);
    EXPECT_FALSE(factory.ParseModelFile(path.c_str())) << c.name;
    EXPECT_TRUE(HasMessage(IMessageLog::kError, "Fatal error: model parsing failed")) << c.name;
    EXPECT_GE(log.GetCount(IMessageLog::kError), 2) << c.name << ": the reader's own error comes first";
    EXPECT_FALSE(fresh.IsEnabled()) << c.name;
    // The case with the wrong root is left out, because its first error is not required to name
    // the file.
    if (c.content == nullptr || std::string(c.name) == "broken.model")
    {
      // The reader's error names the file (and the line where it has one).
      EXPECT_NE(std::string::npos, Messages(IMessageLog::kError)[0].find(c.name)) << Messages(IMessageLog::kError)[0];
    }
  }
}

TEST_F(CModelFactoryTest, ElementMessagesNameTheFileAndLine)
{
  const std::string path = Write("model.model", "<MODEL>\n\n<PROBE/>\n</MODEL>");
  CSkinModelFactory factory(nullptr, &log, parser, model);
  struct CProbe
  {
    CSkinModelFactory* factory;
    bool Begin(const Containers::IConstNamedAttributes&)
    {
      factory->LogAtElement(IMessageLog::kError, "Cannot create param, id field is empty.");
      // Returning false from a begin handler makes the whole parse fail.
      return false;
    }
  } probe{&factory};
  parser.ClearElementHandlers();
  factory.RegisterParseHandlers();
  parser.AddBeginHandler("PROBE", &probe, &CProbe::Begin);
  EXPECT_FALSE(parser.ParseFile(path.c_str()));
  const std::vector<std::string> errors = Messages(IMessageLog::kError);
  ASSERT_FALSE(errors.empty());
  // The message has to come first, with the location added after it in brackets.
  EXPECT_EQ(0u, errors[0].find("Cannot create param, id field is empty. ("));
  EXPECT_NE(std::string::npos, errors[0].find("model.model, line 3)")) << errors[0];
  // No element is being handled any more, and the message must still reach the log.
  factory.LogAtElement(IMessageLog::kInfo, "outside");
  EXPECT_TRUE(HasMessage(IMessageLog::kInfo, "outside"));
}

} // namespace
