/*
 * Writes entries of different kinds into the in-memory stream, reads them back and compares
 * values, entry counts and serialized text. FillAllKinds and ExpectAllKinds are a pair, so a
 * stream that was filled directly and one that was copied go through the same checks. Copies
 * travel through XML text and through a second memory stream. For malformed input the tests build
 * the "type" and "value" level, or the numbered item entries, by hand and then check what the
 * target still holds after the refusal.
 */
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include "TestObjects.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using namespace Zentu::Serialization;
using TestObjects::CFailingWriter;
using TestObjects::CTestBand;

using XmlTest::Compact;
using XmlTest::kDeclaration;

// Names and values here must match ExpectAllKinds, and the number of writes must match the count
// of 7 checked in the first test.
void FillAllKinds(IWriteDataStream& out)
{
  out.WriteInt("i", 5);
  out.WriteFloat("f", 0.5f);
  out.WriteDouble("d", 0.1);
  out.WriteBool("b", true);
  out.WriteString("s", "text");
  // The size is passed separately, so the literal's terminating NUL does not become part of the
  // entry.
  out.WriteData("data", "\x01\x02\x03", 3);
  out.WriteObject("band", CTestBand(-12));
}

// The caller owns the arrays that ReadString and ReadData hand out, which is why both are deleted
// at the end.
void ExpectAllKinds(const IReadDataStream& in)
{
  int i = 0;
  float f = 0;
  double d = 0;
  bool b = false;
  char* s = nullptr;
  void* data = nullptr;
  int size = 0;
  CTestBand band;
  EXPECT_TRUE(in.ReadInt("i", i));
  EXPECT_TRUE(in.ReadFloat("f", f));
  EXPECT_TRUE(in.ReadDouble("d", d));
  EXPECT_TRUE(in.ReadBool("b", b));
  EXPECT_TRUE(in.ReadString("s", s));
  EXPECT_TRUE(in.ReadData("data", data, size));
  EXPECT_TRUE(in.ReadObject("band", band));
  EXPECT_EQ(i, 5);
  EXPECT_EQ(f, 0.5f);
  // Exact comparison is intended: the double has to survive bit for bit, also when the stream was
  // copied through XML text.
  EXPECT_EQ(d, 0.1);
  EXPECT_TRUE(b);
  EXPECT_STREQ(s, "text");
  // Stops before memcmp would read three bytes from a shorter block. ASSERT leaves just this
  // helper, so the calling test goes on.
  ASSERT_EQ(size, 3);
  EXPECT_EQ(std::memcmp(data, "\x01\x02\x03", 3), 0);
  EXPECT_EQ(band.GetGain(), -12);
  delete[] s;
  // The cast is needed because delete[] cannot be applied to a void pointer.
  delete[] static_cast<unsigned char*>(data);
}

TEST(MemDataObject, HoldsEveryKindAndRefusesOtherKinds)
{
  CMemDataObject mem;
  FillAllKinds(mem);
  ExpectAllKinds(mem);
  EXPECT_EQ(mem.GetCount(), 7);

  // The start value 9 tells an untouched output apart from one that a failed read has set.
  int i = 9;
  EXPECT_FALSE(mem.ReadInt("f", i)); // a float is not an int
  EXPECT_FALSE(mem.ReadInt("missing", i));
  EXPECT_EQ(i, 9);
  CTestBand band;
  EXPECT_FALSE(mem.ReadObject("i", band));
}

TEST(MemDataObject, RewriteKeepsOneEntryAndNullTextsSurvive)
{
  CMemDataObject mem;
  mem.WriteInt("a", 1);
  // The second write changes the kind as well as the value, and the entry must be replaced, not
  // added beside the int.
  mem.WriteFloat("a", 2.5f);
  EXPECT_EQ(mem.GetCount(), 1);
  float f = 0;
  EXPECT_TRUE(mem.ReadFloat("a", f));
  EXPECT_EQ(f, 2.5f);

  EXPECT_TRUE(mem.WriteString("s", nullptr));
  EXPECT_TRUE(mem.HasEntry("s"));
  // A non-null start value proves that ReadString really stores null. Starting from nullptr, the
  // check would also pass if nothing had been assigned.
  char* text = reinterpret_cast<char*>(0x1);
  EXPECT_TRUE(mem.ReadString("s", text));
  EXPECT_EQ(text, nullptr);

  EXPECT_TRUE(mem.RemoveEntry("s"));
  // Removing a name that is already gone still counts as success.
  EXPECT_TRUE(mem.RemoveEntry("s"));
  EXPECT_FALSE(mem.HasEntry("s"));
  mem.Clear();
  EXPECT_EQ(mem.GetCount(), 0);
}

TEST(MemDataObject, FailedObjectWriteKeepsTheEarlierEntry)
{
  CMemDataObject mem;
  mem.WriteInt("obj", 1);
  // CFailingWriter writes one entry before it returns false, so this shows that a half-written
  // object does not replace the int stored under the same name.
  EXPECT_FALSE(mem.WriteObject("obj", CFailingWriter()));
  int v = 0;
  EXPECT_TRUE(mem.ReadInt("obj", v));
  EXPECT_EQ(v, 1);
  // A null pointer with a non-zero size is refused, and no entry may be created for it.
  EXPECT_FALSE(mem.WriteData("bad", nullptr, 4));
  EXPECT_FALSE(mem.HasEntry("bad"));
}

// The string is written first, but items are numbered in name order: x becomes Item0 with type 2
// for an int, y becomes Item1 with type 5 for a string.
TEST(MemDataObject, SerializesItemsInNameOrder)
{
  CMemDataObject mem;
  mem.WriteString("y", "why");
  mem.WriteInt("x", 5);
  CXmlDataObject xml("m");
  ASSERT_TRUE(mem.Serialize(xml));
  EXPECT_EQ(Compact(xml), kDeclaration +
                              "<m><ItemsCount>2</ItemsCount>"
                              "<ItemName0>x</ItemName0><Item0><type>2</type><value>BQAAAA==</value></Item0>"
                              "<ItemName1>y</ItemName1><Item1><type>5</type><value>d2h5AA==</value></Item1></m>");
}

TEST(MemDataObject, CopiesIntoAnotherStreamAndBack)
{
  CMemDataObject mem;
  FillAllKinds(mem);
  CMemDataObject nestedSource;
  nestedSource.WriteInt("deep", 7);
  mem.WriteObject("nested", nestedSource);
  // A buffer that was never set is written as an object too, so the copy also has to carry an item
  // whose content has type -1.
  CDataBuffer empty;
  mem.WriteObject("emptyBuffer", empty);

  CXmlDataObject xml("m");
  ASSERT_TRUE(mem.Serialize(xml));
  char* text = nullptr;
  ASSERT_TRUE(xml.SaveToBuffer(text));
  CXmlDataObject loaded("x");
  ASSERT_TRUE(loaded.LoadFromBuffer(text, static_cast<int>(std::strlen(text))));
  // The text is freed before anything is read from the loaded document, so that document must not
  // depend on the caller's buffer.
  delete[] text;

  CMemDataObject copy;
  // Shows that a successful DeSerialize replaces the old content instead of merging into it.
  copy.WriteInt("stale", 1);
  ASSERT_TRUE(copy.DeSerialize(loaded));
  EXPECT_FALSE(copy.HasEntry("stale"));
  // Both sides hold nine entries: seven from FillAllKinds plus "nested" and "emptyBuffer".
  EXPECT_EQ(copy.GetCount(), mem.GetCount());
  ExpectAllKinds(copy);
  CMemDataObject nested;
  ASSERT_TRUE(copy.ReadObject("nested", nested));
  int deep = 0;
  EXPECT_TRUE(nested.ReadInt("deep", deep));
  EXPECT_EQ(deep, 7);

  // Through another memory level it is exact too, and serializes to the same text.
  CMemDataObject serialized;
  ASSERT_TRUE(mem.Serialize(serialized));
  CMemDataObject direct;
  ASSERT_TRUE(direct.DeSerialize(serialized));
  // Both documents get the same root name because that name is part of the compared text.
  CXmlDataObject a("m"), b("m");
  mem.Serialize(a);
  direct.Serialize(b);
  EXPECT_EQ(Compact(a), Compact(b));
}

TEST(MemDataObject, EmptyBufferWritesTypeMinusOne)
{
  CDataBuffer empty;
  CXmlDataObject xml("b");
  ASSERT_TRUE(empty.Serialize(xml));
  EXPECT_EQ(Compact(xml), kDeclaration + "<b><type>-1</type><value></value></b>");
  CDataBuffer read;
  // The buffer starts as an int, so kEmpty at the end proves that reading type -1 cleared it.
  read.SetInt(3);
  char* text = nullptr;
  xml.SaveToBuffer(text);
  CXmlDataObject loaded("x");
  ASSERT_TRUE(loaded.LoadFromBuffer(text, static_cast<int>(std::strlen(text))));
  delete[] text;
  EXPECT_TRUE(read.DeSerialize(loaded));
  EXPECT_EQ(read.GetType(), CDataBuffer::kEmpty);
}

// A stream level made by hand, for the malformed-input cases.
std::unique_ptr<CMemDataObject> Item(int type, const void* data, int size)
{
  auto item = std::make_unique<CMemDataObject>();
  item->WriteInt("type", type);
  item->WriteData("value", data, size);
  return item;
}

// Writes a buffer's level ("type", "value") directly.
class CRawItem : public virtual ISerialize
{
public:
  CRawItem(int type, const void* data, int size) : m_type(type), m_data(data), m_size(size) {}
  bool Serialize(IWriteDataStream& out) const override
  {
    return out.WriteInt("type", m_type) && out.WriteData("value", m_data, m_size);
  }

private:
  int m_type;
  // Borrowed, not copied: the caller's bytes must stay alive until Serialize has run.
  const void* m_data;
  int m_size;
};

// A bad count is refused as a whole: the target must still hold exactly its one earlier entry.
TEST(MemDataObject, CountsAndItemsAreCheckedBeforeAnythingChanges)
{
  const int five = 5;
  struct Case
  {
    const char* label;
    int count;
    int items; // Item0 .. Item<items-1> are present with names
  } const cases[] = {
      {"negative count", -1, 0},
      {"count beyond the items", 2, 1},
      {"huge count", 2000000000, 1},
  };
  for (const Case& c : cases)
  {
    CMemDataObject source;
    source.WriteInt("ItemsCount", c.count);
    for (int i = 0; i < c.items; ++i)
    {
      source.WriteString(("ItemName" + std::to_string(i)).c_str(), "n");
      // The item itself is a valid four-byte int, so the refusal can come from the count alone.
      source.WriteObject(("Item" + std::to_string(i)).c_str(), CRawItem(2, &five, 4));
    }
    CMemDataObject target;
    target.WriteInt("kept", 1);
    EXPECT_FALSE(target.DeSerialize(source)) << c.label;
    EXPECT_EQ(target.GetCount(), 1) << c.label;
    EXPECT_TRUE(target.HasEntry("kept")) << c.label;
  }
  // A level without "ItemsCount" is an error here, unlike in the named attributes reader, which
  // takes a missing count as empty.
  CMemDataObject noCount;
  CMemDataObject target;
  target.WriteInt("kept", 1);
  EXPECT_FALSE(target.DeSerialize(noCount));
  EXPECT_TRUE(target.HasEntry("kept"));
}

// A bad item is handled differently from a bad count: the result is false, yet the item that fits
// is kept.
TEST(MemDataObject, AnItemThatDoesNotFitItsTypeIsDropped)
{
  const int five = 5;
  CMemDataObject source;
  source.WriteInt("ItemsCount", 2);
  source.WriteString("ItemName0", "good");
  source.WriteObject("Item0", CRawItem(2, &five, 4));
  source.WriteString("ItemName1", "bad");
  source.WriteObject("Item1", CRawItem(2, &five, 3)); // an int of 3 bytes
  CMemDataObject target;
  EXPECT_FALSE(target.DeSerialize(source));
  EXPECT_TRUE(target.HasEntry("good"));
  EXPECT_FALSE(target.HasEntry("bad"));
}

// The buffer starts as the int 77 in each case, and a refused value must leave both that kind and
// that number in place.
TEST(DataBuffer, DeSerializeRefusesValuesThatDoNotFitAndKeepsTheOldOne)
{
  // The cases use prefixes of this array: 2 bytes are text without a NUL, 3 bytes are "ab" with
  // its NUL, and 4 bytes have a NUL inside and end in 'c'.
  const unsigned char bytes[] = {'a', 'b', 0, 'c'};
  struct Case
  {
    const char* label;
    int type;
    int size;
  } const cases[] = {
      {"bool of 2 bytes", 1, 2},   {"int of 3 bytes", 2, 3},    {"float of 1 byte", 3, 1},
      {"double of 4 bytes", 4, 4}, {"text without NUL", 5, 2},  {"text with inner NUL", 5, 4},
      {"unknown type", 9, 4},      {"empty with bytes", -1, 1}, {"type below -1", -2, 0},
  };
  for (const Case& c : cases)
  {
    CDataBuffer buffer;
    buffer.SetInt(77);
    EXPECT_FALSE(buffer.DeSerialize(*Item(c.type, bytes, c.size))) << c.label;
    int v = 0;
    EXPECT_TRUE(buffer.GetInt(v)) << c.label;
    EXPECT_EQ(v, 77) << c.label;
  }
  CDataBuffer text;
  // With 3 bytes the single NUL is the last one, the form a text value must have.
  EXPECT_TRUE(text.DeSerialize(*Item(5, bytes, 3)));
  EXPECT_TRUE(text.IsEqualString("ab"));
}

TEST(DataBuffer, IsEqualComparesKindAndValue)
{
  CDataBuffer buffer;
  buffer.SetFloat(0.5f);
  EXPECT_TRUE(buffer.IsEqualFloat(0.5f));
  EXPECT_FALSE(buffer.IsEqualFloat(0.25f));
  // 0.5 is exact in both float and double, so the comparison fails because of the kind and not
  // because of rounding.
  EXPECT_FALSE(buffer.IsEqualDouble(0.5));
  buffer.SetString(nullptr);
  EXPECT_TRUE(buffer.IsEqualString(nullptr));
  // A null text and an empty text are different values.
  EXPECT_FALSE(buffer.IsEqualString(""));
  buffer.SetData(nullptr, 0);
  EXPECT_TRUE(buffer.IsEqualData(nullptr, 0));
  EXPECT_FALSE(buffer.IsEqualData("x", 1));
  buffer.SetBool(true);
  EXPECT_TRUE(buffer.IsEqualBool(true));
  // The kind is compared before the number counts: a stored true is not the int 1.
  EXPECT_FALSE(buffer.IsEqualInt(1));
  EXPECT_STREQ(buffer.GetTypeId(), "{E39EF26D-BED5-40a7-8E3F-F563B4FC5CCE}");
}

} // namespace
