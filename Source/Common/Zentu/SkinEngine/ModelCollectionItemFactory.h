#pragma once

// The items of a COLLECTION or FOREACH inside a MODEL section: each item is a skin model of its
// own, filled by replaying the collection's recorded content through a model factory, and whose
// objects are also published in the model that holds the collection. The items share the
// replay's set-up (a parser in the recorded state with the factory's handlers), made once.
//
// Used on the thread of the parent model. Messages of an item's build are not reported.

#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <memory>
#include <vector>

namespace Zentu::Serialization {
class ISerializable;
}

namespace Zentu::SkinEngine {

class IParsedTemplate;

// Removes from target every object that source published there: each identifier of source's
// dictionary under which target holds source's own object (an identifier target had before
// names target's object, which stays).
void RemoveModelObjects(ISkinModel& source, ISkinModel& target);

class CSkinModelCollectionItem : public virtual ISkinCollectionItem
{
public:
  // The parent (not owned) must outlive the item.
  explicit CSkinModelCollectionItem(ISkinModel& parent);
  // Disconnects (again), then destroys the item's model.
  ~CSkinModelCollectionItem() override;
  CSkinModelCollectionItem(const CSkinModelCollectionItem&) = delete;
  CSkinModelCollectionItem& operator=(const CSkinModelCollectionItem&) = delete;

  // Withdraws the item's objects from the parent and disconnects them.
  void Disconnect() override;
  CSkinModel& GetModel() { return m_model; }

private:
  ISkinModel& m_parent;
  CSkinModel m_model;
};

class CSkinModelCollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
  // Takes content. parserState is the recording parser's public state, copied at once so that
  // the content's relative paths resolve as they did where it was recorded.
  CSkinModelCollectionItemFactory(ISkinModel& parent, IParsedTemplate* content,
                                  const Serialization::ISerializable& parserState);
  ~CSkinModelCollectionItemFactory() override;
  CSkinModelCollectionItemFactory(const CSkinModelCollectionItemFactory&) = delete;
  CSkinModelCollectionItemFactory& operator=(const CSkinModelCollectionItemFactory&) = delete;

  int GetCount() const override { return static_cast<int>(m_items.size()); }
  void BeginChange(int delta) override;
  void CreateItem(int index, const Containers::IConstNamedAttributes& attributes) override;
  void DestroyItem(int index) override;
  ISkinCollectionItem* GetItem(int index) override;
  void EndChange(int delta) override;

private:
  class CReplay;

  std::vector<std::unique_ptr<CSkinModelCollectionItem>> m_items;
  ISkinModel& m_parent;
  std::unique_ptr<IParsedTemplate> m_content;
  Serialization::CMemDataObject m_parserState;
  // Made at the first item; an item built while another one is (a count written from inside an
  // item) gets a set-up of its own.
  std::unique_ptr<CReplay> m_replay;
  bool m_replaying = false;
};

} // namespace Zentu::SkinEngine
