/*
 * Shortens a name to a byte limit by counting the excess bytes and using them up one removal at a
 * time. If the spaces alone cover the excess, only as many as needed are dropped; otherwise all of
 * them go and successive passes thin out the words. The passes share one running excess by
 * reference, which ends the work as soon as it reaches zero.
 */
#include "Zentu/Audio/Plugin/ShortenName.h"

#include <string>
#include <vector>

namespace Zentu {
namespace Audio {
namespace Plugin {

namespace {

// Character classes of the C locale, whatever locale the host has set.
bool IsPunctuation(char c)
{
  const unsigned char u = static_cast<unsigned char>(c);
  const bool printable = u > 0x20 && u < 0x7F;
  const bool alnum = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
  return printable && !alnum;
}

bool IsRemovablePunctuation(char c)
{
  return IsPunctuation(c) && c != '(' && c != ')';
}

bool IsLower(char c)
{
  return c >= 'a' && c <= 'z';
}

bool IsLowerVowel(char c)
{
  return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y';
}

using CWords = std::vector<std::string>;

CWords Split(const std::string& text, bool keepEmpty)
{
  // Two spaces in a row give an empty word between them; keeping it makes the word count exactly
  // one more than the space count, which DropSpaces relies on.
  CWords words;
  std::string::size_type start = 0;
  for (;;)
  {
    const std::string::size_type space = text.find(' ', start);
    const std::string word = text.substr(start, space == std::string::npos ? std::string::npos : space - start);
    if (keepEmpty || !word.empty())
      words.push_back(word);
    if (space == std::string::npos)
      return words;
    start = space + 1;
  }
}

// Removing spaces is enough: the gaps nearest the end go first.
std::string DropSpaces(const std::string& name, int excess)
{
  const CWords words = Split(name, true);
  std::string result = words.back();
  int dropped = 0;
  for (auto word = words.rbegin() + 1; word != words.rend(); ++word)
  {
    // Each step back crosses one space of the original. With an excess of 1, "Low Pass Filter"
    // becomes "Low PassFilter".
    if (dropped < excess)
      ++dropped;
    else
      result.insert(0, 1, ' ');
    result.insert(0, *word);
  }
  return result;
}

// One removal pass over a word from its last character to its second (or first); stops once
// the excess is used up.
template <typename Remove>
void RemoveBackwards(std::string& word, std::string::size_type first, int& excess, Remove remove)
{
  // i stays one above the index under test, so an erase shifts only characters already visited and
  // the unsigned counter cannot wrap when first is 0.
  for (std::string::size_type i = word.size(); i > first && excess > 0; --i)
  {
    if (remove(word, i - 1))
    {
      word.erase(i - 1, 1);
      --excess;
    }
  }
}

void PunctuationPass(std::string& word, int& excess)
{
  // Starting at 0 lets leading punctuation go too, so a word such as "-" can end up empty.
  RemoveBackwards(word, 0, excess,
                  [](const std::string& w, std::string::size_type i) { return IsRemovablePunctuation(w[i]); });
}

void VowelPass(std::string& word, int& excess)
{
  RemoveBackwards(word, 1, excess, [](const std::string& w, std::string::size_type i) { return IsLowerVowel(w[i]); });
}

void RepeatPass(std::string& word, int& excess)
{
  // Compared with the word as it was before the pass; removing from the end keeps the lower
  // indices of both texts aligned.
  const std::string before = word;
  RemoveBackwards(word, 1, excess,
                  [&before](const std::string&, std::string::size_type i) { return before[i] == before[i - 1]; });
}

bool IsLowerOrPunctuation(char c)
{
  return IsLower(c) || IsRemovablePunctuation(c);
}

void LowerCasePass(std::string& word, int& excess)
{
  if (word.size() < 2)
    return;
  // The last character is set aside so that it goes after the inner ones: "Ctf" becomes "Cf" with
  // an excess of 1 and "C" with 2.
  const char last = word.back();
  word.pop_back();
  RemoveBackwards(word, 1, excess,
                  [](const std::string& w, std::string::size_type i) { return IsLowerOrPunctuation(w[i]); });
  if (excess > 0 && IsLowerOrPunctuation(last))
    --excess;
  else
    word.push_back(last);
}

std::string Squeeze(const std::string& name, int maxLength, int excess)
{
  CWords words = Split(name, false);
  using CPass = void (*)(std::string&, int&);
  const CPass passes[] = {PunctuationPass, VowelPass, RepeatPass, LowerCasePass};
  for (CPass pass : passes)
  {
    // Each pass covers all words, last first, before the next begins. "Filter Cutoff" at 8 bytes
    // arrives with an excess of 4, and the vowel pass alone yields "FltrCtff".
    for (auto word = words.rbegin(); word != words.rend() && excess > 0; ++word)
      pass(*word, excess);
  }
  std::string joined;
  for (const std::string& word : words)
    joined += word;
  // The joined text is still excess bytes longer than maxLength here, so the resize can only cut.
  if (excess > 0)
    joined.resize(static_cast<std::string::size_type>(maxLength));
  return joined;
}

} // namespace

Core::CCharString ShortenName(int maxLength, const Core::CCharString& name)
{
  const int length = name.GetLength();
  if (length <= maxLength || maxLength < 0)
    return name;
  const std::string text(name.GetString(), static_cast<std::string::size_type>(length));
  const int excess = length - maxLength;
  const int remaining = excess - name.CountOccurrences(" ");
  const std::string result = remaining <= 0 ? DropSpaces(text, excess) : Squeeze(text, maxLength, remaining);
  return Core::CCharString(result.c_str());
}

} // namespace Plugin
} // namespace Audio
} // namespace Zentu
