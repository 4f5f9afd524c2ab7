#pragma once

// What the plug-in's editor did on the UI thread, in the order it did it, until the host's next
// idle call tells it: the values it set and where a person took hold of a control and let go of
// it, so that the host hears a gesture begin before its first value and end after its last. A
// value set again before the host heard the one before is told once, with its last value, as the
// mailbox tells the audio thread's changes; a gesture between them keeps both. Any thread but the
// audio thread (it takes a lock and may allocate); the host is told without the lock held, so
// that what the host does then may post again.

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace WavelornLV2 {

class CUiChannel
{
public:
  struct SEntry
  {
    enum class EKind
    {
      kValue,
      kGesture
    };
    EKind kind;
    std::int32_t control;
    std::int32_t value; // kGesture: 1 taken hold of, 0 let go
  };

  void PostValue(std::int32_t control, std::int32_t value)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    if (!m_entries.empty() && m_entries.back().kind == SEntry::EKind::kValue && m_entries.back().control == control)
      m_entries.back().value = value;
    else
      m_entries.push_back({SEntry::EKind::kValue, control, value});
  }

  void PostGesture(std::int32_t control, bool grabbed)
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    m_entries.push_back({SEntry::EKind::kGesture, control, grabbed ? 1 : 0});
  }

  // Calls take(entry) for every entry posted since the last call, oldest first.
  void Take(const std::function<void(const SEntry&)>& take)
  {
    std::vector<SEntry> entries;
    {
      const std::lock_guard<std::mutex> guard(m_lock);
      entries.swap(m_entries);
    }
    for (const SEntry& entry : entries)
      take(entry);
  }

private:
  std::mutex m_lock;
  std::vector<SEntry> m_entries;
};

} // namespace WavelornLV2
