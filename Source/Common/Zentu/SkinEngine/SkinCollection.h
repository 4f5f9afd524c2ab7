#pragma once

// COLLECTION and FOREACH at run time: a collection keeps as many items as its count says,
// building each through an item factory (which replays recorded skin content) and tearing items
// down again when the count falls. Items are added and removed at the end only. Used on the
// thread of the skin's model; no locks.

#include "Zentu/Containers/Count.h"
#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CollectionInterfaces.h"

#include <memory>
#include <vector>

namespace Zentu::Containers {
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Zentu::Containers

namespace Zentu::SkinEngine {

// One item: disconnected from the skin before it is deleted.
class ISkinCollectionItem : public virtual Core::IDisconnect
{
public:
  ~ISkinCollectionItem() override = default;
};

// Builds and destroys the items of a collection; its count is the number of item slots.
class ISkinCollectionItemFactory : public virtual Containers::IConstCount
{
public:
  // delta: the change of the count about to happen.
  virtual void BeginChange(int delta) = 0;
  virtual void CreateItem(int index, const Containers::IConstNamedAttributes& attributes) = 0;
  virtual void DestroyItem(int index) = 0;
  // The item in the slot, or null.
  virtual ISkinCollectionItem* GetItem(int index) = 0;
  virtual void EndChange(int delta) = 0;
  ~ISkinCollectionItemFactory() override = default;
};

class CSkinCollectionBase : public virtual DataModel::IConstCollection
{
public:
  explicit CSkinCollectionBase(const char* id);
  // Destroys the remaining items (both events fire), then the factory; listeners are dropped
  // without notice.
  ~CSkinCollectionBase() override;
  CSkinCollectionBase(const CSkinCollectionBase&) = delete;
  CSkinCollectionBase& operator=(const CSkinCollectionBase&) = delete;

  // Takes ownership and builds the items the count asks for.
  void SetItemFactory(ISkinCollectionItemFactory* factory);
  // A negative count is taken as 0; an unchanged count does nothing.
  void SetCount(int count);
  // The attribute that carries an item's identifier ("item_id" unless changed).
  void SetItemKeyName(const char* name);
  const char* GetItemKeyName() const { return m_keyName.GetString(); }
  const char* GetId() const { return m_id.GetString(); }

  int GetCount() const override { return m_count; }
  // Disconnects every item (items stay).
  void Disconnect() override;
  Core::TIArgEventProvider<int>& GetCountChangeEvent() override { return m_countChangeEvent; }
  Core::IEventProvider& GetChangedEvent() override { return m_changedEvent; }

protected:
  // Further attributes of item index (the base adds none).
  virtual void AddItemAttributes(Containers::INamedAttributes& attributes, int index);
  // Makes the factory's items match the count.
  void UpdateItems();
  // Disconnects the items in slots [from, to).
  void DisconnectItems(int from, int to);
  void StoreCount(int count) { m_count = count; }

private:
  int m_count = 0;
  Core::CCharString m_id;
  Core::CCharString m_keyName;
  std::unique_ptr<ISkinCollectionItemFactory> m_factory;
  Core::TArgEventProvider<int> m_countChangeEvent;
  Core::CEventProvider m_changedEvent;
};

// COLLECTION: the count is set from outside.
class CSkinCollection : public CSkinCollectionBase, public virtual DataModel::ICollection
{
public:
  using CSkinCollectionBase::CSkinCollectionBase;
  int GetCount() const override { return CSkinCollectionBase::GetCount(); }
  void SetCount(int count) override { CSkinCollectionBase::SetCount(count); }
};

// FOREACH: as many items as the smallest of the collections it follows. Each item also sees,
// for every followed collection, the identifier of that collection's item of the same index.
class CForEachSkinCollection : public CSkinCollectionBase
{
public:
  explicit CForEachSkinCollection(const char* id);
  ~CForEachSkinCollection() override;

  // Follows source (which must outlive this collection or be disconnected first).
  void ConnectSource(const char* id, DataModel::IConstCollection& source);
  // Disconnects the items and stops following every source; the count stays.
  void Disconnect() override;

protected:
  void AddItemAttributes(Containers::INamedAttributes& attributes, int index) override;

private:
  struct CSource
  {
    Core::CCharString id;
    DataModel::IConstCollection* collection;
  };

  int ComputeCount() const;
  void OnSourceCountChange(int count);
  void OnSourceChanged();

  std::vector<CSource> m_sources;
  Core::TArgCommand<CForEachSkinCollection, int> m_countChangeListener;
  Core::TCommand<CForEachSkinCollection> m_changeListener;
};

} // namespace Zentu::SkinEngine
