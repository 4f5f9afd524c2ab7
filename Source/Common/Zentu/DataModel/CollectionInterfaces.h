#pragma once

// Collections of skin items (COLLECTION and FOREACH): a count of items, an event before the
// count changes and an event after the items changed. Used on the thread of the skin's model.

#include "Zentu/Containers/Count.h"
#include "Zentu/Core/ArgEventProvider.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"

namespace Zentu::DataModel {

class IConstCollection : public virtual Containers::IConstCount, public virtual Core::IDisconnect
{
public:
  // Notified with the new count before items are created or removed.
  virtual Core::TIArgEventProvider<int>& GetCountChangeEvent() = 0;
  // Notified after the items changed.
  virtual Core::IEventProvider& GetChangedEvent() = 0;
  ~IConstCollection() override = default;
};

class ICollection : public virtual IConstCollection, public virtual Containers::ICount
{
public:
  ~ICollection() override = default;
};

} // namespace Zentu::DataModel
