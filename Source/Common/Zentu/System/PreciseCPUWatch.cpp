/*
 * Measures spans in steady-clock ticks, taking off the cost of one counter read that the
 * constructor samples from two back-to-back reads.
 */
#include "Zentu/System/PreciseCPUWatch.h"

#include <chrono>

namespace Zentu {
namespace System {

std::int64_t CPreciseCPUWatch::ReadCounter()
{
  return static_cast<std::int64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

std::int64_t CPreciseCPUWatch::CounterFrequency()
{
  using Period = std::chrono::steady_clock::period;
  // Integer division is exact when the period's numerator is 1: a nanosecond clock gives
  // 1000000000 / 1.
  return static_cast<std::int64_t>(Period::den / Period::num);
}

CPreciseCPUWatch::CPreciseCPUWatch() : m_frequency(CounterFrequency()), m_hasCounter(true)
{
  std::int64_t const first = ReadCounter();
  std::int64_t const second = ReadCounter();
  m_overhead = second - first;
  m_stop = m_overhead;
}

void CPreciseCPUWatch::Start()
{
  m_running = true;
  m_start = ReadCounter();
}

void CPreciseCPUWatch::Hold()
{
  m_start = ReadCounter();
  // Makes the held reading zero: with start 1000 and overhead 40, stop is 1040 and 1040 - 40 -
  // 1000 = 0.
  m_stop = m_start + m_overhead;
  m_running = false;
}

std::int64_t CPreciseCPUWatch::GetElapsedTicks() const
{
  std::int64_t const end = m_running ? ReadCounter() : m_stop;
  std::int64_t const elapsed = end - m_overhead - m_start;
  return elapsed < 0 ? 0 : elapsed;
}

} // namespace System
} // namespace Zentu
