/*
 * Checks the exact text that the value converters give for a float: printed numbers, items of a
 * list, and a parameter's name, range and unit. Tables of cases run through one parameterized test
 * per table type, which builds a new converter, applies the row's settings and compares the result
 * of Text(). Further tests cover what a table cannot show, such as change notifications, clones,
 * the locale and who frees the text. The last tests call the rounding and power-of-ten helpers
 * directly, at the limits of float and int.
 */
#include "InfoTestSupport.h"

#include "Zentu/DataModel/Objects/EnumToText.h"
#include "Zentu/DataModel/Objects/ParamDataToText.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ParamValueToText.h"
#include "Zentu/DataModel/Objects/SignificantDigits.h"

#include <gtest/gtest.h>

#include "Support/DecimalCommaLocale.h"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

using namespace Zentu::DataModel::Objects;
using InfoTest::CNotificationCounter;
using InfoTest::Text;

namespace {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// A single byte, the micro sign in Latin-1 and not the two-byte UTF-8 form. The 0.000001 case
// expects exactly this byte after the number.
const std::string kMicro = "\xB5";

// One row of the number tables. The rows are brace-initialized by position, so reordering the
// fields changes the meaning of the rows below.
struct SFormatCase
{
  const char* textTemplate;
  // The rows accept a field width of 99 but not 100. "%99.0f" pads 1 to 99 characters, while
  // "%100f" is replaced by "%.2f" and prints "1.00".
  const char* format;
  bool suffix;
  // -1 switches rounding off. It is also the converter's starting value, since setting it on a new
  // converter notifies nobody.
  int digits;
  float value;
  // A std::string and not a char pointer, so that rows can compute their text, such as 98 spaces
  // followed by "1".
  std::string expected;
};

// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// SFormatCase. Without it a failing case is reported as the raw bytes of the struct.
void PrintTo(const SFormatCase& c, std::ostream* os)
{
  *os << "template '" << c.textTemplate << "' format '" << c.format << "' suffix " << c.suffix << " digits " << c.digits
      << " value " << c.value;
}

class NumberText : public testing::TestWithParam<SFormatCase>
{
};

TEST_P(NumberText, GivesExactText)
{
  const SFormatCase& c = GetParam();
  CParamValueToText converter(c.format, c.textTemplate);
  converter.SetValueSuffix(c.suffix);
  converter.SetSignificantDigits(c.digits);
  EXPECT_EQ(c.expected, Text(converter, c.value));
}

// "{{" yields one literal brace, and a lone "}" needs no escape. A placeholder that is unknown or
// not closed stays in the text as written. A name runs from its "{" to the next "}", so
// "a{b{value}c" asks for the unknown name "b{value" and comes out unchanged.
INSTANTIATE_TEST_SUITE_P(Templates, NumberText,
                         testing::Values(SFormatCase{"{value}", "%.2f", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value} dB", "%.2f", false, -1, 1.0f, "1.00 dB"},
                                         SFormatCase{"x{{y", "%.2f", false, -1, 1.0f, "x{y"},
                                         SFormatCase{"a{b", "%.2f", false, -1, 1.0f, "a{b"},
                                         SFormatCase{"a{b{{c", "%.2f", false, -1, 1.0f, "a{b{c"},
                                         SFormatCase{"{{value}", "%.2f", false, -1, 1.0f, "{value}"},
                                         SFormatCase{"{other}", "%.2f", false, -1, 1.0f, "{other}"},
                                         SFormatCase{"a}b", "%.2f", false, -1, 1.0f, "a}b"},
                                         SFormatCase{"{value}{value}", "%.2f", false, -1, 1.0f, "1.001.00"},
                                         SFormatCase{"a{b{value}c", "%.2f", false, -1, 1.0f, "a{b{value}c"},
                                         SFormatCase{"", "%.2f", false, -1, 1.0f, ""},
                                         SFormatCase{"{value", "%.2f", false, -1, 1.0f, "{value"}));

// A prefix is expected for positive values up to 0.001 and from 1000 on; between them the number
// is printed unscaled, so 0.002 with two decimals reads "0.00" while 0.001 reads "1.00m". The rows
// for zero, -1500 and infinity get no prefix either. 1125899906842624 is 2 to the power 50, past
// the range of "T"; a float holds it exactly, so all its digits can be compared.
INSTANTIATE_TEST_SUITE_P(SIPrefixes, NumberText,
                         testing::Values(SFormatCase{"{value}", "%.2f", true, -1, 1500.0f, "1.50k"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.0005f, "0.50m"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.002f, "0.00"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.5f, "0.50"},
                                         SFormatCase{"{value}", "%.2f", true, -1, -1500.0f, "-1500.00"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.0f, "0.00"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.000001f, "1.00" + kMicro},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.000000001f, "1.00n"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 0.001f, "1.00m"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 999.0f, "999.00"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 1000.0f, "1.00k"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 2.5e6f, "2.50M"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 3e9f, "3.00G"},
                                         SFormatCase{"{value}", "%.2f", true, -1, 4e12f, "4.00T"},
                                         SFormatCase{"{value}", "%.0f", true, -1, 1125899906842624.0f,
                                                     "1125899906842624"},
                                         SFormatCase{"{value}", "%.2f", true, -1, kInf, "inf"},
                                         SFormatCase{"{value} Hz", "%.1f", true, -1, 20000.0f, "20.0k Hz"}));

// Rounding changes the value, not the number of decimals printed: three digits of 1234.5 are 1230,
// which "%.2f" shows as "1230.00". Below 1 the zeros after the decimal point count as digits too,
// so two digits of 0.0123 leave 0.01 and not 0.012.
INSTANTIATE_TEST_SUITE_P(SignificantDigits, NumberText,
                         testing::Values(SFormatCase{"{value}", "%.2f", false, 3, 1234.5f, "1230.00"},
                                         SFormatCase{"{value}", "%.2f", false, 3, 0.0f, "0.00"},
                                         SFormatCase{"{value}", "%.2f", true, 3, 1234.5f, "1.23k"},
                                         SFormatCase{"{value}", "%.4f", false, 2, 0.0123f, "0.0100"},
                                         SFormatCase{"{value}", "%.2f", false, 3, kNaN, "nan"}));

// Formats from skins: one floating conversion, bounded; anything else prints "%.2f".
INSTANTIATE_TEST_SUITE_P(SafeFormats, NumberText,
                         testing::Values(SFormatCase{"{value}", "%+.1f", false, -1, 2.0f, "+2.0"},
                                         SFormatCase{"{value}", "%08.3f", false, -1, 2.0f, "0002.000"},
                                         SFormatCase{"{value}", "%-6.1f|", false, -1, 2.0f, "2.0   |"},
                                         SFormatCase{"{value}", "%.3e", false, -1, 1500.0f, "1.500e+03"},
                                         SFormatCase{"{value}", "%g", false, -1, 0.25f, "0.25"},
                                         SFormatCase{"{value}", "%lf", false, -1, 0.25f, "0.250000"},
                                         SFormatCase{"{value}", "gain %.1f%%", false, -1, 50.0f, "gain 50.0%"},
                                         SFormatCase{"{value}", "%99.0f", false, -1, 1.0f, std::string(98, ' ') + "1"},
                                         SFormatCase{"{value}", "%s", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%n", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%d", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%f %f", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%*.1f", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%100f", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%.100f", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%Lf", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%1$f", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "ms", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "%", false, -1, 1.0f, "1.00"},
                                         SFormatCase{"{value}", "", false, -1, 1.0f, "1.00"}));

// The printed number is cut at 511 characters, which here drops the digits and leaves only the
// literal x's. The limit applies to the number alone: the template's closing ">" still follows.
TEST(NumberTextBounds, LongLiteralTextIsTruncatedToTheNumberBuffer)
{
  const std::string format = std::string(600, 'x') + "%.1f";
  CParamValueToText converter(format.c_str(), "<{value}>");
  EXPECT_EQ("<" + std::string(511, 'x') + ">", Text(converter, 1.0f));
}

TEST(NumberTextBounds, NullTextsGiveEmptyTemplateAndDefaultFormat)
{
  // A null template acts as an empty one, so no text appears until SetTemplate supplies a
  // placeholder. The null format shows only then, as the default "%.2f".
  CParamValueToText converter(nullptr, nullptr);
  EXPECT_EQ("", Text(converter, 1.0f));
  converter.SetTemplate("{value}");
  EXPECT_EQ("1.00", Text(converter, 1.0f));
}

TEST(NumberTextLocale, PrintsAPointWhateverTheProcessLocale)
{
  ZentuTest::CDecimalCommaLocale comma;
  // Under a locale with a decimal point the expectations below would hold whatever the converter
  // did, so the test stops here when the comma locale could not be set.
  ASSERT_TRUE(comma.IsSet()) << ZentuTest::CDecimalCommaLocale::Missing();
  CParamValueToText converter("%.2f", "{value}");
  EXPECT_EQ("1.50", Text(converter, 1.5f));
  EXPECT_EQ("-0.25", Text(converter, -0.25f));
}

TEST(NumberTextSettings, SettersNotifyOnlyOnChange)
{
  CParamValueToText converter("%.2f", "{value}");
  CNotificationCounter counter(converter.GetEventProvider());
  // These four calls repeat the values the converter already holds, two from its constructor and
  // two from its defaults, so none may notify.
  converter.SetFormat("%.2f");
  converter.SetTemplate("{value}");
  converter.SetValueSuffix(false);
  converter.SetSignificantDigits(-1);
  EXPECT_EQ(0, counter.count);
  converter.SetFormat("%.1f");
  converter.SetTemplate("{value} s");
  converter.SetValueSuffix(true);
  converter.SetSignificantDigits(2);
  EXPECT_EQ(4, counter.count);
  // An unsafe format stores the default, which is a change from "%.1f" once only.
  converter.SetFormat("%s");
  converter.SetFormat("%n");
  EXPECT_EQ(5, counter.count);
  EXPECT_STREQ("%.2f", converter.GetFormat());
}

TEST(NumberTextSettings, CloneKeepsSettingsAndIsIndependent)
{
  CParamValueToText converter("%.1f", "{value} ms");
  converter.SetValueSuffix(true);
  converter.SetSignificantDigits(2);
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  converter.SetTemplate("{value}");
  // The clone still has the old template: 1234 rounds to 1200 at two digits, then prints as "1.2k"
  // with " ms" after it. The next check shows the new template reached the original only.
  EXPECT_EQ("1.2k ms", Text(*clone, 1234.0f));
  EXPECT_EQ("1.2k", Text(converter, 1234.0f));
}

// ToText hands over an array that the caller must free with delete[]. Two live results must not
// share storage, or a second call would overwrite the first text and the second delete[] would
// free it twice.
TEST(NumberTextSettings, EveryCallReturnsANewArray)
{
  CParamValueToText converter("%.2f", "{value}");
  char* first = nullptr;
  char* second = nullptr;
  converter.ToText(1.0f, first);
  converter.ToText(1.0f, second);
  EXPECT_NE(first, second);
  EXPECT_STREQ(first, second);
  delete[] first;
  delete[] second;
}

struct SEnumCase
{
  const char* list;
  // The value that selects the first item: with offset 1, "One" belongs to 1 and 0 is out of
  // bounds.
  int offset;
  float value;
  const char* expected;
};

void PrintTo(const SEnumCase& c, std::ostream* os)
{
  *os << "list '" << c.list << "' offset " << c.offset << " value " << c.value;
}

class ListText : public testing::TestWithParam<SEnumCase>
{
};

TEST_P(ListText, GivesItemOrOutOfBounds)
{
  const SEnumCase& c = GetParam();
  CEnumToText converter(c.list, c.offset);
  EXPECT_EQ(std::string(c.expected), Text(converter, c.value));
}

// The item index matches adding 0.5 and cutting toward zero: 1.4 gives 1, 2.5 gives 3 and is out
// of bounds, and -0.9 becomes -0.4 and still selects item 0. Empty items count, so "a;;b" has
// three and "a;" has two, but an empty list has none. With the smallest int as offset, subtracting
// it from 0 does not fit an int, so the range check must cope with that.
INSTANTIATE_TEST_SUITE_P(
    Items, ListText,
    testing::Values(SEnumCase{"Flow;Loop;Trigger", 0, 0.0f, "Flow"}, SEnumCase{"Flow;Loop;Trigger", 0, 1.4f, "Loop"},
                    SEnumCase{"Flow;Loop;Trigger", 0, 2.5f, "Out Of Bounds"},
                    SEnumCase{"Flow;Loop;Trigger", 0, -2.0f, "Out Of Bounds"},
                    SEnumCase{"Flow;Loop;Trigger", 0, -0.9f, "Flow"}, SEnumCase{"Flow;Loop;Trigger", 0, 0.5f, "Loop"},
                    SEnumCase{"Flow;Loop;Trigger", 0, 2.4f, "Trigger"}, SEnumCase{"a;;b", 0, 1.0f, ""},
                    SEnumCase{"a;;b", 0, 2.0f, "b"}, SEnumCase{"a;", 0, 1.0f, ""}, SEnumCase{";a", 0, 0.0f, ""},
                    SEnumCase{";a", 0, 1.0f, "a"}, SEnumCase{"", 0, 0.0f, "Out Of Bounds"},
                    SEnumCase{"One;Two", 1, 1.0f, "One"}, SEnumCase{"One;Two", 1, 0.0f, "Out Of Bounds"},
                    SEnumCase{"One;Two", -2147483647 - 1, 0.0f, "Out Of Bounds"},
                    SEnumCase{"One;Two", 2147483647, -1.0f, "Out Of Bounds"}));

// Values that convert to no int are guarded, never undefined.
INSTANTIATE_TEST_SUITE_P(Unconvertible, ListText,
                         testing::Values(SEnumCase{"Up;Down", 0, kNaN, "Out Of Bounds"},
                                         SEnumCase{"Up;Down", 0, kInf, "Out Of Bounds"},
                                         SEnumCase{"Up;Down", 0, -kInf, "Out Of Bounds"},
                                         SEnumCase{"Up;Down", 0, 3e9f, "Out Of Bounds"},
                                         SEnumCase{"Up;Down", 0, -3e9f, "Out Of Bounds"}));

TEST(ListTextSettings, SetListReplacesItemsAndOffsetAndCloneIsIndependent)
{
  CEnumToText converter("Up;Down");
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  converter.SetList("Zero;One;Two", 5);
  EXPECT_EQ(3, converter.GetCount());
  // The new offset applies together with the new list: 7 - 5 = 2 selects the third item.
  EXPECT_EQ("Two", Text(converter, 7.0f));
  EXPECT_EQ("Down", Text(*clone, 1.0f));
  converter.SetList(nullptr, 0);
  EXPECT_EQ(0, converter.GetCount());
}

TEST(DataText, DefaultTemplateShowsTheDescribedParameter)
{
  CParamDataToText converter;
  converter.GetParamInfo().CopyFrom(
      CParamInfo("Delay", 2, 0.0f, 300.0f, 0.0f, "ms", "", new CParamValueToText("%.0f", "{value}")));
  // The number comes from the parameter's own converter, whose "%.0f" turns 12.4 into "12"; the
  // default template adds the unit after a space.
  EXPECT_EQ("12 ms", Text(converter, 12.4f));
}

TEST(DataText, EveryPlaceholderExpands)
{
  CParamDataToText converter;
  converter.GetParamInfo().CopyFrom(
      CParamInfo("View Mode", 1, 0.0f, 2.0f, 1.0f, "", "Display", new CEnumToText("Flow;Loop;Trigger")));
  converter.SetTemplate("{name}|{comment}|{value}|{min}|{max}|{default}|{unit}|{text_value}|{{x}|{other}");
  // {value} uses the data converter's own one-decimal format, while {text_value} asks the
  // parameter's converter and so gives the item name. The empty unit leaves nothing between its
  // bars.
  EXPECT_EQ("View Mode|Display|2.0|0.0|2.0|1.0||Trigger|{x}|{other}", Text(converter, 2.0f));
}

// The limits and the default go through the same format and prefix scaling as {value}: 20 stays
// "20.0" and 20000 becomes "20.0k". The value passed in does not appear, as the template never
// names it.
TEST(DataText, RangeUsesTheConverterOptions)
{
  CParamDataToText converter;
  converter.GetParamInfo().CopyFrom(CParamInfo("Frequency", 2, 20.0f, 20000.0f, 1000.0f, "Hz"));
  converter.SetValueSuffix(true);
  converter.SetTemplate("{min}-{max} {unit}, {default}");
  EXPECT_EQ("20.0-20.0k Hz, 1.0k", Text(converter, 0.0f));
}

TEST(DataText, CloneHasAnEmptyDescription)
{
  CParamDataToText converter;
  converter.GetParamInfo().CopyFrom(CParamInfo("Delay", 2, 0.0f, 300.0f, 0.0f, "ms"));
  // This format reaches {value} only. The default template prints through the parameter's
  // converter, so the original still reads "5.00 ms" below.
  converter.SetFormat("%.0f");
  std::unique_ptr<IParamValueToText> clone(converter.Clone());
  // The trailing space is the template's separator before a unit that is empty in the clone.
  EXPECT_EQ("5.00 ", Text(*clone, 5.0f));
  EXPECT_EQ("5.00 ms", Text(converter, 5.0f));
  auto& copy = dynamic_cast<CParamDataToText&>(*clone);
  copy.SetTemplate("{value}");
  // Shows that the format was cloned although the description was not.
  EXPECT_EQ("5", Text(copy, 5.0f));
}

TEST(DataText, UnsafeFormatFallsBackToItsOwnDefault)
{
  CParamDataToText converter;
  converter.SetFormat("%s%s%s");
  converter.SetTemplate("{value}");
  // The fallback here has one decimal, unlike the "%.2f" of CParamValueToText, so the two defaults
  // must not be merged.
  EXPECT_EQ("2.5", Text(converter, 2.5f));
}

struct SRoundCase
{
  float x;
  int digits;
  float expected;
};

TEST(SignificantDigitsHelpers, RoundAsSpecified)
{
  // Zero digits round to a whole number with halves away from zero, so 2.5 gives 3 and -2.5 gives
  // -3. Negative digits leave the value alone. 0.49999997 guards against adding 0.5 in float,
  // where the sum becomes 1. The last rows take the smallest and very large floats and the largest
  // digit count, where a power of ten could underflow or overflow.
  const SRoundCase cases[] = {
      {1234.5f, 2, 1200.0f}, {0.123456f, 3, 0.123f},      {-1234.5f, 2, -1200.0f}, {0.0f, 3, 0.0f},
      {2.5f, 0, 3.0f},       {-2.5f, 0, -3.0f},           {1234.5f, 3, 1230.0f},   {0.123f, 2, 0.12f},
      {0.0123f, 2, 0.01f},   {0.49999997f, 0, 0.0f},      {7.0f, -1, 7.0f},        {1e-45f, 3, 1e-45f},
      {3e38f, 2, 3e38f},     {123.0f, 2147483647, 123.0f}};
  for (const SRoundCase& c : cases)
    EXPECT_FLOAT_EQ(c.expected, RoundToSignificantDigits(c.x, c.digits)) << c.x << " with " << c.digits;
  // NaN never compares equal, so it cannot be a row of the table. The infinities are compared
  // exactly because the tolerance of EXPECT_FLOAT_EQ would also accept the largest finite float.
  EXPECT_TRUE(std::isnan(RoundToSignificantDigits(kNaN, 3)));
  EXPECT_EQ(kInf, RoundToSignificantDigits(kInf, 3));
  EXPECT_EQ(-kInf, RoundToSignificantDigits(-kInf, 0));
}

TEST(SignificantDigitsHelpers, PowerOfTen)
{
  EXPECT_DOUBLE_EQ(0.01, PowerOfTen(-2));
  EXPECT_DOUBLE_EQ(1000.0, PowerOfTen(3));
  EXPECT_DOUBLE_EQ(1.0, PowerOfTen(0));
  EXPECT_DOUBLE_EQ(1e22, PowerOfTen(22));
  // The smallest int has no positive counterpart, so an exponent cannot simply be negated here;
  // the result must underflow to exactly zero.
  EXPECT_EQ(0.0, PowerOfTen(-2147483647 - 1));
}

} // namespace
