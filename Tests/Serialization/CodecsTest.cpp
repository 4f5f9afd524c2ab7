#include "Zentu/Serialization/Base64.h"
#include "Zentu/Serialization/XmlEntities.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu::Serialization;

std::string Encode(const std::string& bytes)
{
  std::unique_ptr<char[]> text(EncodeBase64(bytes.data(), static_cast<int>(bytes.size())));
  return text.get();
}

TEST(Base64, EncodesGroupsWithPadding)
{
  EXPECT_EQ(Encode("abc"), "YWJj");
  EXPECT_EQ(Encode("ab"), "YWI=");
  EXPECT_EQ(Encode("a"), "YQ==");
  EXPECT_EQ(Encode("\xFF"), "/w==");
  EXPECT_EQ(Encode(""), "");
  EXPECT_EQ(Encode(std::string("\x00\x01\x02\xFB\xFF", 5)), "AAEC+/8=");
}

TEST(Base64, DecodesWhatItEncodes)
{
  struct Case
  {
    const char* text;
    std::string bytes;
  } const cases[] = {
      {"YWJj", "abc"}, {"YQ==", "a"}, {"YWI=", "ab"}, {"", ""}, {"AAEC+/8=", std::string("\x00\x01\x02\xFB\xFF", 5)},
  };
  for (const Case& c : cases)
  {
    int size = -7;
    std::unique_ptr<unsigned char[]> bytes(DecodeBase64(c.text, size));
    ASSERT_NE(bytes, nullptr) << c.text;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.get()), static_cast<std::size_t>(size)), c.bytes)
        << c.text;
  }
}

TEST(Base64, RejectsMalformedTextAndLeavesSizeAlone)
{
  const char* const cases[] = {
      "YWJ",      // length not a multiple of 4
      "YW\nJj",   // white space is never skipped
      "YW Jj",    // blank inside
      "YW*j",     // outside the alphabet
      "YWJ\xC3",  // byte above 127
      "=WJj",     // pad in the first position
      "Y=Jj",     // pad in the second position
      "YW=j",     // pad followed by a character
      "YQ==YWJj", // pad before the last group
  };
  for (const char* text : cases)
  {
    int size = 42;
    std::unique_ptr<unsigned char[]> bytes(DecodeBase64(text, size));
    EXPECT_EQ(bytes, nullptr) << text;
    EXPECT_EQ(size, 42) << text;
  }
  int size = 42;
  EXPECT_EQ(DecodeBase64(nullptr, size), nullptr);
}

std::string Escape(const char* text)
{
  std::unique_ptr<char[]> escaped(EncodeXmlEntities(text));
  return escaped ? escaped.get() : "<null>";
}

std::string Unescape(const char* text)
{
  std::unique_ptr<char[]> decoded(DecodeXmlEntities(text));
  return decoded ? decoded.get() : "<null>";
}

TEST(XmlEntities, EscapesSpecialCharactersAndControlBytes)
{
  EXPECT_EQ(Escape("a<b & \"c\""), "a&lt;b &amp; &quot;c&quot;");
  EXPECT_EQ(Escape("it's > 2"), "it&apos;s &gt; 2");
  EXPECT_EQ(Escape("\t\n\x1F"), "&#x09;&#x0A;&#x1F;");
  EXPECT_EQ(Escape("caf\xC3\xA9 \x7F"), "caf\xC3\xA9 \x7F");
  // A text that looks like a reference is escaped like any other, so it reads back as written.
  EXPECT_EQ(Escape("&#x41;"), "&amp;#x41;");
  EXPECT_EQ(Escape("ends &#x"), "ends &amp;#x");
  EXPECT_EQ(Escape(""), "<null>");
  EXPECT_EQ(Escape(nullptr), "<null>");
}

TEST(XmlEntities, DecodesReferencesAndKeepsMalformedOnes)
{
  struct Case
  {
    const char* text;
    const char* decoded;
  } const cases[] = {
      {"&lt;&#65;&#x42;&amp;", "<AB&"},
      {"&quot;&apos;&gt;", "\"'>"},
      {"&#321;", "A"}, // decimal above 255 wraps
      {"&#x0A;&#x09;", "\n\t"},
      {"a&b", "a&b"},           // an & that starts no entity stays
      {"x&#x4G;y", "x&#x4G;y"}, // bad digit: the text is kept, decoding goes on
      {"x&#12a;y", "x&#12a;y"},
      {"ends &#x", "ends &#x"},
      {"ends &#x41", "ends &#x41"},       // no semicolon
      {"&#;&#x;", "&#;&#x;"},             // no digits
      {"a&#0;b&#256;c", "a&#0;b&#256;c"}, // a NUL would cut the text
      {"&amp;#x41;", "&#x41;"},
      {"&am", "&am"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Unescape(c.text), c.decoded) << c.text;
  EXPECT_EQ(Unescape(""), "<null>");
  EXPECT_EQ(Unescape(nullptr), "<null>");
}

TEST(XmlEntities, RoundTripsEveryByte)
{
  std::string all;
  for (int c = 1; c < 256; ++c)
    all += static_cast<char>(c);
  EXPECT_EQ(Unescape(Escape(all.c_str()).c_str()), all);
}

} // namespace
