#pragma once

namespace Zentu {
namespace System {

// Called on the user-interface thread when the host has nothing else to do.
class IIdleListener
{
public:
  virtual void OnIdle() = 0;
  virtual ~IIdleListener() = default;
};

} // namespace System
} // namespace Zentu
