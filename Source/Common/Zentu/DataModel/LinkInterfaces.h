#pragma once

// The faces of links and connections: objects that make one capture object follow another.

#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace DataModel {

// A link that can be detached from both ends and paused (it keeps listening while paused but
// ignores what it hears).
class IDisconnectAndPause : public virtual Core::IDisconnect
{
public:
  virtual void SetPaused(bool paused) = 0;
};

// A mapping that can be mirrored.
class IReverse
{
public:
  virtual void SetReversed(bool reversed) = 0;
  virtual bool IsReversed() const = 0;
  // Notified after the reversed flag changed.
  virtual Core::CEventProvider& GetReverseEvents() = 0;
  virtual ~IReverse() = default;
};

} // namespace DataModel
} // namespace Zentu
