/*
 * Checks a tokenizer that scans a string split at one separator character, starting from either
 * end. A scan begins with First or Last, moves with Next or Previous, and ends when IsDone is
 * true. The tests compare whole scans in both directions, then change direction midway and step
 * past the end.
 */
#include "Zentu/Core/StringTokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Zentu::Core::CCharString;
using Zentu::Core::CStringTokenizer;

namespace {

// Copies each token into a std::string at once, so the result does not depend on the tokenizer or
// the source, which end with this function.
std::vector<std::string> Forwards(const char* text, char separator)
{
  const CCharString source(text);
  CStringTokenizer tokenizer(source, separator);
  std::vector<std::string> tokens;
  for (tokenizer.First(); !tokenizer.IsDone(); tokenizer.Next())
    tokens.emplace_back(tokenizer.GetToken().GetString());
  return tokens;
}

// The mirror of Forwards: the tokens come out last first.
std::vector<std::string> Backwards(const char* text, char separator)
{
  const CCharString source(text);
  CStringTokenizer tokenizer(source, separator);
  std::vector<std::string> tokens;
  for (tokenizer.Last(); !tokenizer.IsDone(); tokenizer.Previous())
    tokens.emplace_back(tokenizer.GetToken().GetString());
  return tokens;
}

struct TokenCase
{
  const char* text;
  std::vector<std::string> tokens; // in forward order
};

// A text with n separators has n + 1 tokens, so ";;" gives three empty ones. The empty text is the
// exception and gives none. Spaces next to a separator belong to the token.
TEST(StringTokenizer, BothDirectionsGiveTheSameTokens)
{
  const TokenCase cases[] = {
      {"a;b;c", {"a", "b", "c"}},
      {";a", {"", "a"}},
      {"a;", {"a", ""}},
      {"a;;b", {"a", "", "b"}},
      {"", {}},
      {";", {"", ""}},
      {";;", {"", "", ""}},
      {"single", {"single"}},
      {"Stereo;Mid-Side", {"Stereo", "Mid-Side"}},
      {" x ; y ", {" x ", " y "}},
  };
  for (const TokenCase& c : cases)
  {
    EXPECT_EQ(c.tokens, Forwards(c.text, ';')) << '"' << c.text << '"';
    const std::vector<std::string> reversed(c.tokens.rbegin(), c.tokens.rend());
    EXPECT_EQ(reversed, Backwards(c.text, ';')) << '"' << c.text << '"';
  }
  EXPECT_EQ((std::vector<std::string>{"-a", "b"}), Forwards("-a b", ' '));
}

// Without tokens a scan is over as soon as it starts, from either end, and the current token reads
// as an empty string.
TEST(StringTokenizer, EmptySourceIsDoneAtOnce)
{
  const CCharString empty;
  CStringTokenizer tokenizer(empty, ';');
  tokenizer.First();
  EXPECT_TRUE(tokenizer.IsDone());
  tokenizer.Last();
  EXPECT_TRUE(tokenizer.IsDone());
  EXPECT_STREQ("", tokenizer.GetToken().GetString());
}

// The position is the current token and not a gap between tokens, so turning round never returns
// the same token twice: from "b", Next gives "c" and Previous gives "a". Stepping beyond the first
// or the last token ends the scan.
TEST(StringTokenizer, ChangingDirectionMovesPastTheCurrentToken)
{
  const CCharString source("a;b;c");
  CStringTokenizer tokenizer(source, ';');

  tokenizer.Last();
  tokenizer.Previous();
  EXPECT_STREQ("b", tokenizer.GetToken().GetString());
  tokenizer.Next();
  EXPECT_STREQ("c", tokenizer.GetToken().GetString());
  tokenizer.Next();
  EXPECT_TRUE(tokenizer.IsDone());

  tokenizer.First();
  tokenizer.Next();
  EXPECT_STREQ("b", tokenizer.GetToken().GetString());
  tokenizer.Previous();
  EXPECT_STREQ("a", tokenizer.GetToken().GetString());
  tokenizer.Previous();
  EXPECT_TRUE(tokenizer.IsDone());

  // After the backward scan reached the first token, Next goes on with the second.
  tokenizer.Last();
  tokenizer.Previous();
  tokenizer.Previous();
  EXPECT_STREQ("a", tokenizer.GetToken().GetString());
  tokenizer.Next();
  EXPECT_STREQ("b", tokenizer.GetToken().GetString());
  EXPECT_FALSE(tokenizer.IsDone());
}

TEST(StringTokenizer, ScanningPastTheEndStaysDone)
{
  const CCharString source("a;b");
  CStringTokenizer tokenizer(source, ';');
  tokenizer.First();
  tokenizer.Next();
  tokenizer.Next();
  ASSERT_TRUE(tokenizer.IsDone());
  // A further Next must neither wrap round nor bring back the last token.
  tokenizer.Next();
  EXPECT_TRUE(tokenizer.IsDone());
  EXPECT_STREQ("", tokenizer.GetToken().GetString());
  tokenizer.SetEnd();
  EXPECT_TRUE(tokenizer.IsDone());
  tokenizer.First(); // a new scan starts over
  EXPECT_FALSE(tokenizer.IsDone());
  EXPECT_STREQ("a", tokenizer.GetToken().GetString());
}

} // namespace
