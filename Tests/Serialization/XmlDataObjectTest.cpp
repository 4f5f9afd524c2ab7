/*
 * Checks the XML stream against literal text, then loads that text again from a buffer or a file
 * and compares the values. CTestState supplies a document with nested levels, for which both the
 * indented file form and the compact buffer form are fixed. Further tests cover text and entry
 * names that XML cannot hold directly, number parsing, and loads that fail or are interrupted.
 * After such a load the earlier document must still be there and usable.
 */
#include "Zentu/Serialization/XmlDataObject.h"
#include "Zentu/System/Interruption.h"

#include "TestObjects.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <locale>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using namespace Zentu::Serialization;
using TestObjects::CFailingWriter;
using TestObjects::CTestCircle;
using TestObjects::CTestState;

using XmlTest::Compact;
using XmlTest::kDeclaration;

// The process id in the path keeps test runs in parallel processes apart. Within one process two
// objects with the same tag would share a file, so each needs its own tag.
class TempFile
{
public:
  explicit TempFile(const char* tag)
    : m_path(testing::TempDir() + "h3_xml_" + tag + "_" + std::to_string(getpid()) + ".xml")
  {
  }
  ~TempFile() { std::remove(m_path.c_str()); }
  const char* Path() const { return m_path.c_str(); }
  std::string Read() const
  {
    // Binary mode on both sides keeps line ends as they are, which the comparisons with literal
    // text depend on.
    std::ifstream file(m_path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
  // The temporary stream is closed at the end of the statement, so the text is in the file when
  // Write returns.
  void Write(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }

private:
  std::string m_path;
};

// Returns a marker text for a failed read, so a missing entry shows up in the comparison instead
// of looking like an empty string.
std::string ReadText(const IReadDataStream& in, const char* name)
{
  char* text = nullptr;
  if (!in.ReadString(name, text))
    return "<absent>";
  std::string result(text);
  delete[] text;
  return result;
}

// The name given here gives way to the root of the loaded text. If loading fails, the failure is
// recorded and the result is still a usable object, so callers can dereference it.
std::unique_ptr<CXmlDataObject> Loaded(const std::string& text)
{
  auto xml = std::make_unique<CXmlDataObject>("unused");
  EXPECT_TRUE(xml->LoadFromBuffer(text.data(), static_cast<int>(text.size()))) << text;
  return xml;
}

// Floats are written with up to 11 significant digits and doubles with up to 20, trailing zeros
// dropped. That is more than the 9 and 17 digits needed to restore them exactly, and it is why
// 0.1f appears as 0.10000000149.
TEST(XmlDataObject, ScalarsHaveTheirExactTextForms)
{
  CXmlDataObject xml("state");
  xml.WriteInt("i", -60);
  xml.WriteFloat("f", 0.1f);
  xml.WriteFloat("big", 1e20f);
  xml.WriteFloat("half", 0.5f);
  xml.WriteDouble("d", 1.0 / 3.0);
  xml.WriteBool("t", true);
  xml.WriteBool("n", false);
  const unsigned char bytes[] = {'a', 'b', 'c', 0xFF};
  xml.WriteData("data", bytes, 4);
  // Null data of size zero is valid and gives an empty element, the same form as an empty string.
  xml.WriteData("none", nullptr, 0);
  xml.WriteString("s", "a<b & \"c\"");
  xml.WriteString("empty", "");
  EXPECT_EQ(Compact(xml), kDeclaration + "<state><i>-60</i><f>0.10000000149</f><big>1.00000002e+20</big>"
                                         "<half>0.5</half><d>0.33333333333333331483</d><t>1</t><n>0</n>"
                                         "<data>YWJj/w==</data><none></none><s>a&lt;b &amp; &quot;c&quot;</s>"
                                         "<empty></empty></state>");
}

CTestState MakeState()
{
  CTestState state;
  state.count = 2;
  state.gain = 0.5f;
  state.ratio = 0.25;
  state.enabled = true;
  state.name = "User";
  state.blob = "abc";
  state.shape = std::make_unique<CTestCircle>(2.0f);
  state.levels.Resize(2, true);
  state.levels[0] = 0.5f;
  state.levels[1] = -1.0f;
  // Set in reverse order on purpose: the expected text lists "a" before "b".
  state.attributes.SetValue("b", "2");
  state.attributes.SetValue("a", "1");
  return state;
}

// Must match MakeState and the entry names in CTestState exactly, including the four-space indent
// and the final newline. The attribute items "0" and "1" appear as _.0 and _.1 because an XML name
// cannot start with a digit.
const char kPrettyState[] = R"(<?xml version="1.0" encoding="utf-8" ?>
<state>
    <count>2</count>
    <gain>0.5</gain>
    <ratio>0.25</ratio>
    <enabled>1</enabled>
    <name>User</name>
    <blob>YWJj</blob>
    <shape>
        <isNull>0</isNull>
        <type>{5E5E0002-0000-4000-8000-000000000002}</type>
        <content>
            <radius>2</radius>
        </content>
    </shape>
    <levels>
        <levelCount>2</levelCount>
        <level0>0.5</level0>
        <level1>-1</level1>
    </levels>
    <attributes>
        <count>2</count>
        <_.0>
            <name>a</name>
            <value>1</value>
        </_.0>
        <_.1>
            <name>b</name>
            <value>2</value>
        </_.1>
    </attributes>
</state>
)";

void ExpectSameState(const CTestState& read, const CTestState& written)
{
  EXPECT_EQ(read.count, written.count);
  EXPECT_EQ(read.gain, written.gain);
  EXPECT_EQ(read.ratio, written.ratio);
  EXPECT_EQ(read.enabled, written.enabled);
  EXPECT_EQ(read.name, written.name);
  EXPECT_EQ(read.blob, written.blob);
  // Both must have a shape or both must lack one, otherwise the Size calls below would go through
  // a null pointer.
  ASSERT_EQ(read.shape != nullptr, written.shape != nullptr);
  if (read.shape)
  {
    EXPECT_EQ(read.shape->Size(), written.shape->Size());
  }
  // Equal sizes are required before the loop uses one index for both vectors.
  ASSERT_EQ(read.levels.GetSize(), written.levels.GetSize());
  for (int i = 0; i < read.levels.GetSize(); ++i)
    EXPECT_EQ(read.levels[i], written.levels[i]);
  EXPECT_EQ(read.attributes.GetCount(), written.attributes.GetCount());
  EXPECT_STREQ(read.attributes.GetValue("a"), written.attributes.GetValue("a"));
  EXPECT_STREQ(read.attributes.GetValue("b"), written.attributes.GetValue("b"));
}

TEST(XmlDataObject, StateHasExactPrettyAndCompactFormsAndReadsBack)
{
  const CTestState state = MakeState();
  CXmlDataObject xml("state");
  ASSERT_TRUE(state.Serialize(xml));

  TempFile file("state");
  ASSERT_TRUE(xml.SaveToFile(file.Path()));
  EXPECT_EQ(file.Read(), kPrettyState);

  // Derives the compact form from the indented one by dropping each newline and the spaces after
  // it, so "\n    <count>" becomes "<count>". This works because no value in kPrettyState contains
  // a newline.
  std::string compact = kPrettyState;
  std::string squeezed;
  for (std::size_t i = 0; i < compact.size(); ++i)
  {
    if (compact[i] == '\n')
    {
      while (i + 1 < compact.size() && compact[i + 1] == ' ')
        ++i;
      continue;
    }
    squeezed += compact[i];
  }
  EXPECT_EQ(Compact(xml), squeezed);

  // Created with another root name to show that the name does not matter for loading.
  CXmlDataObject fromFile("other");
  ASSERT_TRUE(fromFile.LoadFromFile(file.Path()));
  CTestState readFromFile;
  EXPECT_TRUE(readFromFile.DeSerialize(fromFile));
  ExpectSameState(readFromFile, state);

  CTestState readFromBuffer;
  EXPECT_TRUE(readFromBuffer.DeSerialize(*Loaded(squeezed)));
  ExpectSameState(readFromBuffer, state);
  // Reading back and writing again gives the same text.
  CXmlDataObject again("state");
  readFromBuffer.Serialize(again);
  EXPECT_EQ(Compact(again), squeezed);
}

TEST(XmlDataObject, NullMemberAndEmptyVectorForms)
{
  CTestState state;
  CXmlDataObject xml("s");
  ASSERT_TRUE(state.Serialize(xml));
  const std::string text = Compact(xml);
  EXPECT_NE(text.find("<shape><isNull>1</isNull></shape>"), std::string::npos) << text;
  EXPECT_NE(text.find("<levels><levelCount>0</levelCount></levels>"), std::string::npos) << text;
  EXPECT_NE(text.find("<attributes><count>0</count></attributes>"), std::string::npos) << text;

  // Starts from a filled state, so the read has to remove the shape, the levels and the attributes
  // and not merely leave them empty.
  CTestState read = MakeState();
  EXPECT_TRUE(read.DeSerialize(*Loaded(text)));
  EXPECT_EQ(read.shape, nullptr);
  EXPECT_EQ(read.levels.GetSize(), 0);
  EXPECT_EQ(read.attributes.GetCount(), 0);
}

// A rewrite removes the old element and appends a new one, so a, written first, ends up after b.
// Document order is therefore the order of the last writes.
TEST(XmlDataObject, RewritingAnEntryMovesItToTheEnd)
{
  CXmlDataObject xml("r");
  xml.WriteInt("a", 1);
  xml.WriteInt("b", 2);
  xml.WriteInt("a", 3);
  EXPECT_EQ(Compact(xml), kDeclaration + "<r><b>2</b><a>3</a></r>");
  int a = 0;
  EXPECT_TRUE(xml.ReadInt("a", a));
  EXPECT_EQ(a, 3);
  EXPECT_TRUE(xml.RemoveEntry("b"));
  // Removing a missing name is a success, as in the memory stream.
  EXPECT_TRUE(xml.RemoveEntry("missing"));
  EXPECT_FALSE(xml.HasEntry("b"));
  xml.Clear();
  // Clear removes the entries but keeps the root element and its name.
  EXPECT_EQ(Compact(xml), kDeclaration + "<r />");
}

TEST(XmlDataObject, TextReadsBackExactlyAsWritten)
{
  // Covers text that looks like a reference or a CDATA section, whitespace that parsing could
  // drop, control characters, line ends that XML parsers normalise, and UTF-8 sequences that break
  // off early. The checks at the end of the test address t0, t3 and t6 by position, so new texts
  // belong at the end of the list.
  const char* const texts[] = {
      "&#x41;",
      "ends &#x",
      "   ",
      "\t\n",
      "a  b ",
      " lead",
      "line1\nline2\r\n",
      "\x01\x02\x1F",
      "<&>\"'",
      "caf\xC3\xA9",
      "]]> and <![CDATA[",
      "",
      "caf\xE9",
      "\xE3",
      "a\xF0\x9F",
      "\r\n",
      " \r ",
  };
  CXmlDataObject xml("texts");
  for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
    ASSERT_TRUE(xml.WriteString(("t" + std::to_string(i)).c_str(), texts[i]));

  TempFile file("texts");
  ASSERT_TRUE(xml.SaveToFile(file.Path()));
  // The file has the indented form and the buffer the compact one. Indentation must not leak into
  // the values of the first.
  CXmlDataObject fromFile("x");
  ASSERT_TRUE(fromFile.LoadFromFile(file.Path()));
  const auto fromBuffer = Loaded(Compact(xml));
  for (int i = 0; i < static_cast<int>(std::size(texts)); ++i)
  {
    const std::string name = "t" + std::to_string(i);
    EXPECT_EQ(ReadText(xml, name.c_str()), texts[i]) << "in memory, " << name;
    EXPECT_EQ(ReadText(fromFile, name.c_str()), texts[i]) << "file, " << name;
    EXPECT_EQ(ReadText(*fromBuffer, name.c_str()), texts[i]) << "buffer, " << name;
  }
  const std::string compact = Compact(xml);
  // The ampersand is escaped, otherwise the text would come back as the letter A.
  EXPECT_NE(compact.find("<t0>&amp;#x41;</t0>"), std::string::npos) << compact;
  // Text made up of whitespace goes into a CDATA section, which keeps it from being taken for
  // layout.
  EXPECT_NE(compact.find("<t3><![CDATA[\t\n]]></t3>"), std::string::npos) << compact;
  // Line ends next to other characters become references, since a parser would turn a plain CR LF
  // into a single LF.
  EXPECT_NE(compact.find("<t6>line1&#x0A;line2&#x0D;&#x0A;</t6>"), std::string::npos) << compact;
}

TEST(XmlDataObject, CharacterReferencesDecodeToUtf8)
{
  // Decimal 233 and hexadecimal E9 are the same character, two bytes in UTF-8, while 1F600 needs
  // four. The references in the comment and in the attribute must not disturb the entries around
  // them.
  const auto xml = Loaded("<r><a>caf&#233;</a><b>&#xE9;&#x1F600;&#65;</b>"
                          "<!-- &#233; --><d a=\"&#233;\">x</d></r>");
  EXPECT_EQ(ReadText(*xml, "a"), "caf\xC3\xA9");
  // The literal is split because the A would otherwise be read as another digit of the hex escape
  // before it.
  EXPECT_EQ(ReadText(*xml, "b"), "\xC3\xA9\xF0\x9F\x98\x80"
                                 "A");
  EXPECT_EQ(ReadText(*xml, "d"), "x");
}

TEST(XmlDataObject, NumbersParseAsAPrefixAndMalformedEntriesFail)
{
  const auto xml = Loaded("<r><i>12abc</i><j> 42</j><neg>-60</neg><b2>2</b2><yes>yes</yes><one>1</one>"
                          "<f>abc</f><e></e><big>99999999999</big><obj><x>1</x></obj>"
                          "<bad64>YW*j</bad64><short64>YWJ</short64></r>");
  // The value 7 is what the variable holds before each read, so a case with ok set to false
  // expects it unchanged. "12abc" gives 12 from its leading digits, while 99999999999 is beyond
  // the range of int and fails instead of being cut to the largest value.
  struct IntCase
  {
    const char* name;
    bool ok;
    int value;
  } const ints[] = {{"i", true, 12}, {"j", true, 42},   {"neg", true, -60}, {"f", false, 7},
                    {"e", false, 7}, {"big", false, 7}, {"obj", false, 7},  {"missing", false, 7}};
  for (const IntCase& c : ints)
  {
    int value = 7;
    EXPECT_EQ(xml->ReadInt(c.name, value), c.ok) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
  bool flag = false;
  // As a bool, neither the number 2 nor the word yes is accepted.
  EXPECT_FALSE(xml->ReadBool("b2", flag));
  EXPECT_FALSE(xml->ReadBool("yes", flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(xml->ReadBool("one", flag));
  EXPECT_TRUE(flag);
  float f = 3.0f;
  EXPECT_FALSE(xml->ReadFloat("f", f));
  EXPECT_EQ(f, 3.0f);
  double d = 3.0;
  EXPECT_FALSE(xml->ReadDouble("e", d));
  EXPECT_EQ(d, 3.0);

  // One value contains a character outside the base64 alphabet, the other has three characters
  // where groups of four are needed. A failed ReadData leaves both the pointer and the size as
  // they were.
  for (const char* name : {"bad64", "short64"})
  {
    void* data = reinterpret_cast<void*>(0x1);
    int size = 5;
    EXPECT_FALSE(xml->ReadData(name, data, size)) << name;
    EXPECT_EQ(data, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(size, 5);
  }
}

// A process locale with a decimal comma and digit grouping (unnamed: no setlocale involved).
class CCommaPunct : public std::numpunct<char>
{
protected:
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  // The string holds the number 3 as a character code, not the digit, and means groups of three.
  // With this locale a stream would print 1234567 as 1.234.567 and 1234.5 as 1.234,5.
  std::string do_grouping() const override { return "\3"; }
};

TEST(XmlDataObject, NumbersIgnoreTheProcessLocale)
{
  // The new locale owns the facet and deletes it, so there is no matching delete here.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CCommaPunct));
  CXmlDataObject xml("r");
  xml.WriteFloat("f", 1234.5f);
  xml.WriteInt("i", 1234567);
  const std::string text = Compact(xml);
  float f = 0;
  int i = 0;
  const bool readF = xml.ReadFloat("f", f);
  const bool readI = xml.ReadInt("i", i);
  // Writing and reading both happen under the changed locale. It is restored before the first
  // check, so that a failure message and the tests that follow do not run with it.
  std::locale::global(previous);
  EXPECT_EQ(text, kDeclaration + "<r><f>1234.5</f><i>1234567</i></r>");
  EXPECT_TRUE(readF);
  EXPECT_EQ(f, 1234.5f);
  EXPECT_TRUE(readI);
  EXPECT_EQ(i, 1234567);
}

TEST(XmlDataObject, SpecialFloatingValuesReadBack)
{
  CXmlDataObject xml("r");
  xml.WriteFloat("nan", std::nanf(""));
  xml.WriteDouble("inf", INFINITY);
  xml.WriteDouble("ninf", -INFINITY);
  const auto loaded = Loaded(Compact(xml));
  float f = 0.0f;
  double d = 0.0;
  EXPECT_TRUE(loaded->ReadFloat("nan", f));
  // A NaN is not equal to itself, so EXPECT_EQ could not be used here.
  EXPECT_TRUE(std::isnan(f));
  EXPECT_TRUE(loaded->ReadDouble("inf", d));
  EXPECT_EQ(d, INFINITY);
  EXPECT_TRUE(loaded->ReadDouble("ninf", d));
  EXPECT_EQ(d, -INFINITY);
}

// The names include an empty one, some that start with a digit, one with a space and one that
// already looks escaped. Each must find its own value again after a load.
TEST(XmlDataObject, EntryNamesThatAreNotXmlNamesReadBack)
{
  const char* const names[] = {"0", "10", "9lives", "a b", "_.x", "", "x.y", "caf\xC3\xA9"};
  CXmlDataObject xml("r");
  for (const char* name : names)
    ASSERT_TRUE(xml.WriteString(name, name));
  const auto loaded = Loaded(Compact(xml));
  for (const char* name : names)
    EXPECT_EQ(ReadText(*loaded, name), name) << name;
  EXPECT_EQ(CXmlBaseDataObject::MakeElementName("plain_name-1.x"), "plain_name-1.x");
  EXPECT_EQ(CXmlBaseDataObject::MakeElementName("0"), "_.0");
  // The prefix _. marks an escaped name, and in it a dot starts a two-digit hex code: the space
  // becomes .20.
  EXPECT_EQ(CXmlBaseDataObject::MakeElementName("a b"), "_.a.20b");
  // This name has to be escaped although XML would allow it, since it would otherwise be read back
  // as x. Its dot becomes .2E.
  EXPECT_EQ(CXmlBaseDataObject::MakeElementName("_.x"), "_._.2Ex");
}

TEST(XmlDataObject, FailedLoadsKeepTheDocument)
{
  const auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i)
      text += "<a>";
    for (int i = 0; i < depth; ++i)
      text += "</a>";
    return text;
  };
  // One level deeper than allowed. The same text with exactly kMaxDepth levels is accepted further
  // down, which fixes the limit from both sides.
  const std::string deep = nested(CXmlDataObject::kMaxDepth + 1);
  const std::string inputs[] = {
      "",
      "not xml",
      "<?xml version=\"1.0\" ?><r><a>1</a>", // truncated
      "<r><a>1</b></r>",                     // mismatched end tag
      deep,
  };
  CXmlDataObject xml("r");
  xml.WriteInt("kept", 5);
  for (const std::string& input : inputs)
  {
    // Only the first 40 characters go into the message, because the deeply nested input is long.
    EXPECT_FALSE(xml.LoadFromBuffer(input.data(), static_cast<int>(input.size()))) << input.substr(0, 40);
    int kept = 0;
    EXPECT_TRUE(xml.ReadInt("kept", kept));
    EXPECT_EQ(kept, 5);
  }
  EXPECT_FALSE(xml.LoadFromBuffer(nullptr, 0));
  const std::string deepest = nested(CXmlDataObject::kMaxDepth);
  CXmlDataObject other("o");
  EXPECT_TRUE(other.LoadFromBuffer(deepest.data(), static_cast<int>(deepest.size())));
  EXPECT_FALSE(xml.LoadFromFile("/nonexistent/h3/file.xml"));
  // After all the failed loads the document must still accept writes, not just reads.
  EXPECT_TRUE(xml.WriteInt("after", 1));
  EXPECT_EQ(Compact(xml), kDeclaration + "<r><kept>5</kept><after>1</after></r>");
}

TEST(XmlDataObject, InterruptedBufferLoadKeepsTheDocument)
{
  CXmlDataObject xml("state");
  xml.WriteInt("kept", 1);
  const std::string text = "<other><new>2</new></other>";
  Zentu::System::CInterruption::Request();
  const bool loaded = xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size()));
  // The request stays in force until it is cleared, so this comes before any check: otherwise the
  // second load below and later tests would be interrupted too.
  Zentu::System::CInterruption::Clear();
  EXPECT_FALSE(loaded);
  EXPECT_EQ(Compact(xml), kDeclaration + "<state><kept>1</kept></state>");
  EXPECT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  EXPECT_TRUE(xml.HasEntry("new"));
}

// What follows the first root element is ignored and does not make the load fail.
TEST(XmlDataObject, BufferWithTwoRootsLoadsTheFirst)
{
  const std::string text = "<first><v>1</v></first><second><v>2</v></second>";
  CXmlDataObject xml("r");
  ASSERT_TRUE(xml.LoadFromBuffer(text.data(), static_cast<int>(text.size())));
  int v = 0;
  EXPECT_TRUE(xml.ReadInt("v", v));
  EXPECT_EQ(v, 1);
}

TEST(XmlDataObject, SignatureOfALoadedFileIsKept)
{
  TempFile file("bom");
  // The file starts with the three-byte UTF-8 signature and uses CR LF with a two-space indent.
  // Saving keeps the signature, but the layout becomes LF with four spaces.
  file.Write("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" ?>\r\n<r>\r\n  <v>3</v>\r\n</r>\r\n");
  CXmlDataObject xml("x");
  ASSERT_TRUE(xml.LoadFromFile(file.Path()));
  int v = 0;
  EXPECT_TRUE(xml.ReadInt("v", v));
  EXPECT_EQ(v, 3);
  ASSERT_TRUE(xml.SaveToFile(file.Path()));
  EXPECT_EQ(file.Read(), "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<r>\n    <v>3</v>\n</r>\n");
}

TEST(XmlDataObject, FailedObjectWriteKeepsTheEarlierEntry)
{
  CXmlDataObject xml("r");
  xml.WriteInt("obj", 1);
  // The same rule as for the memory stream: a failed object write must not cost the entry that had
  // this name before.
  EXPECT_FALSE(xml.WriteObject("obj", CFailingWriter()));
  int v = 0;
  EXPECT_TRUE(xml.ReadInt("obj", v));
  EXPECT_EQ(v, 1);
}

// With no element behind the stream each operation reports failure and leaves its output alone.
// That includes RemoveEntry, which returns true for a missing name in a real document. Clear has
// no result, so the test just requires that it can be called.
TEST(XmlDataObject, StreamWithoutElementFailsEverything)
{
  CXmlBaseDataObject none(nullptr);
  int i = 4;
  char* text = nullptr;
  EXPECT_FALSE(none.WriteInt("a", 1));
  EXPECT_FALSE(none.WriteString("a", "x"));
  EXPECT_FALSE(none.WriteObject("a", CTestCircle()));
  EXPECT_FALSE(none.ReadInt("a", i));
  EXPECT_FALSE(none.ReadString("a", text));
  EXPECT_FALSE(none.HasEntry("a"));
  EXPECT_FALSE(none.RemoveEntry("a"));
  none.Clear();
  EXPECT_EQ(i, 4);
}

} // namespace
