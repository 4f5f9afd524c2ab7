#pragma once

#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace Core {

class IConstEnable
{
public:
  virtual bool IsEnabled() const = 0;
  // Notified after the enabled state changed.
  virtual IEventProvider& GetEnableEvents() = 0;
  virtual ~IConstEnable() = default;
};

class IEnable : public virtual IConstEnable
{
public:
  virtual void Enable(bool value) = 0;
};

} // namespace Core
} // namespace Zentu
