#pragma once

// The items of a COLLECTION or FOREACH among a skin's widgets: each item is a small skin of its
// own (its skin data, on the parent skin's window), built by replaying the collection's
// recorded content through a temporary builder that starts from the builder state saved for
// its index, so that the items stand where the collection element stands, one after the other
// (the same parent widget, the next place in the layout group, the table's current row).
//
// Window thread only. Messages of an item's build go to a report of their own when they hold an
// error.

#include "Zentu/Serialization/MemDataObject.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIElementsHandler.h"

#include <memory>
#include <string>
#include <vector>

namespace Zentu {
namespace Layout {
class ILayoutCell;
}
namespace Serialization {
class ISerializable;
}

namespace SkinEngine {

class IParsedTemplate;
class ISkinWindow;

class CSkinUICollectionItem : public virtual ISkinCollectionItem
{
public:
  // The owner (not owned) is the skin that holds the collection and must outlive the item.
  explicit CSkinUICollectionItem(ISkinUI& owner);
  // Disconnects (again), then clears the item's skin data.
  ~CSkinUICollectionItem() override;
  CSkinUICollectionItem(const CSkinUICollectionItem&) = delete;
  CSkinUICollectionItem& operator=(const CSkinUICollectionItem&) = delete;

  // Withdraws the item's objects from the owner's model and disconnects the item's skin.
  void Disconnect() override;
  CGUISkinData& GetSkinData() { return m_skin; }
  ISkinUI& GetOwner() { return m_owner; }

private:
  ISkinUI& m_owner;
  CGUISkinData m_skin;
};

class CSkinUICollectionItemFactory : public virtual ISkinCollectionItemFactory
{
public:
  // Takes content. owner is the skin the items belong to (not owned; outlives the factory);
  // state is the builder's state at the collection element; parserState the recording parser's
  // public state, copied at once. An item's layout cells go into the state's layout group, in
  // item order, at the place the collection element had.
  CSkinUICollectionItemFactory(ISkinWindow& window, ISkinUI& owner, IParsedTemplate* content,
                               const CSkinUIElementsHandler::CHandlerState& state,
                               const Serialization::ISerializable& parserState);
  ~CSkinUICollectionItemFactory() override;
  CSkinUICollectionItemFactory(const CSkinUICollectionItemFactory&) = delete;
  CSkinUICollectionItemFactory& operator=(const CSkinUICollectionItemFactory&) = delete;

  // While set, items queue their windows there (the building skin's list) instead of opening
  // them themselves.
  void SetOpenList(ISkinWidgetOpenList* list) { m_openList = list; }
  // Folders besides the skin's own tree from which the items may read files, as the recording
  // parser allowed them.
  void SetAllowedFolders(const std::vector<std::string>& folders) { m_allowedFolders = folders; }

  int GetCount() const override { return static_cast<int>(m_items.size()); }
  void BeginChange(int delta) override;
  void CreateItem(int index, const Containers::IConstNamedAttributes& attributes) override;
  void DestroyItem(int index) override;
  ISkinCollectionItem* GetItem(int index) override;
  void EndChange(int delta) override;

  // The layout group is going (it deletes the place marker) or the owner skin is being
  // unloaded: the factory leaves the layout alone from now on.
  void ForgetGroup();

private:
  class CPlaceMarker;

  // Moves the group's insertion point behind the cells of the items before index.
  void PlaceInsertionPoint(int index);
  void RemoveItemCells(CSkinUICollectionItem& item);

  ISkinWindow& m_window;
  ISkinUI& m_owner;
  std::unique_ptr<IParsedTemplate> m_content;
  Serialization::CMemDataObject m_parserState;
  std::vector<std::string> m_allowedFolders;
  // The builder state each item starts from, one more than there are items: the first is the
  // state at the collection element, each next one the state the item before ended with.
  std::vector<CSkinUIElementsHandler::CHandlerState> m_states;
  std::vector<std::unique_ptr<CSkinUICollectionItem>> m_items;
  ISkinWidgetOpenList* m_openList = nullptr;
  // The group the items' cells go into, and an invisible cell at the collection's place in it;
  // both null once the group is gone.
  Layout::IGroupLayoutCell* m_group = nullptr;
  CPlaceMarker* m_marker = nullptr;
  bool m_groupLayoutWasEnabled = false;
  // This factory while it lives, for the command the owner skin runs when it is unloaded.
  std::shared_ptr<CSkinUICollectionItemFactory*> m_self = std::make_shared<CSkinUICollectionItemFactory*>(this);
};

} // namespace SkinEngine
} // namespace Zentu
