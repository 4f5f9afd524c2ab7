// Random edits applied to a CCharString and to a std::string model must agree.

#include "Zentu/Core/CharString.h"

#include <gtest/gtest.h>

#include "Support/TestSeed.h"

#include <algorithm>
#include <random>
#include <string>

using Zentu::Core::CCharString;

namespace {

// Draws from only four characters, so that short patterns often occur in the text and the search
// and replace steps have matches to work on. The length may be zero. The upper bound of 3 keeps
// the array's terminating NUL from being picked.
std::string RandomText(std::mt19937& random, int maxLength)
{
  static const char kAlphabet[] = "ab;-";
  std::uniform_int_distribution<int> length(0, maxLength);
  std::uniform_int_distribution<int> pick(0, 3);
  std::string text(static_cast<std::size_t>(length(random)), ' ');
  for (char& c : text)
    c = kAlphabet[pick(random)];
  return text;
}

// Continues after each match, so "aaaa" holds "aa" twice. The pattern must not be empty, because
// the search would then stay at the same position for ever.
int CountNonOverlapping(const std::string& text, const std::string& pattern)
{
  int count = 0;
  for (std::size_t at = text.find(pattern); at != std::string::npos; at = text.find(pattern, at + pattern.size()))
    ++count;
  return count;
}

TEST(CharStringModel, RandomEditsMatchStdString)
{
  // The seed goes into the failure trace, so a failing sequence can be run again.
  const unsigned seed = ZentuTest::TestSeed();
  std::mt19937 random(seed);
  ZENTU_TRACE_SEED(seed);

  CCharString text;
  std::string model;
  std::uniform_int_distribution<int> operation(0, 8);
  for (int step = 0; step < 5000; ++step)
  {
    // Taken before the edit, because the cases below judge their positions against the old length.
    const int length = static_cast<int>(model.size());
    // Reaches two positions beyond either end, so out-of-range arguments are exercised as well.
    std::uniform_int_distribution<int> index(-2, length + 2);
    const std::string argument = RandomText(random, 6);
    switch (operation(random))
    {
    case 0:
      text.Assign(argument.c_str(), step % 2 == 0);
      model = argument;
      break;
    case 1:
      text.Append(argument.c_str(), step % 2 == 0);
      model += argument;
      break;
    case 2: {
      const int at = index(random);
      text.Insert(argument.c_str(), at);
      // An insert position outside the text changes nothing, while the position equal to the
      // length appends.
      if (at >= 0 && at <= length)
        model.insert(static_cast<std::size_t>(at), argument);
      break;
    }
    case 3: {
      const int n = index(random);
      text.Truncate(n, step % 3 == 0);
      // A negative length empties the text and one beyond the end leaves it alone. The clamp is
      // needed because std::string::resize would pad the model.
      model.resize(static_cast<std::size_t>(std::clamp(n, 0, length)));
      break;
    }
    case 4: {
      // Skipped because the counting helper and the loop below both need a non-empty pattern.
      if (argument.empty())
        break;
      const std::string replacement = RandomText(random, 3);
      const int expected = CountNonOverlapping(model, argument);
      EXPECT_EQ(expected, text.Replace(argument.c_str(), replacement.c_str()));
      std::string replaced;
      std::size_t from = 0;
      // Rebuilds the model piece by piece. With "ab;ab", pattern "ab" and replacement "-", the
      // match at 0 adds "-", the match at 3 adds ";-", and the empty rest gives "-;-". Since the
      // search runs on the old text, inserted text is not matched again.
      for (std::size_t at = model.find(argument); at != std::string::npos; at = model.find(argument, from))
      {
        replaced += model.substr(from, at - from) + replacement;
        from = at + argument.size();
      }
      model = replaced + model.substr(from);
      break;
    }
    case 5: {
      const int from = std::max(0, index(random));
      const int to = index(random);
      const CCharString source(text);
      text.AssignSubString(source, from, to);
      // Both bounds are inclusive. For "ab;-" with from 1 and to 9, last becomes 3 and the result
      // is the three characters "b;-". A start past the end or reversed bounds give empty text.
      const int last = std::min(to, length - 1);
      model = from >= length || last < from
                  ? std::string()
                  : model.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(last - from + 1));
      break;
    }
    case 6: {
      const int at = std::max(0, index(random));
      const int found = text.FindString(at, argument.c_str());
      // A start at or past the end finds nothing, even for an empty pattern, where
      // std::string::find would report a match at the end.
      const std::size_t expected =
          at >= length ? std::string::npos : model.find(argument, static_cast<std::size_t>(at));
      EXPECT_EQ(expected == std::string::npos ? -1 : static_cast<int>(expected), found);
      break;
    }
    case 7:
      // The string's own text is an argument here, so formatting must read it before overwriting
      // it.
      text.Format("%s|%d", text.GetString(), step);
      model += "|" + std::to_string(step);
      break;
    default:
      // Appending the string to itself doubles it, so the text is cut back to 50 once it passes
      // 200 characters, which keeps the run short.
      text.AppendString(text);
      model += model;
      if (model.size() > 200)
      {
        text.Truncate(50);
        model.resize(50);
      }
      break;
    }
    // Stops at the first difference, since every later step would build on the wrong text.
    ASSERT_EQ(model, text.GetString()) << "step " << step;
    ASSERT_EQ(static_cast<int>(model.size()), text.GetLength()) << "step " << step;
    ASSERT_GE(text.GetBuffer().GetCapacity(), text.GetBuffer().GetSize());
  }
}

} // namespace
