/*
 * Holds one process-wide flag that is set, cleared and polled without a lock. Relaxed order keeps
 * each access atomic but orders no other memory, so no data may be handed over through it.
 */
#include "Zentu/System/Interruption.h"

#include <atomic>

namespace Zentu {
namespace System {

namespace {

std::atomic<bool> g_requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "signal handlers set the request");

} // namespace

bool CInterruption::IsRequested()
{
  return g_requested.load(std::memory_order_relaxed);
}

void CInterruption::Request()
{
  g_requested.store(true, std::memory_order_relaxed);
}

void CInterruption::Clear()
{
  g_requested.store(false, std::memory_order_relaxed);
}

} // namespace System
} // namespace Zentu
