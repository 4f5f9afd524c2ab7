// Display names in the lengths the host wants, and the shortening rules behind them.

#include "ZentuExt/RTASPlugin/PlugInNames.h"
#include "Zentu/Audio/Plugin/ShortenName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Zentu::Core::CCharString;

std::string Shorten(int max, const char* name)
{
  return Zentu::Audio::Plugin::ShortenName(max, CCharString(name)).GetString();
}

struct ShortenCase
{
  int max;
  const char* name;
  const char* expected;
};

TEST(ShortenNameTest, Table)
{
  const ShortenCase cases[] = {
      {8, "Abcd Efg", "Abcd Efg"}, // exactly max, spaces kept
      {20, "Short", "Short"},
      {5, "", ""},
      {8, "Ab Cdefgh", "AbCdefgh"}, // only the space goes
      {8, "Abcd Efgh", "AbcdEfgh"},
      {10, "Ab Cde Fghi", "Ab CdeFghi"}, // the gap nearest the end goes first
      {9, "Ab Cde Fghi", "AbCdeFghi"},
      {10, "Ab  Cd Efgh", "Ab  CdEfgh"}, // adjacent spaces are separate gaps
      {9, "Ab  Cd Efgh", "Ab CdEfgh"},
      {8, "Ab Cdefghij", "AbCdfghj"}, // vowels of the last word, from its end
      {3, "Bypass", "Bps"},           // vowels, then one repeat
      {4, "ABCDEFGH", "ABCD"},        // nothing removable: cut
      {6, "A.B,C", "A.B,C"},
      {3, "A.B,C", "ABC"},         // punctuation anywhere, from the end
      {3, "(A)B", "(A)"},          // brackets stay; cut at the end
      {4, "Abc Xyz", "AbcX"},      // all spaces go when they are not enough
      {5, "Hello World", "HlWrd"}, // passes finish the last word before the first
      {2, "Aaaa", "Aa"},           // repeats compared with the word before the pass
      {5, "Ozzzzy", "Ozzzz"},
      {3, "Ozzzzy", "Ozz"},
  };
  for (const ShortenCase& c : cases)
    EXPECT_EQ(Shorten(c.max, c.name), c.expected) << c.max << " '" << c.name << "'";
}

TEST(ShortenNameTest, ResultHasExactlyMaxBytes)
{
  const char* names[] = {"Ostrel's Wavelorn RTAS (Stereo)", "A b c d e f g h i j k", "\xC3\xA9\xC3\xA9\xC3\xA9xx",
                         "Mixed-Case_Name, with: punctuation!!"};
  for (const char* name : names)
  {
    const std::size_t length = std::string(name).size();
    for (std::size_t max = 1; max < 12; ++max)
      EXPECT_EQ(Shorten(static_cast<int>(max), name).size(), std::min(max, length)) << name << " " << max;
  }
}

TEST(PlugInNamesTest, ThreeFormsOfTheProductName)
{
  struct Case
  {
    const char* product;
    const char* expected;
  };
  const Case cases[] = {
      {"Ostrel's Wavelorn", "Ostrel's Wavelorn\nOA Wavelorn\nOAWavlrn"},
      // Channel suffixes shrink in the full form only; the short forms drop "RTAS".
      {"Ostrel's Wavelorn (Stereo)", "Ostrel's Wavelorn S\nOAWavelorn(Ster)\nOAWvn(S)"},
      {"Wavelorn(Mono) RTAS", "Wavelorn M RTAS\nWavelorn(Mono) \nWvlrn(M)"},
  };
  for (const Case& c : cases)
  {
    CCharString names;
    ZentuExt::RTASPlugin::BuildPlugInNames(c.product, names);
    EXPECT_STREQ(names.GetString(), c.expected) << c.product;
  }
}

TEST(PlugInNamesTest, FullFormIsFittedTo31)
{
  CCharString names;
  ZentuExt::RTASPlugin::BuildPlugInNames("Ostrel's Extremely Long Product Name (Mono)", names);
  const std::string text = names.GetString();
  const std::string full = text.substr(0, text.find('\n'));
  EXPECT_EQ(full.size(), 31u);
  EXPECT_EQ(full.substr(full.size() - 1), "M");
}

} // namespace
