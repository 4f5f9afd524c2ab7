/*
 * Builds and removes the items of a collection, each by replaying the recorded content into a
 * model of its own. A change of count runs in three steps: BeginChange adds empty slots,
 * CreateItem and DestroyItem fill or empty single slots, and EndChange cuts off slots after a
 * decrease. The replay set-up is kept between items and pointed at a new model for each one, so
 * its state must be reset before every build.
 */
#include "Zentu/SkinEngine/ModelCollectionItemFactory.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/ParseEnvironment.h"
#include "Zentu/SkinEngine/ParsedTemplate.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include <algorithm>
#include <string>

namespace Zentu::SkinEngine {

CSkinModelCollectionItem::CSkinModelCollectionItem(ISkinModel& parent)
  : m_parent(parent), m_model(parent.GetTimerProvider(), parent.GetThreadInvoker(), nullptr)
{
}

CSkinModelCollectionItem::~CSkinModelCollectionItem()
{
  // Runs while m_model is still whole. After an earlier Disconnect the parent no longer holds the
  // item's objects, so nothing is removed twice.
  Disconnect();
}

void RemoveModelObjects(ISkinModel& source, ISkinModel& target)
{
  ISkinDynamicObjectsDictionary& own = source.GetObjects();
  ISkinDynamicObjectsDictionary& other = target.GetObjects();
  // Ids first: removing from the target must not disturb the walk.
  std::vector<std::string> ids;
  std::unique_ptr<Containers::IConstValueIterator<const char*>> it(own.CreateIdIterator());
  for (it->First(); !it->IsDone(); it->Next())
    ids.emplace_back(it->Get());
  for (const std::string& id : ids)
    if (other.Get(id.c_str()) == own.Get(id.c_str()))
      target.Remove(id.c_str());
}

void CSkinModelCollectionItem::Disconnect()
{
  // The parent must stop offering the objects before they are disconnected.
  RemoveModelObjects(m_model, m_parent);
  m_model.DisconnectAll();
}

namespace {

// Returns the parser so that CReplay can load the state inside its initialiser list, before the
// factory is given the parser.
CSkinParser& Restored(CSkinParser& parser, const Serialization::CMemDataObject& state)
{
  parser.GetPublicState().DeSerialize(state);
  return parser;
}

} // namespace

// A parser in the recorded state with the handlers of a model factory over the parent.
class CSkinModelCollectionItemFactory::CReplay
{
public:
  CReplay(ISkinModel& parent, ISkinModel& first, const Serialization::CMemDataObject& parserState)
    : m_parser(&m_log), m_factory(&parent, &m_log, Restored(m_parser, parserState), first)
  {
  }
  CReplay(const CReplay&) = delete;
  CReplay& operator=(const CReplay&) = delete;

  // Replays the content into the item's model and links its objects.
  void Build(CSkinModelCollectionItem& item, IParsedTemplate& content, const Containers::IConstNamedAttributes& attributes)
  {
    m_log.Clear();
    // The factory is shared between items; without this the content would be built into the
    // previous item's model.
    m_factory.SetModel(item.GetModel());
    Containers::CNamedAttributes none;
    // The recorded content lies inside a model element and does not contain its start, so one
    // without attributes is opened for it.
    m_factory.OnModelElement(none);
    std::unique_ptr<IParsedTemplateInstance> suspended(content.Instantiate(attributes, m_parser));
    // Linking waits until the content has been replayed, so a link may name an object declared
    // after it.
    m_factory.LinkObjects();
  }

private:
  // Declaration order matters: the parser uses the log and the factory uses both, so they are
  // built in this order and destroyed in reverse.
  CoreUtilities::CMemMessageLog m_log;
  CSkinParser m_parser;
  CSkinModelFactory m_factory;
};

CSkinModelCollectionItemFactory::CSkinModelCollectionItemFactory(ISkinModel& parent, IParsedTemplate* content,
                                                                 const Serialization::ISerializable& parserState)
  : m_parent(parent), m_content(content)
{
  parserState.Serialize(m_parserState);
}

CSkinModelCollectionItemFactory::~CSkinModelCollectionItemFactory()
{
  // The collection destroys its items first; any left over go before the content.
  while (!m_items.empty())
    m_items.pop_back();
  m_content.reset();
}

void CSkinModelCollectionItemFactory::BeginChange(int delta)
{
  // With 3 items and a delta of 2, slots 3 and 4 appear empty and the count is 5 at once. A
  // decrease waits for EndChange, so that DestroyItem can still reach the slots.
  if (delta > 0)
    m_items.resize(m_items.size() + static_cast<size_t>(delta));
}

void CSkinModelCollectionItemFactory::CreateItem(int index, const Containers::IConstNamedAttributes& attributes)
{
  if (index < 0 || index >= GetCount() || m_content == nullptr)
    return;
  auto item = std::make_unique<CSkinModelCollectionItem>(m_parent);
  {
    // Items built when a count changes at run time are replayed outside any parse.
    CParseEnvironment environment;
    // True when this build was started from inside another one. The shared set-up is then in the
    // middle of its work, and pointing it at a new model would misdirect the rest of the outer
    // item.
    if (m_replaying)
    {
      CReplay(m_parent, item->GetModel(), m_parserState).Build(*item, *m_content, attributes);
    }
    else
    {
      m_replaying = true;
      if (m_replay == nullptr)
        m_replay = std::make_unique<CReplay>(m_parent, item->GetModel(), m_parserState);
      m_replay->Build(*item, *m_content, attributes);
      m_replaying = false;
    }
  }
  // The item enters its slot only when fully built; an item that was there before is destroyed at
  // this point.
  m_items[static_cast<size_t>(index)] = std::move(item);
}

// Empties the slot but keeps it, so the indexes of other items do not shift during a change.
void CSkinModelCollectionItemFactory::DestroyItem(int index)
{
  if (index >= 0 && index < GetCount())
    m_items[static_cast<size_t>(index)].reset();
}

ISkinCollectionItem* CSkinModelCollectionItemFactory::GetItem(int index)
{
  if (index < 0 || index >= GetCount())
    return nullptr;
  // Null as well for a slot that is not yet filled or already emptied.
  return m_items[static_cast<size_t>(index)].get();
}

void CSkinModelCollectionItemFactory::EndChange(int delta)
{
  if (delta >= 0)
    return;
  // Slots go from the end: 5 slots and a delta of -2 leave 3. The limit keeps the size from
  // wrapping below zero, so -7 removes just the 5.
  const size_t remove = std::min(m_items.size(), static_cast<size_t>(-static_cast<long>(delta)));
  m_items.resize(m_items.size() - remove);
}

} // namespace Zentu::SkinEngine
