/*
 * Drives a list of timers from one underlying timer whose period, m_basePeriod, is the greatest
 * common divisor of the entries' periods. Adding or removing an entry recomputes that period and
 * registers again if it changed. A tick adds the base period to the entries' counters and runs a
 * command once its counter reaches its period. Commands may change the list during a tick, so
 * entries removed then are only marked, and erased when the outermost tick ends.
 */
#include "Zentu/System/TimerSerializer.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <new>

namespace Zentu {
namespace System {

namespace {

// Euclid's method: 100 and 40 become 40 and 20, then 20 and 0, which gives 20.
int GreatestCommonDivisor(int a, int b)
{
  while (b != 0)
  {
    int const rest = a % b;
    a = b;
    b = rest;
  }
  return a;
}

} // namespace

CTimerSerializer::CTimerSerializer(ITimerProvider* underlying) : m_underlying(underlying) {}

CTimerSerializer::~CTimerSerializer()
{
  if (m_enabled && m_basePeriod != -1 && m_underlying != nullptr)
  {
    Core::ICommand* self = this;
    m_underlying->RemoveTimer(self, false);
  }
}

int CTimerSerializer::RoundPeriod(int periodMs)
{
  // 25 becomes 34 / 10 * 10 = 30, and anything below 10 becomes 10. The sum is made in long long
  // because adding 9 near INT_MAX would overflow an int; the result is capped at the largest
  // multiple of 10 an int holds.
  long long const period = std::max(periodMs, 10);
  long long const rounded = (period + 9) / 10 * 10;
  return static_cast<int>(std::min<long long>(rounded, INT_MAX / 10 * 10));
}

void CTimerSerializer::AddTimer(int periodMs, Core::ICommand* command)
{
  if (command == nullptr)
    return;
  int const period = RoundPeriod(periodMs);
  m_entries.push_back(CEntry{command, 0, period, false});
  int base = m_basePeriod == -1 ? period : GreatestCommonDivisor(m_basePeriod, period);
  if (base == 0)
    base = 10;
  SetBasePeriod(base);
}

void CTimerSerializer::RemoveTimer(Core::ICommand*& command, bool destroy)
{
  // Marked entries are passed over, so a command removed and added again within one tick matches
  // its live entry.
  auto const found = std::find_if(m_entries.begin(), m_entries.end(), [command](CEntry const& entry) {
    return !entry.removed && entry.command == command;
  });
  if (found != m_entries.end())
  {
    if (m_tickDepth > 0)
      found->removed = true; // a tick may stand on it; erased when the tick ends
    else
      m_entries.erase(found);
  }
  if (destroy)
  {
    delete command;
    command = nullptr;
  }

  // Recomputed from all live entries, as the base may rise: 40 and 100 share 20, but without the
  // 100 it is 40 again.
  int base = -1;
  for (CEntry const& entry : m_entries)
    if (!entry.removed)
      base = base == -1 ? entry.period : GreatestCommonDivisor(base, entry.period);
  if (base == -1)
  {
    if (m_underlying != nullptr)
    {
      Core::ICommand* self = this;
      m_underlying->RemoveTimer(self, false);
    }
    m_basePeriod = -1;
    return;
  }
  // Timers go in destructors: short of memory to register the slower period, the serializer's
  // ticks stop rather than the exception leave.
  try
  {
    SetBasePeriod(std::max(base, 10));
  }
  catch (const std::bad_alloc&)
  {
  }
}

void CTimerSerializer::SetBasePeriod(int basePeriod)
{
  if (basePeriod == m_basePeriod)
    return;
  m_basePeriod = basePeriod;
  if (m_enabled)
  {
    // Off and on again registers the new period; the enable events are notified both times. While
    // disabled, the new period waits for the next Enable(true).
    Enable(false);
    Enable(true);
  }
}

void CTimerSerializer::Enable(bool value)
{
  if (value == m_enabled)
    return;
  m_enabled = value;
  if (m_underlying != nullptr)
  {
    Core::ICommand* self = this;
    if (value && m_basePeriod != -1)
      m_underlying->AddTimer(m_basePeriod, self);
    else
      m_underlying->RemoveTimer(self, false);
  }
  m_enableEvents.Notify();
}

void CTimerSerializer::Execute()
{
  if (m_entries.empty())
    return;
  ++m_tickDepth;
  // Entries added by the commands of this tick wait for the next one.
  auto const last = std::prev(m_entries.end());
  // last stays valid throughout, since nothing is erased while m_tickDepth is above zero.
  for (auto it = m_entries.begin();; ++it)
  {
    if (!it->removed)
    {
      it->counter += m_basePeriod;
      // With a base of 20, a 100 ms timer gets here on every fifth tick.
      if (it->counter >= it->period)
      {
        it->counter = 0;
        it->command->Execute();
      }
    }
    if (it == last)
      break;
  }
  if (--m_tickDepth == 0)
    EraseRemovedEntries();
}

void CTimerSerializer::EraseRemovedEntries()
{
  m_entries.remove_if([](CEntry const& entry) { return entry.removed; });
}

void CTimerSerializer::SetTimerProvider(ITimerProvider* provider)
{
  // Unregisters from the old provider while m_underlying still points to it.
  Enable(false);
  m_underlying = provider;
  Enable(true);
}

void CTimerSerializer::ResetCounters()
{
  for (CEntry& entry : m_entries)
    entry.counter = 0;
}

} // namespace System
} // namespace Zentu
