#pragma once

#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/System/TimerProvider.h"

#include <list>

namespace Zentu {
namespace System {

// Serves any number of timers from one timer of an underlying provider, ticking at the
// greatest common divisor of their periods (periods are rounded up to multiples of 10 ms).
// Registered with the underlying provider only while it has an entry and is enabled.
// No lock: AddTimer, RemoveTimer and the tick must be on one thread or serialised by the caller.
// Timer commands may add or remove timers (themselves included) from within a tick.
class CTimerSerializer : public virtual Core::ICommand, public virtual ITimerProvider, public virtual Core::IEnable
{
public:
  explicit CTimerSerializer(ITimerProvider* underlying);
  // Unregisters from the underlying provider when still registered.
  ~CTimerSerializer() override;

  CTimerSerializer(CTimerSerializer const&) = delete;
  CTimerSerializer& operator=(CTimerSerializer const&) = delete;

  // A command added twice runs once per entry.
  void AddTimer(int periodMs, Core::ICommand* command) override;
  // Removes the first entry of the command.
  void RemoveTimer(Core::ICommand*& command, bool destroy) override;

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool value) override;

  // One tick of the underlying timer.
  void Execute() override;

  // Moves the one timer to another provider; enabled afterwards whatever the state before.
  void SetTimerProvider(ITimerProvider* provider);
  void ResetCounters();

  // -1 while there is no entry.
  int GetBasePeriod() const { return m_basePeriod; }

  static int RoundPeriod(int periodMs);

private:
  struct CEntry
  {
    Core::ICommand* command;
    int counter;
    int period;
    bool removed;
  };

  void SetBasePeriod(int basePeriod);
  void EraseRemovedEntries();

  std::list<CEntry> m_entries;
  int m_basePeriod = -1;
  ITimerProvider* m_underlying;
  bool m_enabled = true;
  Core::CEventProvider m_enableEvents;
  int m_tickDepth = 0;
};

} // namespace System
} // namespace Zentu
