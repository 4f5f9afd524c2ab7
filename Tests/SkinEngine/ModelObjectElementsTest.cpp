/*
 * Parses small models of params, curves, strings, surfaces and the elements that compute, record
 * or animate them, then checks the objects left in the model. A test hands XML to Parse, fetches
 * the results by id through typed lookups and reads their info and values. Plain elements create
 * an object when something uses their id, which is why exposed="true" appears even where exposure
 * is not the subject; persistent="true", an EXPOSED_OBJECTS list or a reference from another
 * element serves as well. Parsing runs in passes: a pre-pass collects the used ids, the parse
 * creates objects, and linking connects them. Failing input is judged by the return value and the
 * logged message.
 */
#include "Zentu/SkinEngine/ModelObjectElements.h"

#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/DataModel/Objects/CurveFromParamOverTime.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"
#include "Zentu/Math/Function.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ObjectLookup.h"
#include "Zentu/SkinEngine/SkinModel.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "SkinEngine/SkinModelTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zentu;
using namespace Zentu::SkinEngine;
using Core::IMessageLog;

class CModelObjectElementsTest : public SkinModelTesting::CModelFileTest
{
protected:
  // False means that some element failed, not that the model is empty: objects created on the way
  // can remain.
  bool Parse(const std::string& body) { return ParseModelText("model.model", "<MODEL>\n" + body + "\n</MODEL>"); }

  ISkinDynamicObjectsDictionary& Objects() { return model.GetObjects(); }
};

// The default 40 lies outside -24..12. The info keeps it as written, while the value starts at the
// nearest bound, 12.
TEST_F(CModelObjectElementsTest, ParamReadsItsInfoAndStartsAtTheClampedDefault)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="gain" name="Gain" comment="Output gain" type="float" min="-24" max="12"
                            default="40" unit="dB" persistent="true"/>
  <PARAM id="mix" min="x" max="1" default="0.25" exposed="true"/>)"));
  ICaptureParam* gain = GetParam("gain", Objects());
  ASSERT_NE(nullptr, gain);
  const auto& info = gain->GetInfo();
  EXPECT_STREQ("Gain", info.GetName());
  EXPECT_STREQ("Output gain", info.GetComment());
  EXPECT_STREQ("dB", info.GetUnit());
  // Types are compared as numbers: these tests expect 0 for boolean, 1 for integer and 2 for
  // float.
  EXPECT_EQ(2, info.GetType());
  EXPECT_FLOAT_EQ(-24.0f, info.GetMin());
  EXPECT_FLOAT_EQ(12.0f, info.GetMax());
  EXPECT_FLOAT_EQ(40.0f, info.GetDefault());
  EXPECT_FLOAT_EQ(12.0f, gain->GetValue());
  // Persistent and exposed are independent: gain is found in one dictionary and mix in the other,
  // though both are in the model.
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("gain"));
  EXPECT_EQ(nullptr, model.GetExposedObjects().Get("gain"));

  // "x" does not parse: the minimum stays the info's.
  ICaptureParam* mix = GetParam("mix", Objects());
  ASSERT_NE(nullptr, mix);
  EXPECT_FLOAT_EQ(0.0f, mix->GetInfo().GetMin());
  EXPECT_FLOAT_EQ(0.25f, mix->GetValue());
  EXPECT_NE(nullptr, model.GetExposedObjects().Get("mix"));
  EXPECT_EQ(nullptr, model.GetPersistentObjects().Get("mix"));
  EXPECT_EQ(0, log.GetCount(IMessageLog::kError));
}

// The type lays down a range first and min and max then override it one by one. A boolean starts
// as 0..1, so max="5" alone gives 0..5 with the minimum untouched. In the opposite order the type
// would wipe out the 5.
TEST_F(CModelObjectElementsTest, ParamTypesSetTheirRangeBeforeMinAndMax)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="on" type="boolean" exposed="true"/>
  <PARAM id="wide" type="boolean" max="5" exposed="true"/>
  <PARAM id="steps" type="integer" min="1" max="8" exposed="true"/>)"));
  struct
  {
    const char* id;
    int type;
    float min, max;
  } const kCases[] = {{"on", 0, 0, 1}, {"wide", 0, 0, 5}, {"steps", 1, 1, 8}};
  for (const auto& c : kCases)
  {
    ICaptureParam* param = GetParam(c.id, Objects());
    ASSERT_NE(nullptr, param) << c.id;
    EXPECT_EQ(c.type, param->GetInfo().GetType()) << c.id;
    EXPECT_FLOAT_EQ(c.min, param->GetInfo().GetMin()) << c.id;
    EXPECT_FLOAT_EQ(c.max, param->GetInfo().GetMax()) << c.id;
  }
}

// The maximum follows from the minimum and the number of texts: three texts from 2 give 2 + 3 - 1
// = 4, so 2 is "Off", 3 is "Slow" and 4 is "Fast".
TEST_F(CModelObjectElementsTest, EnumerationSetsTheRangeAndPublishesItsTexts)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="mode" type="enumeration" enum_values="Off;Slow;Fast" min="2" exposed="true"/>
  <PARAM id="bad" type="enumeration" enum_values="A;B;C" min="0" max="3" exposed="true"/>
  <PARAM id="plain" type="integer" enum_values="A;B" max="7" exposed="true"/>)"));
  ICaptureParam* mode = GetParam("mode", Objects());
  ASSERT_NE(nullptr, mode);
  EXPECT_FLOAT_EQ(2.0f, mode->GetInfo().GetMin());
  EXPECT_FLOAT_EQ(4.0f, mode->GetInfo().GetMax());
  // ToText hands back an array through this reference and the caller has to release it with
  // delete[]. Starting from null lets the assertion notice that nothing was written.
  char* text = nullptr;
  mode->GetInfo().GetValueToText().ToText(3.0f, text);
  ASSERT_NE(nullptr, text);
  EXPECT_STREQ("Slow", text);
  delete[] text;
  // The list is also published as a string under the param's id plus a suffix, although the XML
  // marks just the param itself as exposed.
  ICaptureString* names = GetString("mode.enum_values", Objects());
  ASSERT_NE(nullptr, names);
  EXPECT_STREQ("Off;Slow;Fast", names->GetValue());
  EXPECT_STREQ("Enum Values", names->GetInfo().GetName());

  // The count wins over a max that disagrees with it.
  ICaptureParam* bad = GetParam("bad", Objects());
  ASSERT_NE(nullptr, bad);
  // Three texts from 0 end at 0 + 3 - 1 = 2, not at the given 3.
  EXPECT_FLOAT_EQ(2.0f, bad->GetInfo().GetMax());
  // One warning in total, so mode, which gives no max at all, does not count as a mismatch.
  EXPECT_EQ(1, CountMessagesStartingWith(IMessageLog::kWarning,
                                         "the number of values in the enumeration list is different from "
                                         "specified min/max range ("));
  // Only the word "enumeration" makes an enumeration.
  EXPECT_FLOAT_EQ(7.0f, GetParam("plain", Objects())->GetInfo().GetMax());
  EXPECT_EQ(nullptr, model.GetObjects().Get("plain.enum_values"));
}

// Each axis has its own info, filled from the attributes with the x_ or y_ prefix. A new curve has
// the y default as its value everywhere, so evaluating at 7.5, or at any other x, gives 2.
TEST_F(CModelObjectElementsTest, CurveReadsBothAxesAndStartsConstantAtTheYDefault)
{
  ASSERT_TRUE(Parse(R"(<CURVE id="shape" x_name="Time" x_min="0" x_max="10" x_unit="s" y_name="Level"
                             y_type="integer" y_min="-1" y_max="3" y_default="2" y_enum_values="a;b;c;d;e"
                             persistent="true"/>
  <CURVE id="flat" exposed="true"/>)"));
  ICaptureCurve* shape = GetCurve("shape", Objects());
  ASSERT_NE(nullptr, shape);
  const auto& info = shape->GetInfo();
  EXPECT_STREQ("Time", info.GetXInfo().GetName());
  EXPECT_STREQ("s", info.GetXInfo().GetUnit());
  EXPECT_FLOAT_EQ(10.0f, info.GetXInfo().GetMax());
  EXPECT_STREQ("Level", info.GetYInfo().GetName());
  EXPECT_EQ(1, info.GetYInfo().GetType());
  EXPECT_FLOAT_EQ(-1.0f, info.GetYInfo().GetMin());
  EXPECT_FLOAT_EQ(3.0f, info.GetYInfo().GetMax()); // enum_values apply to "enumeration" only
  EXPECT_FLOAT_EQ(2.0f, shape->GetValue().Evaluate(7.5f));
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("shape"));

  // Without attributes the curve still starts at its y default. The check compares with the info's
  // own default, so it does not depend on what that number is.
  ICaptureCurve* flat = GetCurve("flat", Objects());
  ASSERT_NE(nullptr, flat);
  EXPECT_FLOAT_EQ(flat->GetInfo().GetYInfo().GetDefault(), flat->GetValue().Evaluate(0.3f));
}

// The default attribute fills two places, the current text and the default text in the info.
// Without it the string is empty rather than null.
TEST_F(CModelObjectElementsTest, StringTakesItsDefaultTextNameAndComment)
{
  ASSERT_TRUE(Parse(R"(<STRING id="title" default="Wavelorn" name="Title" comment="Shown on top" persistent="true"/>
  <STRING id="empty" exposed="true"/>)"));
  ICaptureString* title = GetString("title", Objects());
  ASSERT_NE(nullptr, title);
  EXPECT_STREQ("Wavelorn", title->GetValue());
  EXPECT_STREQ("Wavelorn", title->GetInfo().GetDefaultText());
  EXPECT_STREQ("Title", title->GetInfo().GetName());
  EXPECT_STREQ("Shown on top", title->GetInfo().GetComment());
  EXPECT_NE(nullptr, model.GetPersistentObjects().Get("title"));
  ICaptureString* empty = GetString("empty", Objects());
  ASSERT_NE(nullptr, empty);
  EXPECT_STREQ("", empty->GetValue());
}

// Nothing refers to these ids, so the parse succeeds and leaves no objects. Even v passes, though
// it lacks an x_param_id, an omission that makes the parse fail once such an element is used.
TEST_F(CModelObjectElementsTest, UnusedElementsCreateNothing)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="p"/><CURVE id="c"/><STRING id="s"/><CURVE_VALUE_PARAM id="v" curve_id="other"/>)"));
  for (const char* id : {"p", "c", "s", "v"})
    EXPECT_EQ(nullptr, model.GetObjects().Get(id)) << id;
}

// An empty id counts as missing, and an animator needs both its own id and a param_id, with the
// same message for either. The expected texts stop at the opening bracket because what follows it
// is not compared.
TEST_F(CModelObjectElementsTest, MissingIdentifiersFailWithTheirMessage)
{
  struct
  {
    const char* element;
    const char* message;
  } const kCases[] = {
      {R"(<PARAM name="x"/>)", "Cannot create parameter, id field is empty. ("},
      {R"(<PARAM id=""/>)", "Cannot create parameter, id field is empty. ("},
      {R"(<CURVE/>)", "Cannot create curve, id field is empty. ("},
      {R"(<STRING/>)", "Cannot create string, id field is empty. ("},
      {R"(<FORMULA_PARAM formula="1"/>)", "Cannot create param, id field is empty. ("},
      {R"(<FORMULA_CURVE formula="x"/>)", "Cannot create curve, id field is empty. ("},
      {R"(<FORMULA_SURFACE formula="x*y"/>)", "Cannot create surface, id field is empty. ("},
      {R"(<CURVE_FROM_PARAM_OVER_TIME param_id="p"/>)", "Cannot create curve, id field is empty. ("},
      {R"(<CURVE_VALUE_PARAM curve_id="c" x_param_id="p"/>)", "Cannot create curve, id field is empty. ("},
      {R"(<SURFACE_VALUE_PARAM surface_id="s"/>)", "Cannot create surface, id field is empty. ("},
      {R"(<PARAM_ANIMATOR id="a"/>)", "Cannot create parameter animator, id field is empty. ("},
      {R"(<PARAM_ANIMATOR param_id="p"/>)", "Cannot create parameter animator, id field is empty. ("},
  };
  for (const auto& c : kCases)
  {
    // Cleared for each case, so the count below belongs to one element. It is one although the
    // model is read in two passes, unlike the missing ends of links, which are reported twice.
    log.Clear();
    EXPECT_FALSE(Parse(c.element)) << c.element;
    EXPECT_EQ(1, CountMessagesStartingWith(IMessageLog::kError, c.message)) << c.element;
  }
  // The surface recorder fails without a word of its own.
  log.Clear();
  EXPECT_FALSE(Parse(R"(<SURFACE_FROM_CURVE_OVER_TIME curve_id="c"/>)"));
}

// The second param with a used id makes the whole parse fail, whereas a second string with the
// same id is accepted.
TEST_F(CModelObjectElementsTest, DuplicateParamFailsButDuplicateStringDoesNot)
{
  EXPECT_FALSE(Parse(R"(<PARAM id="p" exposed="true"/><PARAM id="p" exposed="true"/>)"));
  EXPECT_TRUE(Parse(R"(<STRING id="s" exposed="true"/><STRING id="s" exposed="true"/>)"));
}

// The variable attribute names the curve's argument, and other names in the formula are looked up
// as params: with gain at 3, t*gain at 2 is 6. Without binding gain the curve could not give that
// result.
TEST_F(CModelObjectElementsTest, FormulaCurveBindsTheNamesOfItsFormula)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="gain" default="3" max="10" exposed="true"/>
  <FORMULA_CURVE id="f" variable="t" formula="t*gain" y_name="Out" exposed="true"/>
  <FORMULA_PARAM id="twice" formula="gain*2" name="Twice" exposed="true"/>)"));
  IConstCaptureCurve* curve = GetConstCurve("f", Objects());
  ASSERT_NE(nullptr, curve);
  EXPECT_STREQ("Out", curve->GetInfo().GetYInfo().GetName());
  EXPECT_FLOAT_EQ(6.0f, curve->GetValue().Evaluate(2.0f));
  // A formula param is computed from its inputs, so it is reached through the const lookup; the
  // writable lookup returns null for the same id.
  IConstCaptureParam* twice = GetConstParam("twice", Objects());
  ASSERT_NE(nullptr, twice);
  EXPECT_STREQ("Twice", twice->GetInfo().GetName());
  EXPECT_EQ(nullptr, GetParam("twice", Objects())); // read-only
  // The pre-pass reads the formula with "x": t counts as a used name too.
  EXPECT_TRUE(model.GetExposure().IsUsed("t"));
}

// Nothing uses the id, yet the element fails: unlike a missing x_param_id, a broken formula is an
// error whether or not the object would be created.
TEST_F(CModelObjectElementsTest, InvalidFormulaFailsEvenWhenUnused)
{
  // The pre-pass fails first, silently; the parse alone shows the message.
  CSkinModelFactory direct(nullptr, &log, parser, model);
  // The old handlers are cleared before the new ones are registered, otherwise the clearing would
  // remove those too. Taking off the end handler of MODEL keeps any work tied to the closing tag
  // out of this parse. The factory is a local that outlives the ParseFile call below.
  parser.ClearElementHandlers();
  direct.RegisterParseHandlers();
  parser.RemoveEndElementHandler("MODEL");
  folder.Write("bad.model", R"(<MODEL><FORMULA_CURVE id="unused" formula="1 +* "/></MODEL>)");
  EXPECT_FALSE(parser.ParseFile(folder.Join("bad.model").c_str()));
  EXPECT_EQ(1, CountMessagesStartingWith(IMessageLog::kError, "Cannot create curve, invalid formula. ("));
}

// The curve is constant at 0.75, so the value param must read 0.75 wherever x stands; the check is
// about the connection, not the shape.
TEST_F(CModelObjectElementsTest, ValueParamsConnectTheirSourcesOrReportAMissingOne)
{
  ASSERT_TRUE(Parse(R"(<CURVE id="c" y_default="0.75" exposed="true"/>
  <PARAM id="x" exposed="true"/>
  <CURVE_VALUE_PARAM id="v" curve_id="c" x_param_id="x" exposed="true"/>)"));
  IConstCaptureParam* value = GetConstParam("v", Objects());
  ASSERT_NE(nullptr, value);
  EXPECT_FLOAT_EQ(0.75f, value->GetValue());

  log.Clear();
  // The id w is marked as used after the element that defines it. This works because the pre-pass
  // has seen the whole text before objects are created; without that mark the element would be
  // skipped and could not fail.
  EXPECT_FALSE(Parse(R"(<CURVE_VALUE_PARAM id="w" curve_id="c"/><EXPOSED_OBJECTS object_ids="w"/>)"));
  EXPECT_EQ(1, CountMessagesStartingWith(IMessageLog::kError, "Cannot create curve, an id field is missing. ("));
  EXPECT_NE(nullptr, GetConstParam("w", Objects())); // stays in the model
}

// The recorder is exposed by its own attribute, but its paused property needs a separate entry in
// EXPOSED_OBJECTS to become a param. The initial state from the XML shows up in both places, as a
// flag on the recorder and as 1 in the param.
TEST_F(CModelObjectElementsTest, CurveOverTimeTakesNameDurationAndPausedState)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="level" exposed="true"/>
  <CURVE_FROM_PARAM_OVER_TIME id="history" param_id="level" name="History" comment="Last seconds"
                              duration_ms="2000" refresh_time_ms="20" paused="true" exposed="true"/>
  <EXPOSED_OBJECTS object_ids="history.paused"/>)"));
  IConstCaptureCurve* history = GetConstCurve("history", Objects());
  ASSERT_NE(nullptr, history);
  EXPECT_STREQ("History", history->GetInfo().GetName());
  EXPECT_STREQ("Last seconds", history->GetInfo().GetComment());
  // The cast to the concrete class gives access to the duration, refresh time and paused state,
  // and it also confirms which kind of object the element created.
  auto* recorder = dynamic_cast<DataModel::Objects::CCurveFromParamOverTime*>(history);
  ASSERT_NE(nullptr, recorder);
  EXPECT_EQ(2000, recorder->GetDuration());
  EXPECT_EQ(20, recorder->GetRefreshTime());
  EXPECT_TRUE(recorder->IsPaused());
  ICaptureParam* paused = GetParam("history.paused", Objects());
  ASSERT_NE(nullptr, paused);
  EXPECT_FLOAT_EQ(1.0f, paused->GetValue());
}

// The animator stands in front of its target: writing to smooth moves level. It is disabled here
// so that level can be read right after the write, with no waiting for the 120 ms of an animation.
TEST_F(CModelObjectElementsTest, AnimatorFollowsItsTargetAndPublishesItsState)
{
  ASSERT_TRUE(Parse(R"(<PARAM id="level" name="Level" min="0" max="4" default="3" exposed="true"/>
  <PARAM_ANIMATOR id="smooth" param_id="level" duration_ms="120" enabled="false" exposed="true"/>
  <EXPOSED_OBJECTS object_ids="smooth.enabled"/>)"));
  ICaptureParam* animator = GetParam("smooth", Objects());
  ASSERT_NE(nullptr, animator);
  // Connected in the linking pass: it takes the target's info and rests at its value.
  EXPECT_STREQ("Level", animator->GetInfo().GetName());
  EXPECT_FLOAT_EQ(3.0f, animator->GetValue());
  ICaptureParam* enabled = GetParam("smooth.enabled", Objects());
  ASSERT_NE(nullptr, enabled);
  EXPECT_FLOAT_EQ(0.0f, enabled->GetValue());
  // Disabled: a move happens in one step.
  animator->SetValue(1.0f);
  EXPECT_FLOAT_EQ(1.0f, GetParam("level", Objects())->GetValue());
}

// The surface is neither exposed nor persistent and exists because v names it in surface_id. The
// two params feed a and b in that order, and their defaults give 0.5 * 0.5 = 0.25 without any
// value being set after loading.
TEST_F(CModelObjectElementsTest, SurfaceValueParamReadsAFormulaSurface)
{
  ASSERT_TRUE(Parse(R"(<FORMULA_SURFACE id="s" x_variable="a" y_variable="b" formula="a*b" z_name="Product"/>
  <PARAM id="px" max="1" default="0.5" exposed="true"/>
  <PARAM id="py" max="1" default="0.5" exposed="true"/>
  <SURFACE_VALUE_PARAM id="v" surface_id="s" x_param_id="px" y_param_id="py" exposed="true"/>)"));
  IConstCaptureSurface* surface = GetConstSurface("s", Objects());
  ASSERT_NE(nullptr, surface);
  EXPECT_STREQ("Product", surface->GetInfo().GetZInfo().GetName());
  IConstCaptureParam* value = GetConstParam("v", Objects());
  ASSERT_NE(nullptr, value);
  EXPECT_FLOAT_EQ(0.25f, value->GetValue());
}

} // namespace
