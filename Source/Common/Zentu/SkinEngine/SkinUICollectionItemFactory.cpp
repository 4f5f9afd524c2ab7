#include "Zentu/SkinEngine/SkinUICollectionItemFactory.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/GUI/GUIObject.h"
#include "Zentu/Layout/LayoutCell.h"
#include "Zentu/Layout/TableLayoutCell.h"
#include "Zentu/SkinEngine/GUISkinWindow.h"
#include "Zentu/SkinEngine/ModelCollectionItemFactory.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/ParsedTemplate.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIParseReport.h"

#include <algorithm>
#include <string>
#include <utility>

namespace Zentu {
namespace SkinEngine {

// An invisible cell at the collection's place in its layout group: the items' cells follow it.
// The group owns it; when the group goes, the factory learns that the group is gone.
class CSkinUICollectionItemFactory::CPlaceMarker : public Layout::CLayoutCell
{
public:
  explicit CPlaceMarker(CSkinUICollectionItemFactory& factory) : m_factory(&factory) { SetVisible(false); }
  ~CPlaceMarker() override
  {
    if (m_factory != nullptr)
      m_factory->ForgetGroup();
  }
  void ComputeSize() override {}
  void Arrange(Core::C2DPoint const&) override {}
  void Orphan() { m_factory = nullptr; }

private:
  CSkinUICollectionItemFactory* m_factory;
};

namespace {

// Run when the owner skin is disconnected (it is being unloaded): from then on the layout is
// torn down around the factory, which must not touch it any more.
class CForgetGroupCommand : public virtual Core::ICommand
{
public:
  explicit CForgetGroupCommand(std::shared_ptr<CSkinUICollectionItemFactory*> factory) : m_factory(std::move(factory))
  {
  }
  void Execute() override
  {
    if (*m_factory != nullptr)
      (*m_factory)->ForgetGroup();
  }

private:
  std::shared_ptr<CSkinUICollectionItemFactory*> m_factory;
};

} // namespace

// ---- item

CSkinUICollectionItem::CSkinUICollectionItem(ISkinUI& owner)
  : m_owner(owner), m_skin(owner.GetModel().GetTimerProvider(), owner.GetModel().GetThreadInvoker(), nullptr)
{
  // A gesture on an item's widget is a gesture of the skin that holds the collection.
  m_owner.AddCapture(&m_skin);
}

CSkinUICollectionItem::~CSkinUICollectionItem()
{
  m_owner.RemoveCapture(&m_skin);
  Disconnect();
  m_skin.Clear();
}

void CSkinUICollectionItem::Disconnect()
{
  RemoveModelObjects(m_skin.GetModel(), m_owner.GetModel());
  m_skin.Disconnect();
}

// ---- factory

CSkinUICollectionItemFactory::CSkinUICollectionItemFactory(ISkinWindow& window, ISkinUI& owner,
                                                           IParsedTemplate* content,
                                                           const CSkinUIElementsHandler::CHandlerState& state,
                                                           const Serialization::ISerializable& parserState)
  : m_window(window), m_owner(owner), m_content(content)
{
  parserState.Serialize(m_parserState);
  m_states.push_back(state);
  owner.AddDisconnectCommand(new CForgetGroupCommand(m_self));
  m_group = state.rootGroup;
  if (m_group != nullptr)
  {
    m_marker = new CPlaceMarker(*this);
    if (m_group->AddCell(m_marker, nullptr, true) == nullptr)
      m_group = nullptr, m_marker = nullptr; // refused and deleted (a table outside its rows)
  }
}

CSkinUICollectionItemFactory::~CSkinUICollectionItemFactory()
{
  *m_self = nullptr;
  // The collection destroys its items first; any left over go before the content.
  for (int index = GetCount() - 1; index >= 0; --index)
    DestroyItem(index);
  if (m_marker != nullptr)
  {
    m_marker->Orphan();
    m_group->RemoveCell(m_marker, true);
  }
  m_content.reset();
}

void CSkinUICollectionItemFactory::ForgetGroup()
{
  if (m_marker != nullptr)
    m_marker->Orphan();
  m_group = nullptr;
  m_marker = nullptr;
}

void CSkinUICollectionItemFactory::BeginChange(int delta)
{
  // Laid out once, when the change is complete.
  if (m_group != nullptr)
  {
    m_groupLayoutWasEnabled = m_group->IsLayoutEnabled();
    m_group->SetLayoutEnabled(false);
  }
  if (delta > 0)
  {
    m_items.resize(m_items.size() + static_cast<size_t>(delta));
    m_states.resize(m_items.size() + 1);
  }
}

void CSkinUICollectionItemFactory::EndChange(int delta)
{
  if (m_group != nullptr && m_groupLayoutWasEnabled)
    m_group->SetLayoutEnabled(true);
  if (delta >= 0)
    return;
  const size_t remove = std::min(m_items.size(), static_cast<size_t>(-static_cast<long>(delta)));
  m_items.resize(m_items.size() - remove);
  // The state the last item ended with stays: an item added later continues from it.
  m_states.resize(m_items.size() + 1);
}

void CSkinUICollectionItemFactory::PlaceInsertionPoint(int index)
{
  if (m_group == nullptr)
    return;
  Layout::ILayoutCell* after = m_marker;
  for (int previous = index - 1; previous >= 0 && after == m_marker; --previous)
  {
    CSkinUICollectionItem* item = m_items[static_cast<size_t>(previous)].get();
    if (item != nullptr && !item->GetSkinData().GetRootCells().empty())
      after = item->GetSkinData().GetRootCells().back();
  }
  m_group->FindNextCell(after);
}

void CSkinUICollectionItemFactory::CreateItem(int index, const Containers::IConstNamedAttributes& attributes)
{
  if (index < 0 || index >= GetCount() || m_content == nullptr)
    return;
  auto item = std::make_unique<CSkinUICollectionItem>(m_owner);
  {
    // Items made when a count changes at run time are replayed outside any parse.
    CParseEnvironment environment;
    CoreUtilities::CMemMessageLog log;
    CSkinParser parser(&log);
    parser.GetPublicState().DeSerialize(m_parserState);
    for (const std::string& folder : m_allowedFolders)
      parser.AddAllowedFolder(folder.c_str());
    CSkinUIElementsHandler builder(m_window, item->GetSkinData(), m_owner, log, parser);
    builder.SetOpenList(m_openList);
    builder.RestoreHandlerState(m_states[static_cast<size_t>(index)]);
    builder.SetRootLayoutEnabled(false);
    PlaceInsertionPoint(index);
    parser.ClearElementHandlers();
    parser.RegisterDirectives();
    builder.RegisterHandlers();
    Containers::CNamedAttributes none;
    builder.GetModelFactory().OnModelElement(none);
    item->GetSkinData().SetRefreshPriority(m_owner.GetRefreshPriority());
    std::unique_ptr<IParsedTemplateInstance> suspended(m_content->Instantiate(attributes, parser));
    builder.BuildWidgets();
    m_states[static_cast<size_t>(index) + 1] = builder.CaptureHandlerState();
    if (log.GetCount(Core::IMessageLog::kError) > 0)
      ShowParseReport(&m_window, log, true, true);
    parser.ClearElementHandlers();
  }
  m_items[static_cast<size_t>(index)] = std::move(item);
}

void CSkinUICollectionItemFactory::RemoveItemCells(CSkinUICollectionItem& item)
{
  if (m_group == nullptr)
    return;
  for (Layout::ILayoutCell* cell : item.GetSkinData().GetRootCells())
    m_group->RemoveCell(cell, true);
  // Rows the item added to the table around the collection (alive while the group is, being
  // that table).
  if (m_group == m_states.front().rootTable)
    for (Layout::ITableLayoutRow* row : item.GetSkinData().GetRootTableRows())
      row->Remove();
}

void CSkinUICollectionItemFactory::DestroyItem(int index)
{
  if (index < 0 || index >= GetCount() || m_items[static_cast<size_t>(index)] == nullptr)
    return;
  CSkinUICollectionItem& item = *m_items[static_cast<size_t>(index)];
  // Windows queued for the skin's build that will not be built.
  if (m_openList != nullptr)
    for (GUI::IWidget* widget : item.GetSkinData().GetNativeWidgets())
      m_openList->PopOpenWidget(dynamic_cast<GUI::ICreatableWidget*>(widget));
  item.Disconnect();
  RemoveItemCells(item);
  m_items[static_cast<size_t>(index)].reset();
}

ISkinCollectionItem* CSkinUICollectionItemFactory::GetItem(int index)
{
  if (index < 0 || index >= GetCount())
    return nullptr;
  return m_items[static_cast<size_t>(index)].get();
}

} // namespace SkinEngine
} // namespace Zentu
