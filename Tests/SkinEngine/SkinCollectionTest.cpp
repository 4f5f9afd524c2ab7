// Skin collections: items follow the count through the item factory, in slot order, with the
// events around every change; FOREACH follows the smallest of its sources.

#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/Command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Zentu::SkinEngine;

// Writes every call into a shared journal.
class CJournalItem : public ISkinCollectionItem
{
public:
  CJournalItem(std::string name, std::string& journal) : m_name(std::move(name)), m_journal(journal) {}
  // Items record their disconnection and the factory records their destruction, so the journal
  // shows the order of the two.
  void Disconnect() override { m_journal += " disconnect(" + m_name + ")"; }

private:
  std::string m_name;
  std::string& m_journal;
};

// Follows the protocol of a resize: BeginChange makes room, CreateItem or DestroyItem works slot
// by slot, and EndChange removes the emptied slots. An index handed over between begin and end is
// therefore valid in both directions. The tag tells several factories apart in one journal.
class CJournalFactory : public ISkinCollectionItemFactory
{
public:
  CJournalFactory(std::string tag, std::string& journal) : m_tag(std::move(tag)), m_journal(journal) {}
  int GetCount() const override { return static_cast<int>(m_items.size()); }
  void BeginChange(int delta) override
  {
    m_journal += " " + m_tag + "begin(" + std::to_string(delta) + ")";
    // New slots start empty and are filled by the CreateItem calls that follow; for a negative
    // delta nothing may be removed yet.
    if (delta > 0)
      m_items.resize(m_items.size() + static_cast<std::size_t>(delta));
  }
  void CreateItem(int index, const Zentu::Containers::IConstNamedAttributes& attributes) override
  {
    std::vector<std::pair<std::string, std::string>> pairs;
    // The caller owns the iterators. Names and values are walked in step, so both must run in the
    // same order.
    std::unique_ptr<Zentu::Containers::IConstValueIterator<const char*>> names(attributes.CreateNameIterator());
    std::unique_ptr<Zentu::Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
    for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
      pairs.emplace_back(names->Get(), values->Get());
    // Sorting by name makes the text independent of the order in which the attributes are stored.
    std::sort(pairs.begin(), pairs.end());
    std::string text;
    for (const auto& pair : pairs)
      text += (text.empty() ? "" : ",") + pair.first + "=" + pair.second;
    m_journal += " " + m_tag + "create(" + std::to_string(index) + ":" + text + ")";
    m_items[static_cast<std::size_t>(index)] = std::make_unique<CJournalItem>(m_tag + std::to_string(index), m_journal);
  }
  void DestroyItem(int index) override
  {
    m_journal += " " + m_tag + "destroy(" + std::to_string(index) + ")";
    // The slot is emptied but kept, so the indices of the other items do not move before
    // EndChange.
    m_items[static_cast<std::size_t>(index)].reset();
  }
  ISkinCollectionItem* GetItem(int index) override { return m_items[static_cast<std::size_t>(index)].get(); }
  void EndChange(int delta) override
  {
    m_journal += " " + m_tag + "end(" + std::to_string(delta) + ")";
    // With 3 items and a delta of -2, one slot is left.
    if (delta < 0)
      m_items.resize(m_items.size() - static_cast<std::size_t>(-delta));
  }

private:
  std::string m_tag;
  std::string& m_journal;
  std::vector<std::unique_ptr<CJournalItem>> m_items;
};

// Adds a collection's two events to the same journal as the factory's calls, so that their order
// can be compared. The collection is given pointers to the two command members, which must exist
// whenever it raises an event.
class CEventJournal
{
public:
  CEventJournal(Zentu::DataModel::IConstCollection& collection, std::string tag, std::string& journal)
    : m_tag(std::move(tag)),
      m_journal(journal),
      m_count(this, &CEventJournal::OnCount),
      m_changed(this, &CEventJournal::OnChanged)
  {
    collection.GetCountChangeEvent().AddListener(&m_count);
    collection.GetChangedEvent().AddListener(&m_changed);
  }
  void OnCount(int count) { m_journal += " " + m_tag + "count(" + std::to_string(count) + ")"; }
  void OnChanged() { m_journal += " " + m_tag + "changed"; }

private:
  std::string m_tag;
  std::string& m_journal;
  Zentu::Core::TArgCommand<CEventJournal, int> m_count;
  Zentu::Core::TCommand<CEventJournal> m_changed;
};

TEST(SkinCollection, ItemsFollowTheCount)
{
  std::string journal;
  auto collection = std::make_unique<CSkinCollection>("bank");
  CEventJournal events(*collection, "", journal);
  collection->SetCount(3);
  EXPECT_EQ("", journal) << "no factory: nothing is built and nobody is told";
  // The count of 3 was stored without a factory, and setting one builds the items at once. The
  // count event comes before the first change and the changed event after the last, so a listener
  // of the latter finds the items complete.
  collection->SetItemFactory(new CJournalFactory("", journal));
  EXPECT_EQ(" count(3) begin(3) create(0:item_id=bank[0]) create(1:item_id=bank[1]) create(2:item_id=bank[2])"
            " end(3) changed",
            journal);

  journal.clear();
  collection->SetCount(3);
  EXPECT_EQ("", journal);
  // Both surplus items are disconnected before either is destroyed, so no item is deleted while
  // another one of the group is still connected.
  collection->SetCount(1);
  EXPECT_EQ(" count(1) begin(-2) disconnect(1) disconnect(2) destroy(1) destroy(2) end(-2) changed", journal);

  journal.clear();
  collection->SetItemKeyName("row");
  // A negative count is taken as 0, so the delta is -1 and not -5. The next item is then created
  // with the new key name, "row".
  collection->SetCount(-4);
  collection->SetCount(1);
  EXPECT_EQ(" count(0) begin(-1) disconnect(0) destroy(0) end(-1) changed"
            " count(1) begin(1) create(0:row=bank[0]) end(1) changed",
            journal);

  journal.clear();
  collection->SetCount(2);
  journal.clear();
  // Disconnect reaches the items but leaves the count alone.
  collection->Disconnect();
  EXPECT_EQ(" disconnect(0) disconnect(1)", journal);
  journal.clear();
  // Destruction runs like a resize to 0, events included, which is why the event journal must
  // still be alive. The items are disconnected a second time here, so an item's Disconnect has to
  // bear repeated calls.
  collection.reset();
  EXPECT_EQ(" count(0) begin(-2) disconnect(0) disconnect(1) destroy(0) destroy(1) end(-2) changed", journal);
}

TEST(SkinCollection, ForEachFollowsTheSmallestSource)
{
  std::string journal;
  CSkinCollection a("a");
  CSkinCollection b("b");
  a.SetItemFactory(new CJournalFactory("a.", journal));
  b.SetItemFactory(new CJournalFactory("b.", journal));
  a.SetCount(4);
  b.SetCount(2);
  {
    CForEachSkinCollection each("each");
    each.SetItemFactory(new CJournalFactory("f.", journal));
    EXPECT_EQ(0, each.GetCount()) << "no source yet";
    // Connecting the first source sets the count to 4; with the second it becomes the smaller of 4
    // and 2.
    each.ConnectSource("a", a);
    EXPECT_EQ(4, each.GetCount());
    each.ConnectSource("b", b);
    ASSERT_EQ(2, each.GetCount());

    journal.clear();
    // The smaller count is now 4, that of "a". Each new item receives the identifiers of the
    // matching items in both sources besides its own.
    b.SetCount(5);
    EXPECT_EQ(4, each.GetCount());
    EXPECT_NE(std::string::npos, journal.find(" f.create(3:a_item_id=a[3],b_item_id=b[3],item_id=each[3])"));

    // Our items that follow the source's removed ones are disconnected before the source
    // tears its own down, and destroyed after.
    journal.clear();
    // The smaller of 1 and 5 is 1, so three items go on each side. Those of the FOREACH are
    // disconnected twice: first ahead of the source's change, then again in their own resize.
    a.SetCount(1);
    EXPECT_EQ(" disconnect(f.1) disconnect(f.2) disconnect(f.3) a.begin(-3) disconnect(a.1) disconnect(a.2)"
              " disconnect(a.3) a.destroy(1) a.destroy(2) a.destroy(3) a.end(-3) f.begin(-3) disconnect(f.1)"
              " disconnect(f.2) disconnect(f.3) f.destroy(1) f.destroy(2) f.destroy(3) f.end(-3)",
              journal);
    EXPECT_EQ(1, each.GetCount());
    journal.clear();
  }
  // The FOREACH stopped following its sources when it went.
  EXPECT_EQ(" disconnect(f.0) f.begin(-1) disconnect(f.0) f.destroy(0) f.end(-1)", journal);
  journal.clear();
  // Growing the source again must leave no entry with the "f." tag.
  a.SetCount(3);
  EXPECT_EQ(std::string::npos, journal.find(" f."));
}

TEST(SkinCollection, ForEachItemNameAppliesToSourceAttributes)
{
  std::string journal;
  CSkinCollection bank("bank");
  // This collection has no factory, yet its count alone is enough for a FOREACH to follow.
  bank.SetCount(2);
  CForEachSkinCollection each("each");
  // The key name has to be set before the source is connected, since that is when the items are
  // built. It replaces "item_id" both in the item's own attribute and after the source's name,
  // giving "row" and "bank_row".
  each.SetItemKeyName("row");
  each.SetItemFactory(new CJournalFactory("", journal));
  each.ConnectSource("bank", bank);
  EXPECT_EQ(" begin(2) create(0:bank_row=bank[0],row=each[0]) create(1:bank_row=bank[1],row=each[1]) end(2)", journal);
}

} // namespace
