#pragma once

#include <cstdint>

namespace Zentu {
namespace System {

// Stop-watch over the monotonic high-resolution counter. Counts are converted to time by the
// caller with GetFrequency (counts per second). The cost of one counter read is measured at
// construction and subtracted from every measurement.
class CPreciseCPUWatch
{
public:
  CPreciseCPUWatch();
  virtual ~CPreciseCPUWatch() = default;

  // Running from now.
  void Start();
  // Not running, reading 0 until started again.
  void Hold();
  // Counts since the start (running) or from start to stop (stopped), never negative.
  std::int64_t GetElapsedTicks() const;
  bool IsRunning() const { return m_running; }
  std::int64_t GetFrequency() const { return m_frequency; }
  bool HasCounter() const { return m_hasCounter; }

  // The counter now.
  static std::int64_t ReadCounter();
  static std::int64_t CounterFrequency();

private:
  std::int64_t m_start = 0;
  std::int64_t m_stop = 0;
  bool m_running = false;
  std::int64_t m_frequency;
  bool m_hasCounter;
  std::int64_t m_overhead;
};

} // namespace System
} // namespace Zentu
