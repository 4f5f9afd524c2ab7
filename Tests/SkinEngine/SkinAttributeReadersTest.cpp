// Attribute readers: numbers with defaults, colours, searches, wildcards and the word tables.

#include "Zentu/SkinEngine/SkinAttributeReaders.h"
#include "Zentu/Containers/NamedAttributes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace Zentu::SkinEngine;

TEST(SkinAttributeReaders, IntegersTakeDefaultOnlyWithoutDigits)
{
  Zentu::Containers::CNamedAttributes attributes;
  // Leading digits are enough, so "12abc" gives 12, and a number too large for an int stops at
  // 2147483647. Text without digits, the empty text included, gives the default of 99.
  const struct
  {
    const char* text;
    int expected;
  } rows[] = {{"12abc", 12}, {" 7", 7}, {"-3", -3}, {"abc", 99}, {"", 99}, {"99999999999", 2147483647}};
  for (const auto& row : rows)
  {
    attributes.SetValue("n", row.text);
    EXPECT_EQ(row.expected, GetIntAttribute(attributes, "n", 99)) << row.text;
  }
  EXPECT_EQ(99, GetIntAttribute(attributes, "missing", 99));

  int value = 5;
  // The result is the number of characters read, and it is 0 both for null and for "x". The two
  // differ in the value: null leaves the 5 alone, while text without a number sets it to 0.
  EXPECT_EQ(0, ParseInt(nullptr, value));
  EXPECT_EQ(5, value);
  EXPECT_EQ(0, ParseInt("x", value));
  EXPECT_EQ(0, value);
  // Sign and digits make three characters; reading stops at the semicolon.
  EXPECT_EQ(3, ParseInt("+42;", value));
  EXPECT_EQ(42, value);
}

TEST(SkinAttributeReaders, Floats)
{
  EXPECT_FLOAT_EQ(1000.0f, ParseFloatOr("1e3", -1.0f));
  EXPECT_FLOAT_EQ(0.5f, ParseFloatOr(".5", -1.0f));
  EXPECT_FLOAT_EQ(-1.0f, ParseFloatOr("", -1.0f));
  EXPECT_FLOAT_EQ(-1.0f, ParseFloatOr("px", -1.0f));
  double value = 7.0;
  // As with ParseInt, null leaves the old value in place.
  EXPECT_EQ(0, ParseDouble(nullptr, value));
  EXPECT_EQ(7.0, value);
  // Four characters belong to the number, so the result is also the position where the unit
  // starts.
  EXPECT_EQ(4, ParseDouble("2.25px", value));
  EXPECT_EQ(2.25, value);
}

TEST(SkinAttributeReaders, ExactComparison)
{
  Zentu::Containers::CNamedAttributes attributes;
  attributes.SetValue("flag", "true");
  attributes.SetValue("empty", "");
  EXPECT_TRUE(IsAttributeEqual(attributes, "flag", "true"));
  EXPECT_FALSE(IsAttributeEqual(attributes, "flag", "TRUE"));
  EXPECT_TRUE(IsAttributeEqual(attributes, "empty", ""));
  // A missing attribute is not the same as an empty one.
  EXPECT_FALSE(IsAttributeEqual(attributes, "missing", ""));
  // Null equals null but not the empty text, so the comparison can tell "no text" from "nothing in
  // it".
  EXPECT_TRUE(TextEquals(nullptr, nullptr));
  EXPECT_FALSE(TextEquals(nullptr, ""));
  EXPECT_TRUE(TextEquals("a", "a"));
  EXPECT_EQ(0, TextLength(nullptr));
  EXPECT_EQ(3, TextLength("abc"));
}

TEST(SkinAttributeReaders, HexColours)
{
  // The digits are read as one number, with no short form: "#FFF" is 0x000FFF, hence 0, 15, 255.
  // Text without '#' is refused. "#GG0000" and the text with a leading space are accepted but give
  // black, and too many F digits still give 255 in each part.
  const struct
  {
    const char* text;
    bool changed;
    int r, g, b;
  } rows[] = {{"#FF8000", true, 255, 128, 0}, {"#FFF", true, 0, 15, 255},  {"#GG0000", true, 0, 0, 0},
              {"red", false, 1, 2, 3},        {" #FF0000", true, 0, 0, 0}, {"#FFFFFFFFFFFF", true, 255, 255, 255}};
  for (const auto& row : rows)
  {
    // Start values that differ from one another show whether a refused text left all three parts
    // untouched.
    unsigned char r = 1, g = 2, b = 3;
    EXPECT_EQ(row.changed, ParseHexColor(row.text, r, g, b)) << row.text;
    EXPECT_EQ(row.r, r) << row.text;
    EXPECT_EQ(row.g, g) << row.text;
    EXPECT_EQ(row.b, b) << row.text;
  }
}

TEST(SkinAttributeReaders, HexColourOfTheGraphics)
{
  Zentu::Graphics::CRGBColor color(1, 2, 3);
  EXPECT_FALSE(ParseHexColor("red", color));
  EXPECT_EQ(Zentu::Graphics::CRGBColor(1, 2, 3), color);
  EXPECT_TRUE(ParseHexColor("#FF8000", color));
  EXPECT_EQ(Zentu::Graphics::CRGBColor(255, 128, 0), color);
}

TEST(SkinAttributeReaders, Searches)
{
  // Searching for the terminator finds it at index 3, which is the length of the text.
  EXPECT_EQ(3, FindCharacter("abc", '\0'));
  EXPECT_EQ(1, FindCharacter("abc", 'b'));
  EXPECT_EQ(-1, FindCharacter("abc", 'z'));
  EXPECT_EQ(-1, FindCharacter(nullptr, 'a'));
  EXPECT_EQ(2, FindLastPercent("50%"));
  EXPECT_EQ(-1, FindLastPercent("50"));
  EXPECT_EQ(0, FindNumberStart("-3"));
  EXPECT_EQ(2, FindNumberStart("px5"));
  // Non-empty text without a number gives 2 here, its length, and not -1; the empty text and null
  // give -1. A caller cannot take a result of 0 or more as proof that a number was found.
  EXPECT_EQ(2, FindNumberStart("ab"));
  EXPECT_EQ(-1, FindNumberStart(""));
  EXPECT_EQ(-1, FindNumberStart(nullptr));
}

TEST(SkinAttributeReaders, Wildcards)
{
  // '*' stands for any run of characters, even an empty one, while '?' is an ordinary character.
  // The matcher must be able to go back and lengthen a run: in "abcbc" against "a*bc" the first
  // "bc" is not at the end, so the star has to take it and leave the second one for the pattern.
  const struct
  {
    const char* text;
    const char* pattern;
    bool match;
  } rows[] = {{"abc", "a*c", true},
              {"abc", "*b", false},
              {"aaab", "*aab", true},
              {"", "*", true},
              {"a", "", false},
              {"abc", "a*c*", true},
              {"dsp.output0", "dsp.output*", true},
              {"dsp.output", "dsp.output*", true},
              {"a?c", "a?c", true},
              {"abc", "a?c", false},
              {"", "", true},
              {"abcbc", "a*bc", true},
              {"abcb", "a*bc", false},
              {"xaxbx", "*a*b*", true}};
  for (const auto& row : rows)
    EXPECT_EQ(row.match, MatchWildcard(row.text, row.pattern)) << row.text << " ~ " << row.pattern;
  EXPECT_TRUE(HasWildcard("a*"));
  EXPECT_FALSE(HasWildcard("a"));
  EXPECT_FALSE(HasWildcard(nullptr));
  // A long hopeless pattern stays fast.
  EXPECT_FALSE(MatchWildcard(std::string(20000, 'a').c_str(), (std::string(50, '*') + "b").c_str()));
}

TEST(SkinAttributeReaders, Words)
{
  // Words are compared with case, so "Boolean" is not recognised and gets 2, the same code as
  // "float". An enumeration shares the code of an integer.
  EXPECT_EQ(0, ParseParamType("boolean"));
  EXPECT_EQ(1, ParseParamType("integer"));
  EXPECT_EQ(1, ParseParamType("enumeration"));
  EXPECT_EQ(2, ParseParamType("Boolean"));
  EXPECT_EQ(2, ParseParamType("float"));
  // Code 6 is shared by "linear", the empty text and unknown words. "Log" with a capital is such a
  // word and does not mean "log", which is 5.
  const struct
  {
    const char* word;
    int code;
  } curves[] = {{"exp", 7},  {"log", 5},    {"exp1", 10},       {"log1", 2}, {"exp2", 11},  {"log2", 1}, {"exp3", 12},
                {"log3", 0}, {"square", 8}, {"square_root", 4}, {"Log", 6},  {"linear", 6}, {"", 6}};
  for (const auto& curve : curves)
    EXPECT_EQ(curve.code, ParseResponseCurve(curve.word)) << curve.word;
}

} // namespace
