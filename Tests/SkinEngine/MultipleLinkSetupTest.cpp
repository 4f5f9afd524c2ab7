// Multiple links set up from their elements: identifier lists become connections resolved in the
// linking pass (sources before targets, unresolved ones logged), the trigger condition and the
// enabled state decide when the targets are written, and the model's teardown disconnects.

#include "Zentu/SkinEngine/MultipleLinkSetup.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/DataModel/Objects/MultipleCaptureCurveLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureParamLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureStringLink.h"
#include "Zentu/DataModel/Objects/ParamMuxFunctions.h"
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/FormulaObjectBindings.h"
#include "Zentu/SkinEngine/ParametrizedFormulaBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
namespace O = Zentu::DataModel::Objects;

using CParamLink = O::CMultipleCaptureParamLink;
using CSourceCommand = TMultipleLinkEndCommand<CParamLink, IConstCaptureParam>;
using CTargetCommand = TMultipleLinkEndCommand<CParamLink, ICaptureParam>;

// Lets a test write an element's attributes inline as name and value pairs.
Containers::CNamedAttributes Attributes(std::initializer_list<std::pair<const char*, const char*>> values)
{
  Containers::CNamedAttributes attributes;
  for (const auto& value : values)
    attributes.SetValue(value.first, value.second);
  return attributes;
}

TEST(IdentifierListTest, SplitsInWrittenOrderWithoutTrimming)
{
  struct CCase
  {
    const char* list;
    std::vector<std::string> pieces;
  };
  // A separator closes a piece, and nothing is added for an empty remainder at the end. So "a;"
  // gives one piece and ";" one empty piece, while ";a" gives an empty piece and then "a". Spaces
  // belong to the identifiers.
  const CCase cases[] = {
      {nullptr, {}},     {"", {}},      {"a", {"a"}}, {"a;b;c", {"a", "b", "c"}}, {"a;;b", {"a", "", "b"}},
      {";a", {"", "a"}}, {"a;", {"a"}}, {";", {""}},  {" a ; b", {" a ", " b"}},
  };
  for (const CCase& c : cases)
    EXPECT_EQ(SplitIdentifierList(c.list), c.pieces) << (c.list != nullptr ? c.list : "(null)");

  // Only the semicolon separates, so "b c" is recorded as one identifier and "b" alone is not.
  CSkinModelExposure exposure;
  RecordIdentifierListUsedIds("a;;b c", exposure);
  EXPECT_TRUE(exposure.IsUsedId("a"));
  EXPECT_TRUE(exposure.IsUsedId("b c"));
  EXPECT_FALSE(exposure.IsUsedId("b"));
}

// Follows the steps of loading a skin. The Add helpers register objects, SetUp queues connection
// commands, and RunCommandList resolves them and lets the links compute. Until the commands run, a
// link has no ends and writes nothing.
class MultipleLinkSetupTest : public ::testing::Test
{
protected:
  MultipleLinkSetupTest() : model(nullptr, nullptr, &log) {}
  // Queued commands go first, then the links are disconnected while their sources and targets
  // still exist, and only then are the objects released.
  ~MultipleLinkSetupTest() override
  {
    ClearCommandList(commands);
    model.DisconnectAll();
    model.Clear();
  }

  O::CCaptureParam& AddParam(const char* id, float value)
  {
    auto* param = new O::CCaptureParam();
    // The range is set before the value, so that the value is judged against 0 to 1. The returned
    // reference can be used until the destructor clears the model.
    param->GetInfo().SetMin(0.0f);
    param->GetInfo().SetMax(1.0f);
    param->SetValue(value);
    model.AddParam(id, param, UseFlags::kRegister, 1);
    return *param;
  }

  O::CCaptureString& AddString(const char* id, const char* text)
  {
    auto* string = new O::CCaptureString();
    string->SetValue(text);
    model.AddString(id, string, UseFlags::kRegister, 1);
    return *string;
  }

  O::CCaptureCurve& AddCurve(const char* id, const char* formula)
  {
    auto* curve = new O::CCaptureCurve();
    // The built function is deleted when this method returns, so the curve has to keep a copy of
    // its own.
    std::unique_ptr<Math::IFunction> function(BuildFunctionFromFormula(formula, "x"));
    curve->SetValue(*function);
    model.AddCurve(id, curve, UseFlags::kRegister, 1);
    return *curve;
  }

  // What the element handler does: hand the link to the model, then set it up.
  template <class Link>
  Link& SetUp(const Containers::CNamedAttributes& attributes, bool expected = true)
  {
    // The link goes to the model before it is set up, so it has an owner even when setup fails, as
    // some tests expect. The model later reaches it through DisconnectAll.
    auto* link = new Link();
    PrepareLink(*link);
    model.AddPausable(link, 1);
    EXPECT_EQ(SetUpMultipleLink(model, commands, &log, attributes, *link), expected);
    return *link;
  }

  // The element handler picks the mux function; the skin's default is the mean.
  static void PrepareLink(CParamLink& link) { link.SetMuxFunction(O::ParamMux::Find("mean")); }
  // Does nothing for links that need no mux function. A class derived from CParamLink also lands
  // here, because the template matches its type exactly while the overload above would need a
  // conversion to the base class.
  template <class Link>
  static void PrepareLink(Link&)
  {
  }

  // Keeps only the errors, in the order they were logged, so messages of other types cannot upset
  // the comparisons.
  std::vector<std::string> Errors() const
  {
    std::vector<std::string> errors;
    for (int i = 0; i < log.GetCount(); ++i)
      if (log.GetMessage(i).type == Core::IMessageLog::kError)
        errors.emplace_back(log.GetMessage(i).text.GetString());
    return errors;
  }

  // Declared before the model, which holds a pointer to it, so that the log is destroyed last.
  CoreUtilities::CMemMessageLog log;
  CSkinModel model;
  CConnectCommandList commands;
};

TEST_F(MultipleLinkSetupTest, QueuesSourcesThenTargetsAndCombinesAtLinking)
{
  AddParam("a", 0.1f);
  AddParam("b", 0.2f);
  AddParam("c", 0.6f);
  O::CCaptureParam& d = AddParam("d", 0.0f);
  O::CCaptureParam& e = AddParam("e", 1.0f);
  CParamLink& link = SetUp<CParamLink>(Attributes({{"from", "a;b;c"}, {"to", "d;e"}}));

  ASSERT_EQ(commands.size(), 5u);
  std::vector<std::string> ids;
  int index = 0;
  for (const auto& command : commands)
  {
    // The first three commands must be sources and the rest targets. The casts tell them apart by
    // the interface they resolve: read-only for sources, writable for targets.
    const bool source = index++ < 3;
    if (source)
    {
      auto* typed = dynamic_cast<CSourceCommand*>(command.get());
      ASSERT_NE(typed, nullptr);
      ids.emplace_back(typed->GetId());
    }
    else
    {
      auto* typed = dynamic_cast<CTargetCommand*>(command.get());
      ASSERT_NE(typed, nullptr);
      ids.emplace_back(typed->GetId());
    }
  }
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

  // Both targets receive the mean (0.1 + 0.2 + 0.6) / 3 = 0.3, whatever value they held before.
  EXPECT_TRUE(RunCommandList(commands));
  EXPECT_EQ(link.GetSourceCount(), 3);
  EXPECT_EQ(link.GetTargetCount(), 2);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.3f);
  EXPECT_FLOAT_EQ(e.GetValue(), 0.3f);
  EXPECT_TRUE(Errors().empty());

  model.DisconnectAll();
  EXPECT_EQ(link.GetSourceCount(), 0);
  EXPECT_EQ(link.GetTargetCount(), 0);
}

TEST_F(MultipleLinkSetupTest, UnresolvedIdentifiersAreLoggedAndTheLinkWorksWithTheRest)
{
  O::CCaptureParam& a = AddParam("a", 0.2f);
  AddParam("b", 0.4f);
  O::CCaptureParam& d = AddParam("d", 0.0f);
  AddString("s", "text");
  CParamLink& link = SetUp<CParamLink>(Attributes({{"from", "a;;b;s"}, {"to", "d;nowhere;s"}}));
  // Each written piece queues a command, even the empty one: four for "a;;b;s" and three for
  // "d;nowhere;s". Identifiers are not looked up until the commands run.
  EXPECT_EQ(commands.size(), 7u);
  EXPECT_FALSE(RunCommandList(commands));
  // The empty identifier gives a message that starts with the colon. "s" is reported twice, once
  // for each role, because a string can be neither a source nor a target here.
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          ": Unknown identifier (object does not exist).",
                          "s: Unknown read only parameter identifier (wrong object type).",
                          "nowhere: Unknown identifier (object does not exist).",
                          "s: Unknown parameter identifier (wrong object type).",
                      }));
  // The mean counts only the sources that were found: (0.2 + 0.4) / 2 = 0.3, and after the change
  // (0.6 + 0.4) / 2 = 0.5.
  EXPECT_EQ(link.GetSourceCount(), 2);
  EXPECT_EQ(link.GetTargetCount(), 1);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.3f);
  a.SetValue(0.6f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.5f);
}

TEST_F(MultipleLinkSetupTest, TriggerOnModifyLeavesTargetsUntilASourceChanges)
{
  O::CCaptureParam& a = AddParam("a", 0.2f);
  AddParam("b", 0.4f);
  O::CCaptureParam& d = AddParam("d", 0.9f);
  CParamLink& link = SetUp<CParamLink>(Attributes({{"from", "a;b"}, {"to", "d"}, {"trigger_condition", "modify"}}));
  EXPECT_TRUE(link.IsTriggerOnModify());
  EXPECT_TRUE(RunCommandList(commands));
  // Linking alone leaves d at 0.9. The first change of a source then writes the mean of all
  // sources, (0 + 0.4) / 2 = 0.2.
  EXPECT_FLOAT_EQ(d.GetValue(), 0.9f);
  a.SetValue(0.0f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.2f);

  // Only the exact word counts.
  CParamLink& other = SetUp<CParamLink>(Attributes({{"from", "a"}, {"to", "d"}, {"trigger_condition", "Modify"}}));
  EXPECT_TRUE(RunCommandList(commands));
  EXPECT_FALSE(other.IsTriggerOnModify());
}

// Counts the link's computations.
class CCountingParamLink : public CParamLink
{
public:
  // SetUp does not choose a mux function for this derived type, so the constructor has to do it.
  CCountingParamLink() { SetMuxFunction(O::ParamMux::Find("mean")); }
  // Counts the call and passes it on, so the link still writes its targets.
  void Update(SourceType* source) override
  {
    ++updates;
    CParamLink::Update(source);
  }
  int updates = 0;
};

TEST_F(MultipleLinkSetupTest, LinkingManyEndsComputesOnceNotOncePerEnd)
{
  std::string from;
  for (int i = 0; i < 2000; ++i)
  {
    const std::string id = "s" + std::to_string(i);
    AddParam(id.c_str(), i % 2 == 0 ? 0.25f : 0.75f);
    // The list ends with a separator, which adds no empty piece, so exactly 2000 sources are
    // expected.
    from += id + ";";
  }
  O::CCaptureParam& d = AddParam("d", 0.0f);
  O::CCaptureParam& e = AddParam("e", 0.0f);
  CCountingParamLink& link = SetUp<CCountingParamLink>(Attributes({{"from", from.c_str()}, {"to", "d;e"}}));
  EXPECT_EQ(link.updates, 0);
  EXPECT_TRUE(RunCommandList(commands));
  EXPECT_EQ(link.GetSourceCount(), 2000);
  // Computing after each connected end would repeat the work about two thousand times, each time
  // over a growing list of sources.
  EXPECT_EQ(link.updates, 1);
  // Rules out that the single computation comes from the "modify" trigger, under which linking
  // would not compute at all.
  EXPECT_FALSE(link.IsTriggerOnModify());
  EXPECT_FLOAT_EQ(d.GetValue(), 0.5f);
  EXPECT_FLOAT_EQ(e.GetValue(), 0.5f);
}

TEST_F(MultipleLinkSetupTest, ATargetThatIsAlsoASourceIsNotWrittenByItsOwnChange)
{
  O::CCaptureParam& a = AddParam("a", 0.2f);
  AddParam("b", 0.4f);
  O::CCaptureParam& d = AddParam("d", 0.0f);
  // "a" is both source and target. Linking writes (0.2 + 0.4) / 2 = 0.3 to it; had that write
  // started another computation, the result would have moved on to 0.35.
  SetUp<CParamLink>(Attributes({{"from", "a;b"}, {"to", "a;d"}}));
  EXPECT_TRUE(RunCommandList(commands));
  // The link computes once, when every end is linked: the mean of the sources as they were.
  EXPECT_FLOAT_EQ(a.GetValue(), 0.3f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.3f);

  // The new mean (0.8 + 0.4) / 2 = 0.6 goes to d only. Writing it to a as well would overwrite the
  // value just set.
  a.SetValue(0.8f);
  EXPECT_FLOAT_EQ(a.GetValue(), 0.8f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.6f);
}

TEST_F(MultipleLinkSetupTest, ADisabledLinkComputesNothing)
{
  O::CCaptureParam& a = AddParam("a", 0.2f);
  O::CCaptureParam& d = AddParam("d", 0.9f);
  CParamLink& link = SetUp<CParamLink>(Attributes({{"from", "a"}, {"to", "d"}, {"enabled", "false"}}));
  // The ends of a disabled link are still resolved without errors. Neither the linking nor the
  // later change of a may write d.
  EXPECT_TRUE(RunCommandList(commands));
  EXPECT_FALSE(link.IsEnabled());
  a.SetValue(0.5f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.9f);

  // Anything but the exact "false" enables.
  EXPECT_TRUE(SetUp<CParamLink>(Attributes({{"from", "a"}, {"to", "d"}, {"enabled", "False"}})).IsEnabled());
}

TEST_F(MultipleLinkSetupTest, MissingEndsAreLoggedQueueNothingAndStillApplyTheEnabledState)
{
  struct CCase
  {
    Containers::CNamedAttributes attributes;
    const char* error;
  };
  // An empty attribute counts as missing. When both ends are absent only "to" is reported, as the
  // last case shows. The message starts with the id, or with the bare colon when there is none.
  const CCase cases[] = {
      {Attributes({{"id", "mix"}, {"from", "a"}}), "mix: invalid link, missing to attribute."},
      {Attributes({{"to", "a"}}), ": invalid link, missing from attribute."},
      {Attributes({{"from", ""}, {"to", "a"}}), ": invalid link, missing from attribute."},
      {Attributes({{"enabled", "false"}}), ": invalid link, missing to attribute."},
  };
  for (const CCase& c : cases)
  {
    log.Clear();
    CParamLink& link = SetUp<CParamLink>(c.attributes, false);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
    const char* enabled = c.attributes.GetValue("enabled");
    // The only case that has this attribute sets it to "false", so its mere absence means that the
    // link must be enabled.
    EXPECT_EQ(link.IsEnabled(), enabled == nullptr);
  }
}

TEST_F(MultipleLinkSetupTest, PublishesTheEnabledStateUnderANonEmptyIdWhenUsed)
{
  // The names have to be marked as used before SetUp runs, because the state is published only
  // when something uses it. ".enabled" is marked too, so its absence can only come from the empty
  // id.
  model.GetExposure().AddUsedId("mix.enabled");
  model.GetExposure().AddUsedId(".enabled");
  O::CCaptureParam& a = AddParam("a", 0.2f);
  O::CCaptureParam& d = AddParam("d", 0.0f);
  CParamLink& link = SetUp<CParamLink>(Attributes({{"id", "mix"}, {"from", "a"}, {"to", "d"}}));
  SetUp<CParamLink>(Attributes({{"id", ""}, {"from", "a"}, {"to", "d"}}));
  EXPECT_EQ(GetConstParam(".enabled", model.GetObjects()), nullptr);
  ICaptureParam* enabled = GetParam("mix.enabled", model.GetObjects());
  ASSERT_NE(enabled, nullptr);
  EXPECT_EQ(enabled->GetValue(), 1.0f);
  EXPECT_TRUE(RunCommandList(commands));

  // The published parameter works in both directions: it reads 1 while the link is enabled, and
  // setting it to 0 disables the link.
  enabled->SetValue(0.0f);
  EXPECT_FALSE(link.IsEnabled());
  model.DisconnectAll(); // the second link must not keep writing d either
  a.SetValue(0.7f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.2f);
}

TEST_F(MultipleLinkSetupTest, CurveAndStringLinksResolveTheirOwnKinds)
{
  O::CCaptureCurve& square = AddCurve("square", "x * x");
  AddCurve("line", "2 * x");
  O::CCaptureCurve& sum = AddCurve("sum", "0");
  SetUp<O::CMultipleCaptureCurveLink>(Attributes({{"from", "square;line"}, {"to", "sum"}}));
  AddString("first", "left");
  AddString("empty", "");
  AddString("last", "right");
  O::CCaptureString& joined = AddString("joined", "");
  SetUp<O::CMultipleCaptureStringLink>(Attributes({{"from", "first;empty;last;square"}, {"to", "joined"}}));
  // Runs the commands of both links together. The curve named in the string link is logged and
  // makes the result false, yet both links work with the ends that were resolved.
  EXPECT_FALSE(RunCommandList(commands));
  EXPECT_EQ(Errors(), std::vector<std::string>{"square: Unknown read only string identifier (wrong object type)."});

  // The curves are added: 3 * 3 + 2 * 3 = 15. After "square" is replaced by the cube, 2 * 2 * 2 +
  // 2 * 2 = 12, so the sum follows a source that changes later.
  EXPECT_FLOAT_EQ(sum.GetValue().Evaluate(3.0f), 15.0f);
  std::unique_ptr<Math::IFunction> cube(BuildFunctionFromFormula("x * x * x", "x"));
  square.SetValue(*cube);
  EXPECT_FLOAT_EQ(sum.GetValue().Evaluate(2.0f), 12.0f);
  EXPECT_STREQ(joined.GetValue(), "leftright"); // no separator set
}

// A formula parameter is read-only: a source of a link, never a target.
TEST_F(MultipleLinkSetupTest, FormulaParametersAreSourcesButNotTargets)
{
  O::CCaptureParam& a = AddParam("a", 0.2f);
  O::CCaptureParam& d = AddParam("d", 0.0f);
  auto* twice = new O::CParametrizedCaptureParam(BuildParametrizedConstant("a * 2"));
  model.AddConstParam("twice", static_cast<IConstParamWrapper*>(twice), UseFlags::kRegister, 1);
  // The formula's bindings are queued ahead of the link's commands, so "a * 2" already sees a when
  // the link computes: 0.2 * 2 = 0.4.
  QueueFormulaBindings(*twice, model.GetObjects(), commands);
  SetUp<CParamLink>(Attributes({{"from", "twice"}, {"to", "d;twice"}}));
  EXPECT_FALSE(RunCommandList(commands));
  EXPECT_EQ(Errors(), std::vector<std::string>{"twice: Unknown parameter identifier (wrong object type)."});
  EXPECT_FLOAT_EQ(d.GetValue(), 0.4f);
  // The change passes through two stages, from a to the formula and from the formula through the
  // link to d: 0.3 * 2 = 0.6.
  a.SetValue(0.3f);
  EXPECT_FLOAT_EQ(d.GetValue(), 0.6f);
}

} // namespace
