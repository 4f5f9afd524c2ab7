/*
 * Loads small model texts holding link elements and checks what arrives at a target when its
 * source changes. The fixture puts params, strings and curves into the model before the text is
 * parsed, so the ids in the XML can resolve; a test then sets a source and reads the target. Model
 * and log come from the shared base fixture, so a test that loads several times clears the model
 * itself. Ids of link properties that should become objects are registered with the exposure
 * before loading. The last test calls ReadConnectionEnds directly and needs no model.
 */
#include "Zentu/SkinEngine/ModelLinkElements.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/SkinEngine/FormulaBuilder.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinModelExposure.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Core::IMessageLog;
namespace O = Zentu::DataModel::Objects;

class CModelLinkElementsTest : public SkinModelTesting::CModelFileTest
{
protected:
  // The object goes to the model as a raw pointer and is not deleted here, so the returned
  // reference is meant for use while the model still holds it. The range is set before the value,
  // so the value meets its final bounds.
  O::CCaptureParam& AddParam(const char* id, float min, float max, float value)
  {
    auto* param = new O::CCaptureParam();
    param->GetInfo().SetMin(min);
    param->GetInfo().SetMax(max);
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

  // The formula has to parse and be written in x. The parsed function is destroyed on return while
  // the curve is evaluated later, so the curve must not depend on that function object after
  // SetValue.
  O::CCaptureCurve& AddCurve(const char* id, const char* formula)
  {
    auto* curve = new O::CCaptureCurve();
    std::unique_ptr<Math::IFunction> function(BuildFunctionFromFormula(formula, "x"));
    curve->SetValue(*function);
    model.AddCurve(id, curve, UseFlags::kRegister, 1);
    return *curve;
  }

  // Adds the MODEL root element, so the body may hold several sibling elements.
  bool Load(const std::string& body) { return ParseModelText("links.model", "<MODEL>" + body + "</MODEL>"); }

  ICaptureParam* Find(const char* id) { return GetParam(id, model.GetObjects()); }
};

// The attributes are pasted into a PARAM_LINK that already has from and to; the expected value is
// in the target's own range, 0..10.
struct SParamLinkCase
{
  const char* attributes;
  float sourceValue;
  float expected;
};

// Without normalized the raw value passes, so 0.3 stays 0.3, and reverse mirrors it in the target
// range: 10 - 0.3 = 9.7. With normalized the position in the range passes: 0.25 reversed is 0.75,
// which is 7.5 of 10. A formula beats a response curve: 1 - 0.2 = 0.8 gives 8, with no squaring.
// "True" with a capital does not count as true.
TEST_F(CModelLinkElementsTest, ParamLinkMapsTheSourceThroughItsAttributes)
{
  // Source 0..1, target 0..10.
  const SParamLinkCase cases[] = {
      {"", 0.3f, 0.3f},
      {R"(normalized="true")", 0.5f, 5.0f},
      {R"(normalized="true" reverse="true")", 0.25f, 7.5f},
      {R"(reverse="true")", 0.3f, 9.7f},
      {R"(normalized="true" formula="x*x")", 0.5f, 2.5f},
      {R"(normalized="true" response_curve="square" formula="1-x")", 0.2f, 8.0f},
      {R"(formula="v*2" variable="v")", 0.3f, 0.6f},
      {R"(normalized="True")", 0.5f, 0.5f},
  };
  for (const SParamLinkCase& c : cases)
  {
    SCOPED_TRACE(c.attributes);
    // The same two ids are added again for the next case, so the old objects have to go first.
    model.Clear();
    O::CCaptureParam& source = AddParam("src", 0.0f, 1.0f, 0.0f);
    O::CCaptureParam& target = AddParam("tgt", 0.0f, 10.0f, 0.0f);
    ASSERT_TRUE(Load(std::string(R"(<PARAM_LINK from="src" to="tgt" )") + c.attributes + "/>"));
    source.SetValue(c.sourceValue);
    EXPECT_NEAR(c.expected, target.GetValue(), 1e-5f);
  }
  // The log is not cleared between cases, so this covers the whole table, including the "True"
  // that is not recognised.
  EXPECT_EQ(0, log.GetCount(IMessageLog::kError));
}

// The change is passed raw, not scaled to the ranges: 0.7 - 0.5 = 0.2 is added, although the
// target range is ten times wider. The starting point is read after loading, so the check holds
// whatever loading does to the target.
TEST_F(CModelLinkElementsTest, ParamLinkInDiffModeMovesTheTargetByTheChange)
{
  O::CCaptureParam& source = AddParam("src", 0.0f, 1.0f, 0.5f);
  O::CCaptureParam& target = AddParam("tgt", 0.0f, 10.0f, 5.0f);
  ASSERT_TRUE(Load(R"(<PARAM_LINK from="src" to="tgt" mode="diff"/>)"));
  const float before = target.GetValue();
  source.SetValue(0.7f);
  EXPECT_NEAR(before + 0.2f, target.GetValue(), 1e-5f);
}

TEST_F(CModelLinkElementsTest, DisabledLinkPassesNothing)
{
  O::CCaptureParam& source = AddParam("src", 0.0f, 1.0f, 0.0f);
  O::CCaptureParam& target = AddParam("tgt", 0.0f, 1.0f, 0.0f);
  ASSERT_TRUE(Load(R"(<PARAM_LINK from="src" to="tgt" enabled="false"/>)"));
  source.SetValue(0.4f);
  EXPECT_FLOAT_EQ(0.0f, target.GetValue());
}

// Normalized in both directions: 0.5 of 0..1 becomes 5 of 0..10, and 2 of 0..10 comes back as 0.2.
TEST_F(CModelLinkElementsTest, ConnectionWorksBothWays)
{
  O::CCaptureParam& a = AddParam("a", 0.0f, 1.0f, 0.0f);
  O::CCaptureParam& b = AddParam("b", 0.0f, 10.0f, 0.0f);
  ASSERT_TRUE(Load(R"(<PARAM_CONNECTION id1="a" id2="b" normalized="true"/>)"));
  a.SetValue(0.5f);
  EXPECT_NEAR(5.0f, b.GetValue(), 1e-5f);
  b.SetValue(2.0f);
  EXPECT_NEAR(0.2f, a.GetValue(), 1e-5f);
}

// The string and curve targets are checked without touching their sources, so these links must
// copy while loading. The number's text is only searched for "0.25", which leaves room for other
// characters around it.
TEST_F(CModelLinkElementsTest, StringCurveAndParamToStringLinksCopy)
{
  AddString("s1", "hello");
  O::CCaptureString& s2 = AddString("s2", "");
  AddCurve("c1", "x*x");
  O::CCaptureCurve& c2 = AddCurve("c2", "0");
  O::CCaptureParam& p = AddParam("p", 0.0f, 1.0f, 0.0f);
  O::CCaptureString& text = AddString("text", "");
  ASSERT_TRUE(Load(R"(<STRING_LINK from="s1" to="s2"/>
    <CURVE_LINK from="c1" to="c2"/>
    <PARAM_TO_STRING_LINK from="p" to="text" value_format=".2"/>)"));
  EXPECT_STREQ("hello", s2.GetValue());
  EXPECT_DOUBLE_EQ(9.0, c2.GetValue().Evaluate(3.0));
  p.SetValue(0.25f);
  EXPECT_NE(std::string::npos, std::string(text.GetValue()).find("0.25")) << text.GetValue();
}

struct SMuxCase
{
  const char* attributes;
  const char* from;
  float expected;
};

// With m1 at 0.2 the sources are 0.2, 0.6 and 0.4, so the mean is 1.2 / 3 = 0.4. A missing
// function and the unknown "MAX" both fall back to the mean. The comparison yields 1 or 0 and must
// hold along the whole list: 0.2 < 0.6 is true, but 0.6 < 0.4 breaks the chain of three.
TEST_F(CModelLinkElementsTest, ParamMultiLinkCombinesWithItsMuxFunction)
{
  const SMuxCase cases[] = {
      {R"(mux_function="max")", "m1;m2;m3", 0.6f},  {R"(mux_function="min")", "m1;m2;m3", 0.2f},
      {R"(mux_function="mean")", "m1;m2;m3", 0.4f}, {"", "m1;m2;m3", 0.4f},
      {R"(mux_function="MAX")", "m1;m2;m3", 0.4f},  {R"(mux_function="-max")", "m1;m2;m3", -0.6f},
      {R"(mux_function="&lt;")", "m1;m2;m3", 0.0f}, {R"(mux_function="&lt;")", "m1;m2", 1.0f},
      {R"(mux_function="=")", "m2", 1.0f},
  };
  for (const SMuxCase& c : cases)
  {
    SCOPED_TRACE(std::string(c.attributes) + " " + c.from);
    model.Clear();
    O::CCaptureParam& m1 = AddParam("m1", -1.0f, 1.0f, 0.0f);
    AddParam("m2", -1.0f, 1.0f, 0.6f);
    AddParam("m3", -1.0f, 1.0f, 0.4f);
    // No case expects 0.9, so a target the link never wrote cannot pass.
    O::CCaptureParam& target = AddParam("t", -1.0f, 1.0f, 0.9f);
    ASSERT_TRUE(Load(std::string(R"(<PARAM_MULTI_LINK from=")") + c.from + R"(" to="t" )" + c.attributes + "/>"));
    // The "=" case does not list m1, so this step cannot trigger it; its 1 has to come from the
    // evaluation during loading.
    m1.SetValue(0.2f);
    EXPECT_NEAR(c.expected, target.GetValue(), 1e-5f);
  }
}

TEST_F(CModelLinkElementsTest, ParamMultiLinkPassesOnlyChangesWithinTheTriggerBounds)
{
  O::CCaptureParam& source = AddParam("m", -1.0f, 1.0f, 0.0f);
  O::CCaptureParam& target = AddParam("t", -1.0f, 1.0f, 0.0f);
  // A lower bound that is not a number is 0, and set.
  ASSERT_TRUE(Load(R"(<PARAM_MULTI_LINK from="m" to="t" trigger_min="abc" trigger_max="0.5"/>)"));
  source.SetValue(-0.5f);
  EXPECT_FLOAT_EQ(0.0f, target.GetValue());
  source.SetValue(0.3f);
  EXPECT_FLOAT_EQ(0.3f, target.GetValue());
  // Above the upper bound the change is dropped rather than clamped: the target keeps 0.3 and does
  // not go to 0.5.
  source.SetValue(0.8f);
  EXPECT_FLOAT_EQ(0.3f, target.GetValue());
}

TEST_F(CModelLinkElementsTest, AnimatedLinkPublishesItsRefreshTime)
{
  AddParam("src", 0.0f, 1.0f, 0.0f);
  AddParam("tgt", 0.0f, 1.0f, 0.0f);
  // Registered before loading, because a link creates param objects just for the properties known
  // to be used.
  model.GetExposure().AddUsedId("anim.refresh_time_ms");
  model.GetExposure().AddUsedId("anim.enabled");
  ASSERT_TRUE(Load(R"(<PARAM_ANIMATED_LINK id="anim" from="src" to="tgt" refresh_time_ms="20" duration_ms="x"/>)"));
  ICaptureParam* refresh = Find("anim.refresh_time_ms");
  ASSERT_NE(nullptr, refresh);
  EXPECT_FLOAT_EQ(20.0f, refresh->GetValue());
  EXPECT_NE(nullptr, Find("anim.enabled"));
  // The duration "x" is not a number, and that is tolerated without an error.
  EXPECT_EQ(0, log.GetCount(IMessageLog::kError));
}

// Both targets are filled by loading alone. At 2 the curves add up to 4 + 2 = 6, and the separator
// stands between the strings, not after the last one.
TEST_F(CModelLinkElementsTest, CurveAndStringMultiLinksCombineTheirSources)
{
  AddCurve("c1", "x*x");
  AddCurve("c2", "x");
  O::CCaptureCurve& sum = AddCurve("sum", "0");
  AddString("a", "left");
  AddString("b", "right");
  O::CCaptureString& joined = AddString("joined", "");
  ASSERT_TRUE(Load(R"(<CURVE_MULTI_LINK from="c1;c2" to="sum" mux_function="+"/>
    <STRING_MULTI_LINK from="a;b" to="joined" separator=", "/>)"));
  EXPECT_DOUBLE_EQ(6.0, sum.GetValue().Evaluate(2.0));
  EXPECT_STREQ("left, right", joined.GetValue());
}

TEST_F(CModelLinkElementsTest, LinkPublishesOnlyTheUsedPropertiesUnderItsId)
{
  O::CCaptureParam& source = AddParam("src", 0.0f, 1.0f, 0.0f);
  O::CCaptureParam& target = AddParam("tgt", 0.0f, 1.0f, 0.0f);
  model.GetExposure().AddUsedId("lnk.enabled");
  model.GetExposure().AddUsedId("lnk.mode");
  ASSERT_TRUE(Load(R"(<PARAM_LINK id="lnk" from="src" to="tgt" reverse="true" normalized="true"/>)"));

  EXPECT_EQ(nullptr, model.GetObjects().Get("lnk"));
  // The attribute is set in the XML, yet no object appears, since its id was not registered as
  // used.
  EXPECT_EQ(nullptr, model.GetObjects().Get("lnk.reverse"));
  ICaptureParam* enabled = Find("lnk.enabled");
  ASSERT_NE(nullptr, enabled);
  EXPECT_NE(nullptr, Find("lnk.mode"));
  EXPECT_FLOAT_EQ(1.0f, enabled->GetValue());

  source.SetValue(0.25f);
  EXPECT_NEAR(0.75f, target.GetValue(), 1e-5f);
  // Writing the published param switches the link itself: a link still active would turn the next
  // 0.5 into 0.5 and overwrite the 0.75.
  enabled->SetValue(0.0f);
  source.SetValue(0.5f);
  EXPECT_NEAR(0.75f, target.GetValue(), 1e-5f);
}

TEST_F(CModelLinkElementsTest, ReverseStateIsPublishedAndWritable)
{
  O::CCaptureParam& a = AddParam("a", 0.0f, 1.0f, 0.0f);
  O::CCaptureParam& b = AddParam("b", 0.0f, 1.0f, 0.0f);
  model.GetExposure().AddUsedId("con.reverse");
  ASSERT_TRUE(Load(R"(<PARAM_CONNECTION id="con" id1="a" id2="b" normalized="true" reverse="true"/>)"));
  ICaptureParam* reverse = Find("con.reverse");
  ASSERT_NE(nullptr, reverse);
  EXPECT_FLOAT_EQ(1.0f, reverse->GetValue());
  a.SetValue(0.2f);
  EXPECT_NEAR(0.8f, b.GetValue(), 1e-5f);
  // From here the next change passes unmirrored: 0.3 arrives as 0.3, where reverse would have
  // given 0.7.
  reverse->SetValue(0.0f);
  a.SetValue(0.3f);
  EXPECT_NEAR(0.3f, b.GetValue(), 1e-5f);
}

TEST_F(CModelLinkElementsTest, MissingEndsAndUnknownIdentifiersAreLogged)
{
  AddParam("p", 0.0f, 1.0f, 0.0f);
  // The result is ignored on purpose, as the log is what counts here. l1 and c2 lack both ends and
  // show which is named first: to before from, and id2 before id1.
  Load(R"(<PARAM_LINK id="l1"/>
    <PARAM_LINK id="l2" to="p"/>
    <PARAM_CONNECTION id="c1" id2="p"/>
    <PARAM_CONNECTION id="c2"/>
    <PARAM_MULTI_LINK id="m" from="p"/>
    <STRING_LINK from="nothing" to="p"/>
    <PARAM_LINK from="p" to="p2" formula="1 +* "/>)");
  // A missing end is reported by the pre-pass and again by the parse.
  EXPECT_EQ(2, CountMessages(IMessageLog::kError, "l1: invalid link, missing to attribute."));
  EXPECT_EQ(2, CountMessages(IMessageLog::kError, "l2: invalid link, missing from attribute."));
  EXPECT_EQ(2, CountMessages(IMessageLog::kError, "c1: invalid connection, missing id1 attribute."));
  EXPECT_EQ(2, CountMessages(IMessageLog::kError, "c2: invalid connection, missing id2 attribute."));
  EXPECT_EQ(2, CountMessages(IMessageLog::kError, "m: invalid link, missing to attribute."));
  // Unlike a missing end, a bad formula is reported once, so just one of the two passes complains
  // about it.
  EXPECT_EQ(1, CountMessages(IMessageLog::kError, "Cannot create curve for link, invalid formula."));
  EXPECT_TRUE(HasMessageContaining(IMessageLog::kError, "nothing: Unknown identifier"));
  // "p" is a parameter, not a string: the string link's target stays unattached.
  EXPECT_TRUE(HasMessageContaining(IMessageLog::kError, "p2: Unknown identifier"));
}

TEST(ReadConnectionEnds, NamesTheMissingAttribute)
{
  CoreUtilities::CMemMessageLog log;
  Containers::CNamedAttributes both;
  both.SetValue("id1", "a");
  both.SetValue("id2", "b");
  EXPECT_TRUE(ReadConnectionEnds(both, &log));
  Containers::CNamedAttributes empty;
  // An empty attribute is treated like a missing one.
  empty.SetValue("id1", "");
  empty.SetValue("id2", "b");
  EXPECT_FALSE(ReadConnectionEnds(empty, &log));
  // The log is optional: with null the call still returns false. The count of one below shows that
  // neither this call nor the successful one left a message.
  EXPECT_FALSE(ReadConnectionEnds(empty, nullptr));
  ASSERT_EQ(1, log.GetCount());
  // The text starts with the colon because the attributes carry no id to put before it.
  EXPECT_STREQ(": invalid connection, missing id1 attribute.", log.GetMessage(0).text.GetString());
}

} // namespace
