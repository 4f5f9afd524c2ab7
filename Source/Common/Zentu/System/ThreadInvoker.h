#pragma once

#include "Zentu/Core/Command.h"

namespace Zentu {
namespace System {

// Runs commands on another thread. An owned command is deleted by the callee after it has run
// or when it is discarded without running. Commands must not be null.
class IThreadInvoker
{
public:
  // Runs the command on the invoker's thread and waits for it; true when it ran.
  virtual bool InvokeSync(Core::ICommand* command, bool owned) = 0;
  // Queues the command and returns at once.
  virtual bool InvokeAsync(Core::ICommand* command, bool owned) = 0;
  virtual ~IThreadInvoker() = default;
};

} // namespace System
} // namespace Zentu
