#pragma once

// Control changes handed from the threads that make them (the editor's, the audio thread's when a
// MIDI controller sets a control) to the one that prints them, without a lock or an allocation:
// a bounded queue whose cells each carry a sequence number, as in Vyukov's bounded queue.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace WavelornHost {

class CControlChanges
{
public:
  struct SChange
  {
    std::int32_t index;
    std::int32_t value;
  };

  // capacity is rounded up to a power of two.
  explicit CControlChanges(std::size_t capacity = 4096)
  {
    std::size_t size = 2;
    while (size < capacity)
      size *= 2;
    m_mask = size - 1;
    m_cells = std::make_unique<SCell[]>(size);
    for (std::size_t n = 0; n < size; ++n)
      m_cells[n].sequence.store(n, std::memory_order_relaxed);
  }

  // Any thread; false (the change counted as dropped) when the queue is full.
  bool Push(SChange change) noexcept
  {
    std::size_t position = m_tail.load(std::memory_order_relaxed);
    SCell* cell = nullptr;
    for (;;)
    {
      cell = &m_cells[position & m_mask];
      const std::size_t sequence = cell->sequence.load(std::memory_order_acquire);
      const auto lead = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
      if (lead == 0 && m_tail.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
        break;
      if (lead < 0)
      {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
      }
      if (lead != 0)
        position = m_tail.load(std::memory_order_relaxed);
    }
    cell->change = change;
    cell->sequence.store(position + 1, std::memory_order_release);
    return true;
  }

  // The one reading thread; false when the queue is empty.
  bool Pop(SChange& change) noexcept
  {
    const std::size_t position = m_head;
    SCell& cell = m_cells[position & m_mask];
    if (cell.sequence.load(std::memory_order_acquire) != position + 1)
      return false;
    change = cell.change;
    cell.sequence.store(position + m_mask + 1, std::memory_order_release);
    m_head = position + 1;
    return true;
  }

  // Changes dropped since the last call, the queue being full.
  long TakeDropped() noexcept { return m_dropped.exchange(0, std::memory_order_relaxed); }

private:
  struct SCell
  {
    std::atomic<std::size_t> sequence{0};
    SChange change{0, 0};
  };

  std::unique_ptr<SCell[]> m_cells;
  std::size_t m_mask = 0;
  std::atomic<std::size_t> m_tail{0};
  std::size_t m_head = 0;
  std::atomic<long> m_dropped{0};
};

} // namespace WavelornHost
