#pragma once

#include "Zentu/Core/Command.h"

namespace Zentu {
namespace System {

// Runs commands periodically on the provider's thread. A provider never owns a timer command:
// it is deleted only by RemoveTimer with destroy true.
class ITimerProvider
{
public:
  // From now on the command runs every periodMs; a command already registered gets the new
  // period and restarts.
  virtual void AddTimer(int periodMs, Core::ICommand* command) = 0;
  // Stops the command's timer; with destroy true also deletes the command and nulls the pointer.
  virtual void RemoveTimer(Core::ICommand*& command, bool destroy) = 0;
  virtual ~ITimerProvider() = default;
};

} // namespace System
} // namespace Zentu
