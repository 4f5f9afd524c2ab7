// Entries of elements with many children, found through the index the stream builds: every read,
// write and removal must give what a walk over the children in document order gives, also with
// duplicate tags in a loaded document and with changes made after the index was built.

#include "Zentu/Serialization/XmlDataObject.h"

#include "XmlTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Zentu::Serialization;

using XmlTest::Compact;
using XmlTest::kDeclaration;

// The children of one element as the stream promises them: in document order, a read takes the
// first of a name, a write removes the first and appends, a removal takes the first away.
class CReference
{
public:
  void Write(const std::string& name, int value)
  {
    Remove(name);
    m_entries.emplace_back(name, value);
  }
  void Remove(const std::string& name)
  {
    const auto found = Find(name);
    if (found != m_entries.end())
      m_entries.erase(found);
  }
  bool Read(const std::string& name, int& value) const
  {
    const auto found = Find(name);
    if (found == m_entries.end())
      return false;
    value = found->second;
    return true;
  }
  std::string Text(const std::string& root) const
  {
    std::string text = kDeclaration + "<" + root + ">";
    for (const auto& entry : m_entries)
      text += "<" + entry.first + ">" + std::to_string(entry.second) + "</" + entry.first + ">";
    return text + "</" + root + ">";
  }

private:
  std::vector<std::pair<std::string, int>>::const_iterator Find(const std::string& name) const
  {
    return std::find_if(m_entries.begin(), m_entries.end(), [&name](const auto& entry) { return entry.first == name; });
  }

  std::vector<std::pair<std::string, int>> m_entries;
};

std::string Name(int i)
{
  return "e" + std::to_string(i);
}

TEST(XmlEntryIndex, ManyEntriesReadAndRewriteAsAWalkWouldFindThem)
{
  CXmlDataObject xml("root");
  CReference reference;
  for (int i = 0; i < 200; ++i)
  {
    xml.WriteInt(Name(i).c_str(), i);
    reference.Write(Name(i), i);
  }
  int value = -1;
  ASSERT_TRUE(xml.ReadInt("e150", value));
  EXPECT_EQ(value, 150);
  // Read in order, the way lists are; the entry just read removed, then its neighbours.
  for (int i = 0; i < 200; ++i)
  {
    ASSERT_TRUE(xml.ReadInt(Name(i).c_str(), value));
    ASSERT_EQ(value, i);
  }
  ASSERT_TRUE(xml.ReadInt("e100", value));
  ASSERT_TRUE(xml.RemoveEntry("e100"));
  reference.Remove("e100");
  EXPECT_FALSE(xml.HasEntry("e100"));
  ASSERT_TRUE(xml.ReadInt("e101", value));
  EXPECT_EQ(value, 101);
  ASSERT_TRUE(xml.ReadInt("e99", value));
  EXPECT_EQ(value, 99);
  // Changes after the index exists: a rewrite moves the entry to the end, a removal drops it,
  // a new name is found at once.
  xml.WriteInt("e3", 1003);
  reference.Write("e3", 1003);
  ASSERT_TRUE(xml.RemoveEntry("e7"));
  reference.Remove("e7");
  xml.WriteInt("late", 5);
  reference.Write("late", 5);
  EXPECT_FALSE(xml.HasEntry("e7"));
  EXPECT_TRUE(xml.HasEntry("late"));
  ASSERT_TRUE(xml.ReadInt("e3", value));
  EXPECT_EQ(value, 1003);
  EXPECT_EQ(Compact(xml), reference.Text("root"));
}

TEST(XmlEntryIndex, DuplicateNamesOfALoadedDocumentGiveTheFirstThenTheNext)
{
  // "dup" comes three times among many others; reads take the first, each removal uncovers the
  // next one in document order.
  std::string text = "<root>";
  for (int i = 0; i < 40; ++i)
  {
    if (i == 5 || i == 20 || i == 35)
      text += "<dup>" + std::to_string(i) + "</dup>";
    text += "<" + Name(i) + ">" + std::to_string(i) + "</" + Name(i) + ">";
  }
  text += "</root>";
  CXmlDataObject xml("unused");
  ASSERT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  // Right after e19 comes a later "dup": still the first one is read.
  int first = -1;
  ASSERT_TRUE(xml.ReadInt("e19", first));
  ASSERT_TRUE(xml.ReadInt("dup", first));
  EXPECT_EQ(first, 5);
  for (int expected : {5, 20, 35})
  {
    int value = -1;
    ASSERT_TRUE(xml.ReadInt("dup", value));
    EXPECT_EQ(value, expected);
    ASSERT_TRUE(xml.RemoveEntry("dup"));
  }
  EXPECT_FALSE(xml.HasEntry("dup"));
  // A write over a duplicated name replaces only the first and goes last.
  std::string many = "<root><a>1</a>";
  for (int i = 0; i < 30; ++i)
    many += "<" + Name(i) + ">" + std::to_string(i) + "</" + Name(i) + ">";
  many += "<a>2</a></root>";
  ASSERT_TRUE(xml.LoadFromBuffer(many.c_str(), static_cast<int>(many.size())));
  EXPECT_TRUE(xml.HasEntry("e29"));
  xml.WriteInt("a", 3);
  int value = -1;
  ASSERT_TRUE(xml.ReadInt("a", value));
  EXPECT_EQ(value, 2);
  const std::string compact = Compact(xml);
  EXPECT_EQ(compact.substr(compact.size() - std::string("<a>2</a><a>3</a></root>").size()), "<a>2</a><a>3</a></root>");
  EXPECT_EQ(compact.find("<a>1</a>"), std::string::npos);
}

TEST(XmlEntryIndex, ChangesMadeThroughAnotherStreamAreSeen)
{
  CXmlDataObject xml("root");
  for (int i = 0; i < 50; ++i)
    xml.WriteInt(Name(i).c_str(), i);
  ASSERT_TRUE(xml.HasEntry("e10"));
  // A second stream over the same element adds and removes children behind the first one's index.
  CXmlBaseDataObject other(xml.GetElement());
  ASSERT_TRUE(other.WriteInt("added", 1));
  EXPECT_TRUE(xml.HasEntry("added"));
  ASSERT_TRUE(other.RemoveEntry("added"));
  EXPECT_FALSE(xml.HasEntry("added"));
  ASSERT_TRUE(other.RemoveEntry("e0"));
  EXPECT_FALSE(xml.HasEntry("e0"));
  xml.Clear();
  EXPECT_FALSE(xml.HasEntry("e10"));
  ASSERT_TRUE(xml.WriteInt("e10", 7));
  int value = -1;
  ASSERT_TRUE(other.ReadInt("e10", value));
  EXPECT_EQ(value, 7);
  // A load replaces the whole document: the old entries are gone, the new ones found.
  const std::string text = "<root><fresh>1</fresh></root>";
  ASSERT_TRUE(xml.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
  EXPECT_FALSE(xml.HasEntry("e10"));
  EXPECT_TRUE(xml.HasEntry("fresh"));
}

// Two streams over one element, both with an index: whichever of them removes or adds an entry in
// the middle of the children, both then read what a walk over the children finds. A stale index
// would still find a removed entry (and read freed memory) or miss an added one.
TEST(XmlEntryIndex, TwoStreamsOverOneElementAgreeAfterEitherChangesIt)
{
  enum class EChange
  {
    kRemove,
    kRewrite,
    kAdd,
    kReAdd,
    kClear,
  };
  struct SCase
  {
    EChange change;
    bool byFirst;
  };
  for (const SCase& test : {SCase{EChange::kRemove, false}, SCase{EChange::kRemove, true},
                            SCase{EChange::kRewrite, false}, SCase{EChange::kRewrite, true},
                            SCase{EChange::kAdd, false}, SCase{EChange::kAdd, true}, SCase{EChange::kReAdd, false},
                            SCase{EChange::kReAdd, true}, SCase{EChange::kClear, false}, SCase{EChange::kClear, true}})
  {
    SCOPED_TRACE("change " + std::to_string(static_cast<int>(test.change)) + (test.byFirst ? " by A" : " by B"));
    // A loaded list keeps its own order (a new entry would be written last); "dup" comes twice.
    std::string text = "<root>";
    for (int i = 0; i < 60; ++i)
      text += "<" + Name(i) + ">" + std::to_string(i) + "</" + Name(i) + ">" +
              (i == 10 || i == 40 ? "<dup>" + std::to_string(i) + "</dup>" : "");
    text += "</root>";
    CXmlDataObject a("unused");
    ASSERT_TRUE(a.LoadFromBuffer(text.c_str(), static_cast<int>(text.size())));
    CXmlBaseDataObject b(a.GetElement());
    const CXmlBaseDataObject* const streams[] = {&a, &b};
    CReference reference;
    for (int i = 0; i < 60; ++i)
      reference.Write(Name(i), i);
    // Both build their index before the change: a search that reaches the end of the list.
    for (const CXmlBaseDataObject* stream : streams)
    {
      ASSERT_TRUE(stream->HasEntry("e59"));
      ASSERT_FALSE(stream->HasEntry("absent"));
    }

    CXmlBaseDataObject& changer = test.byFirst ? static_cast<CXmlBaseDataObject&>(a) : b;
    int dup = 10;
    switch (test.change)
    {
    case EChange::kRemove:
      ASSERT_TRUE(changer.RemoveEntry("e30"));
      ASSERT_TRUE(changer.RemoveEntry("dup"));
      reference.Remove("e30");
      dup = 40;
      break;
    case EChange::kRewrite:
      ASSERT_TRUE(changer.WriteInt("e30", 130));
      ASSERT_TRUE(changer.WriteInt("dup", 99));
      reference.Write("e30", 130);
      dup = 40;
      break;
    case EChange::kAdd:
      ASSERT_TRUE(changer.WriteInt("absent", 7));
      reference.Write("absent", 7);
      break;
    case EChange::kReAdd:
      // Removed and written again: both ends of the list are as before the removal.
      ASSERT_TRUE(changer.RemoveEntry("e30"));
      ASSERT_TRUE(changer.WriteInt("absent", 7));
      ASSERT_TRUE(changer.RemoveEntry("absent"));
      reference.Remove("e30");
      break;
    case EChange::kClear:
      changer.Clear();
      ASSERT_TRUE(changer.WriteInt("e59", 5));
      reference = CReference();
      reference.Write("e59", 5);
      dup = -1;
      break;
    }

    for (const CXmlBaseDataObject* stream : streams)
    {
      SCOPED_TRACE(stream == &a ? "read by A" : "read by B");
      for (const std::string& name : {Name(0), Name(29), Name(30), Name(31), Name(59), std::string("absent")})
      {
        int expected = -1;
        int value = -1;
        const bool present = reference.Read(name, expected);
        EXPECT_EQ(stream->HasEntry(name.c_str()), present) << name;
        ASSERT_EQ(stream->ReadInt(name.c_str(), value), present) << name;
        if (present)
        {
          EXPECT_EQ(value, expected) << name;
        }
      }
      int value = -1;
      ASSERT_EQ(stream->ReadInt("dup", value), dup >= 0);
      if (dup >= 0)
      {
        EXPECT_EQ(value, dup);
      }
    }
  }
}

// Random writes, rewrites, removals and reads over a few hundred names, checked at every step
// against the walk's answers and, at the end, the saved text against the reference order.
TEST(XmlEntryIndex, RandomEditsMatchAWalkOverTheChildren)
{
  const unsigned seed = std::random_device()();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> nameOf(0, 299);
  std::uniform_int_distribution<int> action(0, 9);
  CXmlDataObject xml("root");
  CReference reference;
  for (int step = 0; step < 5000; ++step)
  {
    const std::string name = Name(nameOf(random));
    const int kind = action(random);
    if (kind < 5)
    {
      ASSERT_TRUE(xml.WriteInt(name.c_str(), step));
      reference.Write(name, step);
    }
    else if (kind < 7)
    {
      ASSERT_TRUE(xml.RemoveEntry(name.c_str()));
      reference.Remove(name);
    }
    else
    {
      int expected = -1;
      int value = -1;
      const bool present = reference.Read(name, expected);
      ASSERT_EQ(xml.ReadInt(name.c_str(), value), present) << name << " at step " << step;
      if (present)
      {
        ASSERT_EQ(value, expected) << name << " at step " << step;
      }
    }
  }
  EXPECT_EQ(Compact(xml), reference.Text("root"));
}

} // namespace
