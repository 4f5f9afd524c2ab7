#pragma once

// A timer provider whose timers never fire; it only deletes the commands it is told to destroy.

#include "Zentu/Core/Command.h"
#include "Zentu/System/TimerProvider.h"

namespace ZentuTest {

class CNoTimers : public Zentu::System::ITimerProvider
{
public:
  void AddTimer(int, Zentu::Core::ICommand*) override {}
  void RemoveTimer(Zentu::Core::ICommand*& command, bool destroy) override
  {
    if (destroy)
    {
      delete command;
      command = nullptr;
    }
  }
};

} // namespace ZentuTest
