#pragma once

// The values that the thread-safe proxies hand from the owner thread to the reader thread.
// Store and Load may run on different threads at once.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Lock.h"
#include "Zentu/System/CriticalSection.h"

#include <atomic>

namespace Zentu {
namespace DataModel {
namespace Objects {

// A float read and written whole.
class CParamFloatValueHolder
{
public:
  using Snapshot = float;

  void Store(float value) { m_value.store(value, std::memory_order_relaxed); }
  float Load() const { return m_value.load(std::memory_order_relaxed); }
  // A NaN never equals.
  static bool Differ(float a, float b) { return !(a == b); }
  static float ToSnapshot(float value) { return value; }
  // The value GetValue hands out; only for the holder's own thread.
  float Get() const { return Load(); }

private:
  std::atomic<float> m_value{0.0f};
};

// A text with its own lock. A null text is held as the empty text.
class CStringValueHolder
{
public:
  using Snapshot = Core::CCharString;

  void Store(char const* text)
  {
    Core::CAutoLock guard(m_lock);
    m_text = text;
  }
  void Store(Core::CCharString const& text) { Store(text.GetString()); }
  Core::CCharString Load() const
  {
    Core::CAutoLock guard(m_lock);
    return m_text;
  }
  static bool Differ(Core::CCharString const& a, Core::CCharString const& b) { return !a.EqualsString(b); }
  static Core::CCharString ToSnapshot(char const* text) { return Core::CCharString(text); }
  // The text GetValue hands out, valid until the next Store; only for the thread that stores.
  char const* Get() const { return m_text.GetString(); }

private:
  Core::CCharString m_text;
  mutable System::CCriticalSection m_lock;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
