#pragma once

// Connections of a model that name objects of collection items ("bands[2].gain"). Items come
// and go as counts change, so these connections are kept: when an item's object leaves the
// lookup dictionary the connection is undone at once (nothing keeps pointing at the deleted
// object), and when an object of that identifier arrives again it is made again.
// Owned by the model as a disconnectable object; Disconnect drops the connections.

#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/DynamicObjectsDictionary.h"

#include <memory>
#include <vector>

namespace Zentu::SkinEngine {

class ISkinModel;

class CItemConnections : public virtual Core::IDisconnect
{
public:
  explicit CItemConnections(ISkinDynamicObjectsDictionary& lookup);
  ~CItemConnections() override;
  CItemConnections(const CItemConnections&) = delete;
  CItemConnections& operator=(const CItemConnections&) = delete;

  // Keeps a connection that already ran; bound tells whether it resolved.
  void Add(std::unique_ptr<IRebindableConnectCommand> command, bool bound);
  void Disconnect() override;

  // Whether id names something inside an item: "<name>[<index>]..." where name is an object of
  // the dictionary.
  static bool NamesItem(const char* id, const ISkinDynamicObjectsDictionary& lookup);

private:
  using Entry = ISkinDynamicObjectsDictionary::Entry;
  struct CConnection
  {
    std::unique_ptr<IRebindableConnectCommand> command;
    bool bound;
  };

  void OnAdded(Entry& entry);
  void OnRemoved(Entry& entry);

  ISkinDynamicObjectsDictionary* m_lookup;
  std::vector<CConnection> m_connections;
  Core::TArgCommand<CItemConnections, Entry&> m_addedListener;
  Core::TArgCommand<CItemConnections, Entry&> m_removedListener;
};

// Runs the commands first in, first out, as RunCommandList does; those that name item objects
// are kept by a CItemConnections that the model owns (made on the first such command).
bool RunObjectConnections(CConnectCommandList& commands, ISkinDynamicObjectsDictionary& lookup, ISkinModel& model);

} // namespace Zentu::SkinEngine
