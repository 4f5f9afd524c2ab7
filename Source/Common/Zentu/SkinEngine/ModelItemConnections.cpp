/*
 * Runs the queued object connections and keeps those whose target lies inside a collection item.
 * RunObjectConnections executes the commands in order and moves the item ones into a
 * CItemConnections that it hands to the model. From then on the lookup's added and removed events
 * drive them: a removal unbinds the matching commands, and a later arrival executes them again.
 * The bound flag of a connection decides which of the two events concerns it.
 */
#include "Zentu/SkinEngine/ModelItemConnections.h"

#include "Zentu/SkinEngine/SkinModel.h"

#include <cstring>
#include <string>

namespace Zentu::SkinEngine {

CItemConnections::CItemConnections(ISkinDynamicObjectsDictionary& lookup)
  : m_lookup(&lookup),
    m_addedListener(this, &CItemConnections::OnAdded),
    m_removedListener(this, &CItemConnections::OnRemoved)
{
  m_lookup->GetAddedEvent().AddListener(&m_addedListener);
  m_lookup->GetRemovedEvent().AddListener(&m_removedListener);
}

CItemConnections::~CItemConnections()
{
  Disconnect();
}

void CItemConnections::Add(std::unique_ptr<IRebindableConnectCommand> command, bool bound)
{
  m_connections.push_back(CConnection{std::move(command), bound});
}

void CItemConnections::Disconnect()
{
  // A null lookup marks the object as already disconnected, so the destructor can call this again
  // after an explicit Disconnect.
  if (m_lookup == nullptr)
    return;
  m_lookup->GetAddedEvent().RemoveListener(&m_addedListener);
  m_lookup->GetRemovedEvent().RemoveListener(&m_removedListener);
  m_lookup = nullptr;
  // The objects the connections act on are disconnected by their own model.
  m_connections.clear();
}

void CItemConnections::OnRemoved(Entry& entry)
{
  for (CConnection& connection : m_connections)
  {
    const char* id = connection.command->GetTargetId();
    if (connection.bound && id != nullptr && entry.id != nullptr && std::strcmp(id, entry.id) == 0)
    {
      connection.command->Unbind();
      connection.bound = false;
    }
  }
}

void CItemConnections::OnAdded(Entry& entry)
{
  for (CConnection& connection : m_connections)
  {
    const char* id = connection.command->GetTargetId();
    if (!connection.bound && id != nullptr && entry.id != nullptr && std::strcmp(id, entry.id) == 0)
      connection.bound = connection.command->Execute();
  }
}

bool CItemConnections::NamesItem(const char* id, const ISkinDynamicObjectsDictionary& lookup)
{
  if (id == nullptr)
    return false;
  const char* open = std::strchr(id, '[');
  if (open == nullptr || open == id)
    return false;
  const char* digit = open + 1;
  if (*digit < '0' || *digit > '9')
    return false;
  while (*digit >= '0' && *digit <= '9')
    ++digit;
  if (*digit != ']')
    return false;
  // For "bands[2].gain" the text before the bracket, "bands", is looked up; "[2]" and "bands[x]"
  // have already been turned away.
  return lookup.Get(std::string(id, static_cast<std::size_t>(open - id)).c_str()) != nullptr;
}

bool RunObjectConnections(CConnectCommandList& commands, ISkinDynamicObjectsDictionary& lookup, ISkinModel& model)
{
  CItemConnections* kept = nullptr;
  bool result = true;
  while (!commands.empty())
  {
    std::unique_ptr<IConnectCommand> command = std::move(commands.front());
    commands.pop_front();
    if (command == nullptr)
    {
      result = false;
      continue;
    }
    // Execute runs before its outcome is combined with result, so an earlier failure does not keep
    // later commands from running.
    const bool done = command->Execute();
    result = done && result;
    auto* rebindable = dynamic_cast<IRebindableConnectCommand*>(command.get());
    if (rebindable == nullptr || !CItemConnections::NamesItem(rebindable->GetTargetId(), lookup))
      continue;
    if (kept == nullptr)
    {
      kept = new CItemConnections(lookup);
      model.AddDisconnectable(kept, 1);
    }
    // command and rebindable point at the same object; releasing the first leaves the new
    // unique_ptr as its single owner.
    command.release();
    kept->Add(std::unique_ptr<IRebindableConnectCommand>(rebindable), done);
  }
  return result;
}

} // namespace Zentu::SkinEngine
