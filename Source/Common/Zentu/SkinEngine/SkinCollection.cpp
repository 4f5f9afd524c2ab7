/*
 * Keeps the items built by a factory in step with a stored count. Setting the count, setting the
 * factory and following a source all end in UpdateItems, which compares the factory's own count
 * with m_count and creates or destroys items at the end of the row. The for-each collection
 * derives its count from its sources: their count-change event disconnects the items about to lose
 * their partner, and their changed event recomputes the count and updates.
 */
#include "Zentu/SkinEngine/SkinCollection.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"

#include <algorithm>
#include <string>

namespace Zentu::SkinEngine {

namespace {

// An item's name is the collection's id with a zero-based index: 'voices' and 2 give 'voices[2]'.
std::string ItemId(const Core::CCharString& collectionId, int index)
{
  return std::string(collectionId.GetString()) + "[" + std::to_string(index) + "]";
}

} // namespace

// ---- CSkinCollectionBase

CSkinCollectionBase::CSkinCollectionBase(const char* id) : m_id(id), m_keyName("item_id") {}

CSkinCollectionBase::~CSkinCollectionBase()
{
  if (m_count != 0)
  {
    // Zero sends UpdateItems down its shrinking path, which takes down the remaining items while
    // the factory still exists.
    m_count = 0;
    UpdateItems();
  }
  m_factory.reset();
}

void CSkinCollectionBase::SetItemFactory(ISkinCollectionItemFactory* factory)
{
  m_factory.reset(factory);
  // A count set before the factory came was only stored; its items are built now.
  UpdateItems();
}

void CSkinCollectionBase::SetCount(int count)
{
  count = std::max(count, 0);
  if (count == m_count)
    return;
  m_count = count;
  UpdateItems();
}

void CSkinCollectionBase::SetItemKeyName(const char* name)
{
  m_keyName.Assign(name);
}

void CSkinCollectionBase::Disconnect()
{
  if (m_factory != nullptr)
    DisconnectItems(0, m_factory->GetCount());
}

void CSkinCollectionBase::AddItemAttributes(Containers::INamedAttributes&, int) {}

void CSkinCollectionBase::DisconnectItems(int from, int to)
{
  if (m_factory == nullptr)
    return;
  for (int i = from; i < to; ++i)
  {
    if (ISkinCollectionItem* item = m_factory->GetItem(i))
      item->Disconnect();
  }
}

void CSkinCollectionBase::UpdateItems()
{
  if (m_factory == nullptr)
    return;
  const int existing = m_factory->GetCount();
  const int target = m_count;
  if (existing == target)
    return;
  // Listeners hear the new count before any item is touched; 5 to 3 then passes -2 to BeginChange
  // and EndChange.
  m_countChangeEvent.Notify(target);
  m_factory->BeginChange(target - existing);
  // Items replay recorded skin content, also when a count changes long after the parse: they
  // get the XML platform and the "C" number format a parse has.
  std::unique_ptr<CParseEnvironment> environment;
  if (target > existing)
    environment = std::make_unique<CParseEnvironment>();
  for (int i = existing; i < target; ++i)
  {
    Containers::CNamedAttributes attributes;
    attributes.SetValue(m_keyName.GetString(), ItemId(m_id, i).c_str());
    AddItemAttributes(attributes, i);
    m_factory->CreateItem(i, attributes);
  }
  if (target < existing)
  {
    DisconnectItems(target, existing);
    for (int i = target; i < existing; ++i)
      m_factory->DestroyItem(i);
  }
  m_factory->EndChange(target - existing);
  m_changedEvent.Notify();
}

// ---- CForEachSkinCollection

CForEachSkinCollection::CForEachSkinCollection(const char* id)
  : CSkinCollectionBase(id),
    m_countChangeListener(this, &CForEachSkinCollection::OnSourceCountChange),
    m_changeListener(this, &CForEachSkinCollection::OnSourceChanged)
{
}

CForEachSkinCollection::~CForEachSkinCollection()
{
  // Has to happen here: the listeners and m_sources are gone by the time the base destructor runs.
  Disconnect();
}

void CForEachSkinCollection::ConnectSource(const char* id, DataModel::IConstCollection& source)
{
  m_sources.push_back({Core::CCharString(id), &source});
  source.GetChangedEvent().AddListener(&m_changeListener);
  source.GetCountChangeEvent().AddListener(&m_countChangeListener);
  const int count = ComputeCount();
  if (count != GetCount())
  {
    StoreCount(count);
    UpdateItems();
  }
}

void CForEachSkinCollection::Disconnect()
{
  CSkinCollectionBase::Disconnect();
  for (const CSource& source : m_sources)
  {
    source.collection->GetChangedEvent().RemoveListener(&m_changeListener);
    source.collection->GetCountChangeEvent().RemoveListener(&m_countChangeListener);
  }
  m_sources.clear();
}

void CForEachSkinCollection::AddItemAttributes(Containers::INamedAttributes& attributes, int index)
{
  for (const CSource& source : m_sources)
  {
    // Source 'voices', key 'item_id' and index 2 give voices_item_id the value 'voices[2]'.
    const std::string name = std::string(source.id.GetString()) + "_" + GetItemKeyName();
    attributes.SetValue(name.c_str(), ItemId(source.id, index).c_str());
  }
}

int CForEachSkinCollection::ComputeCount() const
{
  bool any = false;
  int count = 0;
  for (const CSource& source : m_sources)
  {
    if (source.collection == nullptr)
      continue;
    // Without the flag the initial 0 would win every minimum; sources of 4 and 3 items give 3.
    count = any ? std::min(count, source.collection->GetCount()) : source.collection->GetCount();
    any = true;
  }
  return any && count > 0 ? count : 0;
}

// With 3 items here and a source falling to 1, slots 1 and 2 are disconnected; for a growing
// source the range is empty.
void CForEachSkinCollection::OnSourceCountChange(int count)
{
  // The source is about to tear its items down: ours that follow them go first.
  DisconnectItems(std::max(count, 0), GetCount());
}

void CForEachSkinCollection::OnSourceChanged()
{
  const int count = ComputeCount();
  if (count != GetCount())
  {
    StoreCount(count);
    UpdateItems();
  }
}

} // namespace Zentu::SkinEngine
