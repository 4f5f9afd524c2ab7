// Curve and string links: copies, combined curves, joined texts, parameters shown as text and
// texts that name a parameter's values.

#include "LinkTestSupport.h"

#include "Zentu/DataModel/Objects/CaptureCurveLink.h"
#include "Zentu/DataModel/Objects/CaptureFunction.h"
#include "Zentu/DataModel/Objects/CaptureParamToStringLink.h"
#include "Zentu/DataModel/Objects/CaptureString.h"
#include "Zentu/DataModel/Objects/MultipleCaptureCurveLink.h"
#include "Zentu/DataModel/Objects/MultipleCaptureStringLink.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamTextEnumValueBuilderString.h"
#include "Zentu/Math/ConstantFunction.h"
#include "Zentu/Math/FunctionAdapters.h"
#include "Zentu/Math/FunctionsOperation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using namespace Zentu::DataModel::Objects;
using LinkTest::CCounter;
using LinkTest::CRangedParam;
namespace Math = Zentu::Math;

// A curve holding f(x) = k x.
class CScaledCurve : public CCaptureCurve
{
public:
  // Builds k x as the product of a constant and the identity, so k = 2 gives 6 at x = 3. The
  // operation takes over both operands, hence the clone of the shared identity. It is itself a
  // local, and SetValue keeps a copy of it.
  explicit CScaledCurve(float k)
  {
    Math::TFunctionsOperation<&Math::FunctionsLibrary::Product> scaled(2, true);
    scaled.SetFunction(0, new Math::CConstantFunction(k));
    scaled.SetFunction(1, Math::FunctionsLibrary::GetIdentityFunction()->Clone());
    SetValue(scaled);
  }
};

// ToText hands back an array that the caller must free with delete[]. A pointer left null reads as
// an empty text.
std::string TextOf(IParamInfo const& info, float value)
{
  char* text = nullptr;
  info.GetValueToText().ToText(value, text);
  std::unique_ptr<char[]> owned(text);
  return owned ? owned.get() : "";
}

TEST(CurveLink, CopiesTheSourceFunctionIntoTheTarget)
{
  CScaledCurve source(2.0f);
  CCaptureCurve target;
  CCaptureCurveLink link;
  link.SetSource(&source);
  link.SetTarget(&target);
  EXPECT_FLOAT_EQ(target.GetValue().Evaluate(3.0f), 3.0f) << "disabled: still the identity";
  // Enabling copies at once, without waiting for the source to change: the target goes from 3 to 2
  // * 3 = 6. From then on every change of the source is passed along.
  link.SetEnabled(true);
  EXPECT_FLOAT_EQ(target.GetValue().Evaluate(3.0f), 6.0f);
  source.SetValue(*Math::FunctionsLibrary::GetIdentityFunction());
  EXPECT_FLOAT_EQ(target.GetValue().Evaluate(3.0f), 3.0f);
}

TEST(CurveLink, TwoCurvesFollowingEachOtherStop)
{
  CScaledCurve a(1.0f);
  CScaledCurve b(1.0f);
  CCaptureCurveLink aToB;
  CCaptureCurveLink bToA;
  aToB.SetSource(&a);
  aToB.SetTarget(&b);
  bToA.SetSource(&b);
  bToA.SetTarget(&a);
  aToB.SetEnabled(true);
  bToA.SetEnabled(true);
  // Created after both links are enabled, so that it counts only what the next SetValue causes.
  // The change runs from a to b and back towards a, and must end there with a single change of b.
  CCounter bChanges(b.GetValueChangedEvents());
  a.SetValue(Math::CConstantFunction(4.0f));
  EXPECT_FLOAT_EQ(b.GetValue().Evaluate(0.0f), 4.0f);
  EXPECT_EQ(bChanges.count, 1);
}

TEST(StringLink, CopiesTheSourceText)
{
  CCaptureString source;
  CCaptureString target;
  source.SetValue("alpha");
  CCaptureStringLink link;
  link.SetSource(&source);
  link.SetTarget(&target);
  // The text was set before the link was enabled, so it is enabling that copies it.
  link.SetEnabled(true);
  EXPECT_STREQ(target.GetValue(), "alpha");
  // An empty text is copied like any other and clears the target.
  source.SetValue("");
  EXPECT_STREQ(target.GetValue(), "");
}

struct MultipleStringLink : ::testing::Test
{
  CCaptureString first;
  CCaptureString second;
  CCaptureString third;
  CCaptureString out;
  // Declared last and so destroyed first, while the strings it is connected to still exist.
  CMultipleCaptureStringLink link;
};

TEST_F(MultipleStringLink, JoinsWithTheSeparatorAlsoAroundAnEmptyText)
{
  first.SetValue("a");
  third.SetValue("c");
  link.SetSeparator(", ");
  link.AddSource(&first);
  // This source was never set and is empty. It still takes its place in the join, which leaves two
  // separators in a row in "a, , c".
  link.AddSource(&second);
  link.AddSource(&third);
  link.AddTarget(&out);
  link.SetEnabled(true);
  EXPECT_STREQ(out.GetValue(), "a, , c");
  second.SetValue("b");
  EXPECT_STREQ(out.GetValue(), "a, b, c");
}

TEST_F(MultipleStringLink, OneSourceGivesItsTextWithoutSeparator)
{
  first.SetValue("solo");
  link.SetSeparator("|");
  link.AddSource(&first);
  link.AddTarget(&out);
  link.SetEnabled(true);
  EXPECT_STREQ(out.GetValue(), "solo");
}

TEST_F(MultipleStringLink, NewSeparatorRewritesAnEnabledLinkOnly)
{
  first.SetValue("a");
  second.SetValue("b");
  link.AddSource(&first);
  link.AddSource(&second);
  link.AddTarget(&out);
  // A disabled link only remembers the separator; enabling it then writes the joined text.
  link.SetSeparator("-");
  EXPECT_STREQ(out.GetValue(), "") << "disabled";
  link.SetEnabled(true);
  EXPECT_STREQ(out.GetValue(), "a-b");

  CCounter changes(out.GetValueChangedEvents());
  // On an enabled link a new separator rewrites the target at once. Setting the same one again
  // leaves the count of changes at 1.
  link.SetSeparator("+");
  EXPECT_STREQ(out.GetValue(), "a+b");
  link.SetSeparator("+");
  EXPECT_EQ(changes.count, 1);
}

TEST_F(MultipleStringLink, TargetThatIsASourceEndsTheFeedback)
{
  first.SetValue("a");
  second.SetValue("b");
  link.SetSeparator("/");
  link.AddSource(&first);
  link.AddSource(&second);
  // The first string is source and target at once. Writing "a/b" into it changes a source, and
  // joining again would give "a/b/b" and so on without end, so the link must not react to its own
  // write.
  link.AddTarget(&first);
  link.AddTarget(&out);
  link.SetEnabled(true);
  EXPECT_STREQ(first.GetValue(), "a/b");
  EXPECT_STREQ(out.GetValue(), "a/b");
  // The join now starts from the text written earlier: "a/b" and "c" give "a/b/c".
  second.SetValue("c");
  EXPECT_STREQ(first.GetValue(), "a/b/c");
  EXPECT_STREQ(out.GetValue(), "a/b/c");
}

struct MultipleCurveLink : ::testing::Test
{
  // The two sources are x and 2x, which makes each expected value easy to work out by hand.
  CScaledCurve single{1.0f};
  CScaledCurve twice{2.0f};
  CCaptureCurve out;
  CMultipleCaptureCurveLink link;
};

TEST_F(MultipleCurveLink, SumsTheSourcesByDefault)
{
  link.AddSource(&single);
  link.AddSource(&twice);
  link.AddTarget(&out);
  link.SetEnabled(true);
  // At x = 2 the sources give 2 and 4.
  EXPECT_FLOAT_EQ(out.GetValue().Evaluate(2.0f), 6.0f);
  EXPECT_EQ(link.GetOperation().GetCount(), 0) << "operands are dropped after the update";

  // The second source is now 1 everywhere, so the sum at x = 2 is 2 + 1 = 3.
  twice.SetValue(Math::CConstantFunction(1.0f));
  EXPECT_FLOAT_EQ(out.GetValue().Evaluate(2.0f), 3.0f);
}

TEST_F(MultipleCurveLink, WithoutSourcesWritesAnEmptyOperation)
{
  link.AddTarget(&out);
  link.SetEnabled(true);
  // A sum without operands is 0 everywhere, whereas the identity that the target started with
  // would give 5.
  EXPECT_EQ(out.GetValue().Evaluate(5.0f), 0.0f);
}

TEST_F(MultipleCurveLink, OperationKeywordsSelectTheFold)
{
  struct
  {
    char const* keyword;
    // At x = 3 the operands are 3 and 6, taken in the order in which the sources were added.
    // Subtraction and division depend on that order: 3 - 6 = -3 and 3 / 6 = 0.5.
    float expected; // at x = 3 over x and 2x
  } const cases[] = {{"+", 9.0f}, {"-", -3.0f}, {"*", 18.0f}, {"/", 0.5f}};
  link.AddSource(&single);
  link.AddSource(&twice);
  link.AddTarget(&out);
  link.SetEnabled(true);
  for (auto const& c : cases)
  {
    // The caller owns the new operation and deletes it at the end of each pass, so the link must
    // work from its own copy.
    std::unique_ptr<ICurvesOperation> prototype(CMultipleCaptureCurveLink::CreateOperation(c.keyword));
    ASSERT_NE(prototype, nullptr) << c.keyword;
    // No source changes here, so an enabled link has to rewrite its target as soon as the
    // operation is replaced.
    link.SetOperation(*prototype);
    EXPECT_FLOAT_EQ(out.GetValue().Evaluate(3.0f), c.expected) << c.keyword;
  }
  // An unknown or null keyword gives null, which callers must check before they use the result.
  EXPECT_EQ(CMultipleCaptureCurveLink::CreateOperation("max"), nullptr);
  EXPECT_EQ(CMultipleCaptureCurveLink::CreateOperation(nullptr), nullptr);
}

TEST_F(MultipleCurveLink, TargetThatIsASourceIsNotWrittenFromItsOwnChange)
{
  link.AddSource(&single);
  link.AddSource(&twice);
  link.AddTarget(&single);
  link.AddTarget(&out);
  link.SetEnabled(true);
  // Enabling writes x + 2x into both targets, so the first source itself becomes 3x.
  EXPECT_FLOAT_EQ(single.GetValue().Evaluate(1.0f), 3.0f);
  // Now the source is changed from outside. It keeps its new 10, as its own change is not written
  // back to it, while the other target gets 10 + 2 = 12.
  single.SetValue(Math::CConstantFunction(10.0f));
  EXPECT_FLOAT_EQ(single.GetValue().Evaluate(1.0f), 10.0f);
  EXPECT_FLOAT_EQ(out.GetValue().Evaluate(1.0f), 12.0f);
}

struct ParamToStringLink : ::testing::Test
{
  // A range from 0 to 10 with the value 2.5, as the texts below confirm.
  CRangedParam source{0.0f, 10.0f, 2.5f};
  CCaptureString out;
  // Has to come after the parameter and the string, so that it is destroyed before them.
  CCaptureParamToStringLink link;

  void SetUp() override
  {
    source.GetInfo().SetUnit("dB");
    link.SetSource(&source);
    link.SetTarget(&out);
    link.SetEnabled(true);
  }
};

TEST_F(ParamToStringLink, ShowsTheValueWithTheSourcesUnit)
{
  // Without a template the text has two decimals, followed by a space and the unit.
  EXPECT_STREQ(out.GetValue(), "2.50 dB");
  source.SetValue(7.0f);
  EXPECT_STREQ(out.GetValue(), "7.00 dB");
}

TEST_F(ParamToStringLink, TemplateChangeRewritesTheText)
{
  // The new template takes effect at once, although the parameter did not change. It replaces the
  // default layout: the unit is gone, and both numbers have one decimal.
  link.GetConverter().SetTemplate("{value} of {max}");
  EXPECT_STREQ(out.GetValue(), "2.5 of 10.0");
}

TEST_F(ParamToStringLink, NewSourceBringsItsOwnDescription)
{
  CRangedParam other(0.0f, 1.0f, 0.25f);
  other.GetInfo().SetUnit("%");
  // The unit changes together with the value, so the link must take over the description of each
  // new source and not only its number.
  link.SetSource(&other);
  EXPECT_STREQ(out.GetValue(), "0.25 %");
  // Without a source the description falls back to an empty unit and a maximum of 0. The call also
  // detaches the link from the local parameter, which is destroyed before the fixture's link.
  link.SetSource(nullptr);
  EXPECT_STREQ(link.GetConverter().GetParamInfo().GetUnit(), "");
  EXPECT_EQ(link.GetConverter().GetParamInfo().GetMax(), 0.0f);
}

TEST(ParamTextEnumValueBuilder, NamesTheValuesFromTheMinimum)
{
  // The minimum is 1, so the names are counted from there: value 1 takes the first name and value
  // 2 the second.
  CParamInfo info("Switch", 1, 1.0f, 2.0f, 1.0f);
  CParamTextEnumValueBuilderString builder(&info);
  CCounter infoChanges(info.GetEventProvider());
  builder.SetValue("Off;On");
  EXPECT_EQ(TextOf(info, 1.0f), "Off");
  EXPECT_EQ(TextOf(info, 2.0f), "On");
  EXPECT_EQ(infoChanges.Take(), 1);
  // The same text again leaves the info unchanged. Take starts a new count each time, so the 0
  // stands for this call alone.
  builder.SetValue("Off;On");
  EXPECT_EQ(infoChanges.Take(), 0);
  builder.SetValue("Low;High");
  EXPECT_EQ(TextOf(info, 2.0f), "High");
}

TEST(ParamTextEnumValueBuilder, InfoKeepsTheNamesAfterTheBuilderGoes)
{
  CParamInfo info("Mode", 1, 0.0f, 2.0f, 0.0f);
  {
    CParamTextEnumValueBuilderString builder(&info);
    // The builder is destroyed right after this, so the info must hold the names itself and not
    // refer back to the builder.
    builder.SetValue("Flow;Loop;Trigger");
  }
  EXPECT_EQ(TextOf(info, 2.0f), "Trigger");
}

TEST(ParamTextEnumValueBuilder, OffsetOfExtremeMinimaIsDefined)
{
  EXPECT_EQ(EnumOffsetOf(1.0f), 1);
  EXPECT_EQ(EnumOffsetOf(-2.0f), -1);
  // Converting a NaN or an out-of-range float to int is undefined in C++. These inputs therefore
  // have fixed results: 0 for NaN, and the nearest int limit for values that are too large or too
  // small.
  EXPECT_EQ(EnumOffsetOf(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(EnumOffsetOf(1e20f), INT_MAX);
  EXPECT_EQ(EnumOffsetOf(-1e20f), INT_MIN);

  CParamInfo info("Huge", 1, 1e20f, 1e20f, 1e20f);
  CParamTextEnumValueBuilderString builder(&info);
  builder.SetValue("A;B");
  // The offset is held at INT_MAX, so 0 lies far below the value of the first name. The lookup
  // must answer with the fixed text and not read outside the list.
  EXPECT_EQ(TextOf(info, 0.0f), "Out Of Bounds");
}

} // namespace
