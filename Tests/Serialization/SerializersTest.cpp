/*
 * Writes typed pointers, vectors and named attributes through their serializers, reads them back
 * and checks the entry names they produce. Memory streams serve as levels that can be filled by
 * hand, while XML documents show the exact text. Several tests start the target with old content,
 * which reveals whether a reader replaces it, leaves it alone or changes it in part. The readers
 * differ in this respect: the dynamic vector and attribute readers keep the target on a bad count,
 * while the fixed-length vector reader keeps the elements it got before failing.
 */
#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include "TestObjects.h"
#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace Zentu::Serialization;
using TestObjects::CTestBand;
using TestObjects::CTestCircle;
using TestObjects::CTestUnregistered;
using TestObjects::ITestShape;
using Floats = Zentu::Core::TDynamicVector<float>;
using Bands = Zentu::Core::TDynamicVector<CTestBand>;

using XmlTest::Compact;

TEST(TypeSerializer, WritesAndReadsPolymorphicMembers)
{
  CMemDataObject mem;
  const CTestCircle circle(3.5f);
  ASSERT_TRUE(SerializeTypedPointer(mem, "shape", &circle));
  // A null pointer is a valid member: it is stored as "isNull" alone, without type or content, as
  // the XML text at the end of this test shows.
  ASSERT_TRUE(SerializeTypedPointer(mem, "none", nullptr));

  ITestShape* read = nullptr;
  ASSERT_TRUE(DeSerializeTypedPointer(mem, "shape", read));
  // The reader returns an object that the caller must delete. It is handed to the unique_ptr
  // before the first ASSERT that could leave the test.
  std::unique_ptr<ITestShape> owned(read);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Size(), 3.5f);
  EXPECT_STREQ(read->GetTypeId(), CTestCircle::StaticClassId());

  // Reading a stored null succeeds and sets the pointer to null. A failed read also gives null, so
  // the return value is what tells the two apart.
  ITestShape* none = reinterpret_cast<ITestShape*>(0x1);
  EXPECT_TRUE(DeSerializeTypedPointer(mem, "none", none));
  EXPECT_EQ(none, nullptr);

  CXmlDataObject xml("r");
  SerializeTypedPointer(xml, "none", nullptr);
  EXPECT_EQ(Compact(xml), "<?xml version=\"1.0\" encoding=\"utf-8\" ?><r><none><isNull>1</isNull></none></r>");
}

// A member level written by hand.
class CMember : public virtual ISerialize
{
public:
  // A null type leaves out the "type" entry, and withContent set to false leaves out "content".
  CMember(const char* type, bool withContent) : m_type(type), m_withContent(withContent) {}
  bool Serialize(IWriteDataStream& out) const override
  {
    // The member claims to hold an object, so the read has to go on to the type and content, where
    // the prepared defect lies.
    out.WriteBool("isNull", false);
    if (m_type != nullptr)
      out.WriteString("type", m_type);
    if (m_withContent)
      out.WriteObject("content", CMemDataObject()); // no "radius": the circle cannot read it
    // Reports success even for an incomplete member, otherwise WriteObject would not keep the
    // level and the test would see an absent entry instead.
    return true;
  }

private:
  const char* m_type;
  bool m_withContent;
};

TEST(TypeSerializer, UnreadableMembersGiveNullAndLeakNothing)
{
  // Compared with a count taken beforehand, not with zero. In the "badContent" case a circle has
  // to exist before its content can be read, and it must be destroyed when that read fails.
  const int aliveBefore = CTestCircle::s_alive;
  CMemDataObject mem;
  const CTestUnregistered unregistered;
  SerializeTypedPointer(mem, "unknown", &unregistered);
  mem.WriteObject("noType", CMember(nullptr, true));
  mem.WriteObject("badContent", CMember(CTestCircle::StaticClassId(), true));
  mem.WriteObject("noContent", CMember(CTestCircle::StaticClassId(), false));
  // The id of an interface names no class that an object could be created from.
  mem.WriteObject("interfaceAsClass", CMember(ITestShape::StaticClassId(), true));
  mem.WriteObject("empty", CMemDataObject());
  for (const char* name : {"unknown", "noType", "badContent", "noContent", "interfaceAsClass", "empty", "absent"})
  {
    // A failed read must set the pointer to null, so it starts with another value. "absent" in the
    // list is a name that was never written.
    ITestShape* read = reinterpret_cast<ITestShape*>(0x1);
    EXPECT_FALSE(DeSerializeTypedPointer(mem, name, read)) << name;
    EXPECT_EQ(read, nullptr) << name;
  }
  EXPECT_EQ(CTestCircle::s_alive, aliveBefore);
}

TEST(TypeSerializer, WriteStopsAtTheFirstFailure)
{
  // An XML stream without element refuses the first write.
  CXmlBaseDataObject none(nullptr);
  const CTestCircle circle;
  EXPECT_FALSE(CTypeSerializer(&circle).Serialize(none));
  // A null pointer still needs its "isNull" entry written, so it fails on this stream as well.
  EXPECT_FALSE(CTypeSerializer(nullptr).Serialize(none));
}

// Eleven elements are used to pass from one digit to two: the names go from item9 to item10, with
// no padding or separator.
TEST(VectorSerializer, NamesItemsWithBareDecimalIndexes)
{
  Floats values(11);
  for (int i = 0; i < 11; ++i)
    values[i] = static_cast<float>(i);
  CXmlDataObject xml("r");
  ASSERT_TRUE(SerializeVector(xml, values, "v", "item"));
  const std::string text = Compact(xml);
  EXPECT_NE(text.find("<v><itemCount>11</itemCount><item0>0</item0><item1>1</item1>"), std::string::npos) << text;
  EXPECT_NE(text.find("<item9>9</item9><item10>10</item10></v>"), std::string::npos) << text;

  // Starts with two elements, so the reader has to grow the vector to the stored count.
  Floats read(2);
  ASSERT_TRUE(DeSerializeVector(xml, read, "v", "item"));
  ASSERT_EQ(read.GetSize(), 11);
  EXPECT_EQ(read[10], 10.0f);
}

TEST(VectorSerializer, ObjectElementsAndShrinking)
{
  Bands bands(3);
  bands[0] = CTestBand(1);
  bands[1] = CTestBand(2);
  bands[2] = CTestBand(3);
  CMemDataObject mem;
  ASSERT_TRUE(SerializeVector(mem, bands, "bands", "band"));

  // Starts with five elements, so the reader has to shrink the vector to three.
  Bands read(5);
  ASSERT_TRUE(DeSerializeVector(mem, read, "bands", "band"));
  ASSERT_EQ(read.GetSize(), 3);
  EXPECT_EQ(read[2].GetGain(), 3);

  Bands empty;
  // Writing the empty vector under the same name replaces the whole level, and reading it back
  // must empty a vector that still holds three bands.
  ASSERT_TRUE(SerializeVector(mem, empty, "bands", "band"));
  ASSERT_TRUE(DeSerializeVector(mem, read, "bands", "band"));
  EXPECT_EQ(read.GetSize(), 0);
}

// TVectorDeSerializer takes the length from the vector it is given and not from the stored count:
// three elements are read from a level that holds five.
TEST(VectorSerializer, FixedLengthReaderReadsOnlyItsOwnSize)
{
  Floats five(5);
  for (int i = 0; i < 5; ++i)
    five[i] = static_cast<float>(i + 1);
  CMemDataObject level;
  TVectorSerializer<Floats>(&five, "x").Serialize(level);

  Floats three(3);
  TVectorDeSerializer<Floats> reader(&three, "x");
  EXPECT_TRUE(reader.DeSerialize(level));
  ASSERT_EQ(three.GetSize(), 3);
  EXPECT_EQ(three[2], 3.0f);

  Floats seven(7);
  TVectorDeSerializer<Floats> longer(&seven, "x");
  EXPECT_FALSE(longer.DeSerialize(level)); // x5 and x6 are missing
  // A failed fixed-length read is not undone: x0 to x4 were found and stay stored.
  EXPECT_EQ(seven[4], 5.0f);
}

// The dynamic reader has to check the count against the items present before it resizes. The
// target holds 4 and the items hold 9, so an early write would show.
TEST(VectorSerializer, BadCountsLeaveTheVectorUntouched)
{
  struct Case
  {
    const char* label;
    bool writeCount;
    // Used only when writeCount is set. With 2000000000 and two items, resizing first would ask
    // for about 8 GB of floats.
    int count;
    int items;
  } const cases[] = {
      {"no count", false, 0, 2},
      {"negative count", true, -3, 2},
      {"count beyond the items", true, 3, 2},
      {"huge count", true, 2000000000, 2},
  };
  for (const Case& c : cases)
  {
    CMemDataObject level;
    if (c.writeCount)
      level.WriteInt("itemCount", c.count);
    for (int i = 0; i < c.items; ++i)
      level.WriteFloat(("item" + std::to_string(i)).c_str(), 9.0f);
    Floats target(1);
    target[0] = 4.0f;
    TDynamicVectorDeSerializer<Floats> reader(&target, "item");
    EXPECT_FALSE(reader.DeSerialize(level)) << c.label;
    ASSERT_EQ(target.GetSize(), 1) << c.label;
    EXPECT_EQ(target[0], 4.0f) << c.label;
  }
}

// Fails its write when told to.
struct CMaybeFailing : public virtual ISerialize
{
  bool fail = false;
  // Writes "ok" before it fails, so there is a partly filled level that the stream has to discard.
  bool Serialize(IWriteDataStream& out) const override { return out.WriteBool("ok", true) && !fail; }
};

// The writer goes on after item0 fails: item1 is still written and itemCount stays 2, but the
// result is false.
TEST(VectorSerializer, WritesEveryElementEvenAfterAFailure)
{
  Zentu::Core::TDynamicVector<CMaybeFailing> elements(2);
  elements[0].fail = true;
  CXmlDataObject xml("r");
  EXPECT_FALSE(TVectorSerializer<Zentu::Core::TDynamicVector<CMaybeFailing>>(&elements, "item").Serialize(xml));
  EXPECT_EQ(Compact(xml), "<?xml version=\"1.0\" encoding=\"utf-8\" ?>"
                          "<r><itemCount>2</itemCount><item1><ok>1</ok></item1></r>");
  // The level that holds a failed vector is not written at all.
  EXPECT_FALSE(SerializeVector(xml, elements, "v", "item"));
  EXPECT_FALSE(xml.HasEntry("v"));
}

// "zeta" is set first, yet "alpha" is stored as item "0": items are numbered in name order, under
// bare decimal names.
TEST(NamedAttributesSerializer, WritesCountAndSortedItems)
{
  Zentu::Containers::CNamedAttributes attributes;
  attributes.SetValue("zeta", "last");
  attributes.SetValue("alpha", "first");
  CMemDataObject level;
  ASSERT_TRUE(CNamedAttributesSerializer(&attributes).Serialize(level));
  int count = 0;
  EXPECT_TRUE(level.ReadInt("count", count));
  EXPECT_EQ(count, 2);
  TSerializableNamedValue<char*> item;
  ASSERT_TRUE(level.ReadObject("0", item));
  EXPECT_STREQ(item.GetName(), "alpha");
  EXPECT_STREQ(item.GetValue(), "first");
  ASSERT_TRUE(level.ReadObject("1", item));
  EXPECT_STREQ(item.GetName(), "zeta");

  Zentu::Containers::CNamedAttributes read;
  // An entry that the level does not contain, to show that a successful read replaces the whole
  // set.
  read.SetValue("stale", "x");
  CNamedAttributesDeSerializer reader(&read);
  ASSERT_TRUE(reader.DeSerialize(level));
  EXPECT_EQ(read.GetCount(), 2);
  EXPECT_STREQ(read.GetValue("zeta"), "last");
  // GetValue answers null for a name that is not in the set.
  EXPECT_EQ(read.GetValue("stale"), nullptr);
}

TEST(NamedAttributesSerializer, ReportsAFailedWrite)
{
  Zentu::Containers::CNamedAttributes attributes;
  attributes.SetValue("a", "1");
  CXmlBaseDataObject none(nullptr);
  EXPECT_FALSE(CNamedAttributesSerializer(&attributes).Serialize(none));
}

// Without a "count" entry the read succeeds and clears the set. The dynamic vector reader and
// CMemDataObject refuse a missing count.
TEST(NamedAttributesSerializer, MissingCountReadsAsEmpty)
{
  CMemDataObject level;
  Zentu::Containers::CNamedAttributes read;
  read.SetValue("stale", "x");
  CNamedAttributesDeSerializer reader(&read);
  EXPECT_TRUE(reader.DeSerialize(level));
  EXPECT_EQ(read.GetCount(), 0);
}

// Reading is all or nothing: one bad item or count, and the set keeps its earlier value and gains
// none of the new ones.
TEST(NamedAttributesSerializer, BadItemsLeaveTheSetAsItWas)
{
  // A null name or value leaves that entry out. Serialize still returns true, so the incomplete
  // pair is really stored in the level.
  struct CPair : public virtual ISerialize
  {
    const char* name;
    const char* value;
    CPair(const char* n, const char* v) : name(n), value(v) {}
    bool Serialize(IWriteDataStream& out) const override
    {
      if (name != nullptr)
        out.WriteString("name", name);
      if (value != nullptr)
        out.WriteString("value", value);
      return true;
    }
  };
  struct Case
  {
    const char* label;
    int count;
    CPair second;
  } const cases[] = {
      {"missing value", 2, CPair("b", nullptr)},
      {"missing name", 2, CPair(nullptr, "2")},
      {"negative count", -1, CPair("b", "2")},
      {"count beyond the items", 3, CPair("b", "2")},
  };
  for (const Case& c : cases)
  {
    CMemDataObject level;
    level.WriteInt("count", c.count);
    // The first pair is valid in each case, so a reader that stored pairs while still checking
    // would leave "a" behind and the count would be 2.
    level.WriteObject("0", CPair("a", "1"));
    level.WriteObject("1", c.second);
    Zentu::Containers::CNamedAttributes read;
    read.SetValue("kept", "yes");
    CNamedAttributesDeSerializer reader(&read);
    EXPECT_FALSE(reader.DeSerialize(level)) << c.label;
    EXPECT_EQ(read.GetCount(), 1) << c.label;
    EXPECT_STREQ(read.GetValue("kept"), "yes") << c.label;
  }
}

// The indexes "0" to "11" are not valid XML names, so this also covers their escaped form. Twelve
// entries take the index to two digits, and name11 holds 11 * 11 = 121.
TEST(NamedAttributesSerializer, ReadsBackThroughXmlText)
{
  Zentu::Containers::CNamedAttributes attributes;
  for (int i = 0; i < 12; ++i)
    attributes.SetValue(("name" + std::to_string(i)).c_str(), std::to_string(i * i).c_str());
  CXmlDataObject xml("r");
  ASSERT_TRUE(xml.WriteObject("attributes", CNamedAttributesSerializer(&attributes)));
  char* text = nullptr;
  xml.SaveToBuffer(text);
  CXmlDataObject loaded("x");
  ASSERT_TRUE(loaded.LoadFromBuffer(text, static_cast<int>(std::string(text).size())));
  delete[] text;
  Zentu::Containers::CNamedAttributes read;
  CNamedAttributesDeSerializer reader(&read);
  ASSERT_TRUE(loaded.ReadObject("attributes", reader));
  EXPECT_EQ(read.GetCount(), 12);
  EXPECT_STREQ(read.GetValue("name11"), "121");
}

} // namespace
