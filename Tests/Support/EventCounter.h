#pragma once

// Counts the notifications of one event provider while it lives.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"

namespace ZentuTest {

class CEventCounter : public Zentu::Core::ICommand
{
public:
  explicit CEventCounter(Zentu::Core::IEventProvider& provider) : m_provider(provider) { m_provider.AddListener(this); }
  ~CEventCounter() override { m_provider.RemoveListener(this); }
  CEventCounter(const CEventCounter&) = delete;
  CEventCounter& operator=(const CEventCounter&) = delete;

  void Execute() override { ++count; }
  // The count so far, starting again from 0.
  int Take()
  {
    const int taken = count;
    count = 0;
    return taken;
  }

  int count = 0;

private:
  Zentu::Core::IEventProvider& m_provider;
};

} // namespace ZentuTest
