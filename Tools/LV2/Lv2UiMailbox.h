#pragma once

// The control changes the plug-in makes on the audio thread (a MIDI controller), handed to the
// UI thread, which tells the host. Lock-free and allocation-free on the audio side: each control
// keeps its latest value and a mark; the UI thread takes the marked ones. A control changed twice
// between two takes is told once, with its last value, as a host shows it.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

namespace WavelornLV2 {

class CUiMailbox
{
public:
  // Controls numbered 1 to count.
  explicit CUiMailbox(std::int32_t count)
    : m_count(count > 0 ? count : 0),
      m_values(new std::atomic<std::int32_t>[static_cast<std::size_t>(m_count) + 1]),
      m_marks(new std::atomic<bool>[static_cast<std::size_t>(m_count) + 1])
  {
    for (std::int32_t i = 0; i <= m_count; ++i)
    {
      m_values[i].store(0, std::memory_order_relaxed);
      m_marks[i].store(false, std::memory_order_relaxed);
    }
  }

  // Any thread; a control outside the range is dropped.
  void Post(std::int32_t control, std::int32_t value)
  {
    if (control < 1 || control > m_count)
      return;
    m_values[control].store(value, std::memory_order_relaxed);
    m_marks[control].store(true, std::memory_order_release);
    m_any.store(true, std::memory_order_release);
  }

  // The UI thread: calls take(control, value) for every control posted since the last call.
  void Take(const std::function<void(std::int32_t, std::int32_t)>& take)
  {
    if (!m_any.exchange(false, std::memory_order_acquire))
      return;
    for (std::int32_t control = 1; control <= m_count; ++control)
      if (m_marks[control].exchange(false, std::memory_order_acquire))
        take(control, m_values[control].load(std::memory_order_relaxed));
  }

private:
  std::int32_t m_count;
  std::unique_ptr<std::atomic<std::int32_t>[]> m_values;
  std::unique_ptr<std::atomic<bool>[]> m_marks;
  std::atomic<bool> m_any{false};
};

} // namespace WavelornLV2
